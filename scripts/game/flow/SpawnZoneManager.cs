using VeltoEngine;

// The level alternates between default stretches and themed zones; each zone has its own view of the
// spawner's rules.
public class SpawnZoneManager : SceneSingleton<SpawnZoneManager>
{
    public SpawnZone[] zones = new SpawnZone[0];
    public bool zonesEnabled;
    public MinRangeFloat defaultLength = new MinRangeFloat(false, 0F, 0F);

    public int currentZone = -1;
    public float currentZoneStart;
    public float currentZoneEnd;
    public int previousZone = -1;
    public float previousZoneStart;
    public int playerZone;
    public int lastPlayerZone;

    private int ZoneCount
    {
        get { return zones != null ? zones.Length : 0; }
    }

    public SpawnRule[] CurrentRules()
    {
        return RulesOf(currentZone);
    }

    public SpawnRule[] RulesOf(int zone)
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        SpawnRule[] own = spawner != null ? spawner.rules : null;
        if (zone < 0 || zone >= ZoneCount || zones[zone] == null || zones[zone].rules == null)
            return own;
        return zones[zone].rules;
    }

    public void ResetZones()
    {
        currentZoneEnd = defaultLength.GetValue(RandomStream.Ground);
        ItemSpawner spawner = ItemSpawner.Instance;
        SpawnRule[] own = spawner != null ? spawner.rules : null;
        for (int i = 0; i < ZoneCount; i++)
        {
            if (zones[i] != null)
                zones[i].BuildRules(own);
        }
        currentZone = -1;
    }

    public void NextZone()
    {
        if (!zonesEnabled)
            return;
        int z = currentZone == -1 ? RandomStream.Ground.Range(0, ZoneCount) : -1;
        SetZone(z);
    }

    public void SetZone(int zone)
    {
        if (!zonesEnabled || zone >= ZoneCount)
            return;
        previousZone = currentZone;
        previousZoneStart = currentZoneStart;
        currentZone = zone;
        currentZoneStart = currentZoneEnd;
        if (zone < 0 || zones[zone] == null)
            currentZoneEnd += defaultLength.GetValue(RandomStream.Ground);
        else
            currentZoneEnd += zones[zone].length.GetValue(RandomStream.Ground);
        ItemSpawner spawner = ItemSpawner.Instance;
        SpawnRule[] own = spawner != null ? spawner.rules : null;
        SpawnRule[] now = CurrentRules();
        if (own == null)
            return;
        for (int i = 0; i < own.Length; i++)
        {
            SpawnRule rule = own[i];
            if (rule == null || !rule.resetOnZoneChange)
                continue;
            SpawnRule source = now != null && i < now.Length && now[i] != null ? now[i] : rule;
            rule.groupLeft = 0;
            rule.gapLeft = source.GapRange().GetValue(RandomStream.Ground);
            rule.spacingLeft = 0;
        }
    }

    public int ZoneAt(float x)
    {
        if (x > currentZoneStart)
            return currentZone;
        if (x > previousZoneStart)
            return previousZone;
        return -1;
    }

    private void Update()
    {
        Player player = Player.Instance;
        if (player == null)
            return;
        playerZone = ZoneAt(player.transform.position.x);
        if (playerZone == lastPlayerZone)
            return;
        GameStateController states = GameStateController.Instance;
        if (lastPlayerZone != -1 && states != null && states.state == GameState.Playing)
            CountPassedZone(lastPlayerZone);
        lastPlayerZone = playerZone;
    }

    // The run counts each zone passed; the profile keeps the total.
    public static void CountPassedZone(int zone)
    {
        RunTracker tracker = RunTracker.Instance;
        if (tracker == null)
            return;
        int[] counts = tracker.run != null ? tracker.run.countsA : null;
        if (counts != null && zone >= 0 && zone < counts.Length)
            counts[zone] = unchecked(counts[zone] + 1);
        if (tracker.profile != null)
            tracker.profile.Stat37 = unchecked(tracker.profile.ownStat37 + 1);
    }
}

[System.Serializable]
public class SpawnZone
{
    public string name;
    public SpawnRule[] rules;
    public ZoneRuleOverride[] overrides;
    public MinRangeFloat length;

    public void BuildRules(SpawnRule[] own)
    {
        int n = own != null ? own.Length : 0;
        rules = new SpawnRule[n];
        for (int i = 0; i < n; i++)
        {
            SpawnRule rule = null;
            bool named = false;
            if (overrides != null)
            {
                foreach (ZoneRuleOverride o in overrides)
                {
                    if (o == null || o.rule == null || o.rule.ruleIndex != i)
                        continue;
                    named = true;
                    if (o.mode == ZoneOverrideMode.Enable && own[i] != null)
                    {
                        rule = own[i].Clone();
                        rule.active = true;
                    }
                    else if (o.mode == ZoneOverrideMode.Disable && own[i] != null)
                    {
                        rule = own[i].Clone();
                        rule.active = false;
                    }
                    else if (o.mode == ZoneOverrideMode.Replace)
                    {
                        rule = o.customRule;
                    }
                }
            }
            // A rule no override names is shared with the default stretches.
            rules[i] = named ? (rule ?? new SpawnRule()) : own[i];
        }
    }
}

[System.Serializable]
public class ZoneRuleOverride
{
    public SpawnRuleRef rule = new SpawnRuleRef();
    public SpawnRule customRule;
    public ZoneOverrideMode mode;
}

public enum ZoneOverrideMode
{
    Enable = 0,
    Disable = 1,
    Replace = 2,
}
