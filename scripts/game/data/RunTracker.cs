using VeltoEngine;

// Measures the current run five times a second and folds it into the saved statistics when it ends.
public class RunTracker : PersistentSingleton<RunTracker>
{
    public RunStats run = new RunStats();
    public StatProfile profile;
    public Player player;
    public Transform playerTransform;
    public float sampleInterval = 0.2F;
    public int heldRecord;
    public bool sampling;
    public int lastSampledCounter;

    private void Start()
    {
        ResetRun();
    }

    private void OnLevelWasLoaded(int level)
    {
        ResetRun();
    }

    public void ResetRun()
    {
        player = (Player)FindObjectOfType(typeof(Player));
        playerTransform = player != null ? player.transform : null;
        run = new RunStats();
        MissionBoard board = MissionBoard.Instance;
        if (board != null)
            board.ActivateCurrentSet();
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        SkyCycle sky = SkyCycle.Instance;
        WorldObjectManager world = WorldObjectManager.Instance;
        run.countsA = new int[zones != null && zones.zones != null ? zones.zones.Length : 0];
        run.countsB = new int[sky != null && sky.weatherLayers != null ? sky.weatherLayers.Length : 0];
        run.countsC = new int[world != null && world.objects != null ? world.objects.Length : 0];
        StopSampling();
    }

    public void StartSampling()
    {
        StartSampling((float)RideController.StepNow());
    }

    // The samples come at the ride steps their times reach (StepCall): a frame that holds several steps
    // samples at each step due, and the run's end stops those after it.
    private StepCall m_Sampling;

    // The run's clock from game time `from`: the samples due since, where it is past, are taken at once,
    // and the next come on from it.
    public void StartSampling(float from)
    {
        if (sampling)
            return;
        // The run's clock starts at a ride step (the frame's time where a frame between two steps saw
        // the play tap), so that its samples come at the same steps at any frame length.
        double start = RideController.StepAtOrAfter(from);
        float since = (float)(RideController.StepNow() - start);
        int due = since > 0F ? Mathf.FloorToInt(since / sampleInterval + 1e-4F) : 0;
        sampling = true;
        for (int i = 0; i < due; i++)
            Sample();
        if (m_Sampling == null)
            m_Sampling = new StepCall(this, Sample);
        m_Sampling.SetFrom(start, sampleInterval * (due + 1), sampleInterval);
    }

    public void StopSampling()
    {
        sampling = false;
        if (m_Sampling != null)
            m_Sampling.Cancel();
    }

    // The run's end: where the rider is in the frame the run ends is its last place, and nothing after
    // it counts, however long the run-over screen waits. The samples due at the steps before the end
    // are taken first, where the frame holding them has not reached its calls yet.
    public void EndRun()
    {
        if (!sampling)
            return;
        if (m_Sampling != null)
            m_Sampling.RunDueBefore(RideController.StepNow());
        StopSampling();
        SamplePlace();
        MissionBoard board = MissionBoard.Instance;
        if (board != null)
            board.CheckAtRunEnd();
    }

    public void Sample()
    {
        run.time += sampleInterval;
        SamplePlace();
        StepProbe.Note("sample", playerTransform != null ? playerTransform.position.x : 0F);
    }

    private void SamplePlace()
    {
        if (playerTransform != null)
        {
            Vector3 at = playerTransform.position;
            GameWorld world = GameWorld.Instance;
            float startX = world != null ? world.levelStartX : 0F;
            int distance = Truncate(at.x) - Truncate(startX);
            run.distance = distance > 0 ? distance : 0;
            run.depth = -Truncate(at.y);
        }
        if (profile != null && player != null)
        {
            int v = Truncate(player.speed);
            if (v > profile.ownStat21)
                profile.ownStat21 = v;
            int w = Truncate(player.effectiveHeight);
            if (w > profile.ownStat22)
                profile.ownStat22 = w;
            if (w > run.peakValue)
                run.peakValue = w;
        }
        int d = unchecked(run.sampledCounter - lastSampledCounter);
        if (profile != null && d > profile.Stat19)
            profile.Stat19 = d;
        lastSampledCounter = run.sampledCounter;
        if (profile != null && heldRecord > profile.Stat18)
            profile.Stat18 = heldRecord;
    }

    public void CommitRun()
    {
        if (profile != null)
        {
            profile.Stat16 = unchecked(profile.ownStat16 + run.distance);
            profile.Stat36 = unchecked(profile.ownStat36 + run.depth);
            profile.Stat35 = unchecked(profile.ownStat35 + Truncate(run.time));
        }
        int score = run.ComputeScore();
        System.Console.WriteLine("Run distance " + run.distance + " score " + score + " pickups " +
                                 unchecked(run.countA + run.countB) + " time " + Truncate(run.time));
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.runScore = score;
        if (profile != null && run.distance > profile.Stat15)
            profile.Stat15 = run.distance;
        bool newRecord = profile != null && score > profile.BestScore;
        ResultsScreen results = ResultsScreen.Instance;
        if (results != null)
            results.SetNewRecord(newRecord);
        RunResultBadge badge = RunResultBadge.Instance;
        if (badge != null)
            badge.SetShown(newRecord);
        if (newRecord)
            profile.BestScore = score;
        GameCenterService reporter = GameCenterService.Instance;
        if (reporter != null)
        {
            reporter.ReportScoreA(score);
            reporter.ReportScoreB(run.distance);
            reporter.ReportScoreC(run.bestChainTotal);
        }
        ProfileStore store = ProfileStore.Instance;
        if (store != null)
            store.Save();
    }

    // Toward zero, saturating, a value that is not a number giving 0.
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
