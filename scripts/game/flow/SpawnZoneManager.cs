using VeltoEngine;

// The spawn zones along a level. Skeleton: holds its zone list and the end of the current zone.
public class SpawnZoneManager : SceneSingleton<SpawnZoneManager>
{
    public SpawnZone[] zones = new SpawnZone[0];
    public MinRangeFloat defaultLength;
    public float currentZoneEnd;
}

[System.Serializable]
public class SpawnZone
{
    public string name;
}
