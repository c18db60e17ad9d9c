using VeltoEngine;

// An object that keys or a controller can select. Arrow keys and Tab move the selection to an
// explicit neighbour, or to the nearest enabled node in that direction on screen.
public class UIKeyFocusNode : MonoBehaviour
{
    public enum AutoSearch
    {
        BothAxes = 0,
        VerticalOnly = 1,
        HorizontalOnly = 2,
        NoSearch = 3,
    }

    public GameObject upNeighbor;
    public GameObject downNeighbor;
    public GameObject leftNeighbor;
    public GameObject rightNeighbor;
    public GameObject tapTarget;
    public AutoSearch autoSearch = AutoSearch.BothAxes;
    public bool focusOnEnable;

    // The enabled nodes, in the order they were enabled; that order decides ties.
    public static GrowList<UIKeyFocusNode> registry = new GrowList<UIKeyFocusNode>();

    private bool searchesHorizontally
    {
        get { return autoSearch != AutoSearch.VerticalOnly && autoSearch != AutoSearch.NoSearch; }
    }

    private bool searchesVertically
    {
        get { return autoSearch != AutoSearch.HorizontalOnly && autoSearch != AutoSearch.NoSearch; }
    }

    private GameObject Neighbor(GameObject explicitOne, bool allowed, Vector3 direction, bool horizontal)
    {
        if (explicitOne && explicitOne.activeInHierarchy)
            return explicitOne;
        return allowed ? NearestInDirection(direction, horizontal) : null;
    }

    public GameObject NeighborUp()
    {
        return Neighbor(upNeighbor, searchesVertically, new Vector3(0F, 1F, 0F), false);
    }

    public GameObject NeighborDown()
    {
        return Neighbor(downNeighbor, searchesVertically, new Vector3(0F, -1F, 0F), false);
    }

    public GameObject NeighborLeft()
    {
        return Neighbor(leftNeighbor, searchesHorizontally, new Vector3(-1F, 0F, 0F), true);
    }

    public GameObject NeighborRight()
    {
        return Neighbor(rightNeighbor, searchesHorizontally, new Vector3(1F, 0F, 0F), true);
    }

    public static Vector3 CenterOf(GameObject target)
    {
        UIWidget w = target.GetComponent<UIWidget>();
        if (w)
        {
            Vector3[] corners = w.cornersWorld;
            return (corners[0] + corners[2]) * 0.5F;
        }
        return target.transform.position;
    }

    public GameObject NearestInDirection(Vector3 direction, bool horizontal)
    {
        Transform own = transform;
        Vector3 d = own.TransformDirection(direction);
        Vector3 c = CenterOf(gameObject);
        float best = float.MaxValue;
        GameObject result = null;
        for (int i = 0; i < registry.count; i++)
        {
            UIKeyFocusNode n = registry[i];
            if (n == this || !n)
                continue;
            UIPushButton button = n.GetComponent<UIPushButton>();
            if (button && !button.isInteractive)
                continue;
            Vector3 v = CenterOf(n.gameObject) - c;
            if (Vector3.Dot(d, v.normalized) < 0.707F)
                continue;
            v = own.InverseTransformDirection(v);
            if (horizontal)
                v.y *= 2F;
            else
                v.x *= 2F;
            float m = v.lengthSquared;
            if (m <= best)
            {
                result = n.gameObject;
                best = m;
            }
        }
        return result;
    }

    public virtual void OnEnable()
    {
        registry.Add(this);
        if (focusOnEnable && (!UICamera.selection || !UICamera.selection.activeInHierarchy))
        {
            UICamera.inputScheme = UIInputScheme.Controller;
            UICamera.RequestSelection(gameObject, UIInputScheme.Controller);
        }
    }

    public virtual void OnDisable()
    {
        registry.RemoveFirst(this);
    }

    private static bool ShiftHeld()
    {
        return UICamera.keyHeldQuery(KeyCode.LeftShift) || UICamera.keyHeldQuery(KeyCode.RightShift);
    }

    private static GameObject FirstOf(GameObject a, GameObject b, GameObject c, GameObject d)
    {
        return a ? a : b ? b : c ? c : d;
    }

    public virtual void OnKeyInput(KeyCode key)
    {
        if (!UIKitTools.IsLive(this))
            return;
        GameObject next = null;
        switch (key)
        {
            case KeyCode.UpArrow: next = NeighborUp(); break;
            case KeyCode.DownArrow: next = NeighborDown(); break;
            case KeyCode.RightArrow: next = NeighborRight(); break;
            case KeyCode.LeftArrow: next = NeighborLeft(); break;
            case KeyCode.Tab:
                if (ShiftHeld())
                    next = FirstOf(NeighborLeft(), NeighborUp(), NeighborDown(), NeighborRight());
                else
                    next = FirstOf(NeighborRight(), NeighborDown(), NeighborUp(), NeighborLeft());
                break;
        }
        if (next)
            UICamera.RequestSelection(next, UIInputScheme.Controller);
    }

    public virtual void OnTap()
    {
        if (UIKitTools.IsLive(this) && tapTarget && tapTarget.activeInHierarchy)
            UICamera.RequestSelection(tapTarget, UIInputScheme.Controller);
    }
}

// An older form of the navigation node: its neighbours sit in older component fields, moved into the
// node's own fields when it is enabled. References the node already has win.
public class UILegacyNavigationItem : UIKeyFocusNode
{
    public Component legacyTapTarget;
    public Component legacyUp;
    public Component legacyDown;
    public Component legacyLeft;
    public Component legacyRight;

    private static GameObject Migrate(GameObject current, ref Component legacy)
    {
        if (current || !legacy)
            return current;
        GameObject go = legacy.gameObject;
        legacy = null;
        return go;
    }

    public override void OnEnable()
    {
        tapTarget = Migrate(tapTarget, ref legacyTapTarget);
        leftNeighbor = Migrate(leftNeighbor, ref legacyLeft);
        rightNeighbor = Migrate(rightNeighbor, ref legacyRight);
        upNeighbor = Migrate(upNeighbor, ref legacyUp);
        downNeighbor = Migrate(downNeighbor, ref legacyDown);
        base.OnEnable();
    }
}
