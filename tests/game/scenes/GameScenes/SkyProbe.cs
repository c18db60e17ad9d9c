using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A sky at cycle speed 200 over a camera whose background is the sky's gradient colour, a swatch
    // painted with the ambient light and a lightning bolt; VELTO_SKY_PROBE picks the time and weather
    // ("day" 280, "night" 100, "storm" 280 in heavy weather, "cycle" counts the days, "trail" moves an
    // object with a trail that stops emitting and removes itself).
    public class SkyProbe : MonoBehaviour
    {
        private const string FlatShader = "Shader \"Probe/Flat\" {\n" +
                                          "Properties { _Color (\"Colour\", Color) = (1,1,1,1) }\n" +
                                          "SubShader { Pass { ZWrite Off Cull Off Color [_Color] } }\n" +
                                          "}";

        private SkyCycle m_Sky;
        private RunTracker m_Tracker;
        private Material m_Swatch;
        private int m_Days;
        private int m_Frame;
        private MeshTrail m_Trail;
        private GameObject m_TrailObject;
        private int m_MostTriangles;
        private bool m_Reporting;
        private bool m_TrailStopped;

        private static void Say(string text)
        {
            Console.WriteLine("sky: " + text);
        }

        private static EnvironmentPreset Key(float start, float end, Color sky, Color ambient)
        {
            EnvironmentPreset key = new EnvironmentPreset();
            key.startAngle = start;
            key.endAngle = end;
            key.gradientColour1 = sky;
            key.gradientColour2 = sky;
            key.gradientColour3 = sky;
            key.ambientColour = ambient;
            key.lightColour = Color.white;
            key.dimFactor = 1F;
            return key;
        }

        private static QuadMeshBuilder Builder(string name)
        {
            return new GameObject(name).AddComponentOfType<QuadMeshBuilder>();
        }

        private static Transform Point(string name)
        {
            return new GameObject(name).transform;
        }

        private static GameObject Quad(string name, Vector3 position, float size, Material material)
        {
            GameObject quad = new GameObject(name);
            quad.transform.position = position;
            Mesh mesh = new Mesh();
            float h = size / 2F;
            mesh.vertices = new[] {new Vector3(-h, -h, 0F), new Vector3(h, -h, 0F), new Vector3(-h, h, 0F),
                                   new Vector3(h, h, 0F)};
            mesh.triangles = new[] {0, 2, 1, 1, 2, 3};
            quad.AddComponentOfType<MeshFilter>().sharedMesh = mesh;
            quad.AddComponentOfType<MeshRenderer>().sharedMaterial = material;
            return quad;
        }

        // The day count plays 2 s frames, which the game takes whole only with the maximum raised.
        private void Awake()
        {
            if (Environment.GetEnvironmentVariable("VELTO_SKY_PROBE") == "cycle")
                Time.maximumDeltaTime = 2F;
        }

        private void Start()
        {
            string mode = Environment.GetEnvironmentVariable("VELTO_SKY_PROBE") ?? "day";
            VeltoEngine.Random.seed = 7;
            m_Tracker = new GameObject("Tracker").AddComponentOfType<RunTracker>();
            m_Tracker.profile = new StatProfile();

            GameObject view = new GameObject("Main Camera");
            view.tag = "MainCamera";
            view.transform.position = new Vector3(0F, 0F, -10F);
            Camera camera = view.AddComponentOfType<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 700F;
            camera.clearFlags = CameraClearFlags.SolidColor;

            m_Swatch = new Material(FlatShader);
            Quad("Ambient swatch", new Vector3(0F, -450F, 0F), 300F, m_Swatch);

            GameObject bolt = new GameObject("Bolt");
            bolt.SetActive(false);
            bolt.AddComponentOfType<MeshFilter>();
            Material white = new Material(FlatShader);
            white.color = Color.white;
            bolt.AddComponentOfType<MeshRenderer>().sharedMaterial = white;
            bolt.AddComponentOfType<MeshRibbon>();
            LightningBolt strike = bolt.AddComponentOfType<LightningBolt>();
            Transform emitter = Point("Emitter");
            emitter.position = new Vector3(0F, 600F, 0F);
            strike.emitter = emitter;
            strike.startWidth = 40F;
            strike.endWidth = 20F;

            GameObject holder = new GameObject("Sky");
            holder.SetActive(false);
            m_Sky = holder.AddComponentOfType<SkyCycle>();
            WeatherLayer clear = new WeatherLayer();
            clear.name = "clear";
            clear.keys = new[]
            {
                Key(60F, 140F, new Color(0.05F, 0.05F, 0.2F, 1F), new Color(0.2F, 0.2F, 0.4F, 1F)),
                Key(240F, 320F, new Color(0.4F, 0.7F, 1F, 1F), new Color(1F, 0.9F, 0.7F, 1F)),
            };
            WeatherLayer storm = new WeatherLayer();
            storm.name = "storm";
            storm.keys = new[] {Key(0F, 360F, new Color(0.3F, 0.3F, 0.35F, 1F), new Color(0.4F, 0.4F, 0.4F, 1F))};
            storm.triggersLightning = true;
            storm.lightningThreshold = 0.5F;
            m_Sky.weatherLayers = new[] {clear, storm};
            m_Sky.weatherEnabled = false;
            m_Sky.cycleSpeed = 200F;
            m_Sky.dawnAngle = 270F;
            m_Sky.duskAngle = 90F;
            m_Sky.sunBlendWidth = 20F;
            m_Sky.flashObject = bolt;
            m_Sky.flashDurationRange = new MinRangeFloat(false, 100F, 0F);
            m_Sky.flashIntervalRange = new MinRangeFloat(false, 100F, 0F);
            m_Sky.timeOfDay = mode == "night" ? 100F : 280F;
            if (mode == "storm")
                storm.intensity = 1F;
            SkySceneRefs refs = m_Sky.sceneRefs;
            refs.sunPivot = Point("Sun pivot");
            refs.sun = Point("Sun");
            refs.sunDisc = Point("Sun disc");
            refs.heightReference1 = Point("Height 1");
            refs.heightReference2 = Point("Height 2");
            refs.skyGradientMesh = Builder("Gradient");
            refs.skyMesh2 = Builder("Sky 2");
            refs.skyMesh3 = Builder("Sky 3");
            refs.cloudMesh = Builder("Clouds");
            refs.skyMesh4 = Builder("Sky 4");
            refs.skyMesh5 = Builder("Sky 5");
            refs.sunLight = new GameObject("Sun light").AddComponentOfType<Light>();
            refs.tintMaterial = new Material(FlatShader);
            refs.horizonMaterial = new Material(FlatShader);
            refs.skyCamera = camera;
            holder.SetActive(true);
            if (mode == "trail")
                MakeTrail(white);
            Say("mode " + mode + " at " + m_Sky.timeOfDay.ToString("0.0", CultureInfo.InvariantCulture));
        }

        private void MakeTrail(Material material)
        {
            GameObject mover = new GameObject("Mover");
            mover.SetActive(false);
            m_Trail = mover.AddComponentOfType<MeshTrail>();
            m_Trail.anchor = Point("Trail anchor");
            m_Trail.material = material;
            m_Trail.sizeOverLife = new[] {30F, 5F};
            m_Trail.emitTime = 0.5F;
            m_Trail.lifetime = 0.3F;
            m_Trail.destroyWhenDone = true;
            mover.SetActive(true);
            m_TrailObject = m_Trail.trailObject;
            m_Reporting = true;
        }

        private void Update()
        {
            if (m_Trail != null)
                m_Trail.transform.position = new Vector3(-400F + 60F * m_Frame, 40F * (m_Frame % 3), 0F);
        }

        private void ReportTrail()
        {
            if (m_Trail == null)
            {
                Say("trail gone at frame " + m_Frame + ", most triangles " + m_MostTriangles + ", trail object " +
                    (m_TrailObject == null ? "gone" : "left"));
                m_Reporting = false;
                return;
            }
            if (!m_Trail.emitting && !m_TrailStopped)
            {
                m_TrailStopped = true;
                Say("trail stopped at frame " + m_Frame + " with " + m_Trail.points.Count + " points");
            }
            Mesh mesh = m_TrailObject != null ? m_TrailObject.GetComponent<MeshFilter>().sharedMesh : null;
            int triangles = mesh != null ? mesh.triangles.Length / 3 : 0;
            if (triangles > m_MostTriangles)
                m_MostTriangles = triangles;
        }

        private static string Text(Color c)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0:0.00} {1:0.00} {2:0.00}", c.r, c.g, c.b);
        }

        // After the sky's update: the swatch shows the ambient light the sky set.
        private void LateUpdate()
        {
            m_Frame++;
            m_Swatch.color = RenderSettings.ambientLight;
            if (m_Reporting)
                ReportTrail();
            int days = m_Tracker.run.counter30;
            if (days != m_Days)
            {
                m_Days = days;
                Say("day " + days + " at frame " + m_Frame + ", angle " +
                    m_Sky.timeOfDay.ToString("0.0", CultureInfo.InvariantCulture));
            }
            if (m_Frame == 3)
                Say("ambient " + Text(RenderSettings.ambientLight) + ", sky " +
                    Text(m_Sky.sceneRefs.skyCamera.backgroundColor) + ", flash " + (m_Sky.flashActive ? 1 : 0) +
                    ", lightning " + m_Tracker.run.counter36);
        }
    }
}
