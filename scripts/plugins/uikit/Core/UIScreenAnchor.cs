using VeltoEngine;

public enum UIAnchorSide
{
    BottomLeft = 0,
    Left = 1,
    TopLeft = 2,
    Top = 3,
    TopRight = 4,
    Right = 5,
    BottomRight = 6,
    Bottom = 7,
    Center = 8,
}

// Keeps its object at one of nine points of a container's rectangle or of a camera's pixels. By
// default it places once, disables itself and places again on every screen-size change.
public class UIScreenAnchor : MonoBehaviour
{
    public Camera uiCamera;
    public GameObject container;
    public Component legacyWidget;
    public UIAnchorSide side = UIAnchorSide.Center;
    public bool runOnlyOnce = true;
    public Vector2 relativeOffset = Vector2.zero;
    public Vector2 pixelOffset = Vector2.zero;
    public Rect workRect;
    public bool started;
    private Transform cachedTransform;
    private Animation cachedAnimation;
    private UIScaleRoot root;

    public virtual void Awake()
    {
        cachedTransform = transform;
        cachedAnimation = GetComponent<Animation>();
        UICamera.screenChanged += OnScreenChanged;
    }

    public virtual void OnDestroy()
    {
        UICamera.screenChanged -= OnScreenChanged;
    }

    private void OnScreenChanged()
    {
        if (started && runOnlyOnce)
            Update();
    }

    public virtual void Start()
    {
        if (!container && legacyWidget)
        {
            container = legacyWidget.gameObject;
            legacyWidget = null;
        }
        root = UIKitTools.FindComponentUpwards<UIScaleRoot>(gameObject);
        if (!uiCamera)
            uiCamera = UIKitTools.CameraSeeingLayer(gameObject.layer);
        Update();
        started = true;
    }

    public virtual void Update()
    {
        if (!cachedTransform)
            cachedTransform = transform;
        if (UIScreenPlacement.AnimationPlaying(cachedAnimation, true))
            return;
        bool useCamera = false;
        UIWidget widget = container ? container.GetComponent<UIWidget>() : null;
        UIPanel panel = container ? container.GetComponent<UIPanel>() : null;
        if (widget)
        {
            workRect = UIScreenPlacement.FromBounds(widget.CalculateBounds(container.transform.parent));
        }
        else if (panel)
        {
            workRect = panel.clipping == UIClipKind.None ? UIScreenPlacement.VirtualScreen(root)
                                                          : UIScreenPlacement.ClipArea(panel);
        }
        else if (container)
        {
            Transform ct = container.transform;
            Transform relativeTo = ct.parent ? ct.parent : ct;
            workRect = UIScreenPlacement.FromBounds(UIScreenPlacement.WidgetBounds(relativeTo, ct));
        }
        else if (uiCamera)
        {
            useCamera = true;
            workRect = uiCamera.pixelRect;
        }
        else
        {
            return;
        }

        Rect r = workRect;
        float cx = (r.x + (r.x + r.width)) * 0.5F;
        float cy = (r.y + (r.y + r.height)) * 0.5F;
        Vector3 v = new Vector3(cx, cy, 0F);
        if (side != UIAnchorSide.Center)
        {
            if (side == UIAnchorSide.TopRight || side == UIAnchorSide.Right || side == UIAnchorSide.BottomRight)
                v.x = r.x + r.width;
            else if (side == UIAnchorSide.Top || side == UIAnchorSide.Bottom)
                v.x = cx;
            else
                v.x = r.x;
            if (side == UIAnchorSide.TopLeft || side == UIAnchorSide.Top || side == UIAnchorSide.TopRight)
                v.y = r.y + r.height;
            else if (side == UIAnchorSide.Left || side == UIAnchorSide.Right)
                v.y = cy;
            else
                v.y = r.y;
        }
        v.x += pixelOffset.x + relativeOffset.x * r.width;
        v.y += pixelOffset.y + relativeOffset.y * r.height;

        if (useCamera)
        {
            if (uiCamera.orthographic)
            {
                v.x = Mathf.Round(v.x);
                v.y = Mathf.Round(v.y);
            }
            v.z = uiCamera.WorldToScreenPoint(cachedTransform.position).z;
            v = uiCamera.ScreenToWorldPoint(v);
        }
        else
        {
            v.x = Mathf.Round(v.x);
            v.y = Mathf.Round(v.y);
            if (panel)
                v = panel.cachedTransform.TransformPoint(v);
            else if (container.transform.parent)
                v = container.transform.parent.TransformPoint(v);
            v.z = cachedTransform.position.z;
        }
        if (cachedTransform.position != v)
            cachedTransform.position = v;
        if (runOnlyOnce && Application.isPlaying)
            enabled = false;
    }
}
