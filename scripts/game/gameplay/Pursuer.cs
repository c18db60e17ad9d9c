using VeltoEngine;

public enum PursuerMode
{
    Inactive = 0,
    Warning = 1,
    Chasing = 2,
    Stopping = 3,
    Stopped = 4,
}

// The creature that chases the player. Skeleton: its mode and its gap to the player, which missions
// read; it does not move yet.
public class Pursuer : MonoBehaviour
{
    public PursuerMode mode;
    public float gapToPlayer;
}
