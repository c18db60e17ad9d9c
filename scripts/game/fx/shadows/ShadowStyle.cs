using VeltoEngine;

// The common look of the drop shadows; the sky updates strength and slant from the sun's height.
public class ShadowStyle : SceneSingleton<ShadowStyle>
{
    public Material material;
    public float strength = 1F;
    public float slant;
    public Vector2 shadowUv;

    // Shadow objects are named after their owner with this suffix and drawn on this layer.
    public const string NameSuffix = " shadow";
    public const int ShadowLayer = 21;
}
