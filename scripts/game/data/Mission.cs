using System;

// One goal of a mission set. Skeleton: its title, done flag and text; conditions, progress and
// completion are not built yet.
[Serializable]
public class Mission
{
    public string title;
    public bool completed;

    public string DisplayText()
    {
        return title;
    }

    public override string ToString()
    {
        return DisplayText();
    }
}

// Up to three missions completed together. Skeleton: the mission array only.
[Serializable]
public class MissionSet
{
    public Mission[] missions = new Mission[0];
}

// A goal that stands for a Game Center achievement. Skeleton: the identifier, the flags and the last
// reported percent; refreshing does nothing and the percent is whatever `percent` holds.
[Serializable]
public class AchievementMission : Mission
{
    public string achievementId;
    public bool known;
    public int reportedPercent;
    public int percent;

    public virtual void Refresh()
    {
    }

    public int PercentComplete()
    {
        return completed ? 100 : percent;
    }
}
