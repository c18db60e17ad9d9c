using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // A player on its ride controller with one catalogue item of default tuning, the tint overlay,
    // the boost meter and the managers the ride reports to; gone afterwards.
    internal sealed class RideScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public readonly List<string> collected = new List<string>();
        public readonly List<bool> landings = new List<bool>();
        public TuningRecord item = new TuningRecord();
        public CharacterAppearance catalogue;
        public TintOverlay overlay;
        public GameStateController game;
        public RunTracker tracker;
        public LevelController level;
        public StatProfile profile = new StatProfile();
        public Player player;
        public RideController ride;
        public BoostMeter meter;
        public Rigidbody2D rigidBody;

        private static readonly string[] Keys =
        {
            RideController.LowFlipKey, RideController.SingleFlipKey, RideController.DoubleFlipKey,
            RideController.TripleFlipKey, RideController.QuadrupleFlipKey, RideController.ZoneKey,
            RideController.TargetKey, RideController.ShortGrindKey, RideController.LongGrindKey, Player.PitClearedKey,
            Player.FlightKey, "coin"
        };

        public GameObject Make(string name)
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public T Add<T>(string name) where T : Component
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        public RideScene()
        {
            ModeSwitch entry = Add<ModeSwitch>("item");
            entry.catalog = item;
            entry.mainSprite = entry.gameObject.AddComponentOfType<SpriteQuad>();
            entry.mainSprite.size = new Vector2(1F, 2F);
            catalogue = Add<CharacterAppearance>("catalogue");
            catalogue.views = new[] {entry};
            CharacterAppearance.Instance = catalogue;
            overlay = Add<TintOverlay>("overlay");
            overlay.slots = new TintOverlay.TintSlot[6];
            for (int i = 0; i < overlay.slots.Length; i++)
                overlay.slots[i] = new TintOverlay.TintSlot();
            TintOverlay.Instance = overlay;
            game = Add<GameStateController>("game");
            game.state = GameState.Playing;
            GameStateController.Instance = game;
            tracker = Add<RunTracker>("tracker");
            tracker.profile = profile;
            level = Add<LevelController>("level");
            level.pickups = new PickupDefinition[Keys.Length];
            for (int i = 0; i < Keys.Length; i++)
                level.pickups[i] = new PickupDefinition {key = Keys[i], kind = 2, value = 10};
            level.pickups[Keys.Length - 1].kind = 0;
            level.soundOn = false;
            Time.timeScale = 1F;
            LevelController.PickupCollected += OnPickup;
            Player.LandingResolved += OnLanding;

            player = Add<Player>("player");
            rigidBody = player.gameObject.AddComponentOfType<Rigidbody2D>();
            GameObject bodyObject = new GameObject("body");
            made.Add(bodyObject);
            bodyObject.transform.parent = player.transform;
            player.body = bodyObject.transform;
            Player.Instance = player;
            player.Prepare();
            ride = player.gameObject.AddComponentOfType<RideController>();
            ride.Prepare();
            player.primaryController = ride;
            meter = Add<BoostMeter>("meter");
            meter.controller = ride;
            BoostMeter.Instance = meter;
        }

        private void OnPickup(int index)
        {
            collected.Add(level.pickups[index].key);
        }

        private void OnLanding(bool good)
        {
            landings.Add(good);
        }

        public int Count(string key)
        {
            int n = 0;
            foreach (string k in collected)
                if (k == key)
                    n++;
            return n;
        }

        // Air: a dynamic body in the air or spinning.
        public void Fly(Player.PlayerState state)
        {
            player.state = state;
            rigidBody.isKinematic = false;
        }

        // Runs the routine the controller started last to its end, the physics step included.
        public void FinishRoutine()
        {
            System.Collections.IEnumerator routine = ride.lastRoutine;
            int guard = 0;
            while (routine != null && routine.MoveNext() && ++guard < 4)
            {
            }
        }

        public void Clear()
        {
            LevelController.PickupCollected -= OnPickup;
            Player.LandingResolved -= OnLanding;
            CharacterAppearance.Instance = null;
            TintOverlay.Instance = null;
            GameStateController.Instance = null;
            Player.Instance = null;
            BoostMeter.Instance = null;
            GameWorld.track = null;
            foreach (GameObject holder in made)
                if (holder != null)
                    Object.DestroyImmediate(holder);
        }
    }

    public static class RideChecks
    {
        public static void Catalogue(CheckTable table)
        {
            RideScene scene = new RideScene();
            TuningRecord d = scene.item;
            table.Same("speed range", new Vector2(d.SpeedRange.min, d.SpeedRange.max), new Vector2(20F, 60F));
            table.Same("jump speed", RideController.JumpSpeed, 16F);
            table.Same("double jump speed", RideController.DoubleJumpSpeed, 16F);
            table.Int("landing tolerance", RideController.LandingTolerance, 50);
            table.Same("flash durations", new Vector2(d.FlashDurationRange.min, d.FlashDurationRange.max),
                       new Vector2(0.8F, 2F));
            table.Same("spin rate", RideController.SpinRate, 0.9F);
            table.Same("air and spin drag", new Vector2(RideController.AirDrag, RideController.SpinDrag),
                       new Vector2(0.5F, 0.3F));
            table.Same("body size from the main sprite", RideController.BodySize, new Vector2(1F, 2F));

            // A second item: the next read follows the selection, and the shields belong to the item.
            TuningRecord other = new TuningRecord();
            other.JumpSpeed = 30F;
            other.Shields = 2;
            ModeSwitch second = scene.Add<ModeSwitch>("second item");
            second.catalog = other;
            GameObject off = scene.Make("off look");
            GameObject on = scene.Make("on look");
            second.offObject = off;
            second.onObject = on;
            scene.catalogue.views = new[] {scene.catalogue.views[0], second};
            RideController.Shields = 1;
            scene.catalogue.selected = 1;
            table.Same("the next read gives the selected item's jump speed", RideController.JumpSpeed, 30F);
            table.Int("and its shields", RideController.Shields, 2);
            RideController.Shields -= 1;
            scene.catalogue.selected = 0;
            table.Int("the first item kept its shield", RideController.Shields, 1);
            table.Int("the second item's count went down", other.Shields, 1);

            second.SetOn(false);
            table.Bool("off: the off look shows", off.activeSelf && !on.activeSelf, true);
            table.Int("off never changes the catalogue", scene.catalogue.selected, 0);
            second.SetOn(true);
            table.Bool("on: the on look shows", !off.activeSelf && on.activeSelf, true);
            table.Int("on sets the game mode 4", (int)scene.catalogue.currentMode, 4);
            table.Int("and keeps the selected entry", scene.catalogue.selected, 0);
            scene.Clear();
        }

        public static void Tints(CheckTable table)
        {
            RideScene scene = new RideScene();
            TintOverlay overlay = scene.overlay;
            table.Bool("the player holds slot 4", scene.player.ownTintSlot == overlay.slots[4], true);
            table.Bool("its body slot 5", scene.player.bodyTintSlot == overlay.slots[5], true);
            foreach (TintOverlay.TintSlot slot in overlay.slots)
                slot.weight = 0F;
            TintOverlay.TintSlot blend = overlay.Blend();
            table.Same("all weights 0: black", blend.color, Color.black);
            table.Same("and weight 0", blend.weight, 0F);

            GameObject a = scene.Make("a");
            GameObject b = scene.Make("b");
            TintOverlay.TintSlot first = overlay.Register(a, 1);
            TintOverlay.TintSlot second = overlay.Register(b, 2);
            first.color = new Color(1F, 0F, 0F, 1F);
            first.weight = 1F;
            second.color = new Color(0F, 0F, 1F, 1F);
            second.weight = 1F;
            blend = overlay.Blend();
            table.Same("two full slots give the later colour", blend.color, new Color(0F, 0F, 1F, 1F));
            table.Same("with weight 1", blend.weight, 1F);
            second.weight = 0.5F;
            blend = overlay.Blend();
            table.Same("a half slot mixes halfway", blend.color, new Color(0.5F, 0F, 0.5F, 1F));

            table.Bool("claiming one's own slot again returns it", overlay.Register(a, 1) == first, true);
            table.Bool("a slot held by another is refused", overlay.Register(b, 1) == null, true);
            table.Bool("so is a number outside the list", overlay.Register(b, 9) == null, true);
            table.Bool("b lost its slot to the refused claims", second.owner == null, true);
            TintOverlay.TintSlot moved = overlay.Register(a, 0);
            table.Bool("an owner moves to a free slot", moved == overlay.slots[0], true);
            table.Bool("its old slot is freed", first.owner == null, true);
            table.Same("black", first.color, Color.black);
            table.Same("with weight 0", first.weight, 0F);

            // Shown values ease by dt × 2 toward the blend in a 1/60 s frame.
            moved.color = Color.white;
            moved.weight = 1F;
            overlay.current.color = Color.black;
            overlay.current.weight = 0F;
            overlay.Step(1F / 60F, true);
            table.Same("the intensity eases by 2/60 in 1/60 s", overlay.current.weight, 1F / 60F * 2F);
            overlay.Step(0F, false);
            table.Same("outside play the blend shows at once", overlay.current.weight, 1F);
            scene.Clear();
        }

        public static void Boost(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            ride.boostLevel = 0;
            table.Same("from level 0, one level gained gives 0", ride.SetBoostLevel(ride.boostLevel + 1, 1), 0F);
            table.Int("and level 1", ride.boostLevel, 1);
            table.Near("the cruise floor from the new level", ride.cruiseFloor, 20F + 40F * (0.4F / 12F), 1e-4F);
            table.Same("the boost floor at factor 0.4", ride.boostFloor, 36F);
            ride.boostLevel = 12;
            table.Same("from level 12 it gives 0.5", ride.SetBoostLevel(ride.boostLevel + 1, 1), 0.5F);
            table.Int("and the level stays 12", ride.boostLevel, 12);
            ride.boostLevel = 0;
            table.Same("setting 0 from 0 gives 0", ride.SetBoostLevel(0, 0), 0F);
            ride.boostLevel = 4;
            table.Near("losing a level: clamp01(-1/9 + 4/12 / 2)", ride.LoseBoost(1), 1F / 18F, 1e-6F);
            table.Int("goes one down", ride.boostLevel, 3);

            // The hover offset stays in [0, 2 × 1.6] whatever it is handed.
            scene.player.variantFlag = true;
            float[] offsets = {-50F, 0F, 1.6F, 3.2F, 50F};
            foreach (bool dynamic in new[] {false, true})
            {
                scene.rigidBody.isKinematic = !dynamic;
                scene.player.velocity = new Vector3(0F, dynamic ? 1000F : 0F, 0F);
                foreach (float offset in offsets)
                {
                    float h = ride.UpdateHover(offset, 0.5F);
                    table.Bool("hover " + offset + (dynamic ? " in the air" : " riding") + " in range", h >= 0F && h <= 3.2F,
                               true);
                }
            }
            ride.onRail = true;
            table.Same("on a rail no hover", ride.UpdateHover(2F, 0.1F), 0F);
            ride.onRail = false;
            scene.player.variantFlag = false;
            table.Same("outside the variant no hover", ride.UpdateHover(2F, 0.1F), 0F);

            // Waiting and respawning: the speed decays toward 0 at rate 4 (still) down to 2 (full speed).
            scene.rigidBody.isKinematic = true;
            float[,] decay = {{0F, 4F}, {0.5F, 3F}, {1F, 2F}};
            foreach (Player.PlayerState state in new[] {Player.PlayerState.Waiting, Player.PlayerState.Respawning})
            {
                for (int i = 0; i < decay.GetLength(0); i++)
                {
                    scene.player.state = state;
                    scene.player.contactStatus = 0;
                    scene.player.normalizedSpeed = decay[i, 0];
                    ride.floorSpeed = 0F;
                    ride.boostTimer = 0F;
                    ride.cruiseFloor = 0F;
                    float v = ride.ComputeSpeed(10F, 0.01F);
                    table.Near("state " + state + " at normalized speed " + decay[i, 0] + " decays at rate " + decay[i, 1],
                               v, 10F - 0.1F * decay[i, 1], 1e-4F);
                }
            }

            // The zone entry gains one level and a boost of the item's duration, once per entry.
            scene.player.state = Player.PlayerState.Riding;
            scene.player.contactStatus = 2;
            ride.boostLevel = 0;
            ride.wasInZone = false;
            ride.ComputeSpeed(20F, 0.01F);
            ride.ComputeSpeed(20F, 0.01F);
            table.Int("a zone entry gains one level", ride.boostLevel, 1);
            table.Int("reports its key once", scene.Count(RideController.ZoneKey), 1);
            table.Int("counts the zone entry in the run", scene.tracker.run.counter24, 1);
            table.Int("and in the profile", scene.profile.Stat52, 1);
            scene.Clear();
        }

        public static void Meter(CheckTable table)
        {
            RideScene scene = new RideScene();
            BoostMeter meter = scene.meter;
            RideController ride = scene.ride;
            table.Bool("the meter holds tint slot 3", scene.overlay.Register(meter.gameObject, 3) == scene.overlay.slots[3],
                       true);
            meter.tintSlot = scene.overlay.slots[3];
            ride.boostLevel = 12;
            meter.lastCount = 12;
            meter.target = 1F;
            meter.level = 1F;
            meter.dropThreshold = 11F / 12F;
            meter.Step(1F / 60F);
            table.Near("a full meter drains at 3 × 0.02", meter.target, 1F - 1F / 60F * 0.02F * 3F, 1e-7F);
            table.Same("no tint while draining", meter.tintSlot.weight, 0F);
            meter.level = 0F;
            meter.target = 0.5F;
            meter.dropThreshold = 0F;
            meter.Step(1F / 60F);
            table.Near("an empty meter drains at the base rate", meter.target, 0.5F - 1F / 60F * 0.02F, 1e-7F);

            // Each threshold takes exactly one level away.
            ride.boostLevel = 3;
            meter.lastCount = 0;
            meter.level = 0.25F;
            int losses = 0;
            int previous = ride.boostLevel;
            bool single = true;
            for (int frame = 0; frame < 4000 && ride.boostLevel > 1; frame++)
            {
                meter.Step(0.5F);
                if (ride.boostLevel != previous)
                {
                    single &= previous - ride.boostLevel == 1;
                    losses++;
                    previous = ride.boostLevel;
                }
            }
            table.Int("two thresholds passed", losses, 2);
            table.Bool("one level at a time", single, true);

            // A gained level fills with a factor growing by dt / 2 a frame and tints while filling.
            ride.boostLevel = meter.lastCount + 1;
            meter.Step(1F / 60F);
            float first = meter.level;
            table.Bool("rising", meter.rising, true);
            table.Same("the factor grew by 1/120", meter.riseTimer, 1F / 60F * 0.5F);
            meter.Step(0.5F);
            table.Near("and by 0.25 in half a second more", meter.riseTimer, 1F / 120F + 0.25F, 1e-5F);
            table.Bool("filling on", meter.rising && meter.level > first, true);
            table.Same("the tint follows the level", meter.tintSlot.weight, meter.level);
            scene.Clear();
        }

        // The meter filled from 11 to 12 levels and drained for 16 s at frames of dt, the rider's warning
        // following it: the times the warning comes on, the first level is lost, the warning blinks and
        // goes off, then the meter's level at 5 s.
        private static float[] MeterRun(float dt)
        {
            RideScene scene = new RideScene();
            BoostMeter meter = scene.meter;
            RideController ride = scene.ride;
            Player player = scene.player;
            player.boostWarningEnabled = true;
            player.velocity = new Vector3(1F, 0F, 0F);
            ride.boostLevel = 12;
            meter.lastCount = 11;
            meter.level = 11F / 12F;
            meter.target = meter.level;
            float[] run = {-1F, -1F, -1F, -1F, -1F};
            int frames = Mathf.RoundToInt(16F / dt);
            for (int i = 1; i <= frames; i++)
            {
                meter.Step(dt);
                player.UpdateBoostWarning(dt);
                float t = i * dt;
                if (run[0] < 0F && player.boostWarningActive)
                    run[0] = t;
                if (run[1] < 0F && ride.boostLevel < 12)
                    run[1] = t;
                if (run[2] < 0F && player.boostWarningActive && player.blinkTimer != player.blinkHalfPeriod)
                    run[2] = t;
                if (run[3] < 0F && run[0] >= 0F && !player.boostWarningActive)
                    run[3] = t;
                if (i == Mathf.RoundToInt(5F / dt))
                    run[4] = meter.level;
            }
            scene.Clear();
            return run;
        }

        // The tint overlay's weight and the speed trail's width after 0.3 s of easing toward full.
        private static float[] ShownRun(float dt)
        {
            RideScene scene = new RideScene();
            TintOverlay overlay = scene.overlay;
            TintOverlay.TintSlot slot = overlay.Register(scene.Make("tinted"), 1);
            slot.color = Color.white;
            slot.weight = 1F;
            overlay.current.weight = 0F;
            SpeedTrail trail = scene.Add<SpeedTrail>("trail");
            trail.player = scene.player;
            scene.player.state = Player.PlayerState.Spinning;
            scene.player.ground.height = 10F;
            int frames = Mathf.RoundToInt(0.3F / dt);
            for (int i = 0; i < frames; i++)
            {
                overlay.Step(dt, true);
                trail.Step(dt);
            }
            float[] shown = {overlay.current.weight, trail.widthFactor};
            scene.Clear();
            return shown;
        }

        // A landing inside a frame's physics steps comes before that frame's spin: the spin in degrees
        // the rider lands on gap seconds after the last spin, that spin framesSinceSpin frames back.
        private static float SpinAtLanding(RideScene scene, float gap, int framesSinceSpin)
        {
            RideController ride = scene.ride;
            scene.Fly(Player.PlayerState.Spinning);
            scene.player.body.rotation = Quaternion.identity;
            ride.spinFrame = Time.frameCount - framesSinceSpin;
            ride.spinTime = 10F;
            ride.SpinToLanding(10F + gap);
            return scene.player.body.localEulerAngles.z;
        }

        private static void SpinLandings(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            float perFrame = 180F / 60F * RideController.SpinRate;
            // The landing's step so far into the frame, and the whole 1/60 s frames short frames had
            // spun through before it.
            object[][] gaps =
            {
                new object[] {"step 1 of a 1/30 s frame", 0.02F, 1}, new object[] {"a free frame's step at 0.03 s", 0.03F, 1},
                new object[] {"step 2 of a 0.05 s frame", 0.04F, 2}, new object[] {"step 3 of a 0.1 s frame", 0.06F, 3},
                new object[] {"step 5 of a 0.1 s frame", 0.1F, 5}, new object[] {"step 10 of a 0.2 s frame", 0.2F, 11},
            };
            foreach (object[] c in gaps)
                table.Near("landing at " + c[0] + " spins " + c[2] + " short frames first", SpinAtLanding(scene, (float)c[1], 1),
                           (int)c[2] * perFrame, 1e-3F);
            table.Same("a frame of 1/60 s lands on its angle bit for bit", SpinAtLanding(scene, 1F / 60F, 1), 0F);
            table.Same("no spin the frame before: none added", SpinAtLanding(scene, 0.1F, 2), 0F);
            scene.Fly(Player.PlayerState.Air);
            ride.spinFrame = Time.frameCount - 1;
            ride.SpinToLanding(ride.spinTime + 0.1F);
            table.Same("let go, flying: none added", player.body.localEulerAngles.z, 0F);

            // 60 degrees off at the frame's start, 13.5 spun by the step 0.1 s on: short frames land it
            // at 46.5, inside the tolerance.
            scene.Fly(Player.PlayerState.Spinning);
            player.body.rotation = Quaternion.Euler(0F, 0F, 300F);
            player.ReadBodyAngle();
            player.rideSurface.angle = 0F;
            ride.spinFrame = Time.frameCount - 1;
            ride.spinTime = Time.time - 0.1F;
            scene.landings.Clear();
            ride.Land();
            table.Bool("a spun landing at the end of a 0.1 s frame is good as at 1/60 s",
                       scene.landings.Count == 1 && scene.landings[0], true);
            scene.Clear();
        }

        // Long frames play as the 1/60 s frames of the same time: an event can only show at the end of
        // the frame it falls in, so its time may be up to one long frame later.
        public static void LongFrames(CheckTable table)
        {
            float[] reference = MeterRun(1F / 60F);
            table.Bool("at 1/60 s the warning comes on, a level is lost, the warning blinks and goes off in order",
                       reference[0] > 0F && reference[0] < reference[1] && reference[1] < reference[2] &&
                           reference[2] < reference[3], true);
            string[] events = {"the warning comes on", "the first level is lost", "the warning blinks",
                               "the warning goes off"};
            float[] shownReference = ShownRun(1F / 60F);
            foreach (float dt in new[] {0.1F, 0.05F, 1F / 30F, 1F / 120F})
            {
                float[] run = MeterRun(dt);
                float early = dt < 1F / 60F ? 1F / 60F : 0F;
                for (int e = 0; e < events.Length; e++)
                    table.Bool("at " + dt + " s a frame " + events[e] + " within a frame of " +
                                   reference[e] + " s (" + run[e] + ")",
                               run[e] >= reference[e] - early - 1e-4F && run[e] <= reference[e] + dt + 1e-4F, true);
                table.Near("at " + dt + " s a frame the meter's level at 5 s", run[4], reference[4], 1e-4F);
                float[] shown = ShownRun(dt);
                // A frame shorter than 1/60 s eases by rate x dt, a hair short of the exact curve.
                float near = dt < 1F / 60F ? 5e-3F : 1e-4F;
                table.Near("at " + dt + " s a frame the tint's weight after 0.3 s", shown[0], shownReference[0], near);
                table.Near("at " + dt + " s a frame the trail's width after 0.3 s", shown[1], shownReference[1], near);
            }
            SpinLandings(table);
        }

        public static void Flips(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            ride.groundBelow.height = 10F;
            object[][] cases =
            {
                new object[] {"200, 190, 170, 80", new[] {200F, 190F, 170F, 80F}, 1},
                new object[] {"190, 170 twice without 70..90", new[] {190F, 170F, 190F, 170F}, 1},
                new object[] {"two whole turns", new[] {190F, 170F, 80F, 190F, 170F, 80F}, 2},
                new object[] {"past 180 backwards", new[] {170F, 190F, 210F}, 0},
                // Frames of a third of a second spin 54 degrees, past a whole window between two of them.
                new object[] {"54 degrees a frame", new[] {324F, 270F, 216F, 162F, 108F, 54F, 0F}, 1},
                new object[] {"two turns in 120 degree frames", new[] {240F, 120F, 0F, 240F, 120F, 0F}, 2},
                new object[] {"a turn back before 180", new[] {230F, 190F, 230F, 270F}, 0},
            };
            foreach (object[] c in cases)
            {
                ride.ResetFlips();
                foreach (float angle in (float[])c[1])
                    ride.DetectFlip(angle);
                table.Int((string)c[0], ride.flipCount, (int)c[2]);
            }

            ride.ResetFlips();
            scene.collected.Clear();
            int before = scene.tracker.run.countE;
            for (int i = 0; i < 6; i++)
                foreach (float angle in new[] {190F, 170F, 80F})
                    ride.DetectFlip(angle);
            string[] expected =
            {
                RideController.SingleFlipKey, RideController.DoubleFlipKey, RideController.TripleFlipKey,
                RideController.QuadrupleFlipKey, RideController.SingleFlipKey, RideController.SingleFlipKey
            };
            table.Int("six flips report six keys", scene.collected.Count, 6);
            for (int i = 0; i < expected.Length && i < scene.collected.Count; i++)
                table.Equal("flip " + (i + 1) + " key", scene.collected[i], expected[i]);
            table.Int("each counts in the run", scene.tracker.run.countE - before, 6);
            ride.ResetFlips();
            ride.groundBelow.height = 7F;
            table.Equal("a first flip at most 7 up is low", ride.FlipKey(1), RideController.LowFlipKey);
            scene.Clear();
        }

        public static void Landings(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            object[][] angles =
            {
                new object[] {0F, 50F, false}, new object[] {0F, 49.9F, true}, new object[] {0F, -50F, false},
                new object[] {40F, 350F, false}, new object[] {30F, 350F, true}, new object[] {180F, 0F, false},
            };
            foreach (object[] c in angles)
            {
                player.bodyAngle = (float)c[1];
                table.Bool("surface " + c[0] + ", body " + c[1], ride.IsLandingGood((float)c[0]), (bool)c[2]);
            }

            // A bad landing of the variant: riding again, no crash, the chain cancelled.
            scene.level.CollectPickup("coin", true);
            scene.Fly(Player.PlayerState.Air);
            player.variantFlag = true;
            player.bodyAngle = 90F;
            player.rideSurface.angle = 0F;
            ride.Land();
            table.Equal("the variant lands badly, riding", player.state, Player.PlayerState.Riding);
            table.Int("the chain is gone", scene.level.chainValue, 0);
            table.Int("its count set to 1", scene.level.chainCount, 1);
            table.Int("one landing reported", scene.landings.Count, 1);
            table.Bool("as failed", scene.landings.Count == 1 && !scene.landings[0], true);
            table.Bool("the run goes on", scene.game.state == GameState.Playing, true);

            // A good landing after two flips banks the chain (two pickups on the count of 1 the bad
            // landing left: multiplier 3) into boost levels and pushes the pursuer back as far.
            player.variantFlag = false;
            scene.level.CollectPickup("coin", true);
            scene.level.CollectPickup("coin", true);
            int pushed = 0;
            Player.PushBackHandler push = units => pushed += units;
            Player.PushBack += push;
            ride.boostLevel = 0;
            scene.Fly(Player.PlayerState.Air);
            player.bodyAngle = 10F;
            ride.flipCount = 2;
            int sampled = scene.tracker.run.sampledCounter;
            ride.Land();
            Player.PushBack -= push;
            table.Int("the banked multiplier becomes boost levels", ride.boostLevel, 3);
            table.Int("and pushes back as far", pushed, 3);
            table.Near("the boost lasts the item's range at intensity (3 - 1) / 9", ride.boostTimer, 2F * (2F / 9F), 1e-6F);
            table.Equal("a good landing rides on", player.state, Player.PlayerState.Riding);
            table.Bool("reported as good", scene.landings.Count == 2 && scene.landings[1], true);
            table.Int("flips counted in the run", scene.tracker.run.sampledCounter - sampled, 2);
            table.Int("and one flipped landing in the profile", scene.profile.Stat17, 1);
            table.Int("the flip count starts again", ride.flipCount, 0);

            // A bad landing without the variant crashes and ends the run.
            scene.Fly(Player.PlayerState.Spinning);
            player.bodyAngle = 120F;
            ride.Land();
            table.Equal("a crash stops the character", player.state, Player.PlayerState.Waiting);
            table.Bool("and ends the run", scene.game.state == GameState.RunOver, true);
            table.Int("a crash landing in the profile", scene.profile.Stat24, 1);
            table.Int("and in the run", scene.tracker.run.crashCount, 1);

            // The longest jump, in whole units.
            float[,] jumps = {{12.9F, 12F}, {5F, 12F}, {-30F, 12F}, {20.5F, 20F}};
            for (int i = 0; i < jumps.GetLength(0); i++)
            {
                ride.RecordJump(jumps[i, 0]);
                table.Int("a jump of " + jumps[i, 0] + " leaves the record at " + jumps[i, 1], scene.profile.Stat23,
                          (int)jumps[i, 1]);
            }
            ride.launchPoint = new Vector3(10F, 3F, 0F);
            player.transform.position = new Vector3(32.9F, 0F, 0F);
            scene.Fly(Player.PlayerState.Air);
            player.bodyAngle = 0F;
            ride.Land();
            table.Int("a landing measures from the launch point", scene.profile.Stat23, 22);
            player.transform.position = new Vector3(200F, 0F, 0F);
            scene.Fly(Player.PlayerState.Air);
            ride.Land();
            table.Int("a second landing without a launch records nothing", scene.profile.Stat23, 22);

            // A rider put back by a respawn comes down already riding (its body still dynamic):
            // landing puts it on the ground, so the next surface step follows the ground.
            scene.Fly(Player.PlayerState.Riding);
            ride.Land();
            table.Bool("a respawned rider lands onto the ground", scene.rigidBody.isKinematic, true);
            table.Equal("and rides on", player.state, Player.PlayerState.Riding);
            scene.Clear();
        }

        public static void Jumps(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            scene.rigidBody.isKinematic = true;
            player.state = Player.PlayerState.Waiting;
            ride.OnPress();
            scene.FinishRoutine();
            System.Collections.IEnumerator launch = ride.lastRoutine;
            table.Equal("into the air", player.state, Player.PlayerState.Air);
            table.Bool("jumped", ride.jumped, true);
            table.Int("a launch counts in the run", scene.tracker.run.counter11, 1);
            table.Int("and in the profile", scene.profile.Stat31, 1);
            ride.OnPress();
            table.Bool("a press while flying does nothing", ride.lastRoutine == launch, true);

            // The release of the jumping press arms; the second short tap double-jumps; a third does nothing.
            scene.item.CanDoubleJump = true;
            ride.sinceJump = 0.3F;
            ride.OnRelease();
            table.Bool("the first release arms", ride.doubleJumpArmed && !ride.doubleJumped, true);
            ride.UpdateHold(true, 0.1F);
            ride.OnRelease();
            table.Bool("a short second tap double-jumps", ride.doubleJumped, true);
            System.Collections.IEnumerator second = ride.lastRoutine;
            scene.FinishRoutine();
            table.Int("a second launch counted", scene.tracker.run.counter11, 2);
            ride.UpdateHold(true, 0.1F);
            ride.OnRelease();
            table.Bool("a third tap does nothing", ride.lastRoutine == second, true);

            // The tap length and the time since the jump.
            object[][] taps =
            {
                new object[] {0.2F, 0.5F, GameState.Playing, true}, new object[] {0.21F, 0.5F, GameState.Playing, false},
                new object[] {0.1F, 1F, GameState.Playing, true}, new object[] {0.1F, 1.01F, GameState.Playing, false},
                new object[] {0.1F, 0.5F, GameState.Paused, false},
            };
            foreach (object[] c in taps)
            {
                ride.jumped = true;
                ride.doubleJumpArmed = true;
                ride.doubleJumped = false;
                scene.Fly(Player.PlayerState.Spinning);
                scene.game.state = (GameState)c[2];
                ride.holdTime = (float)c[0];
                ride.sinceJump = (float)c[1];
                ride.OnRelease();
                table.Bool("tap " + c[0] + " s, " + c[1] + " s after the jump, in " + c[2], ride.doubleJumped, (bool)c[3]);
                table.Same("the release clears the hold time", ride.holdTime, 0F);
            }
            scene.game.state = GameState.Playing;

            // Holding in the air spins the body at 180 × 0.9 degrees a second and switches the drag.
            scene.Fly(Player.PlayerState.Air);
            ride.airControlReady = true;
            player.body.rotation = Quaternion.identity;
            ride.UpdateHold(true, 0.5F);
            table.Equal("held: spinning", player.state, Player.PlayerState.Spinning);
            table.Near("81 degrees after half a second", player.body.localEulerAngles.z, 81F, 1e-3F);
            ride.UpdateHold(false, 0.1F);
            table.Equal("let go: flying", player.state, Player.PlayerState.Air);
            scene.Clear();
        }

        public static void PlayerFrames(CheckTable table)
        {
            RideScene scene = new RideScene();
            Player player = scene.player;
            player.boostWarningEnabled = true;
            scene.meter.level = 1F;
            player.UpdateBoostWarning(0.1F);
            table.Bool("a full meter turns the warning on", player.boostWarningActive, true);
            scene.meter.level = 0.6F;
            float[] blink = new float[5];
            for (int i = 0; i < blink.Length; i++)
            {
                player.UpdateBoostWarning(0.25F);
                blink[i] = player.blinkLevel;
            }
            table.Same("blinking: a quarter second in", blink[0], 0.5F);
            table.Same("half a second: dark", blink[1], 0F);
            table.Same("one second: full", blink[3], 1F);
            table.Same("one second later it repeats", blink[4], blink[0]);
            scene.meter.level = 0.5F;
            player.velocity = new Vector3(-1F, 0F, 0F);
            player.UpdateBoostWarning(0.1F);
            table.Bool("at 0.5 moving left it stays on", player.boostWarningActive, true);
            player.velocity = new Vector3(1F, 0F, 0F);
            player.chainFlag = true;
            player.controlMode = 1;
            player.UpdateBoostWarning(0.1F);
            table.Bool("moving right it turns off", player.boostWarningActive, false);
            table.Bool("and clears the chain flag", player.chainFlag, false);
            table.Int("in control mode 0", player.controlMode, 0);
            scene.meter.level = 1F;
            player.UpdateBoostWarning(0.1F);
            scene.game.state = GameState.Paused;
            player.Step(0.1F);
            table.Bool("leaving the play clears the warning", player.boostWarningActive, false);
            table.Same("and its tint", player.ownTintSlot.weight, 0F);
            table.Same("the blink level still reaches the overlay", scene.overlay.pulse, player.blinkLevel);
            scene.game.state = GameState.Playing;

            // A pit: leaving it reports its key once, never while carried by a respawn.
            GameWorld.track = new KeypointTrack(Vector2.zero);
            GameWorld.track.CutBack(0);
            Keypoint flat = new Keypoint {size = new Vector2(10F, 0F), stepScale = 1F};
            Keypoint pit = new Keypoint {size = new Vector2(10F, 0F), stepScale = 1F, isPit = true};
            Keypoint after = flat;
            GameWorld.track.Append(ref flat);
            GameWorld.track.Append(ref pit);
            GameWorld.track.Append(ref after);
            foreach (Player.PlayerState state in new[] {Player.PlayerState.Respawning, Player.PlayerState.Air})
            {
                scene.collected.Clear();
                player.state = state;
                player.leftPit = false;
                player.wasOverPit = false;
                float[] xs = {5F, 15F, 16F, 25F, 26F};
                foreach (float x in xs)
                {
                    player.ground.point = new Vector2(x, 0F);
                    player.Step(0.02F);
                }
                table.Int("state " + state + ": pit-cleared keys", scene.Count(Player.PitClearedKey), state == Player.PlayerState.Respawning ? 0 : 1);
                table.Bool("state " + state + ": a pit was left", player.leftPit, state != Player.PlayerState.Respawning);
            }
            player.ground.point = new Vector2(15F, 0F);
            player.ground.height = 2F;
            player.Step(0.02F);
            table.Same("over the pit the height counts the ground's depth", player.effectiveHeight, -48F);

            // Contact status: the variant never rests on the ground; on a rail it does not matter.
            scene.rigidBody.isKinematic = true;
            player.ground.point = new Vector2(5F, 0F);
            var status = new[]
            {
                new {variant = false, state = Player.PlayerState.Riding, contact = 1},
                new {variant = true, state = Player.PlayerState.Riding, contact = 0},
                new {variant = false, state = Player.PlayerState.Rail, contact = 3},
                new {variant = true, state = Player.PlayerState.Rail, contact = 3},
                new {variant = false, state = Player.PlayerState.Air, contact = 0},
            };
            foreach (var c in status)
            {
                player.variantFlag = c.variant;
                player.state = c.state;
                player.UpdateContactStatus();
                table.Int("variant " + (c.variant ? 1 : 0) + ", state " + c.state, player.contactStatus, c.contact);
            }
            player.variantFlag = false;
            SpanMarker.activeCount = 1;
            SpanMarker.span = new Vector2(-1F, 1F);
            player.state = Player.PlayerState.Riding;
            player.transform.position = Vector3.zero;
            player.UpdateContactStatus();
            table.Int("resting inside the start zone", player.contactStatus, 2);
            scene.ride.onTargetSurface = true;
            player.UpdateContactStatus();
            table.Int("a target surface ignores the zone", player.contactStatus, 1);
            scene.ride.onTargetSurface = false;
            SpanMarker.activeCount = 0;
            scene.rigidBody.isKinematic = false;
            player.UpdateContactStatus();
            table.Int("a dynamic body has no contact", player.contactStatus, 0);

            // Flight is left only while moving right.
            player.controlMode = 1;
            player.velocity = new Vector3(-1F, 0F, 0F);
            player.ToggleControlMode();
            table.Int("moving left keeps flying", player.controlMode, 1);
            player.velocity = Vector3.zero;
            player.ToggleControlMode();
            table.Int("standing keeps flying", player.controlMode, 1);
            player.controlMode = 0;

            // The detachable part leaves from the character with the spin ten times over.
            GameObject part = scene.Make("part");
            part.transform.position = new Vector3(0F, 0F, 7F);
            part.SetActive(false);
            player.detachable = part;
            player.detachableTransform = part.transform;
            player.position = new Vector3(3F, 4F, 0F);
            player.LaunchDetachable(Vector3.zero, -40F, true, new Vector3(0F, -1F, 0F));
            table.Same("thrown from one unit below, keeping its depth", part.transform.position, new Vector3(3F, 3F, 7F));
            table.Bool("and shown", part.activeSelf, true);

            // The flash: the item's shortest duration and alpha 0.5 for t = 0, an invisible overlay lifted.
            player.flashQuad = scene.Add<SpriteQuad>("flash");
            player.flashQuad.set_alpha(0F);
            player.Flash(0F);
            table.Same("flash time", player.flashTimer, 0.8F);
            table.Same("flash alpha", player.flashAlpha, 0.5F);
            table.Same("the overlay is lifted", player.flashQuad.colour.a, 0.1F);
            player.Flash(1F);
            table.Same("a full flash lasts 2 s", player.flashTimer, 2F);
            table.Same("toward 0.8", player.flashAlpha, 0.8F);
            // In the air the flash fades by time: one frame of 0.1 s as six of 1/60 s.
            player.state = Player.PlayerState.Air;
            player.flashQuad.set_alpha(0.6F);
            for (int i = 0; i < 6; i++)
                player.Step(1F / 60F);
            float sixFrames = player.flashQuad.colour.a;
            player.flashQuad.set_alpha(0.6F);
            player.Step(0.1F);
            table.Bool("the flash is still fading", 0.1F < sixFrames && sixFrames < 0.5F, true);
            table.Near("a long frame fades it as the short ones", player.flashQuad.colour.a, sixFrames, 1e-4F);

            // The tilt: six samples of a constant acceleration give clamp(a + 1, ±40) / 80, on the sixth only.
            player.verticalAcceleration = 3F;
            player.targetTilt = 0F;
            player.sampleIndex = 0;
            for (int i = 0; i < 5; i++)
                player.SampleTilt();
            table.Same("five samples leave the target", player.targetTilt, 0F);
            player.SampleTilt();
            table.Same("the sixth sets it", player.targetTilt, 4F / 80F);
            player.verticalAcceleration = 500F;
            for (int i = 0; i < 6; i++)
                player.SampleTilt();
            table.Same("clamped", player.targetTilt, 0.5F);

            // Motion: a kinematic step measures its velocity; a zero step keeps the last good one.
            scene.rigidBody.isKinematic = true;
            player.transform.position = Vector3.zero;
            player.TrackMotion(0.1F);
            player.transform.position = new Vector3(4F, 3F, 0F);
            player.TrackMotion(0.1F);
            table.Same("velocity from the step", player.velocity, new Vector3(40F, 30F, 0F));
            table.Same("speed", player.speed, 50F);
            table.Near("normalized in the item's range", player.normalizedSpeed, 0.75F, 1e-6F);
            player.transform.position = new Vector3(5F, 3F, 0F);
            player.TrackMotion(0F);
            table.Same("a zero time step keeps the last good velocity", player.velocity, new Vector3(40F, 30F, 0F));

            // The tilt eases by time: a move over a frame of five physics steps, seen by one step,
            // eases it as five steps with a move each do.
            float step = Time.fixedDeltaTime;
            player.tilt = 0F;
            player.targetTilt = 0.5F;
            for (int i = 1; i <= 5; i++)
            {
                player.transform.position = new Vector3(5F + i, 3F, 0F);
                player.TrackMotion(step);
            }
            float fiveSteps = player.tilt;
            player.tilt = 0F;
            player.transform.position = new Vector3(20F, 3F, 0F);
            player.TrackMotion(5F * step);
            table.Bool("the tilt is still easing", 0F < fiveSteps && fiveSteps < 0.45F, true);
            table.Near("one frame of five steps eases it as five steps", player.tilt, fiveSteps, 1e-4F);
            scene.Clear();
        }

        public static void Surface(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            GroundSample flat = new GroundSample
            {
                hit = true, point = new Vector2(5F, 0F), normal = new Vector2(0F, 1F), tangent = new Vector2(1F, 0F)
            };
            Vector3 current = new Vector3(5F, 1F, 0F);
            table.Same("a target on the current point stays put", ride.StepAlongSurface(current, flat, 0F, 1F), current);
            GroundSample behind = flat;
            behind.point = new Vector2(4F, 0F);
            table.Near("a surface point behind follows the tangent", ride.StepAlongSurface(current, behind, 0.5F, 1F),
                       new Vector3(5.5F, 1F, 0F), 1e-5F);
            GroundSample below = flat;
            below.point = new Vector2(6F, -1F);
            Vector3 down = ride.StepAlongSurface(current, below, 0.5F, 1F);
            table.Near("a lower point ahead is aimed at", down,
                       current + (new Vector3(6F, 0F, 0F) - current).normalized * 0.5F, 1e-5F);
            GroundSample up = flat;
            up.point = new Vector2(6F, 1F);
            up.tangent = new Vector2(0.6F, 0.8F);
            up.normal = new Vector2(-0.8F, 0.6F);
            Vector3 climb = ride.StepAlongSurface(current, up, 0.5F, 1F);
            Vector3 aim = new Vector3(5.2F, 1.6F, 0F) + new Vector3(0.6F, 0.8F, 0F) * 3F;
            table.Near("uphill aims 3 units further along", climb, current + (aim - current).normalized * 0.5F, 1e-5F);
            table.Near("every step is the whole step", (climb - current).length, 0.5F, 1e-5F);

            // Take-off: more slope change than 15 degrees at rest (5 at full speed) detaches.
            player.rideSurface.angle = 0F;
            object[][] takeOff =
            {
                new object[] {0F, 14F, false, false}, new object[] {0F, 16F, false, true}, new object[] {1F, 6F, false, true},
                new object[] {1F, 4F, false, false}, new object[] {0F, 8F, true, true}, new object[] {1F, 3.5F, true, true},
                new object[] {0F, -20F, false, false},
            };
            foreach (object[] c in takeOff)
            {
                player.normalizedSpeed = (float)c[0];
                player.variantFlag = (bool)c[2];
                table.Bool("speed " + c[0] + ", change " + c[1] + (player.variantFlag ? ", variant" : ""),
                           ride.CanTakeOff((float)c[1]), (bool)c[3]);
            }
            player.variantFlag = false;

            // The grind: exactly 60 ground does not award, more awards once and starts again.
            RideSegment rail = scene.Add<RideSegment>("rail");
            rail.leftEdge = new Vector3(0F, 0F, 0F);
            rail.rightEdge = new Vector3(1000F, 0F, 0F);
            rail.width = 1000F;
            ride.onRail = true;
            ride.surface.hitObject = rail.gameObject;
            player.state = Player.PlayerState.Rail;
            player.speed = 60F;
            ride.boostLevel = 0;
            ride.grindLength = 0F;
            ride.UpdateDepthRail(1F);
            table.Bool("the rail under the character is taken", ride.depthRail == rail, true);
            ride.UpdateDepthRail(1F);
            table.Same("60 ground", ride.grindLength, 60F);
            table.Int("exactly 60 does not award", ride.boostLevel, 0);
            ride.UpdateDepthRail(0.001F);
            table.Same("more awards and starts again", ride.grindLength, 0F);
            table.Int("one level", ride.boostLevel, 1);
            table.Int("the long-grind key once", scene.Count(RideController.LongGrindKey), 1);
            table.Bool("riding the segment", rail.riding, true);
            player.transform.position = new Vector3(1001F, 0F, 0F);
            ride.UpdateDepthRail(0.1F);
            table.Bool("passing its end lets it go", ride.depthRail == null && !rail.riding, true);
            scene.Clear();
        }

        // Leaving a rail in the air after a short grind reports once; a rail without width is
        // reported once and keeps the body's depth a number.
        public static void RailEnds(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            float[] grinds = {3F, 0F, 4F, 4.5F};
            foreach (float grind in grinds)
            {
                scene.collected.Clear();
                scene.Fly(Player.PlayerState.Air);
                ride.onRail = true;
                ride.grindLength = grind;
                ride.landingGuard = 1F;
                ride.Step(0.02F);
                ride.Step(0.02F);
                table.Int("a grind of " + grind + " reports the short-grind key",
                          scene.Count(RideController.ShortGrindKey), grind > 0F && grind <= 4F ? 1 : 0);
                table.Bool("and leaves the rail", ride.onRail, false);
            }

            RideSegment flat = scene.Add<RideSegment>("flat segment");
            flat.rightEdge = new Vector3(100F, 0F, 3F);
            flat.leftEdge = new Vector3(100F, 0F, 1F);
            flat.width = 0F;
            scene.rigidBody.isKinematic = true;
            player.state = Player.PlayerState.Rail;
            ride.onRail = true;
            ride.depthRail = null;
            ride.surface.hitObject = flat.gameObject;
            player.transform.position = new Vector3(100F, 0F, 0F);
            ride.UpdateDepthRail(0.02F);
            table.Bool("the segment is taken", ride.depthRail == flat, true);
            for (int i = 0; i < 3; i++)
            {
                ride.depthRail = null;
                ride.UpdateDepthRail(0.02F);
                ride.FollowRailDepth(0.02F);
            }
            Vector3 at = player.body.localPosition;
            table.Bool("the body's depth stays a number", !float.IsNaN(at.z) && !float.IsInfinity(at.z), true);
            table.Same("and flat", at.z, 0F);
            scene.Clear();
        }
    
        private static Collider2D Trigger(RideScene scene, string tag, Vector3 at)
        {
            BoxCollider2D trigger = scene.Add<BoxCollider2D>(tag);
            trigger.isTrigger = true;
            trigger.gameObject.tag = tag;
            trigger.transform.position = at;
            return trigger;
        }

        // The trigger contacts: obstacles bounce, break or crash the character; a pit spends a shield
        // or ends the run; a deadly object crashes it.
        public static void Contacts(CheckTable table)
        {
            RideScene scene = new RideScene();
            RideController ride = scene.ride;
            Player player = scene.player;
            GameCamera camera = scene.Add<GameCamera>("camera");
            camera.anchor = scene.Make("anchor").transform;
            GameCamera.Instance = camera;
            HintText hints = scene.Add<HintText>("hints");
            HintText.Instance = hints;

            Collider2D obstacle = Trigger(scene, RideController.ObstacleTag, Vector3.zero);
            BreakableProp prop = obstacle.gameObject.AddComponentOfType<BreakableProp>();
            prop.canHit = true;
            prop.canBreak = true;
            prop.canTouch = true;
            prop.hintText = "hint_prop";
            scene.Fly(Player.PlayerState.Air);
            ride.landingGuard = 0F;
            ride.HandleTrigger(obstacle);
            table.Int("in the air a bouncy obstacle bounces", prop.hits, 1);
            table.Int("counted", ride.bounceCount, 1);
            table.Same("and guards the landing", ride.landingGuard, 0.2F);
            player.flashVisible = true;
            ride.HandleTrigger(obstacle);
            table.Int("inside the guard it does not bounce again", prop.hits, 1);
            table.Int("a boosted character breaks it instead", prop.breaks, 1);
            table.Int("with a small shake", camera.shakes, 1);
            player.flashVisible = false;
            player.state = Player.PlayerState.Riding;
            scene.rigidBody.isKinematic = true;
            ride.HandleTrigger(obstacle);
            table.Int("riding into a harmful obstacle touches it", prop.touches, 1);
            table.Bool("and ends the run", scene.game.state == GameState.RunOver, true);
            table.Equal("with its hint", hints.lastHint, "hint_prop");
            table.Int("the crash shakes the camera", camera.shakes, 2);
            scene.FinishRoutine();
            table.Equal("and throws the character after the physics step", player.state, Player.PlayerState.Crashed);
            scene.game.state = GameState.Playing;

            // A prop without its component is ignored, the pit camera included.
            Collider2D bare = Trigger(scene, RideController.ObstacleTag, Vector3.zero);
            int shakes = camera.shakes;
            ride.HandleTrigger(bare);
            table.Int("an obstacle without its component is ignored", camera.shakes, shakes);

            // Pits over the keypoint track: the shield is spent once; without one the run ends.
            GameWorld.track = new KeypointTrack(new Vector2(0F, 1F));
            GameWorld.track.CutBack(0);
            Keypoint pitKey = new Keypoint {size = new Vector2(20F, 0F), stepScale = 1F, isPit = true};
            Keypoint after = new Keypoint {size = new Vector2(20F, 0F), stepScale = 1F};
            GameWorld.track.Append(ref pitKey);
            GameWorld.track.Append(ref after);
            scene.item.Shields = 1;
            player.transform.position = new Vector3(10F, -5F, 0F);
            scene.Fly(Player.PlayerState.Air);
            Collider2D pit = Trigger(scene, RideController.PitTag, new Vector3(10F, -20F, 0F));
            ride.HandleTrigger(pit);
            table.Int("a pit spends the shield", RideController.Shields, 0);
            table.Bool("the run goes on", scene.game.state == GameState.Playing, true);
            table.Bool("the pit fires once", pit.enabled, false);
            table.Int("a fall into a pit counts in the run", scene.tracker.run.counter50, 1);
            table.Int("and in the profile", scene.profile.Stat67, 1);
            table.Same("the camera watches from 30 above the pit", camera.anchor.position, new Vector3(10F, 10F, 0F));
            table.Int("with a transition", camera.transitions, 1);
            player.respawning = false;
            Collider2D second = Trigger(scene, RideController.PitTag, new Vector3(10F, -20F, 0F));
            ride.HandleTrigger(second);
            table.Int("no shield goes below 0", RideController.Shields, 0);
            table.Bool("without a shield the run ends", scene.game.state == GameState.RunOver, true);
            table.Equal("with the pit hint", hints.lastHint, RideController.PitHint);
            scene.game.state = GameState.Playing;
            ride.onRail = true;
            Collider2D railPit = Trigger(scene, RideController.PitTag, Vector3.zero);
            ride.HandleTrigger(railPit);
            table.Bool("on a rail a pit is passed over", railPit.enabled && scene.game.state == GameState.Playing, true);
            ride.onRail = false;

            Collider2D deadly = Trigger(scene, RideController.DeadlyTag, Vector3.zero);
            scene.Fly(Player.PlayerState.Air);
            ride.HandleTrigger(deadly);
            table.Bool("a deadly object ends the run", scene.game.state == GameState.RunOver, true);
            table.Equal("with its hint", hints.lastHint, RideController.DeadlyHint);
            GameCamera.Instance = null;
            HintText.Instance = null;
            scene.Clear();
        }
    }
}
