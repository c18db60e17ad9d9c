using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The developer tools of the development build: frame capture folders, the cue timeline, the
    // scenario presets and the free camera, the preferences panel and the inspector hints.
    public static class DevToolChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        // Components added to an inactive object wake only when a check sends their messages.
        private static T Dormant<T>(string name) where T : Component
        {
            GameObject holder = Make(name);
            holder.SetActive(false);
            return holder.AddComponentOfType<T>();
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            FrameCapture.Instance = null;
            CueTimeline.Instance = null;
            GameCamera.Instance = null;
            GameStateController.Instance = null;
            Player.Instance = null;
            DeviceSetup.Instance = null;
            HudController.Instance = null;
            SkyCycle.Instance = null;
            DeveloperMenu.Instance = null;
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
        }

        private static void StepTweens(float delta)
        {
            TweenEngine.scaledDelta = delta;
            TweenEngine.realDelta = delta;
            TweenEngine.StepSlots();
        }

        private static void Reset(string folder)
        {
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
            Directory.CreateDirectory(folder);
        }

        // Numbered folders, a foreign folder left alone, an own folder emptied and names that would leave
        // the sandbox refused; each refusal is logged.
        public static void CaptureFolders(CheckTable table)
        {
            string root = Path.Combine(FrameCapture.Root, "capture-checks");
            Reset(root);
            try
            {
                FrameCapture frames = Dormant<FrameCapture>("frames");
                frames.folderName = "capture-checks/Take";
                frames.uniqueFolder = true;
                string plain = frames.PrepareOutputFolder();
                table.Bool("a free plain name is used as it is", plain == "capture-checks/Take", true);
                table.Bool("and marked as the tool's own",
                           File.Exists(Path.Combine(Path.Combine(root, "Take"), FrameCapture.MarkerFile)), true);
                Directory.CreateDirectory(Path.Combine(root, "Take 1"));
                Directory.CreateDirectory(Path.Combine(root, "Take 2"));
                table.Bool("with the plain folder and 1 and 2 present, folder 3",
                           frames.PrepareOutputFolder() == "capture-checks/Take 3" &&
                               Directory.Exists(Path.Combine(root, "Take 3")),
                           true);

                frames.uniqueFolder = false;
                frames.folderSuffix = "-fixed";
                string fixedFolder = Path.Combine(root, "Take-fixed");
                Directory.CreateDirectory(fixedFolder);
                File.WriteAllText(Path.Combine(fixedFolder, "keep.txt"), "mine");
                table.Bool("a folder the tool did not make is refused", frames.PrepareOutputFolder() == null, true);
                table.Bool("and keeps its contents", File.Exists(Path.Combine(fixedFolder, "keep.txt")), true);
                File.WriteAllText(Path.Combine(fixedFolder, FrameCapture.MarkerFile), string.Empty);
                File.WriteAllText(Path.Combine(fixedFolder, "frame00000.png"), "old");
                table.Bool("the tool's own folder is recreated",
                           frames.PrepareOutputFolder() == "capture-checks/Take-fixed" &&
                               !File.Exists(Path.Combine(fixedFolder, "frame00000.png")) &&
                               File.Exists(Path.Combine(fixedFolder, FrameCapture.MarkerFile)),
                           true);

                string[] names = {"", "  ", "/tmp/frames", "..", "../frames", "capture-checks/../../frames"};
                for (int i = 0; i < names.Length; i++)
                {
                    frames.folderName = names[i];
                    frames.folderSuffix = string.Empty;
                    frames.uniqueFolder = i % 2 == 0;
                    table.Bool("the name '" + names[i] + "' is refused", frames.PrepareOutputFolder() == null, true);
                }
                frames.folderName = "capture-checks/Take";
                frames.folderSuffix = "/../../..";
                table.Bool("so is a suffix that climbs out", frames.PrepareOutputFolder() == null, true);
                table.Bool("nothing was made outside the sandbox",
                           !Directory.Exists(Path.Combine(Path.GetDirectoryName(FrameCapture.Root), "frames")) &&
                               !Directory.Exists("/tmp/frames"),
                           true);

                frames.outputFolder = null;
                frames.frameIndex = 0;
                frames.CaptureFrame();
                table.Int("without a folder no frame is taken", frames.frameIndex, 0);
            }
            finally
            {
                Finish();
                if (Directory.Exists(root))
                    Directory.Delete(root, true);
            }
        }

        private static WeatherLayer[] Layers(int count)
        {
            WeatherLayer[] layers = new WeatherLayer[count];
            for (int i = 0; i < count; i++)
                layers[i] = new WeatherLayer {intensity = 0.5F, triggersLightning = true};
            return layers;
        }

        public static void Timeline(CheckTable table)
        {
            try
            {
                CueTimeline timeline = Dormant<CueTimeline>("timeline");
                Percher percher = Make("percher").AddComponentOfType<Percher>();
                DebugScenario cue = new DebugScenario {kind = DebugScenarioKind.ReturnPercher, startTime = 5F,
                                                       percher = percher};
                DebugScenario early = new DebugScenario {kind = DebugScenarioKind.Unused7, startTime = 2F};
                timeline.cues = new[] {cue, null, early};
                timeline.startOffset = 1F;
                timeline.MeasureDuration();
                table.Same("the timeline lasts until the latest cue", timeline.duration, 6F);

                float[] times = {3F, 6F, 6.001F, 7F, 100F};
                int[] fired = {0, 0, 1, 1, 1};
                for (int i = 0; i < times.Length; i++)
                {
                    timeline.FireDueCues(times[i]);
                    table.Int("cue at 5 + 1 after an update at " + times[i], percher.returnsHome, fired[i]);
                }
                table.Bool("both cues marked", cue.applied && early.applied, true);
                table.Bool("progress in whole seconds and percent", timeline.ProgressLine(3.9F) == "Cue timeline: 3 s, 65%",
                           true);
                CueTimeline empty = Dormant<CueTimeline>("empty");
                table.Bool("a timeline without cues is complete", empty.ProgressLine(2F) == "Cue timeline: 2 s, 100%",
                           true);

                HudController hud = Make("hud").AddComponentOfType<HudController>();
                HudController.Instance = hud;
                float[] holds = {0F, -1F};
                foreach (float hold in holds)
                {
                    IEnumerator routine = timeline.HoldTouch(hold);
                    table.Bool("a hold of " + hold + " ends at once without a touch",
                               !routine.MoveNext() && !hud.touchHeld, true);
                }
                IEnumerator holding = timeline.HoldTouch(1F);
                table.Bool("a hold of 1 s touches in its first frame", holding.MoveNext() && hud.touchHeld, true);

                SkyCycle sky = Dormant<SkyCycle>("sky");
                sky.weatherLayers = Layers(3);
                sky.weatherEnabled = true;
                timeline.weatherIndex = 2;
                timeline.weatherTimer = 4F;
                timeline.weatherDuration = 50F;
                timeline.entryIndex = 0;
                timeline.entryWeight = 0.25F;
                timeline.SetUpSky(sky);
                table.Same("entry 0 chosen: full weight for it, none for the others",
                           new Vector3(sky.weatherLayers[0].intensity, sky.weatherLayers[1].intensity,
                                       sky.weatherLayers[2].intensity),
                           new Vector3(1F, 0F, 0F));
                timeline.entryIndex = 2;
                timeline.SetUpSky(sky);
                table.Same("entry 2 chosen: entry 0 keeps full weight",
                           new Vector3(sky.weatherLayers[0].intensity, sky.weatherLayers[1].intensity,
                                       sky.weatherLayers[2].intensity),
                           new Vector3(1F, 0F, 0.25F));
                // Taking the scene over: the player out of view, the menu then screen 11, the high texture set.
                GameStateController game = Make("game").AddComponentOfType<GameStateController>();
                GameStateController.Instance = game;
                Player player = Dormant<Player>("player");
                Player.Instance = player;
                DeviceSetup setup = Dormant<DeviceSetup>("setup");
                DeviceSetup.Instance = setup;
                SkyCycle.Instance = sky;
                timeline.TakeOverScene();
                table.Bool("the scene is taken over",
                           player.transform.position == new Vector3(0F, 1000F, 0F) && game.state == GameState.Screen11 &&
                               game.sceneLookups == 1 && setup.textureSet == 2,
                           true);
                table.Bool("the sky's own weather and lightning are off",
                           !sky.weatherEnabled && !sky.weatherLayers[1].triggersLightning && sky.currentWeather == 2 &&
                               sky.weatherTimer == 4F && sky.weatherDuration == 50F,
                           true);
            }
            finally
            {
                Finish();
            }
        }

        // Presets with and without their objects, kind by kind; the player's placement and the free
        // camera's save and restore run on the ride's scene.
        public static void Scenarios(CheckTable table)
        {
            RideScene scene = new RideScene();
            try
            {
                RoamingCritter critter = Make("critter").AddComponentOfType<RoamingCritter>();
                Pursuer pursuer = Make("pursuer").AddComponentOfType<Pursuer>();
                Percher percher = Make("percher").AddComponentOfType<Percher>();
                critter.gameObject.SetActive(false);
                pursuer.gameObject.SetActive(false);
                DebugScenarioKind[] idle = {DebugScenarioKind.WakeCritters, DebugScenarioKind.StartPursuers,
                                            DebugScenarioKind.Unused7, DebugScenarioKind.Unused11,
                                            DebugScenarioKind.Unused12};
                foreach (DebugScenarioKind kind in idle)
                {
                    DebugScenario preset = new DebugScenario {kind = kind, skipObjects = true, speed = 7F,
                                                              critters = new[] {critter}, pursuers = new[] {pursuer},
                                                              percher = percher};
                    preset.Apply();
                    table.Bool("kind " + (int)kind + " with skipObjects changes only applied",
                               preset.applied && !critter.gameObject.activeSelf && (int)critter.state == 0 &&
                                   !pursuer.gameObject.activeSelf && (int)pursuer.mode == 0 && pursuer.speed == 0F &&
                                   percher.returnsHome == 0,
                               true);
                }
                new DebugScenario {kind = DebugScenarioKind.WakeCritters, critters = new[] {null, critter}}.Apply();
                table.Bool("kind 2 wakes its critters", critter.gameObject.activeSelf && (int)critter.state == 3, true);
                new DebugScenario {kind = DebugScenarioKind.StartPursuers, speed = 7F, pursuers = new[] {pursuer}}.Apply();
                table.Bool("kind 3 starts its pursuers chasing at the preset's speed",
                           pursuer.gameObject.activeSelf && (int)pursuer.mode == 2 && pursuer.speed == 7F, true);
                new DebugScenario {kind = DebugScenarioKind.ReturnPercher, position = new Vector3(4F, 5F, 0F),
                                   percher = percher}.Apply();
                table.Bool("kind 9 sends the percher home from its position",
                           percher.returnsHome == 1 && percher.transform.position == new Vector3(4F, 5F, 0F), true);

                FrameCapture frames = Dormant<FrameCapture>("frames");
                FrameCapture.Instance = frames;
                frames.enabled = false;
                new DebugScenario {kind = DebugScenarioKind.CaptureSettings, capture = true, captureFrameRate = 60,
                                   superSize = 2, antiAliasing = 4}.Apply();
                table.Bool("kind 8 sets up and starts the capture",
                           frames.enabled && frames.capturing && frames.captureFrameRate == 60 && frames.superSize == 2 &&
                               frames.antiAliasing == 4,
                           true);

                SkyCycle sky = Dormant<SkyCycle>("sky");
                sky.weatherLayers = Layers(3);
                SkyCycle.Instance = sky;
                new DebugScenario {kind = DebugScenarioKind.LayerWeights, layerIndex = 1, layerValue = 90F,
                                   layerWeight = 0.7F, layerFlag = false}.Apply();
                table.Bool("kind 4 holds one weather at a time of day",
                           sky.weatherEnabled && sky.timeOfDay == 90F && sky.weatherTimer == 0F &&
                               sky.weatherDuration == 100000F && sky.currentWeather == 1 && sky.weatherTarget == 0.7F &&
                               !sky.weatherLayers[1].triggersLightning && sky.weatherLayers[2].triggersLightning,
                           true);

                DebugScenario place = new DebugScenario {kind = DebugScenarioKind.PlacePlayer,
                                                         position = new Vector3(3F, 4F, 0F), angle = 30F,
                                                         velocity = new Vector3(1F, 2F, 9F), speed = 12F,
                                                         boostLevel = 3, playerState = 3};
                place.Apply();
                table.Same("kind 0 places the player", scene.player.transform.position, new Vector3(3F, 4F, 0F));
                table.Near("turns its body about the forward axis", scene.player.body.eulerAngles.z, 30F, 1e-3F);
                table.Bool("and the ride's state and boost level and the player's position",
                           scene.player.state == Player.PlayerState.Air && scene.ride.boostLevel == 3 &&
                               scene.player.position == new Vector3(3F, 4F, 0F),
                           true);

                // The free camera saves the player; a dolly key released without a dolly restores it.
                DebugController tools = Dormant<DebugController>("tools");
                DeveloperMenu menu = Make("menu").AddComponentOfType<DeveloperMenu>();
                DeveloperMenu.Instance = menu;
                tools.player = scene.player;
                scene.ride.driveSpeed = 15F;
                tools.SetFreeCamera(true);
                table.Bool("the free camera keeps the run from ending", menu.levelDebugSwitch, true);
                scene.player.transform.position = new Vector3(50F, 0F, 0F);
                scene.ride.driveSpeed = 1F;
                scene.player.state = Player.PlayerState.Spinning;
                tools.EndDolly();
                table.Bool("a release without a dolly restores the last save",
                           scene.player.transform.position == new Vector3(3F, 4F, 0F) && scene.ride.driveSpeed == 15F &&
                               scene.player.state == Player.PlayerState.Riding,
                           true);
                tools.dollyRunning = true;
                tools.SetFreeCamera(false);
                table.Bool("switching the free camera off ends the dolly", tools.dollyRunning, false);

                tools.dollySpeed = 0.5F;
                float[] scaled = {0.02F, 0.01F, 0.04F, 0F};
                float[] scales = {1F, 0.5F, 2F, 0F};
                foreach (float factor in new[] {1F, 0.25F})
                {
                    for (int i = 0; i < scaled.Length; i++)
                        table.Near("the dolly step at time scale " + scales[i] + ", factor " + factor,
                                   tools.DollyStep(scaled[i], scales[i], 0.02F, factor), 0.01F * factor, 1e-7F);
                }

                // The tweened presets deliver their steps to the timeline's setters by name.
                CueTimeline timeline = Make("timeline").AddComponentOfType<CueTimeline>();
                CueTimeline.Instance = timeline;
                timeline.savedTimeScale = 1F;
                new DebugScenario {kind = DebugScenarioKind.TimeScale, timeScale = 0.5F, tweenTime = 0.5F,
                                   timeScaleEase = (int)TweenEase.Linear}.Apply();
                List<float> eased = new List<float>();
                for (int i = 0; i < 6; i++)
                {
                    StepTweens(0.125F);
                    eased.Add(timeline.savedTimeScale);
                }
                table.Bool("kind 10 eases the saved time scale from the current one",
                           eased.Exists(v => v > 0.5F && v < 1F) && eased[5] == 0.5F, true);

                GameObject cameraObject = Make(DebugScenario.SwitchedObjectName);
                cameraObject.tag = "MainCamera";
                Camera view = cameraObject.AddComponentOfType<Camera>();
                view.fieldOfView = 60F;
                GameCamera follower = cameraObject.AddComponentOfType<GameCamera>();
                GameObject subject = Make(DebugScenario.MovedObjectName);
                new DebugScenario {kind = DebugScenarioKind.CameraMove, objectTarget = new Vector3(2F, 3F, 0F),
                                   objectTimeX = 0.25F, objectTimeY = 0.5F, cameraTarget = new Vector3(10F, 20F, 0F),
                                   cameraTimeX = 0.25F, cameraTimeY = 0.25F, objectEaseX = 1, objectEaseY = 1,
                                   cameraEaseX = 1, cameraEaseY = 1, fieldOfView = 30F, tweenTime = 0.5F}.Apply();
                for (int i = 0; i < 6; i++)
                    StepTweens(0.125F);
                table.Near("kind 5 moves the second object", subject.transform.position, new Vector3(2F, 3F, 0F), 1e-4F);
                table.Near("turns the main camera", new Vector3(cameraObject.transform.eulerAngles.x,
                                                                 cameraObject.transform.eulerAngles.y, 0F),
                           new Vector3(10F, 20F, 0F), 1e-3F);
                table.Bool("switches the game camera off and eases the saved field of view",
                           !follower.enabled && timeline.savedFieldOfView == 30F, true);

                string exported = Application.persistentDataPath + "/Export/export.xml";
                EasingCurves.SaveAsXml(new[] {place, new DebugScenario {kind = DebugScenarioKind.ReturnPercher,
                                                                        percher = percher}});
                string xml = File.Exists(exported) ? File.ReadAllText(exported) : string.Empty;
                table.Bool("the cue list saves as XML without its scene objects",
                           xml.Contains("<kind>ReturnPercher</kind>") && xml.Contains("<boostLevel>3</boostLevel>") &&
                               !xml.Contains("percher>"),
                           true);
                if (File.Exists(exported))
                    File.Delete(exported);
            }
            finally
            {
                scene.Clear();
                Finish();
            }
        }

        public static void Preferences(CheckTable table)
        {
            string[] keys = {PreferencesPanel.SliderKey, PreferencesPanel.SwitchKey, PreferencesPanel.NumberKey,
                             PreferencesPanel.TextKey};
            foreach (string key in keys)
                PlayerPrefs.DeleteKey(key);
            try
            {
                PreferencesPanel panel = Dormant<PreferencesPanel>("panel");
                panel.Load();
                table.Bool("nothing stored: 100, on and 123",
                           panel.sliderValue == 100F && panel.switchOn && panel.number == 123, true);
                table.Bool("shown in the labels", panel.SliderLabel() == "Slider: 100 %" && panel.NumberLabel() ==
                                                                                          "Number: 123", true);
                panel.SetSliderValue(100.00005F);
                panel.SetSwitch(true);
                panel.SetText(panel.text);
                bool any = false;
                foreach (string key in keys)
                    any |= PlayerPrefs.HasKey(key);
                table.Bool("moves within the tolerance and unchanged values write nothing", any, false);
                panel.SetSliderValue(40F);
                table.Same("a real move writes at once", PlayerPrefs.GetFloat(PreferencesPanel.SliderKey, 0F), 40F);
                panel.SetSwitch(false);
                panel.SetText("edited");
                panel.sliderValue = 0F;
                panel.Load();
                table.Bool("the stored values read back", panel.sliderValue == 40F && !panel.switchOn &&
                                                          panel.text == "edited", true);
                string[] stored = {PreferencesPanel.SwitchOnText, PreferencesPanel.SwitchOffText, "yes", ""};
                bool[] reads = {true, false, false, false};
                for (int i = 0; i < stored.Length; i++)
                {
                    PlayerPrefs.SetString(PreferencesPanel.SwitchKey, stored[i]);
                    panel.Load();
                    table.Bool("the switch stored as '" + stored[i] + "'", panel.switchOn, reads[i]);
                }
            }
            finally
            {
                foreach (string key in keys)
                    PlayerPrefs.DeleteKey(key);
                Finish();
            }
        }

        private sealed class Hinted
        {
            [InspectorHintM("speed", 3)] [InspectorHintB("a", "b")] public float speed = 1F;
        }

        public static void Hints(CheckTable table)
        {
            InspectorHintM byValue = new InspectorHintM("first", 5);
            InspectorHintM byText = new InspectorHintM("first", "five");
            table.Bool("M with an int records kind 0", byValue.kind == 0 && byValue.valueA == 5 && byValue.valueB == null,
                       true);
            table.Bool("M with a text records kind 1", byText.kind == 1 && byText.valueB == "five" && byText.valueA == 0,
                       true);
            InspectorHintN n0 = new InspectorHintN("first", 2, "third", true);
            InspectorHintN n1 = new InspectorHintN("first", "two", "third", false);
            table.Bool("N records its kind the same way", n0.kind == 0 && n0.valueA == 2 && n0.option && n1.kind == 1 &&
                                                           n1.valueB == "two" && !n1.option && n1.third == "third",
                       true);
            InspectorHintB b = new InspectorHintB("x", "y");
            FieldInfo[] bFields = typeof(InspectorHintB).GetFields();
            table.Bool("B keeps its first argument in its second field",
                       bFields.Length == 2 && bFields[1].Name == "first" && (string)bFields[1].GetValue(b) == "x" &&
                           b.second == "y",
                       true);
            table.Bool("C tells whether it was given values",
                       !new InspectorHintC().given && new InspectorHintC("a", "b").given &&
                           new InspectorHintC("a", "b", true).option && !new InspectorHintC("a", "b").option,
                       true);
            int hints = 0;
            for (char c = 'A'; c <= 'T'; c++)
            {
                Type type = typeof(InspectorHint).Assembly.GetType("InspectorHint" + c);
                if (type != null && type.IsSubclassOf(typeof(InspectorHint)) && type.IsSealed)
                    hints++;
            }
            table.Int("twenty hint classes", hints, 20);
            object[] carried = typeof(Hinted).GetField("speed").GetCustomAttributes(typeof(InspectorHint), false);
            table.Int("a field carries them as metadata", carried.Length, 2);
        }

        private static bool AllPlaying(ObjectGrid grid, bool playing)
        {
            bool all = true;
            for (int i = 0; i < grid.CellCount(); i++)
            {
                ParticleSystem particles = grid.GetCell(i).particles;
                all &= particles.isPlaying == playing && (playing || particles.particleCount == 0);
            }
            return all;
        }

        // The owners' coroutine bodies: the particle restart, the throttled spawn's iterator rules and the
        // widget offset tracking.
        public static void Coroutines(CheckTable table)
        {
            try
            {
                GameCamera view = Make("game camera").AddComponentOfType<GameCamera>();
                GameCamera.Instance = view;
                view.nearView = new Bounds(Vector3.zero, new Vector3(8F, 4F, 0F));
                GameObject prefab = Make("Tile");
                GameObject emitter = Make("emitter");
                emitter.transform.parent = prefab.transform;
                emitter.AddComponentOfType<ParticleSystem>().startLifetime = 2F;
                ParticleField field = Make("field").AddComponentOfType<ParticleField>();
                field.grid = new ObjectGrid {prefab = prefab, rowCount = 2, columnCount = 2,
                                             cellSize = new Vector3(10F, 6F, 0F)};
                field.SendMessage("Start");
                ObjectGrid grid = field.grid;
                for (int i = 0; i < grid.CellCount(); i++)
                    grid.GetCell(i).instance.SetActive(true);
                field.PlayAll();
                field.intensity = 0F;
                IEnumerator restart = field.Restart();
                table.Bool("a restart at intensity 0 stops and clears, then waits a frame",
                           restart.MoveNext() && AllPlaying(grid, false), true);
                table.Bool("and ends without playing again", !restart.MoveNext() && AllPlaying(grid, false), true);
                field.intensity = 1F;
                restart = field.Restart();
                int frames = 0;
                while (restart.MoveNext() && frames < 10)
                    frames++;
                table.Int("at intensity 1 it waits three frames", frames, 3);
                table.Bool("and plays every system at the end", AllPlaying(grid, true), true);
                for (int i = 0; i < grid.CellCount(); i++)
                    Object.DestroyImmediate(grid.GetCell(i).instance);

                ItemPoolManager pools = Dormant<ItemPoolManager>("pools");
                GameObject gem = Make("gem");
                ItemPool pool = pools.CreatePool(gem);
                IEnumerator spawn = pools.DelayedSpawn(gem, Vector3.zero, Quaternion.identity, false, false);
                bool refused = false;
                try
                {
                    spawn.Reset();
                }
                catch (NotSupportedException)
                {
                    refused = true;
                }
                table.Bool("a coroutine refuses Reset", refused, true);
                ((IDisposable)spawn).Dispose();
                int active = 0;
                foreach (GameObject copy in pool.instances)
                    active += copy.activeSelf ? 1 : 0;
                table.Bool("a disposed one never runs", !spawn.MoveNext() && active == 0 && pools.spawnsInFlight == 0,
                           true);

                // A prefab destroyed before its throttled spawn runs: the spawn is lost, its slot is not.
                GameObject gone = Make("gone");
                Object.DestroyImmediate(gone);
                for (int i = 0; i < 2; i++)
                {
                    IEnumerator failed = pools.DelayedSpawn(gone, Vector3.zero, Quaternion.identity, false, false);
                    table.Bool("a throttled spawn of a destroyed prefab ends", failed.MoveNext(), false);
                }
                table.Int("a failed throttled spawn frees its slot", pools.spawnsInFlight, 0);
                IEnumerator next = pools.DelayedSpawn(gem, Vector3.zero, Quaternion.identity, false, false);
                next.MoveNext();
                active = 0;
                foreach (GameObject copy in pool.instances)
                    active += copy.activeSelf ? 1 : 0;
                table.Int("so the next one spawns at once", active, 1);

                // A flash whose quad stays opaque: the drain waits out the flash's length, then hides it.
                float[] lengths = {1F, 0F};
                bool[] hidden = {false, true};
                for (int i = 0; i < lengths.Length; i++)
                {
                    GameObject flashHolder = Make("steady flash");
                    SpriteQuad quad = flashHolder.AddComponentOfType<SpriteQuad>();
                    FlashEffect steady = flashHolder.AddComponentOfType<FlashEffect>();
                    steady.Initialise();
                    steady.duration = lengths[i];
                    IEnumerator drain = steady.DrainAndHide();
                    int drained = 0;
                    while (drain.MoveNext() && drained < 10)
                        drained++;
                    table.Bool("an opaque flash of " + lengths[i] + " s is hidden with its time up",
                               !flashHolder.activeSelf && quad.colour.a == 0F, hidden[i]);
                }

                UIOffsetTracker tracker = Dormant<UIOffsetTracker>("tracker");
                tracker.tracking = true;
                table.Bool("without its objects the tracking ends at once",
                           !tracker.TrackWhileEnabled().MoveNext() && !tracker.tracking, true);
                GameObject anchor = Make("anchor");
                anchor.SetActive(false);
                UIWidget widget = anchor.AddComponentOfType<UIWidget>();
                anchor.transform.position = new Vector3(1F, 1F, 0F);
                tracker.anchor = anchor;
                tracker.follower = Make("follower");
                tracker.follower.transform.position = new Vector3(3F, 2F, 0F);
                tracker.tracking = true;
                IEnumerator track = tracker.TrackWhileEnabled();
                table.Bool("the offset follows the widget frame by frame",
                           track.MoveNext() && tracker.offset == new Vector3(2F, 1F, 0F), true);
                tracker.follower.transform.position = new Vector3(5F, 2F, 0F);
                table.Same("into the next frame", track.MoveNext() ? tracker.offset : Vector3.zero, new Vector3(4F, 1F, 0F));
                widget.enabled = false;
                table.Bool("a disabled widget ends it and clears the flag", !track.MoveNext() && !tracker.tracking, true);
            }
            finally
            {
                GameCamera.Instance = null;
                Finish();
            }
        }
    }
}
