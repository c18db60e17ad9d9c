using VeltoEngine;

// Turns toward its target every frame, world up kept up.
public class LookAtTarget : MonoBehaviour
{
    public Transform target;

    public Transform cachedTransform;

    private void Start()
    {
        cachedTransform = transform;
    }

    private void Update()
    {
        if (target != null)
            cachedTransform.LookAt(target, new Vector3(0F, 1F, 0F));
    }
}
