using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The item frames, power-ups, flight, rig, streamers and trail of a run.
    public static class RunPartsChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static T Add<T>(string name) where T : Component
        {
            GameObject holder = new GameObject(name);
            s_Made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        private static Transform MakeTransform(string name)
        {
            GameObject holder = new GameObject(name);
            s_Made.Add(holder);
            return holder.transform;
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
                if (made != null)
                    Object.DestroyImmediate(made);
            s_Made.Clear();
            if (StreamerRibbon.holder != null)
                Object.DestroyImmediate(StreamerRibbon.holder);
            StreamerRibbon.holder = null;
            CharacterAppearance.Instance = null;
            MissionBoard.Instance = null;
            TintOverlay.Instance = null;
            ItemSpawner.Instance = null;
            Player.Instance = null;
        }

        public static void ModeFrames(CheckTable table)
        {
            try
            {
                ModeSwitch entry = Add<ModeSwitch>("item");
                entry.mainSprite = Add<SpriteQuad>("main sprite");
                entry.badgeSprite = Add<SpriteQuad>("badge sprite");
                entry.badgeTransform = entry.badgeSprite.transform;
                entry.badgeTransform.localPosition = new Vector3(0F, 0F, 7F);
                TuningRecord record = new TuningRecord();
                record.mainFrames = new[] {1, 0, 3};
                record.badgeFrames = new[] {5, 6};
                record.sizes = new[] {new Vector2(1F, 1F), new Vector2(2F, 2F), new Vector2(0.5F, 1F)};
                record.positions = new[] {new Vector2(0F, 0F), new Vector2(0.25F, -0.5F)};
                record.scale = 1.5F;
                entry.catalog = record;
                CharacterAppearance catalogue = Add<CharacterAppearance>("catalogue");
                catalogue.views = new[] {entry};
                CharacterAppearance.Instance = catalogue;

                // At start the main sprite takes frame 4's size and the badge a third of the standard size.
                record.sizes = new[] {Vector2.one, Vector2.one, new Vector2(0.5F, 1F), Vector2.one, new Vector2(2F, 1F)};
                entry.SendMessage("Start");
                table.Same("the start size", entry.mainSprite.size, new Vector2(6F, 3F));
                table.Near("the badge size", (Vector3)entry.badgeSprite.size, new Vector3(1F, 1F, 0F) * 0.9999F, 1e-6F);
                entry.SetMainFrame(2);
                table.Same("frame 2's size doubled and scaled", entry.mainSprite.size, new Vector2(1.5F, 3F));
                table.Int("its frame", entry.mainSprite.frame, 3);
                table.Same("the badge sits at the selected entry's frame position",
                           entry.badgeTransform.localPosition, new Vector3(0.25F, -0.5F, 7F));
                entry.SetBadgeFrame(1);
                table.Int("the badge frame", entry.badgeSprite.frame, 6);

                // A table without the entry asked for says so once, however often it is asked (the
                // test counts the log).
                catalogue.selected = 2;
                for (int frame = 0; frame < 5; frame++)
                    entry.PlaceBadge();
                catalogue.selected = 0;

                record.standardUnlockLevel = 3;
                record.starterUnlockLevel = 1;
                MissionBoard board = Add<MissionBoard>("board");
                MissionBoard.Instance = board;
                board.cursor = 1;
                int[] lists = {1, 0};
                int[] levels = {1, 3};
                bool[] unlocked = {true, false};
                for (int i = 0; i < lists.Length; i++)
                {
                    board.useStarterSets = lists[i];
                    table.Int("unlock level with list " + lists[i], record.ForCurrentMode(), levels[i]);
                    table.Bool("unlocked at cursor 1 with list " + lists[i], board.cursor + 1 >= record.ForCurrentMode(),
                               unlocked[i]);
                }
            }
            finally
            {
                Finish();
            }
        }

        public static void PowerUps(CheckTable table)
        {
            try
            {
                TintOverlay overlay = Add<TintOverlay>("overlay");
                overlay.slots = new TintOverlay.TintSlot[4];
                TintOverlay.Instance = overlay;
                PowerUp timed = Add<PowerUp>("timed");
                timed.tint = new Color(0F, 1F, 0F, 1F);
                timed.ResetState();
                int[] levels = {0, 5};
                float[] durations = {8F, 28F};
                for (int i = 0; i < levels.Length; i++)
                {
                    timed.SetLevel(levels[i]);
                    timed.Activate();
                    table.Same("level " + levels[i] + " lasts", timed.remaining, durations[i]);
                }
                table.Same("on: the tint shows", timed.tintSlot.weight, 1F);
                timed.TickBy(27.5F);
                table.Bool("still on half a second before the end", timed.active, true);
                table.Near("with its fraction left", timed.remainingFraction, 0.5F / 28F, 1e-6F);
                timed.TickBy(1F);
                table.Bool("off at the end", timed.active, false);
                table.Same("the tint goes black", timed.tintSlot.color, Color.black);
                table.Same("with weight 0", timed.tintSlot.weight, 0F);
                timed.tintSlot.weight = 0.5F;
                timed.Deactivate();
                table.Same("deactivating an inactive power-up changes nothing", timed.tintSlot.weight, 0.5F);

                // The only slot is taken: the second power-up still runs, reporting each activation.
                PowerUp untinted = Add<PowerUp>("untinted");
                untinted.ResetState();
                table.Bool("no slot for the second", untinted.tintSlot == null, true);
                untinted.Activate();
                untinted.Activate();
                untinted.TickBy(3F);
                table.Same("it counts down all the same", untinted.remaining, 5F);
                untinted.TickBy(5F);
                table.Bool("and ends", untinted.active, false);

                // The magnet pulls the pickups within its range.
                Player player = Add<Player>("player");
                Player.Instance = player;
                MagnetPowerUp magnet = Add<MagnetPowerUp>("magnet");
                magnet.tintIndex = 3;
                magnet.ResetState();
                float[] distances = {10F, 20F, 30F};
                bool[] pulled = {true, true, false};
                CollectableItem[] items = new CollectableItem[distances.Length];
                for (int i = 0; i < distances.Length; i++)
                {
                    items[i] = Add<CollectableItem>("pickup " + distances[i]);
                    items[i].transform.position = new Vector3(distances[i], 0F, 0F);
                    magnet.AddTarget(items[i].gameObject);
                }
                magnet.TickBy(0.1F);
                table.Bool("an inactive magnet pulls nothing", items[0].attracting, false);
                magnet.Activate();
                magnet.TickBy(0.1F);
                for (int i = 0; i < distances.Length; i++)
                    table.Bool("a pickup at " + distances[i] + " is pulled", items[i].attracting, pulled[i]);

                // The shield glows by the height above the ground, and not in the air states 4 and 7.
                GameObject glow = new GameObject(ShieldPowerUp.EffectName);
                s_Made.Add(glow);
                glow.AddComponentOfType<FlashEffect>();
                ShieldPowerUp shield = Add<ShieldPowerUp>("shield");
                shield.tintIndex = 1;
                shield.ResetState();
                table.Bool("the shield's effect waits switched off", glow.activeSelf, false);
                shield.Activate();
                table.Bool("on: the player is shielded", player.variantFlag, true);
                table.Bool("and the effect shows", glow.activeSelf, true);
                Player.PlayerState[] playerStates = {Player.PlayerState.Waiting, Player.PlayerState.Waiting, Player.PlayerState.Spinning};
                float[] heights = {3.5F, 10F, 1F};
                float[] strengths = {0.5F, 0.01F, 0F};
                for (int i = 0; i < playerStates.Length; i++)
                {
                    player.state = playerStates[i];
                    player.ground.height = heights[i];
                    shield.strength = 1F;
                    shield.TickBy(0.25F);
                    table.Near("strength at height " + heights[i] + " in state " + playerStates[i], shield.strength,
                               strengths[i], 1e-6F);
                }
                player.state = Player.PlayerState.Waiting;
                shield.Deactivate();
                table.Bool("off: the shield is gone", player.variantFlag, false);

                // The spawn range power-up puts back only a range it replaced.
                ItemSpawner spawner = Add<ItemSpawner>("spawner");
                ItemSpawner.Instance = spawner;
                SpawnRule rule = new SpawnRule();
                rule.groupSize = new MinRangeInt(false, 2, 3);
                spawner.rules = new[] {rule};
                SpawnRangePowerUp spawnRange = Add<SpawnRangePowerUp>("spawn range");
                spawnRange.tintIndex = 2;
                spawnRange.entryRef = spawnRange.gameObject.AddComponentOfType<SpawnEntryIndex>();
                spawnRange.ResetState();
                spawnRange.Deactivate();
                table.Int("a deactivation before the first activation keeps the rule's range",
                          rule.groupSize.range, 3);
                spawnRange.Activate();
                table.Same("on: level 5 lasts 28 s", spawnRange.duration, 28F);
                table.Int("on: the boosted range", rule.groupSize.range, 15);
                spawnRange.Deactivate();
                table.Int("off: the rule's own range again", rule.groupSize.range, 3);
                table.Int("and its own minimum", rule.groupSize.min, 2);

                // A second pickup while on keeps the rule's own range to put back. A zone naming the rule
                // holds a copy, widened and put back with it; a zone that does not shares the rule itself.
                SpawnZoneManager zoneManager = Add<SpawnZoneManager>("zones");
                SpawnZoneManager.Instance = zoneManager;
                SpawnRule copy = new SpawnRule();
                copy.groupSize = new MinRangeInt(false, 1, 4);
                zoneManager.zones = new[] {new SpawnZone {rules = new[] {copy}}, new SpawnZone {rules = new[] {rule}}};
                spawnRange.Activate();
                spawnRange.Activate();
                table.Int("on twice: the boosted range", rule.groupSize.range, 15);
                table.Int("and the zone's copy's", copy.groupSize.range, 15);
                spawnRange.Deactivate();
                table.Int("off after two pickups: the rule's own range", rule.groupSize.range, 3);
                table.Int("and the copy's own", copy.groupSize.range, 4);
            }
            finally
            {
                Finish();
            }
        }

        private static float TurnedDegrees(Rigidbody2D body, float dt)
        {
            Vector2 v = body.velocity;
            return Mathf.Atan2(v.y, v.x) * 57.2957795F / dt;
        }

        public static void Flight(CheckTable table)
        {
            RideScene scene = new RideScene();
            try
            {
                ModeSwitch entry = scene.catalogue.views[0];
                // The flight's second look is game mode 4; entry 4 of the catalogue stays unselected.
                scene.catalogue.views = new[] {entry, entry, entry, entry, entry};
                string[] keys = {FlightController.MarkPickupKey, FlightController.FlipKey, FlightController.PickupKey};
                List<PickupDefinition> pickups = new List<PickupDefinition>(scene.level.pickups);
                foreach (string key in keys)
                    pickups.Add(new PickupDefinition {key = key, kind = 2, value = 10});
                scene.level.pickups = pickups.ToArray();
                FlightController flight = scene.player.gameObject.AddComponentOfType<FlightController>();
                flight.distanceStat = new StatRef {scope = 0, kind = 3};
                flight.lowFlightStat = new StatRef {scope = 0, kind = 4};
                flight.flipStat = new StatRef {scope = 0, kind = 6};
                flight.markSpacing = 10.7F;
                Rigidbody2D body = scene.rigidBody;
                table.Bool("the flight makes the body dynamic", body.isKinematic, false);
                table.Same("with the flight drag", body.drag, 0.3F);
                table.Int("the item's second look sets the game mode", (int)scene.catalogue.currentMode, 4);
                table.Int("and keeps the selected character", scene.catalogue.selected, 0);

                // Untouched, the body upside down still turns the flight path.
                const float dt = 0.01F;
                float[] angles = {100F, 90F, 270F, 271F};
                bool[] turns = {true, false, true, false};
                scene.player.normalizedSpeed = 1F;
                for (int i = 0; i < angles.Length; i++)
                {
                    body.velocity = new Vector2(10F, 0F);
                    flight.turnRate = 300F;
                    scene.player.bodyAngle = angles[i];
                    flight.UpdateHold(false, dt);
                    table.Bool("untouched at " + angles[i] + " degrees the path turns", body.velocity.y != 0F, turns[i]);
                }
                table.Same("an untouched upright body drops the turn rate", flight.turnRate, 0F);

                // Held at the full rate: 300 degrees a second at full speed, half of it standing.
                scene.player.bodyAngle = 0F;
                float[] speeds = {1F, 0F};
                float[] rates = {300F, 150F};
                for (int i = 0; i < speeds.Length; i++)
                {
                    body.velocity = new Vector2(10F, 0F);
                    flight.turnRate = 300F;
                    scene.player.normalizedSpeed = speeds[i];
                    flight.UpdateHold(true, dt);
                    table.Near("held at normalized speed " + speeds[i] + ", degrees a second", TurnedDegrees(body, dt),
                               rates[i], 0.01F);
                }

                float[] flashSpeeds = {0.5F, 0.2F, 0.8F};
                float[] alphas = {0F, 0F, 0.3F};
                for (int i = 0; i < flashSpeeds.Length; i++)
                {
                    scene.player.normalizedSpeed = flashSpeeds[i];
                    flight.Step(dt);
                    table.Near("flash at normalized speed " + flashSpeeds[i], scene.player.flashAlpha, alphas[i], 1e-6F);
                    table.Same("for 0.1 s", scene.player.flashTimer, 0.1F);
                }

                // Distance marks: each adds the spacing, truncated; low ones in a chain also score.
                RunStats run = scene.tracker.run;
                flight.nextMark = 0F;
                scene.player.transform.position = new Vector3(5F, 0F, 0F);
                scene.player.ground.height = 2F;
                scene.level.chainCount = 0;
                flight.CountMarks();
                table.Same("the next mark one spacing ahead", flight.nextMark, 15.7F);
                table.Int("the distance counts the spacing", run.countA, 10);
                table.Int("outside a chain no low flight", run.countB, 0);
                flight.CountMarks();
                table.Int("no mark passed, nothing counted", run.countA, 10);
                scene.player.transform.position = new Vector3(16F, 0F, 0F);
                scene.level.chainCount = 1;
                flight.CountMarks();
                table.Int("a second mark", run.countA, 20);
                table.Int("passed low in a chain", run.countB, 10);

                // A flip: past 180 down to below it, and back to upright before the next.
                float[] flipAngles = {190F, 170F, 190F, 170F, 80F, 190F, 170F};
                foreach (float angle in flipAngles)
                    flight.DetectFlip(angle);
                table.Int("two flips counted", run.countC, 2);
                table.Int("and reported", scene.Count(FlightController.FlipKey), 2);
            }
            finally
            {
                scene.Clear();
                Finish();
            }
        }

        public static void RigAndTrail(CheckTable table)
        {
            try
            {
                CharacterRig rig = Add<CharacterRig>("rig");
                SpriteQuad[] quads = new SpriteQuad[3];
                for (int i = 0; i < quads.Length; i++)
                    quads[i] = Add<SpriteQuad>("quad " + i);
                rig.surfaceQuads = quads;
                IEnumerator front = rig.ApplyToEachOverFrames();
                int frames = 0;
                while (front.MoveNext())
                    frames++;
                table.Int("three quads come to the front over three frames", frames, 3);

                GroundSample sample = new GroundSample();
                sample.point = new Vector2(1F, 2F);
                sample.normal = new Vector2(0F, 1F);
                sample.tangent = new Vector2(1F, 0F);
                rig.Apply(sample);
                table.Same("each quad takes the ground point", quads[2].shadowAnchor, new Vector3(1F, 2F, 0F));
                table.Same("normal", quads[2].shadowUp, new Vector3(0F, 1F, 0F));
                table.Same("and tangent", quads[2].shadowRight, new Vector3(1F, 0F, 0F));

                Transform source = MakeTransform("source");
                source.rotation = Quaternion.Euler(0F, 0F, 90F);
                rig.source = source;
                rig.followerA = MakeTransform("follower A");
                rig.followerB = MakeTransform("follower B");
                rig.followerBObject = rig.followerB.gameObject;
                rig.followerBObject.SetActive(false);
                Time.timeScale = 1F;
                rig.Follow(1F / 60F);
                table.Near("follower A moves 4/60 of the way at rate 4 in 1/60 s", rig.followerA.rotation,
                           Quaternion.Euler(0F, 0F, 6F), 1e-5F);
                table.Same("an inactive follower B keeps its rotation", rig.rotationB, Quaternion.identity);
                table.Same("and is not touched", rig.followerB.rotation, Quaternion.identity);

                // The speed trail: in slowly, out quickly, and off once its end is 0.05 wide or less.
                Player player = Add<Player>("player");
                SpeedTrail trail = Add<SpeedTrail>("trail");
                trail.trail = trail.gameObject.AddComponentOfType<TrailRenderer>();
                trail.player = player;
                trail.startWidth = 1F;
                player.state = Player.PlayerState.Spinning;
                player.ground.height = 6F;
                trail.endWidth = 1F;
                trail.widthFactor = 0F;
                trail.Step(1F / 60F);
                table.Near("it fades in at 0.5 a second", trail.widthFactor, 0.5F / 60F, 1e-6F);
                player.state = Player.PlayerState.Waiting;
                trail.widthFactor = 1F;
                trail.Step(1F / 60F);
                table.Near("and out at 5 a second", trail.widthFactor, 1F - 5F / 60F, 1e-6F);
                player.state = Player.PlayerState.Spinning;
                float[] ends = {0.05F, 0.06F, 0.04F};
                bool[] shown = {false, true, false};
                for (int i = 0; i < ends.Length; i++)
                {
                    trail.widthFactor = 1F;
                    trail.endWidth = ends[i];
                    trail.Step(0.1F);
                    table.Bool("end width " + ends[i] + ": the renderer is on", trail.trail.enabled, shown[i]);
                }

                // A streamer at rest: point 0 on the anchor, the others one segment apart.
                StreamerRibbon streamer = Add<StreamerRibbon>("streamer");
                streamer.transform.position = new Vector3(3F, 4F, 0F);
                streamer.segments = 4;
                streamer.subdivisions = 2;
                streamer.waving = false;
                streamer.baseLength = 0.5F;
                streamer.SendMessage("Start");
                table.Same("point 0 sits on the anchor", streamer.ribbon.GetPoint(0), new Vector3(3F, 4F, 0F));
                streamer.transform.position = new Vector3(5F, 4F, 0F);
                streamer.Step(0.1F);
                table.Same("and follows it", streamer.ribbon.GetPoint(0), new Vector3(5F, 4F, 0F));
                for (int i = 1; i < 8; i += 3)
                    table.Near("point " + i + " one segment from its predecessor",
                               Vector3.Distance(streamer.ribbon.GetPoint(i), streamer.ribbon.GetPoint(i - 1)), 0.7F,
                               1e-5F);
                streamer.SetWidth(0.3F);
                table.Same("a new width on every point", streamer.ribbon.points[6].width, 0.3F);
                table.Same("but the tapered end", streamer.ribbon.points[7].width, 0F);
                streamer.SetStrength(0F);
                streamer.Step(0.1F);
                table.Near("strength 0 leaves the base length", Vector3.Distance(streamer.ribbon.GetPoint(2),
                                                                                   streamer.ribbon.GetPoint(1)),
                           0.5F, 1e-5F);
            }
            finally
            {
                Finish();
            }
        }
    }
}
