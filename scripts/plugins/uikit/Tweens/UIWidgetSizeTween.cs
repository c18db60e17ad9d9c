using VeltoEngine;

// Resizes the object's widget along one side; the size is whole units, halves going to the even neighbour.
public abstract class UIWidgetSizeTween : UIPropertyTween
{
    public int from = 100;
    public int to = 100;
    public bool repositionLayout;
    protected UIWidget widget;
    protected UIGridLayout layout;

    protected abstract int ReadSize(UIWidget w);

    protected abstract void WriteSize(UIWidget w, int size);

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
            return w ? ReadSize(w) : 0;
        }
        set
        {
            UIWidget w = cachedWidget;
            if (w)
                WriteSize(w, value);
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

    protected static T BeginSize<T>(UIWidget widget, float duration, int size) where T : UIWidgetSizeTween
    {
        if (!widget)
        {
            Debug.LogError(UIKitConstants.TweenBeginFailedText + typeof(T) + UIKitConstants.TweenNoObjectText);
            return null;
        }
        T t = Begin<T>(widget.gameObject, duration);
        if (!t)
            return null;
        t.from = t.ReadSize(widget);
        t.to = size;
        return FinishIfInstant(t, duration);
    }
}
