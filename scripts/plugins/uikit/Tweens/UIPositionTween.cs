using VeltoEngine;

// Moves the object; an anchored element in local space moves by whole units and takes its anchors along.
public class UIPositionTween : UIPropertyTween
{
    public Vector3 from = Vector3.zero;
    public Vector3 to = Vector3.zero;
    public bool worldSpace;
    protected Transform cachedTransform;
    protected UIElementBase element;
    private bool elementLookedUp;

    public void Awake()
    {
        elementLookedUp = true;
        element = GetComponent<UIElementBase>();
    }

    public Vector3 value
    {
        get
        {
            if (!cachedTransform)
                cachedTransform = transform;
            return worldSpace ? cachedTransform.position : cachedTransform.localPosition;
        }
        set
        {
            if (!cachedTransform)
                cachedTransform = transform;
            if (!elementLookedUp)
                Awake();
            if (!element || !element.isAnchored || worldSpace)
            {
                if (worldSpace)
                    cachedTransform.position = value;
                else
                    cachedTransform.localPosition = value;
                return;
            }
            Vector3 d = value - cachedTransform.localPosition;
            UIGeometryMath.MoveWidget(element, d.x, d.y);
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

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position)
    {
        return Begin(go, duration, position, false);
    }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position, bool worldSpace)
    {
        UIPositionTween t = Begin<UIPositionTween>(go, duration);
        if (!t)
            return null;
        t.worldSpace = worldSpace;
        t.from = t.value;
        t.to = position;
        if (duration <= 0F)
        {
            t.Sample(1F, true);
            t.enabled = false;
        }
        return t;
    }
}
