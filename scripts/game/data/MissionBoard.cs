using VeltoEngine;

// The player's missions. Skeleton: a count, the activation of the current set and the progress store and restore, without effect.
public class MissionBoard : SceneSingleton<MissionBoard>
{
    public int currentCount;

    public void ActivateCurrentSet()
    {
    }

    public void SaveToProfile()
    {
    }

    public void LoadFromProfile()
    {
    }
}
