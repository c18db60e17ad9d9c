using VeltoEngine;

// A ribbon streaming behind the character. Skeleton: keeps its width and colour only.
public class StreamerRibbon : MonoBehaviour
{
    public float width;
    public Color colour;

    public void SetWidth(float value)
    {
        width = value;
    }

    public void SetColor(Color value)
    {
        colour = value;
    }
}
