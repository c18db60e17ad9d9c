using VeltoEngine;

// Resizes the object's widget; the width is whole units, halves going to the even neighbour.
public class UIWidthTween : UIPropertyTween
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
            return w ? w.width : 0;
        }
        set
        {
            UIWidget w = cachedWidget;
            if (w)
                w.width = value;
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

    public static UIWidthTween Begin(UIWidget widget, float duration, int width)
    {
        if (!widget)
        {
            Debug.LogError(UIKitConstants.TweenBeginFailedText + typeof(UIWidthTween) + UIKitConstants.TweenNoObjectText);
            return null;
        }
        UIWidthTween t = Begin<UIWidthTween>(widget.gameObject, duration);
        if (!t)
            return null;
        t.from = widget.width;
        t.to = width;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
