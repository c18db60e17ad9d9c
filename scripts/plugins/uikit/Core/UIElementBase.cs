using VeltoEngine;

public enum UIAnchorUpdateMode
{
    WhenEnabled = 0,
    EveryFrame = 1,
    AtStart = 2,
}

// One side's tie to a point on another transform: relative 0 is the target's low edge, 1 its high one.
public class UISideAnchor
{
    public Transform target;
    public UIElementBase targetElement;
    public Camera targetCamera;
    public float relative;
    public int offset;

    public UISideAnchor()
    {
    }

    public UISideAnchor(float relative)
    {
        this.relative = relative;
    }

    public void Set(float relative, float absolute)
    {
        this.relative = relative;
        offset = Mathf.FloorToInt(absolute + 0.5F);
    }

    public void Set(Transform target, float relative, float absolute)
    {
        this.target = target;
        Set(relative, absolute);
    }

    public void SetToNearest(float left, float centre, float right)
    {
        SetToNearest(0F, 0.5F, 1F, left, centre, right);
    }

    // Strict comparisons: every tie goes to the third candidate.
    public void SetToNearest(float relA, float relB, float relC, float absA, float absB, float absC)
    {
        float a = Mathf.Abs(absA);
        float b = Mathf.Abs(absB);
        float c = Mathf.Abs(absC);
        if (a < b && a < c)
            Set(relA, absA);
        else if (b < a && b < c)
            Set(relB, absB);
        else
            Set(relC, absC);
    }

    public void PlaceHorizontally(Transform parent, float x)
    {
        float origin;
        if (targetElement)
        {
            Vector3[] s = targetElement.GetEdgePoints(parent);
            origin = Mathf.Lerp(s[0].x, s[2].x, relative);
        }
        else
        {
            origin = TargetPointIn(parent).x;
        }
        offset = Mathf.FloorToInt(x - origin + 0.5F);
    }

    public void PlaceVertically(Transform parent, float y)
    {
        float origin;
        if (targetElement)
        {
            Vector3[] s = targetElement.GetEdgePoints(parent);
            origin = Mathf.Lerp(s[3].y, s[1].y, relative);
        }
        else
        {
            origin = TargetPointIn(parent).y;
        }
        offset = Mathf.FloorToInt(y - origin + 0.5F);
    }

    private Vector3 TargetPointIn(Transform parent)
    {
        Vector3 p = target ? target.position : Vector3.zero;
        if (parent)
            p = parent.InverseTransformPoint(p);
        return p;
    }

    // None when the side follows a plain object that no camera represents.
    public Vector3[] GetEdgePoints(Transform relativeTo)
    {
        if (!target)
            return null;
        if (targetElement)
            return targetElement.GetEdgePoints(relativeTo);
        Camera cam = target.camera;
        if (cam)
            return UIKitTools.CameraEdgeMidpoints(cam, relativeTo);
        return null;
    }
}

// Base of everything the toolkit lays out: the element tree, four side anchors and the anchor pass.
public abstract class UIElementBase : MonoBehaviour
{
    public UISideAnchor anchorLeft = new UISideAnchor(0F);
    public UISideAnchor anchorRight = new UISideAnchor(1F);
    public UISideAnchor anchorBottom = new UISideAnchor(0F);
    public UISideAnchor anchorTop = new UISideAnchor(1F);
    protected GameObject gameObjectCache;
    protected Transform transformCache;
    public GrowList<UIElementBase> childElements = new GrowList<UIElementBase>();
    protected UIScaleRoot rootCache;
    protected UIElementBase parentCache;
    protected Camera layerCameraCache;
    public UIAnchorUpdateMode anchorUpdateMode = UIAnchorUpdateMode.EveryFrame;
    public bool changedFlag = true;
    protected bool hasStarted;
    protected bool parentResolved;
    public bool anchorPassPending = true;
    public int anchorPassFrame = -1;
    protected bool anchorsResolved;
    public float cumulativeAlpha = 1F;
    protected bool rootResolved;

    private static readonly Vector3[] sharedEdgePoints = new Vector3[4];

    public Transform cachedTransform
    {
        get
        {
            if (!transformCache)
                transformCache = transform;
            return transformCache;
        }
    }

    public GameObject cachedGameObject
    {
        get
        {
            if (!gameObjectCache)
                gameObjectCache = gameObject;
            return gameObjectCache;
        }
    }

    public Camera layerCamera
    {
        get
        {
            if (!anchorsResolved)
                ResolveAnchors();
            return layerCameraCache;
        }
    }

    public UIElementBase parentElement
    {
        get
        {
            if (!parentResolved)
            {
                parentResolved = true;
                parentCache = FindParentElement();
            }
            return parentCache;
        }
    }

    public UIScaleRoot rootComponent
    {
        get
        {
            UIElementBase above = parentElement;
            if (above)
                return above.rootComponent;
            if (!rootResolved)
            {
                rootResolved = true;
                rootCache = UIKitTools.FindComponentUpwards<UIScaleRoot>(cachedTransform);
            }
            return rootCache;
        }
    }

    public bool isAnchored
    {
        get
        {
            return (anchorLeft.target || anchorBottom.target || anchorRight.target || anchorTop.target) &&
                   acceptsAnchors;
        }
    }

    public bool isFullyAnchored
    {
        get { return anchorLeft.target && anchorBottom.target && anchorRight.target && anchorTop.target; }
    }

    public virtual bool acceptsAnchors
    {
        get { return true; }
    }

    public virtual bool hasVerticalAnchor
    {
        get { return anchorBottom.target || anchorTop.target; }
    }

    public virtual bool hasHorizontalAnchor
    {
        get { return anchorLeft.target || anchorRight.target; }
    }

    public abstract Vector3[] cornersWorld { get; }
    public abstract Vector3[] cornersLocal { get; }
    public abstract float opacity { get; set; }
    public abstract float GetCumulativeAlpha(int frame);
    public abstract void PlaceRect(float x, float y, float width, float height);

    // Moves each side's anchor onto the rectangle just placed (in the parent's space), so that the
    // anchors keep it there.
    public void MoveAnchorsTo(float x, float y, float width, float height)
    {
        if (!isAnchored)
            return;
        Transform parent = cachedTransform.parent;
        if (anchorLeft.target)
            anchorLeft.PlaceHorizontally(parent, x);
        if (anchorRight.target)
            anchorRight.PlaceHorizontally(parent, x + width);
        if (anchorBottom.target)
            anchorBottom.PlaceVertically(parent, y);
        if (anchorTop.target)
            anchorTop.PlaceVertically(parent, y + height);
    }
    protected abstract void ApplyAnchors();
    protected abstract void OnStarted();

    protected virtual void OnFrame()
    {
    }

    private UIElementBase FindParentElement()
    {
        Transform above = cachedTransform.parent;
        return above ? UIKitTools.FindComponentUpwards<UIElementBase>(above) : null;
    }

    public virtual void RefreshParent()
    {
        parentResolved = false;
        UIElementBase found = FindParentElement();
        if (found != parentCache)
        {
            if (parentCache)
                parentCache.childElements.RemoveFirst(this);
            parentCache = found;
            if (found)
                found.childElements.Add(this);
            rootResolved = false;
        }
    }

    protected virtual void Relink()
    {
        changedFlag = true;
        rootResolved = false;
        parentResolved = false;
        UIElementBase above = parentElement;
        if (above)
            above.childElements.Add(this);
    }

    public virtual void OnEnable()
    {
        anchorPassFrame = -1;
        if (anchorUpdateMode == UIAnchorUpdateMode.WhenEnabled)
        {
            anchorsResolved = false;
            anchorPassPending = true;
        }
        if (hasStarted)
            Relink();
        anchorPassFrame = -1;
    }

    public virtual void OnDisable()
    {
        if (parentCache)
            parentCache.childElements.RemoveFirst(this);
        parentCache = null;
        rootCache = null;
        rootResolved = false;
        parentResolved = false;
    }

    public void Start()
    {
        hasStarted = true;
        Relink();
        OnStarted();
    }

    public void Update()
    {
        RunFrameUpdate();
    }

    protected void RunFrameUpdate()
    {
        if (!anchorsResolved)
            ResolveAnchors();
        int frame = Time.frameCount;
        if (anchorPassFrame == frame)
            return;
        if (anchorUpdateMode == UIAnchorUpdateMode.EveryFrame || anchorPassPending)
        {
            // Stored before the targets run, so elements anchored to each other do not loop.
            anchorPassFrame = frame;
            anchorPassPending = false;
            bool anchored = false;
            anchored |= UpdateTargetFirst(anchorLeft, frame);
            anchored |= UpdateTargetFirst(anchorBottom, frame);
            anchored |= UpdateTargetFirst(anchorRight, frame);
            anchored |= UpdateTargetFirst(anchorTop, frame);
            if (anchored)
                ApplyAnchors();
        }
        OnFrame();
    }

    private static bool UpdateTargetFirst(UISideAnchor side, int frame)
    {
        if (!side.target)
            return false;
        if (side.targetElement && side.targetElement.anchorPassFrame != frame)
            side.targetElement.RunFrameUpdate();
        return true;
    }

    public void ResolveAnchors()
    {
        anchorsResolved = true;
        ResolveTargetElement(anchorLeft);
        ResolveTargetElement(anchorBottom);
        ResolveTargetElement(anchorRight);
        ResolveTargetElement(anchorTop);
        layerCameraCache = UIKitTools.CameraSeeingLayer(cachedGameObject.layer);
        ResolveTargetCamera(anchorLeft);
        ResolveTargetCamera(anchorBottom);
        ResolveTargetCamera(anchorRight);
        ResolveTargetCamera(anchorTop);
        anchorPassPending = true;
    }

    private static void ResolveTargetElement(UISideAnchor side)
    {
        side.targetElement = side.target ? side.target.GetComponent<UIElementBase>() : null;
    }

    private static void ResolveTargetCamera(UISideAnchor side)
    {
        if (!side.target || side.targetElement)
            side.targetCamera = null;
        else
            side.targetCamera = UIKitTools.CameraSeeingLayer(side.target.gameObject.layer);
    }

    public void RunAnchorPassNow()
    {
        if (isAnchored && anchorUpdateMode != UIAnchorUpdateMode.AtStart)
            ApplyAnchors();
    }

    public void ResolveAndRunAnchors()
    {
        ResolveAnchors();
        RunAnchorPassNow();
    }

    public void AnchorTo(Transform t)
    {
        anchorLeft.target = t;
        anchorRight.target = t;
        anchorBottom.target = t;
        anchorTop.target = t;
        ResolveAnchors();
        RunAnchorPassNow();
    }

    public void AnchorTo(GameObject go)
    {
        AnchorTo(go ? go.transform : null);
    }

    public void AnchorTo(GameObject go, int left, int bottom, int right, int top)
    {
        Transform t = go ? go.transform : null;
        anchorLeft.target = t;
        anchorRight.target = t;
        anchorBottom.target = t;
        anchorTop.target = t;
        anchorLeft.relative = 0F;
        anchorRight.relative = 1F;
        anchorBottom.relative = 0F;
        anchorTop.relative = 1F;
        anchorLeft.offset = left;
        anchorBottom.offset = bottom;
        anchorRight.offset = right;
        anchorTop.offset = top;
        ResolveAnchors();
        RunAnchorPassNow();
    }

    public virtual void FlagChanged(bool withChildren)
    {
        changedFlag = true;
        if (withChildren)
        {
            for (int i = 0; i < childElements.count; i++)
                childElements[i].FlagChanged(true);
        }
    }

    // A negative z means the point lies behind the layer camera.
    public Vector3 GetAnchorPointLocal(UISideAnchor a, Transform relativeTo)
    {
        Camera own = layerCamera;
        if (!own || !a.targetCamera)
            return cachedTransform.localPosition;
        Vector3 viewport = a.targetCamera.WorldToViewportPoint(a.target.position);
        Vector3 p = own.ViewportToWorldPoint(viewport);
        if (relativeTo)
            p = relativeTo.InverseTransformPoint(p);
        return new Vector3(Mathf.Floor(p.x + 0.5F), Mathf.Floor(p.y + 0.5F), p.z);
    }

    public float GetCameraRayDistance()
    {
        Camera cam = layerCamera;
        if (!cam)
            return 0F;
        float middle = Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5F);
        if (cam.orthographic)
            return middle;
        Transform own = cachedTransform;
        Vector3 normal = own.rotation * new Vector3(0F, 0F, -1F);
        Transform eye = cam.transform;
        Vector3 direction = eye.rotation * new Vector3(0F, 0F, 1F);
        float facing = Vector3.Dot(direction, normal);
        if (Mathf.NearlyEqual(facing, 0F))
            return middle;
        float along = Vector3.Dot(own.position - eye.position, normal) / facing;
        return along > 0F ? along : middle;
    }

    public virtual Vector3[] GetEdgePoints(Transform relativeTo)
    {
        Camera cam = layerCamera;
        if (cam)
            return UIKitTools.CameraEdgeMidpoints(cam, GetCameraRayDistance(), relativeTo);
        Vector3 p = cachedTransform.position;
        for (int i = 0; i < 4; i++)
            sharedEdgePoints[i] = relativeTo ? relativeTo.InverseTransformPoint(p) : p;
        return sharedEdgePoints;
    }
}
