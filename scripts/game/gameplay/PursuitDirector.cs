using VeltoEngine;

// Starts the pursuits along a run. Skeleton: the distances the ground generator arms and reads, the
// enabled pursuer and the two pursuit flags that missions read.
public class PursuitDirector : SceneSingleton<PursuitDirector>
{
    public Pursuer pursuer;
    public new bool active;
    public bool started;
    public float firstPursuitDistance;
    public float nextPursuitX;
    public float pitX;
}
