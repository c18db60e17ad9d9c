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
    // The length a ride step integrates the ride by at time scale 1, as the recorded runs' frames have it
    // (--fixed-dt 0.0166667). It decides no step's time: ride step k comes at k / StepsPerSecond s.
    public const float CadenceStep = 0.0166667F;
    // The ride steps a second of game time holds at time scale 1.
    public const int StepsPerSecond = 60;
    // The most ride steps one frame runs: a second's worth (a longer frame drops the rest).
    public const int MaxCadenceSteps = 60;

    // The game time of the ride step running, or of the last one run.
    [System.NonSerialized] public float rideClock;
    // The ride steps run so far.
    [System.NonSerialized] public int rideSteps;
    // The ride's clock is a count of steps: step i comes at StepTime(i), a whole number of steps from
    // the anchor, at the scale the anchor was taken at. At time scale 1 the anchor is the game clock's
    // start and step i comes at exactly i / 60 s; a change of scale anchors the steps after at the last.
    private int m_StepIndex;
    private double m_AnchorTime;
    private int m_AnchorIndex;
    private float m_AnchorScale = 1F;
    // The game time of the last ride step run or planned (StepTime(m_StepIndex)), and the frame the
    // cadence last planned.
    private double m_CadenceClock;
    private int m_CadenceFrame = int.MinValue;
    // The frame's ride steps still to run in its update phase: their count, their length and the index
    // of the first.
    private int m_UpdateSteps;
    private float m_UpdateStepDt;
    private int m_UpdateFirstIndex;
    // The time of the ride step running (as rideClock, unrounded).
    private double m_StepTime;
    // Whether the frame ran a ride step from a physics step.
    private bool m_FixedStepsThisFrame;
    // Whether the frame holds more than one ride step (some run from physics steps among them).
    private bool m_ManyStepsFrame;

    // The game time of ride step i.
    private double StepTime(int i)
    {
        return m_AnchorTime + (double)(i - m_AnchorIndex) * m_AnchorScale / StepsPerSecond;
    }

    // The last ride step whose time is at or before t (the anchor's step at the least).
    private int LastStepAtOrBefore(double t)
    {
        if (!(m_AnchorScale > 0F) || !(t >= m_AnchorTime))
            return m_AnchorIndex;
        double steps = System.Math.Floor((t - m_AnchorTime) * StepsPerSecond / m_AnchorScale);
        if (steps > int.MaxValue / 2)
            steps = int.MaxValue / 2;
        int i = m_AnchorIndex + (int)steps;
        while (StepTime(i + 1) <= t)
            i++;
        while (i > m_AnchorIndex && StepTime(i) > t)
            i--;
        return i;
    }

    private void SetLastStep(int i)
    {
        m_StepIndex = i;
        m_CadenceClock = StepTime(i);
    }

    // The steps after the last keep its time and go on at scale `scale` (a pause, 0, keeps the anchor).
    private void KeepScale(float scale)
    {
        if (!(scale > 0F) || scale == m_AnchorScale)
            return;
        m_AnchorTime = m_CadenceClock;
        m_AnchorIndex = m_StepIndex;
        m_AnchorScale = scale;
    }

    // The length of a ride step in game time at a time scale.
    private static double CadenceLength(float scale)
    {
        return (double)scale / StepsPerSecond;
    }

    // The length a ride step integrates the ride by at a time scale.
    private static float StepDt(float scale)
    {
        return (float)((double)scale * CadenceStep);
    }

    // Plans the frame's ride steps in its update phase, once a frame; called by whatever needs them first.
    // The frame decides only how many steps run: those whose time its game time has reached.
    public void PlanCadence()
    {
        int frame = Time.frameCount;
        if (m_CadenceFrame == frame)
            return;
        float dt = Time.deltaTime;
        double now = Time.timeAsDouble;
        // The frame's game time ran at the scale the last frame left.
        float scale = m_ScaleFrame == frame - 1 ? m_FrameScale : Time.timeScale;
        bool seen = m_CadenceFrame == frame - 1;
        if (!seen)
        {
            // A frame the ride did not see (disabled, just started, back from a flight) takes up the
            // steps of the game clock from its start at the frame's scale: the frame runs those its span
            // holds.
            m_FixedStepsThisFrame = false;
            m_CadenceRuns++;
            m_AnchorTime = 0.0;
            m_AnchorIndex = 0;
            m_AnchorScale = scale > 0F ? scale : 1F;
            SetLastStep(LastStepAtOrBefore(now - dt));
        }
        else
        {
            KeepScale(scale);
        }
        double length = CadenceLength(scale);
        m_PlannedLength = length > 0.0 ? length : CadenceLength(m_AnchorScale);
        m_FrameFrom = seen ? m_FrameTo : now - dt;
        m_FrameTo = now;
        m_CadenceFrame = frame;
        m_UpdateSteps = 0;
        m_UpdateStepDt = 0F;
        bool fixedSteps = m_FixedStepsThisFrame;
        m_FixedStepsThisFrame = false;
        m_ManyStepsFrame = fixedSteps;
        m_UpdateFirstIndex = m_StepIndex + 1;
        if (!(dt > 0F) || !(length > 0.0))
            return;
        int last = LastStepAtOrBefore(now);
        int n = last - m_StepIndex;
        if (n > MaxCadenceSteps)
        {
            // Past a second's worth the rest is dropped: the steps go on from the frame's time.
            m_StepIndex = last - MaxCadenceSteps;
            n = MaxCadenceSteps;
        }
        if (n <= 0)
            return;
        m_UpdateSteps = n;
        m_ManyStepsFrame = fixedSteps || n > 1;
        m_UpdateStepDt = StepDt(scale);
        m_UpdateFirstIndex = m_StepIndex + 1;
        SetLastStep(last);
        m_StepTime = StepTime(m_UpdateFirstIndex);
        rideClock = (float)m_StepTime;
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
    public bool TimeBeforeUpdate(double age, out double at)
    {
        at = 0.0;
        double unscaled = Time.unscaledDeltaTime;
        if (m_CadenceFrame != Time.frameCount - 1 || !(unscaled > 0.0) || !(Time.timeScale > 0F))
            return false;
        double span = System.Math.Min(unscaled, (double)Time.maximumDeltaTime);
        double scale = (double)Time.timeScale * span / unscaled;
        double most = Player.MostTouchAge((float)unscaled, span < unscaled * (1.0 - 1e-4));
        double old = System.Math.Min(age, most);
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

    // Whether this frame's ride steps are planned.
    public bool PlannedThisFrame
    {
        get { return m_CadenceFrame == Time.frameCount; }
    }

    public float UpdateStepDt
    {
        get { return m_UpdateStepDt; }
    }

    // The time of the update phase's first ride step, and of the last ride step run or planned.
    public double FirstUpdateStepAt
    {
        get { return StepTime(m_UpdateFirstIndex); }
    }

    public double LastStepAt
    {
        get { return m_CadenceClock; }
    }

    // Enters the update phase's step i: the ride clock reads its time until LeaveStep.
    public void EnterUpdateStep(int i)
    {
        m_StepTime = StepTime(m_UpdateFirstIndex + i);
        rideClock = (float)m_StepTime;
        m_InRideStep = true;
    }

    // Enters a ride step of an earlier time again, for what it held back (Player.Hold).
    internal void EnterStepAt(double at)
    {
        m_StepTime = at;
        rideClock = (float)at;
        m_InRideStep = true;
    }

    // The time of the ride step entered, unrounded: what a touch's time is held to (rideClock, its
    // float, can round a touch stamped a hair after the step onto it).
    public double EnteredStepTime
    {
        get { return m_StepTime; }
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
        if (!(m_CadenceClock > t))
            return m_CadenceClock;
        int i = LastStepAtOrBefore(t);
        if (StepTime(i) < t)
            i++;
        return StepTime(System.Math.Min(i, m_StepIndex));
    }

    // The time of the ride step `steps` after the one that holds time t (the first whose time is at or
    // after it), whether or not it has run; without the ride's cadence, t and that many 1/60 s.
    public static double StepTimeAfter(double t, int steps)
    {
        RideController ride = CadenceNow;
        if (ride == null || !(ride.m_AnchorScale > 0F))
            return t + (double)steps / StepsPerSecond;
        int i = ride.LastStepAtOrBefore(t);
        if (ride.StepTime(i) < t)
            i++;
        return ride.StepTime(i + steps);
    }

    // The ride steps `seconds` of game time hold at the steps' scale.
    public static int StepsIn(double seconds)
    {
        RideController ride = CadenceNow;
        float scale = ride != null && ride.m_AnchorScale > 0F ? ride.m_AnchorScale : 1F;
        return (int)System.Math.Round(seconds * StepsPerSecond / scale);
    }

    // Whether a ride step of this frame's update phase holds time t: the last ends at or after it.
    public bool StepHolds(double t)
    {
        return m_UpdateSteps > 0 && t <= m_CadenceClock;
    }

    // The time scale the frame ends with, which the next frame's game time runs at.
    private float m_FrameScale = 1F;
    private int m_ScaleFrame = int.MinValue;

    // From the character's LateUpdate, which runs while the ride is disabled too.
    internal void NoteFrameScale()
    {
        m_FrameScale = Time.timeScale;
        m_ScaleFrame = Time.frameCount;
    }

    // From a physics step's FixedUpdate at fixed time `at` (the fixed clock, unrounded): runs the ride
    // steps whose time is before it, as the frames of 1/60 s that came before that physics step would
    // have. Where a ride step and a physics step meet (every 0.1 s at 0.02 s a physics step, each step at
    // 1/60 s) the physics step comes first at any frame length, as a 1/60 s frame's physics steps come
    // before its update: the fixed clock sums a float step, a hair short (0.02) or long (1/60), so a
    // step within its rounding of the physics step's time is the physics step's own.
    public void RideBeforeFixedStep(double at)
    {
        if (player == null || !enabled || Time.timeScale <= 0F || m_CadenceFrame != Time.frameCount - 1)
            return;
        KeepScale(Time.timeScale);
        float dt = StepDt(m_AnchorScale);
        int ran = 0;
        double before = at - at * FixedClockRounding;
        while (StepTime(m_StepIndex + 1) < before && ran < MaxCadenceSteps)
        {
            SetLastStep(m_StepIndex + 1);
            m_FixedStepsThisFrame = true;
            ran++;
            RunRideStep(m_CadenceClock, dt);
        }
    }

    // The fixed clock's rounding relative to its time: a float step's (2^-24 of it) summed, with room.
    private const double FixedClockRounding = 1e-7;

    // What moves in the world by a frame's length and meets the rider in the physics steps (the
    // critters, the pursuer) moves once a ride step while the ride runs its cadence, so that each
    // physics step meets it where it was at the last ride step before it, as 1/60 s frames do: in its
    // update the frame's update-phase steps (false without the cadence: it moves by the frame), and
    // each ride step run from a physics step through WorldStep.
    // A mover placed in a frame moves from the ride step after the one that holds that frame's time,
    // as a 1/60 s frame's mover placed in its update moves from the next frame: `after` is the ride
    // step time it was placed at (StepHoldingNow), and the steps are those past it.
    public static bool WorldSteps(double after, System.Action<float> step)
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return false;
        ride.PlanCadence();
        float dt = ride.m_UpdateStepDt;
        for (int i = 0; i < ride.m_UpdateSteps; i++)
        {
            int index = ride.m_UpdateFirstIndex + i;
            double at = ride.StepTime(index);
            if (!(at > after + 0.5 * ride.m_PlannedLength))
                continue;
            s_WorldStepIndex = index;
            s_InWorldStep = true;
            step(dt);
            s_InWorldStep = false;
        }
        return true;
    }

    // Whether a ride step runs (a world mover's step for one included).
    public static bool InRideStep
    {
        get
        {
            RideController ride = CadenceNow;
            return ride != null && (s_InWorldStep || ride.m_InRideStep);
        }
    }

    // Whether the ride runs its cadence (WorldSteps steps the movers).
    public static bool CadenceRunning
    {
        get { return CadenceNow != null; }
    }

    // Whether a world mover steps for the last ride step of the frame's update phase (WorldSteps),
    // which the frame's late update follows.
    public static bool InLastUpdateStep
    {
        get
        {
            RideController ride = CadenceNow;
            return s_InWorldStep && ride != null && s_WorldStepIndex == ride.m_StepIndex;
        }
    }

    // While a world mover steps in the update phase, the index of the ride step it steps for.
    private static int s_WorldStepIndex;
    private static bool s_InWorldStep;

    // A deadline `delay` seconds of game time after now, on a ride step: the first step at or past that
    // time, so that what waits for it goes on at that step at any frame length. Now is StepNow. Without
    // the ride's cadence, on the frame clock.
    public static double StepDeadline(double delay)
    {
        return StepDeadlineFrom(StepNow(), delay);
    }

    // Now on the ride's clock: the ride step running (a ride step, or a world mover's step for one), a
    // physics step's time before the frame's update phase, and after it the frame's last ride step where
    // the frame ran one, else the frame's time, between two steps. Without the ride's cadence, the
    // frame's time.
    public static double StepNow()
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return Time.timeAsDouble;
        if (s_InWorldStep)
            return ride.StepTime(s_WorldStepIndex);
        if (ride.m_InRideStep)
            return ride.m_StepTime;
        if (ride.m_CadenceFrame == Time.frameCount && (ride.m_UpdateSteps > 0 || ride.m_ManyStepsFrame))
            return ride.m_CadenceClock;
        return Time.timeAsDouble;
    }

    // The deadline `delay` seconds after game time `from`.
    private static double StepDeadlineFrom(double from, double delay)
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return from + delay;
        // The delays are floats (0.3F is a hair over 18 steps): a millionth of one is no step.
        double at = from + delay * (1.0 - 1e-6);
        int i = ride.LastStepAtOrBefore(at);
        if (ride.StepTime(i) < at)
            i++;
        return ride.StepTime(i);
    }

    // The time a call set now counts from (StepCall): StepNow, but in the update phase of a frame that
    // holds no ride step, the step after, which holds the frame's time: where a 1/60 s frame sets it.
    public static double CountFrom()
    {
        RideController ride = CadenceNow;
        if (ride == null || s_InWorldStep || ride.m_InRideStep || ride.m_CadenceFrame != Time.frameCount ||
            ride.m_UpdateSteps > 0 || ride.m_ManyStepsFrame)
            return StepNow();
        return ride.m_CadenceClock + ride.m_PlannedLength;
    }

    // The time of the last ride step run or planned; without the ride's cadence, the frame's time.
    public static double LastStepNow()
    {
        RideController ride = CadenceNow;
        return ride != null ? ride.m_CadenceClock : Time.timeAsDouble;
    }

    // The ride step running, or outside one the last run: where what was placed at a ride step and set
    // up after it (at its Start, which a step run from a physics step leaves to the frame's start, before
    // its later steps) counts from. Without the ride's cadence, the frame's time.
    public static double StepRunNow()
    {
        return InRideStep ? StepNow() : LastStepNow();
    }

    // The first ride step at or after game time t, as the frame clock reads it (a frame of 1/60 s reads
    // a hair past its step); without the ride's cadence, t.
    public static double StepAtOrAfter(double t)
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return t;
        double at = t - System.Math.Min(System.Math.Abs(t) * 4e-6, 0.25 / StepsPerSecond);
        int i = ride.LastStepAtOrBefore(at);
        if (ride.StepTime(i) < at)
            i++;
        return ride.StepTime(i);
    }

    // The game time a ride step spans at the frame's time scale (a 1/60 s frame's without the ride's
    // cadence).
    public static double StepSpan()
    {
        RideController ride = CadenceNow;
        return ride != null ? ride.m_PlannedLength : 1.0 / StepsPerSecond;
    }

    // Whether the ride step running (or the last run) has reached a deadline of StepDeadline.
    public static bool StepReached(double deadline)
    {
        RideController ride = CadenceNow;
        if (ride == null)
            return Time.timeAsDouble >= deadline;
        double now;
        if (s_InWorldStep)
            now = ride.StepTime(s_WorldStepIndex);
        else if (ride.m_InRideStep)
            now = ride.m_StepTime;
        else
            now = ride.m_CadenceClock;
        return now >= deadline;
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

    // After each ride step's ground, where a 1/60 s frame's coroutines go on after its update: at the
    // end of a step run from a physics step, and first in the pass of a step of the update phase
    // (StepCall), with the step's time.
    public static event System.Action<double> StepPassed;

    internal static void PassUpdateStep()
    {
        if (StepPassed != null)
            StepPassed(StepNow());
    }

    // Runs `act` as at ride step `at` of those run, for a step's turn taken after a later step has run
    // (the update phase builds each step's ground before the steps' passes).
    internal static void AsAtStep(double at, System.Action act)
    {
        RideController ride = CadenceNow;
        if (ride == null || !(System.Math.Abs(StepHoldingNow() - at) > 0.25 * ride.m_PlannedLength))
        {
            act();
            return;
        }
        double time = ride.m_StepTime;
        float clock = ride.rideClock;
        bool inStep = ride.m_InRideStep;
        bool inWorldStep = s_InWorldStep;
        ride.EnterStepAt(at);
        s_InWorldStep = false;
        try
        {
            act();
        }
        finally
        {
            ride.m_StepTime = time;
            ride.rideClock = clock;
            ride.m_InRideStep = inStep;
            s_InWorldStep = inWorldStep;
        }
    }

    // The scene's checks repeated every so often (the pursuit's, the terrain markers') keep to the game
    // clock: a scene started in the clock's first frames starts them `first` seconds after the time its
    // frame has at 60 frames a second (the third frame two steps into the clock, a third of a second
    // later at 1/6 s a frame), then every `interval`. A scene started later (a reload) starts them
    // `first` seconds after it, whatever the clock's frames were. While the ride runs its steps a check
    // comes at the first ride step at or past its time, after that step's ground and before its camera
    // follows (what it reads of the view is the step before's, as a 1/60 s frame's invoke, between its
    // update and its late update, reads it); otherwise the owner's invoke of `method` on the frame clock
    // calls RepeatOnSteps.AtFrame.
    public static RepeatOnSteps InvokeOnGameClock(MonoBehaviour owner, string method, System.Action check,
                                                  float first, float interval)
    {
        double delay = first;
        int frames = Time.frameCount - 1;
        if (frames <= StartFramesOnGameClock)
            delay = System.Math.Max(0.0, frames * (double)CadenceStep + first - Time.time);
        owner.InvokeRepeating(method, (float)delay, interval);
        double due = frames <= StartFramesOnGameClock ? frames / (double)StepsPerSecond + first
                                                      : StepDeadline(first);
        // The invoke's own due time, as the frame clock keeps it (float seconds summed): the order of
        // checks due at one step.
        float invokeDue = (float)((double)(float)delay + Time.timeAsDouble);
        return new RepeatOnSteps(owner, check, due, invokeDue, interval);
    }

    // The checks repeated on the ride's steps, in the order they were started.
    private static readonly System.Collections.Generic.List<RepeatOnSteps> s_StepChecks =
        new System.Collections.Generic.List<RepeatOnSteps>();
    private static readonly System.Collections.Generic.List<RepeatOnSteps> s_DueChecks =
        new System.Collections.Generic.List<RepeatOnSteps>();

    // After the ground of the ride step running: the checks due at it, earliest due first (those due
    // alike in the order their due times were set), as the frame clock runs its invokes.
    private static void RunStepChecks()
    {
        RideController ride = CadenceNow;
        if (ride == null || s_StepChecks.Count == 0)
            return;
        s_DueChecks.Clear();
        for (int i = 0; i < s_StepChecks.Count; i++)
        {
            RepeatOnSteps check = s_StepChecks[i];
            if (check.Gone)
            {
                s_StepChecks.RemoveAt(i);
                i--;
                continue;
            }
            if (!check.DueAt(ride.m_StepTime))
                continue;
            int at = s_DueChecks.Count;
            while (at > 0 && s_DueChecks[at - 1].ComesAfter(check))
                at--;
            s_DueChecks.Insert(at, check);
        }
        for (int i = 0; i < s_DueChecks.Count; i++)
            s_DueChecks[i].RunAt(ride.m_StepTime);
        s_DueChecks.Clear();
    }

    // A check repeated on the game clock (InvokeOnGameClock): on the ride's steps while they run, on the
    // frames otherwise; each due time is checked once, by whichever comes to it first.
    public sealed class RepeatOnSteps
    {
        private readonly MonoBehaviour m_Owner;
        private readonly System.Action m_Check;
        private readonly double m_Interval;
        private readonly float m_IntervalF;
        private double m_Due;
        private float m_InvokeDue;
        private bool m_Stopped;
        // A step whose time is this close under a due time is at it (the due times sum float seconds).
        private const double DueSlack = 1e-6;

        internal RepeatOnSteps(MonoBehaviour owner, System.Action check, double due, float invokeDue, float interval)
        {
            m_Owner = owner;
            m_Check = check;
            m_Due = due;
            m_InvokeDue = invokeDue;
            m_IntervalF = interval > 0F ? interval : 1F;
            m_Interval = m_IntervalF;
            m_Set = ++s_Sets;
            s_StepChecks.Add(this);
        }

        // From the owner's destruction: no more checks.
        public void Stop()
        {
            m_Stopped = true;
        }

        internal bool Gone
        {
            get { return m_Stopped || m_Owner == null; }
        }

        // Whether this check runs after `other` when both are due at one step.
        internal bool ComesAfter(RepeatOnSteps other)
        {
            return m_InvokeDue > other.m_InvokeDue || (m_InvokeDue == other.m_InvokeDue && m_Set > other.m_Set);
        }

        // When the due time was set, counted over all checks.
        private int m_Set;
        private static int s_Sets;

        internal bool DueAt(double at)
        {
            return m_Owner.gameObject.activeInHierarchy && at >= m_Due - DueSlack;
        }

        // From the owner's invoke on the frame clock: the check, where the ride runs no steps.
        public void AtFrame()
        {
            RideController ride = CadenceNow;
            if (ride != null && Time.timeScale > 0F)
                return;
            Advance(Time.timeAsDouble);
            m_Check();
        }

        internal void RunAt(double at)
        {
            Advance(at);
            m_Check();
        }

        private void Advance(double now)
        {
            while (m_Due <= now + DueSlack)
            {
                m_Due += m_Interval;
                m_InvokeDue += m_IntervalF;
            }
            m_Set = ++s_Sets;
        }
    }

    // The frames of the clock's start, in which a scene's start keeps to the 60 frames a second clock.
    private const int StartFramesOnGameClock = 8;

    // What a 1/60 s frame does once after its ride step, a step run from a physics step does after it,
    // at that step's time: the ground built ahead of the view (GroundStep), then the camera's follow,
    // which lays the view the next step builds from.
    public static event System.Action<float> GroundStep;

    private static void AfterStepOfLongFrame(float dt)
    {
        if (GroundStep != null)
            GroundStep(dt);
        RunStepChecks();
        GameCamera.FollowRideStep(dt);
    }

    // One ride step outside the update phase, in the order a frame runs them: the ride's step, the
    // touch's actions that wait for it or else the hold, the character's step, the run's launch, the
    // world's movers, the calls due (StepCall), and the ground built ahead.
    private void RunRideStep(double at, float dt)
    {
        m_StepTime = at;
        rideClock = (float)at;
        m_InRideStep = true;
        player.RunWaitingRespawn();
        player.RespawnRideStep(at, dt);
        Step(dt);
        rideSteps++;
        player.NoteRideStep((float)at, rideSteps);
        if (!player.RunWaitingActions(at) && !player.RunEarlyTouches(at))
            player.HoldAtRideStep(this, player.touchHeld, at, dt);
        player.Step(dt);
        player.RunLaunchDue(at);
        player.ReadBodyAngle();
        if (WorldStep != null)
            WorldStep(dt);
        StepCall.RunDue();
        AfterStepOfLongFrame(dt);
        if (StepPassed != null)
            StepPassed(at);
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
        if (!RideController.WorldSteps(m_PlacedAt, m_Step))
            m_Step(Time.deltaTime);
    }

    private void WorldStep(float dt)
    {
        if (RideController.WorldStepPast(m_PlacedAt))
            m_Step(dt);
    }
}

