using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A player riding right over a flat track with a wide pit at 150, the camera's boxes following it;
    // a pursuit director with one variant, a pursuer behind the player, two critters and a creature
    // on a perch. The pursuer is let loose when the director starts its pursuit; the player speeds
    // away at frame 250 and escapes. The critters are woken at frame 60, the creature is startled
    // at frame 100 and sent home at frame 300. The probe prints every change of the pursuer's mode,
    // the indicator text, the critters' and the creature's states, and the sounds asked for.
    public class CreatureProbe : MonoBehaviour
    {
        private const int WakeFrame = 60;
        private const int StartleFrame = 100;
        private const int EscapeFrame = 250;
        private const int ReturnFrame = 300;
        private const int LastFrame = 700;

        private int m_Frame;
        private Player m_Player;
        private Transform m_View;
        private GameCamera m_GameCamera;
        private PursuitDirector m_Director;
        private Pursuer m_Pursuer;
        private RoamingCritter[] m_Critters;
        private Percher m_Percher;
        private RunTracker m_Tracker;
        private float m_PlayerSpeed = 10F;
        private bool m_Loosed;
        private string m_Last = "";

        private static void Say(string text)
        {
            Console.WriteLine("creatures: " + text);
        }

        private static T Make<T>(string name) where T : Component
        {
            return new GameObject(name).AddComponentOfType<T>();
        }

        private static T Part<T>(string name, Transform parent) where T : Component
        {
            GameObject o = new GameObject(name);
            o.transform.parent = parent;
            return o.AddComponentOfType<T>();
        }

        private static Keypoint Kp(float width, bool pit)
        {
            Keypoint k = new Keypoint();
            k.size = new Vector2(width, 0F);
            k.isPit = pit;
            k.stepScale = 1F;
            return k;
        }

        private void Build()
        {
            VeltoEngine.Random.seed = 11;
            GameObject view = new GameObject("camera", typeof(Camera));
            view.tag = "MainCamera";
            m_View = view.transform;
            m_GameCamera = view.AddComponentOfType<GameCamera>();
            m_GameCamera.enabled = false;

            // Only holds the state: disabled, it does not start the intro.
            GameStateController states = Make<GameStateController>("states");
            states.state = GameState.Playing;
            states.enabled = false;
            GameDirector director = Make<GameDirector>("director");
            director.soundOn = true;
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                Say("sound " + id);
                return null;
            };
            m_Tracker = Make<RunTracker>("tracker");
            m_Tracker.profile = new StatProfile();

            GameWorld.track = new KeypointTrack(new Vector2(0F, 5F));
            Keypoint[] ground = {Kp(150F, false), Kp(25F, true), Kp(200F, false)};
            GameWorld.track.AppendAll(ref ground);

            GameObject prefab = new GameObject("indicator prefab");
            PopupPanel panel = prefab.AddComponentOfType<PopupPanel>();
            panel.root = prefab;
            panel.background = Part<UIWidget>("box", prefab.transform);
            panel.titleLabel = Part<UITextLabel>("title", prefab.transform);
            panel.titleLabel.SetSize(100, 30);
            panel.arrow = Part<UIWidget>("arrow", prefab.transform);
            panel.arrow.SetSize(10, 10);
            prefab.SetActive(false);
            Make<PopupPool>("pool").panelPrefab = prefab;

            m_Player = Make<Player>("player");
            m_Player.enabled = false;
            m_Player.state = Player.PlayerState.Riding;
            m_Player.transform.position = new Vector3(20F, 5F, 0F);

            m_Director = Make<PursuitDirector>("pursuit");
            m_Director.variants = new[] {new PursuerVariant {escapeDistance = 25F}};
            m_Director.pursuitGap = new MinRangeFloat(false, 10000F, 0F);

            GameObject hunter = new GameObject("pursuer");
            hunter.SetActive(false);
            m_Pursuer = hunter.AddComponentOfType<Pursuer>();
            m_Pursuer.size = new Vector2(2F, 2F);
            m_Pursuer.escapeCheck = true;
            PopupContent indicator = new PopupContent();
            indicator.anchorMode = 0;
            indicator.screenAnchor = 1;
            m_Pursuer.indicatorContent = indicator;

            m_Critters = new RoamingCritter[2];
            for (int i = 0; i < 2; i++)
            {
                GameObject animal = new GameObject(i == 0 ? "critter A" : "critter B");
                animal.SetActive(false);
                animal.transform.position = new Vector3(40F + 20F * i, 8F, 0F);
                RoamingCritter critter = animal.AddComponentOfType<RoamingCritter>();
                critter.state = i == 0 ? RoamingCritterState.Choose : RoamingCritterState.Lying;
                critter.noticeSound = "critter_notice";
                critter.bleatSound = "critter_bleat";
                critter.wakeSound = "critter_wake";
                animal.SetActive(true);
                m_Critters[i] = critter;
            }

            PerchRegistry registry = Make<PerchRegistry>("perches");
            registry.perchSize = new Vector3(4F, 4F, 4F);
            Make<PerchPoint>("perch").transform.position = new Vector3(30F, 12F, 0F);
            GameObject bird = new GameObject("percher");
            bird.SetActive(false);
            bird.transform.position = new Vector3(31F, 13F, 0F);
            m_Percher = bird.AddComponentOfType<Percher>();
            m_Percher.landOnEnable = true;
            m_Percher.statistic = new StatRef {scope = 0, kind = 6};
            m_Percher.speed = 1F;
            m_Percher.startleDelay = 0.1F;
            m_Percher.returnDuration = 1F;
            m_Percher.flightDirection = new Vector2(2F, 4.5F);
            bird.SetActive(true);
        }

        // The player moves on, and the camera's two boxes with it, before the creatures' updates.
        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
                Build();
            if (m_Frame == EscapeFrame)
                m_PlayerSpeed = 150F;
            float dt = Time.deltaTime;
            Vector3 at = m_Player.transform.position + new Vector3(m_PlayerSpeed * dt, 0F, 0F);
            m_Player.transform.position = at;
            m_Player.speed = m_PlayerSpeed;
            m_View.position = new Vector3(at.x, 5F, -50F);
            m_GameCamera.nearView = new Bounds(new Vector3(at.x + 5F, 5F, 0F), new Vector3(40F, 30F, 0F));
            m_GameCamera.farView = new Bounds(new Vector3(at.x + 5F, 5F, 0F), new Vector3(60F, 40F, 0F));
            if (m_Frame == WakeFrame)
                RoamingCritter.WakeAll();
            if (m_Frame == StartleFrame)
                m_Percher.Startle(null);
            if (m_Frame == ReturnFrame)
                m_Percher.ReturnHome();
            if (!m_Loosed && m_Director.active)
            {
                m_Loosed = true;
                m_Pursuer.transform.position = new Vector3(at.x - 5F, 6F, 0F);
                m_Pursuer.gameObject.SetActive(true);
                m_Pursuer.Activate();
            }
        }

        private void LateUpdate()
        {
            if (m_Frame < 2)
                return;
            PopupPanel shown = m_Pursuer.indicator;
            string now = "director active " + m_Director.active + "\n" + "pursuer " + m_Pursuer.mode + "\n" +
                         "bite " + m_Pursuer.biting + "\n" + "indicator " +
                         (shown != null && shown.titleLabel != null ? shown.titleLabel.text : "none") + "\n" +
                         "critter A " + m_Critters[0].state + "\n" + "critter B " + m_Critters[1].state + "\n" +
                         "percher " + m_Percher.state;
            string[] lines = now.Split('\n');
            string[] last = m_Last.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                if (i >= last.Length || last[i] != lines[i])
                    Say(m_Frame.ToString(CultureInfo.InvariantCulture) + " " + lines[i]);
            m_Last = now;
            if (m_Frame == LastFrame)
            {
                RunStats run = m_Tracker.run;
                Say("counts started " + run.counter07 + " ended " + run.counter08 + " escaped " + run.counter09 +
                    " flights seen " + run.countC + " pursuer active " + m_Pursuer.gameObject.activeSelf);
            }
        }
    }
}
