using VeltoEngine;

// The level's named world objects, which statistics and missions count per entry; a flagged object
// moves with the level start, and each can be put back by its reset.
public class WorldObjectManager : SceneSingleton<WorldObjectManager>
{
    public WorldObject[] objects = new WorldObject[0];

    public void ResetAll()
    {
        foreach (WorldObject entry in objects)
        {
            if (entry != null)
                entry.Reset();
        }
    }
}

[System.Serializable]
public class WorldObject
{
    public string name;
    public bool flag;
    public GameObject target;

    public virtual void Reset()
    {
    }
}
