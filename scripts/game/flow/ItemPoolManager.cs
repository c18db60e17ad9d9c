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

    // At most two throttled spawns run per frame; the rest wait frame by frame. A spawn that fails (its
    // prefab destroyed meanwhile) is logged and gives its slot back, so later spawns are not held up.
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
        // The spawn holds its place until a later ride step has run (the next frame without the ride's
        // cadence): at any frame length the spawns it holds back come at the steps 1/60 s frames bring
        // them, not half a step early on frames between two steps.
        double heldAt = RideController.LastStepNow();
        do
            yield return null;
        while (RideController.CadenceRunning && !(RideController.LastStepNow() > heldAt));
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
