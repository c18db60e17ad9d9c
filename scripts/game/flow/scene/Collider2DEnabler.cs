using VeltoEngine;

// Makes sure the object's 2D collider is on whenever the object is enabled.
public class Collider2DEnabler : MonoBehaviour
{
    public Collider2D cachedCollider;

    private void OnEnable()
    {
        if (cachedCollider == null)
            cachedCollider = GetComponent<Collider2D>();
        if (cachedCollider != null && !cachedCollider.enabled)
            cachedCollider.enabled = true;
    }
}
