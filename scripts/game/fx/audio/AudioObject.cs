// A pooled sound player of the audio kit; the kit lists the live ones through the registry.
// Skeleton: it keeps its pitch and plays nothing yet.
public class AudioObject : RegisteredBehaviour
{
    private float m_Pitch = 1F;

    public float pitch
    {
        get { return m_Pitch; }
        set { m_Pitch = value; }
    }
}
