using VeltoEngine;

// Tweens one vector of its object's transform; the default interpolation does not clamp.
public abstract class UIVectorTween : UIPropertyTween
{
    public Vector3 from;
    public Vector3 to;
    protected Transform cachedTransform;

    protected UIVectorTween(Vector3 start)
    {
        from = start;
        to = start;
    }

    protected abstract Vector3 ReadValue(Transform t);

    protected abstract void WriteValue(Transform t, Vector3 v);

    public Vector3 value
    {
        get
        {
            if (!cachedTransform)
                cachedTransform = transform;
            return ReadValue(cachedTransform);
        }
        set
        {
            if (!cachedTransform)
                cachedTransform = transform;
            WriteValue(cachedTransform, value);
        }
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

    public void ApplyFrom()
    {
        value = from;
    }

    public void ApplyTo()
    {
        value = to;
    }

    // Starts the tween from the current value; a zero duration finishes at once.
    protected static T BeginValue<T>(T t, float duration, Vector3 target) where T : UIVectorTween
    {
        if (!t)
            return null;
        t.from = t.value;
        t.to = target;
        return FinishIfInstant(t, duration);
    }
}
