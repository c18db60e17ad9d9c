using System.Collections;
using VeltoEngine;

public enum GameState
{
    None = 0,
    Intro = 1,
    Menu = 2,
    Screen3 = 3,
    Screen4 = 4,
    Playing = 5,
    Screen6 = 6,
    RunOver = 7,
    MissionReview = 8,
    Results = 9,
    Paused = 10,
    Screen11 = 11,
    Screen12 = 12,
}

public static class GameStates
{
    // The main menu and its two variants: the split menu (6) and the menu that jumps its carousel (12).
    public static bool IsMenu(GameState state)
    {
        return state == GameState.Menu || state == GameState.Screen6 || state == GameState.Screen12;
    }
}

// Decides whether the state it guards may be left for a given next state; without a predicate every
// next state is allowed.
[System.Serializable]
public class StateExitGuard
{
    public System.Func<GameState, bool> predicate;

    public bool Allows(GameState next)
    {
        return predicate == null || predicate(next);
    }
}

// The game's top-level state machine: shows each state's screen, plays the opening fly-in, starts,
// pauses and ends runs, and reloads the level for a restart.
public class GameStateController : SceneSingleton<GameStateController>
{
    internal const int StateCount = 13;
    public const string GameplayObjectName = "Gameplay";
    public const string IntroRigName = "IntroRig";
    public const string SceneObjectBName = "World";
    public const string MenuBackdropName = "MenuBackdrop";
    public const string RefresherName = "SceneRefresher";
    // The screens of the levels added to the first scene, by state: found by name like the objects above.
    public const string MenuScreenName = "Menu Screen";
    public const string RunOverScreenName = "Run Over Screen";
    public const string MissionReviewScreenName = "Mission Review Screen";
    public const string ResultsScreenName = "Results Screen";
    public const string PlayScreenName = "Play Screen";
    public const string PausedScreenName = "Paused Screen";
    internal const string IntroSequenceMethod = "PlayerIntroSequence";
    internal const string IntroMusicId = "IntroMusic";
    internal const string MenuMusicId = "MenuMusic";
    internal const string RunOverSound = "run_over";
    internal const string RunStartSound = "run_start";
    internal const string PauseLogText = "GameStateController: run paused for the mission progress";
    internal const string SameStateWarning = "GameStateController: already in the state ";
    internal const string RefusedWarning = "GameStateController: the exit guard refuses ";
    internal const string NoIntroRigWarning = "GameStateController: no " + IntroRigName + " to fly in; going to the menu";
    internal const KeyCode SkipKey = KeyCode.Space;

    public StateExitGuard[] exitGuards = new StateExitGuard[StateCount];
    public PageHolder[] stateScreens = new PageHolder[StateCount];
    public GameObject menuBackdrop;
    public GameObject sceneObjectB;
    public Behaviour gameplayBehaviour;
    public Transform introRig;
    public TimeScaleSlot timeSlot;
    public GameState state;
    public bool captureFlag;
    public Vector3 introEnd = new Vector3(25F, 6F, 0F);
    public Vector3 introStart = new Vector3(25F, 65F, 0F);
    public float introTilt = -30F;
    public float introDuration = 14F;
    public float skipDuration = 0.5F;
    public int introEase = 4;
    public bool introSkipped;
    public bool reloading;
    public bool levelLoaded;
    // The state the pause returns to; the developer menu, where built, gets a copy.
    public GameState returnState;
    public int delayedSwitches;
    public GameObject inGameDisplay;
    public bool paused;

    // When set, read in place of the real-time clock (the checks).
    public System.Func<float> realClock;

    private void Awake()
    {
        Instance = this;
        ValidateTables();
#if VELTO_DEV_MENU
        LabelBoundsProbe.AddIfAsked();
        RideDrawProbe.AddIfAsked();
#endif
    }

    // Scene data with fewer entries than states would throw on every switch; a missing entry counts
    // as empty.
    public void ValidateTables()
    {
        int guards = exitGuards != null ? exitGuards.Length : 0;
        int screens = stateScreens != null ? stateScreens.Length : 0;
        if (guards < StateCount || screens < StateCount)
            Debug.LogError("GameStateController " + name + ": " + guards + " exit guards and " + screens +
                           " state screens for " + StateCount + " states; the missing entries count as empty");
    }

    public StateExitGuard CurrentExitGuard()
    {
        return Entry(exitGuards, state);
    }

    private static T Entry<T>(T[] table, GameState s) where T : class
    {
        int i = (int)s;
        return table != null && i >= 0 && i < table.Length ? table[i] : null;
    }

    private void Start()
    {
        SlotRegistry slots = SlotRegistry.Instance;
        timeSlot = slots != null ? slots.AcquireFor(gameObject) : null;
        FindSceneObjects();
        ProfileStore store = ProfileStore.Instance;
        // The copy of a reloaded scene finishes the reload that unloaded the one before it.
        if (s_ReloadPending)
        {
            if (store != null && !store.initialised)
                store.Initialise();
            SignIn();
            s_ReloadPending = false;
            StartCoroutine(FinishReload(s_ReloadFadeTime, s_ReloadNext));
        }
        else
        {
            if (store != null && !store.initialised)
                store.Initialise(false);
            StartCoroutine(LoadProfileAfterFirstFrames(store));
            StartCoroutine(EnterIntroOnceLoaded(0.1F));
        }
        HudController hud = HudController.Instance;
        if (hud != null)
        {
            if (hud.overlay != null && hud.overlay.page != null)
                hud.overlay.page.Show(0F);
            hud.FadeOverlay(false, 3.0F, 0.3F);
        }
        SkyCycle fader = SkyCycle.Instance;
        if (fader != null)
            fader.SetLevel(0F);
    }

    // Look-ups made, for the checks.
    public int sceneLookups;

    public void FindSceneObjects()
    {
        sceneLookups++;
        GameObject gameplay = GameObject.Find(GameplayObjectName);
        gameplayBehaviour = gameplay != null ? (Behaviour)gameplay.GetComponent(typeof(MonoBehaviour)) : null;
        GameObject rig = GameObject.Find(IntroRigName);
        introRig = rig != null ? rig.transform : null;
        sceneObjectB = GameObject.Find(SceneObjectBName);
        menuBackdrop = GameObject.Find(MenuBackdropName);
        reloading = false;
        GameObject refresherObject = GameObject.Find(RefresherName);
        SceneRefresher refresher = refresherObject != null ? refresherObject.GetComponent<SceneRefresher>() : null;
        if (refresher != null)
            refresher.Refresh();
        FindStateScreen(GameState.Menu, MenuScreenName);
        FindStateScreen(GameState.Screen6, MenuScreenName);
        FindStateScreen(GameState.Screen12, MenuScreenName);
        FindStateScreen(GameState.RunOver, RunOverScreenName);
        FindStateScreen(GameState.MissionReview, MissionReviewScreenName);
        FindStateScreen(GameState.Results, ResultsScreenName);
        FindStateScreen(GameState.Playing, PlayScreenName);
        FindStateScreen(GameState.Paused, PausedScreenName);
    }

    // Fills a state's empty screen entry from the holder of that name. A screen that turns up while its
    // state is current (the menu after a reload has gone back to it) shows at once.
    private void FindStateScreen(GameState s, string screenName)
    {
        int i = (int)s;
        if (stateScreens == null || i >= stateScreens.Length || stateScreens[i] != null)
            return;
        GameObject found = GameObject.Find(screenName);
        PageHolder holder = found != null ? found.GetComponent<PageHolder>() : null;
        if (holder == null)
            return;
        stateScreens[i] = holder;
        if (state == s && holder.page != null)
            holder.page.Show(0F);
    }

    private void OnLevelWasLoaded(int level)
    {
        FindSceneObjects();
        levelLoaded = true;
    }

    private void Update()
    {
        if (state != GameState.Intro)
            return;
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial == null || !tutorial.ready)
            return;
        if (Input.GetMouseButtonUp(0) || Input.GetKeyUp(SkipKey))
            SkipIntro();
    }

    // Back from a call or another app, a run (riding, in the air, or counting in after a pause) comes
    // back paused, with the paused screen's way on, as the pause button leaves it.
    private void OnApplicationPause(bool paused)
    {
        if (paused || state != GameState.Playing)
            return;
        SetState(GameState.Paused);
    }

    private static bool RunOverBlocked()
    {
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial != null && tutorial.blockRunOver)
            return true;
#if VELTO_DEV_MENU
        DeveloperMenu developer = DeveloperMenu.Instance;
        if (developer != null && developer.levelDebugSwitch)
            return true;
#endif
        return false;
    }

    public void SetState(GameState next)
    {
        if (next == state)
        {
            Debug.LogWarning(SameStateWarning + state);
            return;
        }
        StateExitGuard guard = CurrentExitGuard();
        if (guard != null && !guard.Allows(next))
        {
            Debug.LogWarning(RefusedWarning + state + " -> " + next);
            return;
        }
        if (next == GameState.MissionReview)
        {
            MissionBoard board = MissionBoard.Instance;
            if (board == null || !board.HasNews())
                next = GameState.Results;
        }
        if (next == GameState.RunOver && RunOverBlocked())
            return;
        GameState previous = state;
        state = next;
        System.Console.WriteLine("GameState " + next);
        // The run's end comes at a ride step, which in a long frame may be later than a press the frame
        // saw; the other screens come at the frame's time, or as the game comes back.
        UICamera.NoteScreenChange(next == GameState.RunOver ? RideStepTime() : float.NegativeInfinity);
        HudController hud = HudController.Instance;
        if (hud != null)
        {
            // The menu and its variants share one screen, which stays up between them.
            PageHolder leaving = Entry(stateScreens, previous);
            PageHolder entering = Entry(stateScreens, next);
            // The screen left goes at once: fading out, it stood over the next screen or the run's
            // countdown coming in.
            if (leaving != null && leaving != entering)
                hud.FadeScreen(leaving, false, 0F, 0F);
            if (entering != null && entering != leaving)
                hud.FadeScreen(entering, true, -1F, 0F);
        }
        switch (next)
        {
            case GameState.Intro: EnterIntro(); break;
            case GameState.Menu: EnterMenu(previous); break;
            case GameState.Playing: EnterPlaying(previous); break;
            case GameState.Screen6: EnterScreen6(); break;
            case GameState.Screen12: RefreshMenu(); break;
            case GameState.RunOver: EnterRunOver(); break;
            case GameState.Results: EnterResults(); break;
            case GameState.Paused: EnterPaused(previous); break;
        }
    }

    // The touches' clock at the ride step the run's state changes at.
    private static float RideStepTime()
    {
        double at = RideController.StepHoldingNow();
        double now = Time.timeAsDouble;
        if (double.IsInfinity(at) || Time.timeScale <= 0F || at > now)
            return Time.unscaledTime;
        return (float)(Time.unscaledTimeAsDouble - (now - at) / Time.timeScale);
    }

    private static bool SoundOn()
    {
        GameDirector director = GameDirector.Instance;
        return director != null && director.soundOn;
    }

    private void EnterIntro()
    {
        // The fly-in is what ends the intro: without it the menu comes at once.
        if (introRig == null)
        {
            Debug.LogWarning(NoIntroRigWarning);
            SetState(GameState.Menu);
            return;
        }
        GameCamera camera = GameCamera.Instance;
        introRig.position = introStart;
        TweenEngine.Move(introRig.gameObject, introEnd, introDuration)
            .SetEase(introEase)
            .SetOnDoneWithParam(OnIntroTweenDone, GameState.Menu);
        if (camera != null)
        {
            camera.transform.rotation = Quaternion.Euler(introTilt, 0F, 0F);
            TweenEngine.RotateTo(camera.gameObject, Vector3.zero, introDuration).SetEase(introEase);
        }
        SkyCycle fader = SkyCycle.Instance;
        if (fader != null)
            FadeLevel(fader, 0F, 1F, introDuration);
        if (SoundOn())
            AudioKitController.StartMusic(IntroMusicId, 1F);
    }

    // The screen fader's level, linearly.
    private static void FadeLevel(SkyCycle fader, float from, float to, float time)
    {
        TweenEngine.TweenValue(fader.gameObject, (System.Action<float>)fader.SetLevel, from, to, time).SetEase(1);
    }

    private void EnterMenu(GameState previous)
    {
        if (menuBackdrop != null)
            menuBackdrop.SetActive(false);
        ProfileStore store = ProfileStore.Instance;
        if (store != null)
            store.ShowUnreadNotice();
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.menuFlag = false;
        // Back from the split menu, which paused the game, or from the jump: the row lays out whole again.
        if (previous == GameState.Screen6)
            SetPaused(false);
        if (previous == GameState.Screen6 || previous == GameState.Screen12)
            RefreshMenu();
    }

    private void EnterPlaying(GameState previous)
    {
        if (gameplayBehaviour != null)
            gameplayBehaviour.enabled = true;
        if (previous != GameState.Menu)
            return;
        ShieldPowerUp.ArmRun();
        MagnetPowerUp.ArmRun();
        MissionBoard board = MissionBoard.Instance;
        if (board != null)
            board.ForgetLastRun();
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial != null && !tutorial.ready)
            tutorial.StartTutorial();
        GameWorld world = GameWorld.Instance;
        if (world != null && world.secondaryStartKeypoints != null)
            world.AppendKeypoints(ref world.secondaryStartKeypoints, false);
        ScoreMarkers markers = ScoreMarkers.Instance;
        if (markers != null)
            markers.ShowBest();
        StartCoroutine(IntroSequenceMethod);
        RunTracker tracker = RunTracker.InstanceIfExists;
        Player player = Player.Instance;
        if (player != null)
            player.boostWarningEnabled = tracker != null && tracker.profile != null && tracker.profile.ownStat05 == 1;
        if (tracker != null)
            tracker.StartSampling(RunClockStart());
        if (SoundOn())
            AudioKitController.EndMusic(1F);
        PlayHud menu = PlayHud.Instance;
        if (menu != null && menu.runLabel != null)
            menu.runLabel.text = "";
    }

    // The carousel lays itself out for the state: split beside its side panel in 6, on its jump page in 12.
    private static void RefreshMenu()
    {
        MenuCarousel carousel = MenuCarousel.Instance;
        if (carousel != null && carousel.gameObject.activeInHierarchy)
            carousel.Refresh();
    }

    private void EnterScreen6()
    {
        // The menu's hint points into the menu page, which the split menu lays out anew beside its panel.
        FirstRunHint hint = FirstRunHint.Instance;
        if (hint != null)
            hint.HideHintNow();
        RefreshMenu();
        SetPaused(true);
        GameCenterService reporter = GameCenterService.Instance;
        if (reporter != null)
            reporter.AppendLog(PauseLogText);
        ProfileStore store = ProfileStore.Instance;
        if (store != null)
            store.Log(PauseLogText);
        if (reporter != null)
            reporter.ReportGoalProgress();
    }

    private void EnterRunOver()
    {
        // The run ends here: its clock, distance and missions stop with it, not at the next load, so
        // the wait behind the run-over screen counts for nothing.
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null)
            tracker.EndRun();
        if (SoundOn())
            AudioKitController.EndMusic(2F);
        SetPaused(false);
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(RunOverSound, 1F, null, 0F);
        WorldObjectManager world = WorldObjectManager.Instance;
        if (world != null)
            world.ResetAll();
    }

    private static void EnterResults()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null)
            tracker.CommitRun();
    }

    private void EnterPaused(GameState previous)
    {
        if (previous == GameState.Playing)
            SetPaused(true);
        returnState = previous;
#if VELTO_DEV_MENU
        DeveloperMenu developer = DeveloperMenu.Instance;
        if (developer != null)
        {
            developer.enabled = true;
            developer.returnState = previous;
        }
#endif
    }

    public void SetPaused(bool paused)
    {
        this.paused = paused;
        GameDirector director = GameDirector.Instance;
        if (paused)
        {
            PlayHud menu = PlayHud.Instance;
            if (menu != null)
                menu.StopCountdown();
            if (director != null)
            {
                director.SetGameplaySoundsHeld(true);
                director.FadeMasterVolume(0.5F, 0.5F);
            }
            if (timeSlot != null)
                timeSlot.scale = 0F;
            return;
        }
        if (director != null)
        {
            director.SetGameplaySoundsHeld(false);
            director.FadeMasterVolume(1.0F, 0.5F);
        }
        if (timeSlot != null)
            timeSlot.scale = 1F;
    }

    // Resumes after a pause through the play HUD's countdown, which unpauses when it ends; without a
    // play HUD the game resumes at once.
    public void Resume()
    {
        PlayHud hud = PlayHud.Instance;
        if (hud != null)
            hud.ResumeWithCountdown();
        else
            SetPaused(false);
    }

    private float RealTime()
    {
        return realClock != null ? realClock() : Time.realtimeSinceStartup;
    }

    public void SkipIntro()
    {
        if (RealTime() < 2.0F || introSkipped)
            return;
        introSkipped = true;
        GameCamera camera = GameCamera.Instance;
        SkyCycle fader = SkyCycle.Instance;
        if (introRig != null)
            TweenEngine.Cancel(introRig.gameObject);
        if (camera != null)
            TweenEngine.Cancel(camera.gameObject);
        if (fader != null)
            TweenEngine.Cancel(fader.gameObject);
        if (introRig != null)
            TweenEngine.Move(introRig.gameObject, introEnd, skipDuration)
                .SetEase(2)
                .SetOnDoneWithParam(OnIntroTweenDone, GameState.Menu);
        if (camera != null)
            TweenEngine.RotateTo(camera.gameObject, Vector3.zero, skipDuration).SetEase(2);
        if (fader != null)
            FadeLevel(fader, fader.level, 1F, skipDuration);
    }

    public void OnIntroTweenDone(object parameter)
    {
        if (parameter is GameState)
            SetState((GameState)parameter);
    }

    // Restarts asked for, for the checks.
    public int restartRequests;

    // A reload under way when its load replaces this controller with the scene's own copy, which
    // then finishes it (a controller kept across loads finishes it itself).
    private static bool s_ReloadPending;
    private static float s_ReloadFadeTime;
    private static GameState s_ReloadNext;
    // The start's profile load and sign-in have run.
    private bool profileRequested;

    // Waits `delay` seconds of unscaled time, then switches.
    public IEnumerator SetStateAfterRealtimeDelay(GameState next, float delay)
    {
        delayedSwitches++;
        float end = Time.realtimeSinceStartup + delay;
        while (Time.realtimeSinceStartup < end)
            yield return null;
        SetState(next);
    }

    private static void SignIn()
    {
        GameCenterService reporter = GameCenterService.Instance;
        if (reporter != null)
            reporter.StartSignIn();
    }

    // A start's first two frames (the second is the first shown) go without the profile: its files
    // are read in the third, then the sign-in that reads it starts. The intro waits for both.
    public IEnumerator LoadProfileAfterFirstFrames(ProfileStore store)
    {
        yield return null;
        yield return null;
        if (store != null)
            store.StartAutomaticSync();
        // The character's look was restored from the profile as the scene started.
        CharacterAppearance appearance = CharacterAppearance.Instance;
        if (appearance != null)
            appearance.RestoreSelection();
        SignIn();
        profileRequested = true;
    }

    // The first state, once `delay` seconds have passed and the levels the first scene adds are in,
    // however long their frames take.
    public IEnumerator EnterIntroOnceLoaded(float delay)
    {
        float end = Time.realtimeSinceStartup + delay;
        while (Time.realtimeSinceStartup < end || LevelStack.Adding || !profileRequested)
            yield return null;
        SetState(GameState.Intro);
    }

    // The launch: 1.5 s of ride steps after the ride step that hears the frame's tap, the step after
    // the one that holds the tap's own time; where the frame has no touch (a key, a script), 1.5 s
    // after the step that holds the frame's time.
    private static double LaunchDueAt()
    {
        double tap;
        int steps = RideController.StepsIn(1.2 + 0.3);
        if (!Player.LatestTouchEventTime(out tap))
            return RideController.StepTimeAfter(Time.timeAsDouble, steps);
        return RideController.StepTimeAfter(tap, 1 + steps);
    }

    // When the run's clock starts: a frame of 1/60 s sees the play tap's end in the frame after the one
    // holding its begin, and starts the run there, at the ride step after the one holding the tap's own
    // time; so at any frame length (at 1/3 s the run's time came up to half a second short, and a frame
    // shorter than a step started it at its own time). A press that is no touch, at the frame's time.
    private static float RunClockStart()
    {
        double tap;
        if (!Player.LatestTouchEventTime(out tap))
            return Time.time;
        return (float)System.Math.Min(RideController.StepTimeAfter(tap, 1), Time.timeAsDouble);
    }

    public IEnumerator PlayerIntroSequence()
    {
        RoamingCritter.WakeAll();
        Player player = Player.Instance;
        RideController ride = player != null ? player.primaryController : null;
        if (ride != null)
            ride.startLocked = true;
        // One wait of 1.2 and 0.3 s, counted from the ride step that hears the play tap: one ride step
        // (1/60 s) after the tap's own time, as a 1/60 s frame hears it, whatever the frame time. The
        // frame that ends a first wait is past it, and a second wait from that frame put the launch up
        // to two frames late; a count from the frame that saw the tap put it up to a frame late at
        // other frame times. The launch comes at the ride step of the next frame's physics steps that
        // holds the count's end, as a 1/60 s frame would (the wait asks it again each frame it goes on),
        // else at the first frame that reaches it.
        double end = LaunchDueAt();
        while (Time.timeAsDouble < end && (player == null || !player.LaunchedAtRideStep))
        {
            if (player != null)
                player.LaunchNextFrameAt(end);
            yield return null;
        }
        if (player != null)
            player.Launch();
        else if (ride != null)
            ride.startLocked = false;
        GameCamera camera = GameCamera.Instance;
        if (camera != null)
            camera.BeginTransition(true, 2.0F, 0.0F);
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(RunStartSound, 1F, null, 0F);
    }

    public IEnumerator RestartLevel(float fadeTime, GameState next)
    {
        restartRequests++;
        RunTracker tracker = RunTracker.InstanceIfExists;
        GameCenterService reporter = GameCenterService.Instance;
        if (state == GameState.Results && reporter != null && tracker != null && tracker.profile != null &&
            tracker.profile.Stat49 == 0)
        {
            reporter.StartCoroutine(reporter.AskConsent());
            while (!reporter.consentPromptFinished)
                yield return null;
        }
        if (reloading)
            yield break;
        reloading = true;
        HudController hud = HudController.Instance;
        if (hud != null && !hud.blockers.Contains(gameObject))
            hud.blockers.Add(gameObject);
        StopCoroutine(IntroSequenceMethod);
        if (SoundOn())
            AudioKitController.EndMusic(fadeTime);
        SkyCycle fader = SkyCycle.Instance;
        if (fader != null)
            FadeLevel(fader, fader.level, 0F, fadeTime);
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.GatherPooledSounds();
        if (hud != null)
            hud.FadeOverlay(true, fadeTime, 0F);
        float end = RealTime() + fadeTime;
        while (RealTime() < end)
            yield return null;
        levelLoaded = false;
        s_ReloadFadeTime = fadeTime;
        s_ReloadNext = next;
        s_ReloadPending = true;
        Application.LoadLevelAsync(0);
        while (!levelLoaded)
            yield return null;
        s_ReloadPending = false;
        IEnumerator finish = FinishReload(fadeTime, next);
        while (finish.MoveNext())
            yield return finish.Current;
    }

    // The end of a reload, once the level has loaded: back through None to the menu, then to `next`.
    public IEnumerator FinishReload(float fadeTime, GameState next)
    {
        reloading = true;
        // The levels the first scene adds come in over the next frames.
        while (LevelStack.Adding)
            yield return null;
        HudController hud = HudController.Instance;
        if (hud != null && !hud.blockers.Contains(gameObject))
            hud.blockers.Add(gameObject);
        SetPaused(false);
        PageHolder screen = Entry(stateScreens, state);
        if (hud != null && screen != null)
            hud.FadeScreen(screen, false, 0F, 0F);
        // The menu comes without the fly-in: the reloaded rig would leave the camera where the scene
        // puts it, below the ground, so it goes where the fly-in ends.
        if (introRig != null)
            introRig.position = introEnd;
        state = GameState.None;
        SetState(GameState.Menu);
        if (next != GameState.Menu)
        {
            yield return null;
            SetState(next);
        }
        if (hud != null)
            hud.FadeOverlay(false, 1.0F, 0.3F);
        AudioKitController.StartMusic(MenuMusicId, 1F, 0F);
        SkyCycle fader = SkyCycle.Instance;
        if (fader != null)
            FadeLevel(fader, fader.level, 1F, fadeTime);
        if (hud != null)
            hud.blockers.Remove(gameObject);
        reloading = false;
    }
}
