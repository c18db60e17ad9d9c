using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

// One pool of inactive copies per prefab; spawns reuse a free copy and grow the pool only when every
// copy is in use. Spawned objects are tracked and deactivated (returned) once the camera has passed.
public class ItemPoolManager : SceneSingleton<ItemPoolManager>
{
    private const string RootSuffix = " pool";
    private const string InstanceSeparator = " #";

    public List<ItemPool> pools = new List<ItemPool>();
    public List<GameObject> tracked = new List<GameObject>();
    public bool keepPassedObjects;
    public int defaultPoolSize = 5;
    public int spawnsInFlight;

    private void Start()
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        if (spawner != null && spawner.rules != null)
        {
            foreach (SpawnRule rule in spawner.rules)
                BuildPools(rule);
        }
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones != null && zones.zones != null)
        {
            foreach (SpawnZone zone in zones.zones)
            {
                if (zone == null || zone.overrides == null)
                    continue;
                foreach (ZoneRuleOverride o in zone.overrides)
                {
                    if (o != null && o.mode == ZoneOverrideMode.Replace)
                        BuildPools(o.customRule);
                }
            }
        }
        System.GC.Collect();
    }

    public GameObject Spawn(GameObject prefab, Vector3 position, Quaternion rotation, bool delayed, bool keepRotation,
                            bool track)
    {
        if (prefab == null)
        {
            Debug.LogError("ItemPoolManager " + name + ": asked to spawn an empty prefab");
            return null;
        }
        if (delayed)
        {
            if (RideController.CadenceRunning)
                Throttle(prefab, position, rotation, keepRotation, track);
            else
                StartCoroutine(DelayedSpawn(prefab, position, rotation, keepRotation, track));
            return null;
        }
        return TakeFromPool(prefab, position, rotation, keepRotation, track);
    }

    public GameObject SpawnRuleChoice(int ruleIndex, int choiceIndex, Vector3 position, Quaternion rotation,
                                      bool delayed, bool keepRotation, bool track)
    {
        GameObject prefab = PrefabOf(ruleIndex, choiceIndex);
        if (prefab == null)
        {
            Debug.LogError("ItemPoolManager " + name + ": spawn rule " + ruleIndex + " has no prefab at choice " +
                           choiceIndex);
            return null;
        }
        return Spawn(prefab, position, rotation, delayed, keepRotation, track);
    }

    public GameObject SpawnRuleItem(int ruleIndex, Vector3 position)
    {
        return SpawnRuleChoice(ruleIndex, 0, position, Quaternion.identity, false, false, true);
    }

    private static GameObject PrefabOf(int ruleIndex, int choiceIndex)
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        SpawnRule rule = spawner != null ? spawner.RuleAt(ruleIndex) : null;
        if (rule == null || rule.choices == null || choiceIndex < 0 || choiceIndex >= rule.choices.Length ||
            rule.choices[choiceIndex] == null)
            return null;
        return rule.choices[choiceIndex].prefab;
    }

    public void Track(GameObject item)
    {
        tracked.Add(item);
    }

    public void Recycle(float x)
    {
        if (keepPassedObjects)
            return;
        GameStateController states = GameStateController.Instance;
        GameState state = states != null ? states.state : GameState.None;
        if (state != GameState.Playing && state != GameState.RunOver)
            return;
        for (int i = tracked.Count - 1; i >= 0; i--)
        {
            GameObject item = tracked[i];
            if (item == null || !item.activeSelf)
            {
                tracked.RemoveAt(i);
                continue;
            }
            if (RightEdge(item) < x)
            {
                item.SetActive(false);
                tracked.RemoveAt(i);
            }
        }
    }

    private static float RightEdge(GameObject item)
    {
        Transform t = item.transform;
        Renderer renderer = item.GetComponent<Renderer>();
        if (renderer != null && renderer.enabled)
            return renderer.bounds.max.x;
        if (item.GetComponent<UIWidget>() != null)
            return t.position.x + UIGeometryMath.RelativeWidgetBounds(t).size.x * t.localScale.x;
        return t.position.x + t.localScale.x / 2F;
    }

    public ItemPool FindPool(GameObject prefab)
    {
        for (int i = pools.Count - 1; i >= 0; i--)
        {
            if (pools[i] != null && pools[i].prefab == prefab)
                return pools[i];
        }
        return null;
    }

    public ItemPool CreatePool(GameObject prefab)
    {
        ItemPool pool = new ItemPool();
        pool.prefab = prefab;
        pool.name = prefab.name;
        pool.root = new GameObject(prefab.name + RootSuffix);
        pool.root.transform.parent = transform;
        PoolPreload preload = prefab.GetComponent<PoolPreload>();
        int n = preload != null ? preload.preloadCount : defaultPoolSize;
        for (int i = 0; i < n; i++)
            CreateInstance(pool, false, Vector3.zero, Quaternion.identity, false, true);
        pools.Add(pool);
        return pool;
    }

    public void BuildPools(SpawnRule rule)
    {
        if (rule == null || rule.choices == null)
            return;
        rule.pools = new ItemPool[rule.choices.Length];
        for (int i = 0; i < rule.choices.Length; i++)
        {
            GameObject prefab = rule.choices[i] != null ? rule.choices[i].prefab : null;
            if (prefab == null)
                continue;
            rule.pools[i] = FindPool(prefab) ?? CreatePool(prefab);
        }
    }

    public GameObject TakeFromPool(GameObject prefab, Vector3 position, Quaternion rotation, bool keepRotation,
                                   bool track)
    {
        ItemPool pool = FindPool(prefab) ?? CreatePool(prefab);
        for (int i = 0; i < pool.instances.Count; i++)
        {
            GameObject item = pool.instances[i];
            if (item == null || item.activeSelf)
                continue;
            item.transform.position = position;
            item.SetActive(true);
            if (!keepRotation)
                item.transform.rotation = rotation;
            if (track)
                Track(item);
            return item;
        }
        return CreateInstance(pool, true, position, rotation, keepRotation, track);
    }

    public GameObject CreateInstance(ItemPool pool, bool active, Vector3 position, Quaternion rotation,
                                     bool useManagerRotation, bool track)
    {
        Quaternion r = useManagerRotation ? transform.rotation : rotation;
        GameObject item = Instantiate(pool.prefab, position, r) as GameObject;
        if (item == null)
        {
            Debug.LogError("ItemPoolManager " + name + ": could not copy the prefab " + pool.name);
            return null;
        }
        item.transform.parent = pool.root.transform;
        item.name = pool.prefab.name + InstanceSeparator + pool.createdCount;
        pool.instances.Add(item);
        pool.createdCount++;
        if (active)
        {
            item.SetActive(true);
            if (track)
                Track(item);
        }
        else
        {
            item.SetActive(false);
        }
        return item;
    }

    // At most two throttled spawns are placed a turn; the rest wait their turn in the order they came,
    // and a placed one holds its slot until the next turn. While the ride runs its cadence the turns are
    // its steps, each after the step's ground (as a 1/60 s frame's coroutines go on after its update),
    // so that at any frame length the spawns come at the ride steps 1/60 s frames bring them, in the same
    // order; otherwise the frames are (DelayedSpawn). A spawn that fails (its prefab destroyed
    // meanwhile) is logged and gives its slot back, so later spawns are not held up.
    private sealed class Throttled
    {
        public GameObject prefab;
        public Vector3 position;
        public Quaternion rotation;
        public bool keepRotation;
        public bool track;
        public bool holding;
        // The ride step (without the cadence, the game time) and the frame it came or was placed at: its
        // next turn is after them.
        public double at;
        public int frame;
    }

    private readonly List<Throttled> m_Throttled = new List<Throttled>();
    private readonly List<Throttled> m_Turn = new List<Throttled>();
    // Those asked for within a ride step before its turn (a rope's item from a step's pass, which a step
    // run from a physics step runs ahead of its ground): they come after the turn, as at 1/60 s.
    private readonly List<Throttled> m_AfterTurn = new List<Throttled>();
    // The ride step of the last turn.
    private double m_TurnAt = double.NegativeInfinity;
    private bool m_FrameTurns;
    private bool m_InTurn;

    // While the ground is built (GameWorld.GenerateFrame): a spawn asked for there comes before the
    // step's turn.
    public static int building;

    private new void OnEnable()
    {
        base.OnEnable();
        RideController.StepPassed += TakeStepTurn;
    }

    private void OnDisable()
    {
        RideController.StepPassed -= TakeStepTurn;
        m_FrameTurns = false;
    }

    private void Throttle(GameObject prefab, Vector3 position, Quaternion rotation, bool keepRotation, bool track)
    {
        Throttled spawn = new Throttled();
        spawn.prefab = prefab;
        spawn.position = position;
        spawn.rotation = rotation;
        spawn.keepRotation = keepRotation;
        spawn.track = track;
        double now = RideController.StepRunNow();
        if (building == 0 && !m_InTurn && RideController.InRideStep && m_TurnAt < now - HalfStep())
        {
            m_AfterTurn.Add(spawn);
        }
        else
        {
            // One asked for within a turn (a rope's post placed there hangs its first item) comes in it.
            if (!m_InTurn)
                CatchUpTurns(now);
            Arrive(spawn);
        }
        if (!m_FrameTurns && enabled && gameObject.activeInHierarchy)
        {
            m_FrameTurns = true;
            StartCoroutine(FrameTurns());
        }
    }

    // Placed at once where a slot is free, else waiting.
    private void Arrive(Throttled spawn)
    {
        spawn.at = RideController.StepRunNow();
        spawn.frame = Time.frameCount;
        m_Throttled.Add(spawn);
        if (spawnsInFlight <= 1)
            Place(spawn);
    }

    private void Place(Throttled spawn)
    {
        StepProbe.Note("spawn", spawn.position.x);
        spawnsInFlight++;
        spawn.holding = true;
        if (!TrySpawn(spawn.prefab, spawn.position, spawn.rotation, spawn.keepRotation, spawn.track))
        {
            spawnsInFlight--;
            m_Throttled.Remove(spawn);
        }
    }

    private static double HalfStep()
    {
        return 0.5 * RideController.StepSpan();
    }

    // The turns of the ride steps before `now` not yet taken: a frame's update phase builds the ground
    // of all its steps before their passes run.
    private void CatchUpTurns(double now)
    {
        double earliest = double.PositiveInfinity;
        foreach (Throttled spawn in m_Throttled)
            earliest = System.Math.Min(earliest, spawn.at);
        if (!(earliest < now - HalfStep()))
            return;
        // The turns up to the earliest's step hold nothing.
        double from = System.Math.Max(m_TurnAt, earliest);
        for (int i = 0; i < RideController.MaxCadenceSteps && m_Throttled.Count > 0; i++)
        {
            double next = RideController.StepTimeAfter(from + HalfStep(), 0);
            if (!(next < now - HalfStep()))
                break;
            RideController.AsAtStep(next, () => TakeTurn(next, false));
            from = next;
        }
    }

    // After a ride step's ground (RideController.StepPassed).
    private void TakeStepTurn(double at)
    {
        if (!(m_TurnAt < at - HalfStep()))
            return;
        CatchUpTurns(at);
        RideController.AsAtStep(at, () => TakeTurn(at, false));
    }

    // One turn: those that came before it go on in order, a placed one giving its slot back, a waiting
    // one placed where a slot is free; then those asked for ahead of it within its step arrive.
    private void TakeTurn(double at, bool byFrame)
    {
        m_InTurn = true;
        if (!byFrame)
            m_TurnAt = at;
        m_Turn.Clear();
        for (int i = 0; i < m_Throttled.Count; i++)
        {
            Throttled spawn = m_Throttled[i];
            if (!(byFrame ? spawn.frame < Time.frameCount : spawn.at < at - HalfStep()))
                continue;
            m_Turn.Add(spawn);
            m_Throttled.RemoveAt(i);
            i--;
        }
        foreach (Throttled spawn in m_Turn)
        {
            if (spawn.holding)
                spawnsInFlight--;
            else
                Arrive(spawn);
        }
        m_Turn.Clear();
        m_Turn.AddRange(m_AfterTurn);
        m_AfterTurn.Clear();
        foreach (Throttled spawn in m_Turn)
            Arrive(spawn);
        m_Turn.Clear();
        m_InTurn = false;
    }

    // Without the ride's cadence (a flight), what waits on the steps takes a turn a frame.
    private IEnumerator FrameTurns()
    {
        int run = ++m_FrameTurnRuns;
        while (m_Throttled.Count > 0 || m_AfterTurn.Count > 0)
        {
            yield return null;
            if (run != m_FrameTurnRuns)
                yield break;
            if (!RideController.CadenceRunning)
                TakeTurn(0.0, true);
        }
        m_FrameTurns = false;
    }

    // The frame turns started: the latest runs (one left running while the manager was off ends).
    private int m_FrameTurnRuns;

    // Without the ride's cadence a throttled spawn waits frame by frame.
    public IEnumerator DelayedSpawn(GameObject prefab, Vector3 position, Quaternion rotation, bool keepRotation,
                                    bool track)
    {
        while (spawnsInFlight > 1)
            yield return null;
        spawnsInFlight++;
        if (!TrySpawn(prefab, position, rotation, keepRotation, track))
        {
            spawnsInFlight--;
            yield break;
        }
        yield return null;
        spawnsInFlight--;
    }

    private bool TrySpawn(GameObject prefab, Vector3 position, Quaternion rotation, bool keepRotation, bool track)
    {
        try
        {
            TakeFromPool(prefab, position, rotation, keepRotation, track);
            return true;
        }
        catch (System.Exception error)
        {
            Debug.LogError("ItemPoolManager " + name + ": a throttled spawn failed: " + error.Message);
            return false;
        }
    }
}

// The copies of one prefab.
[System.Serializable]
public class ItemPool
{
    public string name;
    public GameObject prefab;
    public GameObject root;
    public List<GameObject> instances = new List<GameObject>();
    public int createdCount;
}
