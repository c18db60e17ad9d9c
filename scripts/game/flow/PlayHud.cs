using System.Collections;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// The in-play display: the clock from the sky's time of day, the boost gauge, and the 3-2-1-go
// countdown on real time that lets the game go on after a pause.
public class PlayHud : SceneSingleton<PlayHud>
{
    public const string CountdownRoutine = "Countdown";
    public const string TickSound = "countdown_tick";
    public const string GoSound = "countdown_go";
    public const string GoalPanelName = "GoalPanel";

    public GameObject clockRoot;
    public Transform hourHand;
    public Transform minuteHand;
    public GameObject extraIndicator;
    // The run's label, cleared when a run starts.
    public UITextLabel runLabel;
    public Collider gaugeCollider;
    public UIElementBase gaugeWidget;
    public UIProgressIndicator gaugeFill;
    public UITextLabel countdownLabel;
    public UITextLabel clockLabel;
    public string goTextKey = "hud_go";
    public float activeAlpha = 1F;
    public float reducedAlpha = 0.6F;
    public float countdownTime = 1.5F;

    [System.NonSerialized] public float countdownEnd;
    [System.NonSerialized] public float shownNumber;

    private void Start()
    {
        if (Time.timeScale == 0F)
            ResumeWithCountdown();
        PursuitDirector pursuits = PursuitDirector.Instance;
        if (extraIndicator != null)
            extraIndicator.SetActive(pursuits != null && pursuits.active);
        GameObject goals = GameObject.Find(GoalPanelName);
        if (goals == null)
            return;
        TutorialController options = TutorialController.Instance;
        if (options != null && options.ready)
        {
            goals.SetActive(true);
            GoalList list = goals.GetComponent<GoalList>();
            if (list != null)
                list.Refresh();
        }
        else
        {
            goals.SetActive(false);
        }
    }

    private void Update()
    {
        UpdateClock();
        UpdateGauge(Time.deltaTime);
    }

    public void UpdateClock()
    {
        SkyCycle sky = SkyCycle.Instance;
        if (clockRoot == null || !clockRoot.activeInHierarchy || sky == null)
            return;
        float a = sky.timeOfDay;
        if (hourHand != null)
            hourHand.localEulerAngles = new Vector3(0F, 0F, 2F * a);
        if (minuteHand != null)
            minuteHand.localEulerAngles = new Vector3(0F, 0F, 24F * a);
        if (clockLabel != null)
            clockLabel.text = sky.ClockText();
    }

    public void UpdateGauge(float deltaTime)
    {
        Player router = Player.Instance;
        bool available = router != null && router.boostWarningActive;
        float g = 0F;
        if (available)
        {
            g = router.state == PlayerState.Flight ? reducedAlpha : activeAlpha;
            TunablesHolder tunables = TunablesHolder.Instance;
            float range = router.boostFullLevel - router.boostOffLevel;
            if (gaugeFill != null && tunables != null)
                gaugeFill.value = (tunables.firstTunable - router.boostOffLevel) / range;
        }
        if (gaugeCollider != null)
            gaugeCollider.enabled = available;
        if (gaugeWidget != null)
        {
            float factor = router != null ? router.blinkLevel : 1F;
            gaugeWidget.opacity = Mathf.Lerp(gaugeWidget.opacity, g * factor, EasingCurves.EaseFactor(20F, deltaTime));
        }
    }

    // A countdown cut short by a pause leaves no number standing.
    public void StopCountdown()
    {
        StopCoroutine(CountdownRoutine);
        SetCountdownText("");
    }

    public void ResumeWithCountdown()
    {
        StopCoroutine(CountdownRoutine);
        GameStateController states = GameStateController.Instance;
        if (states != null && states.state == GameState.Playing && gameObject.activeInHierarchy)
        {
            StartCoroutine(CountdownRoutine, countdownTime);
            return;
        }
        if (states != null)
            states.SetPaused(false);
    }

    public IEnumerator Countdown(float d)
    {
        // A countdown cut short at its 3 counts in again from a 3 of its own, with its tick.
        shownNumber = 0F;
        countdownEnd = ScreenClock.RealTime + d * 1.333F;
        while (ScreenClock.RealTime < countdownEnd - d * 0.333F)
        {
            float n = Mathf.Ceil((countdownEnd - ScreenClock.RealTime) / (countdownTime * 1.333F) * 4F - 1F);
            // The end is stored rounded, so on the first frame the quotient can come out a hair above 1.
            if (n > 3F)
                n = 3F;
            if (n != shownNumber && n > 0F)
                PlaySound(TickSound);
            shownNumber = n;
            SetCountdownText(n.ToString(System.Globalization.CultureInfo.InvariantCulture));
            yield return null;
        }
        PlaySound(GoSound);
        SetCountdownText(LocalizationTable.Get(goTextKey));
        GameStateController states = GameStateController.Instance;
        if (states != null && states.state == GameState.Playing)
            states.SetPaused(false);
        countdownEnd = ScreenClock.RealTime + 0.7F;
        while (ScreenClock.RealTime < countdownEnd)
            yield return null;
        SetCountdownText("");
    }

    private void SetCountdownText(string text)
    {
        if (countdownLabel != null)
            countdownLabel.text = text;
    }

    private static void PlaySound(string id)
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(id, 1F, null, 0F);
    }
}
