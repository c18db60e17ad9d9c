using System.Collections.Generic;
using VeltoEngine;

namespace GUIDemo
{
    // What the built-in resources give a scene: every built-in shader found by name, a canvas
    // element drawn with the default canvas material (a green square around the screen's centre)
    // and two that its colour-mask and stencil properties hide, a canvas text drawn with the default
    // canvas text material from the built-in font's glyphs (magenta, at the bottom left), a sprite
    // drawn with the built-in sprite shader (blue, at the top right), and the default skin's slider,
    // toggle, text field, scroll bar and scroll view.
    public class BuiltinsDemo : MonoBehaviour
    {
        private static readonly string[] s_Shaders = {
            "Hidden/InternalErrorShader", "Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip",
            "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUITextureBlit", "GUI/Text Shader",
            "Sprites/Default", "UI/Default", "UI/Default Font", "Hidden/Internal-Halo", "Hidden/Internal-Flare",
            "Hidden/BlitCopy", "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture",
            "Hidden/Internal-PrePassLighting", "Hidden/Internal-CombineDepthNormals", "VertexLit",
            "Hidden/Internal-PrePassCollectShadows", "Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated",
            "Diffuse", "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass",
            "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
            "Hidden/TerrainEngine/Details/WavingDoublePass", "Hidden/TerrainEngine/BillboardTree",
            "Hidden/Nature/Tree Soft Occlusion Rendertex", "Nature/Tree Soft Occlusion",
            "Hidden/Sprites/Default 1", "Hidden/Sprites/Default 2", "Hidden/Sprites/Default 3",
            "Hidden/Sprites/Default 4", "Hidden/GUI/Text Shader 1", "Hidden/GUI/Text Shader 2",
            "Hidden/GUI/Text Shader 3", "Hidden/GUI/Text Shader 4",
        };

        private void Start()
        {
            foreach (string name in s_Shaders)
            {
                Shader shader = Shader.Find(name);
                Debug.Log("find '" + name + "' " + (shader != null && shader.name == name));
            }
            Material image = Canvas.GetDefaultCanvasMaterial();
            Material text = Canvas.GetDefaultCanvasTextMaterial();
            Debug.Log("canvas material '" + (image != null ? image.name + "' " + image.shader.name : "none'"));
            Debug.Log("canvas text material '" + (text != null ? text.name + "' " + text.shader.name : "none'"));

            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform), typeof(Canvas));
            canvasObject.GetComponent<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            AddSquare(canvasObject, image, 0f, 30f, new Color32(0, 255, 0, 255));
            // Copies whose colour mask, and whose stencil comparison (equal to 1, on a stencil
            // buffer cleared to 0), keep them from drawing, left and right of the green square.
            Material unmasked = new Material(image);
            unmasked.SetFloat("_ColorMask", 0f);
            AddSquare(canvasObject, unmasked, -110f, 20f, new Color32(255, 0, 0, 255));
            Material stencilled = new Material(image);
            stencilled.SetFloat("_Stencil", 1f);
            stencilled.SetFloat("_StencilComp", 3f);
            AddSquare(canvasObject, stencilled, 110f, 20f, new Color32(255, 0, 0, 255));
            AddText(canvasObject, text, "WWW", new Vector2(-140f, -200f), new Color32(255, 0, 255, 255));
            AddSprite(new Color32(0, 0, 255, 255));
            Debug.Log("canvas stencil properties " + image.GetFloat("_StencilComp") + " " + image.GetFloat("_Stencil") + " " +
                      image.GetFloat("_StencilOp") + " " + image.GetFloat("_StencilWriteMask") + " " +
                      image.GetFloat("_StencilReadMask") + " " + image.GetFloat("_ColorMask"));
        }

        // A square of the given half size around (x, 0) from the canvas' centre.
        private static void AddSquare(GameObject canvas, Material material, float x, float half, Color32 color)
        {
            GameObject element = new GameObject("Square", typeof(RectTransform), typeof(CanvasRenderer));
            element.transform.SetParent(canvas.transform, false);
            CanvasRenderer renderer = element.GetComponent<CanvasRenderer>();
            renderer.SetMaterial(material, null);
            List<UIVertex> quad = new List<UIVertex>();
            Vector3[] corners = { new Vector3(x - half, -half, 0f), new Vector3(x - half, half, 0f),
                                  new Vector3(x + half, half, 0f), new Vector3(x + half, -half, 0f) };
            foreach (Vector3 corner in corners)
            {
                UIVertex vertex = UIVertex.baseVertex;
                vertex.position = corner;
                vertex.color = color;
                quad.Add(vertex);
            }
            renderer.SubmitVertices(quad);
        }

        // The glyphs of `characters` from the built-in font, one quad each from `origin` (the canvas'
        // centre at 0, 0) rightwards, drawn by the default canvas text material.
        private static void AddText(GameObject canvas, Material material, string characters, Vector2 origin, Color32 color)
        {
            Font font = Resources.GetBuiltinResource(typeof(Font), "Arial.ttf") as Font;
            if (font == null || material == null)
            {
                Debug.Log("canvas text: no built-in font or material");
                return;
            }
            font.RequestCharactersInTexture(characters, 32);
            GameObject element = new GameObject("Text", typeof(RectTransform), typeof(CanvasRenderer));
            element.transform.SetParent(canvas.transform, false);
            List<UIVertex> quads = new List<UIVertex>();
            float x = origin.x;
            foreach (char c in characters)
            {
                CharacterInfo glyph;
                if (!font.GetCharacterInfo(c, out glyph, 32))
                {
                    Debug.Log("canvas text: no glyph for " + c);
                    continue;
                }
                Rect v = glyph.vert, uv = glyph.uv;
                Vector3[] corners = { new Vector3(x + v.xMin, origin.y + v.yMax, 0f), new Vector3(x + v.xMin, origin.y + v.yMin, 0f),
                                      new Vector3(x + v.xMax, origin.y + v.yMin, 0f), new Vector3(x + v.xMax, origin.y + v.yMax, 0f) };
                Vector2[] uvs = glyph.flipped
                    ? new Vector2[] { new Vector2(uv.xMin, uv.yMin), new Vector2(uv.xMax, uv.yMin), new Vector2(uv.xMax, uv.yMax), new Vector2(uv.xMin, uv.yMax) }
                    : new Vector2[] { new Vector2(uv.xMin, uv.yMax), new Vector2(uv.xMin, uv.yMin), new Vector2(uv.xMax, uv.yMin), new Vector2(uv.xMax, uv.yMax) };
                for (int k = 0; k < 4; ++k)
                {
                    UIVertex vertex = UIVertex.baseVertex;
                    vertex.position = corners[k];
                    vertex.texCoord0 = uvs[k];
                    vertex.color = color;
                    quads.Add(vertex);
                }
                x += glyph.width;
            }
            CanvasRenderer renderer = element.GetComponent<CanvasRenderer>();
            renderer.SetMaterial(material, font.material.mainTexture);
            renderer.SubmitVertices(quads);
        }

        // A sprite of a plain texture in the given colour at the top right of the view.
        private static void AddSprite(Color32 color)
        {
            Texture2D texture = new Texture2D(16, 16);
            Color32[] pixels = new Color32[16 * 16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = color;
            texture.SetPixels32(pixels);
            texture.Apply();
            Sprite sprite = Sprite.Create(texture, new Rect(0f, 0f, 16f, 16f), new Vector2(0.5f, 0.5f), 16f);
            GameObject spriteObject = new GameObject("Sprite", typeof(SpriteRenderer));
            SpriteRenderer renderer = spriteObject.GetComponent<SpriteRenderer>();
            renderer.sprite = sprite;
            renderer.sharedMaterial = new Material(Shader.Find("Sprites/Default"));
            spriteObject.transform.position = new Vector3(3.2f, 4.4f, 0f);
        }

        private void OnGUI()
        {
            GUI.HSlider(new Rect(20f, 300f, 200f, 20f), 0.5f, 0f, 1f);
            GUI.Toggle(new Rect(20f, 330f, 120f, 20f), true, "On");
            GUI.TextEntry(new Rect(20f, 360f, 150f, 24f), "abc");
            GUI.HScrollbar(new Rect(20f, 400f, 200f, 14f), 0f, 20f, 0f, 100f);
            GUI.BeginScrollArea(new Rect(240f, 300f, 70f, 120f), Vector2.zero, new Rect(0f, 0f, 200f, 200f));
            GUI.EndScrollArea();
        }
    }
}
