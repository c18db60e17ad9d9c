using VeltoEngine;

// The player's missions. Skeleton: a count and the activation of the current set, without effect.
public class MissionBoard : SceneSingleton<MissionBoard>
{
    public int currentCount;

    public void ActivateCurrentSet()
    {
    }
}
