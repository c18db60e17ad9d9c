using System;
using VeltoEngine;

// Quality settings for one class of devices; the device setup applies a copy of the one it picks.
[Serializable]
public class DeviceProfile
{
    public string name;
    public int[] generations;
    public RuntimePlatform[] platforms;
    public GameObject reference;
    public int spareValue = 200;
    public bool effectFlagA;
    public int effectValue = 2;
    public bool effectsOn = true;
    public bool extrasOn = true;
    public int targetFrameRate = 60;
    public int antiAliasing;

    // Everything but the unused reference; the arrays are copied, not shared.
    public DeviceProfile Copy()
    {
        DeviceProfile copy = new DeviceProfile();
        copy.name = name;
        copy.generations = generations != null ? (int[])generations.Clone() : null;
        copy.platforms = platforms != null ? (RuntimePlatform[])platforms.Clone() : null;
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
