using VeltoEngine;

// An animal roaming the ground. Skeleton: counts the wake-ups of all critters.
public class RoamingCritter : MonoBehaviour
{
    public static int wakeRequests;

    public static void WakeAll()
    {
        wakeRequests++;
    }
}
