using System;
using VeltoEngine;

public enum UIWidgetPivot
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Center = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
}

public enum UIAspectMode
{
    Free = 0,
    HeightFollowsWidth = 1,
    WidthFollowsHeight = 2,
}

public delegate void UIWidgetMovedCallback();
public delegate void UIWidgetFillCallback(UIWidget widget, int firstIndex, GrowList<Vector3> positions,
                                          GrowList<Vector2> uvs, GrowList<Color32> colors);
public delegate bool UIWidgetHitTest(Vector3 worldPoint);

// The drawable element: a whole-unit rectangle with colour, depth and quads a subclass produces.
// Setters only record what changed; the panel's shared update picks it up.
public class UIWidget : UIElementBase
{
    public UIWidgetMovedCallback movedCallback;
    public UIWidgetFillCallback afterFillCallback;
    protected UIDrawBatch.RenderCallback renderCallbackValue;
    public UIWidgetHitTest hitTestCallback;
    [NonSerialized] public UIPanel panel;
    [NonSerialized] public UIWidgetMeshData meshData = new UIWidgetMeshData();
    [NonSerialized] public UIDrawBatch drawBatch;
    protected Vector3[] cornerCache = new Vector3[4];
    [SerializeField] protected Color widgetColor = new Color(1F, 1F, 1F, 1F);
    [SerializeField] protected UIWidgetPivot widgetPivot = UIWidgetPivot.Center;
    [SerializeField] protected int widgetWidth = 100;
    [SerializeField] protected int widgetHeight = 100;
    [SerializeField] protected int widgetDepth;
    public bool autoFitCollider;
    public bool hideWhenOffscreen;
    public UIAspectMode aspectMode = UIAspectMode.Free;
    public float aspectRatio = 1F;
    public bool refillOnChange = true;
    protected bool isPlayingCached = true;
    [SerializeField] protected Vector4 widgetDrawRegion = new Vector4(0F, 0F, 1F, 1F);
    public Matrix4x4 widgetToPanelMatrix;
    public bool visibleByAlpha = true;
    public bool visibleByPanel = true;
    public bool inFrontOfCamera = true;
    protected float lastAlpha;
    public bool geometryMoved;
    protected int alphaFrame = -1;
    protected int matrixFrame = -1;
    protected Vector3 lastPanelMin;
    protected Vector3 lastPanelMax;

    public Color color
    {
        get { return widgetColor; }
        set
        {
            if (widgetColor == value)
                return;
            bool alphaChanged = widgetColor.a != value.a;
            widgetColor = value;
            FlagChanged(alphaChanged);
        }
    }

    public override float opacity
    {
        get { return widgetColor.a; }
        set
        {
            if (widgetColor.a == value)
                return;
            widgetColor.a = value;
            FlagChanged(true);
        }
    }

    public int width
    {
        get { return widgetWidth; }
        set
        {
            int v = Mathf.Max(value, minimumWidth);
            if (v == widgetWidth || aspectMode == UIAspectMode.WidthFollowsHeight)
                return;
            if (!hasHorizontalAnchor)
            {
                SetSize(v, widgetHeight);
                return;
            }
            bool left = anchorLeft.target;
            bool right = anchorRight.target;
            int p = (int)widgetPivot;
            if (left && right)
            {
                if (p == 0 || p == 3 || p == 6)
                {
                    UIGeometryMath.AdjustEdges(this, 0F, 0F, (float)(v - widgetWidth), 0F);
                }
                else if (p == 2 || p == 5 || p == 8)
                {
                    UIGeometryMath.AdjustEdges(this, (float)(widgetWidth - v), 0F, 0F, 0F);
                }
                else
                {
                    int d = v - widgetWidth;
                    d = d - (d & 1);
                    if (d != 0)
                        UIGeometryMath.AdjustEdges(this, (float)(-d) * 0.5F, 0F, (float)d * 0.5F, 0F);
                }
            }
            else if (left)
            {
                UIGeometryMath.AdjustEdges(this, 0F, 0F, (float)(v - widgetWidth), 0F);
            }
            else
            {
                UIGeometryMath.AdjustEdges(this, (float)(widgetWidth - v), 0F, 0F, 0F);
            }
        }
    }

    public int height
    {
        get { return widgetHeight; }
        set
        {
            int v = Mathf.Max(value, minimumHeight);
            if (v == widgetHeight || aspectMode == UIAspectMode.HeightFollowsWidth)
                return;
            if (!hasVerticalAnchor)
            {
                SetSize(widgetWidth, v);
                return;
            }
            bool bottom = anchorBottom.target;
            bool top = anchorTop.target;
            int p = (int)widgetPivot;
            if (bottom && top)
            {
                if (p == 6 || p == 7 || p == 8)
                {
                    UIGeometryMath.AdjustEdges(this, 0F, 0F, 0F, (float)(v - widgetHeight));
                }
                else if (p == 0 || p == 1 || p == 2)
                {
                    UIGeometryMath.AdjustEdges(this, 0F, (float)(widgetHeight - v), 0F, 0F);
                }
                else
                {
                    int d = v - widgetHeight;
                    d = d - (d & 1);
                    if (d != 0)
                        UIGeometryMath.AdjustEdges(this, 0F, (float)(-d) * 0.5F, 0F, (float)d * 0.5F);
                }
            }
            else if (bottom)
            {
                UIGeometryMath.AdjustEdges(this, 0F, 0F, 0F, (float)(v - widgetHeight));
            }
            else
            {
                UIGeometryMath.AdjustEdges(this, 0F, (float)(widgetHeight - v), 0F, 0F);
            }
        }
    }

    public void SetSize(int w, int h)
    {
        if (w == widgetWidth && h == widgetHeight)
            return;
        widgetWidth = w;
        widgetHeight = h;
        if (aspectMode == UIAspectMode.HeightFollowsWidth)
            widgetHeight = Mathf.RoundToInt((float)widgetWidth / aspectRatio);
        else if (aspectMode == UIAspectMode.WidthFollowsHeight)
            widgetWidth = Mathf.RoundToInt((float)widgetHeight * aspectRatio);
        else
            aspectRatio = (float)widgetWidth / (float)widgetHeight;
        geometryMoved = true;
        if (autoFitCollider)
            FitCollider();
        MarkDirty();
    }

    // Keeps the widget where it is on screen, up to rounding.
    public UIWidgetPivot pivot
    {
        get { return widgetPivot; }
        set
        {
            if (widgetPivot == value)
                return;
            Vector3 before = cornersWorld[0];
            widgetPivot = value;
            changedFlag = true;
            Vector3 after = cornersWorld[0];
            Transform t = cachedTransform;
            Vector3 position = t.position;
            float z = t.localPosition.z;
            position.x += before.x - after.x;
            position.y += before.y - after.y;
            t.position = position;
            Vector3 local = t.localPosition;
            local.x = Mathf.Round(local.x);
            local.y = Mathf.Round(local.y);
            local.z = z;
            t.localPosition = local;
        }
    }

    public UIWidgetPivot pivotRaw
    {
        get { return widgetPivot; }
        set
        {
            if (widgetPivot == value)
                return;
            widgetPivot = value;
            if (autoFitCollider)
                FitCollider();
            MarkDirty();
        }
    }

    public int depth
    {
        get { return widgetDepth; }
        set
        {
            if (widgetDepth == value)
                return;
            bool hasPanel = panel;
            if (hasPanel)
                panel.RemoveMember(this);
            widgetDepth = value;
            if (hasPanel)
            {
                panel.AddMember(this);
                if (!Application.isPlaying)
                {
                    panel.ResortWidgets();
                    panel.rebuildPending = true;
                }
            }
        }
    }

    public int raycastDepth
    {
        get
        {
            if (!panel)
                CreatePanel();
            return panel ? widgetDepth + panel.depth * 1000 : widgetDepth;
        }
    }

    public Vector4 drawRegion
    {
        get { return widgetDrawRegion; }
        set
        {
            if (widgetDrawRegion == value)
                return;
            widgetDrawRegion = value;
            if (autoFitCollider)
                FitCollider();
            MarkDirty();
        }
    }

    public UIDrawBatch.RenderCallback renderCallback
    {
        get { return renderCallbackValue; }
        set
        {
            if (renderCallbackValue == value)
                return;
            bool hasBatch = drawBatch;
            if (hasBatch && drawBatch.renderCallback != null && renderCallbackValue != null)
                drawBatch.renderCallback -= renderCallbackValue;
            renderCallbackValue = value;
            if (hasBatch)
                drawBatch.renderCallback += value;
        }
    }

    public Vector2 pivotOffset
    {
        get { return UIGeometryMath.PivotToOffset((int)widgetPivot); }
    }

    public bool isVisible
    {
        get
        {
            return visibleByPanel && visibleByAlpha && inFrontOfCamera && cumulativeAlpha > 0.001F &&
                   UIKitTools.IsLive(this);
        }
    }

    public bool hasVertices
    {
        get { return meshData != null && meshData.positions.count > 0; }
    }

    public Vector3 localCenter
    {
        get
        {
            Vector3[] c = cornersLocal;
            return Vector3.Lerp(c[0], c[2], 0.5F);
        }
    }

    public Vector3 worldCenter
    {
        get { return cachedTransform.TransformPoint(localCenter); }
    }

    public Vector2 unitScale
    {
        get { return new Vector2(1F, 1F); }
    }

    public bool hasBoxCollider
    {
        get { return collider as BoxCollider != null || GetComponent<BoxCollider2D>() != null; }
    }

    // The rectangle in the widget's own space: (x0, y0, x1, y1).
    protected void GetRect(out float x0, out float y0, out float x1, out float y1)
    {
        Vector2 o = pivotOffset;
        x0 = -o.x * (float)widgetWidth;
        y0 = -o.y * (float)widgetHeight;
        x1 = x0 + (float)widgetWidth;
        y1 = y0 + (float)widgetHeight;
    }

    public override Vector3[] cornersLocal
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            cornerCache[0] = new Vector3(x0, y0, 0F);
            cornerCache[1] = new Vector3(x0, y1, 0F);
            cornerCache[2] = new Vector3(x1, y1, 0F);
            cornerCache[3] = new Vector3(x1, y0, 0F);
            return cornerCache;
        }
    }

    public override Vector3[] cornersWorld
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            Transform t = cachedTransform;
            cornerCache[0] = t.TransformPoint(x0, y0, 0F);
            cornerCache[1] = t.TransformPoint(x0, y1, 0F);
            cornerCache[2] = t.TransformPoint(x1, y1, 0F);
            cornerCache[3] = t.TransformPoint(x1, y0, 0F);
            return cornerCache;
        }
    }

    public override Vector3[] GetEdgePoints(Transform relativeTo)
    {
        float x0, y0, x1, y1;
        GetRect(out x0, out y0, out x1, out y1);
        float cx = (x0 + x1) * 0.5F;
        float cy = (y0 + y1) * 0.5F;
        Transform t = cachedTransform;
        cornerCache[0] = t.TransformPoint(x0, cy, 0F);
        cornerCache[1] = t.TransformPoint(cx, y1, 0F);
        cornerCache[2] = t.TransformPoint(x1, cy, 0F);
        cornerCache[3] = t.TransformPoint(cx, y0, 0F);
        if (relativeTo)
        {
            for (int i = 0; i < 4; i++)
                cornerCache[i] = relativeTo.InverseTransformPoint(cornerCache[i]);
        }
        return cornerCache;
    }

    public virtual Vector4 drawExtents
    {
        get
        {
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            Vector4 r = widgetDrawRegion;
            return new Vector4(r.x == 0F ? x0 : Mathf.Lerp(x0, x1, r.x), r.y == 0F ? y0 : Mathf.Lerp(y0, y1, r.y),
                               r.z == 1F ? x1 : Mathf.Lerp(x0, x1, r.z), r.w == 1F ? y1 : Mathf.Lerp(y0, y1, r.w));
        }
    }

    public virtual Vector2 extentSize
    {
        get
        {
            Vector3[] c = cornersLocal;
            return new Vector2(c[2].x - c[0].x, c[2].y - c[0].y);
        }
    }

    public Bounds CalculateBounds()
    {
        Vector3[] c = cornersLocal;
        Bounds b = new Bounds(c[0], Vector3.zero);
        for (int i = 1; i < 4; i++)
            b.Enclose(c[i]);
        return b;
    }

    public Bounds CalculateBounds(Transform relativeTo)
    {
        if (!relativeTo)
            return CalculateBounds();
        Vector3[] c = cornersWorld;
        Matrix4x4 m = relativeTo.worldToLocalMatrix;
        Bounds b = new Bounds(m.TransformPointAffine(c[0]), Vector3.zero);
        for (int i = 1; i < 4; i++)
            b.Enclose(m.TransformPointAffine(c[i]));
        return b;
    }

    public virtual Vector4 insets
    {
        get { return Vector4.zero; }
        set { }
    }

    public virtual int minimumWidth
    {
        get { return 2; }
    }

    public virtual int minimumHeight
    {
        get { return 2; }
    }

    public virtual Material material
    {
        get { return null; }
        set { throw new NotImplementedException(GetType() + UIKitConstants.WidgetLooksFixedText); }
    }

    public virtual Texture mainTexture
    {
        get
        {
            Material m = material;
            return m ? m.mainTexture : null;
        }
        set { throw new NotImplementedException(GetType() + UIKitConstants.WidgetLooksFixedText); }
    }

    public virtual Shader shader
    {
        get
        {
            Material m = material;
            return m ? m.shader : null;
        }
        set { throw new NotImplementedException(GetType() + UIKitConstants.WidgetLooksFixedText); }
    }

    public virtual void FillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
    }

    public virtual void SnapToPixels()
    {
        Transform t = cachedTransform;
        Vector3 p = t.localPosition;
        t.localPosition = new Vector3(Mathf.Round(p.x), Mathf.Round(p.y), Mathf.Round(p.z));
        Vector3 s = t.localScale;
        t.localScale = new Vector3(s.x < 0F ? -1F : 1F, s.y < 0F ? -1F : 1F, 1F);
    }

    public virtual void ConvertLegacyScale()
    {
        Vector3 s = cachedTransform.localScale;
        widgetWidth = Mathf.Abs(Mathf.RoundToInt(s.x));
        widgetHeight = Mathf.Abs(Mathf.RoundToInt(s.y));
        UIKitTools.FitWidgetCollider(cachedGameObject, true);
    }

    public virtual void Awake()
    {
        gameObjectCache = gameObject;
        isPlayingCached = Application.isPlaying;
    }

    public virtual void MarkDirty()
    {
        if (!UIKitTools.IsLive(this))
            return;
        changedFlag = true;
        if (panel && enabled && cachedGameObject && !isPlayingCached)
        {
            EnsureDrawn();
            CheckLayer();
        }
    }

    public static int CompareForDrawing(UIWidget a, UIWidget b)
    {
        int byPanel = UIPanel.ComparePanels(a.panel, b.panel);
        return byPanel != 0 ? byPanel : CompareByDepth(a, b);
    }

    // Equal depths: by material instance id, a widget without material last.
    public static int CompareByDepth(UIWidget a, UIWidget b)
    {
        if (a.widgetDepth < b.widgetDepth)
            return -1;
        if (a.widgetDepth > b.widgetDepth)
            return 1;
        Material ma = a.material;
        Material mb = b.material;
        if (ma == mb)
            return 0;
        if (!mb)
            return -1;
        if (!ma)
            return 1;
        return ma.GetInstanceID() < mb.GetInstanceID() ? -1 : 1;
    }

    protected override void OnFrame()
    {
        if (!panel)
            CreatePanel();
    }

    protected override void OnStarted()
    {
        CreatePanel();
    }

    public override void RefreshParent()
    {
        base.RefreshParent();
        if (panel && UIPanel.FindForTransform(cachedTransform, true, cachedGameObject.layer) != panel)
        {
            RemoveFromPanel();
            CreatePanel();
        }
    }

    protected override void Relink()
    {
        base.Relink();
        RemoveFromPanel();
        geometryMoved = true;
        Transform t = cachedTransform;
        if (widgetWidth == 100 && widgetHeight == 100 && t.localScale.length > 8F)
        {
            ConvertLegacyScale();
            t.localScale = Vector3.one;
        }
        RunFrameUpdate();
    }

    public override void OnDisable()
    {
        RemoveFromPanel();
        base.OnDisable();
    }

    public void OnDestroy()
    {
        RemoveFromPanel();
    }

    public void OnApplicationPause(bool paused)
    {
        if (!paused)
            MarkDirty();
    }

    public UIPanel CreatePanel()
    {
        if (hasStarted && !panel && enabled && UIKitTools.IsLive(cachedGameObject))
        {
            panel = UIPanel.FindForTransform(cachedTransform, true, cachedGameObject.layer);
            if (panel)
            {
                parentResolved = false;
                panel.AddMember(this);
                CheckLayer();
                FlagChanged(true);
            }
        }
        return panel;
    }

    public void RemoveFromPanel()
    {
        if (panel)
        {
            panel.RemoveMember(this);
            panel = null;
        }
        drawBatch = null;
    }

    public void CheckLayer()
    {
        if (panel && panel.gameObject.layer != cachedGameObject.layer)
        {
            Debug.LogWarning(UIKitConstants.WidgetLayerWarning, this);
            cachedGameObject.layer = panel.gameObject.layer;
        }
    }

    public void EnsureDrawn()
    {
        if (drawBatch)
            drawBatch.needsRefill = true;
        else if (isVisible && hasVertices)
            CreatePanel();
    }

    public void FitCollider()
    {
        if (UIKitTools.IsLive(this))
            UIKitTools.FitWidgetCollider(cachedGameObject);
    }

    public override void FlagChanged(bool withChildren)
    {
        changedFlag = true;
        alphaFrame = -1;
        if (panel)
        {
            int frame = Time.frameCount;
            bool byPanel = hideWhenOffscreen || panel.isClippedInChain ? panel.IsWidgetVisible(this) : true;
            UpdateVisibility(ComputeCumulativeAlpha(frame) > 0.001F, byPanel);
            UpdateCumulativeAlpha(frame);
        }
        if (withChildren)
            base.FlagChanged(true);
    }

    public override float GetCumulativeAlpha(int frame)
    {
        if (alphaFrame != frame)
        {
            alphaFrame = frame;
            UpdateCumulativeAlpha(frame);
        }
        return cumulativeAlpha;
    }

    protected void UpdateCumulativeAlpha(int frame)
    {
        if (!visibleByAlpha || !inFrontOfCamera)
        {
            cumulativeAlpha = 0F;
            return;
        }
        UIElementBase above = parentElement;
        cumulativeAlpha = above ? widgetColor.a * above.GetCumulativeAlpha(frame) : widgetColor.a;
    }

    // Without the visibility test, so a hidden widget can become visible again.
    public float ComputeCumulativeAlpha(int frame)
    {
        UIElementBase above = parentElement;
        return above ? widgetColor.a * above.GetCumulativeAlpha(frame) : widgetColor.a;
    }

    public bool UpdateVisibility(bool byAlpha, bool byPanel)
    {
        if (byAlpha == visibleByAlpha && byPanel == visibleByPanel)
            return false;
        changedFlag = true;
        visibleByAlpha = byAlpha;
        visibleByPanel = byPanel;
        return true;
    }

    private void ComputePanelMatrix(int frame)
    {
        widgetToPanelMatrix = panel.worldToPanelMatrix * cachedTransform.localToWorldMatrix;
        matrixFrame = frame;
    }

    public bool CheckTransform(int frame)
    {
        Transform t = cachedTransform;
        if (!geometryMoved && !panel.frozenWidgetTransforms && t.hasChanged)
        {
            t.hasChanged = false;
            ComputePanelMatrix(frame);
            float x0, y0, x1, y1;
            GetRect(out x0, out y0, out x1, out y1);
            Matrix4x4 toPanel = panel.worldToPanelMatrix;
            Vector3 p0 = toPanel.TransformPointAffine(t.TransformPoint(x0, y0, 0F));
            Vector3 p1 = toPanel.TransformPointAffine(t.TransformPoint(x1, y1, 0F));
            if ((lastPanelMin - p0).lengthSquared > 1e-6F || (lastPanelMax - p1).lengthSquared > 1e-6F)
            {
                geometryMoved = true;
                lastPanelMin = p0;
                lastPanelMax = p1;
            }
        }
        if (geometryMoved && movedCallback != null)
            movedCallback();
        return geometryMoved || changedFlag;
    }

    // True when the panel must refill the widget's batch.
    public bool UpdateGeometry(int frame)
    {
        float a = GetCumulativeAlpha(frame);
        if (visibleByAlpha && a != lastAlpha)
            changedFlag = true;
        lastAlpha = a;
        if (changedFlag)
        {
            changedFlag = false;
            if (visibleByAlpha && a > 0.001F && shader)
            {
                bool hadVertices = meshData.HasVertices;
                if (refillOnChange)
                {
                    meshData.Reset();
                    FillGeometry(meshData.positions, meshData.uvs, meshData.colors);
                }
                if (meshData.HasVertices)
                {
                    if (matrixFrame != frame)
                        ComputePanelMatrix(frame);
                    meshData.TransformToPanel(widgetToPanelMatrix);
                    geometryMoved = false;
                    return true;
                }
                return hadVertices;
            }
            if (meshData.HasVertices)
            {
                if (refillOnChange)
                    meshData.Reset();
                geometryMoved = false;
                return true;
            }
            geometryMoved = false;
            return false;
        }
        if (geometryMoved && meshData.HasVertices)
        {
            if (matrixFrame != frame)
                ComputePanelMatrix(frame);
            meshData.TransformToPanel(widgetToPanelMatrix);
            geometryMoved = false;
            return true;
        }
        geometryMoved = false;
        return false;
    }

    public void WriteToBuffers(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors,
                               GrowList<Vector3> normals, GrowList<Vector4> tangents)
    {
        meshData.AppendTo(positions, uvs, colors, normals, tangents);
    }

    protected override void ApplyAnchors()
    {
        Transform t = cachedTransform;
        Transform parent = t.parent;
        Vector3 pos = t.localPosition;
        Vector2 o = pivotOffset;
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
                inFrontOfCamera = true;
            }
            else
            {
                Vector3 p = GetAnchorPointLocal(anchorLeft, parent);
                left = p.x + (float)anchorLeft.offset;
                bottom = p.y + (float)anchorBottom.offset;
                right = p.x + (float)anchorRight.offset;
                top = p.y + (float)anchorTop.offset;
                inFrontOfCamera = !hideWhenOffscreen || p.z >= 0F;
            }
        }
        else
        {
            inFrontOfCamera = true;
            float edgeLeft = pos.x - o.x * (float)widgetWidth;
            float edgeBottom = pos.y - o.y * (float)widgetHeight;
            left = AnchoredSide(anchorLeft, parent, true, edgeLeft);
            right = AnchoredSide(anchorRight, parent, true, edgeLeft + (float)widgetWidth);
            bottom = AnchoredSide(anchorBottom, parent, false, edgeBottom);
            top = AnchoredSide(anchorTop, parent, false, edgeBottom + (float)widgetHeight);
        }
        Vector3 placed = new Vector3(Mathf.Lerp(left, right, o.x), Mathf.Lerp(bottom, top, o.y), pos.z);
        int w = Mathf.FloorToInt(right - left + 0.5F);
        int h = Mathf.FloorToInt(top - bottom + 0.5F);
        if (aspectMode != UIAspectMode.Free && aspectRatio != 0F)
        {
            if (aspectMode == UIAspectMode.WidthFollowsHeight)
                w = Mathf.RoundToInt((float)h * aspectRatio);
            else
                h = Mathf.RoundToInt((float)w / aspectRatio);
        }
        w = Mathf.Max(w, minimumWidth);
        h = Mathf.Max(h, minimumHeight);
        if ((pos - placed).lengthSquared > 0.001F)
        {
            t.localPosition = placed;
            if (inFrontOfCamera)
                changedFlag = true;
        }
        if (w != widgetWidth || h != widgetHeight)
        {
            widgetWidth = w;
            widgetHeight = h;
            if (inFrontOfCamera)
                changedFlag = true;
            if (autoFitCollider)
                FitCollider();
        }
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

    public override void PlaceRect(float x, float y, float w, float h)
    {
        Vector2 o = pivotOffset;
        float fx = Mathf.Lerp(x, x + w, o.x);
        float fy = Mathf.Lerp(y, y + h, o.y);
        int iw = Mathf.FloorToInt(w + 0.5F);
        int ih = Mathf.FloorToInt(h + 0.5F);
        if (o.x == 0.5F)
            iw = (iw >> 1) << 1;
        if (o.y == 0.5F)
            ih = (ih >> 1) << 1;
        iw = Mathf.Max(iw, minimumWidth);
        ih = Mathf.Max(ih, minimumHeight);
        Transform t = cachedTransform;
        Vector3 local = t.localPosition;
        t.localPosition = new Vector3(Mathf.Floor(fx + 0.5F), Mathf.Floor(fy + 0.5F), local.z);
        width = iw;
        height = ih;
        MoveAnchorsTo(x, y, w, h);
    }
}
