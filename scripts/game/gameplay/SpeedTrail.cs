using VeltoEngine;

// The trail behind the character while it flies high. Skeleton: keeps the widths at full strength.
public class SpeedTrail : MonoBehaviour
{
    public float startWidth;
    public float endWidth;
}
