using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // Particle fields and tints, and the small effect behaviours; engine messages are sent by hand.
    public static class FieldChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Make(string name)
        {
            GameObject made = new GameObject(name);
            s_Made.Add(made);
            return made;
        }

        private static void Finish()
        {
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            GameCamera.Instance = null;
            GameDirector.Instance = null;
            SkyCycle.Instance = null;
        }

        private static bool AllActive(ObjectGrid grid, bool active)
        {
            bool all = true;
            for (int i = 0; i < grid.CellCount(); i++)
                all &= grid.GetCell(i).instance.activeSelf == active;
            return all;
        }

        private static void DestroyCells(ObjectGrid grid)
        {
            for (int i = 0; i < grid.CellCount(); i++)
                Object.DestroyImmediate(grid.GetCell(i).instance);
        }

        // A 3 x 3 grid of 10 x 6 tiles around a view of 8 x 4 that touches only the centre tile.
        public static void Field(CheckTable table)
        {
            GameCamera view = Make("game camera").AddComponentOfType<GameCamera>();
            GameCamera.Instance = view;
            view.nearView = new Bounds(Vector3.zero, new Vector3(8F, 4F, 0F));
            GameObject prefab = Make("Tile");
            GameObject emitter = Make("emitter");
            emitter.transform.parent = prefab.transform;
            ParticleSystem system = emitter.AddComponentOfType<ParticleSystem>();
            system.startLifetime = 3F;
            ParticleField field = Make("field").AddComponentOfType<ParticleField>();
            field.grid = new ObjectGrid();
            field.grid.prefab = prefab;
            field.grid.rowCount = 3;
            field.grid.columnCount = 3;
            field.grid.cellSize = new Vector3(10F, 6F, 0F);
            field.baseEmission = 10F;
            field.SendMessage("Update");
            table.Int("no grid before start-up: the frame does nothing", field.grid.CellCount(), 0);
            field.SendMessage("Start");
            ObjectGrid grid = field.grid;
            table.Int("nine tiles", grid.CellCount(), 9);
            table.Bool("each with its own particle system", grid.GetCell(8).particles != null &&
                                                            grid.GetCell(8).particles != grid.GetCell(0).particles,
                       true);
            table.Same("the lifetime read from the tiles", field.lifetime, 3F);
            table.Bool("tiles start hidden and silent", AllActive(grid, false) &&
                                                       grid.GetCell(4).particles.emissionRate == 0F, true);

            field.intensity = 0.5F;
            field.SendMessage("Update");
            table.Bool("emitting shows every tile without culling", AllActive(grid, true), true);
            table.Same("at base emission times intensity", grid.GetCell(0).particles.emissionRate, 5F);

            field.intensity = 0F;
            field.SendMessage("Update");
            table.Int("intensity 0 stops", (int)field.state, (int)FieldState.Stopping);
            table.Same("with no emission", grid.GetCell(3).particles.emissionRate, 0F);
            field.intensity = 1F;
            field.SendMessage("Update");
            field.HideTiles();
            table.Bool("back above 0 before the hide: the late hide leaves the tiles",
                       field.state == FieldState.Emitting && AllActive(grid, true), true);
            field.intensity = 0F;
            field.SendMessage("Update");
            field.HideTiles();
            table.Bool("a hide after stopping hides every tile", field.state == FieldState.Hidden &&
                                                                AllActive(grid, false), true);
            field.intensity = 1F;
            field.cullTiles = true;
            field.SendMessage("Update");
            bool culled = grid.GetCell(4).instance.activeSelf;
            for (int i = 0; i < 9; i++)
                culled &= i == 4 || !grid.GetCell(i).instance.activeSelf;
            table.Bool("culling shows only the tiles the view touches", culled, true);

            view.nearView = new Bounds(new Vector3(12F, 0F, 0F), new Vector3(8F, 4F, 0F));
            field.SendMessage("Update");
            table.Same("a view past the right edge scrolls one column", grid.bounds.center, new Vector3(10F, 0F, 0F));
            view.nearView = new Bounds(new Vector3(100F, 50F, 0F), new Vector3(8F, 4F, 0F));
            field.gridOffset = new Vector2(1F, 0F);
            field.SendMessage("Update");
            table.Same("a jump re-centres in one frame", grid.bounds.center, new Vector3(101F, 50F, 0F));
            DestroyCells(grid);

            // A grid read from a scene file: its counts are set and its rows an empty list until built.
            ParticleField loaded = Make("loaded field").AddComponentOfType<ParticleField>();
            loaded.grid = new ObjectGrid();
            loaded.grid.rowCount = 2;
            loaded.grid.columnCount = 3;
            loaded.grid.rows = new GridRow[0];
            loaded.intensity = 1F;
            loaded.SendMessage("Update");
            table.Int("a grid read but never built holds no cells", loaded.grid.CellCount(), 0);

            // Tint: most particles white, about 3 % reddish and 2 % bluish, alpha at least 0.1.
            ParticleSystem tinted = Make("tinted").AddComponentOfType<ParticleSystem>();
            ParticleTint tint = tinted.gameObject.AddComponentOfType<ParticleTint>();
            tint.Recolour();
            table.Int("a system without particles is left alone", tint.buffer.Length, 0);
            tinted.maxParticles = 4000;
            tinted.Emit(4000);
            tint.Recolour();
            ParticleSystem.Particle[] read = new ParticleSystem.Particle[tinted.particleCount];
            tinted.GetParticles(read);
            int red = 0;
            int blue = 0;
            int white = 0;
            bool alphaInRange = true;
            foreach (ParticleSystem.Particle p in read)
            {
                Color32 c = p.color;
                if (c.r == 255 && c.g == 127 && c.b == 127)
                    red++;
                else if (c.r == 127 && c.g == 127 && c.b == 255)
                    blue++;
                else if (c.r == 255 && c.g == 255 && c.b == 255)
                    white++;
                alphaInRange &= c.a >= 25;
            }
            table.Int("every particle recoloured", read.Length, 4000);
            table.Int("each one white, reddish or bluish", red + blue + white, 4000);
            table.Bool("about 3 % reddish", red >= 70 && red <= 170, true);
            table.Bool("about 2 % bluish", blue >= 40 && blue <= 120, true);
            table.Bool("alpha from 0.1", alphaInRange, true);
            Finish();
        }

        public static void Behaviours(CheckTable table)
        {
            StatsScene scene = new StatsScene();
            GameDirector director = Make("director").AddComponentOfType<GameDirector>();
            GameDirector.Instance = director;
            List<string> sounds = new List<string>();
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                sounds.Add(id);
                return null;
            };
            Player player = Make("player").AddComponentOfType<Player>();
            player.bodyCollider = Make("rider body").AddComponentOfType<CircleCollider2D>();
            Collider2D passing = Make("pit floor").AddComponentOfType<BoxCollider2D>();
            GameObject propObject = Make("prop");
            Rigidbody2D body = propObject.AddComponentOfType<Rigidbody2D>();
            KnockOverProp prop = propObject.AddComponentOfType<KnockOverProp>();
            prop.statistic = new StatRef();
            prop.statistic.kind = 3;
            prop.SendMessage("Start");
            table.Same("an active prop floats", body.gravityScale, 0F);
            bool quiet = true;
            foreach (Player.PlayerState state in new[] {Player.PlayerState.Waiting, Player.PlayerState.Riding, Player.PlayerState.Air})
            {
                player.state = state;
                prop.SendMessage("OnTriggerEnter2D", player.bodyCollider);
                quiet &= body.gravityScale == 0F && sounds.Count == 0 && scene.tracker.run.countA == 0;
            }
            table.Bool("a touch outside the riding state does nothing", quiet, true);
            player.state = Player.PlayerState.Rail;
            prop.SendMessage("OnTriggerEnter2D", passing);
            table.Bool("on the rail anything but the rider passes through", body.gravityScale == 0F && sounds.Count == 0,
                       true);
            prop.SendMessage("OnTriggerEnter2D", player.bodyCollider);
            table.Bool("a riding touch drops it", body.gravityScale >= 0.8F && body.gravityScale <= 2F, true);
            table.Equal("with its sound", string.Join(",", sounds.ToArray()), "prop_hit");
            table.Int("and its statistic", scene.tracker.run.countA, 1);
            propObject.SetActive(false);
            propObject.SetActive(true);
            bool floatsAgain = body.gravityScale == 0F;
            VeltoEngine.Random.seed = 5;
            float expected = VeltoEngine.Random.value;
            VeltoEngine.Random.seed = 5;
            prop.SendMessage("OnTriggerEnter2D", player.bodyCollider);
            table.Bool("a reused prop floats again, and its knock draws nothing from the shared sequence",
                       floatsAgain && sounds.Count == 2 && VeltoEngine.Random.value == expected, true);
            // Placed in a physics step, a prop meets the rider there before its Start.
            GameObject earlyObject = Make("early prop");
            Rigidbody2D earlyBody = earlyObject.AddComponentOfType<Rigidbody2D>();
            earlyObject.AddComponentOfType<KnockOverProp>().SendMessage("OnTriggerEnter2D", player.bodyCollider);
            table.Bool("a prop touched before its Start is set up then and drops with its sound",
                       earlyBody.gravityScale >= 0.8F && sounds.Count == 3, true);

            int before = RandomValueDriver.activeEnablers;
            GameObject quad = Make("quad");
            QuadMeshBuilder target = quad.AddComponentOfType<QuadMeshBuilder>();
            RandomValueDriver driver = quad.AddComponentOfType<RandomValueDriver>();
            driver.target = target;
            driver.valueRange = new MinRangeFloat(false, 0.8F, 0F);
            driver.intervalRange = new MinRangeFloat(false, 5F, 0F);
            driver.SendMessage("Start");
            table.Same("a driver starts transparent", target.alpha, 0F);
            RandomValueDriver.activeEnablers = 0;
            DriverEnabler first = Make("enabler 1").AddComponentOfType<DriverEnabler>();
            DriverEnabler second = Make("enabler 2").AddComponentOfType<DriverEnabler>();
            first.enabled = false;
            table.Int("two enablers on and one off", RandomValueDriver.activeEnablers, 1);
            driver.Advance(1F / 60F);
            float driven = target.alpha;
            table.Near("keep the drivers running at 2 a second", driven, 0.8F * 2F / 60F, 1e-6F);
            second.enabled = false;
            driver.Advance(0.25F);
            table.Bool("with none they hold their value", RandomValueDriver.activeEnablers == 0 &&
                                                          target.alpha == driven, true);
            RandomValueDriver.activeEnablers = before;

            SkyCycle sky = Make("sky").AddComponentOfType<SkyCycle>();
            GameObject dayStar = Make("day star");
            dayStar.AddComponentOfType<SkyStar>().SendMessage("Start");
            sky.starsShown = true;
            GameObject nightStar = Make("night star");
            nightStar.AddComponentOfType<SkyStar>().SendMessage("Start");
            table.Bool("a star started by day hides, one at night stays",
                       !dayStar.activeSelf && nightStar.activeSelf, true);
            nightStar.GetComponent<SkyStar>().SendMessage("Start");
            table.Int("each star is listed once", sky.sceneRefs.starObjects.Count, 2);

            CursorStateToggle toggle = Make("toggle").AddComponentOfType<CursorStateToggle>();
            toggle.whenFinished = Make("finished");
            toggle.whenRunning = Make("running");
            toggle.whenRunning.SetActive(false);
            MissionBoard board = Make("missions").AddComponentOfType<MissionBoard>();
            board.standardSets = new MissionSet[] {new MissionSet()};
            toggle.SendMessage("Update");
            table.Bool("missions left: the running object shows",
                       toggle.whenRunning.activeSelf && !toggle.whenFinished.activeSelf, true);

            SlotRegistry registry = scene.Add<SlotRegistry>("slots");
            PauseSlowdown pause = Make("pause").AddComponentOfType<PauseSlowdown>();
            pause.SendMessage("OnApplicationPause", true);
            TimeScaleSlot slot = pause.slot;
            table.Bool("a pause takes a slot and fades it from 1", slot != null && slot.scale == 1F &&
                                                                  slot.target == 0.05F, true);
            slot.scale = 0.2F;
            pause.SendMessage("OnApplicationPause", true);
            table.Same("pausing again starts over from 1", slot.scale, 1F);
            pause.SendMessage("OnApplicationPause", false);
            table.Bool("resuming fades from the slow scale to 1", slot.scale == 0.05F && slot.target == 1F, true);
            table.Bool("the same slot", registry.AcquireFor(pause.gameObject) == slot, true);

            TunablesHolder tunables = Make("tunables").AddComponentOfType<TunablesHolder>();
            table.Bool("tunable defaults", tunables.firstTunable == 0.375F && tunables.secondTunable == 0.01F, true);
            scene.Clear();
            Finish();
        }
    }
}
