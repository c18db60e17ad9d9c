using VeltoEngine;

// The spawn zones along a level. Skeleton: holds its zone list only.
public class SpawnZoneManager : SceneSingleton<SpawnZoneManager>
{
    public SpawnZone[] zones = new SpawnZone[0];
}

[System.Serializable]
public class SpawnZone
{
    public string name;
}
