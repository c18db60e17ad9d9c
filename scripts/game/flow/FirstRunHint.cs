using VeltoEngine;

// Shows the objects of a ready tutorial and, once per profile, pops up a hint on the menu.
public class FirstRunHint : SceneSingleton<FirstRunHint>
{
    public const float HintDelay = 1.5F;

    public GameObject[] readyObjects = new GameObject[0];
    public GameObject rewardObject;
    public PopupContent hintContent;
    public bool hintEnabled;
    [System.NonSerialized] public PopupPanel hintPanel;
    [System.NonSerialized] public bool hidePending;

    private new void OnEnable()
    {
        base.OnEnable();
        TutorialController options = TutorialController.Instance;
        bool ready = options != null && options.ready;
        if (readyObjects != null)
        {
            foreach (GameObject o in readyObjects)
            {
                if (o != null)
                    o.SetActive(ready);
            }
        }
        bool unlocked = ready && SecondCharacterUnlocked();
        if (rewardObject != null)
            rewardObject.SetActive(unlocked);
        StatProfile profile = Profile();
        if (hintEnabled && unlocked && profile != null && profile.Stat72 == 0)
            Invoke("ShowHint", HintDelay);
    }

    private void OnDisable()
    {
        CancelInvoke();
        HideHint();
    }

    // The hint points into the page it came up on: it goes when that page moves away (once its
    // popping up has ended, as a popup scaling in cannot hide).
    public void HideHint()
    {
        hidePending = hintPanel != null;
        TryHide();
    }

    // Down at once, for a screen that pauses the game (the split menu), where a popup cannot scale out.
    public void HideHintNow()
    {
        hidePending = false;
        if (hintPanel != null && hintPanel.shown)
            hintPanel.HideNow();
        hintPanel = null;
    }

    private void Update()
    {
        if (hidePending)
            TryHide();
    }

    private void TryHide()
    {
        if (hintPanel == null || !hintPanel.shown)
        {
            hintPanel = null;
            hidePending = false;
            return;
        }
        if (hintPanel.tweening || Time.timeScale == 0F)
            return;
        hintPanel.Hide(true);
        hintPanel = null;
        hidePending = false;
    }

    public void ShowHint()
    {
        GameStateController states = GameStateController.Instance;
        if (states == null || states.state != GameState.Menu)
            return;
        // The hint points into the menu page: over another page it waits for the next time the menu
        // comes up.
        MenuCarousel carousel = MenuCarousel.Instance;
        if (carousel != null && !carousel.OnMenuPage())
            return;
        StatProfile profile = Profile();
        if (profile != null)
            profile.Stat72 = 1;
        PopupPool popups = PopupPool.Instance;
        if (popups != null && hintContent != null)
            hintPanel = popups.ShowPooled(hintContent, false);
    }

    private static StatProfile Profile()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.profile : null;
    }

    private static bool SecondCharacterUnlocked()
    {
        CharacterAppearance characters = CharacterAppearance.Instance;
        MissionBoard board = MissionBoard.Instance;
        if (characters == null || characters.views == null || characters.views.Length < 2 || board == null)
            return false;
        ModeSwitch second = characters.views[1];
        if (second == null || second.catalog == null)
            return false;
        return UnlockLevel(second.catalog, board) <= board.cursor + 1;
    }

    // The unlock level of the mission list in use.
    public static int UnlockLevel(TuningRecord record, MissionBoard board)
    {
        return board != null && board.useStarterSets == 1 ? record.starterUnlockLevel : record.standardUnlockLevel;
    }
}
