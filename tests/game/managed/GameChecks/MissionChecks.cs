using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameChecks
{
    // A run with its tracker, level controller (pickups A, B, C and a group of B and C), player, board
    // and director; every singleton is let go at the end.
    internal sealed class MissionScene
    {
        public readonly StatsScene stats = new StatsScene();
        public readonly Player player;
        public readonly MissionBoard board;
        public readonly GameDirector director;
        public readonly List<string> sounds = new List<string>();

        public MissionScene()
        {
            stats.level.pickups = new[]
            {
                new PickupDefinition {key = "A"}, new PickupDefinition {key = "B"}, new PickupDefinition {key = "C"},
            };
            stats.level.groupMaskA = 6;
            stats.level.soundOn = false;
            player = stats.Add<Player>("player");
            Player.Instance = player;
            board = stats.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            director = stats.Add<GameDirector>("director");
            director.soundOn = true;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                sounds.Add(id + (parent != null ? " on " + parent.name : string.Empty));
                return null;
            };
            GameDirector.Instance = director;
        }

        public RunStats Run
        {
            get { return stats.tracker.run; }
        }

        public void Clear()
        {
            stats.Clear();
            Player.Instance = null;
            MissionBoard.Instance = null;
            GameDirector.Instance = null;
            TutorialController.Instance = null;
            DialogManager.Instance = null;
            PopupPool.Instance = null;
            GameStateController.Instance = null;
            PursuitDirector.Instance = null;
            GameCamera.Instance = null;
            GameWorld.track = null;
        }
    }

    public static class MissionChecks
    {
        private static Mission Sequence(bool needsConfirm, bool keepOnMiss, params int[] masks)
        {
            Mission mission = new Mission();
            mission.type = MissionType.Sequence;
            mission.sequenceMasks = masks;
            mission.needsConfirm = needsConfirm;
            mission.keepOnMiss = keepOnMiss;
            mission.target = 10;
            return mission;
        }

        private static Mission Feed(Mission mission, string pickups)
        {
            foreach (char key in pickups)
                mission.OnPickup(key - 'A');
            return mission;
        }

        public static void Sequences(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            // Masks A = bit 0, B = bit 1.
            var cases = new[]
            {
                new {name = "A, A, B completes a pass: the repeated A matches the previous step", picks = "AAB", keep = false, passes = 1},
                new {name = "A, C, B restarts at C", picks = "ACB", keep = false, passes = 0},
                new {name = "A, C, B with keepOnMiss keeps the sequence", picks = "ACB", keep = true, passes = 1},
                new {name = "A, B, A, B is two passes", picks = "ABAB", keep = false, passes = 2},
                new {name = "B alone matches nothing", picks = "BB", keep = false, passes = 0},
            };
            foreach (var c in cases)
                table.Int(c.name, Feed(Sequence(false, c.keep, 1, 2), c.picks).progress, c.passes);

            Mission confirm = Sequence(true, false, 1, 2);
            confirm.minEventA = 2;
            confirm.minEventB = 5;
            Feed(confirm, "AB");
            table.Bool("a finished sequence that needs confirming only arms", confirm.armed && confirm.progress == 0, true);
            confirm.OnEvent(true, 1, 9);
            table.Bool("an event below minEventA does not count and keeps it armed", confirm.armed && confirm.progress == 0, true);
            confirm.OnEvent(true, 2, 4);
            table.Int("nor below minEventB", confirm.progress, 0);
            confirm.OnEvent(true, 2, 5);
            table.Bool("an event at both minimums counts and disarms", !confirm.armed && confirm.progress == 1, true);
            Feed(confirm, "AB");
            confirm.OnEvent(false, 9, 9);
            table.Bool("a failed event disarms", confirm.armed, false);
            confirm.OnEvent(true, 9, 9);
            table.Int("and the next good event finds nothing armed", confirm.progress, 1);

            Mission stepless = Sequence(true, false);
            stepless.OnEvent(true, 0, 0);
            table.Int("a mission without steps counts every good event", stepless.progress, 1);
            stepless.OnPickup(0);
            table.Int("and ignores pickups", stepless.progress, 1);

            Mission done = Sequence(false, false, 1);
            done.target = 2;
            Feed(done, "AA");
            table.Bool("reaching the target completes", done.completed, true);
            table.Int("a notified completion counts once in the run", scene.Run.countD, 1);
            scene.Clear();
        }

        public static void Progress(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            var percents = new[]
            {
                new {target = 3, progress = 1, percent = 33},
                new {target = 100, progress = 29, percent = 28},
                new {target = 4, progress = 3, percent = 75},
                new {target = 0, progress = 0, percent = 0},
            };
            foreach (var p in percents)
            {
                Mission m = new Mission();
                m.type = MissionType.Stat;
                m.target = p.target;
                m.progress = p.progress;
                table.Int("ProgressPercent of " + p.progress + " of " + p.target, m.ProgressPercent(), p.percent);
            }
            Mission manual = new Mission();
            manual.progress = 5;
            table.Int("a manual mission shows 0 %", manual.ProgressPercent(), 0);

            Mission shown = new Mission();
            shown.title = "Collect";
            shown.type = MissionType.Stat;
            shown.target = 3;
            shown.progress = 1;
            table.Equal("the display text carries a partial percentage", shown.DisplayText(), "Collect 33%");
            shown.progress = 0;
            table.Equal("none without progress", shown.DisplayText(), "Collect");

            Mission twice = new Mission();
            twice.title = "Twice";
            twice.Complete();
            twice.Complete();
            table.Int("Complete twice raises countD once", scene.Run.countD, 1);
            table.Bool("and starts the banner once", scene.board.bannerBusy, true);
            table.Equal("with its sound", string.Join(",", scene.sounds.ToArray()), MissionBoard.BannerSound);
            Mission quiet = new Mission();
            quiet.notify = false;
            quiet.Complete();
            table.Bool("a quiet mission completes without counting", quiet.completed && scene.Run.countD == 1, true);

            GameCenterService service = scene.stats.Add<GameCenterService>("game center");
            service.calls = new RecordingCalls();
            GameCenterService.Instance = service;
            AchievementMission achievement = new AchievementMission();
            achievement.title = "Ace";
            achievement.achievementNumber = 7;
            achievement.Complete();
            table.Equal("an achievement mission logs and reports instead of counting",
                        service.GetLog() + " " + achievement.Identifier() + " " + scene.Run.countD,
                        "Achievement mission 'Ace' completed 7 1");
            GameCenterService.Instance = null;

            // A Stat mission on the run's coin counter (kind 3), guarded by a height requirement.
            MissionRequirement high = new MissionRequirement();
            high.kind = RequirementKind.HeightRange;
            high.minHeight = 1F;
            high.maxHeight = 10F;
            foreach (MissionProgressMode mode in new[] {MissionProgressMode.Continuous, MissionProgressMode.Cumulative})
            {
                scene.Run.countA = 0;
                Mission coins = new Mission();
                coins.type = MissionType.Stat;
                coins.progressMode = mode;
                coins.target = 100;
                coins.statRef = new StatRef {kind = 3};
                coins.requirements = new[] {high};
                coins.Reset();
                scene.player.effectiveHeight = 5F;
                scene.Run.countA = 4;
                coins.Update();
                scene.player.effectiveHeight = 20F;
                scene.Run.countA = 6;
                coins.Update();
                table.Int(mode + ": progress after the requirement failed", coins.progress,
                          mode == MissionProgressMode.Continuous ? 0 : 4);
            }
            Mission kept = new Mission();
            kept.type = MissionType.Stat;
            kept.progressMode = MissionProgressMode.Persistent;
            kept.progress = 7;
            kept.statRef = new StatRef {kind = 3};
            kept.Reset();
            table.Int("Reset of a Persistent mission keeps its progress", kept.progress, 7);
            Mission plain = new Mission();
            plain.type = MissionType.Stat;
            plain.target = 10;
            plain.statRef = new StatRef {kind = 3};
            scene.Run.countA = 9;
            table.Bool("a plain Stat mission reads the statistic itself", !plain.IsCompleted() && plain.progress == 9, true);
            scene.Run.countA = 10;
            table.Bool("and IsCompleted updates it first", plain.IsCompleted(), true);
            table.Bool("AllCompleted of none", Mission.AllCompleted(new Mission[0], true), true);

            // The running countdown needs frame time: the Player run shows it; here only its end.
            Mission timed = new Mission();
            timed.type = MissionType.Stat;
            timed.target = 5;
            timed.window = 10F;
            IEnumerator countdown;
            timed.progress = 2;
            timed.completed = true;
            countdown = timed.CountDown();
            table.Bool("a completed mission ends its countdown without touching progress",
                       !countdown.MoveNext() && timed.progress == 2, true);
            scene.Clear();
        }

        private static string Write(MissionSet set)
        {
            StringBuilder text = new StringBuilder();
            XmlWriterSettings settings = new XmlWriterSettings();
            settings.Indent = true;
            settings.OmitXmlDeclaration = true;
            using (XmlWriter writer = XmlWriter.Create(text, settings))
            {
                writer.WriteStartElement("Missions");
                set.WriteXml(writer);
                writer.WriteEndElement();
            }
            return text.ToString();
        }

        private static MissionSet Read(string xml)
        {
            MissionSet set = new MissionSet();
            using (XmlReader reader = XmlReader.Create(new StringReader(xml)))
                set.ReadXml(reader);
            return set;
        }

        public static void Xml(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            GameObject zoneHolder = scene.stats.Add<SpawnZoneManager>("zones").gameObject;
            SpawnZoneManager zones = zoneHolder.GetComponent<SpawnZoneManager>();
            zones.zones = new[] {new SpawnZone {name = "Hills"}, new SpawnZone {name = "Caves"}};
            SpawnZoneManager.Instance = zones;
            GameObject conditionHolder = new GameObject("flips condition");
            scene.stats.made.Add(conditionHolder);
            SpellCounterCondition spells = conditionHolder.AddComponentOfType<SpellCounterCondition>();

            Mission sequence = new Mission();
            sequence.title = "Chain";
            sequence.type = MissionType.Sequence;
            sequence.progressMode = MissionProgressMode.Continuous;
            sequence.window = 12.5F;
            sequence.sequenceMasks = new[] {1, 6, 5};
            sequence.minEventA = 2;
            sequence.needsConfirm = false;
            sequence.keepOnMiss = true;
            sequence.target = 3;
            MissionRequirement states = new MissionRequirement();
            states.kind = RequirementKind.PlayerStateIn;
            states.allowedStates = new[] {Player.PlayerState.Air, Player.PlayerState.Spinning};
            MissionRequirement boost = new MissionRequirement();
            boost.kind = RequirementKind.BoostLevelRange;
            boost.minBoost = 2F;
            boost.maxBoost = 3.5F;
            MissionRequirement distance = new MissionRequirement();
            distance.kind = RequirementKind.DistanceRange;
            distance.minDistance = 100;
            distance.maxDistance = 900;
            MissionRequirement stage = new MissionRequirement();
            stage.kind = RequirementKind.PlacerStage;
            stage.stageIndex = 1;
            MissionRequirement time = new MissionRequirement();
            time.kind = RequirementKind.RunTimeRange;
            time.minTime = 0.25F;
            time.maxTime = 30F;
            sequence.requirements = new[] {states, boost, distance, stage, time};

            Mission stat = new Mission();
            stat.title = "Caves";
            stat.type = MissionType.Stat;
            stat.progressMode = MissionProgressMode.Persistent;
            stat.statRef = new StatRef {kind = 28, index1 = 1};
            stat.target = 4;
            Mission condition = new Mission();
            condition.title = "Flips";
            condition.type = MissionType.Condition;
            condition.condition = spells;
            Mission manual = new Mission();
            manual.title = "Rate";
            MissionSet set = new MissionSet();
            set.missions = new[] {sequence, stat, condition, manual};

            string written = Write(set);
            MissionSet back = Read(written);
            table.Int("the set reads back four missions", back.missions.Length, 4);
            table.Equal("a written set reads back to the same text", Write(back), written);
            Mission s = back.missions[0];
            table.Equal("the sequence's masks, groups and pickup keys", string.Join(",", System.Array.ConvertAll(s.sequenceMasks, m => m.ToString())), "1,6,5");
            table.Bool("its attributes", s.window == 12.5F && s.minEventA == 2 && s.minEventB == 0 && !s.needsConfirm &&
                                           s.keepOnMiss && s.target == 3 && s.progressMode == MissionProgressMode.Continuous, true);
            table.Equal("its requirements, in order", string.Join(" | ", System.Array.ConvertAll(s.requirements, r => r.ToString())),
                        "Requirement PlayerStateIn states Air Spinning | Requirement BoostLevelRange 2..3.5 | " +
                        "Requirement DistanceRange 100..900 | Requirement PlacerStage stage 1 | Requirement RunTimeRange 0.25..30");
            table.Bool("the stat mission's kind, zone and target", back.missions[1].statRef.kind == 28 &&
                                                                  back.missions[1].statRef.index1 == 1 &&
                                                                  back.missions[1].target == 4, true);
            table.Bool("the condition found on its scene object", back.missions[2].condition == spells, true);
            table.Bool("the manual mission with its defaults", back.missions[3].type == MissionType.Manual &&
                                                              back.missions[3].title == "Rate", true);
            table.Bool("written literals", written.Contains("<Step>GroupA</Step>") && written.Contains("<Step>A,C</Step>") &&
                                           written.Contains("confirm=\"false\"") && written.Contains("<Zone>Caves</Zone>"), true);

            // Logged by the test: line 3, position 7 (the element's name).
            MissionSet bad = Read("<Missions>\n <Mission name=\"Bad\" progress=\"Cumulative\" type=\"Manual\">\n" +
                                  "     <Requirement type=\"Flying\" />\n </Mission>\n" +
                                  " <Mission name=\"Next\" progress=\"Sometimes\" type=\"Manual\" />\n</Missions>");
            MissionRequirement unknown = bad.missions[0].requirements[0];
            table.Bool("an unknown kind keeps kind 0 without states", unknown.kind == RequirementKind.PlayerStateIn &&
                                                                     unknown.allowedStates.Length == 0, true);
            scene.player.state = Player.PlayerState.Air;
            table.Bool("and never holds", unknown.IsMet() || bad.missions[0].RequirementsMet(), false);
            table.Bool("reading goes on with the next mission and its default mode",
                       bad.missions.Length == 2 && bad.missions[1].title == "Next" &&
                       bad.missions[1].progressMode == MissionProgressMode.Cumulative, true);
            MissionSet broken = Read("<Missions><Mission name=\"Cut\" progress=\"Cumulative\" type=\"Manual\">");
            table.Int("a cut-off file keeps the missions read so far", broken.missions.Length, 1);
            SpawnZoneManager.Instance = null;
            scene.Clear();
        }

        public static void Requirements(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            // Asleep: only its boost level is read.
            GameObject rideHolder = new GameObject("ride");
            scene.stats.made.Add(rideHolder);
            rideHolder.SetActive(false);
            RideController ride = rideHolder.AddComponentOfType<RideController>();
            scene.player.primaryController = ride;
            MissionRequirement height = new MissionRequirement {kind = RequirementKind.HeightRange, minHeight = 2F, maxHeight = 5F};
            foreach (float h in new[] {2F, 5F, 5.01F, 3F, float.NaN})
            {
                scene.player.effectiveHeight = h;
                table.Bool("HeightRange 2..5 at " + h, height.IsMet(), h == 5F || h == 3F);
            }
            MissionRequirement boost = new MissionRequirement {kind = RequirementKind.BoostLevelRange, minBoost = 2F, maxBoost = 3F};
            for (int level = 1; level <= 4; level++)
            {
                ride.boostLevel = level;
                table.Bool("BoostLevelRange 2..3 at " + level, boost.IsMet(), level == 2 || level == 3);
            }
            scene.player.state = Player.PlayerState.Air;
            table.Bool("PlayerStateIn with no states never holds", new MissionRequirement().IsMet(), false);
            table.Bool("PlayerStateIn with the state holds",
                       new MissionRequirement {allowedStates = new[] {Player.PlayerState.Air}}.IsMet(), true);
            table.Bool("AllMet of none", MissionRequirement.AllMet(new MissionRequirement[0]), true);
            scene.player.effectiveHeight = 3F;
            table.Bool("AllMet stops at the first that fails",
                       MissionRequirement.AllMet(new[] {height, new MissionRequirement {kind = (RequirementKind)99}}), false);
            table.Bool("OverPit reads the player", new MissionRequirement {kind = RequirementKind.OverPit, wantedOverPit = true}.IsMet(), false);
            scene.Run.distance = 500;
            table.Bool("DistanceRange excludes its minimum",
                       new MissionRequirement {kind = RequirementKind.DistanceRange, minDistance = 500, maxDistance = 600}.IsMet(), false);
            PursuitDirector director = scene.stats.Add<PursuitDirector>("pursuit");
            PursuitDirector.Instance = director;
            director.pursuer = scene.stats.Add<Pursuer>("pursuer");
            director.pursuer.gapToPlayer = 8F;
            table.Bool("PursuerGapRange reads the pursuer's gap",
                       new MissionRequirement {kind = RequirementKind.PursuerGapRange, minGap = 5F, maxGap = 8F}.IsMet(), true);
            table.Bool("PursuerShown reads whether the pursuer showed itself",
                       new MissionRequirement {kind = RequirementKind.PursuerShown, wantedExternalFlag = true}.IsMet(), false);
            scene.Clear();
        }

        private static void Frame(Player player, RunStats run, MissionCondition condition, Player.PlayerState state,
                                  int flips, bool overPit)
        {
            player.state = state;
            run.countE += flips;
            player.overPit = overPit;
            condition.UpdateCondition();
        }

        public static void Conditions(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            Player player = scene.player;
            RunStats run = scene.Run;
            SpellCounterCondition spells = scene.stats.Add<SpellCounterCondition>("spells");
            spells.minGain = 3;
            spells.needed = 2;
            spells.ResetCondition();
            var spellCases = new[]
            {
                new {name = "a spell gaining 3 that crosses a pit and lands riding counts", end = Player.PlayerState.Riding, gain = 3, pit = true, counts = true},
                new {name = "the same spell ending in state Unused does not", end = Player.PlayerState.Unused, gain = 3, pit = true, counts = false},
                new {name = "a spell that never crosses a pit does not", end = Player.PlayerState.Rail, gain = 3, pit = false, counts = false},
                new {name = "a spell gaining 2 does not", end = Player.PlayerState.Riding, gain = 2, pit = true, counts = false},
            };
            foreach (var c in spellCases)
            {
                int before = spells.successes;
                Frame(player, run, spells, Player.PlayerState.Air, 1, false);
                Frame(player, run, spells, Player.PlayerState.Spinning, c.gain - 1, c.pit);
                Frame(player, run, spells, Player.PlayerState.Air, 0, false);
                Frame(player, run, spells, c.end, 0, false);
                table.Bool(c.name, spells.successes == before + 1, c.counts);
                table.Int(c.name + ", and its gain is gone", spells.gained, 0);
            }
            table.Bool("one success of two shows 50 % and is not done", spells.percent == 50 && !spells.done, true);

            TwoStatsCondition two = scene.stats.Add<TwoStatsCondition>("two");
            two.statA = new StatRef {kind = 3};
            two.statB = new StatRef {kind = 4};
            two.threshold = 5;
            run.countA = 5;
            run.countB = 4;
            two.UpdateCondition();
            table.Bool("TwoStatsCondition with one statistic at the threshold shows 50 % and is not done",
                       two.percent == 50 && !two.done, true);
            run.countB = 6;
            two.UpdateCondition();
            table.Bool("with both it is done", two.percent == 100 && two.done, true);

            FlashWindowCondition flash = scene.stats.Add<FlashWindowCondition>("flash");
            flash.needed = 4;
            flash.ResetCondition();
            player.contactStatus = 2;
            player.flashVisible = false;
            run.counter13 += 3;
            flash.UpdateCondition();
            table.Bool("FlashWindowCondition counts nothing while the flash is hidden", flash.accumulated == 0 && !flash.active, true);
            player.flashVisible = true;
            flash.UpdateCondition();
            run.counter13 += 3;
            flash.UpdateCondition();
            table.Bool("and counts once it shows", flash.accumulated == 3 && flash.percent == 75, true);

            Mission measured = new Mission();
            measured.type = MissionType.Condition;
            measured.condition = two;
            measured.Update();
            table.Bool("a Condition mission completes when its condition is done", measured.completed, true);
            ProfileFlagCondition flag = scene.stats.Add<ProfileFlagCondition>("flag");
            scene.stats.profile.ownStat05 = 1;
            flag.UpdateCondition();
            table.Bool("ProfileFlagCondition reads Stat05", flag.done, true);
            scene.Clear();
        }

        private static MissionSet Set(params string[] titles)
        {
            MissionSet set = new MissionSet();
            set.missions = new Mission[titles.Length];
            for (int i = 0; i < titles.Length; i++)
                set.missions[i] = new Mission
                {
                    title = titles[i], type = MissionType.Stat, statRef = new StatRef {kind = 3}, target = 50,
                    progressMode = MissionProgressMode.Persistent,
                };
            return set;
        }

        public static void Board(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            MissionBoard board = scene.board;
            StatProfile profile = scene.stats.profile;
            board.standardSets = new[] {Set("a", "b"), Set("c", "d", "e")};
            Mission first = board.standardSets[0].missions[0];
            first.completed = true;
            first.acknowledged = true;
            board.standardSets[0].missions[1].progress = 4;
            board.SaveToProfile();
            table.Equal("a set of two saves its slots", profile.ownProgressSlot1 + " " + profile.ownProgressSlot2 + " " +
                                                        profile.ownProgressSlot3, "-2 4 0");

            profile.ownProgress = 1;
            profile.ownProgressSlot1 = -2;
            profile.ownProgressSlot2 = -1;
            profile.ownProgressSlot3 = 7;
            board.LoadFromProfile();
            Mission[] loaded = board.standardSets[1].missions;
            table.Bool("slot -2 loads completed and acknowledged", loaded[0].completed && loaded[0].acknowledged, true);
            table.Bool("slot -1 completed only", loaded[1].completed && !loaded[1].acknowledged, true);
            table.Bool("slot 7 a progress of 7", !loaded[2].completed && loaded[2].progress == 7, true);
            table.Bool("the news is the unacknowledged completion", board.HasNews(), true);
            table.Int("the progress value", board.ProgressValue(), 5);
            board.cursor = 2;
            table.Bool("past the last set there is no set and no news",
                       board.CurrentSet() == null && !board.HasNews() && board.ProgressValue() == 6, true);

            board.starterEnabled = true;
            board.starterSets = new[] {Set("s")};
            var currencies = new[] {new {own = 4000, after = 10000}, new {own = 12000, after = 12000}};
            foreach (var c in currencies)
            {
                profile.ownCurrency = c.own;
                profile.ownProgress = 0;
                board.LoadFromProfile();
                table.Bool("a starter player with " + c.own + " has " + c.after, board.useStarterSets == 1 && profile.Currency == c.after, true);
            }
            profile.ownStat73 = 1;
            board.LoadFromProfile();
            table.Int("once the starter sets are done the standard ones are active", board.useStarterSets, 0);

            MissionSet manual = new MissionSet();
            manual.missions = new[] {new Mission {title = "share"}, new Mission {title = "rate"}};
            board.standardSets = new[] {manual};
            board.cursor = 0;
            board.ActivateCurrentSet();
            table.Bool("activation marks manual missions done", manual.missions[0].completed, true);
            manual.missions[1].completed = false;
            board.CompleteNamed("nobody");
            table.Bool("an unknown name completes nothing", manual.missions[1].completed, false);
            board.CompleteNamed("rate");
            table.Bool("a manual mission completes by its title", manual.missions[1].completed, true);
            table.Bool("a finished set advances the cursor", board.AdvanceIfSetDone() && board.cursor == 1, true);

            // Events reach only the open Sequence missions of the current set.
            Mission chain = new Mission {type = MissionType.Sequence, sequenceMasks = new[] {1}, needsConfirm = false, target = 5};
            MissionSet events = new MissionSet();
            events.missions = new[] {chain};
            board.standardSets = new[] {events};
            board.cursor = 0;
            scene.stats.level.CollectPickup("A", true);
            table.Int("a collected pickup reaches the board's sequence", chain.progress, 1);
            Mission coins = new Mission {type = MissionType.Stat, statRef = new StatRef {kind = 3}, target = 100};
            events.missions = new[] {chain, coins};
            scene.Run.countA = 40;
            GameStateController states = scene.stats.Add<GameStateController>("states");
            GameStateController.Instance = states;
            foreach (GameState state in new[] {GameState.Menu, GameState.Playing})
            {
                states.state = state;
                board.CheckMissions();
                table.Int("the periodic check in " + state, coins.progress, state == GameState.Playing ? 40 : 0);
            }
            scene.Clear();
        }

        public static void Dialogs(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            DialogManager dialog = scene.stats.Add<DialogManager>("dialog");
            dialog.bodyLabel = scene.stats.Add<UITextLabel>("body");
            DialogManager.Instance = dialog;
            GameStateController states = scene.stats.Add<GameStateController>("states");
            GameStateController.Instance = states;
            TutorialController tutorial = scene.stats.Add<TutorialController>("tutorial");
            TutorialController.Instance = tutorial;
            StatProfile profile = scene.stats.profile;

            foreach (bool yes in new[] {false, true})
            {
                tutorial.ready = true;
                profile.ownStat71 = 3;
                states.state = GameState.Screen12;
                dialog.choice = !yes;
                IEnumerator routine = tutorial.ConfirmRestartRoutine();
                table.Bool("the restart question waits at least a frame", routine.MoveNext() && !dialog.answered, true);
                table.Bool("and waits while unanswered", routine.MoveNext(), true);
                if (yes)
                    dialog.Confirm();
                else
                    dialog.Cancel();
                table.Bool("an answer ends it", routine.MoveNext(), false);
                table.Bool("answered " + (yes ? "yes" : "no") + ": ready, Stat71 and the state",
                           tutorial.ready == !yes && profile.ownStat71 == (yes ? 0 : 3) &&
                           states.state == (yes ? GameState.Menu : GameState.Screen12), true);
            }
            states.state = GameState.Results;
            IEnumerator restart = tutorial.ConfirmRestartRoutine();
            restart.MoveNext();
            dialog.Confirm();
            restart.MoveNext();
            table.Bool("outside Screen12 a yes asks for a restart of the level",
                       states.restartRequests == 1, true);

            HudController hud = scene.stats.Add<HudController>("hud");
            HudController.Instance = hud;
            GameObject screen = new GameObject("screen");
            scene.stats.made.Add(screen);
            screen.SetActive(false);
            PageHolder holder = scene.stats.Add<PageHolder>("holder");
            holder.page = new Page {target = screen};
            IEnumerator fade = hud.ShowOrHideAfterDelay(holder, true, 0F, 0F);
            table.Bool("a fade without delay shows in the frame it starts",
                       !fade.MoveNext() && screen.activeSelf && holder.page.progress == 1F, true);
            fade = hud.ShowOrHideAfterDelay(holder, false, 0F, 0.5F);
            table.Bool("a delayed fade first waits on game time", fade.MoveNext() && fade.Current is WaitForSeconds &&
                                                                  holder.page.progress == 1F, true);
            table.Bool("then hides", !fade.MoveNext() && holder.page.progress == 0F, true);
            HudController.Instance = null;

            MissionBoard board = scene.board;
            LevelCompletePanel results = scene.stats.Add<LevelCompletePanel>("results");
            CharacterAppearance catalogue = scene.stats.Add<CharacterAppearance>("catalogue");
            ModeSwitch only = scene.stats.Add<ModeSwitch>("character");
            only.catalog = new TuningRecord();
            catalogue.views = new ModeSwitch[] {only};
            CharacterAppearance.Instance = catalogue;
            foreach (bool yes in new[] {false, true})
            {
                board.useStarterSets = 1;
                board.cursor = 2;
                profile.ownStat71 = 3;
                profile.ownStat73 = 0;
                // The panel refreshes itself when it starts; only the answer's refreshes count.
                results.refreshCount = 0;
                catalogue.refreshRequests = 0;
                IEnumerator reset = board.ConfirmResetProgressRoutine();
                table.Bool("the reset question waits for its answer", reset.MoveNext() && reset.MoveNext(), true);
                if (yes)
                    dialog.Confirm();
                else
                    dialog.Cancel();
                table.Bool("and then ends", reset.MoveNext(), false);
                table.Equal("answered " + (yes ? "yes" : "no") + ": the set list, cursor, Stat71, Stat73 and the refreshes",
                            board.useStarterSets + " " + board.cursor + " " + profile.ownStat71 + " " +
                                profile.ownStat73 + " " + results.refreshCount + " " + catalogue.refreshRequests,
                            yes ? "0 0 0 1 1 1" : "1 2 3 0 0 0");
            }
            CharacterAppearance.Instance = null;
            scene.Clear();
        }

        private static PopupPool Pool(MissionScene scene)
        {
            GameObject prefab = new GameObject("popup template");
            scene.stats.made.Add(prefab);
            PopupPanel template = prefab.AddComponentOfType<PopupPanel>();
            template.root = prefab;
            foreach (string part in new[] {"box", "title", "arrow"})
            {
                GameObject child = new GameObject(part);
                child.transform.parent = prefab.transform;
                if (part == "title")
                    template.titleLabel = child.AddComponentOfType<UITextLabel>();
                else if (part == "box")
                    template.background = child.AddComponentOfType<UIWidget>();
                else
                    template.arrow = child.AddComponentOfType<UIWidget>();
            }
            PopupPool pool = scene.stats.Add<PopupPool>("pool");
            pool.panelPrefab = prefab;
            pool.panelParent = pool.gameObject;
            PopupPool.Instance = pool;
            return pool;
        }

        private static TutorialItem Item(int messages, bool markLast)
        {
            TutorialItem item = new TutorialItem();
            item.messages = new PopupContent[messages];
            for (int i = 0; i < messages; i++)
                item.messages[i] = new PopupContent {titleKey = "message " + i};
            item.markLastMessage = markLast;
            return item;
        }

        public static void Tutorial(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            PopupPool pool = Pool(scene);
            TutorialController tutorial = scene.stats.Add<TutorialController>("tutorial");
            TutorialController.Instance = tutorial;
            tutorial.blockRunOver = true;

            TutorialItem two = Item(2, true);
            IEnumerator step = two.ShowMessageStep(0, 0F);
            table.Bool("a message step without delay shows at once", step.MoveNext(), false);
            table.Bool("the first of two messages continues", two.lastPopup.afterHideAction == 2 &&
                                                              two.lastPopup.afterHideOwner == two &&
                                                              two.messageIndex == 1 && two.lastPopup.afterHideStep == 1, true);
            foreach (bool mark in new[] {true, false})
            {
                TutorialItem item = Item(2, mark);
                item.ShowMessageStep(1, 0F).MoveNext();
                table.Int("the last message's mode with markLastMessage " + mark, item.lastPopup.afterHideAction, mark ? 1 : 0);
                TutorialItem single = Item(1, mark);
                single.ShowMessageStep(0, 0F).MoveNext();
                table.Int("a single message's mode with markLastMessage " + mark, single.lastPopup.afterHideAction, mark ? 1 : 0);
            }

            int shown = pool.pool.Count;
            two.lastPopup = null;
            two.ContinueMessages(0);
            table.Bool("a stale ContinueMessages index shows nothing", two.lastPopup == null && pool.pool.Count == shown, true);

            // A popup still up when the tutorial ends hides later and would chain its next message.
            tutorial.blockRunOver = false;
            TutorialItem late = Item(2, false);
            late.ShowMessageStep(0, 0F).MoveNext();
            table.Bool("a message due once the tutorial is over shows nothing, nor moves the chain on",
                       late.lastPopup == null && late.messageIndex == 0 && pool.pool.Count == shown, true);

            TutorialItem distance = Item(1, false);
            distance.kind = 1;
            distance.distance = 0;
            distance.CheckTrigger();
            table.Bool("an item does not fire while no tutorial blocks the run", distance.triggered, false);
            tutorial.blockRunOver = true;
            distance.CheckTrigger();
            table.Bool("a distance-0 item fires on the first check, anchored to nothing missing",
                       distance.triggered && distance.lastPopup != null, true);

            TutorialStep owner = new TutorialStep();
            owner.missions = new[] {new Mission {title = "first"}, new Mission {title = "second"}};
            TutorialItem missions = Item(1, false);
            missions.kind = 3;
            missions.useStepMissions = true;
            owner.items.Add(missions);
            owner.PrepareItems();
            missions.CheckTrigger();
            table.Bool("a step-mission item waits for all of its step's missions", missions.triggered, false);
            owner.missions[0].completed = true;
            owner.missions[1].completed = true;
            missions.CheckTrigger();
            table.Bool("and fires once they are done", missions.step == owner && missions.triggered, true);
            owner.ResetItems();
            missions.CheckTrigger();
            table.Bool("ResetItems makes it fire again", missions.triggered && missions.messageIndex == 0, true);

            // Begin counts: the first begin is 0; the items are reset on the 3rd and 6th.
            TutorialStep periodic = new TutorialStep();
            periodic.resetPeriod = 3;
            TutorialItem watched = Item(1, false);
            periodic.items.Add(watched);
            List<int> resets = new List<int>();
            for (int i = 0; i <= 7; i++)
            {
                watched.triggered = true;
                periodic.Begin();
                if (!watched.triggered)
                    resets.Add(periodic.beginCount);
            }
            table.Equal("resetPeriod 3 resets the items on the 3rd and 6th begin",
                        string.Join(",", resets.ConvertAll(n => n.ToString()).ToArray()), "3,6");

            GameWorld.track = new KeypointTrack(new Vector2(0F, 0F));
            Keypoint[] ground = {new Keypoint {size = new Vector2(10F, 1F)}, new Keypoint {size = new Vector2(20F, -3F)}};
            GameWorld.track.AppendAll(ref ground);
            TutorialStep pit = new TutorialStep();
            pit.pathOffsets = new[] {new Keypoint {size = new Vector2(30F, 2F)}};
            pit.Begin();
            table.Bool("a step begins at the track's end and ends past its offsets",
                       pit.startPoint == new Vector3(30F, -2F, 0F) && pit.endPoint == new Vector3(60F, 0F, 0F), true);
            tutorial.steps = new[] {pit};
            tutorial.stepIndex = 0;
            GameObject cameraHolder = new GameObject("camera");
            scene.stats.made.Add(cameraHolder);
            GameCamera view = cameraHolder.AddComponentOfType<GameCamera>();
            view.nearView = new Bounds(Vector3.zero, new Vector3(10F, 10F, 0F));
            GameCamera.Instance = view;
            var falls = new[]
            {
                new {name = "a pit fall on the first pass respawns at the step start", begin = 0, state = Player.PlayerState.Crashed, overPit = true, at = new Vector3(30F, -2F, 0F)},
                new {name = "a pit fall on the second pass respawns 5 right of the keypoint under the player", begin = 1, state = Player.PlayerState.Crashed, overPit = true, at = new Vector3(35F, -2F, 0F)},
                new {name = "a crash away from a pit respawns nobody", begin = 1, state = Player.PlayerState.Crashed, overPit = false, at = Vector3.zero},
                new {name = "a pit fall on a later pass respawns nobody", begin = 2, state = Player.PlayerState.Crashed, overPit = true, at = Vector3.zero},
            };
            foreach (var f in falls)
            {
                scene.player.respawning = false;
                scene.player.respawnTarget = Vector3.zero;
                scene.player.transform.position = new Vector3(15F, 0F, 0F);
                scene.player.state = f.state;
                scene.player.overPit = f.overPit;
                pit.beginCount = f.begin;
                tutorial.CheckStep();
                table.Bool(f.name, scene.player.respawnTarget == f.at, true);
            }

            // A failed landing on the second pass resets the step's event missions and asks for a restart once.
            Mission landing = new Mission {type = MissionType.Sequence, target = 3};
            landing.progress = 2;
            pit.missions = new[] {landing};
            tutorial.restartMessage = new PopupContent {titleKey = "again"};
            pit.beginCount = 1;
            tutorial.OnLanding(false);
            PopupPanel restart = tutorial.currentPopup;
            tutorial.OnLanding(false);
            table.Bool("a failed landing resets the step's missions and shows one restart popup",
                       landing.progress == 0 && restart != null && tutorial.currentPopup == restart, true);
            tutorial.OnLanding(true);
            table.Int("a good landing counts for the step-less mission", landing.progress, 1);
            scene.Clear();
        }

        public static void TutorialFlow(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            TutorialController tutorial = scene.stats.Add<TutorialController>("tutorial");
            TutorialController.Instance = tutorial;
            SpawnZoneManager zones = scene.stats.Add<SpawnZoneManager>("zones");
            zones.zonesEnabled = true;
            SpawnZoneManager.Instance = zones;
            GameObject cameraHolder = new GameObject("camera");
            scene.stats.made.Add(cameraHolder);
            GameCamera view = cameraHolder.AddComponentOfType<GameCamera>();
            GameCamera.Instance = view;
            GameWorld.track = new KeypointTrack(new Vector2(0F, 0F));
            TutorialStep first = new TutorialStep {pathOffsets = new[] {new Keypoint {size = new Vector2(50F, 0F)}}};
            TutorialStep second = new TutorialStep {pathOffsets = new[] {new Keypoint {size = new Vector2(40F, 0F)}}};
            Mission jump = new Mission {type = MissionType.Sequence, target = 2};
            first.missions = new[] {jump};
            second.beginCount = 5;
            tutorial.steps = new[] {first, second};
            tutorial.touchRestricted = true;
            first.restrictFlag = false;

            tutorial.StartTutorial();
            table.Bool("starting blocks the run's end and stops the extra placements", tutorial.blockRunOver && !zones.zonesEnabled, true);
            table.Bool("every step is reset and the first begun",
                       tutorial.stepIndex == 0 && first.beginCount == 0 && second.beginCount == -1, true);
            table.Bool("the first begin takes the step's touch restriction", tutorial.touchRestricted, false);
            Player.RaiseLandingResolved(true);
            table.Int("the tutorial hears the landings", jump.progress, 1);

            // The camera's view reaches x 60, past the first step's end at 50.
            view.nearView = new Bounds(new Vector3(50F, 0F, 0F), new Vector3(20F, 10F, 0F));
            scene.player.transform.position = new Vector3(55F, 0F, 0F);
            tutorial.CheckStep();
            table.Bool("at the end with open missions the first pass respawns at the start",
                       scene.player.respawnTarget == first.startPoint && tutorial.stepIndex == 0, true);
            first.beginCount = 1;
            tutorial.CheckStep();
            table.Int("the second pass begins the step again", first.beginCount, 2);
            jump.completed = true;
            tutorial.CheckStep();
            table.Bool("with its missions done the next step begins", tutorial.stepIndex == 1 && second.beginCount == 0, true);

            view.nearView = new Bounds(new Vector3(200F, 0F, 0F), new Vector3(20F, 10F, 0F));
            scene.player.transform.position = new Vector3(190F, 0F, 0F);
            scene.Run.distance = 140;
            tutorial.touchRestricted = true;
            tutorial.CheckStep();
            table.Bool("after the last step the tutorial ends: ready, the run may end, placements go on",
                       tutorial.ready && !tutorial.blockRunOver && zones.zonesEnabled && !tutorial.touchRestricted, true);
            table.Bool("the profile records it and the run's distance starts again",
                       scene.stats.profile.ownStat44 == 1 && scene.Run.distance == 0, true);
            jump.progress = 0;
            jump.completed = false;
            tutorial.stepIndex = 0;
            Player.RaiseLandingResolved(true);
            table.Int("and it no longer hears the landings", jump.progress, 0);

            // A crash in the last step after its missions were done was held by the tutorial: its end
            // ends the run; a rider riding on, or put back by a respawn, rides on.
            GameStateController states = scene.stats.Add<GameStateController>("states");
            GameStateController.Instance = states;
            scene.director.musicOn = false;
            var riders = new[]
            {
                new {state = Player.PlayerState.Crashed, respawning = false},
                new {state = Player.PlayerState.Rail, respawning = false},
                new {state = Player.PlayerState.Crashed, respawning = true},
            };
            foreach (var rider in riders)
            {
                states.state = GameState.Playing;
                scene.player.state = rider.state;
                scene.player.respawning = rider.respawning;
                tutorial.stepIndex = 2;
                tutorial.EndTutorial(scene.player.transform.position.x);
                table.Equal("the tutorial's end with the rider in state " + scene.player.state +
                                (scene.player.respawning ? " respawning" : ""),
                            states.state.ToString(),
                            (rider.state == Player.PlayerState.Crashed && !rider.respawning ? GameState.RunOver
                                                                                             : GameState.Playing).ToString());
            }
            scene.player.respawning = false;
            GameStateController.Instance = null;
            SpawnZoneManager.Instance = null;
            scene.Clear();
        }

        public static void ContactParticles(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            Player player = scene.player;
            ContactEffects effects = scene.stats.Add<ContactEffects>("effects");
            GameObject anchor = new GameObject("anchor");
            scene.stats.made.Add(anchor);
            anchor.transform.parent = effects.transform;
            effects.anchor = anchor.transform;
            effects.emissionScale = 2F;
            effects.crashEmission = 30F;
            effects.crashParticles = anchor.AddComponentOfType<ParticleSystem>();
            ParticleSystem[] systems = new ParticleSystem[2];
            effects.entries = new ContactEffects.ContactEffectEntry[2];
            for (int i = 0; i < 2; i++)
            {
                GameObject holder = new GameObject("particles " + i);
                scene.stats.made.Add(holder);
                systems[i] = holder.AddComponentOfType<ParticleSystem>();
                effects.entries[i] = new ContactEffects.ContactEffectEntry
                {
                    status = 2, particles = systems[i], emissionRate = 10F * (i + 1),
                    sizeRange = new MinRangeFloat(false, 1F, 2F),
                };
            }
            effects.Awake();
            table.Bool("waking silences every entry's particles and starts them",
                       systems[0].emissionRate == 0F && systems[0].isPlaying && systems[1].isPlaying, true);
            player.contactStatus = 2;
            player.state = Player.PlayerState.Flight;
            player.normalizedSpeed = 1F;
            player.ground.height = 1F;
            player.transform.position = new Vector3(3F, 4F, 0F);
            effects.Update();
            table.Bool("only the first matching entry emits, scaled", systems[0].emissionRate == 20F &&
                                                                     systems[1].emissionRate == 0F, true);
            table.Bool("its start size follows speed and nearness", systems[0].startSize == 2.6F, true);
            table.Bool("the anchor sits on the ground under the player",
                       anchor.transform.position == new Vector3(3F, 2.9F, 0F) && effects.anchored, true);
            player.state = Player.PlayerState.Riding;
            effects.Update();
            table.Bool("leaving the flight puts the anchor back and silences every entry",
                       anchor.transform.localPosition == Vector3.zero && !effects.anchored && systems[0].emissionRate == 0F &&
                       effects.entries[0].startDelay == ContactEffects.RestartDelay, true);

            effects.crashParticles.emissionRate = 0F;
            Player.RaiseLandingResolved(true);
            table.Bool("a good landing plays no crash particles", effects.crashParticles.emissionRate == 0F, true);
            player.variantFlag = true;
            Player.RaiseLandingResolved(false);
            table.Bool("nor a failed one of the variant", effects.crashParticles.emissionRate == 0F, true);
            player.variantFlag = false;
            Player.RaiseLandingResolved(false);
            table.Bool("a failed landing plays them", effects.crashParticles.emissionRate == 60F && effects.crashParticles.isPlaying, true);
            scene.Clear();
        }

        // Run with the time running: the loops are left alone while the game is paused.
        public static void ContactLoops(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            ContactSounds sounds = scene.stats.Add<ContactSounds>("sounds");
            AudioLoopBlender[] loops = new AudioLoopBlender[3];
            sounds.entries = new ContactSounds.ContactSoundEntry[3];
            for (int i = 0; i < 3; i++)
            {
                loops[i] = scene.stats.Add<AudioLoopBlender>("loop " + i);
                sounds.entries[i] = new ContactSounds.ContactSoundEntry {status = i < 2 ? 2 : 3, loop = loops[i]};
            }
            sounds.Awake();
            scene.player.contactStatus = 2;
            scene.player.tilt = 0.25F;
            scene.player.normalizedSpeed = 0.5F;
            Time.timeScale = 1F;
            sounds.Update();
            table.Bool("both loops of the status play, the other does not",
                       loops[0].active && loops[1].active && !loops[2].active, true);
            table.Bool("refreshed with the tilt lifted by a half and the speed",
                       loops[0].position == 0.75F && loops[0].load == 0.5F, true);
            Time.timeScale = 0F;
            scene.player.contactStatus = 3;
            sounds.Update();
            table.Bool("a paused game leaves them as they are", loops[0].active && !loops[2].active, true);
            Time.timeScale = 1F;
            scene.Clear();
        }

        private static ContactSoundRef Sound(string id)
        {
            return new ContactSoundRef {id = id};
        }

        public static void Contacts(CheckTable table)
        {
            MissionScene scene = new MissionScene();
            scene.player.contactStatus = 2;
            MissionRequirement never = new MissionRequirement();
            ContactEffects effects = scene.stats.Add<ContactEffects>("effects");
            effects.entries = new[]
            {
                new ContactEffects.ContactEffectEntry {status = 2, statusSound = Sound("blocked"), requirements = new[] {never}},
                new ContactEffects.ContactEffectEntry {status = 2, statusSound = Sound("first"), secondarySound = Sound("second")},
                new ContactEffects.ContactEffectEntry {status = 2, statusSound = Sound("later")},
                new ContactEffects.ContactEffectEntry {status = 1, statusSound = Sound("other")},
            };
            effects.Awake();
            ContactSounds sounds = scene.stats.Add<ContactSounds>("sounds");
            sounds.entries = new[]
            {
                new ContactSounds.ContactSoundEntry {status = 2, statusSound = Sound("one"), secondarySound = Sound("s1")},
                new ContactSounds.ContactSoundEntry {status = 2, statusSound = Sound("two")},
                new ContactSounds.ContactSoundEntry {status = 3, statusSound = Sound("three")},
            };
            sounds.Awake();
            Player.RaiseStatusCue();
            table.Equal("a status cue: the first holding effect entry, then every matching sound entry",
                        string.Join(",", scene.sounds.ToArray()), "first on player,one on player,two on player");
            scene.sounds.Clear();
            Player.RaiseSecondaryCue();
            table.Equal("a secondary cue likewise", string.Join(",", scene.sounds.ToArray()), "second on player,s1 on player");
            scene.sounds.Clear();
            effects.entries[1].statusSound = Sound(null);
            Player.RaiseStatusCue();
            table.Equal("an answering entry without a sound stops the search", string.Join(",", scene.sounds.ToArray()),
                        "one on player,two on player");
            effects.enabled = false;
            sounds.enabled = false;
            scene.sounds.Clear();
            Player.RaiseStatusCue();
            table.Int("disabled responders hear nothing", scene.sounds.Count, 0);
            scene.Clear();
        }
    }
}
