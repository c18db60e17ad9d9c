using System;
using System.Globalization;
using VeltoEngine;
using Random = VeltoEngine.Random;

namespace GameScenes
{
    // A level's ground: GameWorld with two styles and three patterns (one with a pit), the chunk
    // builder and a camera moving right at 30 units a second with the player under it, in the playing
    // state. Prints the track every 5 s, where a raycast snapper landed, a raycast's height, the
    // managed memory a warm stretch of frames allocated, and where a pit is on screen at the end.
    public class GroundProbe : MonoBehaviour
    {
        private const string ColourShader = "Shader \"Probe/Ground{0}\" {{\n" +
                                            "SubShader {{ Pass {{ ZWrite On Cull Off Color ({1}) }} }}\n" +
                                            "}}";
        private const float Speed = 30F;
        private const int WindowStart = 320;
        private const int WindowEnd = 580;

        private GameObject m_View;
        private Camera m_Camera;
        private GameCamera m_GameCamera;
        private Transform m_Player;
        private GameWorld m_World;
        private GroundChunkBuilder m_Builder;
        private GroundSnapper m_Snapper;
        private bool m_SnapReported;
        private int m_Frame;
        private long m_MemoryBefore;
        private int m_CapacityBefore;
        private int m_Builds;
        private int m_LastChunk = -1;

        private static void Say(string text)
        {
            Console.WriteLine("ground: " + text);
        }

        private static string F(float value)
        {
            return value.ToString("F2", CultureInfo.InvariantCulture);
        }

        private static Material Colour(string name, string rgba)
        {
            return new Material(string.Format(ColourShader, name, rgba));
        }

        private static Keypoint Kp(float width, float rise, bool pit)
        {
            Keypoint k = new Keypoint();
            k.size = new Vector2(width, rise);
            k.isPit = pit;
            k.stepScale = 1F;
            return k;
        }

        private static TerrainPiece Piece(Vector2 min, Vector2 range, int curve)
        {
            TerrainPiece piece = new TerrainPiece();
            piece.size = new MinRangeVector2(min, range);
            piece.scale = new MinRangeFloat(false, 1F, 0F);
            piece.curve = curve;
            return piece;
        }

        private static TerrainPattern Pattern(string name, params Keypoint[] keypoints)
        {
            TerrainPattern pattern = new TerrainPattern();
            pattern.name = name;
            pattern.keypoints = keypoints;
            return pattern;
        }

        private static T Manager<T>(string name) where T : MonoBehaviour
        {
            return new GameObject(name).AddComponentOfType<T>();
        }

        private void Start()
        {
            Random.seed = 7;
            m_View = new GameObject("view");
            m_View.transform.position = new Vector3(20F, 0F, -100F);
            m_Camera = m_View.AddComponentOfType<Camera>();
            m_Camera.clearFlags = CameraClearFlags.SolidColor;
            m_Camera.backgroundColor = new Color(0F, 0F, 1F, 1F);
            m_Camera.orthographic = true;
            m_Camera.orthographicSize = 30F;
            // The probe moves the view itself: the game camera only publishes the view it is given.
            m_GameCamera = m_View.AddComponentOfType<GameCamera>();
            m_GameCamera.enabled = false;
            m_GameCamera.farViewWidth = 60F * m_Camera.aspect;
            MoveView(20F);

            // Only the state is wanted: a disabled controller skips its fly-in into the menu.
            GameStateController states = Manager<GameStateController>("states");
            states.enabled = false;
            states.state = GameState.Playing;
            Manager<TutorialController>("tutorial");
            Manager<ItemSpawner>("spawner");
            // The spawner reads these each build; absent singletons would be searched for (and allocate).
            Manager<SpawnZoneManager>("zones");
            Manager<ItemPoolManager>("pools");
            Manager<SkyCycle>("sky");
            Manager<PursuitDirector>("pursuit");
            // Only its position matters here: the ride itself stays off, so its frames are not counted.
            Player player = Manager<Player>("player");
            player.enabled = false;
            m_Player = player.transform;
            m_Player.position = new Vector3(20F, 0F, 0F);

            GameObject ground = new GameObject("ground");
            ground.SetActive(false);
            m_Builder = ground.AddComponentOfType<GroundChunkBuilder>();
            m_Builder.topMaterial = Colour("Top", "0,1,0,1");
            m_Builder.sideMaterial = Colour("Side", "1,0,0,1");
            ground.SetActive(true);

            GameObject worldHolder = new GameObject("world");
            worldHolder.SetActive(false);
            m_World = worldHolder.AddComponentOfType<GameWorld>();
            TerrainStyle hills = new TerrainStyle();
            hills.name = "hills";
            hills.pieces = new TerrainPiece[] {Piece(new Vector2(8F, -3F), new Vector2(8F, 6F), 0),
                                                Piece(new Vector2(12F, 0F), new Vector2(6F, 0F), 2)};
            hills.duration = new MinRangeFloat(40F, 20F);
            TerrainStyle flats = new TerrainStyle();
            flats.name = "flats";
            flats.pieces = new TerrainPiece[] {Piece(new Vector2(20F, 0F), Vector2.zero, 0),
                                                Piece(new Vector2(10F, 2F), Vector2.zero, 0)};
            flats.piecesInOrder = true;
            flats.duration = new MinRangeFloat(40F, 20F);
            m_World.styles = new TerrainStyle[] {hills, flats};
            m_World.patterns = new TerrainPattern[] {
                Pattern("steps", Kp(6F, 2F, false), Kp(6F, 2F, false), Kp(6F, -4F, false)),
                Pattern("dip", Kp(10F, -5F, false), Kp(10F, 5F, false)),
                Pattern("gap", Kp(6F, 0F, false), Kp(10F, 0F, true), Kp(6F, 0F, false))};
            m_World.patternSpacing = new MinRangeFloat(30F, 20F);
            m_World.groundLayerMask = 1 << 11;
            // The run starts on flat ground with a pit in view.
            m_World.startKeypoints = new Keypoint[] {Kp(40F, 0F, false), Kp(10F, 0F, true), Kp(40F, 0F, false)};
            worldHolder.SetActive(true);

            GameObject marker = new GameObject("marker");
            marker.transform.position = new Vector3(150F, 20F, 0F);
            m_Snapper = marker.AddComponentOfType<GroundSnapper>();
            m_Snapper.snapOnce = true;
        }

        // The camera's far view: what the orthographic camera shows of the play plane.
        private void MoveView(float x)
        {
            m_View.transform.position = new Vector3(x, 0F, -100F);
            m_GameCamera.farView = new Bounds(new Vector3(x, 0F, 0F), new Vector3(m_GameCamera.farViewWidth, 60F, 0F));
        }

        private int Capacities()
        {
            return m_World.pendingPoints.Capacity + m_World.pointBuffer.Capacity + m_Builder.topVertices.Capacity +
                   m_Builder.topUVs.Capacity + m_Builder.topTriangles.Capacity + m_Builder.sideVertices.Capacity +
                   m_Builder.sideUVs.Capacity + m_Builder.sideTriangles.Capacity;
        }

        private void Update()
        {
            m_Frame++;
            float x = 20F + Speed * Time.time;
            MoveView(x);
            m_Player.position = new Vector3(x, 0F, 0F);
            if (m_Builder.chunkIndex != m_LastChunk)
            {
                m_Builds++;
                m_LastChunk = m_Builder.chunkIndex;
            }
            if (m_Frame == WindowStart)
            {
                m_CapacityBefore = Capacities();
                m_MemoryBefore = GC.GetTotalMemory(false);
            }
            else if (m_Frame == WindowEnd)
            {
                long allocated = GC.GetTotalMemory(false) - m_MemoryBefore;
                Say("allocated " + allocated + " bytes over " + (WindowEnd - WindowStart) + " frames, capacities kept " +
                    (Capacities() == m_CapacityBefore ? "yes" : "no"));
            }
            if (m_Frame % 300 == 0)
            {
                Say("frame " + m_Frame + " " + GameWorld.track.ToString(true));
                Say("frame " + m_Frame + " markers: pattern " + F(m_World.nextPatternX) + " style " +
                    F(m_World.nextStyleX) + " camera " + F(x));
            }
            if (!m_SnapReported && m_Snapper.snapped)
            {
                m_SnapReported = true;
                Vector3 at = m_Snapper.transform.position;
                Say("snapper landed at x " + F(at.x) + " y " + F(at.y) + ", keypoint ground " +
                    F(GameWorld.GetGroundHeight(at.x)) + ", built to " + F(m_Builder.lastPoint.x));
                Vector3 above = new Vector3(at.x, at.y + 3F, 0F);
                GroundSample sample = GameWorld.RaycastGround(above, false, 2F);
                Say("raycast from 3 above with lift 2: hit " + sample.hit + " height " + F(sample.height) + " on " +
                    (sample.hitObject != null ? sample.hitObject.name : "nothing"));
            }
        }

        // After the frame's generation: the state the screenshot shows.
        private void LateUpdate()
        {
            if (!Reporting())
                return;
            Say("frame " + m_Frame + " camera " + F(m_View.transform.position.x) + " built to " + F(m_Builder.lastPoint.x) +
                " chunks " + m_Builds + " keypoints " + GameWorld.track.Count);
            for (int i = 0; i <= GameWorld.track.lastIndex; i++)
            {
                Keypoint k = GameWorld.track.keypoints[i];
                if (!k.isPit)
                    continue;
                Vector3 start = m_Camera.WorldToScreenPoint(new Vector3(k.StartX, k.end.y, 0F));
                Vector3 end = m_Camera.WorldToScreenPoint(new Vector3(k.end.x, k.end.y, 0F));
                if (start.x >= 0F && end.x <= m_Camera.pixelWidth)
                    Say("pit on screen from " + (int)start.x + " to " + (int)end.x + " at row " + (int)start.y +
                        " (frame " + m_Frame + ")");
            }
        }

        // Every frame of the first second, then every 30th, and never inside the measured stretch.
        private bool Reporting()
        {
            return (m_Frame <= 60 || m_Frame % 30 == 0) && (m_Frame < WindowStart || m_Frame > WindowEnd);
        }
    }
}
