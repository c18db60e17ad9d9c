using System.Collections;
using VeltoEngine;

// The game's one entry for sound effects and the player's two audio switches (kept in the player
// preferences); starts the level music once a run is going and holds the in-game sounds during a pause.
public class GameDirector : SceneSingleton<GameDirector>
{
    internal const string MusicKey = "MusicOn";
    internal const string SoundKey = "SoundOn";
    internal const string LevelMusicId = "LevelMusic";
    internal const string GameplayCategory = "Gameplay";
    internal const string GameplayLoopCategory = "GameplayLoops";
    internal const string MasterVolumeStep = "ApplyMasterVolume";

    [System.NonSerialized] public GameObject cachedGameObject;
    [System.NonSerialized] public Transform cachedTransform;
    [System.NonSerialized] public bool musicOn = true;
    [System.NonSerialized] public bool soundOn = true;
    [System.NonSerialized] public bool gameplaySoundsHeld;
    [System.NonSerialized] public bool musicStarted;
    public bool menuFlag;
    [System.NonSerialized] public bool runMusicStarted;

    // When set, answers play requests in place of the kit (a scene without an audio kit, the checks).
    public System.Func<string, float, Transform, float, AudioObject> playSoundAnswer;

    private void Awake()
    {
        Instance = this;
        LoadSwitches();
        CacheGameObject();
    }

    public void LoadSwitches()
    {
        if (!PlayerPrefs.HasKey(MusicKey))
            PlayerPrefs.SetInt(MusicKey, 1);
        if (!PlayerPrefs.HasKey(SoundKey))
            PlayerPrefs.SetInt(SoundKey, 1);
        musicOn = PlayerPrefs.GetInt(MusicKey, 0) == 1;
        soundOn = PlayerPrefs.GetInt(SoundKey, 0) == 1;
        cachedTransform = transform;
    }

    public void CacheGameObject()
    {
        cachedGameObject = gameObject;
    }

    private new void OnEnable()
    {
        base.OnEnable();
        Player.LandingResolved += OnPlayerEvent;
    }

    private void OnDisable()
    {
        Player.LandingResolved -= OnPlayerEvent;
    }

    private static GameState CurrentState
    {
        get
        {
            GameStateController states = GameStateController.Instance;
            return states != null ? states.state : GameState.None;
        }
    }

    public void OnPlayerEvent(bool value)
    {
        if (CurrentState != GameState.Playing || musicStarted || runMusicStarted)
            return;
        TutorialController options = TutorialController.Instance;
        if (options != null && options.blockRunOver)
            return;
        musicStarted = true;
        if (musicOn)
            AudioKitController.StartMusic(LevelMusicId, 1F);
    }

    public AudioObject PlaySound(string soundId, float volume, Transform parent, float delay)
    {
        if (!soundOn)
            return null;
        if (playSoundAnswer != null)
            return playSoundAnswer(soundId, volume, parent, delay);
        if (parent != null)
            return AudioKitController.StartSoundOn(soundId, parent, volume, delay, 0F);
        return AudioKitController.StartSound(soundId, volume, delay, 0F);
    }

    public AudioObject PlaySoundAt(string soundId, Vector3 position)
    {
        if (!soundOn)
            return null;
        return AudioKitController.StartSoundAt(soundId, position, cachedTransform);
    }

    public void StopSound(string soundId)
    {
        AudioKitController.StopSound(soundId);
    }

    // A switch is saved as it changes: a game ended without quitting keeps it.
    public void SetSoundOn(bool on)
    {
        soundOn = on;
        PlayerPrefs.SetInt(SoundKey, on ? 1 : 0);
        PlayerPrefs.Save();
    }

    public void SetMusicOn(bool on)
    {
        PlayerPrefs.SetInt(MusicKey, on ? 1 : 0);
        PlayerPrefs.Save();
        musicOn = on;
        if (on)
        {
            if (musicStarted && !AudioKitController.IsSoundActive(LevelMusicId))
                UpdateMusic(true);
        }
        else
        {
            UpdateMusic(false);
        }
    }

    public void UpdateMusic(bool play)
    {
        // The menu's states: the fly-in before it, the menu and its carousel jump.
        GameState state = CurrentState;
        if (state != GameState.Intro && state != GameState.Menu && state != GameState.Screen12)
            return;
        if (play && musicOn)
            AudioKitController.StartMusic(LevelMusicId, 1F);
        else if (!play)
            AudioKitController.EndMusic(0F);
    }

    // Once per run, during play and not while the tutorial holds the run.
    public void StartRunMusic()
    {
        TutorialController tutorial = TutorialController.Instance;
        if (runMusicStarted || musicStarted || CurrentState != GameState.Playing ||
            (tutorial != null && tutorial.blockRunOver))
            return;
        runMusicStarted = true;
        if (musicOn)
            AudioKitController.StartMusic(LevelMusicId, 1F);
    }

    public void SetGameplaySoundsHeld(bool held)
    {
        if (held == gameplaySoundsHeld)
            return;
        if (held)
        {
            AudioKitController.HoldCategorySounds(GameplayCategory, 0F);
            AudioKitController.HoldCategorySounds(GameplayLoopCategory, 0F);
        }
        else
        {
            AudioKitController.ResumeCategorySounds(GameplayCategory, 0F);
            AudioKitController.ResumeCategorySounds(GameplayLoopCategory, 0F);
        }
        gameplaySoundsHeld = held;
    }

    // The pause fades the kit on the real clock: the game's time stands still meanwhile.
    public void FadeMasterVolume(float to, float duration)
    {
        // A scene without an audio kit has no master volume to fade.
        if (AudioKitController.InstanceIfExists == null)
            return;
        Hashtable options = new Hashtable();
        options.Add(TweenConstants.EaseKey, (TweenEase)4);
        options.Add(TweenConstants.RealTimeClockKey, true);
        TweenEngine.TweenValueToMethod(cachedGameObject, MasterVolumeStep, AudioKitController.GetMasterVolume(), to, duration,
                                       options);
    }

    public void ApplyMasterVolume(float volume)
    {
        AudioKitController.SetMasterVolume(volume);
    }

    public void GatherPooledSounds()
    {
        AudioKitController kit = AudioKitController.InstanceIfExists;
        PooledObject pooled = kit != null && kit.soundTemplate != null ? kit.soundTemplate.GetComponent<PooledObject>() : null;
        if (pooled == null)
            return;
        foreach (PooledObject instance in PoolManager.GetPool(pooled).GetInstances(true))
            instance.transform.parent = cachedTransform;
    }
}
