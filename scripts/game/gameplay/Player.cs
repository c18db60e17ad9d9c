using System.Collections;
using VeltoEngine;

// The player character: forwards the touch to the active movement controller, measures the motion
// that results, and runs the character's flash, jitter, tints, boost warning, detachable part and
// respawn. The movement itself is the ride controller's (mode 0) or the flight controller's (mode 1).
public partial class Player : SceneSingleton<Player>
{
    public enum PlayerState
    {
        Waiting = 0,
        Riding = 1,
        Rail = 2,
        Air = 3,
        Spinning = 4,
        Unused = 5,
        Crashed = 6,
        Flight = 7,
        Respawning = 8,
    }

    public const string PitClearedKey = "pit_cleared";
    public const string FlightKey = "flight";
    public const string TargetTag = "Target";
    public const string FlightStartSound = "player_flight_start";
    public const string RespawnSound = "player_respawn";
    public const string RespawnDoneSound = "player_respawn_done";
    internal const int OwnTintIndex = 4;
    internal const int BodyTintIndex = 5;

    public delegate void StatusHandler();
    public delegate void PushBackHandler(int units);

    public static event System.Action<bool> LandingResolved;
    public static event StatusHandler StatusCue;
    public static event StatusHandler SecondaryCue;
    public static event PushBackHandler PushBack;

    public RideController primaryController;
    public FlightController secondaryController;
    public GroundSample ground;
    public GroundSample rideSurface;
    public FlashEffect burstEffect;
    public GameObject detachable;
    public SpriteQuad flashQuad;
    public Transform jitterSprite;
    public Transform body;
    public LayerMask groundMask;
    public LayerMask railMask;
    public Color ownTint;
    public Color bodyTint;
    public int respawnEase;

    public float boostFullLevel = 1F;
    public float boostBlinkLevel = 0.6F;
    public float boostOffLevel = 0.5F;
    public float blinkHalfPeriod = 0.5F;
    public MinMaxFloat flashAlphaRange = new MinMaxFloat(0.5F, 0.8F);
    public float jitterAmplitude = 0.15F;
    public float jitterInterval = 0.02F;
    public float jitterRate = 100F;
    public int samplesPerTilt = 6;
    public float tiltRate = 8F;
    public bool boostWarningEnabled;
    public bool effectsSuppressed;

    public int controlMode;
    public PlayerState state;
    public int contactStatus;
    public bool variantFlag;
    public bool boostWarningActive;
    public float blinkLevel = 1F;
    public float blinkTimer = 1F;
    public Vector3 velocity;
    public float speed;
    public float normalizedSpeed;
    public float viewLift;
    public float extraViewLift;
    public Vector3 lastGoodVelocity;
    public float verticalAcceleration;
    public float lastVerticalSpeed;
    public float flashAlpha;
    public bool flashVisible;
    public float flashTimer;
    public float jitterCountdown;
    public float jitterOffset;
    public float jitterTarget;
    public Vector3 position;
    public Vector3 lastPosition;
    // The last frame's time step: a kinematic body is moved once a frame.
    private float m_FrameStep;
    public bool overPit;
    public bool wasOverPit;
    public bool leftPit;
    public float effectiveHeight;
    public float bodyAngle;
    public int sampleIndex;
    public float[] accelSamples = new float[7];
    public float targetTilt;
    public float tilt;
    public bool respawning;
    [System.NonSerialized] public Vector3 respawnTarget;
    public bool detachEventPending;
    public bool chainFlag;
    public bool detachReturnLatched;
    public float hoverOffset;

    public Transform cachedTransform;
    public Rigidbody2D rigidBody;
    public Transform detachableTransform;
    public Rigidbody2D detachableBody;
    public Collider2D bodyCollider;
    public TintOverlay.TintSlot ownTintSlot;
    public TintOverlay.TintSlot bodyTintSlot;

    public static MinMaxFloat SpeedRange { get { return TuningRecord.Selected.SpeedRange; } }
    public static MinMaxFloat FlashDurationRange { get { return TuningRecord.Selected.FlashDurationRange; } }
    public static Vector3 JitterPosition { get { return TuningRecord.Selected.JitterPosition; } }
    public static Vector3 JitterScale { get { return TuningRecord.Selected.JitterScale; } }
    public static Vector3 JitterPositionDetached { get { return TuningRecord.Selected.JitterPositionDetached; } }
    public static Vector3 JitterScaleDetached { get { return TuningRecord.Selected.JitterScaleDetached; } }

    public static void RaiseLandingResolved(bool value)
    {
        System.Action<bool> handlers = LandingResolved;
        if (handlers != null)
            handlers(value);
    }

    public static void RaiseStatusCue()
    {
        StatusHandler handlers = StatusCue;
        if (handlers != null)
            handlers();
    }

    public static void RaiseSecondaryCue()
    {
        StatusHandler handlers = SecondaryCue;
        if (handlers != null)
            handlers();
    }

    public static void RaisePushBack(int units)
    {
        PushBackHandler handlers = PushBack;
        if (handlers != null)
            handlers(units);
    }

    public static bool HasPushBackSubscribers
    {
        get { return PushBack != null; }
    }

    private void Awake()
    {
        Instance = this;
        Prepare();
    }

    // The caches and the two tint slots.
    public void Prepare()
    {
        cachedTransform = transform;
        rigidBody = (Rigidbody2D)GetComponent(typeof(Rigidbody2D));
        if (detachable != null)
        {
            detachableTransform = detachable.transform;
            detachableBody = (Rigidbody2D)detachable.GetComponent(typeof(Rigidbody2D));
        }
        if (body != null)
            bodyCollider = (Collider2D)body.GetComponent(typeof(Collider2D));
        position = cachedTransform.position;
        lastPosition = position;
        TintOverlay overlay = TintOverlay.Instance;
        if (overlay == null)
            return;
        ownTintSlot = overlay.Register(gameObject, OwnTintIndex);
        if (ownTintSlot != null)
            ownTintSlot.color = ownTint;
        if (body != null)
            bodyTintSlot = overlay.Register(body.gameObject, BodyTintIndex);
        if (bodyTintSlot != null)
            bodyTintSlot.color = bodyTint;
    }

    // The touch as the ride last heard it, and its press and release actions that wait for the ride
    // step holding their time (true a press) with their game times: a frame between two ride steps
    // holds them for the next, and no step before an action's time runs it.
    [System.NonSerialized] public bool touchHeld;
    private readonly System.Collections.Generic.List<bool> m_WaitingActions = new System.Collections.Generic.List<bool>();
    private readonly System.Collections.Generic.List<double> m_WaitingAt = new System.Collections.Generic.List<double>();

    private RideController Cadence
    {
        get
        {
            RideController ride = primaryController;
            return ride != null && controlMode == 0 && ride.enabled && Application.isPlaying ? ride : null;
        }
    }

    // The ride whose cadence the frame's ride steps follow, if any.
    internal RideController CadenceRide
    {
        get { return Cadence; }
    }

    public void Press()
    {
        Touch(true);
    }

    public void Release()
    {
        Touch(false);
    }

    // A press or release goes now, or waits for the ride step that holds its time. One a ride step ran
    // from a physics step, heard before them, is not run again: the frame's update steps hold. A ride
    // step hears one action, as a frame of 1/60 s does, which sees a touch's end a frame after a begin
    // in the same frame's span: an action for a step that heard one, or behind one still waiting,
    // waits for the next.
    private void Touch(bool press)
    {
        bool wasHeld = touchHeld;
        touchHeld = press;
        RideController ride = Cadence;
        bool last;
        if (ride != null && HeardBeforePhysics(press, out last))
        {
            if (last)
                Hold(press);
            return;
        }
        if (ride != null)
        {
            ride.PlanCadence();
            if (ride.UpdateSteps > 0)
                RunWaitingActions(ride.FirstUpdateStepAt);
            double at = RoutedTouchTime();
            if (!ride.StepHolds(at) || m_WaitingActions.Count > 0 || HeardAt(ride.LastStepAt))
            {
                // A touch for a later step than the frame's: the frame's steps hold as the touch was,
                // as the frames before that step would (seen a frame early, its steps lost their hold).
                if (m_WaitingActions.Count == 0 && !ride.StepHolds(at))
                    HoldFrameSteps(ride, wasHeld);
                m_WaitingActions.Add(press);
                m_WaitingAt.Add(at);
                return;
            }
            m_ActionAt = ride.LastStepAt;
        }
        if (press)
            PressNow();
        else
            ReleaseNow();
    }

    // The hold of the frame's update steps that heard no action, the touch `held`.
    private void HoldFrameSteps(RideController ride, bool held)
    {
        bool now = touchHeld;
        touchHeld = held;
        for (int i = 0; i < ride.UpdateSteps; i++)
        {
            ride.EnterUpdateStep(i);
            if (!HeardAt(ride.rideClock))
                HoldAtStep(ride, ride.rideClock, ride.UpdateStepDt);
            ride.LeaveStep();
        }
        touchHeld = now;
    }

    // The ride step time of the last press or release the ride heard.
    private double m_ActionAt = double.NegativeInfinity;

    // Whether the ride step at time `at` heard a press or release.
    private bool HeardAt(double at)
    {
        RideController ride = Cadence;
        double half = ride != null ? 0.5 * ride.StepLength : 0.0;
        return System.Math.Abs(at - m_ActionAt) < half;
    }

    private void PressNow()
    {
        m_HoldsAfterPressAt.Clear();
        m_HoldsAfterPressDt.Clear();
        if (primaryController != null)
        {
            m_PressFrame = Time.frameCount;
            m_PressAt = primaryController.RideNow;
        }
        if (controlMode == 0 && primaryController != null)
            primaryController.OnPress();
        else if (controlMode == 1 && secondaryController != null)
            secondaryController.OnPress();
    }

    private void ReleaseNow()
    {
        if (controlMode == 0 && primaryController != null)
            primaryController.OnRelease();
        else if (controlMode == 1 && secondaryController != null)
            secondaryController.OnRelease();
    }

    // The first of the actions held for the ride step at time `at`, unless that step heard one or
    // comes before the action's time (a tap's begin and end heard in a frame whose steps end before it:
    // its release ran the press a step early).
    public bool RunWaitingActions(double at)
    {
        if (m_WaitingActions.Count == 0 || HeardAt(at) || m_WaitingAt[0] > at)
            return false;
        bool press = m_WaitingActions[0];
        m_WaitingActions.RemoveAt(0);
        m_WaitingAt.RemoveAt(0);
        m_ActionAt = at;
        if (press)
            PressNow();
        else
            ReleaseNow();
        return true;
    }

    // Every held action, in their order, where no ride step waits for them.
    private void RunAllWaitingActions()
    {
        for (int i = 0; i < m_WaitingActions.Count; i++)
        {
            if (m_WaitingActions[i])
                PressNow();
            else
                ReleaseNow();
        }
        m_WaitingActions.Clear();
        m_WaitingAt.Clear();
    }

    // The run's launch (the start lock let go and the first press), due at a game time: a ride step run
    // from the next frame's physics steps that holds it launches there; else the intro launches at its
    // frame. A launch asked for is due for one frame only, so one left by a stopped intro never comes.
    private double m_LaunchAt;
    private int m_Launch;
    private int m_LaunchFrame = int.MinValue;
    private const int LaunchDue = 1;
    private const int LaunchRan = 2;

    public void LaunchNextFrameAt(double at)
    {
        m_LaunchAt = at;
        m_Launch = LaunchDue;
        m_LaunchFrame = Time.frameCount + 1;
    }

    public bool LaunchedAtRideStep
    {
        get { return m_Launch == LaunchRan; }
    }

    public void Launch()
    {
        bool ran = m_Launch == LaunchRan;
        m_Launch = 0;
        if (ran)
            return;
        if (primaryController != null)
            primaryController.startLocked = false;
        Press();
    }

    // From a ride step run from a physics step at time `at`.
    public void RunLaunchDue(double at)
    {
        if (m_Launch != LaunchDue || m_LaunchFrame != Time.frameCount || at < m_LaunchAt)
            return;
        m_Launch = LaunchRan;
        if (primaryController != null)
            primaryController.startLocked = false;
        touchHeld = true;
        PressNow();
    }

    // The frame's presses and releases heard before its physics steps, earliest first: each with its
    // game time, whether a ride step ran it and whether the update phase's routing met it again.
    private struct EarlyTouch
    {
        public bool press;
        public double at;
        public bool ran;
        public bool met;
    }

    private readonly System.Collections.Generic.List<EarlyTouch> m_EarlyTouches =
        new System.Collections.Generic.List<EarlyTouch>();
    private int m_EarlyFrame = int.MinValue;

    // From the HUD before the frame's physics steps: a press or release `age` seconds of the unscaled
    // clock before the frame's.
    public void HearBeforePhysics(bool press, double age, double stamp)
    {
        RideController ride = Cadence;
        double at;
        if (ride == null || !ride.TimeBeforeUpdate(age, out at))
            return;
        at = OnGameClock(at, stamp);
        EarlyTouch touch = new EarlyTouch();
        touch.press = press;
        touch.at = at;
        m_EarlyTouches.Add(touch);
    }

    // From a ride step run from a physics step at time `at`: the touches heard before the physics steps
    // that its time holds, in their order.
    public bool RunEarlyTouches(double at)
    {
        if (HeardAt(at))
            return false;
        for (int i = 0; i < m_EarlyTouches.Count; i++)
        {
            EarlyTouch touch = m_EarlyTouches[i];
            if (touch.ran)
                continue;
            if (touch.at > at)
                break;
            touch.ran = true;
            m_EarlyTouches[i] = touch;
            touchHeld = touch.press;
            m_ActionAt = at;
            if (!touch.press)
                TakeBackHoldsFrom(touch.at);
            if (touch.press)
                PressNow();
            else
                ReleaseNow();
            return true;
        }
        return false;
    }

    // Whether the update phase's press or release is one a ride step already ran, and whether it is
    // the frame's last heard before the physics steps.
    private bool HeardBeforePhysics(bool press, out bool last)
    {
        last = false;
        if (m_EarlyFrame != Time.frameCount)
            return false;
        for (int i = 0; i < m_EarlyTouches.Count; i++)
        {
            EarlyTouch touch = m_EarlyTouches[i];
            if (touch.met)
                continue;
            if (touch.press != press)
                return false;
            touch.met = true;
            m_EarlyTouches[i] = touch;
            if (!touch.ran)
                return false;
            last = i == m_EarlyTouches.Count - 1;
            return true;
        }
        return false;
    }

    // Before the frame's first physics step: the HUD's routing of the frame's touches, heard early.
    private void HearFrameBeforePhysics()
    {
        if (m_EarlyFrame == Time.frameCount)
            return;
        m_EarlyFrame = Time.frameCount;
        m_EarlyTouches.Clear();
        HudController hud = HudController.Instance;
        if (hud != null && Time.timeScale > 0F)
            hud.RouteBeforePhysics(this);
        RunHeldBackSteps(true);
    }

    // A frame of several ride steps sees a touch's end only in the next frame when the touch began in
    // its span, as a device shows it, so its update phase's steps after a press in the frame that
    // began the touch cannot know whether it was still down: they hold back their hold until the next
    // frame has heard its touches before its physics steps, where a 1/60 s frame would have heard the
    // end at the step after the press. The steps' times and lengths, and the frame that held them back.
    private readonly System.Collections.Generic.List<double> m_HeldBackAt = new System.Collections.Generic.List<double>();
    private readonly System.Collections.Generic.List<float> m_HeldBackDt = new System.Collections.Generic.List<float>();
    private int m_HeldBackFrame = int.MinValue;
    // The frame and the ride step time of the last press.
    private int m_PressFrame = int.MinValue;
    private double m_PressAt;

    // Whether the ride step at `at` holds back its hold: a later step of the frame whose press began
    // the touch.
    private bool HoldsBack(RideController ride, bool held, double at)
    {
        return held && m_PressFrame == Time.frameCount && at > m_PressAt + 0.5 * ride.StepLength;
    }

    // The hold of a ride step at time `at`. A touch's end in the span of the frame that began it is seen
    // only by the next frame, so the steps after a press in its frame hold whether or not the touch
    // ended before them: their holds are noted, and taken back where the end came first.
    internal void HoldAtRideStep(RideController ride, bool held, double at, float dt)
    {
        ride.UpdateHold(held, dt);
        if (!held || m_PressFrame != Time.frameCount || !(at > m_PressAt + 0.5 * ride.StepLength))
            return;
        m_HoldsAfterPressAt.Add(at);
        m_HoldsAfterPressDt.Add(dt);
    }

    // The times and lengths of the holds of the steps after the last press, in its frame.
    private readonly System.Collections.Generic.List<double> m_HoldsAfterPressAt = new System.Collections.Generic.List<double>();
    private readonly System.Collections.Generic.List<float> m_HoldsAfterPressDt = new System.Collections.Generic.List<float>();

    // Before a release of time `at` heard in a later frame than its press: the hold of the steps at or
    // after that time, which a 1/60 s frame would not have held, is not the touch's (a tap held for the
    // rest of a long frame lost its double jump).
    private void TakeBackHoldsFrom(double at)
    {
        RideController ride = primaryController;
        if (ride != null && m_PressFrame != Time.frameCount)
        {
            float taken = 0F;
            for (int i = 0; i < m_HoldsAfterPressAt.Count; i++)
                if (m_HoldsAfterPressAt[i] >= at)
                    taken += m_HoldsAfterPressDt[i];
            ride.holdTime = Mathf.Max(0F, ride.holdTime - taken);
        }
        m_HoldsAfterPressAt.Clear();
        m_HoldsAfterPressDt.Clear();
    }

    // The hold of the update phase's ride step at time `at`, or held back.
    private void HoldAtStep(RideController ride, double at, float dt)
    {
        if (!HoldsBack(ride, touchHeld, at))
        {
            HoldAtRideStep(ride, touchHeld, at, dt);
            return;
        }
        m_HeldBackAt.Add(at);
        m_HeldBackDt.Add(dt);
        m_HeldBackFrame = Time.frameCount;
    }

    // The held-back steps, each its action heard by now (the touch's end, from the frame's touches heard
    // before its physics steps) or its hold; `heard` false where the frame heard none: they hold.
    private void RunHeldBackSteps(bool heard)
    {
        if (m_HeldBackAt.Count == 0)
            return;
        RideController ride = Cadence;
        bool held = true;
        for (int i = 0; ride != null && i < m_HeldBackAt.Count; i++)
        {
            double at = m_HeldBackAt[i];
            ride.EnterStepAt(at);
            bool ran = heard && RunEarlyTouches(at);
            if (ran)
                held = touchHeld;
            else if (!HeardAt(at))
                ride.UpdateHold(held, m_HeldBackDt[i]);
            ride.LeaveStep();
        }
        m_HeldBackAt.Clear();
        m_HeldBackDt.Clear();
    }

    // The game time of the frame's latest touch that began or ended: its own time on the frame clock;
    // the frame's time where the frame has none (a press from a script, a key).
    private static double TouchEventTime()
    {
        double at;
        return LatestTouchEventTime(out at) ? at : Time.timeAsDouble;
    }

    public static bool LatestTouchEventTime(out float at)
    {
        double t;
        bool any = LatestTouchEventTime(out t);
        at = (float)t;
        return any;
    }

    // Whether the frame has a touch that began or ended, and the game time of the latest (the clocks
    // unrounded, the touch's own time as stamped).
    public static bool LatestTouchEventTime(out double at)
    {
        double latest = double.NegativeInfinity;
        int count = Input.touchCount;
        for (int i = 0; i < count; i++)
        {
            Touch touch = Input.GetTouch(i);
            TouchPhase phase = touch.phase;
            if (phase != TouchPhase.Began && phase != TouchPhase.Ended && phase != TouchPhase.Canceled)
                continue;
            float end;
            float touchAt = HudController.HearsHeldEnd(i, touch, out end) ? end : Input.GetTouchTime(i);
            latest = System.Math.Max(latest, TouchGameTime(touchAt));
        }
        at = latest > double.NegativeInfinity ? latest : Time.timeAsDouble;
        return latest > double.NegativeInfinity;
    }

    // The game time of a touch of this frame stamped `stamp` (Input.GetTouchTime's clock): its age on
    // the unscaled clock, at most as old as a touch the frame sees can be, at the frame's scale. One
    // stamped a hair past the frame's time keeps its time: taken as of the frame's, it fell on a ride
    // step it came after where the frame ended on that step.
    public static double TouchGameTime(float stamp)
    {
        double now = Time.timeAsDouble;
        float unscaled = Time.unscaledDeltaTime;
        float scale = unscaled > 0F ? Time.deltaTime / unscaled : Time.timeScale;
        bool cut = scale < Time.timeScale * (1F - 1e-4F);
        double age = Time.unscaledTimeAsDouble - stamp;
        double most = MostTouchAge(unscaled, cut);
        if (age > most)
            age = most;
        return OnGameClock(now - age * scale, stamp);
    }

    // The game time of the press or release the HUD routes: its own event's, else (a press that is no
    // touch's) the frame's latest touch's.
    private static double RoutedTouchTime()
    {
        float stamp;
        return HudController.RoutedTouchStamp(out stamp) ? TouchGameTime(stamp) : TouchEventTime();
    }

    // A touch's game time `at` as read across the clocks: its own stamp where the game clock is the
    // touches' clock (at time scale 1, no frame cut), so that no rounding of the clocks' difference
    // carries a touch on a ride step's time past it.
    private static double OnGameClock(double at, double stamp)
    {
        return Time.timeScale == 1F && System.Math.Abs(at - stamp) < 1e-9 ? stamp : at;
    }

    // How old a touch seen this frame can be: one that came in the frame's span is seen at its start,
    // and a touch's end that came in the frame its touch began in is seen a frame later, so it is at
    // most this frame and the one before old (the one before as long as this one where the Player did
    // not see it). Past the longest frame, whose game time is cut, the touch's clock runs ahead of the
    // game's: there it is taken as at most the frame's own length old.
    public static float MostTouchAge(float unscaled, bool cut)
    {
        if (cut)
            return unscaled;
        return unscaled + (s_LengthFrame == Time.frameCount - 1 ? s_LastLength : unscaled);
    }

    // The unscaled length of the last frame the Player's late update saw, and its number.
    private static float s_LastLength;
    private static int s_LengthFrame = int.MinValue;

    // A ride step hears one touch action, as a frame of 1/60 s does: a press, a release or the hold. A
    // step that runs the actions waiting for it does not hold.
    public void Hold(bool held)
    {
        touchHeld = held;
        RideController ride = Cadence;
        if (ride != null)
        {
            ride.PlanCadence();
            if (m_HeldBackFrame != Time.frameCount)
                RunHeldBackSteps(false);
            for (int i = 0; i < ride.UpdateSteps; i++)
            {
                ride.EnterUpdateStep(i);
                if (!RunWaitingActions(ride.EnteredStepTime) && !HeardAt(ride.rideClock))
                {
                    HoldAtStep(ride, ride.rideClock, ride.UpdateStepDt);
                }
                ride.LeaveStep();
            }
            return;
        }
        if (controlMode == 0 && primaryController != null)
            primaryController.UpdateHold(held);
        else if (controlMode == 1 && secondaryController != null)
            secondaryController.UpdateHold(held);
    }

    private void Update()
    {
        // The calls timed on the ride's steps run from the Player's coroutines where no other has them.
        StepCall.PumpFrom(this);
        RideController ride = Cadence;
        if (ride == null)
        {
            // Without the ride's cadence (flight, the ride disabled) nothing waits for a ride step.
            RunAllWaitingActions();
            RunWaitingRespawn();
            m_FrameStep = Time.deltaTime;
            if (Time.timeScale <= 0F)
                return;
            Step(Time.deltaTime);
            return;
        }
        ride.PlanCadence();
        if (m_HeldBackFrame != Time.frameCount)
            RunHeldBackSteps(false);
        StartDrawingIfShortFrames();
        if (ride.UpdateSteps > 0)
            m_FrameStep = ride.UpdateStepDt;
        if (Time.timeScale <= 0F)
            return;
        // The actions waiting for the frame's steps come with the frame's touch, after the steps' ride
        // (Touch, Hold), as one heard in a 1/60 s frame does.
        for (int i = 0; i < ride.UpdateSteps; i++)
        {
            ride.EnterUpdateStep(i);
            Step(ride.UpdateStepDt);
            ride.LeaveStep();
        }
    }

    // One frame of the character's feedback by dt.
    public void Step(float dt)
    {
        float alpha = flashQuad != null ? flashQuad.colour.a : 0F;
        if (flashQuad != null)
        {
            bool riding = state == PlayerState.Riding || state == PlayerState.Rail;
            if (flashTimer > 0F)
            {
                flashTimer -= dt;
                if (riding || state == PlayerState.Flight)
                    alpha = Mathf.Lerp(alpha, flashAlpha, EasingCurves.EaseFactor(5F, dt));
                else
                    alpha = Mathf.Lerp(alpha, 0F, EasingCurves.EaseFactor(10F, dt));
            }
            else
            {
                alpha = Mathf.Lerp(alpha, 0F, EasingCurves.EaseFactor(riding ? 4F : 10F, dt));
            }
            flashQuad.set_alpha(alpha);
        }
        if (alpha > 0F)
        {
            // In 1/60 s slices: a long frame draws as many jitters from the shared random numbers as
            // short frames would, so the level built from them does not depend on the frame time.
            int slices = Mathf.Max(1, Mathf.RoundToInt(dt * 60F));
            float slice = dt / slices;
            for (int i = 0; i < slices; i++)
            {
                jitterCountdown -= slice;
                if (jitterCountdown <= 0F)
                {
                    jitterCountdown = jitterInterval;
                    jitterTarget = Random.Range(-jitterAmplitude, jitterAmplitude);
                }
                jitterOffset = Mathf.Lerp(jitterOffset, jitterTarget, slice * jitterRate);
            }
            if (jitterSprite != null)
            {
                bool detached = state == PlayerState.Flight;
                jitterSprite.localPosition = detached ? JitterPositionDetached : JitterPosition;
                jitterSprite.localScale = (detached ? JitterScaleDetached : JitterScale) + Vector3.right * jitterOffset;
            }
        }
        flashVisible = alpha >= 0.1F;

        overPit = GameWorld.IsNearPit(ground.point.x, 0F);
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        int depth = builder != null ? builder.groundDepth : 50;
        effectiveHeight = overPit ? ground.height - depth : ground.height;
        if (overPit)
        {
            wasOverPit = true;
        }
        else if (wasOverPit && state != PlayerState.Respawning)
        {
            wasOverPit = false;
            leftPit = true;
            Collect(PitClearedKey);
        }

        UpdateBoostWarning(dt);
        if (ownTintSlot != null)
            ownTintSlot.weight = boostWarningActive ? 1F : 0F;
        TintOverlay overlay = TintOverlay.Instance;
        if (overlay != null)
            overlay.pulse = blinkLevel;
        UpdateContactStatus();
        ModeSwitch item = ModeSwitch.Selected;
        if (item != null && item.linkedObject != null)
            item.linkedObject.Apply(ground);
        if (detachEventPending && (state == PlayerState.Riding || state == PlayerState.Rail) && !detachReturnLatched)
        {
            detachEventPending = false;
            detachReturnLatched = true;
        }
    }

    public void UpdateBoostWarning(float dt)
    {
        GameStateController game = GameStateController.Instance;
        if (game == null || game.state != GameState.Playing)
        {
            boostWarningActive = false;
            return;
        }
        BoostMeter meter = BoostMeter.Instance;
        float level = meter != null ? meter.level : 0F;
        float peak = meter != null ? Mathf.Max(level, meter.peakLevel) : 0F;
        if (boostWarningEnabled && !boostWarningActive && peak >= boostFullLevel)
        {
            boostWarningActive = true;
        }
        else if (boostWarningEnabled && boostWarningActive && level <= boostOffLevel && velocity.x > 0F)
        {
            boostWarningActive = false;
            SwitchControlMode(0);
            chainFlag = false;
        }
        if (boostWarningActive && level <= boostBlinkLevel)
        {
            blinkTimer += dt;
            blinkLevel = Mathf.Bounce(blinkTimer, blinkHalfPeriod) / blinkHalfPeriod;
        }
        else
        {
            blinkTimer = blinkHalfPeriod;
            blinkLevel = Mathf.Lerp(blinkLevel, 1F, EasingCurves.EaseFactor(5F, dt));
        }
    }

    private void FixedUpdate()
    {
        RideController ride = Cadence;
        if (ride != null)
        {
            HearFrameBeforePhysics();
            ride.RideBeforeFixedStep(Time.timeAsDouble);
        }
        TrackMotion(Time.deltaTime);
        ReadBodyAngle();
    }

    private int m_LateSteps = -1;

    private void LateUpdate()
    {
        s_LastLength = Time.unscaledDeltaTime;
        s_LengthFrame = Time.frameCount;
        if (primaryController != null)
            primaryController.NoteFrameScale();
        // Once a ride step: between two, the ride reads the angle the last step left. The frame's ride
        // steps are those since the last frame's end, in its physics steps and its update phase.
        RideController ride = Cadence;
        int steps = 1;
        if (ride != null)
        {
            steps = m_LateSteps >= 0 && ride.rideSteps >= m_LateSteps ? ride.rideSteps - m_LateSteps : ride.UpdateSteps;
            m_LateSteps = ride.rideSteps;
        }
        else
        {
            m_LateSteps = -1;
        }
        if (steps > 0)
            ReadBodyAngle();
        for (int i = 0; i < steps; i++)
            SampleTilt();
    }

    public void ReadBodyAngle()
    {
        if (body != null)
            bodyAngle = 360F - body.localEulerAngles.z;
    }

    public void SampleTilt()
    {
        if (accelSamples == null || accelSamples.Length < samplesPerTilt + 1)
            accelSamples = new float[samplesPerTilt + 1];
        sampleIndex += 1;
        if (sampleIndex < accelSamples.Length)
            accelSamples[sampleIndex] = verticalAcceleration;
        if (sampleIndex < samplesPerTilt)
            return;
        float sum = 0F;
        for (int i = 0; i <= samplesPerTilt; i++)
            sum += accelSamples[i];
        targetTilt = Mathf.Clamp(sum / samplesPerTilt + 1F, -40F, 40F) / 80F;
        sampleIndex = 0;
    }

    public void TrackMotion(float dt)
    {
        position = cachedTransform.position;
        if (Time.timeScale > 0F && position != lastPosition)
        {
            // A frame longer than a physics step runs several steps, and only the first sees the
            // frame's move: that move took the frame's time, not one step's.
            if (rigidBody == null || rigidBody.isKinematic)
            {
                dt = Mathf.Max(dt, m_FrameStep);
                velocity = (position - lastPosition) / dt;
            }
            else
            {
                velocity = rigidBody.velocity;
            }
            speed = velocity.length;
            if (!float.IsNaN(speed))
            {
                verticalAcceleration = (velocity.y - lastVerticalSpeed) / dt;
                lastVerticalSpeed = velocity.y;
                lastGoodVelocity = velocity;
            }
            else
            {
                velocity = lastGoodVelocity;
                speed = velocity.length;
            }
            float rate = tilt < targetTilt ? tiltRate : tiltRate / 2F;
            tilt = Mathf.Lerp(tilt, targetTilt, StepEase(rate, dt));
            MinMaxFloat range = SpeedRange;
            normalizedSpeed = range.InverseLerp(speed);
            if (primaryController != null)
                primaryController.normalizedFloor = range.InverseLerp(primaryController.floorSpeed);
            normalizedSpeed = Mathf.Clamp01(normalizedSpeed);
        }
        lastPosition = position;
    }

    // The share an ease of `rate` per second covers in dt, seen from a physics step: rate × dt up to a
    // step, and for a frame of several steps what as many steps would cover.
    public static float StepEase(float rate, float dt)
    {
        float step = Time.fixedDeltaTime;
        float k = dt * rate;
        if (!(step > 0F) || dt <= step * 1.001F || rate <= 0F)
            return k;
        double each = (double)rate * step;
        if (each >= 1.0)
            return 1F;
        return (float)(1.0 - System.Math.Pow(1.0 - each, dt / step));
    }

    public void UpdateContactStatus()
    {
        bool inZone = false;
        bool onTarget = primaryController != null && primaryController.onTargetSurface;
        if (!onTarget && SpanMarker.activeCount >= 1)
        {
            float x = cachedTransform.position.x;
            inZone = SpanMarker.span.x <= x && x <= SpanMarker.span.y;
        }
        if (state == PlayerState.Flight && !inZone && ground.height < 5F)
        {
            contactStatus = 1;
            return;
        }
        if (rigidBody != null && !rigidBody.isKinematic)
        {
            contactStatus = 0;
            return;
        }
        if (!variantFlag && state == PlayerState.Riding)
        {
            contactStatus = inZone ? 2 : 1;
            return;
        }
        if (state == PlayerState.Rail)
        {
            GameObject under = primaryController != null ? primaryController.surface.hitObject : null;
            contactStatus = under != null && under.CompareTag(TargetTag) ? 4 : 3;
            return;
        }
        contactStatus = 0;
    }

    public void SwitchControlMode(int mode)
    {
        StartCoroutine(new SwitchControlModeRoutine(this, mode));
    }

    public void ToggleControlMode()
    {
        if (controlMode == 1)
        {
            if (velocity.x > 0F)
                SwitchControlMode(0);
        }
        else
        {
            SwitchControlMode(1);
        }
    }

    public void PlayBurst(float startScale, float endScale, float startAlpha, float endAlpha, float duration)
    {
        if (!effectsSuppressed && burstEffect != null)
            burstEffect.PlayWith(startScale, endScale, startAlpha, endAlpha, duration);
    }

    public void Flash(float t)
    {
        flashTimer = FlashDurationRange.Lerp(t);
        flashAlpha = flashAlphaRange.Lerp(t);
        if (flashQuad != null && flashQuad.colour.a < 0.1F)
            flashQuad.set_alpha(0.1F);
    }

    public void SetFlash(float alpha, float duration)
    {
        flashAlpha = alpha;
        flashTimer = duration;
    }

    public void LaunchDetachable(Vector3 throwVelocity, float spin, bool addOwnVelocity, Vector3 offset)
    {
        if (detachable == null || detachableTransform == null)
            return;
        Vector3 at = new Vector3(position.x, position.y, detachableTransform.position.z);
        detachableTransform.position = at + offset;
        if (body != null)
            detachableTransform.rotation = body.rotation;
        if (detachableBody != null)
            detachableBody.isKinematic = false;
        detachable.SetActive(true);
        if (detachableBody != null)
            detachableBody.angularVelocity = spin * 10F;
        if (addOwnVelocity)
            throwVelocity += velocity * 0.7F;
        if (detachableBody != null)
            detachableBody.velocity = new Vector2(throwVelocity.x, throwVelocity.y);
    }

    public void Respawn(Vector3 target)
    {
        if (respawning)
            return;
        respawnTarget = target;
        StartCoroutine(new RespawnRoutine(this, target));
    }

    // The respawn's path is a tween of the frame; with the ride's cadence its turn upright eases at
    // each ride step of the path (RespawnRideStep), without it by the frame.
    public void RespawnStep(float value)
    {
        state = PlayerState.Respawning;
        if (Cadence != null && m_RespawnPathRuns)
            return;
        float dt = Time.deltaTime;
        if (body != null && dt > 0F)
            body.rotation = Quaternion.Lerp(body.rotation, Quaternion.identity, EasingCurves.EaseFactor(2F, dt));
    }

    // The respawn's path in ride time: it starts at the first ride step at or after the wait's end and
    // ends 2 s later, at a ride step, at any frame time; the tween only draws the way between.
    private bool m_RespawnPathRuns;
    private double m_RespawnPathFrom;
    private double m_RespawnPathTo;
    private Vector3 m_RespawnPathEnd;
    private int m_RespawnTween = -1;
    private const double RespawnStepSlack = 1e-4;

    // From each ride step as it starts, at time `at`: the path's turn upright (the steps after its
    // first), the respawning state (from its second step, as the tween's first frame sets it), and the
    // respawn's end at the step after the path's.
    internal void RespawnRideStep(double at, float dt)
    {
        if (!m_RespawnPathRuns)
            return;
        if (at > m_RespawnPathTo + RespawnStepSlack)
        {
            FinishRespawnNow();
            return;
        }
        if (!(at > m_RespawnPathFrom + RespawnStepSlack))
            return;
        if (at > m_RespawnPathFrom + dt + RespawnStepSlack)
            state = PlayerState.Respawning;
        if (body != null && dt > 0F)
            body.rotation = Quaternion.Lerp(body.rotation, Quaternion.identity, EasingCurves.EaseFactor(2F, dt));
    }

    // The ride's clock: the time of its last step, or the frame's without the ride's cadence.
    internal float RideClock
    {
        get
        {
            RideController ride = Cadence;
            if (ride == null)
                return Time.time;
            ride.PlanCadence();
            return ride.rideClock;
        }
    }

    // The respawn ends at the ride step that holds the path's end: after it, at once when the frame's
    // steps reached it, else at the next ride step past it.
    private bool m_RespawnWaits;

    public void FinishRespawn()
    {
        m_RespawnTween = -1;
        // A respawn the ride ended at its path's end is not ended again by its tween.
        if (!respawning)
            return;
        RideController ride = Cadence;
        if (ride != null)
        {
            ride.PlanCadence();
            float end = m_RespawnPathRuns ? (float)m_RespawnPathTo : Time.time;
            if (m_RespawnPathRuns ? ride.rideClock < end - RespawnStepSlack : !ride.StepHolds(end))
            {
                if (!m_RespawnPathRuns)
                    m_RespawnWaits = true;
                return;
            }
        }
        FinishRespawnNow();
    }

    // Ends a respawn that waits for this ride step.
    internal void RunWaitingRespawn()
    {
        if (!m_RespawnWaits)
            return;
        m_RespawnWaits = false;
        FinishRespawnNow();
    }

    private void FinishRespawnNow()
    {
        m_RespawnWaits = false;
        if (m_RespawnPathRuns)
        {
            // The path ends where it ends, however far the frame's tween has drawn it.
            m_RespawnPathRuns = false;
            if (m_RespawnTween >= 0)
                TweenEngine.Cancel(m_RespawnTween);
            m_RespawnTween = -1;
            cachedTransform.position = m_RespawnPathEnd;
        }
        PlaySound(RespawnDoneSound);
        respawning = false;
        wasOverPit = false;
        leftPit = false;
        if (bodyCollider != null)
            bodyCollider.enabled = true;
        if (primaryController != null)
        {
            primaryController.startLocked = true;
            primaryController.driveSpeed = SpeedRange.min;
        }
        if (bodyTintSlot != null)
            bodyTintSlot.weight = 0F;
        if (rigidBody != null)
            rigidBody.velocity = Vector2.zero;
        position = cachedTransform.position;
        ResetDrawing();
        state = PlayerState.Riding;
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial != null && tutorial.blockRunOver)
            tutorial.ShowMessage(tutorial.messagePanel);
    }

    // The four points of the respawn path from where the character is to 2 units above the target.
    public Vector3[] RespawnPath(Vector3 target)
    {
        Vector3 p0 = cachedTransform.position;
        Vector3 end = target + Vector3.up * 2F;
        Vector3 p1 = end + Vector3.up * 10F;
        Vector3 p2 = p0 + Vector3.up * 10F;
        if (overPit)
        {
            int index = GameWorld.FindKeypointIndex(p0.x);
            if (index >= 0)
            {
                Keypoint k = GameWorld.track.keypoints[index];
                Vector2 middle = k.end - k.size / 2F;
                p2 = new Vector3(middle.x, middle.y + 10F, 0F);
            }
        }
        return new Vector3[] {p0, p1, p2, end};
    }

    internal AudioObject PlaySound(string soundId)
    {
        GameDirector director = GameDirector.Instance;
        return director != null ? director.PlaySound(soundId, 1F, cachedTransform, 0F) : null;
    }

    internal static void Collect(string key)
    {
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.CollectPickup(key, false);
    }

    private sealed class SwitchControlModeRoutine : IEnumerator
    {
        private readonly Player m_Owner;
        private readonly int m_Mode;
        private int m_Step;

        public SwitchControlModeRoutine(Player owner, int mode)
        {
            m_Owner = owner;
            m_Mode = mode;
        }

        public object Current { get; private set; }

        public void Reset()
        {
        }

        public bool MoveNext()
        {
            Player p = m_Owner;
            if (m_Step == 0)
            {
                m_Step = 1;
                if (m_Mode == p.controlMode)
                    return false;
                if (m_Mode == 0)
                {
                    SetEnabled(p.primaryController, true);
                    SetEnabled(p.secondaryController, false);
                    p.PlayBurst(10F, 0F, 0F, 1F, 0.2F);
                    if (p.primaryController != null)
                        p.primaryController.SetState(PlayerState.Air);
                    p.controlMode = m_Mode;
                    return false;
                }
                if (m_Mode != 1)
                {
                    p.controlMode = m_Mode;
                    return false;
                }
                if ((p.state == PlayerState.Riding || p.state == PlayerState.Rail) && p.primaryController != null &&
                    p.body != null)
                {
                    p.primaryController.Launch(p.body.up * RideController.JumpSpeed, PlayerState.Air);
                    Current = new WaitForSeconds(0.2F);
                }
                else
                {
                    Current = null;
                }
                return true;
            }
            if (m_Step == 1)
            {
                m_Step = 2;
                p.state = PlayerState.Flight;
                SetEnabled(p.primaryController, false);
                SetEnabled(p.secondaryController, true);
                if (p.body != null)
                {
                    p.LaunchDetachable(Vector3.zero, -40F, true, -p.body.up);
                    EasingCurves.TurnToDirection(p.body, p.velocity, 0F, 0F, false);
                }
                p.PlayBurst(0F, 10F, 1F, 0F, 0.3F);
                p.PlaySound(FlightStartSound);
                if (!p.detachEventPending && !p.chainFlag)
                {
                    p.detachEventPending = true;
                    p.chainFlag = true;
                    Collect(FlightKey);
                }
                p.controlMode = m_Mode;
            }
            return false;
        }

        private static void SetEnabled(Behaviour behaviour, bool on)
        {
            if (behaviour != null)
                behaviour.enabled = on;
        }
    }

    private sealed class RespawnRoutine : IEnumerator
    {
        internal const float WaitTime = 1F;
        internal const float PathTime = 2F;

        private readonly Player m_Owner;
        private readonly Vector3 m_Target;
        private double m_EndTime;
        private int m_Step;

        public RespawnRoutine(Player owner, Vector3 target)
        {
            m_Owner = owner;
            m_Target = target;
        }

        public object Current { get { return null; } }

        public void Reset()
        {
        }

        public bool MoveNext()
        {
            Player p = m_Owner;
            if (m_Step == 0)
            {
                m_Step = 1;
                p.respawning = true;
                LevelController level = LevelController.InstanceIfExists;
                if (level != null)
                    level.CancelChain();
                if (p.bodyTintSlot != null)
                    p.bodyTintSlot.weight = 1F;
                // A second of ride steps from the one the crash came in, at any frame length.
                m_EndTime = RideController.StepDeadline(WaitTime);
            }
            if (!RideController.StepReached(m_EndTime))
                return true;
            if (p.controlMode == 1)
                p.SwitchControlMode(0);
            if (p.bodyCollider != null)
                p.bodyCollider.enabled = false;
            if (p.primaryController != null)
                p.primaryController.SetState(PlayerState.Air);
            GameWorld world = GameWorld.Instance;
            if (world != null)
                world.BuildGroundBackTo(m_Target.x);
            GameCamera camera = GameCamera.Instance;
            if (camera != null)
                camera.BeginTransition(true, PathTime, 0F);
            Vector3[] path = p.RespawnPath(m_Target);
            float duration = PathTime;
            RideController ride = p.Cadence;
            if (ride != null)
            {
                // The path starts at the ride step that reached the wait's end; a frame past that step
                // draws the rest of the path in the time left.
                ride.PlanCadence();
                double from = ride.FirstStepFrom(m_EndTime);
                p.m_RespawnPathRuns = true;
                p.m_RespawnPathFrom = from;
                p.m_RespawnPathTo = from + PathTime;
                p.m_RespawnPathEnd = path[path.Length - 1];
                duration = Mathf.Max((float)(p.m_RespawnPathTo - Time.time), 1e-3F);
            }
            TweenDescriptor tween = TweenEngine.MoveAlongPath(p.gameObject, path, duration);
            if (tween != null)
            {
                tween.SetEase(p.respawnEase);
                tween.SetOnStepValue(p.RespawnStep);
                tween.SetOnDone(p.FinishRespawn);
                p.m_RespawnTween = tween.UniqueId();
            }
            p.PlaySound(RespawnSound);
            return false;
        }
    }
}
