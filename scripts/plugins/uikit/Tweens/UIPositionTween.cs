using VeltoEngine;

// Moves the object; an anchored element in local space moves by whole units and takes its anchors along.
public class UIPositionTween : UIVectorTween
{
    public bool worldSpace;
    protected UIElementBase element;
    private bool elementLookedUp;

    public UIPositionTween() : base(Vector3.zero)
    {
    }

    public void Awake()
    {
        elementLookedUp = true;
        element = GetComponent<UIElementBase>();
    }

    protected override Vector3 ReadValue(Transform t)
    {
        return worldSpace ? t.position : t.localPosition;
    }

    protected override void WriteValue(Transform t, Vector3 v)
    {
        if (!elementLookedUp)
            Awake();
        if (!element || !element.isAnchored || worldSpace)
        {
            if (worldSpace)
                t.position = v;
            else
                t.localPosition = v;
            return;
        }
        Vector3 d = v - t.localPosition;
        UIGeometryMath.MoveWidget(element, d.x, d.y);
    }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position)
    {
        return Begin(go, duration, position, false);
    }

    public static UIPositionTween Begin(GameObject go, float duration, Vector3 position, bool worldSpace)
    {
        UIPositionTween t = Begin<UIPositionTween>(go, duration);
        if (t)
            t.worldSpace = worldSpace;
        return BeginValue(t, duration, position);
    }
}
