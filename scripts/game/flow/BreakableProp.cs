using VeltoEngine;

// An obstacle on the track. Skeleton: its three reactions count their calls and disable the prop.
public class BreakableProp : MonoBehaviour
{
    public bool canBreak;
    public bool canHit;
    public bool canTouch;
    public float bounceFactor = 1F;
    public string hintText;
    public int breaks;
    public int hits;
    public int touches;

    public void Break()
    {
        breaks++;
        enabled = false;
    }

    public void Hit()
    {
        hits++;
    }

    public void Touch()
    {
        touches++;
    }
}
