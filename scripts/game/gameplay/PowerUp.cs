using VeltoEngine;

// A named effect of the level (boost, magnet, ...). Skeleton: counts its activations.
public class PowerUp : MonoBehaviour
{
    public string id;
    public int activations;

    public virtual void Activate()
    {
        activations++;
    }
}
