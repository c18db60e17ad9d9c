using VeltoEngine;

// Carries the object from one transform's pose (or its own starting pose) to another's.
public class UITransformTween : UIPropertyTween
{
    public Transform from;
    public Transform to;
    public bool reparentAtEnd;
    protected Transform cachedTransform;
    protected Vector3 startPosition;
    protected Quaternion startRotation;
    protected Vector3 startScale;
    private bool poseTaken;

    protected override void ApplySample(float eased, bool finished)
    {
        if (!to)
            return;
        if (!poseTaken)
        {
            poseTaken = true;
            cachedTransform = transform;
            startPosition = cachedTransform.position;
            startRotation = cachedTransform.rotation;
            startScale = cachedTransform.localScale;
        }
        Vector3 fromPosition = from ? from.position : startPosition;
        Quaternion fromRotation = from ? from.rotation : startRotation;
        Vector3 fromScale = from ? from.localScale : startScale;
        cachedTransform.position = fromPosition * (1F - eased) + to.position * eased;
        cachedTransform.localScale = fromScale * (1F - eased) + to.localScale * eased;
        cachedTransform.rotation = Quaternion.Slerp(fromRotation, to.rotation, eased);
        if (reparentAtEnd && finished)
            cachedTransform.parent = to;
    }

    public static UITransformTween Begin(GameObject go, float duration, Transform to)
    {
        return Begin(go, duration, null, to);
    }

    public static UITransformTween Begin(GameObject go, float duration, Transform from, Transform to)
    {
        UITransformTween t = Begin<UITransformTween>(go, duration);
        if (!t)
            return null;
        t.from = from;
        t.to = to;
        return FinishIfInstant(t, duration);
    }
}
