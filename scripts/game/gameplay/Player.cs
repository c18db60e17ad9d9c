using VeltoEngine;

// The player. Skeleton: the values the statistics read and the chain flag.
public class Player : MonoBehaviour
{
    public int state;
    public bool chainFlag;
    public float speed;
    public float effectiveHeight;
    public bool boostWarningEnabled;
    public float normalizedSpeed;
    public float viewLift;
    public float extraViewLift;

    public static event System.Action<bool> LandingResolved;

    public static void RaiseLandingResolved(bool value)
    {
        System.Action<bool> handlers = LandingResolved;
        if (handlers != null)
            handlers(value);
    }

    public void PlayBurst(float strength, float a, float b, float c, float d)
    {
    }
}
