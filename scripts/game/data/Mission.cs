using System;

// One goal of a mission set. Skeleton: its title, done flag and text; conditions, progress and
// completion are not built yet.
[Serializable]
public class Mission
{
    public string title;
    public bool completed;
    // Already ticked on the level's screen.
    public bool acknowledged;

    public string DisplayText()
    {
        return title;
    }

    public override string ToString()
    {
        return DisplayText();
    }

    // Every goal of the set is met; an empty or missing set has none met.
    public static bool AllCompleted(MissionSet set, bool unused)
    {
        if (set == null || set.missions == null || set.missions.Length == 0)
            return false;
        foreach (Mission m in set.missions)
        {
            if (m == null || !m.completed)
                return false;
        }
        return true;
    }
}

// Up to three missions completed together. Skeleton: the mission array only.
[Serializable]
public class MissionSet
{
    public Mission[] missions = new Mission[0];
}
