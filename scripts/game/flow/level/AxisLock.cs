using VeltoEngine;

// Holds the chosen axes of the position at their start values.
public class AxisLock : MonoBehaviour
{
    public bool lockX;
    public bool lockY;
    public bool lockZ;

    public Transform cachedTransform;
    public Vector3 startPosition;

    private void Start()
    {
        cachedTransform = transform;
        startPosition = cachedTransform.position;
    }

    private void Update()
    {
        Vector3 p = cachedTransform.position;
        cachedTransform.position = new Vector3(lockX ? startPosition.x : p.x, lockY ? startPosition.y : p.y,
                                               lockZ ? startPosition.z : p.z);
    }
}
