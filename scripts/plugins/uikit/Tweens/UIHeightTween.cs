using VeltoEngine;

// Resizes the object's widget; the height is whole units, halves going to the even neighbour.
public class UIHeightTween : UIPropertyTween
{
    public int from = 100;
    public int to = 100;
    public bool repositionLayout;
    protected UIWidget widget;
    protected UIGridLayout layout;

    public UIWidget cachedWidget
    {
        get
        {
            if (!widget)
                widget = GetComponent<UIWidget>();
            return widget;
        }
    }

    public int value
    {
        get
        {
            UIWidget w = cachedWidget;
            return w ? w.height : 0;
        }
        set
        {
            UIWidget w = cachedWidget;
            if (w)
                w.height = value;
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = Mathf.RoundToInt((float)from * (1F - eased) + (float)to * eased);
        if (repositionLayout)
            layout = UIGridLayout.RequestArrangeFor(gameObject, layout, ref repositionLayout);
    }

    public override void CaptureStart()
    {
        from = value;
    }

    public override void CaptureEnd()
    {
        to = value;
    }

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    public static UIHeightTween Begin(UIWidget widget, float duration, int height)
    {
        if (!widget)
        {
            Debug.LogError(UIKitConstants.TweenBeginFailedText + typeof(UIHeightTween) + UIKitConstants.TweenNoObjectText);
            return null;
        }
        UIHeightTween t = Begin<UIHeightTween>(widget.gameObject, duration);
        if (!t)
            return null;
        t.from = widget.height;
        t.to = height;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
