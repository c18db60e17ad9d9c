using System;
using VeltoEngine;

// Quality settings for one class of devices; the device setup applies a copy.
[Serializable]
public class DeviceProfile
{
    public int[] generations;
    public RuntimePlatform[] platforms;
    public VeltoEngine.Object reference;
    public int spareValue = 200;
    public bool effectFlagA;
    public int effectValue = 2;
    public bool effectsOn = true;
    public bool extrasOn = true;
    public int targetFrameRate = 60;
    public int antiAliasing;

    public DeviceProfile Copy()
    {
        DeviceProfile copy = new DeviceProfile();
        copy.generations = generations;
        copy.platforms = platforms;
        copy.spareValue = spareValue;
        copy.effectFlagA = effectFlagA;
        copy.effectValue = effectValue;
        copy.effectsOn = effectsOn;
        copy.extrasOn = extrasOn;
        copy.targetFrameRate = targetFrameRate;
        copy.antiAliasing = antiAliasing;
        return copy;
    }
}
