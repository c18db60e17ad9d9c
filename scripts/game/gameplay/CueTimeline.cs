#if VELTO_DEV_MENU
using System.Collections;
using VeltoEngine;

// Plays a timed list of prepared situations for a recording while the player is out of view, and logs
// its progress every frame.
public class CueTimeline : SceneSingleton<CueTimeline>
{
    public const string FieldOfViewSetter = "SetSavedFieldOfView";
    public const string TimeScaleSetter = "SetSavedTimeScale";
    private const string ProgressPrefix = "Cue timeline: ";
    private const string ProgressMiddle = " s, ";
    private const string ProgressSuffix = "%";

    public DebugScenario[] cues = new DebugScenario[0];
    public TimeScaleSlot timeSlot;
    public new bool active;
    public float weatherTimer;
    public int weatherIndex;
    public float weatherDuration;
    public int entryIndex;
    public float entryWeight;
    public float startOffset;
    public float savedFieldOfView;
    public float savedTimeScale;
    public bool saveRequested;
    public float duration;

    private static bool Running(bool active)
    {
        return active && Application.isPlaying;
    }

    private void Awake()
    {
        Instance = this;
        if (Running(active))
        {
            GameDirector director = GameDirector.Instance;
            if (director != null)
                director.menuFlag = true;
            GameStateController game = GameStateController.Instance;
            if (game != null)
                game.captureFlag = true;
        }
        Camera main = Camera.main;
        savedFieldOfView = main != null ? main.fieldOfView : 0F;
        savedTimeScale = Time.timeScale;
    }

    private void Start()
    {
        SlotRegistry slots = SlotRegistry.Instance;
        timeSlot = slots != null ? slots.AcquireFor(gameObject) : null;
        if (Running(active))
            TakeOverScene();
        MeasureDuration();
    }

    public void TakeOverScene()
    {
        Player player = Player.Instance;
        if (player != null)
            player.transform.position = Vector3.up * 1000F;
        SetUpSky(SkyCycle.Instance);
        GameStateController game = GameStateController.Instance;
        if (game != null)
        {
            game.FindSceneObjects();
            game.SetState(GameState.Menu);
            game.SetState(GameState.Screen11);
        }
        Camera main = Camera.main;
        GameCamera view = main != null ? main.GetComponent<GameCamera>() : null;
        if (view != null)
            view.BeginTransition(false, 0F, 0F);
        DeviceSetup setup = DeviceSetup.Instance;
        if (setup != null)
            setup.ApplyTextures(2);
    }

    // Entry 0 keeps full weight even when it is the chosen entry.
    public void SetUpSky(SkyCycle sky)
    {
        if (sky == null)
            return;
        sky.currentWeather = weatherIndex;
        sky.weatherTimer = weatherTimer;
        sky.weatherDuration = weatherDuration;
        sky.weatherEnabled = false;
        for (int i = 0; i < sky.weatherLayers.Length; i++)
        {
            WeatherLayer layer = sky.weatherLayers[i];
            if (layer == null)
                continue;
            layer.intensity = i == 0 ? 1F : (i == entryIndex ? entryWeight : 0F);
            layer.triggersLightning = false;
        }
    }

    public void MeasureDuration()
    {
        if (cues == null)
            return;
        foreach (DebugScenario cue in cues)
        {
            if (cue == null)
                continue;
            float end = cue.startTime + startOffset;
            if (end > duration)
                duration = end;
        }
    }

    private void Update()
    {
        if (saveRequested)
        {
            saveRequested = false;
            EasingCurves.SaveAsXml(cues);
        }
        if (!Running(active))
            return;
        SkyCycle sky = SkyCycle.Instance;
        if (sky != null)
            sky.RefreshEnvironment(true);
        FireDueCues(Time.time);
        Debug.Log(ProgressLine(Time.time));
    }

    // Each cue fires once, in the first update after its start (plus the offset).
    public void FireDueCues(float now)
    {
        if (cues == null)
            return;
        foreach (DebugScenario cue in cues)
        {
            if (cue != null && !cue.applied && cue.startTime + startOffset < now)
                cue.Apply();
        }
    }

    public string ProgressLine(float now)
    {
        int seconds = (int)now;
        int percent = 100;
        if (duration > 0F)
        {
            float share = now / duration * 100F;
            percent = share >= 2147483647F ? int.MaxValue : (int)share;
        }
        return ProgressPrefix + seconds + ProgressMiddle + percent + ProgressSuffix;
    }

    public void Finish()
    {
        if (!Running(active))
            return;
        Camera main = Camera.main;
        if (main != null)
            main.fieldOfView = savedFieldOfView;
        if (timeSlot != null)
            timeSlot.scale = savedTimeScale;
    }

    public void SetSavedFieldOfView(float value)
    {
        savedFieldOfView = value;
    }

    public void SetSavedTimeScale(float value)
    {
        savedTimeScale = value;
    }

    public void HoldTouchFor(float seconds)
    {
        StartCoroutine(HoldTouch(seconds));
    }

    // Holds the touch frame by frame while time is left; nothing at all for a hold of 0 or less.
    public IEnumerator HoldTouch(float seconds)
    {
        float remaining = seconds;
        while (remaining > 0F)
        {
            HudController hud = HudController.Instance;
            if (hud != null)
                hud.touchHeld = true;
            remaining -= Time.deltaTime;
            yield return null;
        }
    }
}
#endif
