using VeltoEngine;

// Caches its object, transform and one further component (a widget) at start-up.
public class ComponentCache : MonoBehaviour
{
    public Component cachedComponent;
    public Transform cachedTransform;
    public GameObject cachedGameObject;

    private void Start()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        cachedComponent = GetComponent<UIWidget>();
    }
}
