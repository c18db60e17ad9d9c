using System;
using System.Collections.Generic;
using VeltoEngine;

public enum UIClipKind
{
    None = 0,
    MaskTexture = 1,
    SoftEdge = 3,
    ConstrainOnly = 4,
}

public enum UIPanelQueueMode
{
    Chained = 0,
    StartingAt = 1,
    Fixed = 2,
}

public delegate void UIPanelGeometryCallback();
public delegate void UIPanelClipCallback(UIPanel panel);

// Draw order and clipping of the widgets below it: sorted members cut into batches by look.
// The first panel to get its late update in a frame updates every panel.
public class UIPanel : UIElementBase
{
    public UIPanelGeometryCallback geometryChangedCallback;
    [NonSerialized] public List<UIWidget> memberWidgets = new List<UIWidget>();
    [NonSerialized] public List<UIDrawBatch> batches = new List<UIDrawBatch>();
    public UIPanelClipCallback clipMovedCallback;
    [SerializeField] private Texture panelMaskTexture;
    [NonSerialized] public UIPanel enclosingPanel;
    [NonSerialized] public UIDrawBatch.RenderCallback pendingRenderCallback;
    public bool emitNormals;
    public bool frozenWidgetTransforms;
    public bool keepCullingWhenMoved = true;
    public bool fixedBatchBounds;
    public bool offsetByPosition;
    public bool constrainInsideSoftEdge = true;
    public UIPanelQueueMode queueMode = UIPanelQueueMode.Chained;
    public int baseRenderQueue = 3000;
    [NonSerialized] public Matrix4x4 worldToPanelMatrix = Matrix4x4.identity;
    [NonSerialized] public Vector4 batchClipRect = new Vector4(0F, 0F, 1F, 1F);
    [SerializeField] private float panelOpacity = 1F;
    [SerializeField] private UIClipKind panelClipping = UIClipKind.None;
    [SerializeField] private Vector4 panelClipRect = new Vector4(0F, 0F, 300F, 200F);
    [SerializeField] private Vector2 panelEdgeSoftness = new Vector2(4F, 4F);
    [SerializeField] private int panelDepth;
    [SerializeField] private int panelSortingOrder;
    [NonSerialized] public bool rebuildPending;
    [NonSerialized] public bool visibilityStale;
    [SerializeField] private Vector2 panelClipOffset;
    [NonSerialized] public float cullHoldUntil;
    [NonSerialized] public float lastUpdateTime;
    private int matrixFrame = -1;
    private int alphaFrame;
    private int cachedLayer = -1;
    [NonSerialized] public Vector2 visibleMin;
    [NonSerialized] public Vector2 visibleMax;
    [NonSerialized] public bool halfTexelShift;
    [NonSerialized] public bool resortPending;
    private bool scrollRefreshPending;
    private bool forcedVisible;

    public static readonly GrowList<UIPanel> activePanels = new GrowList<UIPanel>();
    private static readonly Vector3[] cornerScratch = new Vector3[4];
    private static readonly float[] scratchFloats = new float[4];
    private static int lastSharedUpdateFrame = -1;

    public override float opacity
    {
        get { return panelOpacity; }
        set
        {
            float v = Mathf.Clamp01(value);
            if (panelOpacity == v)
                return;
            alphaFrame = -1;
            visibilityStale = true;
            panelOpacity = v;
            MarkAllBatchesDirty();
        }
    }

    public int depth
    {
        get { return panelDepth; }
        set
        {
            if (panelDepth == value)
                return;
            panelDepth = value;
            activePanels.SortBy(ComparePanels);
        }
    }

    public int sortingOrder
    {
        get { return panelSortingOrder; }
        set
        {
            if (panelSortingOrder == value)
                return;
            panelSortingOrder = value;
            PlaceBatches();
        }
    }

    public UIClipKind clipping
    {
        get { return panelClipping; }
        set
        {
            if (panelClipping == value)
                return;
            visibilityStale = true;
            panelClipping = value;
            matrixFrame = -1;
        }
    }

    public Vector2 clipOffset
    {
        get { return panelClipOffset; }
        set
        {
            if (Mathf.Abs(panelClipOffset.x - value.x) <= 0.001F && Mathf.Abs(panelClipOffset.y - value.y) <= 0.001F)
                return;
            panelClipOffset = value;
            OnClipChanged();
            if (clipMovedCallback != null)
                clipMovedCallback(this);
        }
    }

    public Vector4 clipRect
    {
        get { return panelClipRect; }
        set
        {
            if (Mathf.Abs(panelClipRect.x - value.x) <= 0.001F && Mathf.Abs(panelClipRect.y - value.y) <= 0.001F &&
                Mathf.Abs(panelClipRect.z - value.z) <= 0.001F && Mathf.Abs(panelClipRect.w - value.w) <= 0.001F)
                return;
            visibilityStale = true;
            RestartCullHold();
            panelClipRect = value;
            matrixFrame = -1;
            UIDragScroller scroller = GetComponent<UIDragScroller>();
            if (scroller)
                scroller.OnClipRectChanged();
            if (clipMovedCallback != null)
                clipMovedCallback(this);
        }
    }

    public Vector4 baseClipRegion
    {
        get { return clipRect; }
        set { clipRect = value; }
    }

    public Vector2 edgeSoftness
    {
        get { return panelEdgeSoftness; }
        set
        {
            if (panelEdgeSoftness != value)
                panelEdgeSoftness = value;
        }
    }

    public Texture maskTexture
    {
        get { return panelMaskTexture; }
        set
        {
            if (panelMaskTexture != value)
                panelMaskTexture = value;
        }
    }

    public int clipLevelCount
    {
        get
        {
            int n = 0;
            for (UIPanel p = this; p; p = p.enclosingPanel)
            {
                if (p.clipsContent)
                    n++;
            }
            return n;
        }
    }

    public bool clipsContent
    {
        get { return panelClipping == UIClipKind.MaskTexture || panelClipping == UIClipKind.SoftEdge; }
    }

    public bool isClippedInChain
    {
        get { return clipLevelCount != 0; }
    }

    public bool hasClipping
    {
        get { return isClippedInChain; }
    }

    public bool isOrthographicUI
    {
        get
        {
            Camera cam = layerCamera;
            return cam && cam.orthographic;
        }
    }

    // Clipping kinds cut the rectangle; None and ConstrainOnly do not.
    private bool cutsContent
    {
        get { return panelClipping != UIClipKind.None && panelClipping != UIClipKind.ConstrainOnly; }
    }

    public Vector3 batchOffset
    {
        get
        {
            Camera cam = layerCamera;
            if (!halfTexelShift || !cam || !cam.orthographic)
                return Vector3.zero;
            Vector2 size = WindowSize();
            float k = 1F / size.y / cam.orthographicSize;
            return new Vector3(-k, k, 0F);
        }
    }

    public Vector4 effectiveClipRect
    {
        get
        {
            Vector2 size = ViewSize();
            if (panelClipping != UIClipKind.None)
                return new Vector4(panelClipRect.x + panelClipOffset.x, panelClipRect.y + panelClipOffset.y, size.x, size.y);
            return new Vector4(0F, 0F, size.x, size.y);
        }
    }

    public float viewWidth
    {
        get { return ViewSize().x; }
    }

    public float viewHeight
    {
        get { return ViewSize().y; }
    }

    public override bool acceptsAnchors
    {
        get { return panelClipping != UIClipKind.None; }
    }

    public static int NextFreeDepth()
    {
        int deepest = int.MinValue;
        for (int i = 0; i < activePanels.count; i++)
            deepest = Mathf.Max(deepest, activePanels[i].depth);
        return deepest == int.MinValue ? 0 : deepest + 1;
    }

    public static int ComparePanels(UIPanel a, UIPanel b)
    {
        if ((object)a == (object)b || !a || !b)
            return 0;
        if (a.panelDepth < b.panelDepth)
            return -1;
        if (a.panelDepth > b.panelDepth)
            return 1;
        return a.GetInstanceID() < b.GetInstanceID() ? -1 : 1;
    }

    public static UIPanel FindForTransform(Transform t)
    {
        return FindForTransform(t, false, -1);
    }

    public static UIPanel FindForTransform(Transform t, bool createIfMissing)
    {
        return FindForTransform(t, createIfMissing, -1);
    }

    public static UIPanel FindForTransform(Transform t, bool createIfMissing, int layer)
    {
        UIPanel found = t ? UIKitTools.FindComponentUpwards<UIPanel>(t.gameObject) : null;
        if (!found && createIfMissing)
            found = UIKitTools.CreateUIHierarchy(t, false, layer);
        return found;
    }

    public void Refresh()
    {
        rebuildPending = true;
        lastSharedUpdateFrame = -1;
        if (activePanels.count > 0)
            activePanels[0].LateUpdate();
    }

    public void RequestRebuild()
    {
        rebuildPending = true;
    }

    public void MarkAllBatchesDirty()
    {
        for (int i = 0; i < batches.Count; i++)
            batches[i].needsRefill = true;
        FlagChanged(true);
    }

    public override void FlagChanged(bool withChildren)
    {
        alphaFrame = -1;
        base.FlagChanged(withChildren);
    }

    public void Awake()
    {
        gameObjectCache = gameObject;
        transformCache = transform;
        int platform = (int)Application.platform;
        halfTexelShift = platform == 2 || platform == 5 || platform == 7 || platform == 10;
        if (halfTexelShift)
        {
            halfTexelShift = SystemInfo.graphicsShaderLevel < 40 &&
                             SystemInfo.graphicsDeviceVersion.Contains(UIKitConstants.HalfTexelDeviceName);
        }
    }

    protected override void OnStarted()
    {
        cachedLayer = cachedGameObject.layer;
    }

    public override void RefreshParent()
    {
        base.RefreshParent();
        LocateEnclosingPanel();
    }

    public override void OnEnable()
    {
        rebuildPending = true;
        alphaFrame = -1;
        matrixFrame = -1;
        OnStarted();
        base.OnEnable();
        matrixFrame = -1;
    }

    protected override void Relink()
    {
        base.Relink();
        LocateEnclosingPanel();
        AddBodyForRaycasts();
        rebuildPending = true;
        alphaFrame = -1;
        matrixFrame = -1;
        if (!activePanels.Includes(this))
            activePanels.Add(this);
        activePanels.SortBy(ComparePanels);
    }

    public override void OnDisable()
    {
        for (int i = 0; i < batches.Count; i++)
        {
            if (batches[i])
                UIDrawBatch.Recycle(batches[i]);
        }
        batches.Clear();
        activePanels.RemoveFirst(this);
        alphaFrame = -1;
        matrixFrame = -1;
        if (activePanels.count == 0)
        {
            UIDrawBatch.DestroyAll();
            lastSharedUpdateFrame = -1;
        }
        base.OnDisable();
    }

    // Under a UI camera that casts 3D rays, a top panel's object gets a kinematic body, so the
    // widgets' trigger colliders below it move as one compound.
    private void AddBodyForRaycasts()
    {
        if (enclosingPanel || GetComponent<Rigidbody>())
            return;
        Camera cam = layerCamera;
        UICamera ui = cam ? cam.GetComponent<UICamera>() : null;
        if (!ui || (ui.raycastMode != UIRaycastMode.PhysicsWorld3D && ui.raycastMode != UIRaycastMode.WidgetsByDepth3D))
            return;
        Rigidbody body = gameObject.AddComponentOfType<Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
    }

    private void LocateEnclosingPanel()
    {
        Transform above = cachedTransform.parent;
        enclosingPanel = above ? UIKitTools.FindComponentUpwards<UIPanel>(above.gameObject) : null;
    }

    // The shared update: after the frame's scripts changed their widgets.
    public void LateUpdate()
    {
        int frame = Time.frameCount;
        if (lastSharedUpdateFrame == frame)
            return;
        lastSharedUpdateFrame = frame;
        int n = activePanels.count;
        for (int i = 0; i < n; i++)
            activePanels[i].UpdatePanel();
        int queue = 3000;
        for (int i = 0; i < activePanels.count; i++)
        {
            UIPanel p = activePanels[i];
            int count = p.batches.Count;
            if (p.queueMode == UIPanelQueueMode.Chained)
            {
                p.baseRenderQueue = queue;
                p.PlaceBatches();
                queue += count;
            }
            else if (p.queueMode == UIPanelQueueMode.StartingAt)
            {
                p.PlaceBatches();
                if (count > 0)
                    queue = Mathf.Max(queue, p.baseRenderQueue + count);
            }
            else
            {
                p.PlaceBatches();
                if (count > 0)
                    queue = Mathf.Max(queue, p.baseRenderQueue + 1);
            }
        }
    }

    private void UpdatePanel()
    {
        lastUpdateTime = UIUnscaledClock.now;
        RefreshPanelMatrix();
        SyncLayer();
        UpdateMemberWidgets();
        if (rebuildPending)
        {
            rebuildPending = false;
            RebuildBatches();
        }
        else
        {
            int i = 0;
            while (i < batches.Count)
            {
                UIDrawBatch b = batches[i];
                if (b.needsRefill && !RefillBatch(b))
                {
                    UIDrawBatch.Recycle(b);
                    batches.RemoveAt(i);
                    continue;
                }
                i++;
            }
        }
        if (scrollRefreshPending)
        {
            scrollRefreshPending = false;
            UIDragScroller scroller = GetComponent<UIDragScroller>();
            if (scroller)
                scroller.RefreshScrollBars();
        }
    }

    private void RefreshPanelMatrix()
    {
        int frame = Time.frameCount;
        if (matrixFrame == frame)
            return;
        matrixFrame = frame;
        worldToPanelMatrix = cachedTransform.worldToLocalMatrix;
        Vector2 half = ViewSize() * 0.5F;
        Vector2 centre = new Vector2(panelClipOffset.x + panelClipRect.x, panelClipOffset.y + panelClipRect.y);
        visibleMin = centre - half;
        visibleMax = centre + half;
    }

    private void SyncLayer()
    {
        int layer = cachedGameObject.layer;
        if (cachedLayer == layer)
            return;
        cachedLayer = layer;
        UIKitTools.SetDescendantsLayer(cachedTransform, layer);
        ResolveAnchors();
        for (int i = 0; i < batches.Count; i++)
            batches[i].gameObject.layer = layer;
    }

    private void UpdateMemberWidgets()
    {
        bool forceVisible = !keepCullingWhenMoved && lastUpdateTime < cullHoldUntil;
        if (forceVisible != forcedVisible)
        {
            forcedVisible = forceVisible;
            visibilityStale = true;
        }
        bool clipped = isClippedInChain;
        bool changed = false;
        int frame = Time.frameCount;
        int n = memberWidgets.Count;
        for (int i = 0; i < n && i < memberWidgets.Count; i++)
        {
            UIWidget w = memberWidgets[i];
            if (!w || w.panel != this || !w.enabled)
                continue;
            if (w.CheckTransform(frame) || visibilityStale)
            {
                bool byAlpha = forceVisible || w.ComputeCumulativeAlpha(frame) > 0.001F;
                bool byPanel = forceVisible || (!clipped && !w.hideWhenOffscreen) || IsWidgetVisible(w);
                w.UpdateVisibility(byAlpha, byPanel);
            }
            if (w.UpdateGeometry(frame))
            {
                changed = true;
                if (!rebuildPending)
                {
                    if (w.drawBatch)
                        w.drawBatch.needsRefill = true;
                    else
                        AssignBatch(w);
                }
            }
        }
        if (changed && geometryChangedCallback != null)
            geometryChangedCallback();
        visibilityStale = false;
    }

    public UIDrawBatch AssignBatch(UIWidget w)
    {
        Material m = w.material;
        Texture t = w.mainTexture;
        int d = w.depth;
        int n = batches.Count;
        for (int i = 0; i < n; i++)
        {
            int low = i == 0 ? int.MinValue : batches[i - 1].maxDepth + 1;
            int high = i + 1 == n ? int.MaxValue : batches[i + 1].minDepth - 1;
            if (d < low || d > high)
                continue;
            UIDrawBatch b = batches[i];
            if (b.sourceMaterial == m && b.texture == t)
            {
                if (!w.isVisible)
                    return null;
                w.drawBatch = b;
                if (w.hasVertices)
                    b.needsRefill = true;
                return b;
            }
            rebuildPending = true;
            return null;
        }
        rebuildPending = true;
        return null;
    }

    public void AddMember(UIWidget w)
    {
        scrollRefreshPending = true;
        if (memberWidgets.Count == 0)
        {
            memberWidgets.Add(w);
        }
        else if (resortPending)
        {
            memberWidgets.Add(w);
            ResortWidgets();
        }
        else if (UIWidget.CompareForDrawing(w, memberWidgets[0]) == -1)
        {
            memberWidgets.Insert(0, w);
        }
        else
        {
            int i = memberWidgets.Count;
            while (i > 0 && UIWidget.CompareForDrawing(w, memberWidgets[i - 1]) == -1)
                i--;
            memberWidgets.Insert(i, w);
        }
        AssignBatch(w);
    }

    public void RemoveMember(UIWidget w)
    {
        if (!memberWidgets.Remove(w))
            return;
        UIDrawBatch b = w.drawBatch;
        if (b)
        {
            if (w.depth == b.minDepth || w.depth == b.maxDepth)
                rebuildPending = true;
            b.needsRefill = true;
            w.drawBatch = null;
        }
    }

    public void ResortWidgets()
    {
        resortPending = false;
        StableSort(memberWidgets, UIWidget.CompareForDrawing);
    }

    private static void StableSort(List<UIWidget> list, Comparison<UIWidget> order)
    {
        for (int i = 1; i < list.Count; i++)
        {
            UIWidget item = list[i];
            int j = i;
            while (j > 0 && order(list[j - 1], item) > 0)
            {
                list[j] = list[j - 1];
                j--;
            }
            list[j] = item;
        }
    }

    private void CloseBatch(UIDrawBatch b, int count)
    {
        batches.Add(b);
        b.BuildMesh(count);
        b.renderCallback = pendingRenderCallback;
        pendingRenderCallback = null;
    }

    private void WriteWidget(UIWidget w, UIDrawBatch b)
    {
        if (emitNormals)
            w.WriteToBuffers(b.positions, b.uvs, b.colors, b.normals, b.tangents);
        else
            w.WriteToBuffers(b.positions, b.uvs, b.colors, null, null);
        if (w.renderCallback != null)
            pendingRenderCallback = pendingRenderCallback == null ? w.renderCallback : pendingRenderCallback + w.renderCallback;
    }

    public void RebuildBatches()
    {
        for (int i = 0; i < batches.Count; i++)
            UIDrawBatch.Recycle(batches[i]);
        batches.Clear();
        if (resortPending)
            ResortWidgets();
        int count = 0;
        UIDrawBatch current = null;
        Material currentMaterial = null;
        Texture currentTexture = null;
        Shader currentShader = null;
        for (int i = 0; i < memberWidgets.Count; i++)
        {
            UIWidget w = memberWidgets[i];
            if (!w)
                continue;
            if (!w.isVisible || !w.hasVertices)
            {
                w.drawBatch = null;
                continue;
            }
            Material m = w.material;
            Texture t = w.mainTexture;
            Shader sh = w.shader;
            if (m != currentMaterial || t != currentTexture || sh != currentShader)
            {
                if (current)
                    FinishBatch(current, count);
                current = null;
                count = 0;
                currentMaterial = m;
                currentTexture = t;
                currentShader = sh;
            }
            if (!currentMaterial && !currentShader && !currentTexture)
                continue;
            if (!current)
            {
                current = UIDrawBatch.Acquire(this, currentMaterial, currentTexture, currentShader);
                current.minDepth = w.depth;
                current.maxDepth = w.depth;
                current.panel = this;
            }
            else
            {
                if (w.depth < current.minDepth)
                    current.minDepth = w.depth;
                if (w.depth > current.maxDepth)
                    current.maxDepth = w.depth;
            }
            w.drawBatch = current;
            count++;
            WriteWidget(w, current);
        }
        if (current)
            FinishBatch(current, count);
    }

    // A batch that took no vertices goes back to the pool instead of lingering unowned.
    private void FinishBatch(UIDrawBatch b, int count)
    {
        if (b.positions.count > 0)
        {
            CloseBatch(b, count);
        }
        else
        {
            pendingRenderCallback = null;
            UIDrawBatch.Recycle(b);
        }
    }

    public bool RefillBatch(UIDrawBatch b)
    {
        if (!b)
            return false;
        b.needsRefill = false;
        int count = 0;
        int i = 0;
        while (i < memberWidgets.Count)
        {
            UIWidget w = memberWidgets[i];
            if (!w)
            {
                memberWidgets.RemoveAt(i);
                continue;
            }
            if (w.drawBatch == b)
            {
                if (w.isVisible && w.hasVertices)
                {
                    WriteWidget(w, b);
                    count++;
                }
                else
                {
                    w.drawBatch = null;
                }
            }
            i++;
        }
        if (b.positions.count > 0)
        {
            b.BuildMesh(count);
            b.renderCallback = pendingRenderCallback;
            pendingRenderCallback = null;
            return true;
        }
        pendingRenderCallback = null;
        return false;
    }

    public void PlaceBatches()
    {
        if (panelClipping != UIClipKind.None)
        {
            Vector4 r = effectiveClipRect;
            batchClipRect = new Vector4(r.x, r.y, r.z * 0.5F, r.w * 0.5F);
        }
        else
        {
            batchClipRect = new Vector4(0F, 0F, 0F, 0F);
        }
        if (batchClipRect.z == 0F)
            batchClipRect.z = (float)Screen.width * 0.5F;
        if (batchClipRect.w == 0F)
            batchClipRect.w = (float)Screen.height * 0.5F;
        if (halfTexelShift)
        {
            batchClipRect.x -= 0.5F;
            batchClipRect.y += 0.5F;
        }
        Transform t = cachedTransform;
        Vector3 position;
        if (isOrthographicUI)
        {
            Transform above = t.parent;
            position = t.localPosition;
            if (above)
                position = above.TransformPoint(position);
            position += batchOffset;
        }
        else
        {
            position = t.position;
        }
        Quaternion rotation = t.rotation;
        Vector3 scale = t.lossyScale;
        bool keep = fixedBatchBounds && (panelClipping == UIClipKind.None || panelClipping == UIClipKind.ConstrainOnly);
        for (int i = 0; i < batches.Count; i++)
        {
            UIDrawBatch b = batches[i];
            Transform bt = b.cachedTransform;
            bt.position = position;
            bt.rotation = rotation;
            bt.localScale = scale;
            b.renderQueue = queueMode == UIPanelQueueMode.Fixed ? baseRenderQueue : baseRenderQueue + i;
            b.keepBounds = keep;
            b.sortingOrder = panelSortingOrder;
            b.maskTexture = panelMaskTexture;
        }
    }

    public bool IsPointVisible(Vector3 p)
    {
        if (panelOpacity < 0.001F)
            return false;
        if (!cutsContent)
            return true;
        RefreshPanelMatrix();
        Vector3 q = worldToPanelMatrix.TransformPointAffine(p);
        return !(q.x < visibleMin.x || q.y < visibleMin.y || q.x > visibleMax.x || q.y > visibleMax.y);
    }

    public bool IsQuadVisible(Vector3 a, Vector3 b, Vector3 c, Vector3 d)
    {
        RefreshPanelMatrix();
        a = worldToPanelMatrix.TransformPointAffine(a);
        b = worldToPanelMatrix.TransformPointAffine(b);
        c = worldToPanelMatrix.TransformPointAffine(c);
        d = worldToPanelMatrix.TransformPointAffine(d);
        scratchFloats[0] = a.x;
        scratchFloats[1] = b.x;
        scratchFloats[2] = c.x;
        scratchFloats[3] = d.x;
        float minX, maxX;
        MinMax(out minX, out maxX);
        scratchFloats[0] = a.y;
        scratchFloats[1] = b.y;
        scratchFloats[2] = c.y;
        scratchFloats[3] = d.y;
        float minY, maxY;
        MinMax(out minY, out maxY);
        return maxX >= visibleMin.x && maxY >= visibleMin.y && minX <= visibleMax.x && minY <= visibleMax.y;
    }

    private static void MinMax(out float min, out float max)
    {
        min = scratchFloats[0];
        max = scratchFloats[0];
        for (int i = 1; i < 4; i++)
        {
            min = Mathf.Min(min, scratchFloats[i]);
            max = Mathf.Max(max, scratchFloats[i]);
        }
    }

    public bool IsWidgetVisible(UIWidget w)
    {
        Vector3[] corners = null;
        for (UIPanel p = this; p; p = p.enclosingPanel)
        {
            if (!p.cutsContent && !w.hideWhenOffscreen)
                continue;
            if (corners == null)
                corners = w.cornersWorld;
            if (!p.IsQuadVisible(corners[0], corners[1], corners[2], corners[3]))
                return false;
        }
        return true;
    }

    public bool CoversWidget(UIWidget w)
    {
        if (!w || !w.panel)
            return false;
        for (UIPanel p = this; p; p = p.enclosingPanel)
        {
            if (p == w.panel)
                return true;
            if (!p.isClippedInChain)
                return false;
        }
        return false;
    }

    public Vector2 ViewSize()
    {
        if (panelClipping != UIClipKind.None)
            return new Vector2(panelClipRect.z, panelClipRect.w);
        return UIKitTools.screenSize;
    }

    public Vector2 WindowSize()
    {
        Vector2 size = UIKitTools.screenSize;
        UIScaleRoot root = rootComponent;
        if (root)
            size = size * root.PixelSizeAdjustmentFor(Mathf.RoundToInt(size.y));
        return size;
    }

    private void ClipCorners(out float x0, out float y0, out float x1, out float y1)
    {
        x0 = panelClipOffset.x + panelClipRect.x - 0.5F * panelClipRect.z;
        y0 = panelClipOffset.y + panelClipRect.y - 0.5F * panelClipRect.w;
        x1 = x0 + panelClipRect.z;
        y1 = y0 + panelClipRect.w;
    }

    public override Vector3[] cornersLocal
    {
        get
        {
            if (panelClipping != UIClipKind.None)
            {
                float x0, y0, x1, y1;
                ClipCorners(out x0, out y0, out x1, out y1);
                cornerScratch[0] = new Vector3(x0, y0, 0F);
                cornerScratch[1] = new Vector3(x0, y1, 0F);
                cornerScratch[2] = new Vector3(x1, y1, 0F);
                cornerScratch[3] = new Vector3(x1, y0, 0F);
                return cornerScratch;
            }
            Vector3[] world = cornersWorld;
            Transform t = cachedTransform;
            for (int i = 0; i < 4; i++)
                world[i] = t.InverseTransformPoint(world[i]);
            return world;
        }
    }

    public override Vector3[] cornersWorld
    {
        get
        {
            Transform t = cachedTransform;
            if (panelClipping != UIClipKind.None)
            {
                float x0, y0, x1, y1;
                ClipCorners(out x0, out y0, out x1, out y1);
                cornerScratch[0] = t.TransformPoint(x0, y0, 0F);
                cornerScratch[1] = t.TransformPoint(x0, y1, 0F);
                cornerScratch[2] = t.TransformPoint(x1, y1, 0F);
                cornerScratch[3] = t.TransformPoint(x1, y0, 0F);
                return cornerScratch;
            }
            Camera cam = layerCamera;
            if (cam)
            {
                Vector3[] c = UIKitTools.CameraCorners(cam, GetCameraRayDistance(), null);
                for (int i = 0; i < 4; i++)
                    cornerScratch[i] = c[i];
                return cornerScratch;
            }
            Vector2 size = ViewSize();
            float hx = size.x * 0.5F;
            float hy = size.y * 0.5F;
            cornerScratch[0] = new Vector3(-hx, -hy, 0F);
            cornerScratch[1] = new Vector3(-hx, hy, 0F);
            cornerScratch[2] = new Vector3(hx, hy, 0F);
            cornerScratch[3] = new Vector3(hx, -hy, 0F);
            if (offsetByPosition)
            {
                Vector3 p = t.position;
                for (int i = 0; i < 4; i++)
                    cornerScratch[i] += p;
            }
            return cornerScratch;
        }
    }

    public override Vector3[] GetEdgePoints(Transform relativeTo)
    {
        Transform t = cachedTransform;
        if (panelClipping != UIClipKind.None)
        {
            float x0, y0, x1, y1;
            ClipCorners(out x0, out y0, out x1, out y1);
            float cx = (x0 + x1) * 0.5F;
            float cy = (y0 + y1) * 0.5F;
            cornerScratch[0] = t.TransformPoint(x0, cy, 0F);
            cornerScratch[1] = t.TransformPoint(cx, y1, 0F);
            cornerScratch[2] = t.TransformPoint(x1, cy, 0F);
            cornerScratch[3] = t.TransformPoint(cx, y0, 0F);
        }
        else
        {
            Camera cam = layerCamera;
            if (!cam || !offsetByPosition)
                return base.GetEdgePoints(relativeTo);
            Vector3[] e = UIKitTools.CameraEdgeMidpoints(cam, GetCameraRayDistance(), null);
            Vector3 p = t.position;
            for (int i = 0; i < 4; i++)
                cornerScratch[i] = e[i] + p;
        }
        if (relativeTo)
        {
            for (int i = 0; i < 4; i++)
                cornerScratch[i] = relativeTo.InverseTransformPoint(cornerScratch[i]);
        }
        return cornerScratch;
    }

    public override float GetCumulativeAlpha(int frame)
    {
        if (alphaFrame != frame)
        {
            alphaFrame = frame;
            UIElementBase above = parentElement;
            cumulativeAlpha = above ? above.GetCumulativeAlpha(frame) * panelOpacity : panelOpacity;
        }
        return cumulativeAlpha;
    }

    public override void PlaceRect(float x, float y, float width, float height)
    {
        int w = Mathf.FloorToInt(width + 0.5F);
        int h = Mathf.FloorToInt(height + 0.5F);
        w = Mathf.Max(2, (w >> 1) << 1);
        h = Mathf.Max(2, (h >> 1) << 1);
        Vector4 r = new Vector4(Mathf.Floor(x + 0.5F), Mathf.Floor(y + 0.5F), (float)w, (float)h);
        clipRect = r;
        MoveAnchorsTo(x, y, width, height);
    }

    protected override void ApplyAnchors()
    {
        if (panelClipping == UIClipKind.None)
            return;
        Transform parent = cachedTransform.parent;
        Vector2 size = ViewSize();
        Vector3 local = cachedTransform.localPosition;
        float left, right, bottom, top;
        if (anchorLeft.target == anchorBottom.target && anchorLeft.target == anchorRight.target &&
            anchorLeft.target == anchorTop.target)
        {
            Vector3[] s = anchorLeft.GetEdgePoints(parent);
            if (s != null)
            {
                left = UIGeometryMath.BlendUnclamped(s[0].x, s[2].x, anchorLeft.relative) + (float)anchorLeft.offset;
                right = UIGeometryMath.BlendUnclamped(s[0].x, s[2].x, anchorRight.relative) + (float)anchorRight.offset;
                bottom = UIGeometryMath.BlendUnclamped(s[3].y, s[1].y, anchorBottom.relative) + (float)anchorBottom.offset;
                top = UIGeometryMath.BlendUnclamped(s[3].y, s[1].y, anchorTop.relative) + (float)anchorTop.offset;
            }
            else
            {
                Vector3 p = GetAnchorPointLocal(anchorLeft, parent);
                left = p.x + (float)anchorLeft.offset;
                right = p.x + (float)anchorRight.offset;
                bottom = p.y + (float)anchorBottom.offset;
                top = p.y + (float)anchorTop.offset;
            }
        }
        else
        {
            left = AnchoredSide(anchorLeft, parent, true, panelClipRect.x - 0.5F * size.x);
            right = AnchoredSide(anchorRight, parent, true, panelClipRect.x + 0.5F * size.x);
            bottom = AnchoredSide(anchorBottom, parent, false, panelClipRect.y - 0.5F * size.y);
            top = AnchoredSide(anchorTop, parent, false, panelClipRect.y + 0.5F * size.y);
        }
        float shiftX = local.x + panelClipOffset.x;
        float shiftY = local.y + panelClipOffset.y;
        left -= shiftX;
        right -= shiftX;
        bottom -= shiftY;
        top -= shiftY;
        float cx = Mathf.Lerp(left, right, 0.5F);
        float cy = Mathf.Lerp(bottom, top, 0.5F);
        float w = Mathf.Max(right - left, Mathf.Max(2F, panelEdgeSoftness.x));
        float h = Mathf.Max(top - bottom, Mathf.Max(2F, panelEdgeSoftness.y));
        clipRect = new Vector4(cx, cy, w, h);
    }

    private float AnchoredSide(UISideAnchor side, Transform parent, bool horizontal, float current)
    {
        if (!side.target)
            return current;
        Vector3[] s = side.GetEdgePoints(parent);
        if (s != null)
        {
            return horizontal ? UIGeometryMath.BlendUnclamped(s[0].x, s[2].x, side.relative) + (float)side.offset
                              : UIGeometryMath.BlendUnclamped(s[3].y, s[1].y, side.relative) + (float)side.offset;
        }
        Vector3 p = GetAnchorPointLocal(side, parent);
        return (horizontal ? p.x : p.y) + (float)side.offset;
    }

    public virtual Vector3 ComputeConstrainShift(Vector2 min, Vector2 max)
    {
        Vector4 r = effectiveClipRect;
        float hx = r.z * 0.5F;
        float hy = r.w * 0.5F;
        Vector2 areaMin = new Vector2(r.x - hx, r.y - hy);
        Vector2 areaMax = new Vector2(r.x + hx, r.y + hy);
        if (constrainInsideSoftEdge && panelClipping == UIClipKind.SoftEdge)
        {
            areaMin += panelEdgeSoftness;
            areaMax -= panelEdgeSoftness;
        }
        Vector2 shift = UIGeometryMath.KeepInside(min, max, areaMin, areaMax);
        return new Vector3(shift.x, shift.y, 0F);
    }

    public bool KeepInsideClip(Transform target, bool immediate)
    {
        if (!target)
            return false;
        Bounds bounds = UIGeometryMath.RelativeWidgetBounds(cachedTransform, target);
        return KeepInsideClip(target, ref bounds, immediate);
    }

    // Brings the target inside the clip area, at once or with a spring on the target.
    public bool KeepInsideClip(Transform target, ref Bounds bounds, bool immediate)
    {
        Vector3 min = bounds.min;
        Vector3 max = bounds.max;
        float scale = 1F;
        if (panelClipping == UIClipKind.None)
        {
            UIScaleRoot root = rootComponent;
            if (root)
                scale = root.pixelSizeAdjustment;
        }
        if (scale != 1F)
        {
            min = min / scale;
            max = max / scale;
        }
        Vector3 shift = ComputeConstrainShift(new Vector2(min.x, min.y), new Vector2(max.x, max.y)) * scale;
        if (shift.lengthSquared <= 0F)
            return false;
        if (immediate)
        {
            target.localPosition = target.localPosition + shift;
            bounds.center = bounds.center + shift;
            UISpringMover running = target.GetComponent<UISpringMover>();
            if (running)
                running.enabled = false;
            return true;
        }
        UISpringMover mover = UISpringMover.Begin(target.gameObject, target.localPosition + shift, 13F);
        if (mover)
        {
            mover.useUnscaledTime = true;
            mover.worldSpace = false;
        }
        return true;
    }

    private void RestartCullHold()
    {
        cullHoldUntil = cullHoldUntil == 0F ? 0.001F : UIUnscaledClock.now + 0.15F;
    }

    private void OnClipChanged()
    {
        visibilityStale = true;
        matrixFrame = -1;
        RestartCullHold();
        for (int i = 0; i < activePanels.count; i++)
        {
            UIPanel p = activePanels[i];
            if (p != this && p.enclosingPanel == this)
                p.OnClipChanged();
        }
    }
}
