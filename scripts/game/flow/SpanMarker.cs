using VeltoEngine;

// Marks a stretch of the level. Skeleton: the count of active markers and the edges of the last one.
public class SpanMarker : MonoBehaviour
{
    public static int activeCount;
    public static Vector2 span;
}
