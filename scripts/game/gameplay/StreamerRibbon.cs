using VeltoEngine;

// A ribbon streaming behind the character. Skeleton: keeps its width only.
public class StreamerRibbon : MonoBehaviour
{
    public float width;

    public void SetWidth(float value)
    {
        width = value;
    }
}
