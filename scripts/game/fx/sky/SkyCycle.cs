using VeltoEngine;

// The sky's day cycle and weather. Skeleton: holds its weather layers and the stars flag only.
public class SkyCycle : SceneSingleton<SkyCycle>
{
    public WeatherLayer[] weatherLayers = new WeatherLayer[0];
    public bool starsShown;
    public float timeOfDay;
}

[System.Serializable]
public class WeatherLayer
{
    public string name;
}
