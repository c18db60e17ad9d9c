using VeltoEngine;

// Springs the object's position to a target, then reports the arrival and switches itself off.
public class UISpringMover : MonoBehaviour
{
    public UICallbackHandler onFinished;
    public GameObject messageReceiver;
    public string messageName;
    protected Transform cachedTransform;
    public UIDragScroller scrollArea;
    public Vector3 targetPosition = Vector3.zero;
    public float strength = 10F;
    public bool worldSpace;
    public bool useUnscaledTime;
    public bool refreshScrollBars;
    // Squared distance that counts as arrived; 0 takes a share of the distance at the next step.
    public float arrivalThreshold;

    public static UISpringMover current;

    public static UISpringMover Begin(GameObject go, Vector3 position, float strength)
    {
        if (!go)
            return null;
        UISpringMover mover = go.GetComponent<UISpringMover>();
        if (!mover)
            mover = go.AddComponentOfType<UISpringMover>();
        if (!mover)
            return null;
        mover.targetPosition = position;
        mover.strength = strength;
        mover.onFinished = null;
        // A running mover keeps its threshold, so it stops relative to where it first started.
        if (!mover.enabled)
        {
            mover.arrivalThreshold = 0F;
            mover.enabled = true;
        }
        return mover;
    }

    public void Start()
    {
        cachedTransform = transform;
        if (refreshScrollBars)
            scrollArea = GetComponent<UIDragScroller>();
    }

    public void Update()
    {
        if (!cachedTransform)
            cachedTransform = transform;
        float dt = useUnscaledTime ? UIUnscaledClock.frameDelta : Time.deltaTime;
        bool arrived;
        if (worldSpace)
        {
            Vector3 p = cachedTransform.position;
            if (arrivalThreshold == 0F)
                arrivalThreshold = (p - targetPosition).lengthSquared * 0.001F;
            p = UIGeometryMath.SpringStep(p, targetPosition, strength, dt);
            arrived = arrivalThreshold >= (p - targetPosition).lengthSquared;
            cachedTransform.position = arrived ? targetPosition : p;
        }
        else
        {
            Vector3 p = cachedTransform.localPosition;
            if (arrivalThreshold == 0F)
                arrivalThreshold = (p - targetPosition).lengthSquared * 0.00001F;
            p = UIGeometryMath.SpringStep(p, targetPosition, strength, dt);
            arrived = arrivalThreshold >= (p - targetPosition).lengthSquared;
            cachedTransform.localPosition = arrived ? targetPosition : p;
        }
        if (arrived)
        {
            NotifyFinished();
            enabled = false;
        }
        if (scrollArea)
            scrollArea.RefreshScrollBars(true);
    }

    public void NotifyFinished()
    {
        current = this;
        try
        {
            if (onFinished != null)
                onFinished();
            if (messageReceiver && !string.IsNullOrEmpty(messageName))
                messageReceiver.SendMessage(messageName, this, SendMessageOptions.DontRequireReceiver);
        }
        finally
        {
            current = null;
        }
    }
}
