using VeltoEngine;

// The player's missions. Skeleton: a count, the activation of the current set and the progress store and restore, without effect; the sets never run out.
public class MissionBoard : SceneSingleton<MissionBoard>
{
    public int currentCount;

    public bool AllSetsDone()
    {
        return false;
    }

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
