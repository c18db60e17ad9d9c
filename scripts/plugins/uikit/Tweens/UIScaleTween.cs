using VeltoEngine;

// Scales the object's transform; easing outside 0..1 overshoots.
public class UIScaleTween : UIPropertyTween
{
    public Vector3 from = Vector3.one;
    public Vector3 to = Vector3.one;
    public bool repositionLayout;
    protected Transform cachedTransform;
    protected UIGridLayout layout;

    public Vector3 value
    {
        get
        {
            if (!cachedTransform)
                cachedTransform = transform;
            return cachedTransform.localScale;
        }
        set
        {
            if (!cachedTransform)
                cachedTransform = transform;
            cachedTransform.localScale = value;
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = from * (1F - eased) + to * eased;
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

    public static UIScaleTween Begin(GameObject go, float duration, Vector3 scale)
    {
        UIScaleTween t = Begin<UIScaleTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = scale;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
