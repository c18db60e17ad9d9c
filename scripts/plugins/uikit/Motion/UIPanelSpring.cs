using VeltoEngine;

// Springs a panel to a target local position while shifting its clip offset the other way, so the
// content scrolls and the clip window stays put on screen.
public class UIPanelSpring : MonoBehaviour
{
    public UICallbackHandler onFinished;
    protected UIPanel panel;
    protected Transform cachedTransform;
    protected UIDragScroller scrollArea;
    public Vector3 targetPosition = Vector3.zero;
    public float strength = 10F;

    public static UIPanelSpring current;

    public static UIPanelSpring Begin(GameObject go, Vector3 position, float strength)
    {
        if (!go)
            return null;
        UIPanelSpring spring = go.GetComponent<UIPanelSpring>();
        if (!spring)
            spring = go.AddComponentOfType<UIPanelSpring>();
        if (!spring)
            return null;
        spring.targetPosition = position;
        spring.strength = strength;
        spring.onFinished = null;
        spring.enabled = true;
        return spring;
    }

    public void Start()
    {
        FindParts();
    }

    private void FindParts()
    {
        cachedTransform = transform;
        panel = GetComponent<UIPanel>();
        scrollArea = GetComponent<UIDragScroller>();
    }

    public void Update()
    {
        Advance();
    }

    public virtual void Advance()
    {
        if (!cachedTransform)
            FindParts();
        float dt = UIUnscaledClock.frameDelta;
        bool arrived = false;
        Vector3 before = cachedTransform.localPosition;
        Vector3 after = UIGeometryMath.SpringStep(before, targetPosition, strength, dt);
        if ((after - targetPosition).lengthSquared < 0.01F)
        {
            after = targetPosition;
            enabled = false;
            arrived = true;
        }
        cachedTransform.localPosition = after;
        Vector3 moved = after - before;
        if (panel)
        {
            Vector2 offset = panel.clipOffset;
            panel.clipOffset = new Vector2(offset.x - moved.x, offset.y - moved.y);
        }
        if (scrollArea)
            scrollArea.RefreshScrollBars(false);
        if (arrived && onFinished != null)
        {
            current = this;
            try
            {
                onFinished();
            }
            finally
            {
                current = null;
            }
        }
    }
}
