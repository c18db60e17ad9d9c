using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A runner moves right under the game camera over a background strip of a 10-unit piece; batched
    // sprite quads and a rock cast shadows. In the last frames a page posts blur weight 1 and pauses the
    // game: the blurred frame freezes. Prints what the camera, the strip, the shadows and the blur did.
    public class CameraProbe : MonoBehaviour
    {
        private const float RunSpeed = 12F;

        private GameCamera m_Camera;
        private Camera m_View;
        private BackgroundBlur m_Blur;
        private BackgroundBlur m_IdleBlur;
        private BackgroundStrip m_Strip;
        private Transform m_Runner;
        private SpriteQuad m_RunnerSprite;
        private SpriteShadow m_RunnerShadow;
        private MeshShadow m_RockShadow;
        private TimeScaleSlot m_Pause;
        private int m_Frame;
        private int m_BlurFrame;
        private BlurRequest m_Request;

        private static string F(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        private static void Say(string text)
        {
            Console.WriteLine("camera: " + text);
        }

        private static Texture2D Sheet()
        {
            Texture2D sheet = new Texture2D(64, 32);
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 64; x++)
                {
                    bool inside = (x % 16 - 8) * (x % 16 - 8) + (y % 16 - 8) * (y % 16 - 8) < 49;
                    sheet.SetPixel(x, y, inside ? new Color(1F, 0.4F + x / 16 * 0.15F, 0.2F, 1F) : new Color(0F, 0F, 0F, 0F));
                }
            sheet.Apply();
            return sheet;
        }

        private static QuadBatch Batch(string name, Material material)
        {
            GameObject holder = new GameObject(name);
            holder.SetActive(false);
            QuadBatch batch = holder.AddComponentOfType<QuadBatch>();
            batch.allocBlockSize = 16;
            batch.material = material;
            holder.SetActive(true);
            return batch;
        }

        // A 10 x 8 backdrop piece in two colours, so the strip's seams show.
        private static GameObject Piece(Material material)
        {
            GameObject piece = new GameObject("Backdrop");
            piece.transform.position = new Vector3(-20F, 2F, 20F);
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(-5F, -4F, 0F), new Vector3(5F, -4F, 0F), new Vector3(5F, 4F, 0F),
                                    new Vector3(-5F, 4F, 0F), new Vector3(-5F, -4F, 0F), new Vector3(0F, -4F, 0F),
                                    new Vector3(0F, 4F, 0F), new Vector3(-5F, 4F, 0F) };
            Color dark = new Color(0.1F, 0.3F, 0.6F, 1F);
            Color light = new Color(0.3F, 0.6F, 0.9F, 1F);
            mesh.colors = new[] { dark, dark, dark, dark, light, light, light, light };
            mesh.uv = new Vector2[8];
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6 };
            mesh.RecalculateBounds();
            piece.AddComponentOfType<MeshFilter>().sharedMesh = mesh;
            piece.AddComponentOfType<MeshRenderer>().sharedMaterial = material;
            return piece;
        }

        private void Start()
        {
            Shader blurShader = Shader.Find("Hidden/Game/BackgroundBlur");
            Shader spriteShader = Shader.Find("Game/VertexColourSprite");
            Shader shadowShader = Shader.Find("Game/DropShadow");
            Say("shaders " + (blurShader != null) + " " + (spriteShader != null) + " " + (shadowShader != null));
            Texture2D sheet = Sheet();
            Material sprites = new Material(spriteShader);
            sprites.mainTexture = sheet;
            Material shadows = new Material(shadowShader);
            shadows.mainTexture = sheet;
            Material backdrop = new Material(spriteShader);

            ShadowStyle style = new GameObject("Shadow style").AddComponentOfType<ShadowStyle>();
            style.material = shadows;
            style.strength = 0.6F;
            style.slant = 0.5F;
            new GameObject("World settings").AddComponentOfType<GroundChunkBuilder>().shadowClamp = 1.5F;
            new GameObject("Spawner").AddComponentOfType<ItemSpawner>();
            SpriteBatchRegistry registry = new GameObject("Sprite batches").AddComponentOfType<SpriteBatchRegistry>();
            registry.batches = new[] { Batch("Sprites", sprites), Batch("Unused", sprites), Batch("Shadows", shadows) };

            GameObject runner = new GameObject("Runner");
            runner.transform.position = new Vector3(0F, 0F, 0F);
            m_Runner = runner.transform;
            Player player = runner.AddComponentOfType<Player>();
            m_RunnerSprite = runner.AddComponentOfType<SpriteQuad>();
            m_RunnerSprite.grid = new Vector2(4F, 2F);
            m_RunnerSprite.frameUvSize = new Vector2(0.25F, 0.5F);
            m_RunnerSprite.size = new Vector2(2F, 2F);
            m_RunnerSprite.trackTransform = true;
            m_RunnerSprite.refreshOnStart = true;
            m_RunnerShadow = runner.AddComponentOfType<SpriteShadow>();
            for (int i = 0; i < 6; i++)
            {
                GameObject post = new GameObject("Post " + i);
                post.transform.position = new Vector3(8F + 7F * i, 0F, 0F);
                SpriteQuad quad = post.AddComponentOfType<SpriteQuad>();
                quad.grid = new Vector2(4F, 2F);
                quad.frameUvSize = new Vector2(0.25F, 0.5F);
                quad.size = new Vector2(1.5F, 1.5F);
                quad.frame = i;
                quad.refreshOnStart = true;
                post.AddComponentOfType<SpriteShadow>();
            }

            GameObject ground = new GameObject("Ground");
            ground.transform.position = new Vector3(0F, -2F, 0F);
            ground.AddComponentOfType<BoxCollider2D>().size = new Vector2(2000F, 2F);
            GameObject rock = new GameObject("Rock");
            rock.transform.position = new Vector3(20F, 1F, 0F);
            Mesh rockMesh = new Mesh();
            rockMesh.vertices = new[] { new Vector3(-1F, -1F, 0F), new Vector3(1F, -1F, 0F), new Vector3(1F, 1F, 0F),
                                        new Vector3(-1F, 1F, 0F) };
            Color stone = new Color(0.4F, 0.35F, 0.3F, 1F);
            rockMesh.colors = new[] { stone, stone, stone, stone };
            rockMesh.uv = new Vector2[4];
            rockMesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            rockMesh.RecalculateBounds();
            rock.AddComponentOfType<MeshFilter>().sharedMesh = rockMesh;
            rock.AddComponentOfType<MeshRenderer>().sharedMaterial = backdrop;
            m_RockShadow = rock.AddComponentOfType<MeshShadow>();
            m_RockShadow.useOwnMesh = true;
            m_RockShadow.groundLayers = 1;

            GameObject measure = new GameObject("Measure camera");
            Camera measureCamera = measure.AddComponentOfType<Camera>();
            measureCamera.enabled = false;

            GameObject cameraObject = new GameObject("Main Camera");
            cameraObject.tag = "MainCamera";
            cameraObject.transform.position = new Vector3(0F, 3F, -30F);
            m_View = cameraObject.AddComponentOfType<Camera>();
            m_View.backgroundColor = new Color(0.9F, 0.85F, 0.7F, 1F);
            m_View.farClipPlane = 200F;
            measureCamera.aspect = m_View.aspect;
            measureCamera.farClipPlane = 200F;
            m_Blur = cameraObject.AddComponentOfType<BackgroundBlur>();
            m_Blur.enabled = false;
            m_Blur.blurShader = blurShader;
            m_Blur.scaleByScreen = false;
            m_Blur.qualitySteps0 = new[]
            {
                new BlurQualityStep { threshold = 0F, downsample = 1, iterations = 1, spreadOffset = 0F },
                new BlurQualityStep { threshold = 5F, downsample = 2, iterations = 2, spreadOffset = 2F },
            };
            // A second blur that no page asks for, to show the idle case.
            m_IdleBlur = cameraObject.AddComponentOfType<BackgroundBlur>();
            m_IdleBlur.enabled = false;
            m_IdleBlur.blurShader = blurShader;
            m_Camera = cameraObject.AddComponentOfType<GameCamera>();
            m_Camera.measureCamera = measureCamera;
            m_Camera.target = m_Runner;
            m_Camera.controller = player;
            m_Camera.backgroundBlur = m_Blur;
            GameCamera.Instance = m_Camera;

            m_Strip = new GameObject("Backdrop strip").AddComponentOfType<BackgroundStrip>();
            m_Strip.grid = new ObjectGrid();
            m_Strip.grid.prefab = Piece(backdrop);
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
            {
                m_Camera.BeginTransition(true, 0F, 0F);
                Say("strip: columns " + m_Strip.grid.columnCount + ", half span " + F(m_Strip.halfSpan) +
                    ", widest view " + F(m_Strip.viewBounds.size.x));
                // No request: the first rendered frame passes the picture through and switches off.
                m_IdleBlur.enabled = true;
            }
            if (m_Frame == 3)
                Say("an idle blur switched itself off: " + !m_IdleBlur.enabled);
            if (m_BlurFrame == 0)
                m_Runner.position += new Vector3(RunSpeed * Time.deltaTime, 0F, 0F);
            if (m_Frame == 5)
            {
                Say("runner shadow: " + m_RunnerShadow.shadowObject.name + " layer " + m_RunnerShadow.shadowObject.layer);
                Say("rock shadow: " + m_RockShadow.shadowObject.name + " layer " + m_RockShadow.shadowObject.layer +
                    ", ground " + (m_RockShadow.groundHit.collider != null) + " at " + F(m_RockShadow.groundHit.point.y));
            }
            if (m_Frame == 40)
            {
                // The runner's frame changes; its shadow follows in the same frame.
                m_RunnerSprite.SetFrame(6, Vector2.zero);
            }
            // A page posts its request and enables the blur for the first time, blends it in, then holds
            // it at full strength with the game paused.
            if (m_Frame == 100)
            {
                m_BlurFrame = m_Frame;
                m_Request = new BlurRequest(gameObject, 0.5F);
                m_Blur.requests.Add(m_Request);
                m_Blur.enabled = true;
            }
            if (m_Frame > 100 && m_Frame <= 105)
                m_Request.weight = (m_Frame - 100) * 0.2F;
            if (m_Frame == 105)
            {
                m_Pause = SlotRegistry.Instance.AcquireFor(gameObject);
                m_Pause.scale = 0F;
            }
        }

        private void LateUpdate()
        {
            if (m_Frame == 40)
                Say("frame 40: runner shadow frame " + m_RunnerShadow.shadowQuad.frame + " uv " +
                    F(m_RunnerShadow.shadowQuad.entry.lowerLeftUV.x) + " " + F(m_RunnerShadow.shadowQuad.entry.lowerLeftUV.y));
            if (m_Frame % 20 == 0 && m_Frame <= 100)
            {
                Vector3 seen = m_View.WorldToViewportPoint(m_Runner.position);
                ObjectGrid grid = m_Strip.grid;
                Say("frame " + m_Frame + ": runner x " + F(m_Runner.position.x) + " at viewport x " + F(seen.x) +
                    ", strip " + F(grid.bounds.min.x) + ".." + F(grid.bounds.max.x) + ", view " +
                    F(m_Strip.viewBounds.min.x) + ".." + F(m_Strip.viewBounds.max.x));
            }
            if (m_Frame > 100 && m_Frame % 5 == 0 || m_Frame == 102)
                Say("frame " + m_Frame + ": time scale " + F(Time.timeScale) + ", blur on " + m_Blur.enabled + ", rate " +
                    m_Blur.refreshRate + ", culling mask " + m_View.cullingMask);
        }
    }
}
