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
