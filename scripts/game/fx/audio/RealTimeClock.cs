using System.Diagnostics;

// Seconds that run while the game's time scale is 0. Read from a monotonic clock: a change of the
// device's local time (time zone, daylight saving, a correction) must not move the kit's clock.
public static class RealTimeClock
{
    private static readonly Stopwatch clock = Stopwatch.StartNew();
    private static readonly double start = Seconds();

    private static double Seconds()
    {
        return clock.ElapsedTicks * (1.0 / Stopwatch.Frequency);
    }

    public static double Now
    {
        get { return Seconds() - start; }
    }

    // The time from one reading to the next; a step backwards counts as none.
    public static double Step(double previous, double current)
    {
        double delta = current - previous;
        return delta > 0.0 ? delta : 0.0;
    }
}
