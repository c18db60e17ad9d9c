#if VELTO_DEV_MENU
using VeltoEngine;

[System.Serializable]
public class SpeedReadoutRefs
{
    public GameObject panel;
    public UIProgressIndicator speedBar;
    public UIProgressIndicator secondBar;
    public UITextLabel stepLabel;
    public UITextLabel speedLabel;
    public UITextLabel minLabel;
    public UITextLabel maxLabel;
}

// The player's speed for tuning: bars every frame, the number twice a second so it can be read.
public class SpeedReadout : MonoBehaviour
{
    public const string StepPrefix = "Step ";

    public SpeedReadoutRefs refs = new SpeedReadoutRefs();
    [System.NonSerialized] public Player controller;
    [System.NonSerialized] public float shownSpeed;
    [System.NonSerialized] public float speedFraction;
    [System.NonSerialized] public float refreshTimer;

    private void Start()
    {
        controller = Player.Instance;
    }

    private void OnEnable()
    {
        controller = Player.Instance;
    }

    public void HidePanel()
    {
        if (refs.panel != null)
            UIKitTools.SetTreeActive(refs.panel, false);
    }

    public void ShowPanel()
    {
        if (refs.panel != null)
            UIKitTools.SetTreeActive(refs.panel, true);
    }

    private void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        if (controller == null)
            return;
        MinMaxFloat range = Player.SpeedRange;
        SetText(refs.minLabel, range.min.ToString());
        SetText(refs.maxLabel, range.max.ToString());
        speedFraction = controller.normalizedSpeed;
        if (refs.speedBar != null)
            refs.speedBar.value = speedFraction;
        SetText(refs.speedLabel, shownSpeed.ToString());
        RideController drive = controller.primaryController;
        if (drive != null)
        {
            if (refs.secondBar != null)
                refs.secondBar.value = drive.normalizedFloor;
            SetText(refs.stepLabel, StepPrefix + drive.boostLevel);
        }
        refreshTimer -= deltaTime;
        if (refreshTimer > 0F)
            return;
        refreshTimer = 0.5F;
        shownSpeed = (float)System.Math.Truncate((double)controller.speed);
    }

    private static void SetText(UITextLabel label, string text)
    {
        if (label != null)
            label.text = text;
    }
}
#endif
