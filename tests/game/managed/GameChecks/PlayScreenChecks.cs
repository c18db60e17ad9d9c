using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The objects of one play-screen group, their singletons and a hand-driven clock; gone afterwards.
    internal sealed class PlayScreenScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public float gameTime;
        public float realTime;
        public readonly List<string> sounds = new List<string>();

        public PlayScreenScene()
        {
            ResetTweens();
            ScreenClock.gameTime = () => gameTime;
            ScreenClock.realTime = () => realTime;
        }

        public GameObject Make(string name)
        {
            GameObject o = new GameObject(name);
            made.Add(o);
            return o;
        }

        public T Add<T>(string name) where T : Component
        {
            return Make(name).AddComponentOfType<T>();
        }

        public GameStateController States(GameState state)
        {
            GameStateController states = Add<GameStateController>("states");
            GameStateController.Instance = states;
            states.state = state;
            return states;
        }

        public GameDirector Director()
        {
            GameDirector director = Add<GameDirector>("director");
            GameDirector.Instance = director;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                sounds.Add(id);
                return null;
            };
            return director;
        }

        public UITextLabel Label(string name)
        {
            return Add<UITextLabel>(name);
        }

        public static void ResetTweens()
        {
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
        }

        public static void StepTweens(float delta)
        {
            TweenEngine.scaledDelta = delta;
            TweenEngine.realDelta = delta;
            TweenEngine.StepSlots();
        }

        public void Clear()
        {
            ResetTweens();
            ScreenClock.gameTime = null;
            ScreenClock.realTime = null;
            Time.timeScale = 1F;
            foreach (GameObject o in made)
            {
                if (o != null)
                    Object.DestroyImmediate(o);
            }
            GameStateController.Instance = null;
            GameDirector.Instance = null;
            MissionBoard.Instance = null;
            CharacterAppearance.Instance = null;
            GameCenterService.Instance = null;
            ScoreMarkers.Instance = null;
            PopupPool.Instance = null;
            ItemPoolManager.Instance = null;
            TutorialController.Instance = null;
            GameWorld.Instance = null;
            PickupTextFeed.Instance = null;
            PlayHud.Instance = null;
        }
    }

    public static class PlayScreenChecks
    {
        private static PickupTextFeed MakeFeed(PlayScreenScene scene)
        {
            GameObject prefab = scene.Make("line prefab");
            FeedLine template = prefab.AddComponentOfType<FeedLine>();
            template.label = prefab.AddComponentOfType<UITextLabel>();
            template.lineObject = prefab;
            template.lineTransform = prefab.transform;
            PickupTextFeed feed = scene.Add<PickupTextFeed>("feed");
            PickupTextFeed.Instance = feed;
            feed.linePrefab = prefab;
            feed.streakColumn = scene.Make("column").transform;
            feed.centreArea = scene.Make("centre").transform;
            GameObject counter = scene.Make("counter");
            feed.counter.root = counter;
            feed.counter.counterTransform = counter.transform;
            feed.counter.background = scene.Add<UIWidget>("counter background");
            feed.counter.label = scene.Label("counter text");
            feed.counterBackground = feed.counter.background.gameObject;
            feed.counterText = feed.counter.label.gameObject;
            for (int i = 0; i < feed.poolSize; i++)
            {
                FeedLine line = feed.CreateLine();
                if (line != null)
                {
                    // Pooled lines answer for themselves, not for the prefab they came from.
                    line.lineObject = line.gameObject;
                    line.lineTransform = line.transform;
                    line.label = line.GetComponent<UITextLabel>();
                    scene.made.Add(line.gameObject);
                }
            }
            feed.ResetLines();
            return feed;
        }

        private static int ActiveLines(PickupTextFeed feed)
        {
            int n = 0;
            foreach (FeedLine line in feed.lines)
                n += line.lineObject.activeSelf ? 1 : 0;
            return n;
        }

        private static float AlphaGoal(GameObject o, out float duration)
        {
            UIAlphaTween tween = o.GetComponent<UIAlphaTween>();
            duration = tween != null ? tween.duration : -1F;
            return tween != null ? tween.to : -1F;
        }

        public static void Feed(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            LevelController level = scene.Add<LevelController>("level");
            PickupTextFeed feed = MakeFeed(scene);
            table.Bool("twenty free lines under the column, named in order",
                       feed.lines.Count == 20 && ActiveLines(feed) == 0 && feed.lines[19].name == "FeedLine19" &&
                       feed.lines[0].transform.parent == feed.streakColumn, true);

            level.chainValue = 5;
            level.chainCount = 1;
            feed.ShowPickup("Coin", 5, false, false);
            table.Equal("the first streak line has no separator", feed.lines[0].label.text, "Coin");
            table.Equal("multiplier 1 shows only the count", feed.counter.label.text, "5");
            level.chainCount = 3;
            feed.ShowPickup("Coin", 5, false, false);
            table.Equal("later streak lines have the separator", feed.lines[1].label.text, "+ Coin");
            table.Equal("multiplier 3 shows count, separator and 3", feed.counter.label.text, "5 x3");
            table.Bool("streak lines slide in from the left, one spacing apart",
                       feed.lines[1].transform.localPosition == new Vector3(-40F, -27F, 0F) &&
                       feed.counter.counterTransform.localPosition == new Vector3(0F, -12F, 0F), true);
            feed.ShowPickup("Gem", 7, true, false);
            feed.ShowPickup("Star", 9, false, true);
            table.Bool("a secondary line is right-aligned, a featured one big and centred, neither counts",
                       feed.lines[2].label.text == "Gem +7" && feed.lines[2].label.alignment == 3 &&
                       feed.lines[3].label.fontSize == 40 && feed.lines[3].label.alignment == 2 &&
                       feed.lines[3].transform.parent == feed.centreArea && feed.streakLength == 2, true);
            table.Bool("the secondary line is the last right line, below the streak",
                       feed.lastRightLine == feed.lines[2].transform &&
                       feed.lines[2].transform.localPosition.y == -27F - 100F - 27F, true);

            // Success: the first line leaves at once, the next after outcome / (2 + 8), then / 8.
            Vector3 slidFrom = feed.lines[1].transform.localPosition;
            UIWidgetPivot slidPivot = feed.lines[1].label.pivot;
            IEnumerator flush = feed.FlushLines(true);
            feed.streakLength = 2;
            flush.MoveNext();
            table.Equal("the newest streak line goes first", feed.lines[1].GetComponent<UIAlphaTween>() != null &&
                                                            feed.lines[1].GetComponent<UIAlphaTween>().to == 0F, true);
            feed.streakLength = 0;
            scene.gameTime = 0.099F;
            flush.MoveNext();
            float duration;
            AlphaGoal(feed.lines[0].lineObject, out duration);
            table.Same("the older waits one interval, keeping its slide-in fade", duration, 0.2F);
            scene.gameTime = 0.1F;
            flush.MoveNext();
            AlphaGoal(feed.lines[0].lineObject, out duration);
            table.Same("and fades over four of the new length's intervals", duration, 0.5F);
            table.Bool("the flush ends with the lines", flush.MoveNext() || flush.MoveNext(), true);
            PlayScreenScene.StepTweens(1F);
            table.Bool("a line that leaves on success only slides 100 right: no drop, no tip",
                       feed.lines[1].transform.localPosition == slidFrom + new Vector3(100F, 0F, 0F) &&
                           feed.lines[1].label.pivot == slidPivot &&
                           feed.lines[1].transform.localRotation == Quaternion.identity &&
                           !feed.lines[1].lineObject.activeSelf, true);

            // A full pool shows nothing and does not count.
            feed.ResetLines();
            for (int i = 0; i < 20; i++)
                feed.ShowPickup("Coin", 1, false, false);
            int length = feed.streakLength;
            feed.ShowPickup("Coin", 1, false, false);
            feed.ShowPickup("Gem", 1, true, false);
            table.Bool("with 20 lines busy nothing shows and the streak does not count",
                       ActiveLines(feed) == 20 && length == 20 && feed.streakLength == 20, true);

            // A coin scores at once: a rising line outside the streak, freed as it ends, so a run's
            // coins never fill the feed a trick's streak line needs.
            feed.ResetLines();
            level.soundOn = false;
            level.chainValue = 0;
            level.chainCount = 0;
            level.pickups = new[] {
                new PickupDefinition { key = "coin", nameKey = "Coin", kind = 1, value = 1 },
                new PickupDefinition { key = "flip", nameKey = "Flip", kind = 0, value = 50 },
            };
            level.CollectPickup("coin", true);
            table.Bool("a coin makes a secondary line and leaves the streak at 0",
                       ActiveLines(feed) == 1 && feed.lines[0].lineKind == 1 &&
                           feed.lines[0].label.text == "Coin +1" && feed.streakLength == 0 &&
                           feed.lastRightLine == feed.lines[0].transform,
                       true);
            for (int i = 1; i < 20; i++)
                level.CollectPickup("coin", true);
            PlayScreenScene.StepTweens(feed.riseTime + 0.1F);
            level.CollectPickup("flip", true);
            table.Bool("a trick after 20 coins shows as the streak's first line",
                       ActiveLines(feed) == 1 && feed.streakLength == 1 && feed.lines[0].lineKind == 0 &&
                           feed.lines[0].label.text == "Flip" && level.score == 20,
                       true);
            level.pickups = new PickupDefinition[0];

            // Failure: counter out over outcome / 5; each line tips 150 down, one every 0.04 s.
            feed.ResetLines();
            scene.gameTime = 10F;
            Vector3 first = Vector3.zero;
            for (int i = 0; i < 3; i++)
                feed.ShowPickup("Coin", 1, false, false);
            PlayScreenScene.StepTweens(1F);
            table.Bool("a reset frees the lines from their earlier tweens", ActiveLines(feed) == 3, true);
            first = feed.lines[2].transform.localPosition;
            feed.ShowCounterOutcome(false);
            float textTime;
            float textGoal = AlphaGoal(feed.counterText, out textTime);
            float backTime;
            float backGoal = AlphaGoal(feed.counterBackground, out backTime);
            table.Bool("a failed streak fades the counter text and background over 0.2 s",
                       textGoal == 0F && backGoal == 0F && textTime == 0.2F && backTime == 0.2F, true);
            flush = feed.FlushLines(false);
            flush.MoveNext();
            scene.gameTime = 10.039F;
            flush.MoveNext();
            table.Bool("one line tips, the next waits 0.04 s",
                       feed.lines[2].label.pivot == UIWidgetPivot.Center &&
                       feed.lines[1].label.pivot == UIWidgetPivot.BottomRight, true);
            scene.gameTime = 10.041F;
            flush.MoveNext();
            table.Bool("then the next tips", feed.lines[1].label.pivot == UIWidgetPivot.Center, true);
            PlayScreenScene.StepTweens(0.6F);
            table.Bool("a tipped line ends 150 lower and is freed",
                       feed.lines[2].transform.localPosition == first - new Vector3(0F, 150F, 0F) &&
                       !feed.lines[2].lineObject.activeSelf, true);
            scene.Clear();
        }

        private static EffectRegistry Ticks(PlayScreenScene scene, string name, float duration)
        {
            EffectRegistry registry = scene.Add<EffectRegistry>(name);
            EffectStep step = new EffectStep();
            step.name = LevelCompletePanel.TickStep;
            step.target = registry.gameObject;
            step.duration = duration;
            step.delay = -1F;
            registry.entries = new EffectStep[] { step };
            return registry;
        }

        private static Mission Goal(string title, bool completed, bool acknowledged)
        {
            Mission goal = new Mission();
            goal.title = title;
            goal.completed = completed;
            goal.acknowledged = acknowledged;
            return goal;
        }

        // Steps the routine at each game time until it waits past the last one; gives how many steps ran.
        private static bool RunUntil(PlayScreenScene scene, IEnumerator routine, float time)
        {
            scene.gameTime = time;
            return routine.MoveNext();
        }

        public static void LevelEnd(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            GameStateController states = scene.States(GameState.MissionReview);
            scene.Director();
            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            MissionSet set = new MissionSet();
            // A level of two goals: the third row has none.
            set.missions = new Mission[] { Goal("jump", true, true), Goal("fly", true, false) };
            board.standardSets = new MissionSet[] { set, new MissionSet() };
            LevelCompletePanel panel = scene.Add<LevelCompletePanel>("panel");
            for (int i = 0; i < 3; i++)
            {
                panel.goalRows[i].label = scene.Label("goal " + i);
                panel.goalRows[i].tick = scene.Make("tick " + i).transform;
                panel.goalRows[i].secondTick = scene.Make("tick b " + i).transform;
                panel.goalRows[i].effects = Ticks(scene, "goal ticks " + i, 0.3F);
                panel.starSlots[i].root = scene.Make("star " + i);
                panel.starSlots[i].widget = scene.Add<UIWidget>("star widget " + i);
                panel.starSlots[i].effects = Ticks(scene, "star ticks " + i, 0.4F);
            }
            panel.levelTitle.label = scene.Label("title");
            panel.continueButton.root = scene.Make("continue");

            panel.Refresh();
            table.Bool("a missing goal is an empty, not completed row",
                       panel.goalRows[2].label.text == "" && panel.goalRows[2].tick.localScale == new Vector3(0F, 1F, 1F) &&
                       panel.goalRows[2].label.color == new Color(0F, 0F, 0F, 0.8F), true);
            table.Bool("a goal ticked before counts and shows faint",
                       panel.completedGoals == 1 && panel.goalRows[0].label.text == "jump" &&
                       panel.goalRows[0].secondTick.localScale == Vector3.one &&
                       panel.goalRows[0].label.color == new Color(0F, 0F, 0F, 0.2F), true);
            table.Bool("the stars of earlier goals are strong",
                       panel.starSlots[0].widget.color == new Color(0F, 0F, 0F, 0.8F) &&
                       panel.starSlots[1].widget.color == new Color(0F, 0F, 0F, 0.2F), true);

            // One new goal: its row ticks after one step, its star at once, whatever was done before.
            IEnumerator run = panel.Celebrate();
            RunUntil(scene, run, 0F);
            RunUntil(scene, run, 1F);
            table.Bool("the new goal is marked shown", set.missions[1].acknowledged, true);
            table.Same("the row tick waits one stagger step", panel.goalRows[1].effects.entries[0].delay, 0.1F);
            table.Same("the first new star starts at 0", panel.starSlots[1].effects.entries[0].delay, 0F);
            table.Bool("rows and stars already ticked stay",
                       panel.goalRows[0].effects.entries[0].delay == -1F &&
                       panel.starSlots[0].effects.entries[0].delay == -1F &&
                       panel.starSlots[2].effects.entries[0].delay == -1F, true);
            // waits max(0.1 + 0.3, 0 + 0.4) = 0.4, then 0.5; no character: straight to the last continue
            table.Bool("the ticks are waited for", RunUntil(scene, run, 1.39F), true);
            RunUntil(scene, run, 1.4F);
            RunUntil(scene, run, 1.89F);
            RunUntil(scene, run, 1.9F);
            table.Bool("no character: no reveal, and the continue wait", run.MoveNext() &&
                       !panel.rewardView.root && states.state == GameState.MissionReview, true);
            panel.OnContinue();
            table.Bool("continue ends it in state 9", !run.MoveNext() && states.state == GameState.Results, true);
            table.Int("a level with sets left plays no finish sound", scene.sounds.FindAll(s => s == panel.finishSound).Count, 0);

            // Nothing new: no ticks, 1.0 s then 0.5 s; a character of this level is revealed and reported.
            panel.goalRows[1].effects.entries[0].delay = -1F;
            panel.starSlots[1].effects.entries[0].delay = -1F;
            CharacterAppearance characters = scene.Add<CharacterAppearance>("characters");
            CharacterAppearance.Instance = characters;
            ModeSwitch none = scene.Add<ModeSwitch>("first");
            none.catalog = new TuningRecord();
            none.catalog.standardUnlockLevel = 0;
            ModeSwitch unlocked = scene.Add<ModeSwitch>("second");
            unlocked.catalog = new TuningRecord();
            // Each finished level moves the board on: after the first run and this one (the empty second
            // level) it stands at 2, and the unlock of level 3 is revealed.
            unlocked.catalog.standardUnlockLevel = 3;
            unlocked.catalog.displayName = "[b]Zed[/b]";
            unlocked.catalog.achievementId = "zed";
            characters.views = new ModeSwitch[] { none, unlocked };
            GameCenterService service = scene.Add<GameCenterService>("service");
            RecordingCalls reported = new RecordingCalls();
            service.calls = reported;
            service.achievementsLoaded = true;
            GameCenterService.Instance = service;
            panel.rewardView.root = scene.Make("reward");
            panel.rewardView.nameLabel = scene.Label("reward name");
            panel.RestorePositions();
            panel.Refresh();
            run = panel.Celebrate();
            RunUntil(scene, run, 10F);
            table.Bool("still waiting the first second", RunUntil(scene, run, 10.99F) && states.state == GameState.Results, true);
            RunUntil(scene, run, 11F);
            table.Bool("nothing new: no tick plays", panel.goalRows[1].effects.entries[0].delay == -1F &&
                                                    panel.starSlots[2].effects.entries[0].delay == -1F, true);
            table.Bool("then half a second", RunUntil(scene, run, 11.49F) && !panel.rewardView.root.activeSelf, true);
            RunUntil(scene, run, 11.5F);
            table.Equal("the level's character is revealed, its name as written, and reported",
                        board.cursor + " " + panel.rewardIndex + " " + panel.rewardView.root.activeSelf + " " + panel.rewardView.nameLabel.text +
                            " " + panel.rewardView.nameLabel.parseMarkup + " " + string.Join(",", reported.sent.ToArray()),
                        "2 1 True [b]Zed[/b] False achievement zed 100");
            table.Bool("the reveal waits for continue", run.MoveNext() && run.MoveNext(), true);
            panel.OnContinue();
            run.MoveNext();
            table.Bool("and then for the last continue", run.MoveNext() && states.state == GameState.Results, true);
            table.Int("the level that ends the last set plays the finish sound once",
                      scene.sounds.FindAll(s => s == panel.finishSound).Count, 1);
            scene.Clear();
        }

        private static PopupPool MakePopups(PlayScreenScene scene)
        {
            GameObject prefab = scene.Make("marker panel prefab");
            PopupPanel template = prefab.AddComponentOfType<PopupPanel>();
            template.root = prefab;
            template.titleLabel = scene.Label("title");
            template.titleLabel.transform.parent = prefab.transform;
            template.bodyLabel = scene.Label("body");
            template.bodyLabel.transform.parent = prefab.transform;
            template.background = scene.Add<UIWidget>("box");
            template.background.transform.parent = prefab.transform;
            template.arrow = scene.Add<UIWidget>("arrow");
            template.arrow.transform.parent = prefab.transform;
            PopupPool pool = scene.Add<PopupPool>("popups");
            PopupPool.Instance = pool;
            pool.panelPrefab = prefab;
            pool.panelParent = pool.gameObject;
            return pool;
        }

        private static GameCenterScore Score(string id, string alias, long value)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["playerId"] = id;
            map["alias"] = alias;
            map["value"] = value;
            GameCenterScore score = new GameCenterScore(map);
            score.playerId = id;
            score.alias = alias;
            score.value = value;
            return score;
        }

        public static void Markers(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            GameStateController states = scene.States(GameState.Playing);
            TutorialController options = scene.Add<TutorialController>("options");
            TutorialController.Instance = options;
            options.ready = true;
            RunTracker tracker = scene.Add<RunTracker>("tracker");
            tracker.profile = new StatProfile();
            ItemPoolManager pools = scene.Add<ItemPoolManager>("pools");
            ItemPoolManager.Instance = pools;
            GameWorld world = scene.Add<GameWorld>("world");
            GameWorld.Instance = world;
            world.runStartX = 3F;
            PopupPool popups = MakePopups(scene);
            ScoreMarkers markers = scene.Add<ScoreMarkers>("markers");
            ScoreMarkers.Instance = markers;
            markers.markerPrefab = scene.Make("marker prefab");

            markers.ShowBest();
            table.Bool("no best distance: no marker", markers.bestMarker == null, true);
            tracker.profile.Stat15 = 1200;
            markers.ShowBest();
            DistanceMarker best = markers.bestMarker;
            PopupPanel panel = best != null ? best.panel : null;
            table.Bool("a best distance is marked where the run began plus the distance",
                       best != null && best.marker != null && best.marker.transform.position == new Vector3(1203F, 0F, 1F),
                       true);
            if (best != null && best.marker != null)
                scene.made.Add(best.marker);
            table.Bool("its popup: width 250, distance 80, arrow below, not touchable, shown",
                       panel != null && panel.content.width == 250 && panel.content.distance == 80F &&
                       panel.content.arrowSide == 3 && !panel.content.touchable && !panel.hideWhenFaded &&
                       panel.shown, true);
            table.Equal("the distance in the game's number format", panel != null ? panel.content.bodyKey : "",
                        "1,200" + DistanceMarker.UnitSuffix);
            tracker.profile.Stat15 = 0;
            markers.ShowBest();
            table.Bool("a later zero keeps the marker", markers.bestMarker == best && best.marker.activeSelf, true);

            // Paused, a release hides the marker object but the popup stays up.
            Time.timeScale = 0F;
            best.Release();
            table.Bool("Release while paused leaves the popup up", !best.marker.activeSelf && panel.shown, true);
            Time.timeScale = 1F;

            GameCenterService service = scene.Add<GameCenterService>("service");
            RecordingCalls signedIn = new RecordingCalls();
            service.calls = signedIn;
            GameCenterService.Instance = service;
            service.playerAlias = "me";
            service.leaderboardBScores = new List<GameCenterScore> { Score("p1", "me", 500), Score("p2", "[ff0000]Bo", 900) };
            markers.ShowFriends();
            DistanceMarker friend = markers.friendMarkers.Count == 1 ? markers.friendMarkers[0] : null;
            if (friend != null && friend.marker != null)
                scene.made.Add(friend.marker);
            table.Int("the own score is left out of the friends' markers", markers.friendMarkers.Count, 1);
            table.Bool("a friend's alias is shown as written",
                       friend != null && friend.labelKey == "[ff0000]Bo" && friend.position == 900 &&
                       !friend.panel.titleLabel.parseMarkup, true);
            PlayScreenScene.StepTweens(1F);
            signedIn.authenticated = false;
            markers.ShowFriends();
            table.Bool("signed out: the markers go", markers.friendMarkers.Count == 0 && !friend.marker.activeSelf, true);
            table.Bool("and the pooled panel takes markup again", !friend.panel.shown && friend.panel.titleLabel.parseMarkup,
                       true);

            // A gate not yet revealed holds the popup until it shows it.
            markers.markerPrefab = scene.Make("gated marker prefab");
            GroundSnapper gate = markers.markerPrefab.AddComponentOfType<GroundSnapper>();
            gate.enabled = false;
            tracker.profile.Stat15 = 50;
            markers.ShowBest();
            DistanceMarker gated = markers.bestMarker;
            if (gated.marker != null)
                scene.made.Add(gated.marker);
            table.Bool("an unrevealed gate holds the popup", gated.revealGate != null && !gated.panel.shown &&
                                                            gated.revealGate.popup == gated.panel, true);
            states.state = GameState.RunOver;
            tracker.profile.Stat15 = 70;
            markers.ShowBest();
            table.Bool("outside play ShowBest does nothing", markers.bestMarker == gated, true);

            for (int i = 0; i < popups.pool.Count; i++)
                scene.made.Add(popups.pool[i].gameObject);
            scene.Clear();
        }

        public static void ScreenBits(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            GameStateController states = scene.States(GameState.Playing);
            RunTracker tracker = scene.Add<RunTracker>("tracker");
            tracker.profile = new StatProfile();
            PopupPool popups = MakePopups(scene);

            FirstRunHint hint = scene.Add<FirstRunHint>("hint");
            hint.hintContent = new PopupContent();
            hint.ShowHint();
            table.Bool("outside the menu the hint does nothing", tracker.profile.Stat72 == 0 && popups.pool.Count == 0,
                       true);
            states.state = GameState.Menu;
            hint.ShowHint();
            table.Bool("on the menu it shows once and marks the profile",
                       tracker.profile.Stat72 == 1 && popups.pool.Count == 1 && popups.pool[0].shown, true);

            // Enabled with the tutorial ready and the second character unlocked, the hint is due in 1.5 s;
            // disabled meanwhile, it is not.
            TutorialController options = scene.Add<TutorialController>("options");
            TutorialController.Instance = options;
            options.ready = true;
            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            CharacterAppearance characters = scene.Add<CharacterAppearance>("characters");
            CharacterAppearance.Instance = characters;
            ModeSwitch second = scene.Add<ModeSwitch>("second");
            second.catalog = new TuningRecord();
            second.catalog.standardUnlockLevel = 1;
            characters.views = new ModeSwitch[] { scene.Add<ModeSwitch>("first"), second };
            GameObject reward = scene.Make("reward");
            hint.rewardObject = reward;
            hint.hintEnabled = true;
            tracker.profile.Stat72 = 0;
            hint.gameObject.SetActive(false);
            hint.gameObject.SetActive(true);
            table.Bool("enabled ready and unlocked: the reward shows and the hint is due",
                       reward.activeSelf && hint.IsInvoking("ShowHint"), true);
            hint.gameObject.SetActive(false);
            table.Bool("disabled before it is due, it never comes", hint.IsInvoking("ShowHint"), false);
            second.catalog.standardUnlockLevel = 2;
            hint.gameObject.SetActive(true);
            table.Bool("a locked second character: no reward, no hint",
                       !reward.activeSelf && !hint.IsInvoking("ShowHint"), true);

            HintText text = scene.Add<HintText>("hints");
            text.label = scene.Label("hint label");
            text.hints = new HintRecord[] { Record("jump", "key_a"), Record("fly", "key_b"), Record("jump", "key_c") };
            text.ShowHint("jump");
            table.Equal("the last hint of the id wins", text.label.text, LocalizationTable.Get("key_c"));
            text.ShowHint("JUMP");
            table.Equal("ids compare exactly", text.label.text, LocalizationTable.Get("key_c"));

            for (int i = 0; i < popups.pool.Count; i++)
                scene.made.Add(popups.pool[i].gameObject);
            scene.Clear();
        }

        private static HintRecord Record(string id, string key)
        {
            HintRecord record = new HintRecord();
            record.id = id;
            record.key = key;
            return record;
        }

        public static void Countdown(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            GameStateController states = scene.States(GameState.Playing);
            scene.Director();
            PlayHud hud = scene.Add<PlayHud>("hud");
            PlayHud.Instance = hud;
            hud.countdownLabel = scene.Label("countdown");

            scene.realTime = 100F;
            states.paused = true;
            IEnumerator run = hud.Countdown(hud.countdownTime);
            run.MoveNext();
            table.Near("the countdown ends 1.9995 s ahead", hud.countdownEnd - 100F, 1.9995F, 0.0001F);
            // real time -> label, ticks so far, still paused
            object[,] steps =
            {
                { 100F, "3", 1, true }, { 100.2F, "3", 1, true }, { 100.4F, "3", 1, true },
                { 100.6F, "2", 2, true }, { 101.0F, "1", 3, true }, { 101.49F, "1", 3, true },
                { 101.5F, "GO", 3, false }, { 102.19F, "GO", 3, false }, { 102.2F, "", 3, false },
            };
            string go = LocalizationTable.Get(hud.goTextKey);
            for (int i = 1; i < steps.GetLength(0); i++)
            {
                scene.realTime = (float)steps[i, 0];
                run.MoveNext();
                table.Equal("at " + steps[i, 0] + " the label", hud.countdownLabel.text,
                            (string)steps[i, 1] == "GO" ? go : steps[i, 1]);
                table.Int("at " + steps[i, 0] + " the ticks", scene.sounds.FindAll(s => s == PlayHud.TickSound).Count,
                          (int)steps[i, 2]);
                table.Bool("at " + steps[i, 0] + " paused", states.paused, (bool)steps[i, 3]);
            }
            table.Bool("the go sound once, and the countdown is over",
                       scene.sounds.FindAll(s => s == PlayHud.GoSound).Count == 1 && !run.MoveNext(), true);

            // Other lengths: d, then steps of real time -> label, ticks, still paused. A value of 0 or below
            // shows as a plain "0" and never ticks; with no length left the countdown goes at once.
            object[][] lengths =
            {
                new object[] { 0.5F, 100F, "1", 1, true, 100.3F, "0", 1, true, 100.5F, "GO", 1, false },
                new object[] { 1.5F, 100F, "3", 1, true, 100.6F, "2", 2, true, 101F, "1", 3, true,
                               101.4998F, "0", 3, true, 101.5F, "GO", 3, false },
                new object[] { 0F, 100F, "GO", 0, false },
                new object[] { -1F, 100F, "GO", 0, false },
            };
            foreach (object[] r in lengths)
            {
                scene.sounds.Clear();
                hud.shownNumber = 0F;
                states.paused = true;
                run = hud.Countdown((float)r[0]);
                for (int k = 1; k + 3 < r.Length; k += 4)
                {
                    scene.realTime = (float)r[k];
                    run.MoveNext();
                    string label = "countdown " + r[0] + " at " + r[k];
                    table.Equal(label + ": the label", hud.countdownLabel.text,
                                (string)r[k + 1] == "GO" ? go : r[k + 1]);
                    table.Int(label + ": the ticks", scene.sounds.FindAll(s => s == PlayHud.TickSound).Count,
                              (int)r[k + 2]);
                    table.Bool(label + ": paused", states.paused, (bool)r[k + 3]);
                }
            }

            // Resuming where no countdown can run unpauses at once.
            states.paused = true;
            hud.gameObject.SetActive(false);
            hud.ResumeWithCountdown();
            table.Bool("resuming with the HUD inactive unpauses at once", states.paused, false);
            hud.gameObject.SetActive(true);
            states.paused = true;
            states.state = GameState.RunOver;
            hud.ResumeWithCountdown();
            table.Bool("and outside play", states.paused, false);
            states.state = GameState.Playing;
            states.paused = true;
            hud.countdownLabel.text = "";
            hud.shownNumber = 0F;
            hud.ResumeWithCountdown();
            table.Bool("in play the countdown starts and the game stays paused",
                       states.paused && hud.countdownLabel.text == "3", true);
            hud.StopCoroutine(PlayHud.CountdownRoutine);
            scene.Clear();
        }
    }
}
