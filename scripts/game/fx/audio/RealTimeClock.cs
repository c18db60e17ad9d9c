using VeltoEngine;

// Seconds that run while the game's time scale is 0. The engine's real time reads a monotonic
// clock, so a change of the device's local time (time zone, daylight saving, a correction) does not
// move it, and it advances by the fixed step in frame-exact runs.
public static class RealTimeClock
{
    public static double Now
    {
        get { return Time.realtimeSinceStartup; }
    }

    // The time from one reading to the next; a step backwards counts as none.
    public static double Step(double previous, double current)
    {
        double delta = current - previous;
        return delta > 0.0 ? delta : 0.0;
    }
}
