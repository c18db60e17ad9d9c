using System;
using VeltoEngine;

namespace CallbackScripts
{
    // On the main camera: its OnPreRender destroys, one frame each, the light of a visible box, the
    // box and at last the camera itself.
    public class PreRenderDestroyer : MonoBehaviour
    {
        int m_Renders;

        void OnPreRender()
        {
            ++m_Renders;
            if (m_Renders == 2)
            {
                Console.WriteLine("prerender: destroying the lamp");
                DestroyImmediate(GameObject.Find("Lamp"));
            }
            else if (m_Renders == 3)
            {
                Console.WriteLine("prerender: destroying the box");
                DestroyImmediate(GameObject.Find("Box"));
            }
            else if (m_Renders == 5)
            {
                Console.WriteLine("prerender: destroying the camera");
                DestroyImmediate(gameObject);
            }
        }

        void OnPostRender()
        {
            if (m_Renders <= 4)
                Console.WriteLine("postrender: " + m_Renders);
        }
    }

    // On the second camera: its image filter destroys the camera on its third call.
    public class FilterDestroyer : MonoBehaviour
    {
        int m_Calls;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(source, destination);
            if (++m_Calls == 3)
            {
                Console.WriteLine("filter: destroying the camera");
                DestroyImmediate(gameObject);
            }
        }
    }

    // Counts the render manager's OnRenderObject calls; one line for each of the first three.
    public class RenderObjectCounter : MonoBehaviour
    {
        int m_Calls;

        void OnRenderObject()
        {
            if (++m_Calls <= 3)
                Console.WriteLine("renderobject: " + m_Calls + " camera=" + Camera.current.name);
        }
    }
}
