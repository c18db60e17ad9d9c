using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A player with default tuning on a flat 4000-unit ground. It turns the first touch into the
    // player's press, release or hold as the interface does, and prints the player's state changes,
    // its pickups and landings, the longest jump after each landing, and a respawn at frame 700.
    // With pits set, the ground has two pits (at 40 and 140, 20 wide) over the keypoint track and
    // the item one shield; the probe then prints the shields and the game state as they change.
    public class RideProbe : MonoBehaviour
    {
        public bool pits;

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
        private Player.PlayerState m_LastState;
        private bool m_ReportJump;
        private bool m_WasRespawning;
        private Vector3 m_RespawnTarget;
        private float m_RespawnStart;
        private int m_LastShields;
        private GameState m_LastGameState = GameState.Playing;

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
            if (pits)
                MakePits();
            else
                MakeGround("Ground", -100F, 4000F, 0F, true);

            ModeSwitch item = Make<ModeSwitch>("Item");
            item.catalog = new TuningRecord();
            item.catalog.Shields = pits ? 1 : 0;
            m_LastShields = item.catalog.Shields;
            item.mainSprite = item.gameObject.AddComponentOfType<SpriteQuad>();
            item.mainSprite.size = new Vector2(1F, 2F);
            CharacterAppearance catalogue = Make<CharacterAppearance>("Catalogue");
            catalogue.views = new[] {item};
            TintOverlay overlay = Make<TintOverlay>("Tints");
            overlay.slots = new TintOverlay.TintSlot[6];
            for (int i = 0; i < overlay.slots.Length; i++)
                overlay.slots[i] = new TintOverlay.TintSlot();
            // Only the state is wanted: a disabled controller skips its fly-in into the menu.
            GameStateController states = Make<GameStateController>("Game");
            states.enabled = false;
            states.state = GameState.Playing;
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
            // Round, so that the body rests just below its base whatever its tilt.
            bodyObject.AddComponentOfType<CircleCollider2D>().radius = 0.9F;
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

        // Landing-tagged ground lands the body on contact; untagged, only the ray below lands it.
        private static void MakeGround(string name, float from, float to, float top, bool landing)
        {
            BoxCollider2D ground = Make<BoxCollider2D>(name);
            ground.gameObject.layer = GroundLayer;
            if (landing)
                ground.gameObject.tag = "Landing";
            ground.size = new Vector2(to - from, 10F);
            ground.transform.position = new Vector3((from + to) / 2F, top - 5F, 0F);
        }

        // Ground at height 0 with pits 50 deep at 40..60 and 140..160, a trigger inside each, and the
        // keypoint track of the same ground a little above 0 so that its samples count as ground.
        private static void MakePits()
        {
            MakeGround("Ground A", -100F, 40F, 0F, true);
            MakeGround("Ground B", 60F, 140F, 0F, true);
            MakeGround("Ground C", 160F, 4000F, 0F, true);
            MakeGround("Pit floor A", 40F, 60F, -50F, false);
            MakeGround("Pit floor B", 140F, 160F, -50F, false);
            foreach (float x in new[] {50F, 150F})
            {
                BoxCollider2D pit = Make<BoxCollider2D>("Pit at " + x);
                pit.isTrigger = true;
                pit.gameObject.tag = "Pit";
                pit.size = new Vector2(20F, 10F);
                pit.transform.position = new Vector3(x, -20F, 0F);
            }
            GameWorld.track = new KeypointTrack(new Vector2(-100F, 0.001F));
            GameWorld.track.CutBack(0);
            float[] widths = {140F, 20F, 80F, 20F, 3840F};
            for (int i = 0; i < widths.Length; i++)
            {
                Keypoint k = new Keypoint {size = new Vector2(widths[i], 0F), stepScale = 1F, isPit = i == 1 || i == 3};
                GameWorld.track.Append(ref k);
            }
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
                    F(at.y - m_RespawnTarget.y) + " state " + (int)m_Player.state + " velocity " + F(v.x) + " " + F(v.y));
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
                Say("state " + (int)m_LastState + " -> " + (int)m_Player.state + " at frame " + m_Frame);
                m_LastState = m_Player.state;
            }
            if (RideController.Shields != m_LastShields)
            {
                m_LastShields = RideController.Shields;
                Say("shields " + m_LastShields + " at frame " + m_Frame + " x " + F(m_Player.transform.position.x));
            }
            GameState game = GameStateController.Instance.state;
            if (game != m_LastGameState)
            {
                m_LastGameState = game;
                Say("game state " + (int)game + " at frame " + m_Frame + " x " + F(m_Player.transform.position.x));
            }
            if (m_ReportJump)
            {
                m_ReportJump = false;
                Say("Stat23 " + m_Tracker.profile.Stat23);
            }
            if (m_Frame % 60 == 0)
                Say("frame " + m_Frame + " at " + F(m_Player.transform.position.x) + " " +
                    F(m_Player.transform.position.y) + " speed " + F(m_Ride.driveSpeed));
            if (m_Frame == RespawnFrame && !pits)
            {
                Vector3 at = m_Player.transform.position;
                m_RespawnTarget = new Vector3(at.x + 20F, 0F, 0F);
                m_RespawnStart = Time.time;
                m_Player.Respawn(m_RespawnTarget);
                Say("respawn toward " + F(m_RespawnTarget.x) + " " + F(m_RespawnTarget.y));
            }
            m_WasRespawning = m_Player.respawning;
        }
    }
}
