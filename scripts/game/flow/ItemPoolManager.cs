using System.Collections.Generic;
using VeltoEngine;

// Pools the level's items and recycles them once the camera has passed. Skeleton: the tracked list.
public class ItemPoolManager : SceneSingleton<ItemPoolManager>
{
    public List<GameObject> tracked = new List<GameObject>();

    public void Track(GameObject item)
    {
        tracked.Add(item);
    }
}
