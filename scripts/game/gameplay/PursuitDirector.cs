using VeltoEngine;

// Starts the pursuits along a run. Skeleton: the distances the ground generator arms and reads.
public class PursuitDirector : SceneSingleton<PursuitDirector>
{
    public bool pursuitsEnabled;
    public MinRangeFloat pursuitGap;
    public float firstPursuitDistance;
    public float nextPursuitX;
    public float pitX;
    // The timed bonus mode runs.
    public new bool active;

    // Skeleton: starts nothing yet.
    public void StartPursuit()
    {
    }
}
