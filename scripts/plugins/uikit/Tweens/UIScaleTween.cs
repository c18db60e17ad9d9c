using VeltoEngine;

// Scales the object's transform; easing outside 0..1 overshoots.
public class UIScaleTween : UIVectorTween
{
    public bool repositionLayout;
    protected UIGridLayout layout;

    public UIScaleTween() : base(Vector3.one)
    {
    }

    protected override Vector3 ReadValue(Transform t)
    {
        return t.localScale;
    }

    protected override void WriteValue(Transform t, Vector3 v)
    {
        t.localScale = v;
    }

    protected override void ApplySample(float eased, bool finished)
    {
        base.ApplySample(eased, finished);
        if (repositionLayout)
            layout = UIGridLayout.RequestArrangeFor(gameObject, layout, ref repositionLayout);
    }

    public static UIScaleTween Begin(GameObject go, float duration, Vector3 scale)
    {
        return BeginValue(Begin<UIScaleTween>(go, duration), duration, scale);
    }
}
