using VeltoEngine;

// Resets the world rotation (to identity or to fixed angles) whenever the object is enabled.
public class RotationOverride : MonoBehaviour
{
    public bool useEuler;
    public Vector3 eulerAngles;

    public Transform cachedTransform;

    private void Start()
    {
        cachedTransform = transform;
    }

    private void OnEnable()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        cachedTransform.rotation = useEuler ? Quaternion.identity * Quaternion.Euler(eulerAngles) : Quaternion.identity;
    }
}
