using System.Collections.Generic;
using VeltoEngine;

// Places the level's items along the generated ground. Skeleton: the spacing and reach the ground
// generator and the game camera read, and the operations the generator calls, without effect.
public class ItemSpawner : SceneSingleton<ItemSpawner>
{
    public float pathPointSpacing = 2F;
    public float maxSpawnAhead;
    public float horizontalMargin = 2F;
    public float farDepth = 40F;

    public void SpawnAlongPath(ref List<Vector3> points)
    {
    }

    public void SpawnQueuedItems(float x)
    {
    }

    public void SpawnPatternsAtKeypoints(ref Keypoint[] keypoints)
    {
    }

    public void DecorateKeypoint(Keypoint k)
    {
    }

    public void AddBlockedRange(float from, float to)
    {
    }

    public void RemoveQueuedBeyond(float x)
    {
    }
}
