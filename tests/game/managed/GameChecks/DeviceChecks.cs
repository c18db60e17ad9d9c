using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public static class DeviceChecks
    {
        private static DeviceProfile Profile(int frameRate, int[] generations, RuntimePlatform[] platforms)
        {
            DeviceProfile p = new DeviceProfile();
            p.targetFrameRate = frameRate;
            p.generations = generations;
            p.platforms = platforms;
            return p;
        }

        private static DeviceSetup Make()
        {
            DeviceSetup setup = new GameObject("Device setup").AddComponentOfType<DeviceSetup>();
            DeviceSetup.Instance = setup;
            return setup;
        }

        private static void Drop(DeviceSetup setup)
        {
            DeviceSetup.Instance = null;
            Object.DestroyImmediate(setup.gameObject);
        }

        // The device matches neither list: the fourth profile is used (one error logged).
        public static void Fallback(CheckTable table)
        {
            DeviceSetup setup = Make();
            int other = iPhone.generation + 1;
            RuntimePlatform none = Application.platform == RuntimePlatform.PS3 ? RuntimePlatform.XBOX360 : RuntimePlatform.PS3;
            setup.profiles = new DeviceProfile[]
            {
                Profile(10, new[] {other}, new[] {none}), Profile(20, null, null), Profile(30, new int[0], new[] {none}),
                Profile(40, null, null)
            };
            setup.DetectDevice();
            table.Int("the fourth profile", setup.activeProfile.targetFrameRate, 40);
            table.Bool("as a copy", setup.activeProfile != setup.profiles[3], true);
            table.Int("applied to the engine", Application.targetFrameRate, 40);
            Drop(setup);
        }

        public static void Profiles(CheckTable table)
        {
            DeviceSetup setup = Make();
            int generation = iPhone.generation;
            RuntimePlatform platform = Application.platform;
            setup.profiles = new DeviceProfile[]
            {
                Profile(10, null, new[] {platform}), Profile(20, new[] {generation}, null), Profile(30, null, null),
                Profile(40, null, null)
            };
            setup.DetectDevice();
            table.Int("a generation match wins over an earlier platform match", setup.activeProfile.targetFrameRate, 20);
            table.Equal("the device is named by its generation", setup.deviceName, "generation " + generation);
            setup.profiles[1].generations = null;
            setup.DetectDevice();
            table.Int("else the platform decides", setup.activeProfile.targetFrameRate, 10);

            setup.activeProfile.effectsOn = false;
            table.Bool("the copy is the setup's own", setup.profiles[0].effectsOn, true);

            GroundChunkBuilder builder = setup.gameObject.AddComponentOfType<GroundChunkBuilder>();
            GroundChunkBuilder.Instance = builder;
            setup.activeProfile.effectFlagA = true;
            setup.activeProfile.effectValue = 4;
            setup.ApplyProfile();
            table.Bool("the flag reaches the ground builder", builder.flatTopUVs, true);
            table.Int("and the step", builder.stepSetting, 4);
            table.Bool("flat ground turns the extras off", setup.activeProfile.extrasOn, false);
            GroundChunkBuilder.Instance = null;

            // Texture set by screen width.
            int[,] widths = {{1199, 1}, {1200, 2}, {2048, 2}, {640, 1}};
            for (int i = 0; i < widths.GetLength(0); i++)
            {
                setup.SelectTextures(widths[i, 0]);
                table.Int("texture set at width " + widths[i, 0], setup.textureSet, widths[i, 1]);
            }

            // Extras: a destroyed behaviour leaves the list on the next switch.
            GameObject holder = new GameObject("extras");
            Behaviour kept = holder.AddComponentOfType<Board>();
            Behaviour gone = new GameObject("gone").AddComponentOfType<Board>();
            setup.toggledBehaviours.Add(kept);
            setup.toggledBehaviours.Add(gone);
            Object.DestroyImmediate(gone.gameObject);
            setup.SetExtras(false);
            table.Int("the destroyed behaviour is dropped", setup.toggledBehaviours.Count, 1);
            table.Bool("the other is switched off", kept.enabled, false);
            setup.SetExtras(true);
            table.Bool("and on again", kept.enabled, true);

            // Detail objects follow the effects switch.
            GameObject detail = new GameObject("detail");
            DetailObject marker = detail.AddComponentOfType<DetailObject>();
            setup.SetEffects(false);
            marker.SendMessage("Start");
            table.Bool("a detail object registers", setup.toggledObjects.Contains(detail), true);
            table.Bool("and is inactive after its start while effects are off", detail.activeSelf, false);
            setup.SetEffects(true);
            table.Bool("effects on activate it", detail.activeSelf, true);
            setup.activeProfile.effectsOn = false;
            marker.ApplyDetailSetting();
            table.Bool("re-applying with effects off hides it again", detail.activeSelf, false);
            Object.DestroyImmediate(detail);
            table.Int("a destroyed detail object leaves the list", setup.toggledObjects.Count, 0);

            Object.DestroyImmediate(holder);
            Drop(setup);
        }
    }
}
