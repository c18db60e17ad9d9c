using System;
using System.Collections.Generic;
using VeltoEngine;

[Serializable]
public class DeviceTextureEntry
{
    public Material material;
    public string propertyName;
    public Texture lowTexture;
    public Texture highTexture;
    public bool useMainTexture;
}

// Fits the game to the device at start-up: the profile for the hardware, and the texture set for the
// screen width.
public class DeviceSetup : SceneSingleton<DeviceSetup>
{
    private const string MainTextureProperty = "_MainTex";
    private const int DefaultProfile = 3;

    public string deviceName;
    public DeviceTextureEntry[] textureEntries;
    public DeviceProfile activeProfile;
    public DeviceProfile[] profiles;
    public List<GameObject> toggledObjects = new List<GameObject>();
    public List<Behaviour> toggledBehaviours = new List<Behaviour>();
    public int textureSet;
    public int highResMinWidth = 1200;

    private void Awake()
    {
        textureSet = 0;
        SelectTextures();
        Shader.WarmupAllShaders();
    }

    private void Start()
    {
        DetectDevice();
    }

    public void SelectTextures()
    {
        SelectTextures(Screen.width);
    }

    public void SelectTextures(int screenWidth)
    {
        int set = screenWidth < highResMinWidth ? 1 : 2;
        if (set != textureSet)
            ApplyTextures(set);
    }

    public void ApplyTextures(int set)
    {
        if (textureEntries != null)
        {
            for (int i = 0; i < textureEntries.Length; i++)
            {
                DeviceTextureEntry entry = textureEntries[i];
                if (entry == null || entry.material == null)
                    continue;
                string property = entry.useMainTexture ? MainTextureProperty : entry.propertyName;
                Texture old = entry.material.GetTexture(property);
                Texture wanted = set == 2 ? entry.highTexture : entry.lowTexture;
                if (wanted == null)
                    continue;
                entry.material.SetTexture(property, wanted);
                if (entry.material.GetTexture(property) == wanted)
                {
                    if (old != null && old != wanted)
                        Resources.UnloadAsset(old);
                }
                else
                {
                    Debug.LogError("The material did not take the texture " + wanted.name);
                }
            }
        }
        textureSet = set;
    }

    public void DetectDevice()
    {
        deviceName = SystemInfo.deviceModel;
        DeviceProfile chosen = null;
        int generation = iPhone.generation;
        if (profiles != null)
        {
            for (int i = 0; i < profiles.Length && chosen == null; i++)
            {
                DeviceProfile p = profiles[i];
                if (p == null || p.generations == null)
                    continue;
                for (int g = 0; g < p.generations.Length; g++)
                {
                    if (p.generations[g] == generation)
                    {
                        chosen = p;
                        deviceName = "generation " + generation;
                        break;
                    }
                }
            }
            RuntimePlatform platform = Application.platform;
            for (int i = 0; i < profiles.Length && chosen == null; i++)
            {
                DeviceProfile p = profiles[i];
                if (p == null || p.platforms == null)
                    continue;
                if (Array.IndexOf(p.platforms, platform) >= 0)
                    chosen = p;
            }
        }
        if (chosen == null)
        {
            Debug.LogError("No device profile fits this device: the default profile is used");
            if (profiles != null && profiles.Length > DefaultProfile && profiles[DefaultProfile] != null)
                chosen = profiles[DefaultProfile];
            else
            {
                Debug.LogError("The device setup has no default profile (entry 3): built-in settings are used");
                chosen = new DeviceProfile();
            }
        }
        activeProfile = chosen.Copy();
        System.Console.WriteLine("Device setup: " + SystemInfo.deviceModel + " (" + deviceName + ") takes the profile " +
                                 (activeProfile.name ?? "") + ", texture set " + textureSet);
        ApplyProfile();
    }

    public void ApplyProfile()
    {
        if (activeProfile == null)
            activeProfile = new DeviceProfile();
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        if (builder != null)
        {
            builder.flatTopUVs = activeProfile.effectFlagA;
            if (builder.flatTopUVs)
                activeProfile.extrasOn = false;
            builder.stepSetting = activeProfile.effectValue;
        }
        SetEffects(activeProfile.effectsOn);
        SetExtras(activeProfile.extrasOn);
        Application.targetFrameRate = activeProfile.targetFrameRate;
        QualitySettings.antiAliasing = activeProfile.antiAliasing;
    }

    public void SetEffects(bool on)
    {
        if (activeProfile == null)
            activeProfile = new DeviceProfile();
        activeProfile.effectsOn = on;
        for (int i = 0; i < toggledObjects.Count; i++)
            if (toggledObjects[i] != null)
                toggledObjects[i].SetActive(on);
    }

    public void SetExtras(bool on)
    {
        if (activeProfile == null)
            activeProfile = new DeviceProfile();
        activeProfile.extrasOn = on;
        for (int i = toggledBehaviours.Count - 1; i >= 0; i--)
        {
            if (toggledBehaviours[i] == null)
                toggledBehaviours.RemoveAt(i);
            else
                toggledBehaviours[i].enabled = on;
        }
    }
}
