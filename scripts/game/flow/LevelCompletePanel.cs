using System.Collections;
using VeltoEngine;

[System.Serializable]
public class GoalRowView
{
    public GameObject root;
    public Transform rowTransform;
    public UITextLabel label;
    public EffectRegistry effects;
    public Transform tick;
    public Transform secondTick;
    [System.NonSerialized] public Vector3 savedPosition;
}

[System.Serializable]
public class StarSlotView
{
    public GameObject root;
    public Transform slotTransform;
    public UIWidget widget;
    public EffectRegistry effects;
    // A star drawn by a sprite renderer rather than an interface widget takes the widget's colour.
    public SpriteRenderer sprite;
    [System.NonSerialized] public Vector3 savedPosition;
}

[System.Serializable]
public class TitleView
{
    public GameObject root;
    public Transform viewTransform;
    public UITextLabel label;
    [System.NonSerialized] public Vector3 savedPosition;
}

[System.Serializable]
public class RewardView
{
    public GameObject root;
    public Transform viewTransform;
    public UIAtlasSprite sprite;
    public UITextLabel nameLabel;
    [System.NonSerialized] public Vector3 savedPosition;
}

[System.Serializable]
public class ContinueButtonView
{
    public GameObject root;
    public UIStateTint tint;
}

// The end of a level: ticks the goals met in this run, awards their stars, reveals the character the
// level unlocks and waits for the player to go on.
public class LevelCompletePanel : MonoBehaviour
{
    public const string CelebrationRoutine = "Celebrate";
    public const string TickStep = "tick";
    public const string CompleteSequence = "complete";
    public const string RevealSequence = "reveal";
    public const string RevealEndSequence = "reveal_end";
    public const string ExitSequence = "exit";
    public const string AllDoneKey = "level_all_done";
    public const string TitleKey = "level_title";

    public GoalRowView[] goalRows = { new GoalRowView(), new GoalRowView(), new GoalRowView() };
    public StarSlotView[] starSlots = { new StarSlotView(), new StarSlotView(), new StarSlotView() };
    public TitleView levelTitle = new TitleView();
    public TitleView levelNumberBadge = new TitleView();
    public RewardView rewardView = new RewardView();
    public UITextLabel rewardDescription;
    public UITextLabel rewardHeadline;
    public string headlineKeyKindA = "reward_headline";
    public string headlineKeyKindB = "reward_headline_b";
    public ContinueButtonView continueButton = new ContinueButtonView();
    public PageHolder pageHolder;
    public string finishSound = "level_list_done";
    public float staggerStep = 0.1F;
    // Set on a screen's panel: showing the screen starts the celebration.
    public bool celebrateOnShow;

    [System.NonSerialized] public bool continuePressed;
    [System.NonSerialized] public int completedGoals;
    [System.NonSerialized] public int rewardIndex = -1;

    private static readonly Color Strong = new Color(0F, 0F, 0F, 0.8F);
    private static readonly Color Faint = new Color(0F, 0F, 0F, 0.2F);

    private void Awake()
    {
        SavePositions();
    }

    private void OnEnable()
    {
        RestorePositions();
        Refresh();
        StopCoroutine(CelebrationRoutine);
        if (celebrateOnShow)
            StartCoroutine(CelebrationRoutine);
    }

    public void SavePositions()
    {
        foreach (GoalRowView row in goalRows)
            if (row != null && row.rowTransform != null)
                row.savedPosition = row.rowTransform.localPosition;
        foreach (StarSlotView star in starSlots)
            if (star != null && star.slotTransform != null)
                star.savedPosition = star.slotTransform.localPosition;
        if (levelTitle.viewTransform != null)
            levelTitle.savedPosition = levelTitle.viewTransform.localPosition;
        if (levelNumberBadge.viewTransform != null)
            levelNumberBadge.savedPosition = levelNumberBadge.viewTransform.localPosition;
    }

    public void RestorePositions()
    {
        foreach (GoalRowView row in goalRows)
            if (row != null && row.rowTransform != null)
                row.rowTransform.localPosition = row.savedPosition;
        foreach (StarSlotView star in starSlots)
            if (star != null && star.slotTransform != null)
                star.slotTransform.localPosition = star.savedPosition;
        if (levelTitle.viewTransform != null)
            levelTitle.viewTransform.localPosition = levelTitle.savedPosition;
        if (levelNumberBadge.viewTransform != null)
            levelNumberBadge.viewTransform.localPosition = levelNumberBadge.savedPosition;
        if (rewardView.root != null)
            rewardView.root.SetActive(false);
    }

    // Goal i of the current level, or none where the level has fewer goals.
    public static Mission GoalAt(MissionBoard board, int i)
    {
        MissionSet set = board != null ? board.CurrentSet() : null;
        if (set == null || set.missions == null || i < 0 || i >= set.missions.Length)
            return null;
        return set.missions[i];
    }

    // Refreshes asked for, for the checks.
    public int refreshCount;

    public void Refresh()
    {
        refreshCount++;
        completedGoals = 0;
        MissionBoard board = MissionBoard.Instance;
        bool finished = board == null || board.AllSetsDone();
        for (int i = 0; i < goalRows.Length; i++)
        {
            GoalRowView row = goalRows[i];
            if (row == null)
                continue;
            Mission goal = finished ? null : GoalAt(board, i);
            bool ticked = goal != null && goal.acknowledged;
            if (ticked)
                completedGoals += 1;
            SetScale(row.tick, ticked ? Vector3.one : new Vector3(0F, 1F, 1F));
            SetScale(row.secondTick, ticked ? Vector3.one : Vector3.zero);
            if (row.label == null)
                continue;
            row.label.color = ticked ? Faint : Strong;
            if (finished)
                row.label.text = i == 1 ? LocalizationTable.Get(AllDoneKey) : "";
            else
                row.label.text = goal != null ? goal.ToString() : "";
        }
        int index = board != null ? board.cursor : 0;
        if (levelNumberBadge.root != null)
            levelNumberBadge.root.SetActive(index != 0);
        if (levelTitle.label != null)
            levelTitle.label.text = string.Format(LocalizationTable.Get(TitleKey), index + 1);
        for (int j = 0; j < starSlots.Length; j++)
        {
            StarSlotView star = starSlots[j];
            if (star == null)
                continue;
            if (star.root != null)
                star.root.SetActive(!finished);
            if (finished)
                continue;
            Color colour = j < completedGoals ? Strong : Faint;
            if (star.widget != null)
                star.widget.color = colour;
            if (star.sprite != null)
                star.sprite.color = colour;
        }
    }

    private static void SetScale(Transform t, Vector3 scale)
    {
        if (t != null)
            t.localScale = scale;
    }

    public void SetContinueButton(bool on, float d)
    {
        UIStateTint tint = continueButton.tint;
        if (tint != null)
            tint.enabled = on;
        if (continueButton.root != null)
            UIAlphaTween.Begin(continueButton.root, d, on ? 0.8F : 0F);
        if (on && tint != null)
        {
            tint.defaultColor = Strong;
            tint.highlightedColor = new Color(0F, 0F, 0F, 0.5F);
            tint.heldColor = Strong;
        }
    }

    public void OnContinue()
    {
        continuePressed = true;
    }

    public void OnUseReward()
    {
        continuePressed = true;
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker != null && tracker.profile != null)
            tracker.profile.Stat71 = rewardIndex;
    }

    // Sets the step going after `delay`; gives the time until it ends.
    private static float TriggerTick(EffectRegistry effects, float delay)
    {
        EffectStep step = effects != null ? effects.Find(TickStep) : null;
        if (step == null)
            return 0F;
        step.delay = delay;
        step.Trigger();
        return step.duration + step.delay;
    }

    private float PlaySequence(string name)
    {
        EffectSequence sequence = pageHolder != null ? pageHolder.FindSequence(name) : null;
        if (sequence == null)
            return 0F;
        sequence.Play();
        return sequence.TotalDuration();
    }

    public IEnumerator Celebrate()
    {
        SetContinueButton(false, 0F);
        float until = ScreenClock.GameTime + 1F;
        while (ScreenClock.GameTime < until)
            yield return null;
        MissionBoard board = MissionBoard.Instance;
        int newly = 0;
        float wait = 0F;
        for (int i = 0; i < goalRows.Length; i++)
        {
            Mission goal = GoalAt(board, i);
            if (goal == null || !goal.completed || goal.acknowledged)
                continue;
            goal.acknowledged = true;
            if (goalRows[i] != null)
                wait = Mathf.Max(wait, TriggerTick(goalRows[i].effects, staggerStep * i));
            newly += 1;
        }
        for (int j = completedGoals; j < completedGoals + newly && j < starSlots.Length; j++)
        {
            if (starSlots[j] != null)
                wait = Mathf.Max(wait, TriggerTick(starSlots[j].effects, staggerStep * (j - completedGoals)));
        }
        until = ScreenClock.GameTime + wait;
        while (ScreenClock.GameTime < until)
            yield return null;
        wait = 0.5F;
        if (board != null && board.CurrentSet() != null && Mission.AllCompleted(board.CurrentSet().missions, false) && pageHolder != null)
            wait += PlaySequence(CompleteSequence);
        if (board != null)
            board.AdvanceIfSetDone();
        until = ScreenClock.GameTime + wait;
        while (ScreenClock.GameTime < until)
            yield return null;
        rewardIndex = FindReward(board);
        if (rewardIndex >= 0)
        {
            TuningRecord record = CharacterAppearance.Instance.views[rewardIndex].catalog;
            if (rewardHeadline != null)
                rewardHeadline.text = LocalizationTable.Get(headlineKeyKindA);
            if (rewardView.nameLabel != null)
            {
                rewardView.nameLabel.parseMarkup = false;
                rewardView.nameLabel.text = record.displayName;
            }
            if (rewardDescription != null)
                rewardDescription.text = LocalizationTable.Get(record.descriptionKey);
            if (rewardView.sprite != null)
                rewardView.sprite.spriteName = record.portraitSprite;
            if (rewardView.root != null)
                rewardView.root.SetActive(true);
            until = ScreenClock.GameTime + PlaySequence(RevealSequence);
            while (ScreenClock.GameTime < until)
                yield return null;
            GameCenterService service = GameCenterService.Instance;
            if (service != null)
                service.ReportAchievement(record.achievementId, 100);
            SetContinueButton(true, 0.3F);
            continuePressed = false;
            while (!continuePressed)
                yield return null;
            SetContinueButton(false, 0.3F);
            until = ScreenClock.GameTime + PlaySequence(RevealEndSequence);
            while (ScreenClock.GameTime < until)
                yield return null;
        }
        until = ScreenClock.GameTime + PlaySequence(ExitSequence);
        while (ScreenClock.GameTime < until)
            yield return null;
        if (board == null || board.AllSetsDone())
        {
            GameDirector director = GameDirector.Instance;
            if (director != null)
                director.PlaySound(finishSound, 1F, null, 0F);
            if (board != null && board.useStarterSets == 1)
                board.ConfirmResetProgress();
        }
        SetContinueButton(true, 0.3F);
        continuePressed = false;
        while (!continuePressed)
            yield return null;
        GameStateController states = GameStateController.Instance;
        if (states != null)
            states.SetState(GameState.Results);
    }

    // The first character whose unlock level is the level just played.
    public static int FindReward(MissionBoard board)
    {
        CharacterAppearance characters = CharacterAppearance.Instance;
        if (characters == null || characters.views == null || board == null)
            return -1;
        for (int i = 0; i < characters.views.Length; i++)
        {
            ModeSwitch view = characters.views[i];
            if (view != null && view.catalog != null && FirstRunHint.UnlockLevel(view.catalog, board) == board.cursor + 1)
                return i;
        }
        return -1;
    }
}
