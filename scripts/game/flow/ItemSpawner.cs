using System.Collections.Generic;
using VeltoEngine;

// Decides where the level's items go: evaluates the spawn rules at every path point of a new segment,
// holds the decisions back a few points so that exclusions and short-run pruning can still change
// them, and queues the items; queued items are spawned from the pools once the world reaches them.
public class ItemSpawner : SceneSingleton<ItemSpawner>
{
    public SpawnRule[] rules = new SpawnRule[0];
    public GameObject[] preplacedObjects;
    public PatternPreset[] patternPresets;
    public SpawnRuleRef runCleanupRule;
    public SpawnRuleRef keypointStartExtraRule;
    public SpawnRuleRef keypointLeadRule;
    public SpawnRuleRef keypointStartRule;
    public SpawnRuleRef keypointEndRule;
    public SpawnRuleRef keypointSpanRule;
    public float pathPointSpacing = 2F;
    public float horizontalMargin = 2F;
    public float farDepth = 40F;
    public float steepSlopeAngle = 35F;
    public float steepSlopeBlockLength = 25F;
    public int pointsKeptBack = 10;

    public ItemPointBuffer itemPoints = new ItemPointBuffer();
    public List<ItemToSpawn> queue = new List<ItemToSpawn>();
    public List<Vector2> blockedRanges = new List<Vector2>();
    public float maxSpawnAhead;
    public Vector2 lastPoint = new Vector2(1F, 0F);
    public bool onSteepSlope;

    private bool warnedFull;

    private void Start()
    {
        Prepare();
    }

    public void Prepare()
    {
        ValidateRules();
        ItemPoolManager pools = ItemPoolManager.Instance;
        if (preplacedObjects != null && pools != null)
        {
            foreach (GameObject placed in preplacedObjects)
            {
                if (placed != null)
                    pools.Track(placed);
            }
        }
        maxSpawnAhead = 0F;
        foreach (SpawnRule rule in rules)
        {
            rule.gapLeft = rule.GapRange().GetValue(RandomStream.Ground);
            maxSpawnAhead = Mathf.Max(maxSpawnAhead, rule.spawnAhead);
        }
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        if (zones != null)
            zones.ResetZones();
    }

    // A rule that cannot place its items is switched off here, so that a segment is never left half
    // evaluated.
    public void ValidateRules()
    {
        if (rules == null)
            rules = new SpawnRule[0];
        for (int i = 0; i < rules.Length; i++)
        {
            if (rules[i] == null)
            {
                Debug.LogError("ItemSpawner " + name + ": spawn rule " + i + " is missing; it stays off");
                rules[i] = new SpawnRule();
                rules[i].enabled = false;
                continue;
            }
            string problem = rules[i].Problem();
            if (problem != null && rules[i].enabled)
            {
                Debug.LogError("ItemSpawner " + name + ": spawn rule " + i + " (" + rules[i].name + ") is switched off: " +
                               problem);
                rules[i].enabled = false;
            }
        }
    }

    public SpawnRule RuleAt(int index)
    {
        return rules != null && index >= 0 && index < rules.Length ? rules[index] : null;
    }

    private bool HasRule(SpawnRuleRef reference)
    {
        return reference != null && RuleAt(reference.ruleIndex) != null;
    }

    public SpawnRule[] RulesForZone(int zone)
    {
        if (zone == -1)
            return rules;
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        return zones != null ? zones.RulesOf(zone) : rules;
    }

    private static int Bit(int rule)
    {
        return 1 << (rule % 32);
    }

    public void SpawnAlongPath(List<Vector3> points)
    {
        if (points == null)
            return;
        SpawnZoneManager zones = SpawnZoneManager.Instance;
        for (int n = 0; n < points.Count; n++)
        {
            Vector3 p = points[n];
            int index = itemPoints.lastIndex + 1;
            if (index >= ItemPointBuffer.Size)
            {
                if (!warnedFull)
                {
                    warnedFull = true;
                    Debug.LogWarning("ItemSpawner " + name + ": the item point buffer is full; path points from x " +
                                     p.x + " on get no items");
                }
                continue;
            }
            int blocked = itemPoints.points[index].blockMask | (int)p.z;
            int zone = zones != null ? zones.currentZone : -1;
            int fired = EvaluateRules(p, blocked, zone);
            itemPoints.Set(index, p, fired, blocked, zone);
            ApplyExclusions(index, fired);
            if (zones != null && zones.zonesEnabled && p.x >= zones.currentZoneEnd)
                zones.NextZone();
        }
        if (HasRule(runCleanupRule))
            itemPoints.PruneShortRuns(itemPoints.scanIndex + 1, runCleanupRule.ruleIndex, 3,
                                      rules[runCleanupRule.ruleIndex]);
        TutorialController options = TutorialController.Instance;
        int keep = options != null && options.blockRunOver ? 0 : pointsKeptBack;
        for (int j = 0; j < itemPoints.Count() - keep; j++)
        {
            QueueItemsForPoint(itemPoints.points[j]);
            itemPoints.processedIndex = j;
        }
        itemPoints.Shift(itemPoints.processedIndex + 1);
    }

    public int EvaluateRules(Vector3 p, int blocked, int zone)
    {
        int fired = 0;
        int occupied = OccupiedMask(p.x);
        Vector3 along = new Vector3(p.x - lastPoint.x, p.y - lastPoint.y, 0F);
        float angle = along == Vector3.zero ? 0F : Quaternion.LookRotation(along).eulerAngles.x;
        if (angle >= steepSlopeAngle && angle < 180F && !onSteepSlope)
        {
            onSteepSlope = true;
        }
        else if (angle < steepSlopeAngle && onSteepSlope)
        {
            onSteepSlope = false;
            AddBlockedRange(p.x, p.x + steepSlopeBlockLength);
        }
        SpawnRule[] set = RulesForZone(zone);
        GameWorld world = GameWorld.Instance;
        SkyCycle sky = SkyCycle.Instance;
        for (int i = 0; i < rules.Length; i++)
        {
            SpawnRule rule = rules[i];
            SpawnRule r = set != null && i < set.Length && set[i] != null ? set[i] : null;
            int bit = Bit(i);
            bool ok = r != null && r.enabled && r.active;
            if (ok)
            {
                if (rule.startX >= p.x || (blocked & bit) != 0)
                    ok = false;
                else if (r.useTimeWindow && sky != null &&
                         (sky.timeOfDay < r.timeWindowMin || sky.timeOfDay > r.timeWindowMax))
                    ok = false;
                else if (r.maxSlope < angle && angle < 360F - r.maxSlope)
                    ok = false;
                else if (world != null && world.IsNearPatternKeypoint(p.x, r.keypointClearance))
                    ok = false;
                else if (r.respectBlockedRanges && InBlockedRange(p.x))
                    ok = false;
                else if ((occupied & bit) != 0)
                    ok = false;
            }
            if (ok)
            {
                if (rule.gapLeft > 0 && rule.groupLeft < 1)
                {
                    rule.gapLeft--;
                }
                else if (rule.spacingLeft > 0)
                {
                    rule.spacingLeft--;
                }
                else
                {
                    fired |= bit;
                    rule.gapLeft = r.GapRange().GetValue(RandomStream.Ground);
                    rule.spacingLeft = r.spacingPoints.GetValue(RandomStream.Ground);
                    if (rule.groupLeft > 0)
                        rule.groupLeft--;
                    else
                        rule.groupLeft = r.groupSize.GetValue(RandomStream.Ground);
                }
            }
            else
            {
                if (rule.resetGroupWhenBlocked)
                    rule.groupLeft = 0;
                if (rule.countGapWhenBlocked && rule.gapLeft > 0 && rule.groupLeft < 1)
                    rule.gapLeft--;
            }
        }
        lastPoint = new Vector2(p.x, p.y);
        return fired;
    }

    private bool InBlockedRange(float x)
    {
        for (int i = 0; i < blockedRanges.Count; i++)
        {
            if (blockedRanges[i].x <= x && x <= blockedRanges[i].y)
                return true;
        }
        return false;
    }

    public void ApplyExclusions(int index, int fired)
    {
        for (int i = 0; i < rules.Length; i++)
        {
            if ((fired & Bit(i)) == 0 || rules[i].exclusions == null)
                continue;
            foreach (SpawnExclusion e in rules[i].exclusions)
            {
                if (e == null)
                    continue;
                for (int k = index - e.pointsBefore; k <= index + e.pointsAfter; k++)
                    itemPoints.Block(k, e.ruleMask);
            }
        }
    }

    public void QueueItemsForPoint(ItemPoint point)
    {
        SpawnRule[] set = RulesForZone(point.zone);
        if (set == null)
            return;
        for (int i = 0; i < rules.Length && i < set.Length; i++)
        {
            if ((point.spawnMask & Bit(i)) == 0 || set[i] == null)
                continue;
            int choice = set[i].PickChoice();
            SpawnPlacement placement = set[i].PickPlacement(choice);
            if (placement == null)
                continue;
            Vector3 position = new Vector3(point.position.x, point.position.y, 0F) + placement.positionOffset.GetValue(RandomStream.Ground);
            Quaternion rotation = Quaternion.Euler(placement.rotation.GetValue(RandomStream.Ground)) *
                                  Quaternion.LookRotation(new Vector3(1F, 0F, 0F));
            queue.Insert(0, new ItemToSpawn(point.zone, i, choice, position, rotation, false));
        }
    }

    public int OccupiedMask(float x)
    {
        int mask = 0;
        for (int q = 0; q < queue.Count; q++)
        {
            ItemToSpawn item = queue[q];
            SpawnRule rule = item.blocksOthers ? RuleAt(item.rule) : null;
            if (rule == null || rule.exclusions == null)
                continue;
            foreach (SpawnExclusion e in rule.exclusions)
            {
                if (e != null && item.x - 2 * e.pointsBefore <= x && x <= item.x + 2 * e.pointsAfter)
                    mask |= e.ruleMask;
            }
        }
        return mask;
    }

    public void SpawnPatternsAtKeypoints(Keypoint[] keypoints)
    {
        if (keypoints == null)
            return;
        for (int i = 0; i < keypoints.Length; i++)
        {
            if (keypoints[i].hasPattern)
            {
                Vector2 start = keypoints[i].StartPoint;
                QueuePattern(keypoints[i].pattern, new Vector3(start.x, start.y, 0F));
            }
        }
    }

    public void QueuePattern(SpawnPattern pattern, Vector3 origin)
    {
        if (pattern == null)
            return;
        PatternElement[] elements = null;
        if (pattern.mode == PatternMode.Preset && pattern.presetIndex >= 0)
        {
            PatternPreset preset = patternPresets != null && pattern.presetIndex < patternPresets.Length
                                       ? patternPresets[pattern.presetIndex]
                                       : null;
            if (preset == null)
            {
                Debug.LogError("ItemSpawner " + name + ": no pattern preset " + pattern.presetIndex);
                return;
            }
            elements = preset.elements;
            origin += pattern.offset;
        }
        else if (pattern.mode == PatternMode.RandomOfGroup)
        {
            List<int> inGroup = new List<int>();
            for (int i = 0; patternPresets != null && i < patternPresets.Length; i++)
            {
                if (patternPresets[i] != null && patternPresets[i].group == pattern.group)
                    inGroup.Add(i);
            }
            // A group without presets has nothing to pick from.
            if (inGroup.Count == 0)
                return;
            elements = patternPresets[inGroup[RandomStream.Ground.Range(0, inGroup.Count)]].elements;
            origin += pattern.offset;
        }
        else if (pattern.mode == PatternMode.Elements)
        {
            elements = pattern.elements;
        }
        if (elements == null)
            return;
        foreach (PatternElement e in elements)
        {
            if (e != null)
                QueueElement(e, origin);
        }
    }

    private void QueueElement(PatternElement e, Vector3 origin)
    {
        int ruleIndex = e.ruleRef != null ? e.ruleRef.ruleIndex : -1;
        SpawnRule rule = RuleAt(ruleIndex);
        if (rule == null)
        {
            Debug.LogError("ItemSpawner " + name + ": a pattern element names no spawn rule (" + ruleIndex + ")");
            return;
        }
        if (!rule.enabled)
            return;
        bool blocks = rule.exclusions != null && rule.exclusions.Length > 0;
        if (e.shape == PatternShape.Single)
        {
            QueueDrawn(e, rule, ruleIndex, blocks, origin + e.offset);
        }
        else if (e.shape == PatternShape.Line)
        {
            int n = e.includeEnd ? e.count - 1 : e.count;
            // One item, or none, has no step: it sits at the origin.
            if (n < 1 || e.count <= 1)
            {
                if (e.count >= 1)
                    QueueDrawn(e, rule, ruleIndex, blocks, origin + e.offset);
                return;
            }
            float step = e.length / n;
            for (int i = 0; i < e.count; i++)
            {
                float y = EasingCurves.Evaluate(e.easing, 0F, e.height, i, n);
                Vector3 at = origin + e.offset;
                at.x += step * i;
                at.y += y;
                QueueDrawn(e, rule, ruleIndex, blocks, at);
            }
        }
        else if (e.shape == PatternShape.Grid)
        {
            PatternGrid grid = e.grid;
            if (grid == null || grid.rowCount <= 0 || grid.rowLengths == null || grid.rowMasks == null)
                return;
            int choice;
            SpawnPlacement placement;
            Quaternion rotation;
            if (!Draw(e, rule, out choice, out placement, out rotation))
                return;
            float top = origin.y + e.offset.y + (grid.rowCount - 1) * e.spacing / 2F;
            int rows = Mathf.Min(grid.rowCount, Mathf.Min(grid.rowLengths.Length, grid.rowMasks.Length));
            for (int r = 0; r < rows; r++)
            {
                float left = origin.x + e.offset.x - (grid.rowLengths[r] - 1) * e.spacing / 2F;
                for (int c = 0; c < grid.rowLengths[r]; c++)
                {
                    if ((grid.rowMasks[r] & (1 << ((c + 1) % 32))) == 0)
                        continue;
                    Vector3 at = e.applyPlacementOffset ? placement.positionOffset.GetValue(RandomStream.Ground) : Vector3.zero;
                    at.x += left + e.spacing * c;
                    at.y += top - e.spacing * r;
                    queue.Insert(0, new ItemToSpawn(-1, ruleIndex, choice, at, rotation, blocks));
                }
            }
        }
    }

    private bool Draw(PatternElement e, SpawnRule rule, out int choice, out SpawnPlacement placement,
                      out Quaternion rotation)
    {
        int count = rule.choices != null ? rule.choices.Length : 0;
        choice = e.ruleRef.choiceIndex != -1 ? e.ruleRef.choiceIndex : RandomStream.Ground.Range(0, count);
        placement = rule.PickPlacement(choice);
        rotation = Quaternion.identity;
        if (placement == null)
            return false;
        rotation = Quaternion.LookRotation(new Vector3(1F, 0F, 0F)) * Quaternion.Euler(placement.rotation.GetValue(RandomStream.Ground));
        return true;
    }

    private void QueueDrawn(PatternElement e, SpawnRule rule, int ruleIndex, bool blocks, Vector3 at)
    {
        int choice;
        SpawnPlacement placement;
        Quaternion rotation;
        if (!Draw(e, rule, out choice, out placement, out rotation))
            return;
        if (e.applyPlacementOffset)
            at += placement.positionOffset.GetValue(RandomStream.Ground);
        queue.Insert(0, new ItemToSpawn(-1, ruleIndex, choice, at, rotation, blocks));
    }

    public void DecorateKeypoint(Keypoint k)
    {
        if (!k.decorate)
            return;
        Vector2 start2 = k.StartPoint;
        Vector2 end2 = k.End;
        Vector3 start = new Vector3(start2.x, start2.y, 0F);
        Vector3 end = new Vector3(end2.x, end2.y, 0F);
        Vector2 middle2 = k.CenterPoint;
        Vector3 middle = new Vector3(middle2.x, Mathf.Min(start.y, end.y), 0F);
        AppendMarker(keypointStartRule, start);
        AppendMarker(keypointEndRule, end);
        if (k.hasLead)
            AppendMarker(keypointLeadRule, start - new Vector3(k.leadDistance, 0F, 0F));
        if (k.extraMarker)
            AppendMarker(keypointStartExtraRule, start);
        ItemPoolManager pools = ItemPoolManager.Instance;
        if (!HasRule(keypointSpanRule) || pools == null)
            return;
        GameObject span = pools.SpawnRuleItem(keypointSpanRule.ruleIndex, middle + MarkerOffset(keypointSpanRule));
        if (span == null)
            return;
        float width = end.x - start.x;
        span.transform.localScale = new Vector3(width + 60F, 50F, 40F);
        BoxCollider2D box = span.GetComponent<BoxCollider2D>();
        if (box != null)
            box.size = new Vector2(width / (width + 60F), 1F);
    }

    private void AppendMarker(SpawnRuleRef rule, Vector3 at)
    {
        if (HasRule(rule))
            queue.Add(new ItemToSpawn(rule.ruleIndex, at + MarkerOffset(rule)));
    }

    // The first shared placement's offset; none when the rule has no shared placement.
    private Vector3 MarkerOffset(SpawnRuleRef reference)
    {
        SpawnRule rule = RuleAt(reference.ruleIndex);
        if (rule == null || rule.placements == null || rule.placements.Length == 0 || rule.placements[0] == null)
            return Vector3.zero;
        return rule.placements[0].positionOffset.GetValue(RandomStream.Ground);
    }

    public void SpawnQueuedItems(float x)
    {
        ItemPoolManager pools = ItemPoolManager.Instance;
        float left = FarViewLeft();
        if (pools != null)
            pools.Recycle(left);
        for (int i = queue.Count - 1; i >= 0; i--)
        {
            ItemToSpawn item = queue[i];
            SpawnRule rule = RuleAt(item.rule);
            if (rule == null)
            {
                queue.RemoveAt(i);
                continue;
            }
            if (!(item.x < x + rule.spawnAhead))
                continue;
            SpawnRule[] set = RulesForZone(item.zone);
            SpawnRule r = set != null && item.rule < set.Length && set[item.rule] != null ? set[item.rule] : rule;
            GameObject prefab = r.choices != null && item.choice >= 0 && item.choice < r.choices.Length &&
                                r.choices[item.choice] != null ? r.choices[item.choice].prefab : null;
            if (pools != null)
                pools.Spawn(prefab, item.GetPosition(), item.GetRotation(), true, rule.rotationMode == 1, !r.persistent);
            GroundProbe.Note(prefab != null ? prefab.name : "nothing", item.GetPosition(), item.GetRotation().z);
            queue.RemoveAt(i);
        }
        PruneBlockedRanges(left);
    }

    private static float FarViewLeft()
    {
        GameCamera camera = GameCamera.Instance;
        return camera != null ? camera.farView.min.x : float.NegativeInfinity;
    }

    public void AddBlockedRange(float from, float to)
    {
        for (int i = 0; i < blockedRanges.Count; i++)
        {
            Vector2 r = blockedRanges[i];
            if (r.x <= from && to <= r.y)
                return;
            if ((r.x <= from && from <= r.y && r.y < to) || (r.x <= to && to <= r.y && from < r.x) ||
                (from < r.x && r.y < to))
            {
                blockedRanges[i] = new Vector2(Mathf.Min(r.x, from), Mathf.Max(r.y, to));
                return;
            }
        }
        blockedRanges.Add(new Vector2(from, to));
    }

    public void PruneBlockedRanges(float x)
    {
        for (int i = blockedRanges.Count - 1; i >= 0; i--)
        {
            if (blockedRanges[i].y < x)
                blockedRanges.RemoveAt(i);
        }
    }

    public void RemoveQueuedBeyond(float x)
    {
        for (int i = queue.Count - 1; i >= 0; i--)
        {
            if (x < queue[i].x)
                queue.RemoveAt(i);
        }
    }
}

// One evaluated path point.
public struct ItemPoint
{
    public Vector2 position;
    public int spawnMask;
    public int blockMask;
    public int zone;

    public Vector2 Position
    {
        get { return position; }
    }
}

// The evaluated path points not yet queued; a fixed array that never grows.
public class ItemPointBuffer
{
    public const int Size = 1000;

    public ItemPoint[] points = new ItemPoint[Size];
    public int lastIndex = -1;
    public int topIndex = -1;
    public int processedIndex = -1;
    public int scanIndex = -1;

    public int Count()
    {
        return lastIndex + 1;
    }

    private static bool InRange(int index)
    {
        return index >= 0 && index < Size;
    }

    public void Set(int index, Vector3 p, int spawnMask, int blockMask, int zone)
    {
        if (!InRange(index))
            return;
        lastIndex = Mathf.Max(lastIndex, index);
        topIndex = Mathf.Max(topIndex, index);
        points[index].position = new Vector2(p.x, p.y);
        points[index].spawnMask = spawnMask;
        points[index].blockMask = blockMask;
        points[index].zone = zone;
    }

    public void Block(int index, int bits)
    {
        if (!InRange(index))
            return;
        topIndex = Mathf.Max(topIndex, index);
        points[index].blockMask |= bits;
        points[index].spawnMask &= ~bits;
    }

    public void Clear(int index)
    {
        if (InRange(index))
            points[index] = new ItemPoint();
    }

    // A full shift (n = Size) empties the buffer, so a full segment is not queued twice.
    public void Shift(int n)
    {
        if (n <= 0 || n > Size || topIndex < 0)
            return;
        for (int i = 0; i <= topIndex - n; i++)
            points[i] = points[i + n];
        topIndex -= n;
        lastIndex -= n;
        processedIndex -= n;
        scanIndex -= n;
        for (int i = Mathf.Max(topIndex + 1, 0); i < Size; i++)
            Clear(i);
    }

    // Removes the rule's runs shorter than minRun; the run counter lives on the rule, so a run can
    // continue across segments.
    public void PruneShortRuns(int start, int ruleIndex, int minRun, SpawnRule rule)
    {
        int bit = 1 << (ruleIndex % 32);
        for (int index = Mathf.Max(start, 0); index <= lastIndex; index++)
        {
            scanIndex = index;
            if ((points[index].spawnMask & bit) != 0)
            {
                rule.runLength++;
                continue;
            }
            if (rule.runLength > 0 && rule.runLength < minRun)
            {
                for (int k = 1; k <= rule.runLength; k++)
                    Block(index - k, bit);
            }
            rule.runLength = 0;
        }
    }
}
