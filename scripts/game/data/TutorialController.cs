using System.Collections;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// The first-run tutorial: a sequence of steps, each adding its ground and asking for its missions.
// While it runs the run cannot end; a failed step puts the player back at its start.
public class TutorialController : SceneSingleton<TutorialController>
{
    public const string EffectName = "tutorial";
    public const float KeypointRespawnOffset = 5F;
    public const string StepLine = "Tutorial step ";
    public const string DoneLine = "Tutorial done";

    public TutorialStep[] steps = new TutorialStep[0];
    public PopupContent messagePanel;
    public PopupContent restartMessage;
    public EffectRegistry effects;
    public UIWidget hintWidget;
    public string restartTitleKey = "tutorial_restart_title";
    public string restartTextKeyA = "tutorial_restart_text_a";
    public string restartFirstButtonKeyA = "tutorial_restart_yes_a";
    public string restartTextKeyB = "tutorial_restart_text_b";
    public string restartFirstButtonKeyB = "tutorial_restart_yes_b";
    public string restartSecondButtonKey = "tutorial_restart_no";
    public PopupPanel currentPopup;
    private PopupPanel m_Message;
    private PopupContent m_MessageContent;
    public bool ready;
    public bool blockRunOver;
    public int stepIndex;
    public bool touchRestricted;
    // Starts asked for, for the flow checks.
    public int startRequests;

    public TutorialStep CurrentStep()
    {
        return steps != null && stepIndex >= 0 && stepIndex < steps.Length ? steps[stepIndex] : null;
    }

    private void Subscribe()
    {
        Unsubscribe();
        Player.LandingResolved += OnLanding;
        LevelController.PickupCollected += OnPickup;
    }

    private void Unsubscribe()
    {
        Player.LandingResolved -= OnLanding;
        LevelController.PickupCollected -= OnPickup;
    }

    // The profile may have been applied before this level came in (or kept over a reload): a finished
    // tutorial does not start again.
    private void Start()
    {
        ProfileStore store = ProfileStore.Instance;
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (store != null && store.loaded && tracker != null && tracker.profile != null)
            ready = tracker.profile.Stat44 == 1;
    }

    public void StartTutorial()
    {
        startRequests++;
        blockRunOver = true;
        SkyCycle sky = SkyCycle.Instance;
        if (sky != null)
        {
            sky.weatherTimer = 0F;
            sky.weatherDuration = 10000F;
            if (sky.timeOfDay < 270F || sky.timeOfDay > 300F)
                sky.timeOfDay = Mathf.Clamp(sky.timeOfDay, 270F, 300F);
        }
        Subscribe();
        foreach (TutorialStep step in steps)
            if (step != null)
                step.Reset();
        stepIndex = 0;
        TutorialStep first = CurrentStep();
        if (first != null)
            BeginStep(first);
        if (effects != null)
            effects.TriggerByName(EffectName);
        if (hintWidget != null)
            UIAlphaTween.Begin(hintWidget.gameObject, 0F, 0F);
        if (effects != null)
            effects.gameObject.SetActive(false);
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones != null)
            zones.zonesEnabled = false;
    }

    // Each step's start (and a step begun again) is a log line: "Tutorial step N" from 1.
    private void BeginStep(TutorialStep step)
    {
        System.Console.WriteLine(StepLine + (stepIndex + 1));
        step.Begin();
    }

    // The run proper starts at the last step's end: its ground and its distance are laid out from
    // there, not from wherever the rider got to in the frame the step's end was seen, which a longer
    // frame puts farther on.
    public void EndTutorial(float runStartX)
    {
        System.Console.WriteLine(DoneLine);
        SkyCycle sky = SkyCycle.Instance;
        if (sky != null)
        {
            sky.weatherTimer = 0F;
            sky.weatherDuration = sky.weatherDurationRange.GetValue();
        }
        ready = true;
        blockRunOver = false;
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null && tracker.profile != null)
            tracker.profile.ownStat44 = 1;
        Player player = Player.Instance;
        float x = runStartX;
        GameWorld world = GameWorld.Instance;
        if (world != null)
        {
            world.levelStartX = x;
            world.InitMarkers(x);
        }
        if (tracker != null && tracker.run != null)
            tracker.run.distance = 0;
        WorldObjectManager objects = WorldObjectManager.Instance;
        if (objects != null && objects.objects != null)
        {
            foreach (WorldObject entry in objects.objects)
            {
                if (entry == null || !entry.flag || entry.target == null)
                    continue;
                Vector3 p = entry.target.transform.position;
                entry.target.transform.position = new Vector3(p.x + x, p.y, p.z);
            }
        }
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.StartRunMusic();
        if (effects != null)
        {
            effects.gameObject.SetActive(true);
            effects.TriggerByName(EffectName);
        }
        Unsubscribe();
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones != null)
            zones.zonesEnabled = true;
        touchRestricted = false;
        // A rider that crashed while the tutorial held the run's end (its missions already done) ends
        // the run now, as that crash would have after the tutorial; left lying, the run would never end.
        if (player != null && player.state == PlayerState.Crashed && !player.respawning)
        {
            GameStateController game = GameStateController.Instance;
            if (game != null && game.state == GameState.Playing)
            {
                game.SetState(GameState.RunOver);
                if (game.state == GameState.RunOver)
                    RideController.ShowRunOverPanel();
            }
        }
    }

    // One tutorial message at a time: a new one takes the place of one still up.
    public PopupPanel ShowMessage(PopupContent content)
    {
        PopupPool pool = PopupPool.Instance;
        if (pool == null || content == null)
            return null;
        CloseMessage();
        PopupPanel panel = pool.ShowPooled(content, false);
        m_Message = panel;
        m_MessageContent = content;
        return panel;
    }

    // The message up now goes at once, its chain ending there.
    public void CloseMessage()
    {
        PopupPanel panel = m_Message;
        m_Message = null;
        // A panel the pool has given to another popup since is not this message.
        if (panel != null && panel.shown && panel.content == m_MessageContent)
            panel.HideNow();
        m_MessageContent = null;
    }

    public bool MessageShown()
    {
        return m_Message != null && m_Message.shown && m_Message.content == m_MessageContent;
    }

    // The messages belong to the run: once it is over none stays over its screens.
    private void Update()
    {
        if (m_Message == null)
            return;
        GameStateController game = GameStateController.Instance;
        if (game != null && game.state != GameState.Playing && game.state != GameState.Paused)
            CloseMessage();
    }

    public void ClearTouchRestriction()
    {
        touchRestricted = false;
    }

    public void ConfirmRestart()
    {
        StartCoroutine(ConfirmRestartRoutine());
    }

    public void OnLevelWasLoaded(int level)
    {
        Unsubscribe();
        StopAllCoroutines();
    }

    public void OnDestroy()
    {
        Unsubscribe();
    }

    // Run by the ground generator every frame while the tutorial runs, and at each ride step run from a
    // physics step (GameWorld.GenerateAtRideStep).
    public void CheckStep()
    {
        TutorialStep step = CurrentStep();
        if (step == null)
            return;
        foreach (TutorialItem item in step.items)
            if (item != null)
                item.CheckTrigger();
        Player player = Player.Instance;
        GameCamera view = GameCamera.Instance;
        if (view != null && view.NearViewEdgeNow() >= step.endPoint.x)
        {
            if (Mission.AllCompleted(step.missions, true))
            {
                stepIndex++;
                TutorialStep next = CurrentStep();
                if (next != null)
                    BeginStep(next);
                else
                    EndTutorial(step.endPoint.x);
                return;
            }
            if (step.beginCount == 1)
                BeginStep(step);
            else if (player != null)
                player.Respawn(step.startPoint);
        }
        if (player == null || player.state != PlayerState.Crashed || !player.overPit)
            return;
        if (step.beginCount == 0)
        {
            player.Respawn(step.startPoint);
        }
        else if (step.beginCount == 1)
        {
            int index = GameWorld.FindKeypointIndex(player.transform.position.x);
            if (index < 0 || GameWorld.track == null)
                return;
            Vector2 end = GameWorld.track.keypoints[index].end;
            player.Respawn(new Vector3(end.x + KeypointRespawnOffset, end.y, 0F));
        }
    }

    private static bool IsOpenSequence(Mission mission)
    {
        return mission != null && !mission.completed && mission.type == MissionType.Sequence;
    }

    public void OnPickup(int index)
    {
        TutorialStep step = CurrentStep();
        if (step == null)
            return;
        foreach (Mission mission in step.missions ?? new Mission[0])
            if (IsOpenSequence(mission))
                mission.OnPickup(index);
        foreach (TutorialItem item in step.items)
            if (item != null && item.kind == 3 && IsOpenSequence(item.mission))
                item.mission.OnPickup(index);
    }

    public void OnLanding(bool success)
    {
        TutorialStep step = CurrentStep();
        if (step == null)
            return;
        foreach (Mission mission in step.missions ?? new Mission[0])
        {
            if (!IsOpenSequence(mission))
                continue;
            mission.OnEvent(success, 0, 0);
            if (!success)
                mission.Reset();
        }
        foreach (TutorialItem item in step.items)
            if (item != null && item.kind == 3 && IsOpenSequence(item.mission))
                item.mission.OnEvent(success, 0, 0);
        if (success || step.beginCount != 1)
            return;
        if (currentPopup != null && currentPopup.gameObject.activeInHierarchy)
            return;
        currentPopup = ShowMessage(restartMessage);
    }

    public IEnumerator ConfirmRestartRoutine()
    {
        DialogManager dialog = DialogManager.Instance;
        if (dialog == null)
            yield break;
        GameStateController controller = GameStateController.Instance;
        bool fromScreen12 = controller != null && controller.state == GameState.Screen12;
        dialog.Configure(2, LocalizationTable.Get(restartTitleKey),
                         LocalizationTable.Get(fromScreen12 ? restartTextKeyA : restartTextKeyB),
                         LocalizationTable.Get(fromScreen12 ? restartFirstButtonKeyA : restartFirstButtonKeyB),
                         LocalizationTable.Get(restartSecondButtonKey));
        while (!dialog.answered)
            yield return null;
        if (dialog.choice)
        {
            ready = false;
            CharacterAppearance appearance = CharacterAppearance.Instance;
            if (appearance != null)
                appearance.Reapply(false);
            RunTracker tracker = RunTracker.InstanceIfExists;
            if (tracker != null && tracker.profile != null)
                tracker.profile.ownStat71 = 0;
            if (controller != null)
            {
                if (fromScreen12)
                    controller.SetState(GameState.Menu);
                else
                    controller.StartCoroutine(controller.RestartLevel(0.5F, GameState.Menu));
            }
        }
        dialog.SetShown(false);
    }
}
