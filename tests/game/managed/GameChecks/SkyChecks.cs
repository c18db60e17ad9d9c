using System.Collections.Generic;
using System.IO;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The sky cycle over a scene of stand-in meshes, lights and materials, stepped frame by frame.
    public static class SkyChecks
    {
        private const string SkyShader = "Shader \"Test/Sky\" {\n" +
                                         "Properties { _Color (\"Colour\", Color) = (1,1,1,1)\n" +
                                         "_HorizonHeight1 (\"H1\", Float) = 0\n_HorizonHeight2 (\"H2\", Float) = 0\n" +
                                         "_Visibility (\"Stars\", Float) = 0 }\n" +
                                         "SubShader { Pass { Color [_Color] } }\n" +
                                         "}";

        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        private static QuadMeshBuilder Mesh(string name)
        {
            return Make(name).AddComponentOfType<QuadMeshBuilder>();
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            SkyCycle.Instance = null;
            ShadowStyle.Instance = null;
        }

        private static EnvironmentPreset Key(float start, float end, Color ambient)
        {
            EnvironmentPreset key = new EnvironmentPreset();
            key.startAngle = start;
            key.endAngle = end;
            key.ambientColour = ambient;
            key.gradientColour2 = ambient;
            key.lightColour = ambient;
            key.dimFactor = 1F;
            return key;
        }

        private static WeatherLayer Layer(string name, params EnvironmentPreset[] keys)
        {
            WeatherLayer layer = new WeatherLayer();
            layer.name = name;
            layer.keys = keys;
            return layer;
        }

        // A sky that wakes with its layers and scene set, as a loaded scene would give them.
        private static SkyCycle MakeSky(bool withScene)
        {
            GameObject holder = Make("sky");
            holder.SetActive(false);
            SkyCycle sky = holder.AddComponentOfType<SkyCycle>();
            sky.weatherLayers = new[]
            {
                Layer("clear", Key(0F, 100F, Color.red), Key(200F, 300F, Color.blue)),
                Layer("rain", Key(0F, 360F, Color.green)), Layer("storm", Key(0F, 360F, Color.black)),
            };
            sky.weatherLayers[0].starsFromAngle = 120F;
            sky.weatherLayers[0].starsToAngle = 240F;
            sky.weatherEnabled = false;
            sky.cycleSpeed = 200F;
            if (withScene)
            {
                SkySceneRefs refs = sky.sceneRefs;
                refs.sunPivot = Make("sun pivot").transform;
                refs.sun = Make("sun").transform;
                refs.sunDisc = Make("sun disc").transform;
                refs.heightReference1 = Make("height 1").transform;
                refs.heightReference2 = Make("height 2").transform;
                refs.skyGradientMesh = Mesh("gradient");
                refs.skyMesh2 = Mesh("sky 2");
                refs.skyMesh3 = Mesh("sky 3");
                refs.cloudMesh = Mesh("clouds");
                refs.cloudMesh.colors = new Color[4];
                refs.skyMesh4 = Mesh("sky 4");
                refs.skyMesh5 = Mesh("sky 5");
                refs.sunLight = Make("sun light").AddComponentOfType<Light>();
                refs.tintMaterial = new Material(SkyShader);
                refs.horizonMaterial = new Material(SkyShader);
                refs.skyCamera = Make("sky camera").AddComponentOfType<Camera>();
                refs.starMaterials = new[] {new Material(SkyShader)};
                refs.starObjects.Add(Make("star"));
                sky.sunBlendWidth = 20F;
                sky.dawnAngle = 270F;
                sky.duskAngle = 90F;
                sky.daySunHeight = 10F;
                sky.nightSunHeight = -10F;
            }
            holder.SetActive(true);
            return sky;
        }

        public static void Day(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            PickupDefinition day = new PickupDefinition();
            day.key = SkyCycle.DayPickupKind;
            day.kind = 1;
            day.value = 100;
            scene.level.pickups = new[] {day};
            SkyCycle sky = MakeSky(false);
            sky.timeOfDay = 0F;
            sky.dawnAngle = 90F;
            sky.Advance(1F);
            table.Near("speed 200 turns 0.8333 degrees a second", sky.timeOfDay, 0.8333F, 0.0001F);
            for (int i = 1; i < 432; i++)
                sky.Advance(1F);
            table.Near("a full cycle in 432 s", sky.timeOfDay, 360F, 0.05F);
            table.Int("one dawn crossed: one day in the run", scene.tracker.run.counter30, 1);
            table.Int("and in the profile", scene.profile.Stat39, 1);
            table.Int("and the day pickup reaches the level", scene.level.score, 100);
            sky.Advance(1F);
            sky.Advance(1F);
            table.Bool("the wrap below dawn re-arms the count", sky.dayCounted, false);

            int before = scene.tracker.run.counter30;
            foreach (float angle in new[] {89.5F, 89.9F, 90.2F, 91F, 89F, 90.5F, 200F, 89F})
            {
                sky.timeOfDay = angle;
                sky.Advance(0F);
            }
            table.Int("below, up, up, up, back below, up: two more days", scene.tracker.run.counter30 - before, 2);

            float[,] clear = {{0.3F, 0.7F, 0.3F}, {0F, 0F, 1F}, {1F, 0.2F, 0F}};
            for (int row = 0; row < 3; row++)
            {
                sky.weatherLayers[1].intensity = clear[row, 0];
                sky.weatherLayers[2].intensity = clear[row, 1];
                sky.Advance(0F);
                table.Same("clear sky with " + clear[row, 0] + " and " + clear[row, 1],
                           sky.weatherLayers[0].intensity, clear[row, 2]);
            }
            table.Bool("the clock reads the angle", sky.ClockText().Length > 0, true);
            sky.timeOfDay = 337.5F;
            string clock = sky.ClockText();
            table.Equal("the clock shows the sky's time", clock, "10:30 AM");
            table.Bool("the same minute gives back the same text", ReferenceEquals(sky.ClockText(), clock), true);
            sky.timeOfDay = 0F;
            table.Equal("the next minute a new text", sky.ClockText(), "12:00 PM");
            scene.Clear();
            Finish();
        }

        public static void Weather(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            scene.tracker.run.countsB = new int[3];
            SkyCycle sky = MakeSky(false);
            sky.weatherEnabled = true;
            sky.weatherDurationRange = new MinRangeFloat(false, 1F, 0F);
            sky.weatherIntensityRange = new MinRangeFloat(false, 0.9F, 0F);
            sky.weatherBlendSpeed = 100F;
            sky.weatherDuration = 1F;
            List<int> picked = new List<int>();
            int ended = 0;
            for (int frame = 0; frame < 60; frame++)
            {
                int before = sky.currentWeather;
                sky.Advance(0.5F);
                if (sky.currentWeather != 0 && sky.currentWeather != before)
                    picked.Add(sky.currentWeather);
                if (before != 0 && sky.currentWeather == 0)
                    ended++;
            }
            bool alternates = picked.Count >= 10;
            for (int i = 1; i < picked.Count; i++)
                alternates &= picked[i] != picked[i - 1];
            table.Bool("a new weather never repeats the previous one", alternates, true);
            table.Int("each ended weather is counted once in its kind",
                      scene.tracker.run.countsB[1] + scene.tracker.run.countsB[2], ended);
            table.Int("and in the profile's total", scene.profile.Stat38, ended);

            // Tweens stepped by hand: the time takes the shorter way across 360 and each step is wrapped.
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
            sky.weatherEnabled = false;
            sky.timeOfDay = 350F;
            sky.TweenToTime(10F, 1F);
            sky.SetWeather(2, 0.7F, 1F);
            bool wrapped = true;
            for (int i = 0; i < 12; i++)
            {
                TweenEngine.scaledDelta = 0.1F;
                TweenEngine.realDelta = 0.1F;
                TweenEngine.StepSlots();
                wrapped &= sky.timeOfDay >= 0F && sky.timeOfDay <= 360F &&
                           (sky.timeOfDay >= 350F || sky.timeOfDay <= 10F);
            }
            table.Bool("a time tween crosses midnight the short way", wrapped && sky.timeOfDay == 10F, true);
            table.Bool("a weather tween raises its layer and clears the others",
                       sky.currentWeather == 2 && sky.weatherLayers[2].intensity == 0.7F &&
                       sky.weatherLayers[1].intensity == 0F, true);
            Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();

            // A second controller of the session takes over the first one's time and weather.
            SkyStateHolder holder = Make("sky state").AddComponentOfType<SkyStateHolder>();
            sky.Save();
            SkyCycle next = MakeSky(false);
            table.Bool("the next sky restores the saved state", holder.hasState && next.timeOfDay == 10F &&
                                                                next.currentWeather == 2 &&
                                                                next.weatherLayers[2].intensity == 0.7F, true);

            sky.weatherEnabled = true;
            sky.ResetCycle();
            table.Bool("a reset restarts the day at 280 with speed 200 and clear weather",
                       sky.timeOfDay == 280F && sky.cycleSpeed == 200F && sky.currentWeather == 0 &&
                       sky.weatherLayers[1].intensity == 0F && sky.weatherLayers[2].intensity == 0F, true);
            table.Bool("and gives the weather the switch its scene set (off)", sky.weatherEnabled, false);
            scene.Clear();
            Finish();
        }

        public static void Lightning(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            SkyCycle sky = MakeSky(false);
            GameObject flash = Make("flash");
            flash.AddComponentOfType<MeshFilter>();
            flash.AddComponentOfType<MeshRibbon>();
            flash.SetActive(false);
            flash.AddComponentOfType<LightningBolt>();
            sky.flashObject = flash;
            sky.flashDurationRange = new MinRangeFloat(false, 0.5F, 0F);
            sky.flashIntervalRange = new MinRangeFloat(false, 2F, 0F);
            WeatherLayer storm = sky.weatherLayers[2];
            storm.triggersLightning = true;
            storm.lightningThreshold = 0.6F;
            storm.intensity = 0.5F;
            sky.Advance(0F);
            table.Bool("below the threshold no strike", sky.flashActive || flash.activeSelf, false);
            storm.intensity = 0.8F;
            sky.Advance(0F);
            table.Bool("heavy weather strikes and shows the bolt", sky.flashActive && flash.activeSelf, true);
            table.Int("the bolt counts the strike", scene.tracker.run.counter36, 1);
            sky.Advance(0.25F);
            sky.Advance(0.25F);
            sky.Advance(0.25F);
            table.Bool("the flash ends after its length", sky.flashActive || flash.activeSelf, false);
            table.Same("and the pause starts", sky.nextFlashIn, 2F);
            for (int i = 0; i < 8; i++)
                sky.Advance(0.25F);
            sky.Advance(0.25F);
            table.Bool("a strike follows the pause", sky.flashActive, true);
            table.Int("counted again", scene.profile.Stat51, 2);
            StatProfile other = new StatProfile();
            other.ownStat51 = 5;
            scene.profile.OtherDevices = new System.Collections.Generic.List<StatProfile> {other};
            SkyStats.AddLightning();
            table.Equal("with another device's strikes merged in, only this device's own count grows",
                        scene.profile.ownStat51 + " " + scene.profile.Stat51, "3 8");
            scene.Clear();
            Finish();
        }

        public static void Look(CheckTable table)
        {
            SkyCycle sky = MakeSky(true);
            ShadowStyle shadows = Make("shadows").AddComponentOfType<ShadowStyle>();
            ShadowStyle.Instance = shadows;
            SkySceneRefs refs = sky.sceneRefs;
            float[] angles = {50F, 150F, 350F};
            Color[] ambient = {Color.red, Color.Lerp(Color.red, Color.blue, 0.5F),
                               Color.Lerp(Color.blue, Color.red, 50F / 60F)};
            for (int i = 0; i < angles.Length; i++)
            {
                sky.timeOfDay = angles[i];
                sky.RefreshEnvironment(true);
                table.Near("the look at " + angles[i], (Vector4)sky.currentEnvironment.ambientColour,
                           (Vector4)ambient[i], 0.0001F);
                table.Near("reaches the sun light", (Vector4)refs.sunLight.color, (Vector4)ambient[i], 0.0001F);
            }
            table.Near("the sun pivot turns by minus the angle", refs.sunPivot.localEulerAngles.z, 10F, 0.0001F);

            sky.timeOfDay = 180F;
            sky.RefreshEnvironment(true);
            table.Bool("midnight shows the stars", sky.starsShown && refs.starObjects[0].activeSelf &&
                                                   refs.starMaterials[0].GetFloat("_Visibility") == 1F, true);
            table.Same("the sun sinks to its night height", refs.sun.localPosition.y, -10F);
            table.Same("the gradient's middle colour", refs.skyGradientMesh.colors[2], sky.currentEnvironment.gradientColour2);
            table.Same("the clouds are transparent but for vertex 1", refs.cloudMesh.colors[0].a, 0F);
            sky.timeOfDay = 280F;
            sky.RefreshEnvironment(true);
            table.Bool("by day they are hidden", !sky.starsShown && !refs.starObjects[0].activeSelf &&
                                                 refs.starMaterials[0].GetFloat("_Visibility") == 0F, true);
            table.Same("the sun rises to its day height", refs.sun.localPosition.y, 10F);
            table.Near("the drop shadows get their strength", shadows.strength, 0.8966667F, 0.000001F);

            // Weather blends into the clear look; a flash brightens it.
            sky.weatherLayers[1].intensity = 1F;
            sky.RefreshEnvironment(true);
            table.Same("a full layer replaces the look", refs.sunLight.color, Color.green);

            refs.sunPivot = null;
            sky.weatherLayers[1].intensity = 0F;
            sky.RefreshEnvironment(true);
            table.Bool("a missing scene reference applies nothing", sky.currentEnvironment.lightColour != Color.green &&
                                                                  refs.sunLight.color == Color.green, true);

            string folder = Application.persistentDataPath + SkyCycle.ExportFolder;
            string path = folder + SkyCycle.ExportFile;
            string bundleFolder = Application.dataPath + SkyCycle.ExportFolder;
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
            if (Directory.Exists(bundleFolder))
                Directory.Delete(bundleFolder, true);
            sky.exportRequested = true;
            sky.Advance(0F);
            string text = File.Exists(path) ? File.ReadAllText(path) : string.Empty;
            table.Bool("the export writes the layers into the sandbox", text.Contains("<name>storm</name>"), true);
            table.Bool("and nothing into the bundle", Directory.Exists(bundleFolder), false);
            Directory.CreateDirectory(path + ".tmp");
            sky.weatherLayers[2].name = "hail";
            sky.ExportWeather();
            table.Bool("a failed export keeps the earlier file", File.ReadAllText(path).Contains("storm"), true);
            Directory.Delete(folder, true);
            Finish();
        }
    }
}
