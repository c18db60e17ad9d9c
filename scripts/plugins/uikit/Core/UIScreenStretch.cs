using VeltoEngine;

public enum UIStretchStyle
{
    None = 0,
    StretchX = 1,
    StretchY = 2,
    StretchXY = 3,
    FromHeight = 4,
    CoverKeepAspect = 5,
    ContainKeepAspect = 6,
}

// Sizes its object's widget, panel or scale after a container's rectangle or a camera's pixels.
// By default it applies once, disables itself and applies again on every screen-size change.
public class UIScreenStretch : UIScreenFollower
{
    public UIStretchStyle style = UIStretchStyle.None;
    public Vector2 relativeSize = Vector2.one;
    public Vector2 initialSize = Vector2.one;
    public Vector2 borderPadding = Vector2.zero;
    private UIWidget ownWidget;
    private UIPanel ownPanel;

    public override void Awake()
    {
        base.Awake();
        workRect = new Rect();
        ownWidget = GetComponent<UIWidget>();
        ownPanel = GetComponent<UIPanel>();
    }

    public override void Update()
    {
        if (!cachedTransform)
            cachedTransform = transform;
        if (UIScreenPlacement.AnimationPlaying(cachedAnimation, false) || style == UIStretchStyle.None)
            return;
        float adjust = 1F;
        UIPanel panel;
        if (!MeasureContainer(cachedTransform.parent, out panel))
        {
            if (!uiCamera)
                return;
            workRect = uiCamera.pixelRect;
            if (root)
                adjust = root.pixelSizeAdjustment;
        }

        float w = workRect.width;
        float h = workRect.height;
        if (adjust != 1F && h > 1F)
        {
            float k = (float)root.activeHeight / h;
            w = w * k;
            h = h * k;
        }
        Vector3 size = ownWidget ? new Vector3((float)ownWidget.width, (float)ownWidget.height, 0F)
                                 : cachedTransform.localScale;
        switch (style)
        {
            case UIStretchStyle.StretchX:
                size.x = relativeSize.x * w;
                break;
            case UIStretchStyle.StretchY:
                size.y = relativeSize.y * h;
                break;
            case UIStretchStyle.FromHeight:
                size.x = relativeSize.x * h;
                size.y = relativeSize.y * h;
                break;
            case UIStretchStyle.CoverKeepAspect:
                size = KeepAspect(initialSize.x / initialSize.y < w / h, w, h, size.z);
                break;
            case UIStretchStyle.ContainKeepAspect:
                size = KeepAspect(w / h < initialSize.x / initialSize.y, w, h, size.z);
                break;
            default:
                size.x = relativeSize.x * w;
                size.y = relativeSize.y * h;
                break;
        }

        if (ownWidget)
        {
            if (style != UIStretchStyle.StretchY)
                ownWidget.width = Mathf.RoundToInt(size.x - borderPadding.x);
            if (style != UIStretchStyle.StretchX)
                ownWidget.height = Mathf.RoundToInt(size.y - borderPadding.y);
            size = Vector3.one;
        }
        else if (ownPanel)
        {
            Vector4 v = ownPanel.clipRect;
            if (style != UIStretchStyle.StretchY)
                v.z = size.x - borderPadding.x;
            if (style != UIStretchStyle.StretchX)
                v.w = size.y - borderPadding.y;
            ownPanel.clipRect = v;
            size = Vector3.one;
        }
        else
        {
            if (style != UIStretchStyle.StretchY)
                size.x -= borderPadding.x;
            if (style != UIStretchStyle.StretchX)
                size.y -= borderPadding.y;
        }
        if (cachedTransform.localScale != size)
            cachedTransform.localScale = size;
        if (runOnlyOnce && Application.isPlaying)
            enabled = false;
    }

    // The initial size scaled to the full width, or else to the full height.
    private Vector3 KeepAspect(bool toWidth, float w, float h, float z)
    {
        if (toWidth)
        {
            float kw = w / initialSize.x;
            return new Vector3(w, initialSize.y * kw, z);
        }
        float kh = h / initialSize.y;
        return new Vector3(initialSize.x * kh, h, z);
    }
}
