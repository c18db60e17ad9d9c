using System.Collections.Generic;
using VeltoEngine;

namespace GUIDemo
{
    // What the built-in resources give a scene: every built-in shader found by name, a canvas
    // element drawn with the default canvas material (a green square around the screen's centre),
    // and the default skin's slider, toggle, text field, scroll bar and scroll view.
    public class BuiltinsDemo : MonoBehaviour
    {
        private static readonly string[] s_Shaders = {
            "Hidden/InternalErrorShader", "Hidden/Internal-GUITexture", "Hidden/Internal-GUITextureClip",
            "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUITextureBlit", "GUI/Text Shader",
            "Sprites/Default", "UI/Default", "UI/Default Font", "Hidden/Internal-Halo", "Hidden/Internal-Flare",
            "Hidden/BlitCopy", "Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture",
            "Hidden/Internal-PrePassLighting", "Hidden/Internal-CombineDepthNormals", "VertexLit",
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
            Canvas canvas = canvasObject.GetComponent<Canvas>();
            canvas.renderMode = RenderMode.ScreenSpaceOverlay;
            GameObject element = new GameObject("Square", typeof(RectTransform), typeof(CanvasRenderer));
            element.transform.SetParent(canvasObject.transform, false);
            CanvasRenderer renderer = element.GetComponent<CanvasRenderer>();
            renderer.SetMaterial(image, null);
            List<UIVertex> quad = new List<UIVertex>();
            Vector3[] corners = { new Vector3(-30f, -30f, 0f), new Vector3(-30f, 30f, 0f), new Vector3(30f, 30f, 0f),
                                  new Vector3(30f, -30f, 0f) };
            foreach (Vector3 corner in corners)
            {
                UIVertex vertex = UIVertex.baseVertex;
                vertex.position = corner;
                vertex.color = new Color32(0, 255, 0, 255);
                quad.Add(vertex);
            }
            renderer.SubmitVertices(quad);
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
