using VeltoEngine;

// Keeps the sky's time and weather between two lives of the sky controller.
public class SkyStateHolder : PersistentSingleton<SkyStateHolder>
{
    public float[] layerIntensities;
    public float timeOfDay;
    public float cycleSpeed;
    public bool hasState;
    public float weatherTimer;
    public float weatherDuration;
    public int currentWeather;
    public int previousWeather;
    public float weatherTarget;
    public bool weatherEnabled;
}
