using VeltoEngine;

// Values edited in the scene for other classes to read.
public class SceneConfig : SceneSingleton<SceneConfig>
{
    public float value0;
    public float value1;
    public float value2;
    public float value3;
    public float value4;
    public float value5;
    public float value6;
    public float value7;
    public float value8;
    public float value9;
}
