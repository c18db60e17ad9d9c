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
    }
}
