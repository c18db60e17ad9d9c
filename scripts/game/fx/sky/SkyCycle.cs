using VeltoEngine;

// The sky's day cycle and weather. Skeleton: holds its weather layers only.
public class SkyCycle : SceneSingleton<SkyCycle>
{
    public WeatherLayer[] weatherLayers = new WeatherLayer[0];
}

[System.Serializable]
public class WeatherLayer
{
    public string name;
}
