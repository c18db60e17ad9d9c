using VeltoEngine;

// Keeps two named members in step without code, one way or both ways, once or every frame.
public class UIValueLink : MonoBehaviour
{
    public UIMemberRef sourceRef = new UIMemberRef();
    public UIMemberRef targetRef = new UIMemberRef();
    protected object lastValue;
    // 0 source to target, 1 target to source, 2 both ways.
    public int syncDirection;
    // 0 once at start, 1 update, 2 late update, 3 fixed update.
    public int syncTiming = 1;
    public bool editorSync = true;

    public void Sync()
    {
        if (sourceRef == null || targetRef == null || !sourceRef.isValid || !targetRef.isValid)
            return;
        if (syncDirection == 0)
        {
            targetRef.TrySet(sourceRef.Get());
            return;
        }
        if (syncDirection == 1)
        {
            sourceRef.TrySet(targetRef.Get());
            return;
        }
        if (syncDirection != 2 || sourceRef.memberType != targetRef.memberType)
            return;
        // A change on the source side wins over one on the target side in the same step.
        object current = sourceRef.Get();
        if (lastValue == null || !lastValue.Equals(current))
        {
            lastValue = current;
            targetRef.TrySet(current);
            return;
        }
        current = targetRef.Get();
        if (!lastValue.Equals(current))
        {
            lastValue = current;
            sourceRef.TrySet(current);
        }
    }

    public void Start()
    {
        Sync();
        if (syncTiming == 0)
            enabled = false;
    }

    public void Update()
    {
        if (syncTiming == 1)
            Sync();
    }

    public void LateUpdate()
    {
        if (syncTiming == 2)
            Sync();
    }

    public void FixedUpdate()
    {
        if (syncTiming == 3)
            Sync();
    }

    public void OnValidate()
    {
        if (sourceRef != null)
            sourceRef.Forget();
        if (targetRef != null)
            targetRef.Forget();
    }
}
