using VeltoEngine;

// Saving and loading the statistics record. Skeleton: counts the save requests only.
public class ProfileStore : SceneSingleton<ProfileStore>
{
    public int saveRequests;

    public void Save()
    {
        saveRequests += 1;
    }
}
