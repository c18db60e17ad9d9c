using VeltoEngine;

// The shared part of the screen anchor and the screen stretch: a container's rectangle or a camera's
// pixels to follow, and the update again on every screen-size change after a single run.
public abstract class UIScreenFollower : MonoBehaviour
{
    public Camera uiCamera;
    public GameObject container;
    public Component legacyWidget;
    public bool runOnlyOnce = true;
    public Rect workRect;
    public bool started;
    protected Transform cachedTransform;
    protected Animation cachedAnimation;
    protected UIScaleRoot root;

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

    public abstract void Update();

    // Takes the container's rectangle into workRect: a widget's bounds or the bounds of the widgets
    // under it in space (the container itself when space is null), a panel's clip area or virtual
    // screen. False without a container; panel is the container's panel.
    protected bool MeasureContainer(Transform space, out UIPanel panel)
    {
        panel = null;
        if (!container)
            return false;
        UIWidget widget = container.GetComponent<UIWidget>();
        panel = container.GetComponent<UIPanel>();
        if (widget)
        {
            workRect = UIScreenPlacement.FromBounds(widget.CalculateBounds(space));
        }
        else if (panel)
        {
            workRect = panel.clipping == UIClipKind.None ? UIScreenPlacement.VirtualScreen(root)
                                                          : UIScreenPlacement.ClipArea(panel);
        }
        else
        {
            Transform ct = container.transform;
            workRect = UIScreenPlacement.FromBounds(UIScreenPlacement.WidgetBounds(space ? space : ct, ct));
        }
        return true;
    }
}
