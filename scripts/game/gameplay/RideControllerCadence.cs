using VeltoEngine;

// The ride's cadence: its per-frame logic (the ride's step, the touch's press, release and hold, the
// character's step, the start lock, the respawn's wait, path and end) runs once per 1/60 s of game
// time, whatever the frame's length. A frame of 1/60 s is one ride step; a shorter frame runs none or
// one, the leftover carried, and what the touch does between two steps waits for the next; a longer
// frame runs as many as its time holds, up to a second's worth. A ride step comes where a 1/60 s
// frame's would: before the physics steps after its time (run from that physics step's FixedUpdate)
// and after those before it, so the body's position, read once a physics step, is read between ride
// steps as it is between 1/60 s frames, and a long frame's physics steps meet the ride as 1/60 s
// frames' do.
public partial class RideController
{
    // 1/60 s as the recorded runs' frames have it (--fixed-dt 0.0166667): a ride step of any frame time
    // rides the time theirs does, to the bit.
    public const float CadenceStep = 0.0166667F;
    // The most ride steps one frame runs: a second's worth (a longer frame drops the rest).
    public const int MaxCadenceSteps = 60;
    // A frame within this share of a ride step of its next step's time runs that step.
    private const double CadenceSlack = 1e-3;

    // The game time of the ride step running, or of the last one run.
    [System.NonSerialized] public float rideClock;
    // The ride steps run so far.
    [System.NonSerialized] public int rideSteps;
    // The game time of the last ride step, and the frame the cadence last planned.
    private double m_CadenceClock;
    private int m_CadenceFrame = int.MinValue;
    // The frame's ride steps still to run in its update phase: their count, their length and the time
    // of the first.
    private int m_UpdateSteps;
    private float m_UpdateStepDt;
    private double m_UpdateStepsFrom;
    // Whether the frame ran a ride step from a physics step.
    private bool m_FixedStepsThisFrame;
    // Whether the frame holds more than one ride step (some run from physics steps among them).
    private bool m_ManyStepsFrame;

    // The length of a ride step at the frame's time scale.
    private static double CadenceLength(float scale)
    {
        return (double)scale * CadenceStep;
    }

    // Plans the frame's ride steps in its update phase, once a frame; called by whatever needs them first.
    public void PlanCadence()
    {
        int frame = Time.frameCount;
        if (m_CadenceFrame == frame)
            return;
        float dt = Time.deltaTime;
        double now = Time.time;
        if (m_CadenceFrame != frame - 1)
        {
            // A frame the ride did not see (disabled, just started) of a ride step or longer rides its
            // span; a shorter one starts the cadence again on the steps of 1/60 s frames from the
            // clock's start, where they meet the physics steps as 1/60 s frames do.
            m_FixedStepsThisFrame = false;
            m_CadenceRuns++;
            double span = CadenceLength(Time.timeScale);
            if (dt > span * (1.0 - CadenceSlack))
                m_CadenceClock = now - dt;
            else
                m_CadenceClock = System.Math.Floor((now - dt) / CadenceStep + CadenceSlack) * CadenceStep;
        }
        // The frame's game time ran at the scale the last frame left.
        double length = CadenceLength(m_ScaleFrame == frame - 1 ? m_FrameScale : Time.timeScale);
        m_PlannedLength = length;
        m_FrameFrom = m_CadenceFrame == frame - 1 ? m_FrameTo : now - dt;
        m_FrameTo = now;
        m_CadenceFrame = frame;
        m_UpdateSteps = 0;
        m_UpdateStepDt = 0F;
        bool fixedSteps = m_FixedStepsThisFrame;
        m_FixedStepsThisFrame = false;
        m_ManyStepsFrame = fixedSteps;
        if (!(dt > 0F) || !(length > 0.0))
            return;
        double x = (now - m_CadenceClock) / length;
        int n = (int)System.Math.Floor(x + CadenceSlack);
        bool snapped = System.Math.Abs(x - n) < CadenceSlack;
        if (n > MaxCadenceSteps)
        {
            n = MaxCadenceSteps;
            snapped = true;
        }
        if (n <= 0)
            return;
        m_UpdateSteps = n;
        m_ManyStepsFrame = fixedSteps || n > 1;
        // A frame that is one ride step rides its own time, as it always has.
        bool oneStep = n == 1 && snapped && !fixedSteps && System.Math.Abs(dt - length) < CadenceSlack * length;
        m_UpdateStepDt = oneStep ? dt : (float)length;
        m_UpdateStepsFrom = m_CadenceClock + length;
        m_CadenceClock = snapped ? now : m_CadenceClock + n * length;
        rideClock = (float)m_UpdateStepsFrom;
    }

    // The game time since the frame began at the ride step running (the frame's own length outside
    // one): how far a long frame's steps have carried the rider past what the world laid for the frame.
    public float FrameFlight
    {
        get
        {
            double from = m_CadenceFrame == Time.frameCount ? m_FrameFrom : m_FrameTo;
            return (float)System.Math.Max(0.0, RideNow - from);
        }
    }

    private double m_FrameFrom;
    private double m_FrameTo;

    // Before the frame's update phase (in a physics step, whose clock is not the frame's): the game
    // time of an event `age` seconds of the unscaled clock before the frame's. The frame's game time is
    // the last frame's and its unscaled length at the time scale, cut to the longest frame; an event is
    // taken as at most as old as a touch routed in the update phase is (Player.MostTouchAge).
    public bool TimeBeforeUpdate(float age, out double at)
    {
        at = 0.0;
        double unscaled = Time.unscaledDeltaTime;
        if (m_CadenceFrame != Time.frameCount - 1 || !(unscaled > 0.0) || !(Time.timeScale > 0F))
            return false;
        double span = System.Math.Min(unscaled, (double)Time.maximumDeltaTime);
        double scale = (double)Time.timeScale * span / unscaled;
        double most = Player.MostTouchAge((float)unscaled, span < unscaled * (1.0 - 1e-4));
        double old = System.Math.Min(System.Math.Max((double)age, 0.0), most);
        at = m_FrameTo + span * Time.timeScale - old * scale;
        return true;
    }

    // The length of this frame's ride steps in game time, at the time scale its game time ran at (after
    // PlanCadence).
    public double StepLength
    {
        get { return m_PlannedLength; }
    }

    private double m_PlannedLength = CadenceStep;

    // How many times the cadence started again after frames the ride did not see (disabled, flying):
    // ride steps of one count follow each other.
    public int CadenceRuns
    {
        get { return m_CadenceRuns; }
    }

    private int m_CadenceRuns;

    // The frame's ride steps in its update phase (after PlanCadence).
    public int UpdateSteps
    {
        get { return m_UpdateSteps; }
    }

    public float UpdateStepDt
    {
        get { return m_UpdateStepDt; }
    }

    // The time of the update phase's first ride step, and of the last ride step run or planned.
    public double FirstUpdateStepAt
    {
        get { return m_UpdateSteps == 1 ? m_CadenceClock : m_UpdateStepsFrom; }
    }

    public double LastStepAt
    {
        get { return m_CadenceClock; }
    }

    // Enters the update phase's step i: the ride clock reads its time until LeaveStep.
    public void EnterUpdateStep(int i)
    {
        rideClock = i == m_UpdateSteps - 1 ? (float)m_CadenceClock : (float)(m_UpdateStepsFrom + i * m_UpdateStepDt);
        m_InRideStep = true;
    }

    // Enters a ride step of an earlier time again, for what it held back (Player.Hold).
    internal void EnterStepAt(float at)
    {
        rideClock = at;
        m_InRideStep = true;
    }

    public void LeaveStep()
    {
        m_InRideStep = false;
    }

    private bool m_InRideStep;

    // The time on the ride's clock: a ride step's own time while it runs, the frame's time outside one
    // (a contact from a physics step, a coroutine).
    public float RideNow
    {
        get { return m_InRideStep ? rideClock : Time.time; }
    }

    // The time of the first ride step at or after time t, of those run so far (t at or before the last).
    public double FirstStepFrom(double t)
    {
        double length = m_PlannedLength;
        if (!(length > 0.0) || !(m_CadenceClock > t))
            return m_CadenceClock;
        return m_CadenceClock - System.Math.Floor((m_CadenceClock - t) / length + CadenceSlack) * length;
    }

    // Whether a ride step of this frame's update phase holds time t: the last is at or after it, give or
    // take a millisecond of the clocks' rounding.
    public bool StepHolds(float t)
    {
        return m_UpdateSteps > 0 && t <= m_CadenceClock + StepHoldSlack;
    }

    private const double StepHoldSlack = 1e-3;

    // The time scale the frame ends with, which the next frame's game time runs at.
    private float m_FrameScale = 1F;
    private int m_ScaleFrame = int.MinValue;

    // From the character's LateUpdate, which runs while the ride is disabled too.
    internal void NoteFrameScale()
    {
        m_FrameScale = Time.timeScale;
        m_ScaleFrame = Time.frameCount;
    }

    // From a physics step's FixedUpdate at fixed time `at`: runs the ride steps due before it, as the
    // frames of 1/60 s that came before that physics step would have.
    public void RideBeforeFixedStep(float at)
    {
        if (player == null || !enabled || Time.timeScale <= 0F || m_CadenceFrame != Time.frameCount - 1)
            return;
        double length = CadenceLength(Time.timeScale);
        if (!(length > 0.0))
            return;
        int ran = 0;
        while (m_CadenceClock + length < at - 1e-5 && ran < MaxCadenceSteps)
        {
            m_CadenceClock += length;
            m_FixedStepsThisFrame = true;
            ran++;
            RunRideStep((float)m_CadenceClock, (float)length);
        }
    }

    // What moves in the world by a frame's length and meets the rider in the physics steps (the
    // critters, the pursuer) moves once a ride step while the ride runs its cadence, so that each
    // physics step meets it where it was at the last ride step before it, as 1/60 s frames do: in its
    // update the frame's update-phase steps (false without the cadence: it moves by the frame), and
    // each ride step run from a physics step through WorldStep.
    // A mover placed in a frame moves from the ride step after the one that holds that frame's time,
    // as a 1/60 s frame's mover placed in its update moves from the next frame: `after` is the ride
    // step time it was placed at (StepHoldingNow), and the steps are those past it.
    public static bool WorldSteps(double after, out int steps, out float dt)
    {
        steps = 0;
        dt = 0F;
        RideController ride = CadenceNow;
        if (ride == null)
            return false;
        ride.PlanCadence();
        dt = ride.m_UpdateStepDt;
        for (int i = 0; i < ride.m_UpdateSteps; i++)
        {
            double at = i == ride.m_UpdateSteps - 1 ? ride.m_CadenceClock : ride.m_UpdateStepsFrom + i * (double)dt;
            if (at > after + 0.5 * ride.m_PlannedLength)
                steps++;
        }
        return true;
    }

    // The ride step that holds the frame's time: the frame's last one, or the next where the frame has
    // none; within a ride step (a mover placed as the ground is built at one), that step. Without the
    // ride's cadence, no step.
    public static double StepHoldingNow()
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return double.NegativeInfinity;
        if (ride.m_InRideStep)
            return ride.rideClock;
        ride.PlanCadence();
        return ride.m_UpdateSteps > 0 ? ride.m_CadenceClock : ride.m_CadenceClock + ride.m_PlannedLength;
    }

    // Whether a ride step run from a physics step is past `after` (WorldSteps).
    public static bool WorldStepPast(double after)
    {
        RideController ride = CadenceNow;
        return ride == null || ride.rideClock > after + 0.5 * ride.m_PlannedLength;
    }

    private static RideController CadenceNow
    {
        get
        {
            Player player = Player.Instance;
            return player != null ? player.CadenceRide : null;
        }
    }

    public static event System.Action<float> WorldStep;

    // The scene's checks repeated every so often (the pursuit's, the terrain markers') keep to the game
    // clock: a scene started in the clock's first frames starts them `first` seconds after the time its
    // frame has at 60 frames a second (the third frame two steps into the clock, a third of a second
    // later at 1/6 s a frame), then every `interval`. A scene started later (a reload) starts them
    // `first` seconds after it, whatever the clock's frames were.
    public static void InvokeOnGameClock(MonoBehaviour owner, string method, float first, float interval)
    {
        double delay = first;
        int frames = Time.frameCount - 1;
        if (frames <= StartFramesOnGameClock)
            delay = System.Math.Max(0.0, frames * (double)CadenceStep + first - Time.time);
        owner.InvokeRepeating(method, (float)delay, interval);
    }

    // The frames of the clock's start, in which a scene's start keeps to the 60 frames a second clock.
    private const int StartFramesOnGameClock = 8;

    // What a 1/60 s frame does once after its ride step, a frame that holds several ride steps does
    // after each of them, at that step's time: the ground built ahead of the view (GroundStep), then
    // the camera's follow, which lays the view the next step builds from.
    public static event System.Action<float> GroundStep;

    private static void AfterStepOfLongFrame(float dt)
    {
        if (GroundStep != null)
            GroundStep(dt);
        GameCamera.FollowRideStep(dt);
    }

    // One ride step outside the update phase, in the order a frame runs them: the ride's step, the
    // touch's actions that wait for it or else the hold, the character's step, the run's launch, the
    // world's movers, and the ground built ahead.
    private void RunRideStep(float at, float dt)
    {
        rideClock = at;
        m_InRideStep = true;
        player.RunWaitingRespawn();
        player.RespawnRideStep(at, dt);
        Step(dt);
        rideSteps++;
        player.NoteRideStep(at, rideSteps);
        if (!player.RunWaitingActions(at) && !player.RunEarlyTouches(at))
            player.HoldAtRideStep(this, player.touchHeld, at, dt);
        player.Step(dt);
        player.RunLaunchDue(at);
        player.ReadBodyAngle();
        if (WorldStep != null)
            WorldStep(dt);
        AfterStepOfLongFrame(dt);
        m_InRideStep = false;
    }
}

// A world mover's hold on the ride's steps (WorldSteps): enabled, it moves from the ride step after
// the one holding the frame's time; in its update it moves by the frame's update-phase steps, or by
// the frame without the cadence, and at each ride step run from a physics step.
public sealed class WorldStepper
{
    private readonly System.Action<float> m_Step;
    private readonly System.Action<float> m_WorldStep;
    // The ride step it was placed at: it moves from the next.
    private double m_PlacedAt = double.NegativeInfinity;

    public WorldStepper(System.Action<float> step)
    {
        m_Step = step;
        m_WorldStep = WorldStep;
    }

    public void Enable()
    {
        RideController.WorldStep += m_WorldStep;
        m_PlacedAt = RideController.StepHoldingNow();
    }

    public void Disable()
    {
        RideController.WorldStep -= m_WorldStep;
    }

    public void Update()
    {
        int steps;
        float dt;
        if (!RideController.WorldSteps(m_PlacedAt, out steps, out dt))
        {
            m_Step(Time.deltaTime);
            return;
        }
        for (int i = 0; i < steps; i++)
            m_Step(dt);
    }

    private void WorldStep(float dt)
    {
        if (RideController.WorldStepPast(m_PlacedAt))
            m_Step(dt);
    }
}

