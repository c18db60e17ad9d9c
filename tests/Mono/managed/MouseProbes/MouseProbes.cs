using System;
using VeltoEngine;

namespace MouseProbes
{
    // Prints every mouse message its game object receives: "mouse: <frame> <object> <message>".
    public class MouseProbe : MonoBehaviour
    {
        void Say(string message)
        {
            Console.WriteLine("mouse: " + Time.frameCount + " " + gameObject.name + " " + message);
        }

        void OnMouseDown() { Say("OnMouseDown"); }
        void OnMouseUp() { Say("OnMouseUp"); }
        void OnMouseUpAsButton() { Say("OnMouseUpAsButton"); }
        void OnMouseDrag() { Say("OnMouseDrag"); }
        void OnMouseEnter() { Say("OnMouseEnter"); }
        void OnMouseOver() { Say("OnMouseOver"); }
        void OnMouseExit() { Say("OnMouseExit"); }
    }

    // On the camera: the canvases' pre-render pass and the camera's own pre-render, in frame
    // order ("trace: <frame> <step>"), and a rect transform's derived values from script code.
    public class FrameProbe : MonoBehaviour
    {
        static void Trace(string step)
        {
            Console.WriteLine("trace: " + Time.frameCount + " " + step);
        }

        static void BeforeCanvases() { Trace("canvases"); }

        void Start()
        {
            Canvas.beforeCanvasesRender += BeforeCanvases;
            GameObject panel = new GameObject("panel", typeof(RectTransform));
            RectTransform rect = panel.GetComponent<RectTransform>();
            rect.anchorMin = new Vector2(0.5F, 0.5F);
            rect.anchorMax = new Vector2(0.5F, 0.5F);
            rect.pivot = new Vector2(0.5F, 0.5F);
            rect.sizeDelta = new Vector2(100F, 100F);
            rect.minCornerOffset = new Vector2(-60F, -50F);
            Console.WriteLine("rect: sizeDelta " + rect.sizeDelta.x + "," + rect.sizeDelta.y + " anchoredPosition " +
                              rect.anchoredPosition.x + "," + rect.anchoredPosition.y);
            rect.PlaceAtParentEdge(RectEdge.Right, 10F, 40F);
            Console.WriteLine("rect: edge " + rect.anchorMin.x + " " + rect.sizeDelta.x + " " + rect.anchoredPosition.x);
        }

        void OnPreRender() { Trace("prerender"); }
    }
}
