using System;
using VeltoEngine;

namespace SceneProbes
{
    // The display scene's script: what the display list and the main display answer through the
    // shell, each line "display: <frame> <what>".
    public class DisplayProbe : MonoBehaviour
    {
        static void Say(string text)
        {
            Console.WriteLine("display: " + Time.frameCount + " " + text);
        }

        void Awake()
        {
            Display.onDisplayListChanged += OnDisplayListChanged;
        }

        void OnDisplayListChanged()
        {
            Say("list changed " + Display.displays.Length);
        }

        void Start()
        {
            Display main = Display.main;
            Say("count " + Display.displays.Length + " main first " + (main == Display.displays[0]));
            Say("rendering " + main.renderingWidth + "x" + main.renderingHeight + " system " + main.systemWidth +
                "x" + main.systemHeight);
            RenderBuffer color = main.colorBuffer;
            RenderBuffer depth = main.depthBuffer;
            // A screen buffer keeps instance id 0, so a filled record differs from the empty one only
            // by its handle.
            RenderBuffer none = new RenderBuffer();
            Say("buffers " + !color.Equals(none) + " " + !depth.Equals(none));
            main.Activate();
            main.SetRenderingResolution(320, 480);
        }
    }
}
