using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // A spawner, its pool and zone managers and the game state they read; gone afterwards.
    internal sealed class SpawnScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public ItemSpawner spawner;
        public ItemPoolManager pools;
        public SpawnZoneManager zones;
        public GameStateController game;
        public GameObject prefab;

        public T Add<T>(string name) where T : Component
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        public SpawnScene(int ruleCount)
        {
            prefab = new GameObject("coin");
            made.Add(prefab);
            spawner = Add<ItemSpawner>("spawner");
            pools = Add<ItemPoolManager>("pools");
            zones = Add<SpawnZoneManager>("zones");
            game = Add<GameStateController>("game");
            game.state = GameState.Playing;
            ItemSpawner.Instance = spawner;
            ItemPoolManager.Instance = pools;
            SpawnZoneManager.Instance = zones;
            GameStateController.Instance = game;
            spawner.rules = new SpawnRule[ruleCount];
            for (int i = 0; i < ruleCount; i++)
                spawner.rules[i] = Rule(prefab);
        }

        // Fires at every free point: no gap, spacing or group, one fixed placement.
        public static SpawnRule Rule(GameObject prefab)
        {
            SpawnRule rule = new SpawnRule();
            rule.active = true;
            rule.choices = new[] {new SpawnChoice {prefab = prefab}};
            rule.placements = new[] {new SpawnPlacement()};
            return rule;
        }

        public static List<Vector3> Flat(int count, float fromX)
        {
            List<Vector3> points = new List<Vector3>();
            for (int i = 0; i < count; i++)
                points.Add(new Vector3(fromX + 2F * i, 0F, 0F));
            return points;
        }

        public void Clear()
        {
            ItemSpawner.Instance = null;
            ItemPoolManager.Instance = null;
            SpawnZoneManager.Instance = null;
            GameStateController.Instance = null;
            TutorialController.Instance = null;
            DifficultyRamp.Instance = null;
            EffectHub.Instance = null;
            for (int i = made.Count - 1; i >= 0; i--)
                if (made[i] != null)
                    Object.DestroyImmediate(made[i]);
        }
    }

    public static class SpawnChecks
    {
        private static int Fired(ItemSpawner spawner, int point, int rule)
        {
            return (spawner.itemPoints.points[point].spawnMask >> rule) & 1;
        }

        private static string FiredPoints(ItemSpawner spawner, int rule, int count)
        {
            List<string> at = new List<string>();
            for (int i = 0; i < count; i++)
                if (Fired(spawner, i, rule) == 1)
                    at.Add(i.ToString());
            return string.Join(",", at.ToArray());
        }

        public static void Rules(CheckTable table)
        {
            SpawnRule rule = new SpawnRule();
            table.Bool("a new rule has one empty choice and no placements",
                       rule.choices.Length == 1 && rule.choices[0] == null && rule.placements == null, true);
            rule.choices = new[] {new SpawnChoice {weight = 1F}, new SpawnChoice {weight = 0F},
                                  new SpawnChoice {weight = 3F}};
            float[] draws = {0F, 1F, 1.0001F, 1.5F, 4F, 5F};
            int[] picks = {0, 0, 2, 2, 2, 0};
            for (int i = 0; i < draws.Length; i++)
                table.Int("weights 1, 0, 3 at r " + draws[i], rule.PickChoice(draws[i]), picks[i]);

            SpawnRule single = SpawnScene.Rule(null);
            Random.seed = 7;
            float expected = Random.value;
            Random.seed = 7;
            int choice = single.PickChoice();
            table.Bool("one choice is 0 and draws nothing", choice == 0 && Random.value == expected, true);

            // No placement to draw from: none, rather than an index fault.
            SpawnRule bare = new SpawnRule();
            bare.choices = new[] {new SpawnChoice()};
            table.Bool("no shared placements", bare.PickPlacement(0) == null, true);
            bare.placements = new SpawnPlacement[0];
            table.Bool("empty shared placements", bare.PickPlacement(0) == null, true);
            table.Bool("a choice out of range", bare.PickPlacement(3) == null, true);
            SpawnPlacement own = new SpawnPlacement();
            bare.choices[0].usePlacements = true;
            bare.choices[0].placements = new[] {own};
            table.Bool("the choice's own placement", bare.PickPlacement(0) == own, true);

            SpawnRule source = SpawnScene.Rule(null);
            source.gapLeft = 3;
            source.runLength = 4;
            source.startX = 12F;
            source.exclusions = new[] {new SpawnExclusion {ruleMask = 6, pointsBefore = 2, pointsAfter = 1}};
            source.placements[0].positionOffset = new MinRangeVector3(false, new Vector3(0F, 1F, 0F), Vector3.zero);
            SpawnRule copy = source.Clone();
            table.Int("clone keeps gapLeft", copy.gapLeft, 3);
            table.Int("clone restarts runLength", copy.runLength, 0);
            table.Same("clone leaves startX at its default", copy.startX, 0F);
            table.Bool("clone copies the placements", copy.placements[0] != source.placements[0] &&
                                                      copy.placements[0].positionOffset.min.y == 1F, true);
            table.Bool("clone's exclusions keep their reach, not their mask",
                       copy.exclusions[0].ruleMask == 0 && copy.exclusions[0].pointsBefore == 2 &&
                           copy.exclusions[0].pointsAfter == 1, true);

            ItemToSpawn item = new ItemToSpawn(4, new Vector3(1F, 2F, 3F));
            table.Bool("an item of a rule uses the own rules, choice 0, identity",
                       item.zone == -1 && item.choice == 0 && item.GetRotation() == Quaternion.identity &&
                           !item.blocksOthers && item.GetPosition() == new Vector3(1F, 2F, 3F), true);
        }

        public static void OneShot(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(1);
            try
            {
                GameObject worldHolder = new GameObject("world");
                scene.made.Add(worldHolder);
                SpawnOnceAtPoint point = scene.Add<SpawnOnceAtPoint>("point");
                point.transform.position = new Vector3(7F, 1F, 0F);
                point.rule.choiceIndex = 0;
                point.world = worldHolder.AddComponentOfType<GameWorld>();
                point.world.spawnReady = false;
                point.Spawn();
                table.Bool("a world not ready: nothing spawned, still ready", !point.spawned && scene.pools.pools.Count == 0,
                           true);
                point.world.spawnReady = true;
                point.Spawn();
                GameObject item = scene.pools.pools[0].instances[0];
                table.Bool("spawned at the point and tracked", point.spawned && item.activeSelf &&
                                                                  item.transform.position == new Vector3(7F, 1F, 0F) &&
                                                                  scene.pools.tracked.Contains(item), true);
                point.transform.position = new Vector3(20F, 0F, 0F);
                point.TrySpawn();
                table.Int("a second spawn does nothing", scene.pools.tracked.Count, 1);
                point.ResetSpawn();
                point.world = null;
                point.TrySpawn();
                table.Int("after a reset it spawns again", scene.pools.tracked.Count, 2);

                EffectHub hub = scene.Add<EffectHub>("hub");
                PowerUp[] entries = {scene.Add<PowerUp>("a"), scene.Add<PowerUp>("b"), scene.Add<PowerUp>("c")};
                entries[0].id = "magnet";
                entries[1].id = "boost";
                entries[2].id = "magnet";
                hub.entries = entries;
                hub.TriggerByName("magnet");
                hub.TriggerByName("Magnet");
                table.Equal("every entry of the name fires", entries[0].activations + "," + entries[1].activations + "," +
                                                             entries[2].activations, "1,0,1");
                scene.game.state = GameState.RunOver;
                hub.TriggerByName("boost");
                table.Int("nothing fires once the run is over", entries[1].activations, 0);

                // The level's reader hands the hub the power-ups under its root, in order.
                LevelDefinitionReader reader = scene.Add<LevelDefinitionReader>("level");
                GameObject magnetObject = new GameObject("magnet");
                magnetObject.transform.parent = reader.transform;
                MagnetPowerUp magnet = magnetObject.AddComponentOfType<MagnetPowerUp>();
                EffectHub.Instance = hub;
                reader.FillEffectHub();
                table.Bool("the reader fills the hub", hub.entries.Length == 1 && hub.entries[0] == magnet, true);

                DifficultyRamp ramp = scene.Add<DifficultyRamp>("ramp");
                ramp.startCount = new MinRangeInt(false, 2, 4);
                ramp.endCount = new MinRangeInt(false, 10, 8);
                ramp.rampDistance = 100F;
                float[] xs = {-5F, 0F, 50F, 100F, 250F};
                string[] counts = {"2 4", "2 4", "6 6", "10 8", "10 8"};
                for (int i = 0; i < xs.Length; i++)
                {
                    MinRangeInt c = ramp.CountAt(xs[i]);
                    table.Equal("ramp at x " + xs[i], c.min + " " + c.range + (c.randomize ? "" : " fixed"), counts[i]);
                }
                ramp.rampDistance = 0F;
                MinRangeInt flat = ramp.CountAt(0F);
                table.Equal("no ramp length: the end range at once", flat.min + " " + flat.range, "10 8");
                DifficultyRamp.Instance = ramp;
                SpawnRule rule = new SpawnRule();
                rule.useDifficultyGap = true;
                ramp.rampDistance = 100F;
                table.Int("a rule's difficulty gap follows the ramp (no player: x 0)", rule.GapRange().min, 2);
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void Pools(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(1);
            try
            {
                ItemPoolManager pools = scene.pools;
                ItemPool pool = pools.CreatePool(scene.prefab);
                bool inactive = true;
                string names = "";
                foreach (GameObject copy in pool.instances)
                {
                    inactive &= !copy.activeSelf && copy.transform.parent == pool.root.transform;
                    names += copy.name + ";";
                }
                table.Int("a pool without a preload makes 5 copies", pool.instances.Count, 5);
                table.Equal("numbered 0 to 4", names, "coin #0;coin #1;coin #2;coin #3;coin #4;");
                table.Bool("inactive, under one root under the manager",
                           inactive && pool.root.transform.parent == pools.transform && pool.root.name == "coin pool",
                           true);
                for (int i = 0; i < 6; i++)
                    pools.TakeFromPool(scene.prefab, new Vector3(i, 0F, 0F), Quaternion.identity, false, true);
                table.Equal("a sixth concurrent spawn makes copy 5", pool.instances[5].name, "coin #5");
                table.Bool("and it is active at its position", pool.instances[5].activeSelf &&
                                                               pool.instances[5].transform.position.x == 5F, true);
                pool.instances[2].SetActive(false);
                GameObject reused = pools.TakeFromPool(scene.prefab, new Vector3(9F, 0F, 0F), Quaternion.identity, false,
                                                       false);
                table.Bool("a returned copy is reused first", reused == pool.instances[2] && pool.instances.Count == 6, true);

                GameObject big = new GameObject("big");
                scene.made.Add(big);
                big.AddComponentOfType<PoolPreload>().preloadCount = 2;
                table.Int("a preload sets the pool size", pools.CreatePool(big).instances.Count, 2);
                ItemPool twin = new ItemPool {prefab = scene.prefab};
                pools.pools.Add(twin);
                table.Bool("of two pools for one prefab the later is used", pools.FindPool(scene.prefab) == twin, true);
                pools.pools.Remove(twin);

                // Three throttled spawns in one frame: two now, the third once a slot is free.
                GameObject other = new GameObject("gem");
                scene.made.Add(other);
                ItemPool gems = pools.CreatePool(other);
                IEnumerator[] spawns = new IEnumerator[3];
                for (int i = 0; i < 3; i++)
                {
                    spawns[i] = pools.DelayedSpawn(other, Vector3.zero, Quaternion.identity, false, false);
                    spawns[i].MoveNext();
                }
                table.Int("two placed in the first frame", ActiveCount(gems), 2);
                spawns[0].MoveNext();
                spawns[1].MoveNext();
                spawns[2].MoveNext();
                table.Int("the third in the next", ActiveCount(gems), 3);

                pools.tracked.Clear();
                GameObject left = Loose(scene, "left", 4.8F);
                GameObject right = Loose(scene, "right", 5F);
                GameObject gone = Loose(scene, "gone", 0F);
                gone.SetActive(false);
                pools.Track(left);
                pools.Track(right);
                pools.Track(gone);
                scene.game.state = GameState.Screen3;
                pools.Recycle(5.1F);
                table.Bool("no recycling in state 3", left.activeSelf && pools.tracked.Count == 3, true);
                scene.game.state = GameState.Playing;
                pools.Recycle(5.1F);
                table.Bool("in state 5 what ends left of x is returned",
                           !left.activeSelf && right.activeSelf && pools.tracked.Count == 1 && pools.tracked[0] == right,
                           true);
                pools.keepPassedObjects = true;
                pools.Recycle(100F);
                table.Bool("kept while passed objects are kept", right.activeSelf, true);
            }
            finally
            {
                scene.Clear();
            }
        }

        // Right edge = x + scale / 2 (no renderer).
        private static GameObject Loose(SpawnScene scene, string name, float x)
        {
            GameObject item = new GameObject(name);
            scene.made.Add(item);
            item.transform.position = new Vector3(x, 0F, 0F);
            item.transform.localScale = new Vector3(0.2F, 1F, 1F);
            return item;
        }

        private static int ActiveCount(ItemPool pool)
        {
            int n = 0;
            foreach (GameObject copy in pool.instances)
                if (copy.activeSelf)
                    n++;
            return n;
        }

        public static void Zones(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(5);
            try
            {
                SpawnZoneManager zones = scene.zones;
                SpawnRule custom = SpawnScene.Rule(scene.prefab);
                SpawnZone zone = new SpawnZone();
                zone.length = new MinRangeFloat(false, 50F, 0F);
                zone.overrides = new[]
                {
                    new ZoneRuleOverride {rule = new SpawnRuleRef {ruleIndex = 3}, mode = ZoneOverrideMode.Enable},
                    new ZoneRuleOverride {rule = new SpawnRuleRef {ruleIndex = 3}, mode = ZoneOverrideMode.Disable},
                    new ZoneRuleOverride {rule = new SpawnRuleRef {ruleIndex = 1}, mode = ZoneOverrideMode.Replace,
                                          customRule = custom},
                };
                zones.zones = new[] {zone};
                zones.defaultLength = new MinRangeFloat(false, 100F, 0F);
                zones.ResetZones();
                SpawnRule[] own = scene.spawner.rules;
                table.Bool("modes 0 then 1 on rule 3: an inactive copy", zone.rules[3] != own[3] && !zone.rules[3].active,
                           true);
                table.Bool("mode 2 uses the custom rule", zone.rules[1] == custom, true);
                table.Bool("a rule no override names is shared", zone.rules[0] == own[0], true);
                table.Same("the default stretch ends at its length", zones.currentZoneEnd, 100F);

                zones.NextZone();
                zones.SetZone(0);
                table.Bool("zones disabled: nothing changes", zones.currentZone == -1 && zones.currentZoneEnd == 100F, true);
                table.Bool("every point uses the own rules", scene.spawner.RulesForZone(zones.currentZone) == own, true);

                zones.zonesEnabled = true;
                own[2].resetOnZoneChange = true;
                own[2].groupLeft = 3;
                own[2].spacingLeft = 2;
                own[2].gapPoints = new MinRangeInt(false, 4, 0);
                own[4].resetOnZoneChange = false;
                own[4].groupLeft = 3;
                zones.SetZone(1);
                table.Int("zone equal to the count changes nothing", zones.currentZone, -1);
                zones.NextZone();
                table.Bool("from the default stretch to the only zone", zones.currentZone == 0 &&
                                                                         zones.currentZoneStart == 100F &&
                                                                         zones.currentZoneEnd == 150F, true);
                table.Equal("counters restart with the new zone's gap",
                            own[2].groupLeft + " " + own[2].gapLeft + " " + own[2].spacingLeft, "0 4 0");
                table.Int("unless the rule keeps them", own[4].groupLeft, 3);
                table.Bool("the zone's points use its rules", scene.spawner.RulesForZone(0) == zone.rules, true);
                table.Int("ZoneAt the zone's start is the previous zone", zones.ZoneAt(100F), -1);
                table.Int("ZoneAt inside the zone", zones.ZoneAt(100.5F), 0);
                zones.NextZone();
                table.Bool("then back to a default stretch", zones.currentZone == -1 && zones.currentZoneEnd == 250F &&
                                                             zones.ZoneAt(120F) == 0 && zones.ZoneAt(50F) == -1, true);

                zones.zones = new SpawnZone[0];
                zones.currentZone = -1;
                float end = zones.currentZoneEnd;
                zones.NextZone();
                table.Bool("no zones: the default stretch never ends", zones.currentZone == -1 &&
                                                                       zones.currentZoneEnd == end, true);

                // A passed zone counts in the run, by zone, and in the profile's total.
                GameObject holder = new GameObject("tracker");
                scene.made.Add(holder);
                RunTracker tracker = holder.AddComponentOfType<RunTracker>();
                tracker.profile = new StatProfile();
                tracker.run = new RunStats {countsA = new int[2]};
                SpawnZoneManager.CountPassedZone(1);
                SpawnZoneManager.CountPassedZone(1);
                table.Equal("a passed zone counts in the run and in the profile",
                            tracker.run.countsA[0] + " " + tracker.run.countsA[1] + " " + tracker.profile.Stat37, "0 2 2");
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void Spawner(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(1);
            try
            {
                ItemSpawner spawner = scene.spawner;
                spawner.SpawnAlongPath(SpawnScene.Flat(25, 1F));
                table.Int("25 points: 15 queued", spawner.queue.Count, 15);
                table.Equal("the last 10 kept at 0-9", spawner.itemPoints.lastIndex + " " +
                                                       spawner.itemPoints.processedIndex + " " +
                                                       spawner.itemPoints.points[0].position.x + " " +
                                                       spawner.itemPoints.points[9].position.x, "9 -1 31 49");
                table.Same("the newest queued item is at the front", spawner.queue[0].x, 29F);
                table.Bool("items face +x", spawner.queue[0].GetRotation() ==
                                            Quaternion.LookRotation(new Vector3(1F, 0F, 0F)), true);

                SpawnScene held = new SpawnScene(1);
                TutorialController tutorial = held.Add<TutorialController>("tutorial");
                tutorial.blockRunOver = true;
                TutorialController.Instance = tutorial;
                ItemPointBuffer points = held.spawner.itemPoints;
                held.spawner.SpawnAlongPath(SpawnScene.Flat(1, 1F));
                table.Equal("hold-start: one point queued, the buffer empty",
                            held.spawner.queue.Count + " " + points.lastIndex + " " + points.topIndex + " " +
                                points.processedIndex, "1 -1 -1 -1");
                held.spawner.SpawnAlongPath(SpawnScene.Flat(1, 3F));
                table.Int("the next segment does not queue it again", held.spawner.queue.Count, 2);
                held.Clear();
                ItemSpawner.Instance = spawner;
                ItemPoolManager.Instance = scene.pools;
                SpawnZoneManager.Instance = scene.zones;
                GameStateController.Instance = scene.game;
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void Firing(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(4);
            try
            {
                ItemSpawner spawner = scene.spawner;
                spawner.pointsKeptBack = 100;
                SpawnRule rule = spawner.rules[0];
                rule.gapPoints = new MinRangeInt(false, 2, 0);
                rule.spacingPoints = new MinRangeInt(false, 1, 0);
                rule.groupSize = new MinRangeInt(false, 2, 0);
                rule.gapLeft = 2;
                for (int i = 1; i < 4; i++)
                    spawner.rules[i].enabled = false;
                spawner.SpawnAlongPath(SpawnScene.Flat(12, 1F));
                table.Equal("gap 2, spacing 1, group 2", FiredPoints(spawner, 0, 12), "2,4,6,10");

                // z is a mask of rules blocked at that point only.
                for (int i = 0; i < 4; i++)
                {
                    spawner.rules[i] = SpawnScene.Rule(scene.prefab);
                    spawner.rules[i].enabled = i < 3;
                }
                int atFive = spawner.EvaluateRules(new Vector3(100F, 0F, 5F), 5, -1);
                int next = spawner.EvaluateRules(new Vector3(102F, 0F, 0F), 0, -1);
                table.Equal("z 5 blocks rules 0 and 2", atFive + " " + next, "2 7");
                table.Int("startX: a rule fires only right of it",
                          spawner.EvaluateRules(new Vector3(0F, 0F, 0F), 0, -1), 0);
            }
            finally
            {
                scene.Clear();
            }
        }

        public static void Exclusions(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(4);
            try
            {
                ItemSpawner spawner = scene.spawner;
                spawner.pointsKeptBack = 100;
                SpawnRule first = spawner.rules[0];
                first.gapPoints = new MinRangeInt(false, 100, 0);
                first.gapLeft = 10;
                first.exclusions = new[] {new SpawnExclusion {ruleMask = 1 << 1, pointsBefore = 2, pointsAfter = 1}};
                spawner.rules[2].enabled = false;
                spawner.rules[3].enabled = false;
                spawner.SpawnAlongPath(SpawnScene.Flat(14, 1F));
                table.Equal("rule 0 fires at 10", FiredPoints(spawner, 0, 14), "10");
                table.Equal("rule 1 cleared at 8-10 and blocked at 11", FiredPoints(spawner, 1, 14),
                            "0,1,2,3,4,5,6,7,12,13");
                table.Int("point 11 holds the block", spawner.itemPoints.points[11].blockMask, 2);

                // Rule 3's runs: two points (removed), then three (kept); z blocks it at 2 and 6.
                SpawnScene runs = new SpawnScene(4);
                ItemSpawner cleaner = runs.spawner;
                cleaner.pointsKeptBack = 100;
                cleaner.runCleanupRule = new SpawnRuleRef {ruleIndex = 3};
                for (int i = 0; i < 3; i++)
                    cleaner.rules[i].enabled = false;
                List<Vector3> path = SpawnScene.Flat(7, 1F);
                path[2] = new Vector3(path[2].x, 0F, 8F);
                path[6] = new Vector3(path[6].x, 0F, 8F);
                cleaner.SpawnAlongPath(path);
                table.Equal("a run of two is removed, three kept", FiredPoints(cleaner, 3, 7), "3,4,5");
                runs.Clear();

                List<string> ranges = new List<string>();
                spawner.AddBlockedRange(10F, 20F);
                spawner.AddBlockedRange(15F, 30F);
                ranges.Add(spawner.blockedRanges.Count + " " + spawner.blockedRanges[0]);
                spawner.AddBlockedRange(40F, 50F);
                spawner.AddBlockedRange(12F, 14F);
                spawner.AddBlockedRange(5F, 35F);
                ranges.Add(spawner.blockedRanges.Count + " " + spawner.blockedRanges[0] + " " + spawner.blockedRanges[1]);
                spawner.PruneBlockedRanges(36F);
                ranges.Add(spawner.blockedRanges.Count + " " + spawner.blockedRanges[0]);
                table.Equal("blocked ranges", string.Join("; ", ranges.ToArray()),
                            "1 (10.0, 30.0); 2 (5.0, 35.0) (40.0, 50.0); 1 (40.0, 50.0)");

                // 40 degrees down starts a steep stretch; the first flatter point blocks the next 25.
                spawner.blockedRanges.Clear();
                spawner.lastPoint = new Vector2(0F, 0F);
                float drop = 10F * (float)System.Math.Tan(40.0 * System.Math.PI / 180.0);
                spawner.EvaluateRules(new Vector3(10F, -drop, 0F), 0, -1);
                bool steep = spawner.onSteepSlope;
                spawner.EvaluateRules(new Vector3(20F, -drop, 0F), 0, -1);
                table.Bool("a steep stretch", steep && !spawner.onSteepSlope && spawner.blockedRanges.Count == 1 &&
                                              spawner.blockedRanges[0] == new Vector2(20F, 45F), true);

                spawner.queue.Clear();
                spawner.queue.Add(new ItemToSpawn(-1, 0, 0, new Vector3(50F, 0F, 0F), Quaternion.identity, true));
                spawner.queue.Add(new ItemToSpawn(-1, 0, 0, new Vector3(80F, 0F, 0F), Quaternion.identity, false));
                table.Equal("a blocking item occupies 2 units per point",
                            spawner.OccupiedMask(46F) + " " + spawner.OccupiedMask(52F) + " " +
                                spawner.OccupiedMask(52.5F) + " " + spawner.OccupiedMask(80F), "2 2 0 0");
                spawner.RemoveQueuedBeyond(60F);
                table.Int("queued items beyond x are dropped", spawner.queue.Count, 1);
            }
            finally
            {
                scene.Clear();
            }
        }

        // Rule 31 owns the top bit; rule 32 shares bit 0 with rule 0.
        public static void MaskBits(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(33);
            try
            {
                ItemSpawner spawner = scene.spawner;
                for (int i = 1; i < 31; i++)
                    spawner.rules[i].enabled = false;
                spawner.rules[32].enabled = false;
                int fired = spawner.EvaluateRules(new Vector3(10F, 0F, 0F), 0, -1);
                table.Int("rules 0 and 31", fired, 1 | (1 << 31));
                spawner.rules[32].enabled = true;
                table.Int("rule 32 is blocked by bit 0", spawner.EvaluateRules(new Vector3(12F, 0F, 0F), 1, -1), 1 << 31);
                spawner.itemPoints.Set(0, new Vector3(10F, 0F, 0F), fired, 0, -1);
                spawner.QueueItemsForPoint(spawner.itemPoints.points[0]);
                table.Equal("rules 0, 31 and 32 (bit 0) queued, newest first",
                            spawner.queue.Count + " " + spawner.queue[0].rule + " " + spawner.queue[1].rule, "3 32 31");
            }
            finally
            {
                scene.Clear();
            }
        }

        // A rule without placements is switched off at start; a full point buffer warns once.
        public static void BadRules(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(2);
            try
            {
                ItemSpawner spawner = scene.spawner;
                spawner.rules[1].name = "bare";
                spawner.rules[1].placements = null;
                spawner.Prepare();
                table.Bool("the bad rule is off, the good one on", spawner.rules[0].enabled && !spawner.rules[1].enabled,
                           true);
                ItemPoint point = new ItemPoint {position = new Vector2(5F, 0F), spawnMask = 3, zone = -1};
                spawner.QueueItemsForPoint(point);
                table.Equal("a point naming it queues only the good rule", spawner.queue.Count + " " + spawner.queue[0].rule,
                            "1 0");

                spawner.queue.Clear();
                spawner.pointsKeptBack = 2000;
                spawner.rules[0].enabled = false;
                spawner.SpawnAlongPath(SpawnScene.Flat(1005, 1F));
                spawner.SpawnAlongPath(SpawnScene.Flat(3, 3000F));
                table.Int("the buffer stops at 1000 points", spawner.itemPoints.Count(), 1000);
            }
            finally
            {
                scene.Clear();
            }
        }
            private static string Positions(ItemSpawner spawner)
        {
            List<string> at = new List<string>();
            for (int i = spawner.queue.Count - 1; i >= 0; i--)
                at.Add(spawner.queue[i].x.ToString("0.###") + " " + spawner.queue[i].y.ToString("0.###"));
            spawner.queue.Clear();
            return string.Join("; ", at.ToArray());
        }

        private static PatternElement Line(int count, bool includeEnd)
        {
            return new PatternElement {shape = PatternShape.Line, count = count, length = 8F, height = 2F, easing = 2,
                                       includeEnd = includeEnd, ruleRef = new SpawnRuleRef {choiceIndex = 0}};
        }

        public static void Patterns(CheckTable table)
        {
            SpawnScene scene = new SpawnScene(2);
            try
            {
                ItemSpawner spawner = scene.spawner;
                SpawnPattern own = new SpawnPattern {mode = PatternMode.Elements, elements = new[] {Line(5, true)}};
                spawner.QueuePattern(own, Vector3.zero);
                float half = (float)(System.Math.PI / 2.0);
                string expected = "";
                for (int i = 0; i < 5; i++)
                    expected += (i > 0 ? "; " : "") + (2F * i).ToString("0.###") + " " +
                                (2F * Mathf.Sin(i / 4F * half)).ToString("0.###");
                table.Equal("line of 5 to 8, end included, sine-out height 2", Positions(spawner), expected);
                own.elements[0] = Line(5, false);
                spawner.QueuePattern(own, Vector3.zero);
                string[] open = Positions(spawner).Split(';');
                table.Equal("without the end: step 1.6, last at 6.4 below the top", open[4].Trim(), "6.4 " +
                            (2F * Mathf.Sin(4F / 5F * half)).ToString("0.###"));

                // One item on a line has no step: it sits at the origin.
                own.elements[0] = Line(1, true);
                own.elements[0].offset = new Vector3(1F, 1F, 0F);
                spawner.QueuePattern(own, new Vector3(10F, 0F, 0F));
                table.Equal("a line of one with its end", Positions(spawner), "11 1");

                PatternElement grid = new PatternElement {shape = PatternShape.Grid, spacing = 2F,
                                                          ruleRef = new SpawnRuleRef {choiceIndex = 0}};
                grid.grid = new PatternGrid {rowCount = 2, rowLengths = new[] {3, 1}, rowMasks = new[] {14, 2}};
                own.elements[0] = grid;
                spawner.QueuePattern(own, Vector3.zero);
                table.Equal("grid rows (3, 1), masks 0b1110 and 0b10", Positions(spawner), "-2 1; 0 1; 2 1; 0 -1");

                PatternElement single = new PatternElement {ruleRef = new SpawnRuleRef {ruleIndex = 1, choiceIndex = 0},
                                                            offset = new Vector3(0F, 3F, 0F)};
                spawner.patternPresets = new[]
                {
                    new PatternPreset {group = 4, elements = new[] {single}},
                };
                spawner.QueuePattern(new SpawnPattern(), Vector3.zero);
                table.Int("preset index -2 queues nothing", spawner.queue.Count, 0);
                spawner.QueuePattern(new SpawnPattern {mode = PatternMode.RandomOfGroup, group = 3}, Vector3.zero);
                table.Int("a group without presets is skipped", spawner.queue.Count, 0);
                spawner.QueuePattern(new SpawnPattern {mode = PatternMode.RandomOfGroup, group = 4,
                                                       offset = new Vector3(1F, 0F, 0F)}, Vector3.zero);
                table.Equal("a preset of the group, offset", Positions(spawner), "1 3");
                spawner.rules[1].exclusions = new[] {new SpawnExclusion()};
                spawner.QueuePattern(new SpawnPattern {presetIndex = 0}, Vector3.zero);
                table.Bool("a rule with exclusions blocks others", spawner.queue[0].blocksOthers &&
                                                                   spawner.queue[0].zone == -1, true);
                spawner.queue.Clear();
                spawner.rules[1].enabled = false;
                spawner.QueuePattern(new SpawnPattern {presetIndex = 0}, Vector3.zero);
                table.Int("a disabled rule's elements are skipped", spawner.queue.Count, 0);

                // Decorations: markers at the ends, the span object stretched over the keypoint.
                GameObject span = new GameObject("span");
                scene.made.Add(span);
                span.AddComponentOfType<BoxCollider2D>();
                // As the shipped pit floor: its collider enabler switches a fired trigger on again.
                span.AddComponentOfType<Collider2DEnabler>();
                spawner.rules[0].placements[0].positionOffset =
                    new MinRangeVector3(false, new Vector3(0F, 0.5F, 0F), Vector3.zero);
                spawner.rules[1] = SpawnScene.Rule(span);
                spawner.keypointStartRule = new SpawnRuleRef();
                spawner.keypointEndRule = new SpawnRuleRef();
                spawner.keypointLeadRule = new SpawnRuleRef();
                spawner.keypointSpanRule = new SpawnRuleRef {ruleIndex = 1};
                Keypoint k = new Keypoint();
                k.end = new Vector2(50F, 2F);
                k.size = new Vector2(20F, 4F);
                k.hasLead = true;
                k.leadDistance = 5F;
                spawner.DecorateKeypoint(k);
                table.Int("not decorated: nothing", spawner.queue.Count + scene.pools.pools.Count, 0);
                k.decorate = true;
                spawner.DecorateKeypoint(k);
                string markers = "";
                foreach (ItemToSpawn m in spawner.queue)
                    markers += m.x + " " + m.y + "; ";
                table.Equal("start, end and lead markers, appended", markers, "30 -1.5; 50 2.5; 25 -1.5; ");
                GameObject made = scene.pools.pools[0].instances[0];
                table.Same("span scale", made.transform.localScale, new Vector3(80F, 50F, 40F));
                table.Same("span collider", made.GetComponent<BoxCollider2D>().size, new Vector2(0.25F, 1F));
                table.Same("span at the middle, on the lower end", made.transform.position, new Vector3(40F, -2F, 0F));
                // A pit's trigger that fired (switched off) and went back to its pool fires again when reused.
                made.GetComponent<BoxCollider2D>().enabled = false;
                made.SetActive(false);
                spawner.DecorateKeypoint(k);
                table.Bool("a reused span's collider is on again",
                           made.activeSelf && made.GetComponent<BoxCollider2D>().enabled, true);
            }
            finally
            {
                scene.Clear();
            }
        }
}
}
