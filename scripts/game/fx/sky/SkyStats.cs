using VeltoEngine;

// The sky's counters in the run record and the player profile: lightning strikes, days and weather
// events. The profile adds to this device's own count (its reads sum the other devices' in).
// Without a tracker nothing is counted.
public static class SkyStats
{
    public static void AddLightning()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker == null)
            return;
        if (tracker.run != null)
            tracker.run.counter36 = unchecked(tracker.run.counter36 + 1);
        if (tracker.profile != null)
            tracker.profile.Stat51 = unchecked(tracker.profile.ownStat51 + 1);
    }

    public static void AddDay()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker == null)
            return;
        if (tracker.run != null)
            tracker.run.counter30 = unchecked(tracker.run.counter30 + 1);
        if (tracker.profile != null)
            tracker.profile.Stat39 = unchecked(tracker.profile.ownStat39 + 1);
    }

    // The run counts each weather kind; the profile keeps the total.
    public static void AddWeather(int kind)
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        if (tracker == null)
            return;
        if (tracker.run != null && tracker.run.countsB != null && kind >= 0 && kind < tracker.run.countsB.Length)
            tracker.run.countsB[kind] = unchecked(tracker.run.countsB[kind] + 1);
        if (tracker.profile != null)
            tracker.profile.Stat38 = unchecked(tracker.profile.ownStat38 + 1);
    }
}
