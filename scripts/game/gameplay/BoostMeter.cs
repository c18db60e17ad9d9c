using VeltoEngine;

// Shows the ride controller's boost level as one 0..1 value that drains over time; each time the
// drained value passes below the share of the level beneath, one level is taken away.
public class BoostMeter : SceneSingleton<BoostMeter>
{
    internal const int TintSlotIndex = 3;

    public RideController controller;
    public TintOverlay.TintSlot tintSlot;
    public UIProgressIndicator[] gauges;
    public float level;
    public float drainRate = 0.02F;
    public float riseTimer;
    public float target;
    public int lastCount;
    public float dropThreshold;
    public bool rising;
    // The highest level within the last frame: a long frame that fills the meter and starts draining
    // it still shows the full level to the warning.
    public float peakLevel;

    private void Awake()
    {
        Player player = Player.Instance;
        controller = player != null ? player.primaryController : null;
        TintOverlay overlay = TintOverlay.Instance;
        tintSlot = overlay != null ? overlay.Register(gameObject, TintSlotIndex) : null;
        if (tintSlot != null)
            tintSlot.color = Color.white;
    }

    // The drain, and the level it takes from the ride, go once a ride step while the ride runs
    // (WorldStepper): the ride's step after it reads the level a 1/60 s frame's would.
    private WorldStepper m_Stepper;

    private new void OnEnable()
    {
        base.OnEnable();
        if (m_Stepper == null)
            m_Stepper = new WorldStepper(StepUnpaused);
        m_Stepper.Enable();
    }

    private void OnDisable()
    {
        if (m_Stepper != null)
            m_Stepper.Disable();
    }

    private void Update()
    {
        m_Stepper.Update();
    }

    private void StepUnpaused(float dt)
    {
        if (Time.timeScale <= 0F)
            return;
        Step(dt);
    }

    // A frame longer than 1/60 s runs as that many short ones (a second's worth at most): the fill's
    // factor grows by the frame and a level goes in the frame its share is drained, so the fill, the
    // warning and each loss come at the same time at any frame rate.
    public void Step(float dt)
    {
        if (controller == null)
        {
            Player player = Player.Instance;
            controller = player != null ? player.primaryController : null;
            if (controller == null)
                return;
        }
        int parts = EasingCurves.FrameParts(dt);
        float part = parts > 1 ? dt / parts : dt;
        for (int i = 0; i < parts; i++)
        {
            StepPart(part);
            peakLevel = i == 0 || level > peakLevel ? level : peakLevel;
        }
        if (tintSlot != null)
            tintSlot.weight = rising ? level : 0F;
        if (gauges != null)
            foreach (UIProgressIndicator gauge in gauges)
                if (gauge != null)
                    gauge.value = level;
    }

    private void StepPart(float dt)
    {
        int boost = controller.boostLevel;
        int levels = controller.maxBoostLevel;
        if (boost != lastCount)
        {
            rising = boost > lastCount;
            target = levels != 0 ? (float)boost / levels : 0F;
            lastCount = boost;
            dropThreshold = levels != 0 ? (float)(boost - 1) / levels : 0F;
        }
        if (level != target && rising)
        {
            riseTimer += dt * 0.5F;
            level = Mathf.Lerp(level, target, riseTimer);
        }
        else
        {
            riseTimer = 0F;
            rising = false;
            if (target > 0F)
            {
                target -= dt * drainRate * (1F + level * 2F);
                if (target < dropThreshold)
                {
                    StepProbe.Note("boost lost", controller.boostLevel);
                    controller.LoseBoost(1);
                }
            }
            level = Mathf.Lerp(level, target, EasingCurves.EaseFactor(3F, dt));
        }
    }
}
