using VeltoEngine;

// Probes of VeltoEngine.RenderSettings; each answers what it saw, joined with "|".
public static class RenderSettingsProbes
{
    // Sets every value once and reads it back; a density above 1 is kept as set.
    public static string SetAndRead()
    {
        RenderSettings.fog = true;
        RenderSettings.fogMode = FogMode.Linear;
        RenderSettings.fogColor = new Color(0.25f, 0.5f, 0.75f, 1f);
        RenderSettings.fogDensity = 1.5f;
        RenderSettings.fogStartDistance = 2f;
        RenderSettings.fogEndDistance = 40f;
        RenderSettings.ambientLight = new Color(0.1f, 0.2f, 0.3f, 1f);
        RenderSettings.haloStrength = 0.75f;
        RenderSettings.flareStrength = 2f;
        RenderSettings.flareFadeSpeed = 4f;
        Color fog = RenderSettings.fogColor;
        Color ambient = RenderSettings.ambientLight;
        return string.Join("|", new string[] {
            RenderSettings.fog.ToString(), RenderSettings.fogMode.ToString(), fog.b.ToString(),
            RenderSettings.fogDensity.ToString(), RenderSettings.fogStartDistance.ToString(),
            RenderSettings.fogEndDistance.ToString(), ambient.g.ToString(), RenderSettings.haloStrength.ToString(),
            RenderSettings.flareStrength.ToString(), RenderSettings.flareFadeSpeed.ToString() });
    }
}
