using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

// A call timed on the ride's steps where an invoke would time it by the frames: due `first` seconds of
// game time after it is set (and every `interval` after that, repeating), it runs at the first pass at
// or past its time, where the passes are each physics step's (after its simulation, StepCall.Pump) and
// each ride step's (after the step's ride and its world's movers, RideController.RunRideStep and
// StepCall.Pump), as a 1/60 s frame's invoke runs after the physics steps and after the update. Those
// keep their times and order at any frame length, so that which calls a span holds, where each falls
// among the ride's steps and what it reads there are what 1/60 s frames give. Without the ride's
// cadence (flying, paused, no ride) the frame's update is the pass.
public sealed class StepCall
{
    private static readonly List<StepCall> s_Set = new List<StepCall>();
    private static readonly List<StepCall> s_Due = new List<StepCall>();
    private static int s_Sequence;

    private readonly Object m_Owner;
    private readonly System.Action m_Call;
    // The game time it was set at, its first delay and its interval (0: once), the calls run so far, the
    // next one's time and its order among calls of one time.
    private double m_From;
    private double m_First;
    private double m_Interval;
    private int m_Runs;
    private double m_At;
    private int m_Order;
    private bool m_Set;

    // A call of `owner`'s, which a destroyed owner no longer makes.
    public StepCall(Object owner, System.Action call)
    {
        m_Owner = owner;
        m_Call = call;
    }

    public bool IsSet
    {
        get { return m_Set; }
    }

    // Due `first` seconds after now on the ride's clock, then every `interval` (0: once). Set by the
    // scene's start in the clock's first frames, outside a ride step, now is the time that frame has at
    // 60 frames a second: the frames a start takes at another rate move nothing after it.
    public void Set(float first, float interval)
    {
        double now = RideController.CountFrom();
        if (Time.frameCount <= StartFrames && !RideController.InRideStep)
            now = Time.frameCount * (double)RideController.CadenceStep;
        SetFrom(now, first, interval);
    }

    // The frames of the scene's start.
    private const int StartFrames = 2;

    // Due `first` seconds after game time `from` (now or before it), then every `interval`.
    public void SetFrom(double from, float first, float interval)
    {
        m_From = from;
        m_First = first;
        m_Interval = interval > 0F ? interval : 0.0;
        m_Runs = 0;
        m_At = from + m_First;
        m_Order = ++s_Sequence;
        if (!m_Set)
            s_Set.Add(this);
        m_Set = true;
        MakePump(m_Owner as MonoBehaviour);
    }

    // The passes run from coroutines of the Player's (from its first update) or, until it has them, of
    // the first owner's that sets a call in a playing scene (a check's scene plays none); where their
    // host goes, the next to ask takes them up.
    private static int s_PumpFrame = int.MinValue;

    internal static void MakePump(MonoBehaviour host)
    {
        if (host == null || Time.frameCount <= 0 || s_PumpFrame >= Time.frameCount - 1 ||
            !host.gameObject.activeInHierarchy)
            return;
        s_PumpFrame = Time.frameCount;
        host.StartCoroutine(Pump());
        host.StartCoroutine(PhysicsPump());
    }

    // From the Player's update.
    public static void PumpFrom(MonoBehaviour player)
    {
        MakePump(player);
    }

    public void Cancel()
    {
        if (!m_Set)
            return;
        m_Set = false;
        s_Set.Remove(this);
    }

    // Whether a pass at game time `now` has reached the call. The delays are floats (0.2F is a hair
    // over 12 ride steps): a millionth of the wait is no step.
    private bool ReachedAt(double now)
    {
        return m_At - (m_At - m_From) * 1e-6 <= now;
    }

    // Whether a physics step's pass at its time `now` has: the fixed clock sums a float step, a hair
    // short of a ride step's time where the two meet, and a call due there waits for the ride step.
    private bool ReachedAtPhysics(double now)
    {
        return m_At <= now;
    }

    // Runs what the passes before ride step (or game time) `at` had due, as they would have: for a run
    // ended at that step, whose own pass comes after it.
    public void RunDueBefore(double at)
    {
        double before = at - 0.5 * RideController.StepSpan();
        while (m_Set && ReachedAt(before))
            Run();
    }

    private void Run()
    {
        if (m_Interval > 0.0)
        {
            m_Runs++;
            m_At = m_From + m_First + m_Runs * m_Interval;
            m_Order = ++s_Sequence;
        }
        else
        {
            Cancel();
        }
        if (m_Owner == null)
        {
            Cancel();
            return;
        }
        m_Call();
    }

    // Runs the calls a pass at game time `now` (a physics step's) has reached, in the order they fall due.
    private static void RunDueAt(double now, bool physics)
    {
        if (s_Set.Count == 0)
            return;
        s_Due.Clear();
        foreach (StepCall call in s_Set)
            if (call.Reached(now, physics))
                s_Due.Add(call);
        s_Due.Sort((a, b) => a.m_At != b.m_At ? a.m_At.CompareTo(b.m_At) : a.m_Order.CompareTo(b.m_Order));
        foreach (StepCall call in s_Due)
        {
            // A call may cancel or set another; each repeats as often as the pass has reached.
            while (call.m_Set && call.Reached(now, physics))
                call.Run();
        }
        s_Due.Clear();
    }

    private bool Reached(double now, bool physics)
    {
        return physics ? ReachedAtPhysics(now) : ReachedAt(now);
    }

    // The pass of the ride step running (a ride step run from a physics step, a world mover's step for
    // one of the update phase's), or without the ride's cadence the frame's: what goes on once a step,
    // then the calls due.
    public static void RunDue()
    {
        // What goes on once a step comes first, as a waiting coroutine comes before the invokes due.
        if (AtStep != null)
            AtStep();
        StepRoutine.RunDue();
        RunDueAt(RideController.StepNow(), false);
    }

    // What goes on once a ride step (once a frame without the ride's cadence) where a coroutine would
    // go on once a frame, at the same place: the rope's items hung one by one.
    private static System.Action AtStep;

    public static void AddAtStep(MonoBehaviour owner, System.Action each)
    {
        AtStep -= each;
        AtStep += each;
        MakePump(owner);
    }

    public static void RemoveAtStep(System.Action each)
    {
        AtStep -= each;
    }

    // After the update phase of every frame, as an invoke's pass: the passes of the frame's ride steps
    // in that phase, or the frame's without the ride's cadence. The steps a physics step runs have their
    // passes there (RideController.RunRideStep).
    private static IEnumerator Pump()
    {
        int pump = ++s_Pumps;
        while (true)
        {
            yield return null;
            if (pump != s_Pumps)
                yield break;
            s_PumpFrame = Time.frameCount;
            if (!RideController.WorldSteps(double.NegativeInfinity, s_RunDueAtStep))
                RunDue();
        }
    }

    // The pumps started: the latest runs, one before it ends.
    private static int s_Pumps;

    private static readonly System.Action<float> s_RunDueAtStep = dt =>
    {
        RideController.PassUpdateStep();
        RunDue();
    };

    // After each physics step's simulation, as an invoke's pass there: the calls its time has reached.
    private static IEnumerator PhysicsPump()
    {
        int pump = s_Pumps;
        while (true)
        {
            yield return new WaitForFixedUpdate();
            if (pump != s_Pumps)
                yield break;
            if (Time.timeScale > 0F)
                RunDueAt(Time.timeAsDouble, true);
        }
    }

}

// One-shot calls of one method that may stand several at once, as repeated invokes of it do.
public sealed class StepCallQueue
{
    private readonly List<StepCall> m_Calls = new List<StepCall>();
    private readonly Object m_Owner;
    private readonly System.Action m_Call;

    public StepCallQueue(Object owner, System.Action call)
    {
        m_Owner = owner;
        m_Call = call;
    }

    // The calls due.
    public int Count
    {
        get
        {
            int n = 0;
            foreach (StepCall call in m_Calls)
                if (call.IsSet)
                    n++;
            return n;
        }
    }

    // Another call due `delay` seconds after now on the ride's clock.
    public void After(float delay)
    {
        foreach (StepCall call in m_Calls)
        {
            if (!call.IsSet)
            {
                call.Set(delay, 0F);
                return;
            }
        }
        StepCall added = new StepCall(m_Owner, m_Call);
        m_Calls.Add(added);
        added.Set(delay, 0F);
    }

    public void Cancel()
    {
        foreach (StepCall call in m_Calls)
            call.Cancel();
    }
}

// A routine that waits on the ride's steps where a coroutine would wait frame by frame: a `yield return`
// of a deadline (RideController.StepDeadline) goes on at the pass of the first ride step that reaches it
// (or, without the ride's cadence, of the first frame), as a coroutine checking for it goes on after a
// 1/60 s frame's update; a deadline already reached goes on at once. Its owner switched off or gone
// ends it, as it ends a coroutine.
public sealed class StepRoutine
{
    private static readonly List<StepRoutine> s_Running = new List<StepRoutine>();
    private static readonly List<StepRoutine> s_Passing = new List<StepRoutine>();

    private MonoBehaviour m_Owner;
    private IEnumerator m_Routine;
    private double m_Until;

    // Runs `routine` of `owner`'s up to its first wait not yet reached, as a coroutine's start does.
    public static void Start(MonoBehaviour owner, IEnumerator routine)
    {
        StepRoutine running = new StepRoutine();
        running.m_Owner = owner;
        running.m_Routine = routine;
        if (!running.GoOn())
            return;
        s_Running.Add(running);
        StepCall.MakePump(owner);
    }

    // Whether it waits on after going on as far as the ride's clock allows.
    private bool GoOn()
    {
        while (true)
        {
            if (!m_Routine.MoveNext())
                return false;
            object wait = m_Routine.Current;
            m_Until = wait is double ? (double)wait : RideController.StepDeadline(0.0);
            if (!RideController.StepReached(m_Until))
                return true;
        }
    }

    // The pass of a ride step (StepCall.RunDue): the routines its step has reached go on, in the order
    // they started.
    internal static void RunDue()
    {
        if (s_Running.Count == 0)
            return;
        s_Passing.Clear();
        s_Passing.AddRange(s_Running);
        foreach (StepRoutine running in s_Passing)
        {
            bool gone = running.m_Owner == null || !running.m_Owner.gameObject.activeInHierarchy;
            if (!gone && !RideController.StepReached(running.m_Until))
                continue;
            if (gone || !running.GoOn())
                s_Running.Remove(running);
        }
        s_Passing.Clear();
    }
}
