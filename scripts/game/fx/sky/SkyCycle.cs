using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml.Serialization;
using VeltoEngine;
using Object = VeltoEngine.Object;
using Random = VeltoEngine.Random;

// The scene's sky: turns the time of day, blends the keyed looks of the weather layers into the
// current environment and applies it to the sun, lights, fog, sky meshes and stars; schedules
// weather, strikes lightning and counts days and weather events.
public class SkyCycle : SceneSingleton<SkyCycle>
{
    public const float DegreesPerSpeed = 0.004166667F;
    public const string ThunderSound = "thunder";
    public const string DayPickupKind = "day";
    public const string ColourProperty = "_Color";
    public const string HorizonHeight1Property = "_HorizonHeight1";
    public const string HorizonHeight2Property = "_HorizonHeight2";
    public const string StarVisibilityProperty = "_Visibility";
    public const string FlashLevelMethod = "SetFlashLevel";
    public const string ExportFolder = "/WeatherExport/";
    public const string ExportFile = "weather.xml";

    public GameObject flashObject;
    public LightningBolt flashEffect;
    public AnimationCurve weatherDimCurve;
    public WeatherLayer[] weatherLayers = new WeatherLayer[0];
    public SkySceneRefs sceneRefs = new SkySceneRefs();
    public int rotationDirection;
    public float timeOfDay;
    public float cycleSpeed = 0.5F;
    public float refreshInterval;
    public MinRangeFloat weatherDurationRange;
    public MinRangeFloat weatherIntensityRange;
    public bool weatherEnabled = true;
    public float weatherBlendSpeed = 0.05F;
    public float flashPeak;
    public MinRangeFloat flashDurationRange;
    public MinRangeFloat flashIntervalRange;
    public bool flashTweened;
    public float sunBlendWidth;
    public float dawnAngle;
    public float duskAngle;
    public float daySunHeight;
    public float nightSunHeight;
    public float sunTilt;
    public float lightBlendWidth;
    public float lightDawnAngle;
    public float lightDuskAngle;
    public float weatherEffectScale;
    // The screen fade level (0 black, 1 clear) and background flag that the flow's tweens and the
    // tutorial set; the sky keeps them for their readers.
    public float level = 1F;
    public bool lightBackground;

    public EnvironmentPreset currentEnvironment = new EnvironmentPreset();
    public float lastAngle;
    public float refreshCountdown;
    public float weatherTimer;
    public float weatherDuration;
    public int currentWeather;
    public int previousWeather;
    public float weatherTarget;
    public bool flashActive;
    public float flashLevel;
    public float flashTimeLeft;
    public float nextFlashIn;
    public bool lastFlashState;
    public bool dayCounted = true;
    public float intensitySum;
    public float lastIntensitySum;
    public bool starsShown;
    public bool exportRequested;
    public int countedWeather = -1;
    public Color cachedAmbient = Color.white;
    public Color cachedSky = Color.white;
    public Color cachedFog = Color.white;
    public Color cachedLight = Color.white;
    public Color starColourA;
    public Color starColourB;
    public float starsFromAngle;
    public float starsToAngle;

    private StringBuilder m_ClockText;
    private string m_ClockString;

    // The weather switch the scene gave this controller: a reset goes back to it.
    private bool m_SceneWeatherEnabled = true;

    private void Awake()
    {
        Instance = this;
        m_SceneWeatherEnabled = weatherEnabled;
        SkyStateHolder holder = SkyStateHolder.InstanceIfExists;
        if (holder != null && holder.hasState)
        {
            timeOfDay = holder.timeOfDay;
            cycleSpeed = holder.cycleSpeed;
            for (int i = 1; i < weatherLayers.Length; i++)
            {
                if (weatherLayers[i] != null && holder.layerIntensities != null && i < holder.layerIntensities.Length)
                    weatherLayers[i].intensity = holder.layerIntensities[i];
            }
            weatherTimer = holder.weatherTimer;
            weatherDuration = holder.weatherDuration;
            currentWeather = holder.currentWeather;
            previousWeather = holder.previousWeather;
            weatherTarget = holder.weatherTarget;
            weatherEnabled = holder.weatherEnabled;
        }
        else
        {
            weatherTimer = 0F;
            weatherDuration = weatherDurationRange.GetValue();
        }
        RefreshEnvironment(true);
    }

    private void Start()
    {
        if (sceneRefs != null && sceneRefs.sunPivot != null)
            RotateSunPivot();
    }

    // Kept for the next controller of the session.
    private void OnDestroy()
    {
        Save();
    }

    public void Save()
    {
        SkyStateHolder holder = SkyStateHolder.InstanceIfExists;
        if (holder == null)
            return;
        holder.layerIntensities = new float[weatherLayers.Length];
        for (int i = 0; i < weatherLayers.Length; i++)
            holder.layerIntensities[i] = weatherLayers[i] != null ? weatherLayers[i].intensity : 0F;
        holder.timeOfDay = timeOfDay;
        holder.cycleSpeed = cycleSpeed;
        holder.weatherTimer = weatherTimer;
        holder.weatherDuration = weatherDuration;
        holder.currentWeather = currentWeather;
        holder.previousWeather = previousWeather;
        holder.weatherTarget = weatherTarget;
        holder.weatherEnabled = weatherEnabled;
        holder.hasState = true;
    }

    // The same string while the clock shows the same minute.
    public string ClockText()
    {
        StringBuilder text = EasingCurves.AppendClockTime(timeOfDay, ref m_ClockText);
        if (!SameText(text, m_ClockString))
            m_ClockString = text.ToString();
        return m_ClockString;
    }

    private static bool SameText(StringBuilder text, string last)
    {
        if (last == null || last.Length != text.Length)
            return false;
        for (int i = 0; i < last.Length; i++)
        {
            if (text[i] != last[i])
                return false;
        }
        return true;
    }

    public void TweenToTime(float angle, float seconds)
    {
        float goal = angle;
        if (Mathf.Abs(angle - 360F - timeOfDay) < Mathf.Abs(goal - timeOfDay))
            goal = angle - 360F;
        if (Mathf.Abs(angle + 360F - timeOfDay) < Mathf.Abs(goal - timeOfDay))
            goal = angle + 360F;
        TweenDescriptor d = TweenEngine.TweenValue(gameObject, (Action<float>)StepTime, timeOfDay, goal, seconds);
        if (d != null)
            d.SetEase(7).SetRealTimeClock(true);
    }

    private void StepTime(float value)
    {
        timeOfDay = Wrap(value);
    }

    public void SetWeather(int index, float intensity, float seconds)
    {
        currentWeather = index;
        weatherTarget = intensity;
        for (int i = 1; i < weatherLayers.Length; i++)
        {
            if (weatherLayers[i] == null)
                continue;
            float goal = i == index ? intensity : 0F;
            TweenDescriptor d = TweenEngine.TweenValue(gameObject, (Action<float, object>)StepLayer,
                                                       weatherLayers[i].intensity, goal, seconds);
            if (d != null)
                d.SetEase(7).SetRealTimeClock(true).SetStepParam(i);
        }
    }

    private void StepLayer(float value, object layer)
    {
        int i = layer is int ? (int)layer : -1;
        if (i >= 0 && i < weatherLayers.Length && weatherLayers[i] != null)
            weatherLayers[i].intensity = value;
    }

    public void ResetCycle()
    {
        timeOfDay = 280F;
        cycleSpeed = 200F;
        for (int i = 1; i < weatherLayers.Length; i++)
        {
            if (weatherLayers[i] == null)
                continue;
            weatherLayers[i].intensity = 0F;
            if (weatherLayers[i].particleField != null)
                weatherLayers[i].particleField.StopAll();
        }
        weatherTimer = 0F;
        weatherDuration = 0F;
        currentWeather = 0;
        previousWeather = 0;
        weatherTarget = 0F;
        weatherEnabled = m_SceneWeatherEnabled;
    }

    public void SetWeatherEffectScale(float scale)
    {
        weatherEffectScale = scale;
    }

    public void SetFlashLevel(float value)
    {
        flashLevel = value;
    }

    public void SetLevel(float value)
    {
        level = value;
    }

    public void ApplySkyAndClearFlash()
    {
        ApplySky();
        flashLevel = 0F;
    }

    private void Update()
    {
        Advance(Time.deltaTime);
    }

    // One frame of the cycle.
    public void Advance(float deltaTime)
    {
        if (Application.isPlaying)
            Play(deltaTime);
        if (exportRequested)
        {
            exportRequested = false;
            ExportWeather();
        }
    }

    private void Play(float deltaTime)
    {
        if (weatherEnabled)
        {
            weatherTimer += deltaTime;
            if (weatherTimer >= weatherDuration)
            {
                weatherTimer = 0F;
                weatherDuration = weatherDurationRange.GetValue();
                if (currentWeather == 0)
                {
                    currentWeather = previousWeather;
                    while (currentWeather == previousWeather)
                        currentWeather = Random.Range(1, 3);
                    weatherTarget = weatherIntensityRange.GetValue();
                }
                else
                {
                    previousWeather = currentWeather;
                    countedWeather = currentWeather;
                    currentWeather = 0;
                    weatherTarget = 0F;
                }
            }
        }

        bool strikeDue = false;
        for (int i = 1; i < weatherLayers.Length; i++)
        {
            WeatherLayer layer = weatherLayers[i];
            if (layer == null)
                continue;
            float goal = i == currentWeather ? weatherTarget : 0F;
            layer.intensity = Mathf.Lerp(layer.intensity, goal, EasingCurves.EaseFactor(weatherBlendSpeed, deltaTime));
            if (i == countedWeather && layer.intensity <= 0.5F)
            {
                SkyStats.AddWeather(i);
                countedWeather = -1;
            }
            if (layer.triggersLightning && layer.intensity >= layer.lightningThreshold)
                strikeDue = true;
        }

        if (strikeDue && nextFlashIn <= 0F && !flashActive)
            StrikeLightning();
        else if (flashActive && flashTimeLeft <= 0F)
        {
            flashActive = false;
            nextFlashIn = flashIntervalRange.GetValue();
        }
        else if (!flashActive)
            nextFlashIn -= deltaTime;
        else
            flashTimeLeft -= deltaTime;
        if (flashObject != null && flashObject.activeSelf != flashActive)
            flashObject.SetActive(flashActive);

        float sum = 0F;
        float strongest = 0F;
        for (int i = 1; i < weatherLayers.Length; i++)
        {
            if (weatherLayers[i] == null)
                continue;
            sum += weatherLayers[i].intensity;
            strongest = Mathf.Max(strongest, weatherLayers[i].intensity);
        }
        intensitySum = sum;
        if (weatherLayers.Length > 0 && weatherLayers[0] != null)
            weatherLayers[0].intensity = 1F - strongest;

        if (timeOfDay != lastAngle || intensitySum != lastIntensitySum)
        {
            Refresh(false, deltaTime);
            lastAngle = timeOfDay;
        }
        lastIntensitySum = intensitySum;

        if (timeOfDay > 360F)
            timeOfDay -= 360F;
        else if (timeOfDay < 0F)
            timeOfDay += 360F;
        timeOfDay += deltaTime * cycleSpeed * DegreesPerSpeed;

        if (timeOfDay >= dawnAngle && !dayCounted)
        {
            dayCounted = true;
            SkyStats.AddDay();
            LevelController level = LevelController.InstanceIfExists;
            if (level != null)
                level.CollectPickup(DayPickupKind, false);
        }
        else if (timeOfDay < dawnAngle && dayCounted)
            dayCounted = false;
    }

    public void StrikeLightning()
    {
        flashActive = true;
        flashTimeLeft = flashDurationRange.GetValue();
        if (flashTweened)
        {
            flashTimeLeft += 1F;
            System.Collections.Hashtable options = new System.Collections.Hashtable();
            options[TweenConstants.EaseKey] = (TweenEase)2;
            TweenEngine.TweenValueToMethod(gameObject, FlashLevelMethod, flashPeak, 0F, flashTimeLeft, options);
        }
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(ThunderSound, 1F, null, Random.Range(2F, 1F));
    }

    public void RefreshEnvironment(bool force)
    {
        Refresh(force, Time.deltaTime);
    }

    private void Refresh(bool force, float deltaTime)
    {
        float angle = timeOfDay;
        for (int i = 0; i < weatherLayers.Length; i++)
        {
            WeatherLayer layer = weatherLayers[i];
            if (layer == null || (i != 0 && !(layer.intensity > 0F)))
                continue;
            if (layer.preset == null)
                layer.preset = new EnvironmentPreset();
            SetFromKeys(layer, true, angle);
            SetFromKeys(layer, false, angle);
            if (i == 0)
            {
                layer.preset.CopyHalfTo(currentEnvironment, true);
                layer.preset.CopyHalfTo(currentEnvironment, false);
                starColourA = layer.starColourA;
                starColourB = layer.starColourB;
                starsFromAngle = layer.starsFromAngle;
                starsToAngle = layer.starsToAngle;
            }
            else
            {
                currentEnvironment.BlendHalf(layer.preset, layer.intensity, true, 4F);
                currentEnvironment.BlendHalf(layer.preset, layer.intensity, false, 4F);
                starColourA = Color.Lerp(starColourA, layer.starColourA, layer.intensity);
                starColourB = Color.Lerp(starColourB, layer.starColourB, layer.intensity);
                starsFromAngle = Mathf.Lerp(starsFromAngle, layer.starsFromAngle, layer.intensity);
                starsToAngle = Mathf.Lerp(starsToAngle, layer.starsToAngle, layer.intensity);
            }
        }

        bool playing = Application.isPlaying;
        SkySceneRefs refs = sceneRefs;
        if (!flashActive)
            SetCloudColours(refs != null ? refs.cloudColour : Color.white);
        else
        {
            currentEnvironment.Brighten(flashLevel);
            if (flashTweened && playing && refs != null)
            {
                if (flashEffect != null && flashPeak != 0F)
                    flashEffect.SetFade(flashLevel / flashPeak);
                SetCloudColours(Color.Lerp(refs.cloudColour, refs.cloudFlashColour, flashLevel));
            }
        }
        if (!flashTweened && flashActive != lastFlashState)
            force = true;
        lastFlashState = flashActive;

        if (refs == null || !refs.Complete())
            return;
        ApplySun(playing);

        float step = deltaTime * cycleSpeed * DegreesPerSpeed + 0.1F;
        bool withinStep = Mathf.Abs(angle - lastAngle) <= step;
        bool quiet = !force && refreshCountdown > 0F && withinStep;
        if (!(quiet && !flashActive && intensitySum == lastIntensitySum && playing))
        {
            if (force || currentEnvironment.ambientColour != cachedAmbient ||
                currentEnvironment.gradientColour2 != cachedSky || !playing)
                ApplySky();
            if (!quiet)
            {
                ShadowStyle shadows = ShadowStyle.Instance;
                if (shadows != null)
                {
                    Vector3 sun = refs.sun.position;
                    Vector3 reference = refs.heightReference1.position;
                    float h = sun.y - reference.y;
                    float w = sun.x - reference.x;
                    shadows.strength = (1F - Mathf.Max(h / 900F, 0F)) * 0.3F + 0.6F;
                    shadows.slant = (w / 890F) * 0.5F;
                }
                refreshCountdown = (refreshInterval / cycleSpeed) * 200F;
            }
        }

        refreshCountdown -= deltaTime;
        cachedAmbient = RenderSettings.ambientLight;
        Color[] sky = refs.skyGradientMesh.colors;
        if (sky != null && sky.Length > 2)
            cachedSky = sky[2];
        cachedFog = RenderSettings.fogColor;
        cachedLight = refs.sunLight.color;
    }

    private void SetCloudColours(Color colour)
    {
        if (sceneRefs == null || sceneRefs.cloudMaterials == null)
            return;
        foreach (Material material in sceneRefs.cloudMaterials)
        {
            if (material != null)
                material.SetColor(ColourProperty, colour);
        }
    }

    // The two keys around the angle, blended by where it lies between them; key 0 when none matches.
    private static void SetFromKeys(WeatherLayer layer, bool skyHalf, float angle)
    {
        EnvironmentPreset[] keys = layer.keys;
        if (keys == null || keys.Length == 0 || keys[0] == null)
            return;
        int n = keys.Length;
        for (int i = 0; i < n; i++)
        {
            EnvironmentPreset previous = keys[i == 0 ? n - 1 : i - 1];
            EnvironmentPreset key = keys[i];
            EnvironmentPreset next = keys[i == n - 1 ? 0 : i + 1];
            if (previous == null || key == null || next == null)
                continue;
            float a = previous.endAngle;
            float b = key.startAngle;
            float c = key.endAngle;
            float d = next.startAngle;
            if (skyHalf)
            {
                a += previous.skyEndOffset;
                b += key.skyStartOffset;
                c += key.skyEndOffset;
                d += next.skyStartOffset;
            }
            float x = angle;
            if (i == 0)
            {
                if (a > 180F)
                    a -= 360F;
                if (b > 180F)
                    b -= 360F;
                if (x > 180F)
                    x -= 360F;
            }
            if (i == n - 1)
            {
                if (c < 180F)
                    c += 360F;
                if (d < 180F)
                    d += 360F;
                if (x > d)
                    x += 360F;
            }
            if (x > a && x <= b)
            {
                previous.CopyHalfTo(layer.preset, skyHalf);
                layer.preset.BlendHalf(key, (x - a) / (b - a), skyHalf, 1F);
                return;
            }
            if (x > b && x <= c)
            {
                key.CopyHalfTo(layer.preset, skyHalf);
                return;
            }
            if (x > c && x <= d)
            {
                key.CopyHalfTo(layer.preset, skyHalf);
                layer.preset.BlendHalf(next, (x - c) / (d - c), skyHalf, 1F);
                return;
            }
        }
        keys[0].CopyHalfTo(layer.preset, skyHalf);
    }

    // 1 by day, 0 by night, linear across the dawn and dusk windows of width w.
    public static float DayFactor(float angle, float w, float dawn, float dusk)
    {
        if ((angle > dawn + w / 2F && angle <= 370F) || (angle <= dusk - w / 2F && angle >= -10F))
            return 1F;
        if (angle > dusk - w / 2F && angle <= dusk + w / 2F)
            return 1F - (angle - (dusk - w / 2F)) / w;
        if (angle > dawn - w / 2F && angle <= dawn + w / 2F)
            return (angle - (dawn - w / 2F)) / w;
        return 0F;
    }

    private void RotateSunPivot()
    {
        float z = rotationDirection == 0 ? -timeOfDay : timeOfDay;
        sceneRefs.sunPivot.localEulerAngles = new Vector3(0F, 0F, z);
    }

    private void ApplySun(bool playing)
    {
        SkySceneRefs refs = sceneRefs;
        RotateSunPivot();
        float f = DayFactor(timeOfDay, sunBlendWidth, dawnAngle, duskAngle);
        Vector3 local = refs.sun.localPosition;
        local.y = Mathf.Lerp(daySunHeight, nightSunHeight, 1F - f);
        refs.sun.localPosition = local;
        refs.sunDisc.localEulerAngles = new Vector3(sunTilt + 120F, 0F, 90F);
        float d = refs.heightReference1.position.y - refs.heightReference2.position.y;
        float tilt = refs.heightReference1.eulerAngles.x;
        if (tilt > 180F)
            d += (360F - tilt) * 50F;
        refs.horizonMaterial.SetFloat(HorizonHeight1Property, currentEnvironment.horizonHeight1 - d);
        refs.horizonMaterial.SetFloat(HorizonHeight2Property, currentEnvironment.horizonHeight2 - d);

        EnvironmentPreset e = currentEnvironment;
        if (e.ambientColour != cachedAmbient || e.gradientColour2 != cachedSky || e.fogColour != cachedFog ||
            e.lightColour != cachedLight)
        {
            RenderSettings.ambientLight = e.ambientColour;
            RenderSettings.fogColor = e.fogColour;
            RenderSettings.fogDensity = e.fogDensity;
            refs.sunLight.color = e.lightColour;
        }

        float daylight = DayFactor(timeOfDay, lightBlendWidth, lightDawnAngle, lightDuskAngle);
        foreach (WeatherLayer layer in weatherLayers)
        {
            if (layer == null)
                continue;
            float amount = 1.5F * layer.intensity - 0.5F;
            if (layer.particleField != null)
                layer.particleField.intensity = amount;
            if (!playing || layer.audioBlender == null)
                continue;
            if (layer.followsDaylight)
                layer.audioBlender.SetInputs(daylight, layer.intensity * weatherEffectScale);
            else
                layer.audioBlender.SetInputs(amount, amount * weatherEffectScale);
        }
    }

    private static void Paint(QuadMeshBuilder builder, Color colour)
    {
        if (builder != null)
            builder.color = colour;
    }

    public void ApplySky()
    {
        SkySceneRefs refs = sceneRefs;
        if (refs == null || !refs.Complete())
            return;
        EnvironmentPreset e = currentEnvironment;
        QuadMeshBuilder gradient = refs.skyGradientMesh;
        if (gradient.colors == null || gradient.colors.Length < 6)
            gradient.colors = new Color[6];
        gradient.colors[0] = e.gradientColour1;
        gradient.colors[1] = e.gradientColour1;
        gradient.colors[2] = e.gradientColour2;
        gradient.colors[3] = e.gradientColour2;
        gradient.colors[4] = e.gradientColour3;
        gradient.colors[5] = e.gradientColour3;
        gradient.Repaint();
        refs.skyCamera.backgroundColor = e.gradientColour1;
        Paint(refs.skyMesh2, e.meshColour2);
        Color[] clouds = refs.cloudMesh.colors;
        if (clouds != null)
        {
            for (int i = 0; i < clouds.Length; i++)
            {
                Color c = e.cloudColour;
                if (i != 1)
                    c.a = 0F;
                clouds[i] = c;
            }
        }
        refs.cloudMesh.Repaint();
        Paint(refs.skyMesh3, e.meshColour3);

        bool dimming = false;
        float strongest = 0F;
        foreach (WeatherLayer layer in weatherLayers)
        {
            if (layer != null && layer.dimsSky)
            {
                dimming = true;
                strongest = Mathf.Max(strongest, layer.intensity);
            }
        }
        float dim = weatherDimCurve != null ? weatherDimCurve.Evaluate(dimming ? strongest : 0F) : 1F;
        refs.tintMaterial.SetColor(ColourProperty, Color.white * (dim * e.dimFactor));
        Paint(refs.skyMesh4, e.meshColour4);
        Paint(refs.skyMesh5, e.meshColour5);
        if (refs.extraSkyMeshes != null)
        {
            foreach (QuadMeshBuilder extra in refs.extraSkyMeshes)
                Paint(extra, e.extraMeshColour);
        }

        bool shown = !(timeOfDay <= starsFromAngle || timeOfDay > starsToAngle);
        starsShown = shown;
        if (refs.starObjects != null)
        {
            foreach (GameObject star in refs.starObjects)
            {
                if (star != null && star.activeSelf != shown)
                    star.SetActive(shown);
            }
        }
        if (shown)
        {
            PaintAll(refs.starMeshesB, starColourB);
            PaintAll(refs.starMeshesA, starColourA);
        }
        if (refs.starMaterials != null)
        {
            foreach (Material material in refs.starMaterials)
            {
                if (material == null)
                    continue;
                if (shown)
                    material.SetColor(ColourProperty, starColourA);
                material.SetFloat(StarVisibilityProperty, shown ? 1F : 0F);
            }
        }
    }

    private static void PaintAll(QuadMeshBuilder[] builders, Color colour)
    {
        if (builders == null)
            return;
        foreach (QuadMeshBuilder builder in builders)
            Paint(builder, colour);
    }

    private static float Wrap(float angle)
    {
        if (angle > 360F)
            return angle - 360F;
        if (angle < 0F)
            return angle + 360F;
        return angle;
    }

    // Written beside the previous export and renamed over it, so a failed write keeps the old file; into
    // the sandbox's Documents, never the read-only bundle.
    public void ExportWeather()
    {
        string documents = Application.persistentDataPath;
        if (string.IsNullOrEmpty(documents))
        {
            Debug.LogError("SkyCycle: could not export the weather layers: the sandbox has no Documents folder");
            return;
        }
        string folder = documents + ExportFolder;
        string path = folder + ExportFile;
        string temporary = path + ".tmp";
        try
        {
            StringWriter text = new StringWriter(System.Globalization.CultureInfo.InvariantCulture);
            new XmlSerializer(typeof(WeatherLayer[])).Serialize(text, weatherLayers);
            if (!Directory.Exists(folder))
                Directory.CreateDirectory(folder);
            File.WriteAllText(temporary, text.ToString(), new UTF8Encoding(false));
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
        }
        catch (Exception error)
        {
            Debug.LogError("SkyCycle: could not export the weather layers to " + path + ": " + error.Message);
            try
            {
                if (File.Exists(temporary))
                    File.Delete(temporary);
            }
            catch (Exception)
            {
            }
        }
    }
}

// One weather kind: its keyed looks over the day, its current weight and its effects.
[Serializable]
public class WeatherLayer
{
    public string name;
    public EnvironmentPreset preset = new EnvironmentPreset();
    [XmlIgnore]
    public ParticleField particleField;
    [XmlIgnore]
    public AudioLoopBlender audioBlender;
    public EnvironmentPreset[] keys = new EnvironmentPreset[0];
    public float intensity;
    public Color starColourA;
    public Color starColourB;
    public float starsFromAngle;
    public float starsToAngle;
    public bool triggersLightning;
    public float lightningThreshold;
    public bool dimsSky;
    public bool followsDaylight;
}

// The scene objects the sky paints and moves.
[Serializable]
public class SkySceneRefs
{
    public Transform sunPivot;
    public Transform sun;
    public Transform sunDisc;
    public Transform heightReference1;
    public Transform heightReference2;
    public QuadMeshBuilder skyGradientMesh;
    public QuadMeshBuilder skyMesh2;
    public QuadMeshBuilder skyMesh3;
    public QuadMeshBuilder cloudMesh;
    public QuadMeshBuilder skyMesh4;
    public QuadMeshBuilder skyMesh5;
    public Light sunLight;
    public Material tintMaterial;
    public Material horizonMaterial;
    public Camera skyCamera;
    public List<QuadMeshBuilder> extraSkyMeshes;
    public List<GameObject> starObjects = new List<GameObject>();
    public QuadMeshBuilder[] starMeshesB = new QuadMeshBuilder[0];
    public QuadMeshBuilder[] starMeshesA = new QuadMeshBuilder[0];
    public Material[] starMaterials;
    public Material[] cloudMaterials;
    public Color cloudColour;
    public Color cloudFlashColour;

    public bool Complete()
    {
        return sunPivot != null && sun != null && sunDisc != null && heightReference1 != null &&
               heightReference2 != null && skyGradientMesh != null && skyMesh2 != null && skyMesh3 != null &&
               cloudMesh != null && skyMesh4 != null && skyMesh5 != null && sunLight != null &&
               tintMaterial != null && horizonMaterial != null && skyCamera != null;
    }
}
