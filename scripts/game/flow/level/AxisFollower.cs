using VeltoEngine;

// Copies the chosen axes of a followed object's position (plus an offset); the others stay.
public class AxisFollower : MonoBehaviour
{
    public GameObject target;
    public bool followMainCamera;
    public bool followX = true;
    public bool followY = true;
    public bool followZ = true;
    public Vector3 offset;

    public Camera mainCamera;
    public Transform followed;
    public Transform cachedTransform;

    private void Start()
    {
        cachedTransform = transform;
        mainCamera = Camera.main;
        if (followMainCamera)
            followed = mainCamera != null ? mainCamera.transform : null;
        else
            followed = target != null ? target.transform : null;
    }

    private void Update()
    {
        if (followed == null)
            return;
        Vector3 own = cachedTransform.position;
        Vector3 f = followed.position;
        cachedTransform.position = new Vector3(followX ? f.x + offset.x : own.x, followY ? f.y + offset.y : own.y,
                                               followZ ? f.z + offset.z : own.z);
    }
}
