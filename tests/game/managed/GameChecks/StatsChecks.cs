using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The run tracker, level controller and slot registry of one check group, gone afterwards.
    internal sealed class StatsScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public RunTracker tracker;
        public LevelController level;
        public StatProfile profile = new StatProfile();

        public T Add<T>(string name) where T : Component
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder.AddComponentOfType<T>();
        }

        public StatsScene()
        {
            tracker = Add<RunTracker>("tracker");
            tracker.profile = profile;
            level = Add<LevelController>("level");
        }

        public void Clear()
        {
            foreach (GameObject holder in made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
        }
    }

    public static class StatsChecks
    {
        private static StatRef Ref(int scope, int kind)
        {
            StatRef reference = new StatRef();
            reference.scope = scope;
            reference.kind = kind;
            return reference;
        }

        public static void StatRefs(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            RunStats run = scene.tracker.run;
            Ref(0, 3).AddToCounters(5);
            table.Bool("kind 3 counts the run's countA and the own Currency", run.countA == 5 &&
                                                                           scene.profile.ownCurrency == 5, true);
            Ref(0, 5).AddToCounters(2);
            table.Bool("kind 5 changes only the run side", scene.level.chainCount == 2 &&
                                                          Ref(1, 5).Current == 0, true);
            Ref(1, 43).AddToCounters(3);
            table.Bool("kind 43 changes only the profile", scene.profile.ownStat20 == 3 && Ref(0, 43).Current == 0, true);
            table.Int("scope 2 reads 0", Ref(2, 3).Current, 0);
            table.Int("the profile reads combined", Ref(1, 3).Current, 5);

            StatRef coins = Ref(0, 3).TakeSnapshot();
            Ref(0, 3).AddToCounters(4);
            table.Int("TakeDelta gives the change", coins.TakeDelta(), 4);
            table.Int("and then 0", coins.TakeDelta(), 0);
            table.Bool("HasChanged without a change", coins.HasChanged(), false);

            MissionBoard board = scene.Add<MissionBoard>("board");
            board.currentCount = 6;
            StatRef missions = Ref(1, 35);
            missions.SetProfileOwn(9);
            table.Int("kind 35 reads the mission board and ignores writes", missions.Current, 6);
            run.time = 2.9F;
            table.Int("run time reads truncated", Ref(0, 26).Current, 2);
            Ref(0, 26).SetRun(7);
            table.Same("and is written as a float", run.time, 7F);
            run.countsA = new int[3];
            StatRef zone = Ref(0, 28);
            zone.index1 = 2;
            zone.AddToCounters(1);
            table.Bool("kind 28 counts its element and Stat37", run.countsA[2] == 1 && scene.profile.ownStat37 == 1,
                       true);
            run.counter12 = 2;
            run.counter17 = 3;
            table.Int("kind 37 adds kinds 12 and 17", Ref(0, 37).Current, 5);
            Ref(0, 7).SetBoth(8);
            table.Bool("SetBoth writes both sides", run.counter07 == 8 && scene.profile.ownStat27 == 8, true);
            table.Int("an unknown kind reads 0", Ref(0, 56).Current, 0);
            scene.Clear();
        }

        public static void Chains(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            LevelController level = scene.level;
            PickupDefinition coin = new PickupDefinition {key = "coin", kind = 0, value = 10};
            PickupDefinition gem = new PickupDefinition {key = "gem", kind = 1, value = 50};
            level.pickups = new[] {coin, gem, coin};
            level.chainSounds = new[] {"s0", "s1", "s2", "s3"};
            level.pickupSound = "plain";
            level.bankSoundLow = "low";
            level.bankSoundHigh = "high";

            GameDirector director = scene.Add<GameDirector>("director");
            AudioObject sound = scene.Add<AudioSource>("sound").gameObject.AddComponentOfType<AudioObject>();
            string played = null;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                played = id;
                sound.pitch = 1F;
                return sound;
            };
            int lastIndex = -2;
            LevelController.PickupHandler onPickup = index => lastIndex = index;
            string lastChain = null;
            LevelController.ChainHandler onChain = (banked, multiplier, total) =>
                lastChain = banked + " " + multiplier + " " + total;
            LevelController.PickupCollected += onPickup;
            LevelController.ChainChanged += onChain;

            string[] expected = {"s1 1", "s2 1", "s3 1", "s0 2", "s1 2"};
            for (int i = 0; i < expected.Length; i++)
            {
                level.CollectPickup("coin", true);
                table.Equal("counted pickup " + (i + 1), played + " " + sound.pitch, expected[i]);
            }
            table.Int("a definition listed twice reports the later index", lastIndex, 2);
            table.Int("the chain holds its value", level.chainValue, 50);
            table.Int("banked at the chain length", level.BankChain(), 5);
            table.Equal("and announced", lastChain, "True 5 250");
            table.Equal("with the high bank sound", played, "high");
            table.Bool("the run and the profile keep the bests", scene.tracker.run.bestChainTotal == 250 &&
                       scene.tracker.run.bestMultiplier == 5 && scene.profile.Stat41 == 250 &&
                       scene.profile.Stat42 == 5, true);

            level.chainValue = 30;
            level.chainCount = 0;
            table.Int("a chain of count 0 banks at 1", level.BankChain(), 1);
            table.Int("and scores its value", level.score, 280);
            table.Int("an empty chain banks 0", level.BankChain(), 0);
            table.Equal("and still announces", lastChain, "True 0 0");
            level.CancelChain();
            table.Equal("a cancel announces", lastChain, "False 0 0");

            level.CollectPickup("gem", true);
            table.Int("a direct pickup scores at once", level.score, 330);
            table.Int("and reports its index", lastIndex, 1);
            Player player = scene.Add<Player>("player");
            player.state = Player.PlayerState.Riding;
            player.chainFlag = true;
            level.CollectPickup("coin", false);
            table.Bool("uncounted while riding: straight to the score with the plain sound",
                       level.score == 340 && level.chainValue == 0 && played == "plain", true);
            table.Bool("the player's chain flag is cleared", player.chainFlag, false);
            table.Bool("an unknown key gives none", level.CollectPickup("nothing", true) == null, true);

            // Scene data without chain sounds: the pickup still counts and is announced.
            level.chainSounds = new string[0];
            lastIndex = -2;
            player.state = Player.PlayerState.Waiting;
            level.CollectPickup("coin", true);
            table.Bool("no chain sounds: counted and announced", level.chainValue == 10 && lastIndex == 2, true);
            level.CollectPickup("coin", true);

            LevelController.PickupCollected -= onPickup;
            LevelController.ChainChanged -= onChain;
            scene.Clear();
        }

        public static void Runs(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            RunStats run = scene.tracker.run;
            run.distance = 120;
            run.countA = 3;
            run.countB = 1;
            run.countD = 1;
            scene.level.score = 55;
            table.Int("ComputeScore", run.ComputeScore(), 2405);

            Player player = scene.Add<Player>("player");
            GameWorld world = scene.Add<GameWorld>("world");
            world.levelStartX = 2.5F;
            scene.tracker.ResetRun();
            run = scene.tracker.run;
            player.transform.position = new Vector3(-5F, -3.5F, 0F);
            scene.tracker.Sample();
            table.Int("left of the start: distance 0", run.distance, 0);
            table.Int("depth counts metres below 0", run.depth, 3);
            player.transform.position = new Vector3(12.7F, 1F, 0F);
            player.speed = 7.9F;
            scene.tracker.Sample();
            table.Int("whole units from the start", run.distance, 10);
            table.Int("the best speed", scene.profile.Stat21, 7);
            table.Same("time advances by the interval", run.time, 0.4F);

            ResultsScreen results = scene.Add<ResultsScreen>("results");
            RunResultBadge badge = scene.Add<RunResultBadge>("badge");
            ProfileStore store = scene.Add<ProfileStore>("store");
            scene.profile.BestScore = run.ComputeScore();
            results.newRecord = true;
            scene.tracker.CommitRun();
            table.Bool("a score equal to the best is no record", results.newRecord || badge.shown, false);
            table.Int("the run score is kept", scene.level.runScore, 65);
            table.Int("the distance total grows", scene.profile.Stat16, 10);
            table.Int("a save is asked for", store.saveRequests, 1);
            // The badge is loaded before the run: shown, it reads the run's counter as it stands then.
            UITextLabel badgeLabel = scene.Add<UITextLabel>("badge label");
            badge.label = badgeLabel;
            run.counter08 = 2;
            run.countC = 1;
            scene.tracker.CommitRun();
            table.Bool("a higher score is a record", results.newRecord && badge.shown &&
                                                    scene.profile.BestScore == 1065, true);
            table.Bool("the shown badge has the run's counter", (badgeLabel.text ?? "").EndsWith(" 2"), true);

            scene.tracker.StartSampling();
            scene.tracker.StartSampling();
            table.Bool("sampling", scene.tracker.sampling, true);
            scene.tracker.StopSampling();
            table.Bool("stopped", scene.tracker.sampling, false);
            scene.Clear();
        }

        public static void Slots(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            SlotRegistry registry = scene.Add<SlotRegistry>("slots");
            GameObject[] owners = new GameObject[21];
            for (int i = 0; i < owners.Length; i++)
                owners[i] = new GameObject("owner " + i);
            registry.AcquireFor(owners[0]).scale = 0.5F;
            registry.AcquireFor(owners[1]).scale = 0.2F;
            table.Same("the lowest scale", registry.CombinedScale(), 0.2F);
            registry.AcquireFor(owners[2]).scale = 1.5F;
            table.Same("a speed-up replaces it", registry.CombinedScale(), 1.5F);
            registry.AcquireFor(owners[3]).scale = 0.2F;
            table.Same("a slow-down after it leaves it", registry.CombinedScale(), 1.5F);
            table.Bool("the same owner gets the same slot",
                       registry.AcquireFor(owners[1]) == registry.slots[1], true);
            for (int i = 4; i < 20; i++)
                registry.AcquireFor(owners[i]);
            table.Bool("a 21st owner gets none", registry.AcquireFor(owners[20]) == null, true);

            registry.slots[2].scale = 1F;
            registry.slots[3].scale = 0F;
            Object.DestroyImmediate(owners[3]);
            Object.DestroyImmediate(owners[1]);
            table.Same("a slot left at 0 by a destroyed owner is freed", registry.CombinedScale(), 0.5F);
            table.Bool("and is free again", registry.slots[3].IsInUse() || registry.slots[3].scale != 1F, false);
            TimeScaleSlot fading = registry.slots[5];
            fading.StartTransition(0F, 1F, 1F);
            table.Same("a transition starts at 0.01 at least", fading.scale, 0.01F);
            Object.DestroyImmediate(owners[5]);
            table.Bool("and stays in use without its owner below 0.98", fading.IsInUse(), true);
            registry.ResetScales();
            table.Bool("reset scales", registry.slots[0].scale == 1F && registry.slots[0].target == 1F, true);
            foreach (GameObject owner in owners)
            {
                if (owner != null)
                    Object.DestroyImmediate(owner);
            }
            scene.Clear();
        }
    }
}
