using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The developer menu's frame, the message log and its lines, and the speed read-out.
    public static class DeveloperChecks
    {
        private static DeveloperMenu MakeMenu(PlayScreenScene scene)
        {
            DeveloperMenu menu = scene.Add<DeveloperMenu>("developer menu");
            DeveloperMenu.Instance = menu;
            return menu;
        }

        public static void MenuCore(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            GameStateController states = scene.States(GameState.Playing);
            DeveloperMenu menu = MakeMenu(scene);

            menu.ComputeScale(1800F, 1334F);
            table.Same("an 1800-wide screen scales by 2", menu.guiScale, new Vector3(2F, 2F, 1F));
            table.Bool("into a virtual 900 x half the height", menu.virtualWidth == 900F && menu.virtualHeight == 667F,
                       true);

            // delta time, time scale -> fps after the frame (interval 0.5)
            menu.fpsTimeLeft = menu.fpsInterval;
            object[,] frames =
            {
                { 0.25F, 1F, 0F }, { 0F, 0F, 0F }, { 0F, 0F, 0F }, { 0.25F, 1F, 4F }, { 0.1F, 1F, 4F },
                { 0F, 0F, 4F }, { 0.4F, 0.5F, 6F },
            };
            for (int i = 0; i < frames.GetLength(0); i++)
            {
                menu.CountFrame((float)frames[i, 0], (float)frames[i, 1]);
                table.Same("frame " + i + " (dt " + frames[i, 0] + ") fps", menu.fps, (float)frames[i, 2]);
            }
            table.Bool("paused frames leave the meter a number", !float.IsNaN(menu.fpsAccumulator) &&
                                                                 menu.fpsTimeLeft == menu.fpsInterval, true);

            menu.pageCount = 14;
            object[,] pages = { { 0, 1 }, { 15, 14 }, { 7, 7 } };
            for (int i = 0; i < pages.GetLength(0); i++)
            {
                menu.page = (int)pages[i, 0];
                table.Int("page " + pages[i, 0] + " clamps to", menu.ClampPage(), (int)pages[i, 1]);
            }
            menu.pageCount = 0;
            menu.page = 3;
            table.Int("no pages clamp to 1 and then 0", menu.ClampPage(), 0);

            GameObject eye = scene.Make("eye");
            Camera camera = eye.AddComponentOfType<Camera>();
            Matrix4x4 before = camera.projectionMatrix;
            menu.ToggleMirror(camera);
            Matrix4x4 mirrored = camera.projectionMatrix;
            menu.ToggleMirror(camera);
            table.Bool("ToggleMirror mirrors x", mirrored.m00 == -before.m00 && menu.mirrored == false, true);
            table.Same("and twice restores the projection", camera.projectionMatrix, before);

            HudController hud = scene.Add<HudController>("hud");
            HudController.Instance = hud;
            hud.blockers.Add(hud.gameObject);
            menu.OnCornerButton();
            table.Bool("the corner button does nothing while a page transition runs", states.state == GameState.Playing,
                       true);
            hud.blockers.Clear();
            menu.OnCornerButton();
            table.Bool("and opens the menu otherwise", states.state == GameState.Paused, true);
            menu.returnState = GameState.Playing;
            menu.OnCloseButton();
            table.Bool("close returns and turns the overlay off", states.state == GameState.Playing && !menu.enabled,
                       true);

            // Quick bar: a zone pick resumes and logs one line.
            SpawnZoneManager zones = scene.Add<SpawnZoneManager>("zones");
            SpawnZoneManager.Instance = zones;
            SpawnZone zone = new SpawnZone();
            zone.name = "Cave";
            zones.zonesEnabled = true;
            zone.length = new MinRangeFloat(false, 100F, 100F);
            zones.zones = new SpawnZone[] { new SpawnZone(), zone };
            menu.ChooseQuick(1);
            table.Bool("a first choice pauses and opens its list", states.paused && menu.quickChoiceB &&
                                                                   !menu.quickChoiceA && !menu.quickChoiceC, true);
            table.Equal("list B names the zones", string.Join(",", menu.QuickBarChoices()), ",Cave");
            MessageLog log = scene.Add<MessageLog>("log");
            MessageLog.Instance = log;
            log.linePrefab = scene.Add<GUIText>("line template");
            menu.ComputeScale(900F, 1334F);
            menu.ChooseQuick(1);
            table.Bool("a zone choice sets it, closes the list and resumes",
                       zones.currentZone == 1 && !menu.quickChoiceB && !states.paused, true);
            table.Int("and adds one log line", log.lines.Count, 1);
            foreach (GUIText line in log.lines)
                scene.made.Add(line.gameObject);

            // The mail never carries the device's or the records' identifiers; spaces are %20.
            RunTracker tracker = scene.Add<RunTracker>("tracker");
            tracker.profile = new StatProfile();
            tracker.profile.DeviceId = "ID-OWN";
            StatProfile other = new StatProfile();
            other.DeviceId = "ID-OTHER";
            tracker.profile.OtherDevices = new List<StatProfile> { other };
            string url = DeveloperMenu.MailUrl("log", "own ID-OWN other ID-OTHER " + SystemInfo.deviceUniqueIdentifier);
            table.Bool("the mail address is a mailto address", url.StartsWith("mailto:"), true);
            table.Bool("without identifiers", url.IndexOf("ID-OWN") < 0 && url.IndexOf("ID-OTHER") < 0 &&
                                              (SystemInfo.deviceUniqueIdentifier.Length == 0 ||
                                               url.IndexOf(SystemInfo.deviceUniqueIdentifier) < 0), true);
            table.Bool("and with spaces as %20", url.IndexOf("own%20") >= 0 && url.IndexOf('+') < 0, true);
            HudController.Instance = null;
            SpawnZoneManager.Instance = null;
            MessageLog.Instance = null;
            DeveloperMenu.Instance = null;
            scene.Clear();
        }

        private static int LinesOf(string text, string line)
        {
            int n = 0;
            foreach (string l in text.Split('\n'))
                n += l == line ? 1 : 0;
            return n;
        }

        public static void Pages(CheckTable table)
        {
            System.Text.StringBuilder log = new System.Text.StringBuilder("old");
            DeveloperMenu.BuildRecordsTable(log, new List<StatProfile>(), null);
            table.Equal("no records: only the no-records text", log.ToString(), DeveloperMenu.NoRecords + "\n");
            StatProfile own = new StatProfile();
            own.DeviceModel = "PhoneA";
            own.ownStat15 = 1234;
            StatProfile other = new StatProfile();
            other.DeviceModel = "PhoneB";
            own.OtherDevices = new List<StatProfile> { other };
            DeveloperMenu.BuildRecordsTable(log, new List<StatProfile> { own, other }, own);
            string text = log.ToString();
            table.Int("two records draw one rule of 61 dashes", LinesOf(text, new string('-', 61)), 1);
            table.Bool("the own device is marked", text.IndexOf("1: PhoneA" + DeveloperMenu.ThisDevice) >= 0 &&
                                                   text.IndexOf("2: PhoneB\n") >= 0, true);
            string name = EasingCurves.PrettifyName("Stat15");
            table.Bool("a statistic row per record and the own value",
                       text.IndexOf(name + new string(' ', 28 - name.Length) + " |     1234 |        0 |     1234\n") >= 0,
                       true);

            // slider -> ramp distance
            object[,] ramp = { { 0.5F, 1000F }, { 1F, 1000F }, { 12.7F, 12000F }, { 50F, 50000F }, { 61F, 50000F } };
            for (int i = 0; i < ramp.GetLength(0); i++)
                table.Same("ramp slider " + ramp[i, 0], DeveloperMenu.RampDistanceFromSlider((float)ramp[i, 0]),
                           (float)ramp[i, 1]);
            // minimum, maximum -> min, range
            object[,] counts = { { 10F, 30F, 10, 20 }, { 10F, 5F, 10, 0 }, { 10F, 120F, 10, 90 }, { 2.9F, 3.9F, 2, 1 } };
            for (int i = 0; i < counts.GetLength(0); i++)
            {
                MinRangeInt c = DeveloperMenu.CountFromSliders((float)counts[i, 0], (float)counts[i, 1]);
                table.Equal("count sliders " + counts[i, 0] + ".." + counts[i, 1], c.min + " " + c.range,
                            counts[i, 2] + " " + counts[i, 3]);
            }
            table.Same("antialiasing 4 puts the slider at 2", DeveloperMenu.AntiAliasingSliderValue(4), 2F);
            // slider -> samples
            object[,] samples = { { 3F, 8 }, { 2.5F, 5 }, { 1F, 2 }, { 0.5F, 0 }, { 0F, 0 } };
            for (int i = 0; i < samples.GetLength(0); i++)
                table.Int("antialiasing slider " + samples[i, 0], DeveloperMenu.AntiAliasingFromSlider((float)samples[i, 0]),
                          (int)samples[i, 1]);
            table.Same("no antialiasing puts the slider at 0", DeveloperMenu.AntiAliasingSliderValue(0), 0F);

            // clipping kind -> grid cell -> the kind picking that cell stores (the kinds skip 2)
            table.Equal("the clipping grid names the kinds", string.Join(",", DeveloperMenu.ClipNames),
                        "None,MaskTexture,SoftEdge,ConstrainOnly");
            UIClipKind[] kinds = { UIClipKind.None, UIClipKind.MaskTexture, UIClipKind.SoftEdge, UIClipKind.ConstrainOnly };
            for (int i = 0; i < kinds.Length; i++)
                table.Equal("clipping " + kinds[i], DeveloperMenu.ClippingCell(kinds[i]) + " " +
                                                        DeveloperMenu.ClippingFromCell(i, UIClipKind.None),
                            i + " " + kinds[i]);
            table.Bool("a cell outside the grid keeps the clipping",
                       DeveloperMenu.ClippingFromCell(4, UIClipKind.SoftEdge) == UIClipKind.SoftEdge &&
                           DeveloperMenu.ClippingFromCell(-1, UIClipKind.MaskTexture) == UIClipKind.MaskTexture, true);

            GameObject holder = new GameObject("store");
            ProfileStore store = holder.AddComponentOfType<ProfileStore>();
            table.Equal("outside play the status is only its lead",
                        DeveloperMenu.StoredRecordsStatus(store, new List<StatProfile> { own }, false), "Records: ");
            store.loaded = true;
            table.Equal("loaded without records", DeveloperMenu.StoredRecordsStatus(store, new List<StatProfile>(), true),
                        "No records");
            table.Bool("a record's model padded to 30",
                       DeveloperMenu.StoredRecordsStatus(store, new List<StatProfile> { own }, true)
                           .StartsWith("Records: PhoneA" + new string(' ', 24)), true);
            Object.DestroyImmediate(holder);
        }

        public static void Overlays(CheckTable table)
        {
            PlayScreenScene scene = new PlayScreenScene();
            DeveloperMenu menu = MakeMenu(scene);
            menu.ComputeScale(1800F, 1000F);
            MessageLog log = scene.Add<MessageLog>("log");
            MessageLog.Instance = log;
            log.linePrefab = scene.Add<GUIText>("line template");
            log.linePrefab.fontSize = 10;

            menu.showMessageLog = false;
            log.Add("hidden");
            table.Int("with the log switch off Add does nothing", log.lines.Count, 0);
            menu.showMessageLog = true;
            log.Add("one");
            GUIText first = log.lines[0];
            scene.made.Add(first.gameObject);
            table.Bool("a line at the bottom right, scaled with the menu",
                       first.text == "one" && first.fontSize == 20 && first.transform.parent == log.transform &&
                       first.transform.position == new Vector3(880F / 900F, 20F / 500F, 0F), true);
            log.Add("two");
            scene.made.Add(log.lines[1].gameObject);
            table.Same("older lines move up one spacing", first.transform.position.y, 20F / 500F + 20F / 500F);
            Object.DestroyImmediate(first.gameObject);
            log.Add("three");
            scene.made.Add(log.lines[log.lines.Count - 1].gameObject);
            table.Int("destroyed lines leave the list", log.lines.Count, 2);

            // A line shows 5 s, fades over 2 s and goes.
            GameObject holder = scene.Make("faded line");
            MessageLine line = holder.AddComponentOfType<MessageLine>();
            line.text = holder.AddComponentOfType<GUIText>();
            Font font = new Font();
            line.text.font = font;
            line.text.material = new Material("Shader \"Test/Flat\" {\n" +
                                              "Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
                                              "SubShader { Pass { Color [_Color] } }\n}");
            line.startAlpha = 1F;
            // elapsed step -> alpha after it, fading
            object[,] steps = { { 4.9F, 1F, false }, { 0.1F, 1F, true }, { 1F, 0.5F, true }, { 0.5F, 0.15625F, true } };
            // then 0.5 s more ends the fade
            for (int i = 0; i < steps.GetLength(0); i++)
            {
                line.Step((float)steps[i, 0]);
                table.Near("after step " + i + " the alpha", line.text.material.color.a, (float)steps[i, 1], 0.0001F);
                table.Bool("after step " + i + " fading", line.fading, (bool)steps[i, 2]);
            }

            line.Step(0.5F);
            table.Bool("and at 2 s it is clear and on its way out", line.text.material.color.a == 0F && line.fading, true);
            Object.DestroyImmediate(font);

            // The speed number changes at most twice a second; the bar every frame.
            Player player = scene.Add<Player>("player");
            Player.Instance = player;
            CharacterAppearance characters = scene.Add<CharacterAppearance>("characters");
            CharacterAppearance.Instance = characters;
            characters.views = new ModeSwitch[] { scene.Add<ModeSwitch>("character") };
            characters.views[0].catalog = new TuningRecord();
            SpeedReadout readout = scene.Add<SpeedReadout>("readout");
            readout.controller = player;
            readout.refs.speedLabel = scene.Label("speed");
            readout.refs.speedBar = scene.Add<UIProgressIndicator>("bar");
            readout.refs.minLabel = scene.Label("min");
            // speed, normalised speed, step -> shown speed
            object[,] frames = { { 12.7F, 0.2F, 0F, 12F }, { 20F, 0.3F, 0.2F, 12F }, { 25F, 0.4F, 0.2F, 12F },
                                 { 31.9F, 0.5F, 0.05F, 12F }, { 40.5F, 0.6F, 0.1F, 40F }, { 41.5F, 0.7F, 0.1F, 40F } };
            for (int i = 0; i < frames.GetLength(0); i++)
            {
                player.speed = (float)frames[i, 0];
                player.normalizedSpeed = (float)frames[i, 1];
                readout.Step((float)frames[i, 2]);
                table.Same("frame " + i + " shows the speed", readout.shownSpeed, (float)frames[i, 3]);
                table.Same("frame " + i + " fills the bar", readout.refs.speedBar.value, (float)frames[i, 1]);
            }
            table.Equal("the label shows a whole number", readout.refs.speedLabel.text, "40");
            table.Equal("the range is the character's", readout.refs.minLabel.text, "20");
            Player.Instance = null;
            MessageLog.Instance = null;
            DeveloperMenu.Instance = null;
            scene.Clear();
        }
    }
}
