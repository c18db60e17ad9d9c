using VeltoEngine;

// An animal walking on the ground. Skeleton: keeps the last state asked for.
public class RoamingCritter : MonoBehaviour
{
    public int state;
    public bool stateForced;

    public void SetState(int next, bool force)
    {
        state = next;
        stateForced = force;
    }
}
