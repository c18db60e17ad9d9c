using VeltoEngine;

// Spawns one item of a spawn rule at its own point, once the world allows it.
public class SpawnOnceAtPoint : MonoBehaviour
{
    public SpawnRuleRef rule = new SpawnRuleRef();
    public GameWorld world;
    public Transform point;
    public Vector3 eulerAngles;
    public bool spawned;

    private void Start()
    {
        TrySpawn();
    }

    private void OnEnable()
    {
        ResetSpawn();
    }

    public void ResetSpawn()
    {
        spawned = false;
    }

    public void TrySpawn()
    {
        if (!spawned)
            Spawn();
    }

    public void Spawn()
    {
        if (spawned || (world != null && !world.spawnReady))
            return;
        ItemSpawner spawner = ItemSpawner.Instance;
        ItemPoolManager pools = ItemPoolManager.Instance;
        SpawnRule source = spawner != null ? spawner.RuleAt(rule.ruleIndex) : null;
        if (source == null || pools == null)
        {
            Debug.LogError("SpawnOnceAtPoint " + name + ": no spawner rule " + rule.ruleIndex + " to spawn from");
            return;
        }
        spawned = true;
        if (point == null)
            point = transform;
        int choice = rule.choiceIndex == -1 ? source.PickChoice() : rule.choiceIndex;
        pools.SpawnRuleChoice(rule.ruleIndex, choice, point.position, Quaternion.Euler(eulerAngles), false, false, true);
    }
}
