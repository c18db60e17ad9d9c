using VeltoEngine;

// The player. Skeleton: the values the statistics read and the chain flag.
public class Player : MonoBehaviour
{
    public int state;
    public bool chainFlag;
    public float speed;
    public float effectiveHeight;
    public bool boostWarningEnabled;

    public void PlayBurst(float strength, float a, float b, float c, float d)
    {
    }
}
