using VeltoEngine;

// Publishes the x-span of a marked stretch of the level; the player tests whether it is inside.
public class SpanMarker : MonoBehaviour
{
    public static Vector2 span;
    public static int activeCount;

    public Transform cachedTransform;
    public Mesh mesh;

    // Counted on enable, uncounted on disable only when it was counted, so pooled pieces never drift.
    private bool m_Counted;

    private void OnEnable()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        if (mesh == null)
        {
            MeshFilter filter = GetComponent<MeshFilter>();
            mesh = filter != null ? filter.sharedMesh : null;
        }
        if (mesh == null || m_Counted)
            return;
        m_Counted = true;
        activeCount += 1;
        Bounds b = mesh.bounds;
        float x = cachedTransform.position.x;
        span = new Vector2(x + b.min.x, x + b.max.x);
    }

    private void OnDisable()
    {
        if (!m_Counted)
            return;
        m_Counted = false;
        activeCount -= 1;
    }
}
