using System;
using System.Collections;
using System.IO;
using VeltoEngine;

namespace SceneProbes
{
    // The texture scene's script: a 64 × 64 checker texture written as PNG to the persistent data
    // path, drawn with GL quads into a temporary render texture, read back and drawn to the screen
    // at the end of the frame. Each line "texture: <frame> <what>".
    public class TextureDrawProbe : MonoBehaviour
    {
        const string TexturedShader = "Shader \"Probe/Textured\" {\n" +
                                      "Properties { _MainTex (\"Base\", 2D) = \"white\" { } }\n" +
                                      "SubShader { Pass { ZWrite Off ZTest Always Cull Off\n" +
                                      "    SetTexture [_MainTex] { combine texture } } }\n" +
                                      "}";

        static void Say(string text)
        {
            Console.WriteLine("texture: " + Time.frameCount + " " + text);
        }

        // 8-pixel cells, red where the cell sum is even, blue elsewhere; the bottom-left cell green
        // so that the picture's orientation shows.
        public static Color32 Checker(int x, int y)
        {
            if (x < 8 && y < 8)
                return new Color32(0, 255, 0, 255);
            return ((x / 8 + y / 8) % 2) == 0 ? new Color32(255, 0, 0, 255) : new Color32(0, 0, 255, 255);
        }

        static string Text(Color32 c)
        {
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }

        Texture2D m_Checker;
        Texture2D m_Readback;
        Material m_Material;

        void Start()
        {
            m_Checker = new Texture2D(64, 64, TextureFormat.ARGB32, false);
            Color32[] pixels = new Color32[64 * 64];
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    pixels[y * 64 + x] = Checker(x, y);
            m_Checker.SetPixels32(pixels);
            m_Checker.filterMode = FilterMode.Point;
            m_Checker.Apply();
            byte[] png = m_Checker.EncodeToPNG();
            string path = Application.persistentDataPath + "/tex.png";
            File.WriteAllBytes(path, png);
            Say("png " + png.Length + " " + File.Exists(path));
            m_Material = new Material(TexturedShader);
            StartCoroutine(DrawAtEndOfFrame());
        }

        static void FullQuad()
        {
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.QUADS);
            GL.TexCoord2(0F, 0F);
            GL.Vertex3(0F, 0F, 0F);
            GL.TexCoord2(1F, 0F);
            GL.Vertex3(1F, 0F, 0F);
            GL.TexCoord2(1F, 1F);
            GL.Vertex3(1F, 1F, 0F);
            GL.TexCoord2(0F, 1F);
            GL.Vertex3(0F, 1F, 0F);
            GL.End();
            GL.PopMatrix();
        }

        IEnumerator DrawAtEndOfFrame()
        {
            while (true)
            {
                yield return new WaitForEndOfFrame();
                if (m_Readback == null)
                {
                    RenderTexture target = RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.ARGB32);
                    RenderTexture.active = target;
                    GL.Clear(true, true, new Color(0F, 0F, 0F, 1F));
                    m_Material.mainTexture = m_Checker;
                    m_Material.SetPass(0);
                    FullQuad();
                    m_Readback = new Texture2D(64, 64, TextureFormat.ARGB32, false);
                    m_Readback.filterMode = FilterMode.Point;
                    m_Readback.ReadPixels(new Rect(0F, 0F, 64F, 64F), 0, 0);
                    m_Readback.Apply();
                    RenderTexture.active = null;
                    RenderTexture.ReleaseTemporary(target);
                    Say("readback " + Text(m_Readback.GetPixels32()[0]) + " " + Text(m_Readback.GetPixels32()[8]) +
                        " " + Text(m_Readback.GetPixels32()[8 * 64 + 8]) + " " + Text(m_Readback.GetPixels32()[63 * 64 + 63]));
                }
                // Updated every frame, as a game's live texture is: its upload notice still shows once.
                m_Checker.Apply();
                GL.Clear(true, true, new Color(0F, 0F, 0F, 1F));
                m_Material.mainTexture = m_Readback;
                m_Material.SetPass(0);
                FullQuad();
                AfterDraw();
            }
        }

        // Runs after each frame's drawing.
        protected virtual void AfterDraw()
        {
        }
    }

    // The text-then-texture scene's script: the texture scene with the built-in dynamic font laid
    // out after each frame's drawing, so that the font loads, makes and fills its texture while the
    // drawn texture is still bound and the next frame draws textures again.
    public class TextTextureDrawProbe : TextureDrawProbe
    {
        protected override void AfterDraw()
        {
            TextGeneratorProbe.SayTextCounts();
        }
    }

    // The text scene's script: the built-in font laid out by the text generator, "texture: 1 text
    // <font> <dynamic> <populated> <vertices> <characters> <lines> <visible>".
    public class TextGeneratorProbe : MonoBehaviour
    {
        static void Say(string text)
        {
            Console.WriteLine("texture: " + Time.frameCount + " " + text);
        }

        void Start()
        {
            SayTextCounts();
        }

        // The built-in font laid out by the text generator.
        internal static void SayTextCounts()
        {
            Font font = Resources.GetBuiltinResource<Font>("Arial.ttf");
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.color = new Color(1F, 1F, 1F, 1F);
            settings.fontSize = 16;
            settings.lineSpacing = 1F;
            settings.generationExtents = new Vector2(200F, 50F);
            bool populated = generator.Populate("Velto", settings);
            Say("text " + (font != null) + " " + (font != null && font.dynamic) + " " + populated + " " +
                generator.vertexCount + " " + generator.characterCount + " " + generator.lineCount + " " +
                generator.visibleCharacterCount);
            generator.Dispose();
        }

    }
}
