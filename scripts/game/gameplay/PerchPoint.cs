using VeltoEngine;

// One place where a perching creature may sit.
public class PerchPoint : MonoBehaviour
{
    public GameObject occupant;
    public GameObject cachedGameObject;
    public Transform cachedTransform;

    private void Awake()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        PerchRegistry registry = PerchRegistry.Instance;
        if (registry != null)
            registry.Register(this);
    }

    public Vector3 GetPosition()
    {
        return cachedTransform.position;
    }

    public Bounds GetBounds()
    {
        PerchRegistry registry = PerchRegistry.InstanceIfExists;
        return new Bounds(cachedTransform.position, registry != null ? registry.perchSize : Vector3.zero);
    }

    // An occupant that went inactive no longer holds the perch.
    public bool IsOccupied()
    {
        if (occupant != null && !occupant.activeInHierarchy)
            occupant = null;
        return occupant != null;
    }

    private void OnDisable()
    {
        occupant = null;
    }

    public bool CanAccept(Vector3 position)
    {
        if (!cachedGameObject.activeInHierarchy || IsOccupied())
            return false;
        return GetBounds().Contains(position);
    }
}
