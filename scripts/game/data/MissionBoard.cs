using VeltoEngine;

// The player's missions. Skeleton: the two lists of sets and the cursor over the active one, a count,
// the activation of the current set and the progress store and restore, without effect.
public class MissionBoard : SceneSingleton<MissionBoard>
{
    public MissionSet[] standardSets = new MissionSet[0];
    public MissionSet[] starterSets = new MissionSet[0];
    public int useStarterSets;
    public int cursor;
    public int currentCount;

    public MissionSet[] ActiveSets()
    {
        return useStarterSets == 1 ? starterSets : standardSets;
    }

    public bool AllSetsDone()
    {
        MissionSet[] sets = ActiveSets();
        return sets == null || cursor >= sets.Length;
    }

    public MissionSet CurrentSet()
    {
        return AllSetsDone() ? null : ActiveSets()[cursor];
    }

    public void ActivateCurrentSet()
    {
    }

    // Skeleton: the cursor stays.
    public void AdvanceIfSetDone()
    {
    }

    // Skeleton: the progress is kept.
    public void ConfirmResetProgress()
    {
    }

    public void SaveToProfile()
    {
    }

    public void LoadFromProfile()
    {
    }
}
