using VeltoEngine;

// Turns the object through Euler angles, each angle eased on its own, so 0 to 350 is a 350 degree turn.
public class UIRotationTween : UIPropertyTween
{
    public Vector3 from = Vector3.zero;
    public Vector3 to = Vector3.zero;
    protected Transform cachedTransform;

    // Euler angles in degrees.
    public Vector3 value
    {
        get
        {
            if (!cachedTransform)
                cachedTransform = transform;
            return cachedTransform.localRotation.eulerAngles;
        }
        set
        {
            if (!cachedTransform)
                cachedTransform = transform;
            cachedTransform.localRotation = Quaternion.Euler(value);
        }
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = new Vector3(Mathf.Lerp(from.x, to.x, eased), Mathf.Lerp(from.y, to.y, eased),
                            Mathf.Lerp(from.z, to.z, eased));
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

    public static UIRotationTween Begin(GameObject go, float duration, Quaternion rotation)
    {
        UIRotationTween t = Begin<UIRotationTween>(go, duration);
        if (!t)
            return null;
        t.from = t.value;
        t.to = rotation.eulerAngles;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
