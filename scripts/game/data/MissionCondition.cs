using VeltoEngine;
using PlayerState = Player.PlayerState;

// The scene side of a Condition mission: its mission updates and resets it and completes when it is done.
public class MissionCondition : MonoBehaviour
{
    public int conditionId;
    public bool done;
    public int percent;

    public int ConditionId
    {
        get { return conditionId; }
    }

    public virtual void UpdateCondition()
    {
    }

    public virtual void ResetCondition()
    {
        done = false;
        percent = 0;
    }

    protected void Measure(int successes, int needed)
    {
        percent = Mission.Percent(successes, needed);
        done = successes >= needed;
    }

    protected static Player CurrentPlayer()
    {
        return Player.Instance;
    }

    protected static RunStats Run()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.run : null;
    }

    protected static StatProfile Profile()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.profile : null;
    }

    // A spell: the player in the air (3) or spinning (4).
    protected static bool InSpell(Player player)
    {
        return player.state == PlayerState.Air || player.state == PlayerState.Spinning;
    }

    protected static bool Landed(Player player)
    {
        return player.state == PlayerState.Riding || player.state == PlayerState.Rail;
    }
}

// Counts spells that gain at least minGain flips and cross a pit before landing.
public class SpellCounterCondition : MissionCondition
{
    public int minGain = 1;
    public int needed = 1;
    public int lastCounter;
    public int successes;
    public int gained;
    public bool crossedPit;

    public override void UpdateCondition()
    {
        Player player = CurrentPlayer();
        RunStats run = Run();
        if (player == null || run == null)
            return;
        if (InSpell(player))
        {
            if (lastCounter < run.countE)
                gained = unchecked(gained + run.countE - lastCounter);
            if (!crossedPit && player.overPit)
                crossedPit = true;
        }
        else
        {
            if (Landed(player) && gained >= minGain && crossedPit)
                successes++;
            gained = 0;
            crossedPit = false;
        }
        Measure(successes, needed);
        lastCounter = run.countE;
    }

    public override void ResetCondition()
    {
        base.ResetCondition();
        gained = 0;
        crossedPit = false;
        successes = 0;
    }
}

// Counts spells that gain enough flips while the pursuer in a given mode is close.
public class NearPursuerSpellCondition : MissionCondition
{
    public int pursuerMode;
    public float maxDistance;
    public int minGain = 1;
    public int needed = 1;
    public int lastCounter;
    public int successes;
    public int gained;
    public bool nearTarget;

    public override void UpdateCondition()
    {
        Player player = CurrentPlayer();
        RunStats run = Run();
        PursuitDirector director = PursuitDirector.Instance;
        if (player == null || run == null || director == null || !director.active || director.pursuer == null)
            return;
        Pursuer pursuer = director.pursuer;
        if (InSpell(player))
        {
            if (lastCounter < run.countE)
                gained = unchecked(gained + run.countE - lastCounter);
            double gap = System.Math.Abs((double)pursuer.transform.position.x - player.transform.position.x);
            if (!nearTarget && (int)pursuer.mode == pursuerMode && gap <= maxDistance)
                nearTarget = true;
        }
        else
        {
            if (Landed(player) && gained >= minGain && nearTarget)
                successes++;
            gained = 0;
            nearTarget = false;
        }
        Measure(successes, needed);
        lastCounter = run.countE;
    }

    public override void ResetCondition()
    {
        base.ResetCondition();
        gained = 0;
        nearTarget = false;
        successes = 0;
    }
}

// Counts spells flown low that also raise a second run counter.
public class LowSpellCondition : MissionCondition
{
    public bool useSecondCounter;
    public float maxHeight = 1000F;
    public int needed = 1;
    public int lastCounter;
    public int lastOther;
    public int successes;
    public int gainedOther;
    public int gained;

    private int OtherCounter(RunStats run)
    {
        return useSecondCounter ? run.counter55 : run.counter54;
    }

    public override void UpdateCondition()
    {
        Player player = CurrentPlayer();
        RunStats run = Run();
        if (player == null || run == null)
            return;
        int other = OtherCounter(run);
        if (InSpell(player))
        {
            if (lastCounter < run.countE && maxHeight >= player.effectiveHeight)
                gained = unchecked(gained + run.countE - lastCounter);
            if (lastOther < other)
                gainedOther = unchecked(gainedOther + other - lastOther);
        }
        else
        {
            if (Landed(player) && gained > 0 && gainedOther > 0)
                successes++;
            gained = 0;
            gainedOther = 0;
        }
        Measure(successes, needed);
        lastCounter = run.countE;
        lastOther = other;
    }

    public override void ResetCondition()
    {
        base.ResetCondition();
        gained = 0;
        gainedOther = 0;
        successes = 0;
    }
}

// Done once the run goes farther than the best run so far.
public class BeatBestDistanceCondition : MissionCondition
{
    public override void UpdateCondition()
    {
        RunStats run = Run();
        StatProfile profile = Profile();
        if (run == null || profile == null)
            return;
        int best = profile.Stat15;
        if (best < run.distance)
            done = true;
        // Without a best distance any distance beats it.
        percent = best > 0 ? (int)((double)(float)run.distance / (float)best * 100.0) : (run.distance > 0 ? 100 : 0);
    }
}

// Counts the run's kind-13 statistic while the flash shown on a contact stays visible.
public class FlashWindowCondition : MissionCondition
{
    public StatRef statRef;
    public int needed;
    public int accumulated;
    public new bool active;

    public override void ResetCondition()
    {
        base.ResetCondition();
        statRef = new StatRef();
        statRef.kind = 13;
        statRef.scope = 0;
        statRef.snapshot = -1;
        statRef.TakeSnapshot();
    }

    public override void UpdateCondition()
    {
        Player player = CurrentPlayer();
        if (player == null)
            return;
        if (!active)
            active = player.contactStatus == 2 && player.flashVisible;
        else if (!player.flashVisible)
            active = false;
        int d = statRef != null ? statRef.TakeDelta() : 0;
        if (active && d > 0)
            accumulated = unchecked(accumulated + d);
        done = accumulated >= needed;
        percent = Mission.Percent(accumulated, needed);
    }
}

// Half done for each of two statistics at the threshold.
public class TwoStatsCondition : MissionCondition
{
    public StatRef statA;
    public StatRef statB;
    public int threshold;

    public override void UpdateCondition()
    {
        percent = 0;
        if (statA != null && statA.Current >= threshold)
            percent += 50;
        if (statB != null && statB.Current >= threshold)
            percent += 50;
        done = percent == 100;
    }
}

// Done when the profile's flag statistic reads 1.
public class ProfileFlagCondition : MissionCondition
{
    public override void UpdateCondition()
    {
        StatProfile profile = Profile();
        if (profile != null && profile.Stat05 == 1)
            done = true;
    }
}
