using VeltoEngine;

// The statistics that missions, menus and gameplay code address by number.
public enum StatKind
{
    Distance = 1,
    LevelScore = 2,
    Currency = 3,
    CountB = 4,
    ChainCount = 5,
    CountC = 6,
    Counter07 = 7,
    Counter08 = 8,
    Counter09 = 9,
    SampledCounter = 10,
    Counter11 = 11,
    Counter12 = 12,
    Counter13 = 13,
    Counter14 = 14,
    Counter15 = 15,
    Counter16 = 16,
    Counter17 = 17,
    Counter18 = 18,
    Counter19 = 19,
    Counter20 = 20,
    Counter21 = 21,
    Counter22 = 22,
    Counter23 = 23,
    Counter24 = 24,
    Counter25 = 25,
    RunTime = 26,
    Depth = 27,
    ZoneCount = 28,
    WeatherCount = 29,
    Counter30 = 30,
    WorldObjectCount = 31,
    Score = 32,
    BestChainTotal = 33,
    BestMultiplier = 34,
    MissionCount = 35,
    Counter36 = 36,
    Pair37 = 37,
    Pair38 = 38,
    Pair39 = 39,
    Pair40 = 40,
    Pair41 = 41,
    Pair42 = 42,
    Stat20 = 43,
    Counter44 = 44,
    Counter45 = 45,
    Counter46 = 46,
    Counter47 = 47,
    Counter48 = 48,
    Counter49 = 49,
    Counter50 = 50,
    Counter51 = 51,
    Counter52 = 52,
    Counter53 = 53,
    Counter54 = 54,
    Counter55 = 55,
}

// One statistic in the current run (scope 0) or the profile (scope 1), with a snapshot so callers
// can ask how much it changed since they last looked. Arithmetic wraps.
[System.Serializable]
public class StatRef
{
    public int scope;
    public int kind;
    public int index1;
    public int index2;
    public int index3;
    public int snapshot;

    public int Current
    {
        get { return scope == 0 ? GetRun() : scope == 1 ? GetProfile() : 0; }
    }

    private static RunStats Run()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.run : null;
    }

    private static StatProfile Profile()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null ? tracker.profile : null;
    }

    private static int Element(int[] counts, int index)
    {
        return counts != null && index >= 0 && index < counts.Length ? counts[index] : 0;
    }

    private static void SetElement(int[] counts, int index, int value)
    {
        if (counts != null && index >= 0 && index < counts.Length)
            counts[index] = value;
    }

    public int GetRun()
    {
        return GetRun(kind);
    }

    private int GetRun(int k)
    {
        RunStats r = Run();
        LevelController level = LevelController.InstanceIfExists;
        if (r == null)
            return 0;
        switch (k)
        {
            case 1: return r.distance;
            case 2: return level != null ? level.score : 0;
            case 3: return r.countA;
            case 4: return r.countB;
            case 5: return level != null ? level.chainCount : 0;
            case 6: return r.countC;
            case 10: return r.sampledCounter;
            case 26: return Truncate(r.time);
            case 27: return r.depth;
            case 28: return Element(r.countsA, index1);
            case 29: return Element(r.countsB, index2);
            case 31: return Element(r.countsC, index3);
            case 32: return r.ComputeScore();
            case 33: return r.bestChainTotal;
            case 34: return r.bestMultiplier;
            case 35: return r.countD;
            case 37: return unchecked(GetRun(12) + GetRun(17));
            case 38: return unchecked(GetRun(13) + GetRun(18));
            case 39: return unchecked(GetRun(14) + GetRun(19));
            case 40: return unchecked(GetRun(15) + GetRun(20));
            case 41: return unchecked(GetRun(16) + GetRun(21));
            case 42: return unchecked(GetRun(22) + GetRun(23));
            case 43: return 0;
        }
        int value;
        return r.TryGetCounter(k, out value) ? value : 0;
    }

    public void SetRun(int value)
    {
        RunStats r = Run();
        LevelController level = LevelController.InstanceIfExists;
        if (r == null)
            return;
        switch (kind)
        {
            case 1: r.distance = value; return;
            case 2: if (level != null) level.score = value; return;
            case 3: r.countA = value; return;
            case 4: r.countB = value; return;
            case 5: if (level != null) level.chainCount = value; return;
            case 6: r.countC = value; return;
            case 10: r.sampledCounter = value; return;
            case 26: r.time = value; return;
            case 27: r.depth = value; return;
            case 28: SetElement(r.countsA, index1, value); return;
            case 29: SetElement(r.countsB, index2, value); return;
            case 31: SetElement(r.countsC, index3, value); return;
            case 33: r.bestChainTotal = value; return;
            case 34: r.bestMultiplier = value; return;
            case 35: r.countD = value; return;
        }
        r.TrySetCounter(kind, value);
    }

    public int GetProfile()
    {
        StatProfile p = Profile();
        if (kind == 35)
        {
            MissionBoard board = MissionBoard.Instance;
            return board != null ? board.currentCount : 0;
        }
        if (p == null)
            return 0;
        switch (kind)
        {
            case 1: return p.Stat16;
            case 2: return p.Stat26;
            case 3: return p.Currency;
            case 4: return p.Stat13;
            case 6: return p.Stat14;
            case 7: return p.Stat27;
            case 8: return p.Stat28;
            case 9: return p.Stat29;
            case 10: return p.Stat17;
            case 11: return p.Stat31;
            case 12: return p.Stat32;
            case 13: return p.Stat34;
            case 14: return p.Stat25;
            case 15: return p.Stat57;
            case 16: return p.Stat60;
            case 17: return p.Stat33;
            case 18: return p.Stat53;
            case 19: return p.Stat54;
            case 20: return p.Stat58;
            case 21: return p.Stat59;
            case 22: return p.Stat55;
            case 23: return p.Stat56;
            case 24: return p.Stat52;
            case 25: return p.Stat50;
            case 26: return p.Stat35;
            case 27: return p.Stat36;
            case 28: return p.Stat37;
            case 29: return p.Stat38;
            case 30: return p.Stat39;
            case 31: return p.Stat40;
            case 32: return p.BestScore;
            case 33: return p.Stat41;
            case 34: return p.Stat42;
            case 36: return p.Stat51;
            case 37: return unchecked(p.Stat32 + p.Stat33);
            case 38: return unchecked(p.Stat34 + p.Stat53);
            case 39: return unchecked(p.Stat25 + p.Stat54);
            case 40: return unchecked(p.Stat57 + p.Stat58);
            case 41: return unchecked(p.Stat60 + p.Stat59);
            case 42: return unchecked(p.Stat55 + p.Stat56);
            case 43: return p.Stat20;
            case 44: return p.Stat61;
            case 45: return p.Stat62;
            case 46: return p.Stat63;
            case 47: return p.Stat64;
            case 48: return p.Stat65;
            case 49: return p.Stat66;
            case 50: return p.Stat67;
            case 51: return p.Stat68;
            case 52: return p.Stat69;
            case 53: return p.Stat70;
        }
        return 0;
    }

    public int GetProfileOwn()
    {
        StatProfile p = Profile();
        if (kind == 35)
            return GetProfile();
        if (p == null)
            return 0;
        switch (kind)
        {
            case 1: return p.ownStat16;
            case 2: return p.ownStat26;
            case 3: return p.ownCurrency;
            case 4: return p.ownStat13;
            case 6: return p.ownStat14;
            case 7: return p.ownStat27;
            case 8: return p.ownStat28;
            case 9: return p.ownStat29;
            case 10: return p.ownStat17;
            case 11: return p.ownStat31;
            case 12: return p.ownStat32;
            case 13: return p.ownStat34;
            case 14: return p.ownStat25;
            case 15: return p.ownStat57;
            case 16: return p.ownStat60;
            case 17: return p.ownStat33;
            case 18: return p.ownStat53;
            case 19: return p.ownStat54;
            case 20: return p.ownStat58;
            case 21: return p.ownStat59;
            case 22: return p.ownStat55;
            case 23: return p.ownStat56;
            case 24: return p.ownStat52;
            case 25: return p.ownStat50;
            case 26: return p.ownStat35;
            case 27: return p.ownStat36;
            case 28: return p.ownStat37;
            case 29: return p.ownStat38;
            case 30: return p.ownStat39;
            case 31: return p.ownStat40;
            case 32: return p.ownBestScore;
            case 33: return p.ownStat41;
            case 34: return p.ownStat42;
            case 36: return p.ownStat51;
            case 37: return unchecked(p.ownStat32 + p.ownStat33);
            case 38: return unchecked(p.ownStat34 + p.ownStat53);
            case 39: return unchecked(p.ownStat25 + p.ownStat54);
            case 40: return unchecked(p.ownStat57 + p.ownStat58);
            case 41: return unchecked(p.ownStat60 + p.ownStat59);
            case 42: return unchecked(p.ownStat55 + p.ownStat56);
            case 43: return p.ownStat20;
            case 44: return p.ownStat61;
            case 45: return p.ownStat62;
            case 46: return p.ownStat63;
            case 47: return p.ownStat64;
            case 48: return p.ownStat65;
            case 49: return p.ownStat66;
            case 50: return p.ownStat67;
            case 51: return p.ownStat68;
            case 52: return p.ownStat69;
            case 53: return p.ownStat70;
        }
        return 0;
    }

    public void SetProfileOwn(int value)
    {
        StatProfile p = Profile();
        if (p == null)
            return;
        switch (kind)
        {
            case 1: p.Stat16 = value; return;
            case 2: p.Stat26 = value; return;
            case 3: p.Currency = value; return;
            case 4: p.Stat13 = value; return;
            case 6: p.Stat14 = value; return;
            case 7: p.Stat27 = value; return;
            case 8: p.Stat28 = value; return;
            case 9: p.Stat29 = value; return;
            case 10: p.Stat17 = value; return;
            case 11: p.Stat31 = value; return;
            case 12: p.Stat32 = value; return;
            case 13: p.Stat34 = value; return;
            case 14: p.Stat25 = value; return;
            case 15: p.Stat57 = value; return;
            case 16: p.Stat60 = value; return;
            case 17: p.Stat33 = value; return;
            case 18: p.Stat53 = value; return;
            case 19: p.Stat54 = value; return;
            case 20: p.Stat58 = value; return;
            case 21: p.Stat59 = value; return;
            case 22: p.Stat55 = value; return;
            case 23: p.Stat56 = value; return;
            case 24: p.Stat52 = value; return;
            case 25: p.Stat50 = value; return;
            case 26: p.Stat35 = value; return;
            case 27: p.Stat36 = value; return;
            case 28: p.Stat37 = value; return;
            case 29: p.Stat38 = value; return;
            case 30: p.Stat39 = value; return;
            case 31: p.Stat40 = value; return;
            case 32: p.BestScore = value; return;
            case 33: p.Stat41 = value; return;
            case 34: p.Stat42 = value; return;
            case 36: p.Stat51 = value; return;
            case 43: p.Stat20 = value; return;
            case 44: p.Stat61 = value; return;
            case 45: p.Stat62 = value; return;
            case 46: p.Stat63 = value; return;
            case 47: p.Stat64 = value; return;
            case 48: p.Stat65 = value; return;
            case 49: p.Stat66 = value; return;
            case 50: p.Stat67 = value; return;
            case 51: p.Stat68 = value; return;
            case 52: p.Stat69 = value; return;
            case 53: p.Stat70 = value; return;
        }
    }

    public void AddToCounters(int amount)
    {
        SetProfileOwn(unchecked(GetProfileOwn() + amount));
        SetRun(unchecked(GetRun() + amount));
    }

    public void SetBoth(int value)
    {
        SetProfileOwn(value);
        SetRun(value);
    }

    public StatRef TakeSnapshot()
    {
        snapshot = Current;
        return this;
    }

    public bool HasChanged()
    {
        int current = Current;
        if (current == snapshot)
            return false;
        snapshot = current;
        return true;
    }

    public int TakeDelta()
    {
        int current = Current;
        int delta = unchecked(current - snapshot);
        snapshot = current;
        return delta;
    }

    public string Index1Name()
    {
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        return zones != null && zones.zones != null && index1 >= 0 && index1 < zones.zones.Length &&
               zones.zones[index1] != null ? zones.zones[index1].name : string.Empty;
    }

    public string Index2Name()
    {
        SkyCycle sky = SkyCycle.Instance;
        return sky != null && sky.weatherLayers != null && index2 >= 0 && index2 < sky.weatherLayers.Length &&
               sky.weatherLayers[index2] != null ? sky.weatherLayers[index2].name : string.Empty;
    }

    public string Index3Name()
    {
        WorldObjectManager world = WorldObjectManager.Instance;
        return world != null && world.objects != null && index3 >= 0 && index3 < world.objects.Length &&
               world.objects[index3] != null ? world.objects[index3].name : string.Empty;
    }

    private static int Truncate(float value)
    {
        if (float.IsNaN(value))
            return 0;
        if (value >= 2147483647F)
            return int.MaxValue;
        if (value <= -2147483648F)
            return int.MinValue;
        return (int)value;
    }
}
