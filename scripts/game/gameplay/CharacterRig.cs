using VeltoEngine;

// The character's rig that leans on the ground. Skeleton: keeps the last ground sample handed in.
public class CharacterRig : MonoBehaviour
{
    public GroundSample ground;
    public int applied;

    public void Apply(GroundSample sample)
    {
        ground = sample;
        applied++;
    }
}
