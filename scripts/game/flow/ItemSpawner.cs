using System.Collections.Generic;
using VeltoEngine;

// Places the level's items along the generated ground. Skeleton: the spacing and reach the ground
// generator reads, and the operations it calls, without effect.
public class ItemSpawner : SceneSingleton<ItemSpawner>
{
    public float pathPointSpacing = 2F;
    public float maxSpawnAhead;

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
