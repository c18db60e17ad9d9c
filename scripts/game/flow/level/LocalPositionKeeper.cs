using VeltoEngine;

// Puts its object back at the local position it had when first woken, each time it is enabled.
public class LocalPositionKeeper : MonoBehaviour
{
    public Transform cachedTransform;
    public Vector3 savedLocalPosition;

    private void Save()
    {
        cachedTransform = transform;
        savedLocalPosition = cachedTransform.localPosition;
    }

    private void Awake()
    {
        if (cachedTransform == null)
            Save();
    }

    private void OnEnable()
    {
        if (cachedTransform == null)
            Save();
        cachedTransform.localPosition = savedLocalPosition;
    }
}
