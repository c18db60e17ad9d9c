using VeltoEngine;

// A creature that chases the player along the ground. Skeleton: keeps its mode and speed.
public class Pursuer : MonoBehaviour
{
    public float speed;
    public int mode;

    public void SetMode(int next)
    {
        mode = next;
    }
}
