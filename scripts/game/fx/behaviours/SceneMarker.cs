using VeltoEngine;

// Marks an object for scene look-ups; it does nothing itself.
public class SceneMarker : MonoBehaviour
{
}
