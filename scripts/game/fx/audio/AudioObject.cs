// A pooled sound player of the audio kit; the kit lists the live ones through the registry.
public class AudioObject : RegisteredBehaviour
{
}
