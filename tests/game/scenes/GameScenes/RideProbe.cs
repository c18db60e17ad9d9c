using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A player with default tuning on a flat 4000-unit ground. It turns the first touch into the
    // player's press, release or hold as the interface does, and prints the player's state changes,
    // its pickups and landings, the longest jump after each landing, and a respawn at frame 700.
    public class RideProbe : MonoBehaviour
    {
        private const int GroundLayer = 8;
        private const int RespawnFrame = 700;

        private static readonly string[] Keys =
        {
            "flip_low", "flip_single", "flip_double", "flip_triple", "flip_quadruple", "zone_boost", "target_landing",
            "grind_short", "grind_long", "pit_cleared", "flight"
        };

        private Player m_Player;
        private RideController m_Ride;
        private RunTracker m_Tracker;
        private LevelController m_Level;
        private int m_Frame;
        private int m_LastState;
        private bool m_ReportJump;
        private bool m_WasRespawning;
        private Vector3 m_RespawnTarget;
        private float m_RespawnStart;

        private static void Say(string text)
        {
            Console.WriteLine("ride: " + text);
        }

        private static string F(float value)
        {
            return value.ToString("F2", CultureInfo.InvariantCulture);
        }

        private static T Make<T>(string name) where T : Component
        {
            return new GameObject(name).AddComponentOfType<T>();
        }

        private void Awake()
        {
            BoxCollider2D ground = Make<BoxCollider2D>("Ground");
            ground.gameObject.layer = GroundLayer;
            ground.gameObject.tag = "Landing";
            ground.size = new Vector2(4000F, 10F);
            ground.transform.position = new Vector3(1900F, -5F, 0F);

            ModeSwitch item = Make<ModeSwitch>("Item");
            item.catalog = new TuningRecord();
            item.mainSprite = item.gameObject.AddComponentOfType<SpriteQuad>();
            item.mainSprite.size = new Vector2(1F, 2F);
            CharacterAppearance catalogue = Make<CharacterAppearance>("Catalogue");
            catalogue.views = new[] {item};
            TintOverlay overlay = Make<TintOverlay>("Tints");
            overlay.slots = new TintOverlay.TintSlot[6];
            for (int i = 0; i < overlay.slots.Length; i++)
                overlay.slots[i] = new TintOverlay.TintSlot();
            Make<GameStateController>("Game").state = GameState.Playing;
            m_Tracker = Make<RunTracker>("Tracker");
            m_Level = Make<LevelController>("Level");
            m_Level.soundOn = false;
            m_Level.pickups = new PickupDefinition[Keys.Length];
            for (int i = 0; i < Keys.Length; i++)
                m_Level.pickups[i] = new PickupDefinition {key = Keys[i], kind = 2, value = 10};
            LevelController.PickupCollected += OnPickup;
            Player.LandingResolved += OnLanding;
            Player.SecondaryCue += OnLaunched;

            GameObject character = new GameObject("Player");
            character.transform.position = new Vector3(0F, 1F, 0F);
            Rigidbody2D body2D = character.AddComponentOfType<Rigidbody2D>();
            body2D.isKinematic = true;
            body2D.fixedAngle = true;
            GameObject bodyObject = new GameObject("Body");
            bodyObject.transform.parent = character.transform;
            bodyObject.transform.localPosition = Vector3.zero;
            bodyObject.AddComponentOfType<BoxCollider2D>().size = new Vector2(1F, 1.8F);
            m_Player = character.AddComponentOfType<Player>();
            m_Player.body = bodyObject.transform;
            m_Player.groundMask = 1 << GroundLayer;
            m_Player.railMask = 1 << (GroundLayer + 1);
            m_Player.Prepare();
            m_Ride = character.AddComponentOfType<RideController>();
            m_Ride.Prepare();
            m_Player.primaryController = m_Ride;
            Make<BoostMeter>("Boost meter");
        }

        private void Start()
        {
            m_Tracker.profile = new StatProfile();
        }

        private void OnDestroy()
        {
            LevelController.PickupCollected -= OnPickup;
            Player.LandingResolved -= OnLanding;
            Player.SecondaryCue -= OnLaunched;
        }

        private void OnLaunched()
        {
            Vector2 v = m_Player.rigidBody.velocity;
            Say("launched at frame " + m_Frame + " velocity " + F(v.x) + " " + F(v.y));
        }

        private void OnPickup(int index)
        {
            Say("pickup " + m_Level.pickups[index].key + " at frame " + m_Frame);
        }

        private void OnLanding(bool good)
        {
            Say("landing " + (good ? "good" : "bad") + " at frame " + m_Frame + " body angle " + F(m_Player.bodyAngle));
            m_ReportJump = true;
        }

        private void Update()
        {
            m_Frame++;
            // Before this frame's touch reaches the player: the respawn as it ended.
            if (m_WasRespawning && !m_Player.respawning)
            {
                Vector3 at = m_Player.transform.position;
                Vector2 v = m_Player.rigidBody.velocity;
                Say("respawned after " + F(Time.time - m_RespawnStart) + " s at " + F(at.x - m_RespawnTarget.x) + " " +
                    F(at.y - m_RespawnTarget.y) + " state " + m_Player.state + " velocity " + F(v.x) + " " + F(v.y));
            }
            m_WasRespawning = m_Player.respawning;
            bool down = Input.GetMouseButtonDown(0);
            bool up = Input.GetMouseButtonUp(0);
            bool held = Input.GetMouseButton(0) && Time.timeScale > 0F;
            if (held && down)
                m_Player.Press();
            else if (!held && up)
                m_Player.Release();
            else
                m_Player.Hold(held);

            if (m_Player.state != m_LastState)
            {
                Say("state " + m_LastState + " -> " + m_Player.state + " at frame " + m_Frame);
                m_LastState = m_Player.state;
            }
            if (m_ReportJump)
            {
                m_ReportJump = false;
                Say("Stat23 " + m_Tracker.profile.Stat23);
            }
            if (m_Frame % 60 == 0)
                Say("frame " + m_Frame + " at " + F(m_Player.transform.position.x) + " " +
                    F(m_Player.transform.position.y) + " speed " + F(m_Ride.driveSpeed));
            if (m_Frame == RespawnFrame)
            {
                Vector3 at = m_Player.transform.position;
                m_RespawnTarget = new Vector3(at.x + 20F, 0F, 0F);
                m_RespawnStart = Time.time;
                m_Player.Respawn(m_RespawnTarget);
                Say("respawn toward " + F(m_RespawnTarget.x) + " " + F(m_RespawnTarget.y));
            }
            if (m_Frame == RespawnFrame)
                m_WasRespawning = m_Player.respawning;
        }
    }
}
