using VeltoEngine;

// The look of the drop shadows. Skeleton: keeps the strength and slant the sky gives it.
public class ShadowStyle : SceneSingleton<ShadowStyle>
{
    public float strength = 1F;
    public float slant;
}
