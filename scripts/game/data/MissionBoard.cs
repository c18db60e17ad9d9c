using System.Collections;
using VeltoEngine;

// The player's missions: sets of up to three completed set by set, from the standard list or, for a new
// player, the starter list. Feeds the current set the run's events, checks it during a run, keeps its
// progress in the profile and shows the completion banner.
public class MissionBoard : SceneSingleton<MissionBoard>
{
    public const string NoMissionError = "MissionBoard: no manual mission can be completed as ";
    public const string BannerFormat = "{0}";
    public const string BannerSound = "mission_banner";
    public const string ResetTitleKey = "missions_reset_title";
    public const string ResetTextKey = "missions_reset_text";
    public const string ResetYesKey = "missions_reset_yes";
    public const string ResetNoKey = "missions_reset_no";
    public const int StarterCurrency = 10000;

    public MissionSet[] standardSets = new MissionSet[0];
    public MissionSet[] starterSets = new MissionSet[0];
    public GameObject banner;
    public UIPositionTween bannerTween;
    public bool starterEnabled;
    public int useStarterSets;
    public int cursor;
    public float checkInterval = 0.5F;
    public float bannerMoveTime = 0.5F;
    public float bannerHoldTime = 1F;
    public Vector2 bannerOffsets = new Vector2(-40F, 30F);
    public bool bannerBusy;
    public int currentCount;

    public MissionSet[] ActiveSets()
    {
        return useStarterSets == 1 ? starterSets : standardSets;
    }

    public bool AllSetsDone()
    {
        MissionSet[] sets = ActiveSets();
        return sets == null || cursor >= sets.Length;
    }

    public MissionSet CurrentSet()
    {
        return AllSetsDone() || cursor < 0 ? null : ActiveSets()[cursor];
    }

    private Mission[] CurrentMissions()
    {
        MissionSet set = CurrentSet();
        return set != null && set.missions != null ? set.missions : new Mission[0];
    }

    public int ProgressValue()
    {
        int value = 3 * cursor;
        if (AllSetsDone())
            return value;
        foreach (Mission mission in CurrentMissions())
            if (mission != null && mission.completed)
                value++;
        return value;
    }

    public bool HasNews()
    {
        if (AllSetsDone())
            return false;
        bool all = true;
        foreach (Mission mission in CurrentMissions())
        {
            if (mission == null)
                continue;
            if (mission.completed && !mission.acknowledged)
                return true;
            if (!mission.completed)
                all = false;
        }
        return all;
    }

    public void ActivateCurrentSet()
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
        {
            if (mission == null)
                continue;
            mission.notify = true;
            if (!mission.completed)
                mission.Reset();
            if (mission.type == MissionType.Manual)
                mission.completed = true;
        }
    }

    // A new run: the goals show its own progress, not the previous run's.
    public void ForgetLastRun()
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
            if (mission != null)
                mission.lastRunPercent = 0;
    }

    public void CompleteNamed(string id)
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
        {
            if (mission != null && string.Equals(mission.title, id, System.StringComparison.Ordinal) &&
                mission.type == MissionType.Manual && mission.RequirementsMet())
            {
                mission.Complete();
                return;
            }
        }
        Debug.LogError(NoMissionError + id);
    }

    public bool AdvanceIfSetDone()
    {
        // Past the last set (or without any) the cursor stays.
        MissionSet set = CurrentSet();
        if (set == null || !Mission.AllCompleted(set.missions, false))
            return false;
        cursor++;
        return true;
    }

    private static StatProfile Profile()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.profile : null;
    }

    public void SaveToProfile()
    {
        StatProfile profile = Profile();
        if (profile == null)
            return;
        profile.Progress = cursor;
        Mission[] missions = AllSetsDone() ? new Mission[0] : CurrentMissions();
        int[] slots = new int[3];
        for (int i = 0; i < 3; i++)
        {
            Mission mission = i < missions.Length ? missions[i] : null;
            if (mission == null)
                slots[i] = 0;
            else if (mission.completed)
                slots[i] = mission.acknowledged ? -2 : -1;
            else
                slots[i] = mission.progress > 0 ? mission.progress : 0;
        }
        profile.ProgressSlot1 = slots[0];
        profile.ProgressSlot2 = slots[1];
        profile.ProgressSlot3 = slots[2];
    }

    public void LoadFromProfile()
    {
        StatProfile profile = Profile();
        if (profile == null)
            return;
        useStarterSets = starterEnabled && profile.Stat73 == 0 ? 1 : 0;
        if (useStarterSets == 1 && profile.Currency < StarterCurrency)
            profile.Currency = StarterCurrency;
        cursor = profile.Progress;
        if (!AllSetsDone())
        {
            Mission[] missions = CurrentMissions();
            for (int i = 0; i < missions.Length; i++)
            {
                Mission mission = missions[i];
                if (mission == null)
                    continue;
                int v = i == 0 ? profile.ProgressSlot1 : i == 1 ? profile.ProgressSlot2 : i == 2 ? profile.ProgressSlot3 : 0;
                if (v == -2)
                {
                    mission.completed = true;
                    mission.acknowledged = true;
                }
                else if (v == -1)
                {
                    mission.completed = true;
                }
                else
                {
                    mission.progress = v;
                }
            }
        }
        ActivateCurrentSet();
    }

    public new void OnEnable()
    {
        base.OnEnable();
        LevelController.PickupCollected += OnPickup;
        LevelController.ChainChanged += OnChain;
    }

    public void OnDisable()
    {
        LevelController.PickupCollected -= OnPickup;
        LevelController.ChainChanged -= OnChain;
    }

    // Scheduled once the scene runs, on the ride's steps (StepCall); the check itself skips every state
    // but a run, the run over included: a mission is met by the ride, never by the wait behind its end.
    public void Start()
    {
        if (m_Checks == null)
            m_Checks = new StepCall(this, CheckMissions);
        if (!m_Checks.IsSet)
            m_Checks.Set(checkInterval, checkInterval);
    }

    private StepCall m_Checks;

    public void CheckMissions()
    {
        GameStateController controller = GameStateController.Instance;
        if (controller == null || controller.state != GameState.Playing || AllSetsDone())
            return;
        StepProbe.Note("missions", 0F);
        foreach (Mission mission in CurrentMissions())
            if (mission != null && !mission.completed)
                mission.Update();
    }

    // The run's end: the goals take the run's last figures, which the checks every interval may not have
    // seen (a tutorial's end starting the distance again just before a fall, the last second's riding),
    // so the results' rows count the run as the run counts itself.
    public void CheckAtRunEnd()
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
            if (mission != null && !mission.completed)
                mission.Update();
    }

    public void OnPickup(int index)
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
            if (mission != null && !mission.completed && mission.type == MissionType.Sequence)
                mission.OnPickup(index);
    }

    public void OnChain(bool banked, int multiplier, int total)
    {
        if (AllSetsDone())
            return;
        foreach (Mission mission in CurrentMissions())
            if (mission != null && !mission.completed && mission.type == MissionType.Sequence)
                mission.OnEvent(banked, multiplier, total);
    }

    public void ShowBanner(string text)
    {
        StartCoroutine(ShowBannerRoutine(text));
    }

    public void ConfirmResetProgress()
    {
        StartCoroutine(ConfirmResetProgressRoutine());
    }

    public IEnumerator ShowBannerRoutine(string text)
    {
        while (bannerBusy)
            yield return null;
        bannerBusy = true;
        UITextLabel label = banner != null ? (UITextLabel)banner.GetComponentInChildren(typeof(UITextLabel)) : null;
        if (label != null)
            label.text = string.Format(BannerFormat, text);
        if (banner != null)
        {
            bannerTween = UIPositionTween.Begin(banner, bannerMoveTime, Vector3.up * bannerOffsets.y);
            bannerTween.method = UITweenMethod.EaseOut;
            bannerTween.delay = 0F;
        }
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(BannerSound, 1F, null, 0F);
        float end = Time.unscaledTime + bannerMoveTime;
        while (end >= Time.unscaledTime)
            yield return null;
        if (banner != null)
        {
            bannerTween = UIPositionTween.Begin(banner, bannerMoveTime, Vector3.up * bannerOffsets.x);
            bannerTween.method = UITweenMethod.EaseIn;
            bannerTween.delay = bannerHoldTime;
        }
        end = Time.unscaledTime + bannerHoldTime + bannerMoveTime;
        while (end >= Time.unscaledTime)
            yield return null;
        bannerBusy = false;
    }

    public IEnumerator ConfirmResetProgressRoutine()
    {
        DialogManager dialog = DialogManager.Instance;
        if (dialog == null)
            yield break;
        dialog.Configure(2, LocalizationTable.Get(ResetTitleKey), LocalizationTable.Get(ResetTextKey),
                         LocalizationTable.Get(ResetYesKey), LocalizationTable.Get(ResetNoKey));
        while (!dialog.answered)
            yield return null;
        if (dialog.choice)
        {
            useStarterSets = 0;
            cursor = 0;
            RefreshMissionPages();
            CharacterAppearance appearance = CharacterAppearance.Instance;
            if (appearance != null)
                appearance.Reapply(false);
            StatProfile profile = Profile();
            if (profile != null)
            {
                profile.Stat71 = 0;
                profile.Stat73 = 1;
            }
        }
        dialog.SetShown(false);
    }

    private static void RefreshMissionPages()
    {
        LevelCompletePanel results = (LevelCompletePanel)FindObjectOfType(typeof(LevelCompletePanel));
        if (results != null && results.gameObject.activeInHierarchy)
            results.Refresh();
        GoalList goals = (GoalList)FindObjectOfType(typeof(GoalList));
        if (goals != null && goals.gameObject.activeInHierarchy)
            goals.Refresh();
    }
}
