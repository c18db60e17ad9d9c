using VeltoEngine;

// Tweens one float of its object without clamping, so easing outside 0..1 overshoots.
public abstract class UIFloatTween : UIPropertyTween
{
    public float from;
    public float to;

    protected UIFloatTween(float start)
    {
        from = start;
        to = start;
    }

    protected abstract float ReadValue();

    protected abstract void WriteValue(float v);

    public float value
    {
        get { return ReadValue(); }
        set { WriteValue(value); }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = from * (1F - eased) + to * eased;
    }

    public override void CaptureStart()
    {
        from = value;
    }

    public override void CaptureEnd()
    {
        to = value;
    }

    // Starts the tween from the current value; a zero duration finishes at once when asked.
    protected static T BeginValue<T>(GameObject go, float duration, float target, bool finishIfInstant) where T : UIFloatTween
    {
        T t = Begin<T>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = target;
        return finishIfInstant ? FinishIfInstant(t, duration) : t;
    }
}
