using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    // The managers and views the creatures read: a player, the camera's two boxes, the game state,
    // the run tracker and a director that records the sounds asked for; gone afterwards.
    internal sealed class CreatureScene
    {
        public readonly List<GameObject> made = new List<GameObject>();
        public readonly List<string> sounds = new List<string>();
        public readonly Player player;
        public readonly GameCamera view;
        public readonly GameStateController game;
        public readonly RunTracker tracker;

        public CreatureScene()
        {
            Time.timeScale = 1F;
            GameDirector director = Add<GameDirector>("director");
            director.soundOn = true;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                sounds.Add(id);
                return null;
            };
            GameDirector.Instance = director;
            player = Add<Player>("player");
            Player.Instance = player;
            view = Add<GameCamera>("camera");
            GameCamera.Instance = view;
            SetView(new Bounds(new Vector3(50F, 0F, 0F), new Vector3(40F, 40F, 0F)),
                    new Bounds(new Vector3(50F, 0F, 0F), new Vector3(60F, 60F, 0F)));
            game = Add<GameStateController>("game");
            game.state = GameState.Playing;
            GameStateController.Instance = game;
            tracker = Add<RunTracker>("tracker");
            tracker.profile = new StatProfile();
            tracker.run = new RunStats();
        }

        public void SetView(Bounds near, Bounds far)
        {
            view.nearView = near;
            view.farView = far;
        }

        public GameObject Make(string name)
        {
            GameObject holder = new GameObject(name);
            made.Add(holder);
            return holder;
        }

        public T Add<T>(string name) where T : Component
        {
            return Make(name).AddComponentOfType<T>();
        }

        public int Count(string sound)
        {
            int n = 0;
            foreach (string s in sounds)
                if (s == sound)
                    n++;
            return n;
        }

        // A track from (0, 10) of flat, sloped or pit keypoints, each given as width and rise.
        public static void Track(params Keypoint[] keypoints)
        {
            GameWorld.track = new KeypointTrack(new Vector2(0F, 10F));
            for (int i = 0; i < keypoints.Length; i++)
            {
                Keypoint k = keypoints[i];
                GameWorld.track.Append(ref k);
            }
        }

        public static Keypoint Kp(float width, float rise, bool pit = false)
        {
            Keypoint k = new Keypoint();
            k.size = new Vector2(width, rise);
            k.isPit = pit;
            k.stepScale = 1F;
            return k;
        }

        public void Finish()
        {
            foreach (GameObject o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
            GameWorld.track = null;
            GameWorld.Instance = null;
            GameDirector.Instance = null;
            Player.Instance = null;
            GameCamera.Instance = null;
            GameStateController.Instance = null;
            PursuitDirector.Instance = null;
            PopupPool.Instance = null;
            TutorialController.Instance = null;
            Time.timeScale = 1F;
        }
    }

    public static class CreatureChecks
    {
        private static Collision2D Collision(Vector2 point, Vector2 normal, Vector2 relativeVelocity)
        {
            Collision2D report = new Collision2D();
            ContactPoint2D contact = new ContactPoint2D();
            object boxed = contact;
            BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
            typeof(ContactPoint2D).GetField("m_Point", flags).SetValue(boxed, point);
            typeof(ContactPoint2D).GetField("m_Normal", flags).SetValue(boxed, normal);
            typeof(Collision2D).GetField("m_Contacts", flags).SetValue(report, new[] {(ContactPoint2D)boxed});
            typeof(Collision2D).GetField("m_RelativeVelocity", flags).SetValue(report, relativeVelocity);
            return report;
        }

        public static void Sticking(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                GameObject marker = scene.Make(StickingObject.MarkerName);
                CreatureScene.Track(CreatureScene.Kp(100F, 0F), CreatureScene.Kp(20F, 0F, true), CreatureScene.Kp(100F, 0F));
                // x, tilt of the object, normal, relative velocity: stuck, stick sounds, impact sounds.
                object[][] cases =
                {
                    new object[] {"a touch at v² 200 does nothing", 50F, 0F, Vector2.up, new Vector2(10F, 10F), false, 0, 0},
                    new object[] {"a hard upright landing sticks and shows the impact", 50F, 0F, Vector2.up,
                                  new Vector2(0F, 14.2F), true, 1, 1},
                    new object[] {"25 degrees off the normal still sticks", 50F, 25F, Vector2.up, new Vector2(0F, 15F), true, 1, 1},
                    new object[] {"35 degrees off only shows the impact", 50F, -35F, Vector2.up, new Vector2(0F, 15F), false, 0, 1},
                    new object[] {"upright on a wall normal only shows the impact", 50F, 0F, new Vector2(-1F, 0F),
                                  new Vector2(15F, 0F), false, 0, 1},
                    new object[] {"over a pit nothing happens", 110F, 0F, Vector2.up, new Vector2(0F, 30F), false, 0, 0},
                    new object[] {"the pit margin is 0: just past it counts", 120.5F, 0F, Vector2.up, new Vector2(0F, 30F),
                                  true, 1, 1},
                };
                int stuck = 0;
                foreach (object[] c in cases)
                {
                    scene.sounds.Clear();
                    GameObject holder = scene.Make("object");
                    holder.transform.position = new Vector3((float)c[1], 10F, 0F);
                    holder.transform.localRotation = Quaternion.AngleAxis((float)c[2], Vector3.forward);
                    Rigidbody2D body = holder.AddComponentOfType<Rigidbody2D>();
                    StickingObject sticking = holder.AddComponentOfType<StickingObject>();
                    holder.SendMessage("OnCollisionEnter2D", Collision(new Vector2(3F, 4F), (Vector2)c[3], (Vector2)c[4]));
                    if ((bool)c[5])
                        stuck++;
                    table.Equal((string)c[0],
                                body.isKinematic + " " + scene.Count(StickingObject.StickSound) + " " +
                                    scene.Count(StickingObject.ImpactSound) + " " + sticking.impacted,
                                (bool)c[5] + " " + c[6] + " " + c[7] + " " + ((int)c[7] == 1));
                }
                StatRef kind51 = new StatRef {scope = 0, kind = 51};
                table.Equal("each landing that sticks counts once in the run and in the profile",
                            scene.tracker.run.counter51 + " " + scene.tracker.profile.ownStat68 + " " + kind51.Current,
                            stuck + " " + stuck + " " + stuck);

                GameObject again = scene.Make("tilted");
                again.transform.position = new Vector3(50F, 10F, 0F);
                again.transform.localRotation = Quaternion.AngleAxis(60F, Vector3.forward);
                again.AddComponentOfType<Rigidbody2D>();
                StickingObject tilted = again.AddComponentOfType<StickingObject>();
                scene.sounds.Clear();
                for (int i = 0; i < 3; i++)
                    tilted.SendMessage("OnCollisionEnter2D", Collision(new Vector2(7F, 2F), Vector2.up, new Vector2(0F, 20F)));
                table.Int("repeated hard tilted impacts play the impact once", scene.Count(StickingObject.ImpactSound), 1);
                table.Same("and the marker moved to the first contact point", marker.transform.position,
                           new Vector3(7F, 2F, 0F));
                again.SetActive(false);
                again.SetActive(true);
                tilted.SendMessage("OnCollisionEnter2D", Collision(new Vector2(8F, 2F), Vector2.up, new Vector2(0F, 20F)));
                table.Int("re-enabling the object arms the impact again", scene.Count(StickingObject.ImpactSound), 2);
            }
            finally
            {
                scene.Finish();
            }
        }

        // A pool whose panels have a title, a box and an arrow, so they can be shown.
        private static PopupPool Pool(CreatureScene scene)
        {
            GameObject prefab = scene.Make("indicator prefab");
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
            PopupPool pool = scene.Add<PopupPool>("pool");
            pool.panelPrefab = prefab;
            PopupPool.Instance = pool;
            return pool;
        }

        private static PursuitDirector Director(CreatureScene scene, params PursuerVariant[] variants)
        {
            PursuitDirector director = scene.Add<PursuitDirector>("pursuit");
            director.variants = variants;
            PursuitDirector.Instance = director;
            return director;
        }

        private static Pursuer MakePursuer(CreatureScene scene, float x)
        {
            GameObject holder = scene.Make("pursuer");
            holder.SetActive(false);
            holder.transform.position = new Vector3(x, 10F, 0F);
            Pursuer pursuer = holder.AddComponentOfType<Pursuer>();
            pursuer.indicatorContent = new PopupContent();
            pursuer.size = new Vector2(2F, 2F);
            holder.SetActive(true);
            return pursuer;
        }

        public static void Pursuit(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                PopupPool pool = Pool(scene);
                PursuerVariant variant = new PursuerVariant();
                PursuitDirector director = Director(scene, variant);
                scene.player.transform.position = new Vector3(10.9F, 10F, 0F);
                scene.player.state = Player.PlayerState.Riding;
                scene.SetView(new Bounds(new Vector3(5F, 0F, 0F), new Vector3(20F, 40F, 0F)),
                              new Bounds(new Vector3(5F, 0F, 0F), new Vector3(30F, 60F, 0F)));
                Pursuer pursuer = MakePursuer(scene, 0.2F);
                table.Bool("enabled: registered with the director, the variant taken, mode 0",
                           director.pursuer == pursuer && pursuer.variant == variant && pursuer.mode == PursuerMode.Inactive &&
                               pursuer.biteCountdown == 0.6F, true);

                pursuer.Activate();
                PopupPanel indicator = pursuer.indicator;
                table.Bool("the warning takes a pooled indicator that stays when faded",
                           indicator != null && pool.pool.Count == 1 && !indicator.hideWhenFaded &&
                               indicator.content.distance == 0F, true);
                table.Equal("and counts the pursuit start in the run and the profile",
                            scene.tracker.run.counter07 + " " + scene.tracker.profile.ownStat27 + " " + director.started, "1 1 True");
                pursuer.Step(0.5F);
                table.Equal("while the pursuer is in view the warning shows and the indicator grows",
                            pursuer.mode + " " + indicator.titleLabel.text + " " + indicator.content.distance,
                            "Warning " + Pursuer.WarningText + " 42.5");

                Player.RaisePushBack(1);
                table.Bool("a push-back before the pursuer was seen is ignored", pursuer.pushback, false);

                // Wholly left of the near box: it starts the chase.
                scene.SetView(new Bounds(new Vector3(25F, 0F, 0F), new Vector3(40F, 40F, 0F)),
                              new Bounds(new Vector3(25F, 0F, 0F), new Vector3(60F, 60F, 0F)));
                pursuer.Step(0.1F);
                table.Equal("behind the camera it chases, and the text is the truncated x difference",
                            pursuer.mode + " " + indicator.titleLabel.text + " " + pursuer.seen, "Chasing 10m False");

                // Back in view: seen, and the push-back counts from here on.
                scene.SetView(new Bounds(new Vector3(5F, 0F, 0F), new Vector3(20F, 40F, 0F)),
                              new Bounds(new Vector3(5F, 0F, 0F), new Vector3(30F, 60F, 0F)));
                pursuer.Step(0.1F);
                Player.RaisePushBack(2);
                float kept = pursuer.gapToPlayer + 16F;
                table.Bool("a push-back once seen keeps the gap plus 8 per unit for at least 2 s",
                           pursuer.seen && pursuer.pushback && pursuer.pushbackTimer == 2F && pursuer.pushbackGap == kept,
                           true);
                pursuer.pushback = false;

                // The player rides 1.5 ahead at speed 0: nothing moves the pair apart.
                pursuer.transform.position = new Vector3(9.4F, 10F, 0F);
                pursuer.position = pursuer.transform.position;
                pursuer.stepT = 1F;
                pursuer.speed = 0F;
                scene.player.speed = 0F;
                pursuer.Step(0.25F);
                pursuer.Step(0.25F);
                table.Bool("half a second in bite range counts the delay down", pursuer.biting, false);
                scene.player.transform.position = new Vector3(12F, 10F, 0F);
                pursuer.Step(0.25F);
                table.Same("moving out of range resets the countdown", pursuer.biteCountdown, 0.6F);
                scene.player.transform.position = new Vector3(10.9F, 10F, 0F);
                pursuer.Step(0.25F);
                scene.player.ground.height = 7F;
                pursuer.Step(0.25F);
                table.Same("jumping above 6 resets it as well", pursuer.biteCountdown, 0.6F);
                scene.player.ground.height = 6F;
                List<bool> bites = new List<bool>();
                for (int i = 0; i < 4; i++)
                {
                    pursuer.Step(0.25F);
                    bites.Add(pursuer.biting);
                }
                table.Equal("at height 6 the bite starts in the frame 0.6 s have been counted in", string.Join(" ",
                            bites.ConvertAll(b => b ? "bite" : "-").ToArray()), "- - bite bite");
                table.Int("with the bite sound", scene.Count(Pursuer.BiteSound), 1);

                pursuer.speed = 10F;
                pursuer.stepT = 1F;
                Vector3 before = pursuer.transform.position;
                float grown = indicator.content.distance;
                Time.timeScale = 0F;
                pursuer.Step(0.25F);
                Time.timeScale = 1F;
                table.Bool("at time scale 0 nothing moves, slows or grows",
                           pursuer.transform.position == before && pursuer.speed == 10F &&
                               indicator.content.distance == grown, true);

                pursuer.Stop(true);
                table.Bool("stopping hands the end to the director", pursuer.mode == PursuerMode.Stopping && !director.active &&
                           scene.tracker.run.counter09 == 1, true);
                pursuer.speed = 3F;
                pursuer.Step(0.1F);
                table.Bool("slowed to the stop speed it stands and the indicator is hidden",
                           pursuer.mode == PursuerMode.Stopped && pursuer.indicator == null, true);

                // Placed by a running pursuit's starting ground, a pursuer shows itself at once; without
                // indicator content it takes no popup.
                director.active = true;
                GameObject holder = scene.Make("placed pursuer");
                holder.SetActive(false);
                Pursuer placed = holder.AddComponentOfType<Pursuer>();
                placed.size = new Vector2(2F, 2F);
                int panels = pool.pool.Count;
                holder.SetActive(true);
                table.Bool("placed during a pursuit it warns at once, with no popup without content",
                           placed.mode == PursuerMode.Warning && placed.indicator == null && pool.pool.Count == panels &&
                               director.started && scene.tracker.run.counter07 == 2, true);
            }
            finally
            {
                scene.Finish();
            }
        }

        public static void CatchUp(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                Director(scene, new PursuerVariant());
                Pursuer pursuer = MakePursuer(scene, 50F);
                // Player state, height, ground angle, own x, gap: the speed term.
                object[][] cases =
                {
                    new object[] {"riding at the desired gap", Player.PlayerState.Riding, 0F, 10F, 50F, 1F, 0F},
                    new object[] {"riding 5 too far: the full catch-up speed", Player.PlayerState.Riding, 0F, 10F, 50F, 6F, 8F},
                    new object[] {"wholly left of the far box: boosted 2.5 times", Player.PlayerState.Riding, 0F, 10F, 17F, 6F, 20F},
                    new object[] {"3 too close: half the slow-down", Player.PlayerState.Riding, 0F, 10F, 50F, -2F, -7.5F},
                    new object[] {"in the air at height 15 the gap grows by half of 4", Player.PlayerState.Air, 15F, 0F, 50F, 3F, 0F},
                    new object[] {"and by 0.2 per degree uphill", Player.PlayerState.Air, 15F, 10F, 50F, 3F, -3.75F},
                    new object[] {"on the rail it keeps the speed gap and the slope on the ground", Player.PlayerState.Rail, 0F, 10F, 50F, 5F, -3.75F},
                };
                foreach (object[] c in cases)
                {
                    scene.player.state = (Player.PlayerState)c[1];
                    scene.player.ground.height = (float)c[2];
                    pursuer.ground.angle = (float)c[3];
                    pursuer.transform.position = new Vector3((float)c[4], 10F, 0F);
                    table.Same((string)c[0], pursuer.CatchUpTerm((float)c[5], 0.1F), (float)c[6]);
                }
                pursuer.pushback = true;
                pursuer.pushbackGap = 10F;
                pursuer.pushbackTimer = 0.05F;
                float inside = pursuer.CatchUpTerm(5F, 0.1F);
                float outside = pursuer.CatchUpTerm(12F, 0.1F);
                table.Equal("a push-back slows inside its gap, then ends once its time is up and the gap is kept",
                            inside + " " + outside + " " + pursuer.pushback, "-15 0 False");

                GameObject part = scene.Make("body part");
                part.transform.parent = pursuer.transform;
                part.transform.localPosition = new Vector3(1F, 2F, 0F);
                pursuer.bodyPart = part.transform;
                pursuer.speed = 10F;
                pursuer.frameOffsets = new Vector2[0];
                pursuer.frameAngles = new float[0];
                pursuer.Animate(0.1F);
                bool unposed = part.transform.localPosition == new Vector3(1F, 2F, 0F) &&
                               part.transform.localRotation == Quaternion.identity;
                pursuer.frameOffsets = new Vector2[8];
                pursuer.frameAngles = new float[8];
                pursuer.Animate(0.1F);
                table.Bool("empty frame tables leave the body part unposed; full ones ease it most of the way",
                           unposed && part.transform.localPosition.length < 0.25F, true);
            }
            finally
            {
                scene.Finish();
            }
        }

        // A chase from standing behind a rider 100 ahead at 20 (the pursuer wholly off screen, so it
        // eases toward 20 + 2.5 × 8), then the stop: the speed after 0.3 s, the way covered by then and
        // the time from the stop until it stands.
        private static float[] ChaseRun(float dt)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                Director(scene, new PursuerVariant());
                Pursuer pursuer = MakePursuer(scene, 0F);
                scene.player.transform.position = new Vector3(100F, 10F, 0F);
                scene.player.state = Player.PlayerState.Riding;
                scene.player.speed = 20F;
                pursuer.SetMode((int)PursuerMode.Chasing);
                int frames = Mathf.RoundToInt(0.3F / dt);
                for (int i = 0; i < frames; i++)
                    pursuer.Step(dt);
                float[] run = {pursuer.speed, pursuer.transform.position.x, -1F};
                pursuer.Stop(false);
                for (int i = 1; i <= Mathf.RoundToInt(3F / dt) && run[2] < 0F; i++)
                {
                    pursuer.Step(dt);
                    if (pursuer.mode == PursuerMode.Stopped)
                        run[2] = i * dt;
                }
                return run;
            }
            finally
            {
                scene.Finish();
            }
        }

        // Long frames chase and stop as the 1/60 s frames of the same time; the stop shows at the end of
        // the frame it falls in.
        public static void LongFrames(CheckTable table)
        {
            float[] reference = ChaseRun(1F / 60F);
            table.Bool("at 1/60 s the pursuer speeds up and stands within 3 s of the stop",
                       reference[0] > 20F && reference[0] < 40F && reference[2] > 0F, true);
            foreach (float dt in new[] {0.1F, 0.05F, 1F / 30F})
            {
                float[] run = ChaseRun(dt);
                table.Near("at " + dt + " s a frame the speed after 0.3 s", run[0], reference[0], 1e-3F);
                table.Near("at " + dt + " s a frame the way covered in 0.3 s", run[1], reference[1], 0.05F);
                table.Bool("at " + dt + " s a frame it stands within a frame of " + reference[2] + " s (" + run[2] + ")",
                           run[2] >= reference[2] - 1e-4F && run[2] <= reference[2] + dt + 1e-4F, true);
            }
        }

        private static TerrainPattern Pattern(string name, params Keypoint[] keypoints)
        {
            TerrainPattern pattern = new TerrainPattern();
            pattern.name = name;
            pattern.keypoints = keypoints;
            return pattern;
        }

        public static void Directing(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            List<string> pickups = new List<string>();
            LevelController level = scene.Add<LevelController>("level");
            level.soundOn = false;
            level.pickups = new[]
            {
                new PickupDefinition {key = PursuitDirector.StartPickupKey, kind = 2},
                new PickupDefinition {key = PursuitDirector.EndPickupKey, kind = 2},
            };
            LevelController.PickupHandler onPickup = index => pickups.Add(level.pickups[index].key);
            LevelController.PickupCollected += onPickup;
            try
            {
                PursuerVariant only = new PursuerVariant();
                PursuitDirector director = Director(scene, only);
                Pursuer first = MakePursuer(scene, 0F);
                Pursuer second = MakePursuer(scene, 0F);
                table.Bool("with one variant every pursuer uses it", first.variant == only && second.variant == only &&
                           director.variantIndex == 1, true);
                PursuerVariant a = new PursuerVariant();
                PursuerVariant b = new PursuerVariant();
                director.variants = new[] {a, b};
                director.variantIndex = 0;
                table.Bool("the variants are used in order and the last repeats",
                           director.NextVariant() == a && director.NextVariant() == b && director.NextVariant() == b &&
                               director.NextVariant() == b, true);
                director.variants = new[] {only};
                director.variantIndex = 0;

                GameWorld world = scene.Add<GameWorld>("world");
                GameWorld.Instance = world;
                world.patterns = new[] {Pattern("flat", CreatureScene.Kp(40F, 0F)),
                                        Pattern("pit", CreatureScene.Kp(10F, 0F, true), CreatureScene.Kp(10F, 0F))};
                director.pursuitPatterns = new[] {Pattern("start ground", CreatureScene.Kp(30F, 0F))};
                director.cameraTransform = scene.view.transform;
                director.nextPursuitX = 100F;
                TutorialController tutorial = scene.Add<TutorialController>("tutorial");
                TutorialController.Instance = tutorial;
                CreatureScene.Track(CreatureScene.Kp(100F, 0F));
                // Game state, tutorial block, switch, camera x: whether a pursuit starts.
                object[][] cases =
                {
                    new object[] {"not while the menu shows", GameState.Menu, false, true, 150F},
                    new object[] {"not while the tutorial blocks the run's end", GameState.Playing, true, true, 150F},
                    new object[] {"not short of the next pursuit x", GameState.Playing, false, true, 99.9F},
                    new object[] {"not while pursuits are switched off", GameState.Playing, false, false, 150F},
                    new object[] {"while playing, past the next pursuit x", GameState.Playing, false, true, 100F},
                };
                foreach (object[] c in cases)
                {
                    scene.game.state = (GameState)c[1];
                    tutorial.blockRunOver = (bool)c[2];
                    director.pursuitsEnabled = (bool)c[3];
                    scene.view.transform.position = new Vector3((float)c[4], 0F, -10F);
                    director.CheckPursuit();
                    table.Bool((string)c[0], director.active, c[0].ToString().StartsWith("while"));
                }
                table.Equal("the start inserts the pursuit ground and places the pit 1000 past the track end",
                            GameWorld.track.trackEnd.x + " " + director.pitX, "130 1130");

                scene.player.transform.position = new Vector3(1129F, 10F, 0F);
                director.CheckPursuit();
                table.Bool("no pit is forced before the player passes the pit x", GameWorld.HasPit(), false);
                scene.player.transform.position = new Vector3(1130F, 10F, 0F);
                director.CheckPursuit();
                float endWithPit = GameWorld.track.trackEnd.x;
                director.CheckPursuit();
                table.Equal("past it a pit pattern is inserted once", GameWorld.HasPit() + " " + endWithPit + " " +
                            GameWorld.track.trackEnd.x, "True 150 150");

                GameObject marker = scene.Make("pursuit marker");
                marker.AddComponentOfType<UIWidget>();
                marker.SetActive(false);
                PlayHud hud = scene.Add<PlayHud>("hud");
                hud.extraIndicator = marker;
                director.OnPursuitStarted();
                table.Bool("the pursuer's warning shows the HUD marker, plays the start sound and pays the start pickup",
                           director.started && marker.activeSelf && marker.GetComponent<UIAlphaTween>() != null &&
                               scene.Count(PursuitDirector.StartSound) == 1 &&
                               pickups.Contains(PursuitDirector.StartPickupKey), true);

                director.pursuitGap = new MinRangeFloat(false, 200F, 0F);
                director.OnPursuitEnded(true);
                table.Equal("an escape while playing counts kinds 8 and 9 and pays the end pickup",
                            scene.tracker.run.counter08 + " " + scene.tracker.profile.ownStat28 + " " +
                                scene.tracker.run.counter09 + " " + scene.tracker.profile.ownStat29 + " " +
                                scene.Count(PursuitDirector.EndSound) + " " + pickups.Contains(PursuitDirector.EndPickupKey),
                            "1 1 1 1 1 True");
                table.Equal("and re-arms the next pursuit past the track end",
                            director.active + " " + director.started + " " + director.nextPursuitX + " " + director.pitX,
                            "False False 350 0");
                director.OnPursuitEnded(false);
                table.Equal("a catch counts kind 8 only", scene.tracker.run.counter08 + " " + scene.tracker.run.counter09,
                            "2 1");
                scene.game.state = GameState.RunOver;
                pickups.Clear();
                director.OnPursuitEnded(true);
                table.Equal("an end outside play records nothing",
                            scene.tracker.run.counter08 + " " + scene.tracker.profile.ownStat29 + " " +
                                scene.Count(PursuitDirector.EndSound) + " " + pickups.Count, "2 1 2 0");
            }
            finally
            {
                LevelController.PickupCollected -= onPickup;
                scene.Finish();
            }
        }

        public static void DirectorWithoutVariants(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                PursuitDirector director = scene.Add<PursuitDirector>("lonely");
                PursuitDirector.Instance = director;
                director.SendMessage("Start");
                director.cameraTransform = scene.view.transform;
                scene.view.transform.position = new Vector3(500F, 0F, 0F);
                director.CheckPursuit();
                table.Bool("a director without variants switches pursuits off and starts none",
                           !director.pursuitsEnabled && !director.active && director.NextVariant() == null, true);
            }
            finally
            {
                scene.Finish();
            }
        }

        private static RoamingCritter MakeCritter(CreatureScene scene, float x, RoamingCritterState start)
        {
            GameObject holder = scene.Make("critter");
            holder.SetActive(false);
            holder.transform.position = new Vector3(x, 40F, 0F);
            RoamingCritter critter = holder.AddComponentOfType<RoamingCritter>();
            critter.randomizeOnEnable = false;
            critter.state = start;
            critter.noticeSound = "notice";
            holder.SetActive(true);
            return critter;
        }

        public static void Critters(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                // Flat to 40, a slope up 20 to 80, flat to 120, a narrow pit, flat to 230, a wide pit.
                CreatureScene.Track(CreatureScene.Kp(40F, 0F), CreatureScene.Kp(40F, 20F), CreatureScene.Kp(40F, 0F),
                                    CreatureScene.Kp(10F, 0F, true), CreatureScene.Kp(100F, 0F),
                                    CreatureScene.Kp(20F, 0F, true), CreatureScene.Kp(100F, 0F));
                RoamingCritter overPit = MakeCritter(scene, 125F, RoamingCritterState.Standing);
                RoamingCritter beside = MakeCritter(scene, 119F, RoamingCritterState.Standing);
                overPit.SendMessage("Start");
                beside.SendMessage("Start");
                table.Bool("a critter placed over a pit deactivates itself at start, one beside it stays",
                           !overPit.gameObject.activeSelf && beside.gameObject.activeSelf, true);
                table.Same("enabled on the ground: snapped onto its surface", beside.transform.position,
                           new Vector3(119F, 30F, 0F));

                // Placed in a physics step, a critter meets the ground and the pits there before its Start:
                // one over a pit goes first, whatever it meets; one beside it lands as before.
                RoamingCritter earlyOverPit = MakeCritter(scene, 125F, RoamingCritterState.Standing);
                earlyOverPit.SendMessage("OnTriggerEnter2D", scene.Make("pit floor").AddComponentOfType<BoxCollider2D>());
                RoamingCritter earlyLanding = MakeCritter(scene, 126F, RoamingCritterState.Standing);
                earlyLanding.SetState(RoamingCritterState.Jumping, true);
                earlyLanding.SendMessage("OnCollisionEnter2D", new Collision2D());
                RoamingCritter earlyBeside = MakeCritter(scene, 119F, RoamingCritterState.Standing);
                earlyBeside.SetState(RoamingCritterState.Jumping, true);
                earlyBeside.SendMessage("OnCollisionEnter2D", new Collision2D());
                earlyBeside.SendMessage("Start");
                table.Bool("a critter over a pit met before its Start goes then, one beside it lands and stays",
                           !earlyOverPit.gameObject.activeSelf && !earlyLanding.gameObject.activeSelf &&
                               earlyLanding.state == RoamingCritterState.Jumping && earlyBeside.gameObject.activeSelf &&
                               earlyBeside.state == RoamingCritterState.Walking, true);

                // x, facing: the direction and the length of one walk step (15 × 0.2).
                object[][] steps =
                {
                    new object[] {"on flat ground facing right", 20F, RoamingCritterFacing.Right, 1F},
                    new object[] {"on flat ground facing left", 20F, RoamingCritterFacing.Left, -1F},
                    new object[] {"uphill facing right", 60F, RoamingCritterFacing.Right, 1F},
                    new object[] {"downhill facing left", 60F, RoamingCritterFacing.Left, -1F},
                };
                foreach (object[] c in steps)
                {
                    RoamingCritter walker = MakeCritter(scene, (float)c[1], RoamingCritterState.Standing);
                    walker.SetState(RoamingCritterState.Walking, true);
                    walker.SetFacing((RoamingCritterFacing)c[2]);
                    Vector3 from = walker.transform.position;
                    walker.Step(0.2F);
                    Vector3 moved = walker.transform.position - from;
                    moved.z = 0F;
                    table.Bool((string)c[0] + ": the step goes the facing's way",
                               moved.x * (float)c[3] > 0F && walker.state == RoamingCritterState.Walking, true);
                    table.Near((string)c[0] + ": and is 3 long along the ground", moved.length, 3F, 0.0001F);
                }

                // The track ends at x 350: a walker there waits for more ground instead of walking on.
                RoamingCritter atEnd = MakeCritter(scene, 348F, RoamingCritterState.Standing);
                atEnd.SetState(RoamingCritterState.Walking, true);
                float endFrom = atEnd.transform.position.x;
                atEnd.Step(0.2F);
                atEnd.Step(0.2F);
                table.Same("a walker at the track's end waits there", atEnd.transform.position.x, endFrom);
                table.Equal("still walking", atEnd.state, RoamingCritterState.Walking);

                RoamingCritter jumper = MakeCritter(scene, 117F, RoamingCritterState.Standing);
                jumper.SetState(RoamingCritterState.Walking, true);
                jumper.Step(0.2F);
                RoamingCritter careful = MakeCritter(scene, 207F, RoamingCritterState.Standing);
                careful.SetState(RoamingCritterState.Walking, true);
                careful.Step(0.2F);
                table.Equal("a step onto a narrow pit jumps; a wide pit 25 ahead makes it lie down",
                            jumper.state + " " + careful.state, "Jumping Lying");

                RoamingCritter knocked = MakeCritter(scene, 20F, RoamingCritterState.Standing);
                knocked.SetState(RoamingCritterState.Walking, true);
                knocked.Step(0.2F);
                knocked.SetState(RoamingCritterState.Jumping, true);
                knocked.Knock();
                knocked.Step(0.02F);
                string during = knocked.state + " " + knocked.pendingKnock;
                knocked.SendMessage("OnCollisionEnter2D", new Collision2D());
                string landed = knocked.state + " " + knocked.pendingKnock;
                knocked.Step(0.02F);
                table.Equal("a knock during a jump waits for the jump to end, then takes the next frame",
                            during + " / " + landed + " / " + knocked.state,
                            "Jumping True / Walking True / KnockedDown");

                RoamingCritter awake = MakeCritter(scene, 10F, RoamingCritterState.Standing);
                RoamingCritter asleep = MakeCritter(scene, 30F, RoamingCritterState.Lying);
                asleep.gameObject.SetActive(false);
                RoamingCritter.WakeAll();
                table.Equal("WakeAll wakes the active critters only", awake.state + " " + asleep.state + " " + overPit.state,
                            "Waking Lying Standing");

                RoamingCritter seen = MakeCritter(scene, 50F, RoamingCritterState.Standing);
                List<int> notices = new List<int>();
                for (int life = 0; life < 3; life++)
                {
                    if (life == 2)
                        scene.game.state = GameState.RunOver;
                    seen.gameObject.SetActive(false);
                    seen.gameObject.SetActive(true);
                    seen.Step(0.02F);
                    seen.LateStep(0.02F);
                    seen.LateStep(0.02F);
                    notices.Add(scene.Count("notice"));
                }
                table.Equal("in view the notice sound plays once per enable, and only during play",
                            string.Join(" ", notices.ConvertAll(n => n.ToString()).ToArray()), "1 2 2");

                // A resting critter laid out during play wakes the first time it is seen, not once the
                // run is over.
                string woken = "";
                foreach (GameState gameState in new[] {GameState.Playing, GameState.RunOver})
                {
                    scene.game.state = gameState;
                    RoamingCritter resting = MakeCritter(scene, 55F, RoamingCritterState.Choose);
                    resting.Step(0.02F);
                    resting.LateStep(0.02F);
                    woken += resting.state == RoamingCritterState.Waking ? "woken " : "resting ";
                }
                table.Equal("a resting critter wakes when first seen in play", woken, "woken resting ");
            }
            finally
            {
                scene.Finish();
            }
        }

        private static PerchPoint Perch(CreatureScene scene, string name)
        {
            GameObject holder = scene.Make(name);
            holder.transform.position = new Vector3(10F, 20F, 0F);
            return holder.AddComponentOfType<PerchPoint>();
        }

        public static void Perches(CheckTable table)
        {
            CreatureScene scene = new CreatureScene();
            try
            {
                PerchRegistry registry = scene.Add<PerchRegistry>("perches");
                registry.perchSize = new Vector3(4F, 4F, 4F);
                PerchPoint gone = Perch(scene, "gone");
                PerchPoint stale = Perch(scene, "stale");
                PerchPoint free = Perch(scene, "free");
                registry.Register(free);
                table.Bool("perches register themselves once, in order",
                           registry.perches.Count == 3 && registry.perches[0] == gone && registry.perches[2] == free, true);
                Object.DestroyImmediate(gone.gameObject);
                GameObject left = scene.Make("left");
                left.SetActive(false);
                stale.occupant = left;
                GameObject claimant = scene.Make("claimant");
                Vector3 near = new Vector3(11F, 21F, 0F);
                PerchPoint first = registry.Claim(near, claimant);
                table.Bool("a destroyed perch is skipped and one whose occupant went inactive is free again",
                           first == stale && stale.occupant == claimant, true);
                table.Bool("the next claim takes the next free perch, then none is left",
                           registry.Claim(near, claimant) == free && registry.Claim(near, claimant) == null, true);
                claimant.SetActive(false);
                table.Bool("a claim outside every perch box gets none", registry.Claim(new Vector3(13F, 20F, 0F), claimant) == null,
                           true);
                table.Bool("a stale occupant is forgotten when asked", !free.IsOccupied() && free.occupant == null, true);

                scene.SetView(new Bounds(new Vector3(10F, 20F, 0F), new Vector3(20F, 20F, 0F)),
                              new Bounds(new Vector3(10F, 20F, 0F), new Vector3(40F, 40F, 0F)));
                GameObject bird = scene.Make("percher");
                bird.SetActive(false);
                bird.transform.position = near;
                SpriteQuad quad = bird.AddComponentOfType<SpriteQuad>();
                quad.size = new Vector2(2F, 2F);
                quad.grid = new Vector2(4F, 1F);
                Percher percher = bird.AddComponentOfType<Percher>();
                percher.statistic = new StatRef {scope = 0, kind = 6};
                percher.speed = 1F;
                percher.flightDirection = new Vector2(2F, 4.5F);
                percher.flapFrameRate = 20F;
                bird.SetActive(true);
                percher.Land();
                table.Bool("landing claims the first free perch and sits half its height above it",
                           percher.perch == stale && bird.transform.position == new Vector3(10F, 21F, 0F) &&
                               percher.homePosition == bird.transform.position && percher.state == PercherState.Perched, true);

                scene.game.state = GameState.RunOver;
                percher.Startle(null);
                table.Equal("no startle outside play", percher.state, PercherState.Perched);
                scene.game.state = GameState.Playing;
                percher.Startle(null);
                percher.Startle(null);
                table.Equal("the first startle takes the creature off its perch at once", percher.state, PercherState.None);
                table.Int("and schedules its flight", percher.FlightsDue, 1);

                percher.FlyAway();
                table.Int("taking flight in view plays the flee sound", scene.Count(Percher.FleeSound), 1);
                int flap = (int)((Time.time * 20F) % 4F);
                quad.SetFrame((flap + 1) % 4, Vector2.zero);
                percher.Step(0.1F);
                percher.Step(0.1F);
                table.Near("fleeing moves along the flight direction times the speed", bird.transform.position,
                           new Vector3(10.4F, 21.9F, 0F), 0.0001F);
                table.Equal("in view it flaps, turns to its flight and counts once", quad.frame + " " + percher.facing +
                            " " + scene.tracker.run.countC, flap + " Right 1");

                bird.transform.position = new Vector3(40F, 21F, 0F);
                percher.flightDirection = new Vector2(-2F, 4.5F);
                quad.SetFrame((flap + 1) % 4, Vector2.zero);
                percher.Step(0.1F);
                table.Bool("beyond the far box it keeps flying but neither flaps nor turns",
                           bird.transform.position.x < 40F && quad.frame == (flap + 1) % 4 &&
                               percher.facing == PercherFacing.Right, true);
                percher.SetState(PercherState.Perched);
                percher.FlyAway();
                table.Int("and takes flight there without a sound", scene.Count(Percher.FleeSound), 1);
                Vector3 held = bird.transform.position;
                Time.timeScale = 0F;
                percher.Step(0.1F);
                Time.timeScale = 1F;
                table.Bool("at time scale 0 it does not move", bird.transform.position == held, true);

                bird.SetActive(false);
                table.Bool("disabled, it gives its perch back", stale.occupant == null, true);
                bird.SetActive(true);
                percher.FlyAway();
                bird.transform.position = new Vector3(25F, 21F, 0F);
                percher.Step(0.1F);
                int outside = scene.tracker.run.countC;
                bird.transform.position = new Vector3(10F, 21F, 0F);
                percher.Step(0.1F);
                table.Equal("a new life counts again, but only inside the near box", outside + " " + scene.tracker.run.countC,
                            "1 2");

                percher.SetState(PercherState.Returning);
                bird.transform.position = percher.homePosition;
                percher.Step(0.1F);
                table.Equal("a return that reached home perches", percher.state, PercherState.Perched);
            }
            finally
            {
                scene.Finish();
            }
        }

        private static CreatureScene s_Startled;

        // Leaves a percher startled twice, with its delayed flight queued, until StartlesEnd.
        public static void Startles(CheckTable table)
        {
            s_Startled = new CreatureScene();
            GameObject bird = s_Startled.Make("startled");
            Percher percher = bird.AddComponentOfType<Percher>();
            percher.startleDelay = 5F;
            percher.Startle(null);
            percher.Startle(null);
            table.Equal("startled twice in one frame", percher.state, PercherState.None);
            table.Int("one flight is due", percher.FlightsDue, 1);
            s_StartledPercher = percher;
        }

        private static Percher s_StartledPercher;

        public static void StartlesEnd(CheckTable table)
        {
            if (s_Startled != null)
                s_Startled.Finish();
            s_Startled = null;
            table.Bool("the startled percher is gone", GameObject.Find("startled") == null, true);
            table.Int("and its flight with it", (object)s_StartledPercher != null ? s_StartledPercher.FlightsDue : -1, 0);
            s_StartledPercher = null;
        }
    }
}
