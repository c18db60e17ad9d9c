using VeltoEngine;

// Where and how often one kind of level item is placed along the path. Its index in the spawner's
// list is also its bit in every mask.
[System.Serializable]
public class SpawnRule
{
    public string name = "Spawn rule";
    public SpawnChoice[] choices = new SpawnChoice[1];
    public SpawnPlacement[] placements;
    public SpawnExclusion[] exclusions;
    public ItemPool[] pools;
    public bool enabled = true;
    public bool active;
    public bool persistent;
    public int rotationMode;
    public float spawnAhead;
    public bool useDifficultyGap;
    public MinRangeInt gapPoints = new MinRangeInt(false, 0, 0);
    public MinRangeInt groupSize = new MinRangeInt(false, 0, 0);
    public MinRangeInt spacingPoints = new MinRangeInt(false, 0, 0);
    public bool resetGroupWhenBlocked;
    public bool countGapWhenBlocked;
    public bool resetOnZoneChange = true;
    public int maxSlope = 40;
    public float keypointClearance = 20F;
    public float startX;
    public bool useTimeWindow;
    public float timeWindowMin;
    public float timeWindowMax;
    public bool respectBlockedRanges;

    // Run-time counters.
    public int groupLeft;
    public int gapLeft;
    public int spacingLeft;
    public int runLength;

    public MinRangeInt GapRange()
    {
        if (!useDifficultyGap)
            return gapPoints;
        DifficultyRamp ramp = DifficultyRamp.Instance;
        return ramp != null ? ramp.CurrentCount() : gapPoints;
    }

    public int PickChoice()
    {
        if (choices == null || choices.Length <= 1)
            return 0;
        float total = 0F;
        for (int i = 0; i < choices.Length; i++)
            total += Weight(i);
        float r = RandomStream.Ground.Range(0F, total);
        return PickChoice(r);
    }

    // The first choice whose running weight sum reaches r.
    public int PickChoice(float r)
    {
        if (choices == null)
            return 0;
        float sum = 0F;
        for (int i = 0; i < choices.Length; i++)
        {
            sum += Weight(i);
            if (sum >= r)
                return i;
        }
        return 0;
    }

    private float Weight(int i)
    {
        return choices[i] != null ? choices[i].weight : 0F;
    }

    // None when the choice has no placement to draw from.
    public SpawnPlacement PickPlacement(int choice)
    {
        SpawnPlacement[] from = PlacementsOf(choice);
        if (from == null || from.Length == 0)
            return null;
        return from[RandomStream.Ground.Range(0, from.Length)];
    }

    public SpawnPlacement[] PlacementsOf(int choice)
    {
        if (choices == null || choice < 0 || choice >= choices.Length)
            return null;
        SpawnChoice c = choices[choice];
        if (c == null)
            return null;
        return c.usePlacements ? c.placements : placements;
    }

    // Why the rule cannot place its items, or null when it can.
    public string Problem()
    {
        if (choices == null || choices.Length == 0)
            return "it has no choices";
        for (int i = 0; i < choices.Length; i++)
        {
            if (choices[i] == null)
                return "choice " + i + " is empty";
            SpawnPlacement[] from = PlacementsOf(i);
            if (from == null || from.Length == 0)
                return "choice " + i + " has no placement";
            for (int j = 0; j < from.Length; j++)
            {
                if (from[j] == null)
                    return "choice " + i + " has an empty placement";
            }
        }
        return null;
    }

    public SpawnRule Clone()
    {
        SpawnRule copy = new SpawnRule();
        copy.name = name;
        copy.enabled = enabled;
        copy.active = active;
        copy.persistent = persistent;
        if (choices != null)
        {
            copy.choices = new SpawnChoice[choices.Length];
            for (int i = 0; i < choices.Length; i++)
            {
                SpawnChoice c = choices[i];
                if (c == null)
                    continue;
                SpawnChoice n = new SpawnChoice();
                n.prefab = c.prefab;
                n.weight = c.weight;
                n.usePlacements = c.usePlacements;
                n.placements = CopyPlacements(c.placements);
                copy.choices[i] = n;
            }
        }
        else
        {
            copy.choices = null;
        }
        copy.rotationMode = rotationMode;
        copy.placements = CopyPlacements(placements);
        copy.spawnAhead = spawnAhead;
        copy.useDifficultyGap = useDifficultyGap;
        copy.gapPoints = gapPoints;
        copy.groupSize = groupSize;
        copy.spacingPoints = spacingPoints;
        copy.maxSlope = maxSlope;
        copy.keypointClearance = keypointClearance;
        copy.respectBlockedRanges = respectBlockedRanges;
        copy.groupLeft = groupLeft;
        copy.gapLeft = gapLeft;
        copy.spacingLeft = spacingLeft;
        copy.useTimeWindow = useTimeWindow;
        copy.timeWindowMin = timeWindowMin;
        copy.timeWindowMax = timeWindowMax;
        if (exclusions != null)
        {
            // The spawner reads exclusions from its own rules only, so a copy's masks stay empty.
            copy.exclusions = new SpawnExclusion[exclusions.Length];
            for (int i = 0; i < exclusions.Length; i++)
            {
                SpawnExclusion e = new SpawnExclusion();
                if (exclusions[i] != null)
                {
                    e.pointsBefore = exclusions[i].pointsBefore;
                    e.pointsAfter = exclusions[i].pointsAfter;
                }
                copy.exclusions[i] = e;
            }
        }
        return copy;
    }

    private static SpawnPlacement[] CopyPlacements(SpawnPlacement[] from)
    {
        if (from == null || from.Length == 0)
            return null;
        SpawnPlacement[] to = new SpawnPlacement[from.Length];
        for (int i = 0; i < from.Length; i++)
        {
            if (from[i] != null)
                to[i] = new SpawnPlacement(from[i].positionOffset, from[i].rotation);
        }
        return to;
    }
}

[System.Serializable]
public class SpawnChoice
{
    public GameObject prefab;
    public SpawnPlacement[] placements;
    public float weight = 1F;
    public bool usePlacements;
}

[System.Serializable]
public class SpawnPlacement
{
    public MinRangeVector3 positionOffset;
    public MinRangeVector3 rotation;

    public SpawnPlacement()
    {
        positionOffset = new MinRangeVector3(false, Vector3.zero, Vector3.zero);
        rotation = new MinRangeVector3(false, Vector3.zero, Vector3.zero);
    }

    public SpawnPlacement(MinRangeVector3 positionOffset, MinRangeVector3 rotation)
    {
        this.positionOffset = positionOffset;
        this.rotation = rotation;
    }
}

[System.Serializable]
public class SpawnExclusion
{
    public int ruleMask;
    public int pointsBefore;
    public int pointsAfter;
}

[System.Serializable]
public class SpawnRuleRef
{
    public int ruleIndex;
    public int choiceIndex = -1;
}

// An item waiting in the spawner's queue.
public struct ItemToSpawn
{
    public int zone;
    public int rule;
    public int choice;
    public float x;
    public float y;
    public float z;
    public float rotationX;
    public float rotationY;
    public float rotationZ;
    public float rotationW;
    public bool blocksOthers;

    public ItemToSpawn(int rule, Vector3 position) : this(-1, rule, 0, position)
    {
    }

    public ItemToSpawn(int zone, int rule, int choice, Vector3 position)
        : this(zone, rule, choice, position, Quaternion.identity, false)
    {
    }

    public ItemToSpawn(int zone, int rule, int choice, Vector3 position, Quaternion rotation, bool blocksOthers)
    {
        this.zone = zone;
        this.rule = rule;
        this.choice = choice;
        x = position.x;
        y = position.y;
        z = position.z;
        rotationX = rotation.x;
        rotationY = rotation.y;
        rotationZ = rotation.z;
        rotationW = rotation.w;
        this.blocksOthers = blocksOthers;
    }

    public Vector3 GetPosition()
    {
        return new Vector3(x, y, z);
    }

    public void SetPosition(Vector3 position)
    {
        x = position.x;
        y = position.y;
        z = position.z;
    }

    public Quaternion GetRotation()
    {
        return new Quaternion(rotationX, rotationY, rotationZ, rotationW);
    }

    public void SetRotation(Quaternion rotation)
    {
        rotationX = rotation.x;
        rotationY = rotation.y;
        rotationZ = rotation.z;
        rotationW = rotation.w;
    }
}
