using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameChecks
{
    // Answers as a signed-in Game Center would and records every request.
    internal sealed class RecordingCalls : GameCenterCalls
    {
        public bool authenticated = true;
        public string alias = "Me";
        public string id = "G:me";
        public readonly List<string> sent = new List<string>();

        public override bool IsPlayerAuthenticated() { return authenticated; }
        public override string PlayerAlias() { return alias; }
        public override string PlayerIdentifier() { return id; }
        public override void AuthenticateLocalPlayer() { sent.Add("authenticate"); }
        public override void GetAchievements() { sent.Add("achievements"); }
        public override void ReportAchievement(string identifier, float percent) { sent.Add("achievement " + identifier + " " + percent); }
        public override void ShowAchievements() { sent.Add("show achievements"); }
        public override void ShowLeaderboardWithTimeScope(int timeScope) { sent.Add("show boards " + timeScope); }
        public override void ReportScore(long score, string leaderboardId) { sent.Add("score " + score + " " + leaderboardId); }
        public override void RetrieveScores(bool friendsOnly, int timeScope, int start, int length, string leaderboardId) { sent.Add("top " + leaderboardId); }
        public override void RetrieveScoresForPlayerId(string playerId, string leaderboardId) { sent.Add("own " + playerId + " " + leaderboardId); }
        public override void RetrieveFriends(bool loadImages, bool largeImages) { sent.Add("friends"); }
        public override void LoadPlayerData(string[] playerIds, bool loadImages, bool largeImages) { sent.Add("players " + string.Join(",", playerIds)); }
        public override void ShowCompletionBannerForAchievements() { sent.Add("banners"); }

        public int Count(string prefix)
        {
            return sent.FindAll(s => s.StartsWith(prefix, StringComparison.Ordinal)).Count;
        }
    }

    public static class MenuShopChecks
    {
        private const string SkinShader = "Shader \"Test/Skin\" {\n" +
                                          "Properties { _MainTex (\"Main\", 2D) = \"white\" {}\n" +
                                          "_SecondTex (\"Second\", 2D) = \"white\" {} }\n" +
                                          "SubShader { Pass { SetTexture [_MainTex] } }\n" +
                                          "}";

        private static GameCenterScore Score(string category, string playerId, string alias, long value)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["category"] = category;
            map["playerId"] = playerId;
            map["alias"] = alias;
            map["value"] = value;
            return new GameCenterScore(map);
        }

        private static GameCenterAchievement Achievement(string id, float percent, bool completed)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["identifier"] = id;
            map["percentComplete"] = (double)percent;
            map["completed"] = completed;
            return new GameCenterAchievement(map);
        }

        private static GameCenterPlayer Person(string playerId, string alias)
        {
            Dictionary<string, object> map = new Dictionary<string, object>();
            map["playerId"] = playerId;
            map["alias"] = alias;
            return new GameCenterPlayer(map);
        }

        private static GameCenterService Service(StatsScene scene, RecordingCalls calls)
        {
            GameCenterService service = scene.Add<GameCenterService>("center");
            GameCenterService.Instance = service;
            service.calls = calls;
            return service;
        }

        private static Transform Node(StatsScene scene, string name)
        {
            GameObject holder = new GameObject(name);
            scene.made.Add(holder);
            return holder.transform;
        }

        private static DialogManager Dialog(StatsScene scene)
        {
            DialogManager dialog = scene.Add<DialogManager>("dialog");
            DialogManager.Instance = dialog;
            dialog.titleLabel = scene.Add<UITextLabel>("title");
            dialog.bodyLabel = scene.Add<UITextLabel>("body");
            return dialog;
        }

        // Where the screen behind the dialog is heading: dimmed while it asks, back to 1 once it is closed.
        private static float BehindAlpha(UIWidget behind)
        {
            UIAlphaTween tween = behind.GetComponent<UIAlphaTween>();
            return tween != null ? tween.to : -1F;
        }

        private static void Drain(IEnumerator routine, int steps)
        {
            for (int i = 0; i < steps && routine.MoveNext(); i++)
            {
            }
        }

        public static void Consent(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            RecordingCalls calls = new RecordingCalls();
            GameCenterService service = Service(scene, calls);
            DialogManager dialog = Dialog(scene);
            service.consentTitleKey = "Game Center?";
            UIWidget behind = scene.Add<UIWidget>("behind");

            IEnumerator ask = service.AskConsent();
            Drain(ask, 3);
            table.Bool("the question waits for an answer", service.consentPromptFinished, false);
            table.Same("and dims the screen behind", BehindAlpha(behind), 0.2F);
            dialog.Cancel();
            Drain(ask, 1);
            table.Int("declining stores -1, not 0", scene.profile.Stat49, -1);
            table.Bool("and shows the decline notice, still waiting", service.consentPromptFinished, false);
            dialog.Confirm();
            Drain(ask, 3);
            table.Bool("the notice's answer ends the prompt", service.consentPromptFinished, true);
            table.Same("and closes the dialog", BehindAlpha(behind), 1F);
            table.Int("without signing in", calls.Count("authenticate"), 0);
            service.StartSignIn();
            table.Int("StartSignIn after a decline only logs", calls.sent.Count, 0);
            table.Bool("and says why", service.GetLog().Contains("declined Game Center"), true);

            scene.profile.Stat49 = 7;
            service.StartSignIn();
            table.Int("a merged consent outside -1..1 does not sign in", calls.sent.Count, 0);

            scene.profile.Stat49 = 0;
            ask = service.AskConsent();
            Drain(ask, 2);
            table.Same("asking again dims again", BehindAlpha(behind), 0.2F);
            dialog.Confirm();
            Drain(ask, 3);
            table.Int("accepting stores 1", scene.profile.Stat49, 1);
            table.Same("and closes the dialog at once", BehindAlpha(behind), 1F);
            table.Equal("and signs in", string.Join("|", calls.sent.ToArray()), "authenticate");
            table.Bool("and ends the prompt", service.consentPromptFinished, true);

            calls.sent.Clear();
            service.OnSignedIn();
            table.Equal("the sign-in event takes the alias", service.playerAlias, "Me");
            table.Equal("and asks for banners, achievements, top and own scores",
                        string.Join("|", calls.sent.ToArray()),
                        "banners|achievements|top " + GameCenterService.LeaderboardB + "|top " +
                            GameCenterService.LeaderboardA + "|own G:me " + GameCenterService.LeaderboardA +
                            "|own G:me " + GameCenterService.LeaderboardB);
            int sent = calls.sent.Count;
            service.OnSignedIn();
            table.Int("a second sign-in event without a sign-out is ignored", calls.sent.Count, sent);
            service.OnSignedOut();
            service.OnSignedIn();
            table.Int("after a sign-out the next one is handled", calls.sent.Count, 2 * sent);

            // The hub's events reach the handlers once subscribed, and no more once removed.
            GameCenterManager.onPlayerDidLogOut += Nothing;
            GameCenterManager.onPlayerDidLogOut -= Nothing;
            GameCenterManager manager =
                (GameCenterManager)GameObject.Find("GameCenterManager").GetComponent(typeof(GameCenterManager));
            service.SetEventHandlers(true);
            manager.playerDidLogOut("");
            table.Bool("the hub's sign-out reaches the service", service.signInHandled, false);
            manager.playerDidAuthenticate("");
            table.Bool("and its sign-in", service.signInHandled, true);
            service.SetEventHandlers(false);
            manager.playerDidLogOut("");
            table.Bool("removed handlers hear nothing", service.signInHandled, true);

            calls.authenticated = false;
            calls.sent.Clear();
            service.ReportScoreA(5);
            service.RetrieveTopScores();
            service.LoadAchievements();
            table.Int("signed out, requests send nothing", calls.sent.Count, 0);
            scene.Clear();
        }

        private static void Nothing()
        {
        }

        public static void CenterScores(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            RecordingCalls calls = new RecordingCalls();
            GameCenterService service = Service(scene, calls);
            string a = GameCenterService.LeaderboardA;
            string b = GameCenterService.LeaderboardB;
            string c = GameCenterService.LeaderboardC;
            // leaderboard, server value, local best -> stored best, report sent
            var cases = new[]
            {
                new { board = a, server = 120L, local = 100, stored = 120, report = "" },
                new { board = a, server = 80L, local = 100, stored = 100, report = "score 100 " + a },
                new { board = a, server = 100L, local = 100, stored = 100, report = "" },
                new { board = b, server = 120L, local = 100, stored = 120, report = "" },
                new { board = b, server = 80L, local = 100, stored = 100, report = "score 100 " + b },
                new { board = c, server = 120L, local = 100, stored = 120, report = "" },
                new { board = c, server = 80L, local = 100, stored = 100, report = "score 100 " + c },
                new { board = a, server = 5000000000L, local = 100, stored = int.MaxValue, report = "" },
                new { board = b, server = 4294967396L, local = 100, stored = int.MaxValue, report = "" },
            };
            foreach (var r in cases)
            {
                scene.profile.ownBestScore = r.local;
                scene.profile.ownStat15 = r.local;
                scene.profile.ownStat41 = r.local;
                calls.sent.Clear();
                service.OnOwnScoresLoaded(new List<GameCenterScore>
                {
                    Score(r.board, "G:other", "Me", 999999L), Score(r.board, "G:me", "Me", r.server),
                });
                int stored = r.board == a ? scene.profile.ownBestScore
                                          : (r.board == b ? scene.profile.ownStat15 : scene.profile.ownStat41);
                string label = r.board + " server " + r.server + " local " + r.local;
                table.Int(label + ": stored", stored, r.stored);
                table.Equal(label + ": reported", string.Join("|", calls.sent.ToArray()), r.report);
            }

            service.OnScoresLoaded(new List<GameCenterScore>
            {
                Score(a, "G:1", "Twin", 10L), Score(a, "G:2", "Twin", 20L), Score(b, "G:1", "Twin", 5L),
                Score("elsewhere", "G:3", "Other", 1L),
            });
            service.OnScoresLoaded(new List<GameCenterScore> {Score(a, "G:1", "Twin", 30L)});
            table.Int("two friends of one alias keep two entries", service.leaderboardAScores.Count, 2);
            table.Equal("the same player is replaced in place",
                        service.leaderboardAScores[0].value + "," + service.leaderboardAScores[1].value, "30,20");
            table.Int("the second board is cached apart; others are ignored", service.leaderboardBScores.Count, 1);
            table.Equal("the scores' players are asked for", calls.sent[calls.sent.Count - 1], "players G:1");

            service.OnPlayersLoaded(new List<GameCenterPlayer> {Person("G:1", "Twin"), Person("G:2", "Twin")});
            service.OnPlayersLoaded(new List<GameCenterPlayer> {Person("G:2", "Renamed")});
            table.Int("players are merged by identifier", service.knownPlayers.Count, 2);
            table.Equal("and found by it", service.FindPlayer("G:2").alias, "Renamed");
            table.Bool("an unknown identifier finds none", service.FindPlayer("G:9") == null, true);
            scene.Clear();
        }

        public static void CenterAchievements(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            RecordingCalls calls = new RecordingCalls();
            GameCenterService service = Service(scene, calls);
            service.ReportAchievement("early", 50);
            table.Int("nothing goes out before the first list", calls.sent.Count, 0);

            AchievementMission near = new AchievementMission {achievementId = "near", percent = 40};
            AchievementMission full = new AchievementMission {achievementId = "full", percent = 100};
            AchievementMission done = new AchievementMission {achievementId = "done", percent = 10};
            AchievementMission unknown = new AchievementMission {achievementId = "unknown", percent = 30};
            service.goalTrackers = new[] {near, full, done, unknown};
            service.OnAchievementsLoaded(new List<GameCenterAchievement>
            {
                Achievement("near", 0F, false), Achievement("full", 0F, false), Achievement("done", 100F, true),
                Achievement("same", 100F, false), Achievement("almost", 99.5F, false),
            });
            table.Bool("a listed goal becomes known", near.known && full.known, true);
            table.Bool("and takes the completed flag", done.completed && !near.completed, true);
            table.Bool("an unlisted goal stays unknown", unknown.known, false);

            calls.sent.Clear();
            service.ReportAchievement("same", 100);
            table.Int("a percent the list already holds goes out once (here: not again)", calls.sent.Count, 0);
            service.ReportAchievement("almost", 100);
            table.Equal("99.5 on the server and 100 here goes out", string.Join("|", calls.sent.ToArray()),
                        "achievement almost 100");

            calls.sent.Clear();
            service.ReportGoalProgress();
            table.Equal("goal progress: below 100 only, known and open only", string.Join("|", calls.sent.ToArray()),
                        "achievement near 40");
            service.ReportGoalProgress();
            table.Int("an unchanged percent is not sent again", calls.sent.Count, 1);
            table.Int("the sent percent is kept", near.reportedPercent, 40);

            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            board.cursor = 1;
            CharacterAppearance appearance = scene.Add<CharacterAppearance>("appearance");
            CharacterAppearance.Instance = appearance;
            ModeSwitch open = scene.Add<ModeSwitch>("open");
            open.catalog = new TuningRecord {achievementId = "near", standardUnlockLevel = 2};
            ModeSwitch shut = scene.Add<ModeSwitch>("shut");
            shut.catalog = new TuningRecord {achievementId = "full", standardUnlockLevel = 3};
            appearance.views = new[] {open, shut};
            calls.sent.Clear();
            service.ReportCharacterAchievements();
            table.Equal("a reached character's open achievement goes out at 100",
                        string.Join("|", calls.sent.ToArray()), "achievement near 100");

            calls.sent.Clear();
            service.OnAchievementsReset();
            table.Bool("a reset reopens every goal", done.completed, false);
            table.Equal("and reloads", string.Join("|", calls.sent.ToArray()), "achievements");
            scene.Clear();
        }

        public static void Appearance(CheckTable table)
        {
            // state, vertical speed -> mode, pose (from mode 3, pose 3)
            float third = 4F / 12F;
            var rows = new[]
            {
                new { s = Player.PlayerState.Riding, v = 0.5F, mode = 1, pose = 1 },
                new { s = Player.PlayerState.Riding, v = third, mode = 2, pose = 0 },
                new { s = Player.PlayerState.Riding, v = 0.2F, mode = 3, pose = 0 },
                new { s = Player.PlayerState.Riding, v = 0.1F, mode = 4, pose = 0 },
                new { s = Player.PlayerState.Riding, v = 0F, mode = 0, pose = 0 },
                new { s = Player.PlayerState.Riding, v = -1F, mode = 0, pose = 2 },
                new { s = Player.PlayerState.Waiting, v = 1F, mode = 9, pose = 0 },
                new { s = Player.PlayerState.Rail, v = -1F, mode = 7, pose = 2 },
                new { s = Player.PlayerState.Air, v = 0F, mode = 5, pose = 0 },
                new { s = Player.PlayerState.Spinning, v = -1F, mode = 6, pose = 1 },
                new { s = Player.PlayerState.Crashed, v = 1F, mode = 8, pose = 3 },
                new { s = Player.PlayerState.Flight, v = 1F, mode = 10, pose = 4 },
                new { s = Player.PlayerState.Respawning, v = 1F, mode = 3, pose = 3 },
            };
            foreach (var r in rows)
            {
                int mode = 3;
                int pose = 3;
                CharacterAppearance.ModeAndPose(r.s, r.v, ref mode, ref pose);
                table.Equal("state " + r.s + " v " + r.v, mode + "/" + pose, r.mode + "/" + r.pose);
            }
            table.Int("v exactly 4/12 is band 1", CharacterAppearance.SpeedBand(third), 1);

            StatsScene scene = new StatsScene();
            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            CharacterAppearance appearance = scene.Add<CharacterAppearance>("appearance");
            CharacterAppearance.Instance = appearance;
            ModeSwitch[] views = new ModeSwitch[5];
            for (int i = 0; i < views.Length; i++)
            {
                views[i] = scene.Add<ModeSwitch>("view " + i);
                views[i].catalog = new TuningRecord {standardUnlockLevel = i + 1, gravityScale = i, heightOffset = i};
            }
            appearance.views = views;
            appearance.heightTarget = Node(scene, "height");
            appearance.body = scene.Add<Rigidbody2D>("body");

            board.cursor = 1;
            // stored character -> selected after start
            var stored = new[] {new {n = 1, want = 1}, new {n = 2, want = 0}, new {n = 7, want = 0}, new {n = -1, want = 0}};
            foreach (var r in stored)
            {
                scene.profile.ownStat71 = r.n;
                appearance.RestoreSelection();
                table.Equal("stored character " + r.n + " with cursor 1",
                            appearance.selected + " stored " + scene.profile.ownStat71, r.want + " stored " + r.want);
            }
            appearance.Select(1);
            table.Bool("only the selected view is shown", views[1].gameObject.activeSelf && !views[0].gameObject.activeSelf,
                       true);
            table.Same("the character's gravity goes to the body", appearance.body.gravityScale, 1F);
            table.Same("its height offset lifts the height target", appearance.heightTarget.localPosition.y, -1.1F);

            // Mode 10 turns the view's switch on, which sets the game mode and keeps the character.
            appearance.mode = 10;
            appearance.Select(1);
            table.Int("selecting in mode 10 sets the game mode 4", (int)appearance.currentMode, 4);
            table.Int("and keeps the selected character", appearance.selected, 1);
            table.Int("which is stored", scene.profile.ownStat71, 1);
            appearance.mode = 0;

            appearance.Select(0);
            appearance.player = scene.Add<Player>("player");
            appearance.player.state = Player.PlayerState.Flight;
            MethodInfo update = typeof(CharacterAppearance).GetMethod("Update", BindingFlags.NonPublic | BindingFlags.Instance);
            float scale = Time.timeScale;
            Time.timeScale = 0F;
            appearance.mode = 2;
            appearance.pose = 1;
            update.Invoke(appearance, null);
            table.Equal("time scale 0 freezes mode and pose", appearance.mode + "/" + appearance.pose, "2/1");
            Time.timeScale = 1F;
            appearance.player.state = Player.PlayerState.Spinning;
            update.Invoke(appearance, null);
            table.Equal("running, the frame follows the state", appearance.mode + "/" + appearance.pose,
                        "6/1");
            Time.timeScale = scale;
            scene.Clear();
        }

        public static void AppearanceTextures(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            CharacterAppearance appearance = scene.Add<CharacterAppearance>("appearance");
            CharacterAppearance.Instance = appearance;
            ModeSwitch view = scene.Add<ModeSwitch>("view");
            view.catalog = new TuningRecord();
            appearance.views = new[] {view};
            // Textures: the device's tier picks the pair; a swap unloads what it replaced.
            Texture2D[] mains = {new Texture2D(4, 4), new Texture2D(4, 4)};
            Texture2D[] seconds = {new Texture2D(4, 4), new Texture2D(4, 4)};
            view.catalog.mainTextures = mains;
            view.catalog.secondTextures = seconds;
            appearance.skinMaterial = new Material(SkinShader);
            appearance.detailMaterial = new Material(SkinShader);
            Texture2D before = new Texture2D(4, 4);
            appearance.skinMaterial.mainTexture = before;
            appearance.Select(0);
            table.Bool("without a device setup the other tier's pair is used",
                       appearance.skinMaterial.mainTexture == mains[1] && appearance.detailMaterial.mainTexture == mains[1] &&
                           appearance.skinMaterial.GetTexture(CharacterAppearance.SecondTextureProperty) == seconds[1],
                       true);
            table.Bool("the replaced texture is unloaded", before == null, true);
            appearance.Select(0);
            table.Bool("selecting the active character again unloads nothing", mains[1] != null && seconds[1] != null,
                       true);
            DeviceSetup device = scene.Add<DeviceSetup>("device");
            DeviceSetup.Instance = device;
            device.textureSet = 1;
            appearance.Select(0);
            table.Bool("the standard tier takes the first pair", appearance.skinMaterial.mainTexture == mains[0], true);
            DeviceSetup.Instance = null;
            Object.DestroyImmediate(device.gameObject);
            appearance.skinMaterial = null;
            appearance.detailMaterial = null;

            scene.Clear();
        }

        private static ShopItem Offer(string key, int kind, int price)
        {
            return new ShopItem {key = key, kind = kind, price = price, titleKey = "title " + key, nameKey = key};
        }

        public static void ShopPanels(CheckTable table)
        {
            ShopItem.AddName("OwnedStat41", "Stat35");
            ShopItem.AddName("Stat41Max", "Stat42");
            StatsScene scene = new StatsScene();
            ShopCheckout shop = scene.Add<ShopCheckout>("shop");
            ShopCheckout.Instance = shop;
            shop.ownedKey = "OWNED";
            shop.maxedKey = "MAXED";
            shop.buyKey = "BUY";
            shop.upgradeKey = "UP";
            shop.priceFormat = "{0} coins";
            shop.buyPriceFormat = "{0}: {1}";
            ShopList list = scene.Add<ShopList>("list");
            GameObject prefab = new GameObject("panel prefab");
            scene.made.Add(prefab);
            prefab.AddComponentOfType<ShopItemPanel>();
            list.itemPrefab = prefab;
            list.listRoot.transform = Node(scene, "root");

            shop.items = new[] {Offer("nothing", 1, 1), Offer("Stat41", 1, 1)};
            list.Build();
            table.Int("a first offer not available builds nothing", list.items[0] == null && list.items[1] == null ? 0 : 1,
                      0);
            shop.items = new[] {Offer("Stat41", 2, 1), Offer("Stat42", 1, 3), Offer("nothing", 0, 1), Offer("Stat35", 0, 1)};
            list.Build();
            GameObject first = list.items[0].gameObject;
            list.Build();
            table.Bool("a rebuild destroys the earlier panels", first == null, true);
            table.Equal("and names restart at 0", list.items[0].name + "|" + list.items[1].name, "0 Stat41|1 Stat42");
            table.Bool("offers after the first unavailable one stay empty", list.items[2] == null && list.items[3] == null,
                       true);

            list.listPanel = scene.Add<UIPanel>("list panel");
            list.FitToScreen(750F, 1334F);
            table.Same("the list clips to the height less 190", list.listPanel.baseClipRegion,
                       new Vector4(0F, 0F, 750F, 1144F));
            table.Same("and sits in the middle of it", list.listPanel.transform.localPosition, new Vector3(0F, 572F, 0F));

            ShopItemPanel panel = list.items[1];
            panel.priceLabel = scene.Add<UITextLabel>("price");
            panel.priceButton = scene.Add<UIPushButton>("button");
            ShopItem unlock = panel.item;
            // kind, owned, balance, price -> text, button (a pack sells again, however many are owned)
            var unlocks = new[]
            {
                new { kind = 1, owned = 1, coins = 999, price = 3, text = "OWNED", on = false },
                new { kind = 1, owned = 0, coins = 3, price = 3, text = "3: BUY", on = true },
                new { kind = 1, owned = 0, coins = 2, price = 3, text = "3 coins", on = false },
                new { kind = 0, owned = 5, coins = 3, price = 3, text = "3: BUY", on = true },
                new { kind = 0, owned = 0, coins = 2, price = 3, text = "3 coins", on = false },
            };
            foreach (var r in unlocks)
            {
                scene.profile.ownStat35 = r.owned;
                scene.profile.ownCurrency = r.coins;
                unlock.key = "Stat41";
                unlock.kind = r.kind;
                unlock.price = r.price;
                panel.Refresh();
                string label = "kind " + r.kind + " owned " + r.owned + " with " + r.coins + " for " + r.price;
                table.Equal(label + ": text", panel.priceLabel.text, r.text);
                table.Bool(label + ": button", panel.priceButton.enabled, r.on);
            }
            unlock.kind = 1;

            ShopItemPanel bar = list.items[0];
            bar.priceLabel = scene.Add<UITextLabel>("bar price");
            bar.priceButton = scene.Add<UIPushButton>("bar button");
            bar.segmentParent = Node(scene, "segments");
            GameObject segment = new GameObject("segment prefab");
            scene.made.Add(segment);
            segment.AddComponentOfType<UIWidget>();
            bar.segmentPrefab = segment;
            bar.item.levelPrices = new[] {5, 6, 7, 8};
            scene.profile.ownCurrency = 100;
            // level, max -> price text, segments
            var levels = new[]
            {
                new { level = 1, max = 4, text = "6: UP", count = 4 },
                new { level = 4, max = 4, text = "MAXED", count = 4 },
                new { level = 9, max = 4, text = "MAXED", count = 4 },
                new { level = -3, max = 4, text = "5: UP", count = 4 },
                new { level = 0, max = 0, text = "MAXED", count = 4 },
            };
            foreach (var r in levels)
            {
                scene.profile.ownStat41 = r.level;
                scene.profile.ownStat42 = r.max;
                bar.Refresh();
                string label = "upgrade level " + r.level + " of " + r.max;
                table.Equal(label + ": text", bar.priceLabel.text, r.text);
                table.Int(label + ": segments", bar.segments.Length, r.count);
                table.Bool(label + ": bar shown", bar.segmentParent.gameObject.activeSelf, r.max > 0);
            }
            table.Bool("at the maximum the button is off", bar.priceButton.enabled, false);

            bar.filledColour = Color.white;
            bar.emptyColour = Color.black;
            bar.BuildBar(2, 4);
            UIWidget w3 = bar.segments[3].GetComponent<UIWidget>();
            table.Same("4 levels: segments 52 apart", bar.segments[3].transform.localPosition.x, 156F);
            table.Int("drawn 46 wide", w3.width, 46);
            table.Bool("filled below the level only",
                       bar.segments[1].GetComponent<UIWidget>().color == Color.white && w3.color == Color.black, true);
            table.Equal("segments are named by index", bar.segments[3].name, "Segment 3");

            // The prompt asks, then buys or closes.
            DialogManager dialog = Dialog(scene);
            PurchasePrompt prompt = scene.Add<PurchasePrompt>("prompt");
            prompt.item = unlock;
            unlock.blocked = true;
            dialog.titleLabel.text = "untouched";
            prompt.OnClick();
            table.Equal("a blocked offer ignores clicks", dialog.titleLabel.text, "untouched");
            shop.unlockOfferKey = "Unlock {0} for {1}?";
            unlock.blocked = false;
            unlock.price = 3;
            table.Equal("the unlock sentence", prompt.OfferText(), "Unlock Stat42 for 3?");
            scene.profile.ownStat35 = 0;
            scene.profile.ownCurrency = 10;
            UIWidget behind = scene.Add<UIWidget>("behind");
            IEnumerator confirm = prompt.Confirm("buy?");
            Drain(confirm, 2);
            table.Equal("the question carries the offer", dialog.bodyLabel.text, "buy?");
            table.Same("and dims the screen behind", BehindAlpha(behind), 0.2F);
            dialog.Cancel();
            Drain(confirm, 2);
            table.Int("no buys nothing", scene.profile.ownCurrency, 10);
            table.Same("and closes the dialog", BehindAlpha(behind), 1F);
            confirm = prompt.Confirm("buy?");
            Drain(confirm, 1);
            dialog.Confirm();
            Drain(confirm, 2);
            table.Int("yes buys", scene.profile.ownCurrency, 7);
            table.Int("and owns the offer", scene.profile.ownStat35, 1);
            table.Bool("the bought note waits for its tap", prompt.asking && !dialog.answered &&
                                                              BehindAlpha(behind) == 0.2F, true);
            dialog.Confirm();
            Drain(confirm, 2);
            table.Bool("which closes it", !prompt.asking && BehindAlpha(behind) == 1F, true);

            shop.noFundsTitleKey = "too few coins";
            scene.profile.ownStat35 = 0;
            scene.profile.ownCurrency = 2;
            confirm = prompt.Confirm("buy?");
            Drain(confirm, 1);
            dialog.Confirm();
            Drain(confirm, 2);
            table.Equal("too poor: yes says so", dialog.titleLabel.text, "too few coins");
            table.Bool("and changes nothing", scene.profile.ownCurrency == 2 && scene.profile.ownStat35 == 0,
                       true);
            dialog.Confirm();
            Drain(confirm, 2);
            table.Same("its tap closes the note", BehindAlpha(behind), 1F);
            dialog.twoButtonGroupA = new GameObject("yes");
            scene.made.Add(dialog.twoButtonGroupA);
            confirm = prompt.Confirm("buy?");
            Drain(confirm, 1);
            table.Bool("(asking)",
                       prompt.asking && dialog.twoButtonGroupA.activeSelf && BehindAlpha(behind) == 0.2F, true);
            prompt.gameObject.SetActive(false);
            table.Bool("a prompt hidden while it asks closes its question",
                       !prompt.asking && BehindAlpha(behind) == 1F && !dialog.twoButtonGroupA.activeSelf, true);
            prompt.gameObject.SetActive(true);

            // The power-ups sold once are owned at their first level.
            ShopItem shield = Offer("Stat10", 1, 5);
            scene.profile.ownCurrency = 5;
            shop.Purchase(shield);
            table.Bool("a bought shield is the shield's level 1, and owned", scene.profile.ownStat10 == 1 &&
                                                                                shield.GetOwned() == 1, true);
            table.Int("paid to 0", scene.profile.ownCurrency, 0);
            scene.Clear();
        }

        public static void MenuPages(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            CharacterAppearance appearance = scene.Add<CharacterAppearance>("appearance");
            CharacterAppearance.Instance = appearance;
            ModeSwitch[] views = new ModeSwitch[3];
            for (int i = 0; i < views.Length; i++)
            {
                views[i] = scene.Add<ModeSwitch>("view " + i);
                views[i].catalog = new TuningRecord {displayName = "C" + i, standardUnlockLevel = i + 1};
            }
            appearance.views = views;
            board.cursor = 1;
            appearance.selected = 1;
            // index -> name text, unlocked object, selected marker
            var buttons = new[]
            {
                new { index = 0, unlocked = true, marker = false },
                new { index = 1, unlocked = true, marker = true },
                new { index = 2, unlocked = false, marker = false },
            };
            List<CharacterButton> slots = new List<CharacterButton>();
            foreach (var r in buttons)
            {
                CharacterButton button = scene.Add<CharacterButton>("button " + r.index);
                button.index = r.index;
                button.nameLabel = scene.Add<UITextLabel>("name " + r.index);
                button.unlockedObject = new GameObject("unlocked " + r.index);
                button.selectedMarker = new GameObject("marker " + r.index);
                scene.made.Add(button.unlockedObject);
                scene.made.Add(button.selectedMarker);
                button.pick = scene.Add<CharacterPick>("pick " + r.index);
                button.info = scene.Add<InfoButton>("info " + r.index);
                button.Refresh();
                slots.Add(button);
                string label = "character " + r.index + " (unlock level " + (r.index + 1) + ", cursor 1)";
                table.Bool(label + ": unlocked", button.unlockedObject.activeSelf, r.unlocked);
                table.Bool(label + ": selected marker", button.selectedMarker.activeSelf, r.marker);
                table.Bool(label + ": name or lock text",
                           button.nameLabel.text == "C" + r.index, r.unlocked);
                table.Int(label + ": the pick takes the index", button.pick.index, r.index);
            }

            RewardsPanel rewards = scene.Add<RewardsPanel>("rewards");
            RewardsPanel.Instance = rewards;
            rewards.slots = slots.ToArray();
            slots[0].pick.OnClick();
            table.Bool("a pick selects its character and the shown panel moves the marker",
                       appearance.selected == 0 && slots[0].selectedMarker.activeSelf && !slots[1].selectedMarker.activeSelf,
                       true);

            DialogManager dialog = Dialog(scene);
            views[2].catalog.descriptionKey = "about C2";
            slots[2].Refresh();
            slots[2].info.OnClick();
            table.Equal("the info button opens the character's name and description",
                        dialog.titleLabel.text + " / " + dialog.bodyLabel.text, "C2 / about C2");

            MenuCarousel carousel = scene.Add<MenuCarousel>("carousel");
            MenuCarousel.Instance = carousel;
            carousel.stripContainer = Node(scene, "strip");
            GameObject target = new GameObject("10 scores");
            scene.made.Add(target);
            target.transform.parent = carousel.stripContainer;
            UITextLabel title = target.AddComponentOfType<UITextLabel>();
            title.text = "Scores";

            MenuPage lonely = scene.Add<MenuPage>("20 lonely");
            lonely.Init();
            lonely.Refresh();
            table.Bool("a page without its click target has no label and no click area",
                       lonely.label == null && lonely.clickTarget == null, true);
            table.Bool("nor an inner panel", lonely.hasInnerPanel || lonely.itemPanel != null, false);

            MenuPage page = scene.Add<MenuPage>("10 scores");
            GameObject inner = new GameObject(MenuPage.InnerChild);
            inner.transform.parent = page.transform;
            UIPanel innerPanel = inner.AddComponentOfType<UIPanel>();
            page.Init();
            table.Equal("a page takes its title from its click target", page.title, "Scores");
            table.Bool("and its inner panel", page.hasInnerPanel && page.itemPanel == innerPanel, true);
            page.Refresh();
            table.Bool("a click target without a collider gets none", target.GetComponent<BoxCollider>() == null, true);
            BoxCollider box = target.AddComponentOfType<BoxCollider>();
            title.transform.localScale = new Vector3(2F, 2F, 1F);
            page.Refresh();
            table.Same("the click area is the title plus the gap at the title's scale", box.size,
                       new Vector3((float)title.width + 40F, 100F, 0F));
            scene.Clear();
        }

        // The characters page: a button copy per catalogue character on a two-column grid.
        public static void CharacterGridPage(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            CharacterGrid lonely = scene.Add<CharacterGrid>("no catalogue");
            lonely.Build();
            table.Bool("without a catalogue nothing is built", lonely.built || lonely.buttons.Length > 0, false);

            MissionBoard board = scene.Add<MissionBoard>("board");
            MissionBoard.Instance = board;
            CharacterAppearance appearance = scene.Add<CharacterAppearance>("appearance");
            CharacterAppearance.Instance = appearance;
            int[] needs = { 1, 2, 5 };
            ModeSwitch[] views = new ModeSwitch[needs.Length];
            for (int i = 0; i < views.Length; i++)
            {
                views[i] = scene.Add<ModeSwitch>("view " + i);
                views[i].catalog = new TuningRecord {displayName = "C" + i, standardUnlockLevel = needs[i]};
            }
            appearance.views = views;
            board.cursor = 1;

            CharacterButton prefab = scene.Add<CharacterButton>("button");
            prefab.pick = prefab.gameObject.AddComponentOfType<CharacterPick>();
            prefab.nameLabel = prefab.gameObject.AddComponentOfType<UITextLabel>();
            prefab.gameObject.AddComponentOfType<BoxCollider>();
            UIPushButton push = prefab.gameObject.AddComponentOfType<UIPushButton>();
            push.onTap.Add(new UICallbackBinding(prefab.pick, "OnClick"));
            prefab.tint = push;
            GameObject marker = new GameObject("marker");
            marker.transform.parent = prefab.transform;
            prefab.selectedMarker = marker;

            CharacterGrid page = scene.Add<CharacterGrid>("page");
            page.grid.prefab = prefab.gameObject;
            page.grid.cellSize = new Vector3(2F, 3F, 0F);
            page.Build();
            table.Int("three characters in two columns make two rows of cells", page.buttons.Length, 4);
            // cell -> shown, position, name or lock text, marker
            var cells = new[]
            {
                new { shown = true, at = new Vector3(-1F, 1.5F, 0F), named = true, marker = true },
                new { shown = true, at = new Vector3(1F, 1.5F, 0F), named = true, marker = false },
                new { shown = true, at = new Vector3(-1F, -1.5F, 0F), named = false, marker = false },
                new { shown = false, at = new Vector3(1F, -1.5F, 0F), named = false, marker = false },
            };
            for (int i = 0; i < cells.Length; i++)
            {
                CharacterButton b = page.buttons[i];
                string label = "cell " + i;
                table.Bool(label + " is a copy under the page", b != null && b != prefab &&
                                                                 b.transform.parent == page.transform, true);
                table.Bool(label + " shown", b.gameObject.activeSelf, cells[i].shown);
                table.Same(label + " position", b.transform.position, cells[i].at);
                if (!cells[i].shown)
                    continue;
                table.Int(label + " is the character", b.index, i);
                table.Int(label + " picks it", b.pick.index, i);
                table.Bool(label + " shows the name (else the lock)", b.nameLabel.text == "C" + i, cells[i].named);
                table.Bool(label + " marker", b.selectedMarker.activeSelf, cells[i].marker);
            }

            UIPushButton second = page.buttons[1].GetComponent<UIPushButton>();
            second.OnTap();
            table.Bool("a tap on an open character selects it and stores it in the profile",
                       appearance.selected == 1 && scene.profile.Stat71 == 1, true);
            table.Bool("the page moves the marker to it",
                       page.buttons[1].selectedMarker.activeSelf && !page.buttons[0].selectedMarker.activeSelf, true);
            page.buttons[2].GetComponent<UIPushButton>().OnTap();
            table.Bool("a tap on a locked character changes nothing",
                       appearance.selected == 1 && scene.profile.Stat71 == 1, true);
            CharacterAppearance.Instance = null;
            MissionBoard.Instance = null;
            scene.Clear();
        }

        public static void Carousel(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            HudController hud = scene.Add<HudController>("hud");
            HudController.Instance = hud;
            hud.scaledSize = new Vector2(750F, 1334F);
            MenuCarousel carousel = scene.Add<MenuCarousel>("carousel");
            MenuCarousel.Instance = carousel;
            carousel.content = Node(scene, "content");
            for (int i = 0; i < 5; i++)
                carousel.items.Add(scene.Add<MenuPage>("page " + i));
            carousel.Index = 12;
            table.Int("Index 12 with 5 items is 4", carousel.Index, 4);
            carousel.Index = -3;
            table.Int("and -3 is 0", carousel.Index, 0);

            carousel.pageWidth = 100F;
            // content x -> current visible, next visible
            var scrolls = new[]
            {
                new { x = -195F, current = false, next = true },
                new { x = -105F, current = true, next = false },
                new { x = -150F, current = true, next = true },
            };
            foreach (var r in scrolls)
            {
                carousel.content.localPosition = new Vector3(r.x, 0F, 0F);
                carousel.UpdateScroll();
                string label = "scrolled to " + r.x;
                table.Int(label + ": index", carousel.index, 1);
                table.Equal(label + ": visible", carousel.items[1].visible + "/" + carousel.items[2].visible,
                            r.current + "/" + r.next);
                table.Bool(label + ": others hidden", carousel.items[0].visible || carousel.items[3].visible, false);
            }

            // A page is placed by the last layout's page width and offset (as a 750 wide layout leaves them).
            carousel.splitMode = true;
            carousel.laidOutSize = new Vector2(750F, 1334F);
            carousel.pageWidth = 500F;
            carousel.ShowIndex(2);
            table.Same("split mode: pages 2/3 of the width, offset by 1/6",
                       carousel.content.localPosition.x, 125F - 1000F - 0.1F);
            carousel.splitMode = false;
            carousel.pageWidth = 750F;
            carousel.ShowIndex(2);
            table.Same("full width otherwise", carousel.content.localPosition.x, -1500F - 0.1F);

            // The scores table prints aliases as plain text and tells same-alias friends apart.
            RecordingCalls calls = new RecordingCalls();
            GameCenterService service = Service(scene, calls);
            GameObject prefab = new GameObject("row prefab");
            scene.made.Add(prefab);
            ListRow template = prefab.AddComponentOfType<ListRow>();
            GameObject nameObject = new GameObject("name");
            nameObject.transform.parent = prefab.transform;
            template.nameLabel = nameObject.AddComponentOfType<UITextLabel>();
            carousel.scoresTable.rowPrefab = prefab;
            carousel.scoresTable.container = Node(scene, "score rows");
            service.OnScoresLoaded(new List<GameCenterScore>
            {
                Score(GameCenterService.LeaderboardA, "G:1", "[ff0000]Twin", 30L),
                Score(GameCenterService.LeaderboardA, "G:2", "[ff0000]Twin", 20L),
            });
            // Scores arriving in a menu state fill the scores page at once; elsewhere they wait for it.
            GameStateController states = scene.Add<GameStateController>("states");
            GameStateController.Instance = states;
            var arrivals = new[]
            {
                new { state = GameState.Menu, fills = true },
                new { state = GameState.Screen6, fills = true },
                new { state = GameState.Screen12, fills = true },
                new { state = GameState.Playing, fills = false },
                new { state = GameState.Results, fills = false },
            };
            foreach (var r in arrivals)
            {
                carousel.scoresTable.used = 0;
                states.state = r.state;
                service.OnScoresLoaded(new List<GameCenterScore> {Score(GameCenterService.LeaderboardA, "G:1",
                                                                        "[ff0000]Twin", 30L)});
                table.Int("scores arriving in " + r.state + ": rows filled", carousel.scoresTable.used,
                          r.fills ? 2 : 0);
            }
            GameStateController.Instance = null;
            carousel.FillScores();
            table.Int("two rows for two friends of one alias", carousel.scoresTable.used, 2);
            ListRow row = carousel.scoresTable.rows[0];
            table.Equal("the alias as it is", row.nameLabel.text, "1. [ff0000]Twin");
            table.Bool("with markup off", row.nameLabel.parseMarkup, false);

            scene.profile.ownStat15 = 12;
            table.Int("statistics read by property name", MenuCarousel.ReadStat(scene.profile, "Stat15"), 12);

            Transform holder = Node(scene, MenuCarousel.ItemsChild);
            holder.parent = carousel.content;
            foreach (string name in new[] {"b page", "stray", "a page"})
            {
                GameObject child = new GameObject(name);
                child.transform.parent = holder;
                if (name != "stray")
                    child.AddComponentOfType<MenuPage>();
            }
            carousel.Rebuild();
            table.Equal("a rebuild takes the pages by name and skips a child without one",
                        carousel.items.Count + ": " + carousel.items[0].name + ", " + carousel.items[1].name,
                        "2: a page, b page");
            scene.Clear();
        }
    }
}
