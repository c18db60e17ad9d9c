using VeltoEngine;

// Places the level's items along the ground. Skeleton: the distances the game camera reads.
public class ItemSpawner : SceneSingleton<ItemSpawner>
{
    public float pathPointSpacing = 2F;
    public float horizontalMargin = 2F;
    public float farDepth = 40F;
}
