using VeltoEngine;

// Builds the visible ground and its collider from ground points. Skeleton: the settings the ground
// generator reads.
public class GroundChunkBuilder : SceneSingleton<GroundChunkBuilder>
{
    public bool flatTopUVs;
    public int chunkCount = 5;
    public int stepSetting = 2;
    public Vector3 lastPoint;
    public float shadowClamp = 1F;
    public float shadowLift;
}
