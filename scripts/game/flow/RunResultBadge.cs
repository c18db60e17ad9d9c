using VeltoEngine;

// The new-record badge of a run. Skeleton: keeps its flag only.
public class RunResultBadge : SceneSingleton<RunResultBadge>
{
    public bool shown;

    public void SetShown(bool value)
    {
        shown = value;
    }
}
