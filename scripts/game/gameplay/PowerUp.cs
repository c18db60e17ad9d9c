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

// The power-up that pulls the registered pickups to the player. Skeleton: keeps its targets.
public class MagnetPowerUp : PowerUp
{
    public System.Collections.Generic.List<GameObject> targets = new System.Collections.Generic.List<GameObject>();

    public void AddTarget(GameObject target)
    {
        targets.Add(target);
    }
}
