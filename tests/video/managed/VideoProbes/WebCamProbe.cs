using System;
using VeltoEngine;

namespace VideoProbes
{
    // The webcam scene's script: the first camera's picture on a quad that fills the view. Each
    // line is "cam: <frame> <what>".
    public class WebCamProbe : MonoBehaviour
    {
        const string TexturedShader = "Shader \"Test/Textured\" {\n" +
                                      "Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
                                      "SubShader { Pass { ZWrite Off Cull Off SetTexture [_MainTex] { combine texture } } }\n" +
                                      "}";

        WebCamTexture m_Camera;
        bool m_SawFrame;

        static void Say(string text)
        {
            Console.WriteLine("cam: " + Time.frameCount + " " + text);
        }

        void Start()
        {
            WebCamDevice[] devices = WebCamTexture.devices;
            string names = "";
            foreach (WebCamDevice device in devices)
                names += " " + device.name + "/" + device.isFrontFacing;
            Say("devices " + devices.Length + names);

            m_Camera = new WebCamTexture(640, 480, 30);
            Say("device " + m_Camera.deviceName + " " + m_Camera.requestedWidth + "x" + m_Camera.requestedHeight +
                " " + m_Camera.requestedFPS);
            m_Camera.Play();
            Say("playing " + m_Camera.isPlaying + " readable " + m_Camera.isReadable);

            Mesh quad = new Mesh();
            quad.vertices = new Vector3[] {new Vector3(-1F, -1F, 0F), new Vector3(1F, -1F, 0F), new Vector3(1F, 1F, 0F),
                                           new Vector3(-1F, 1F, 0F)};
            quad.uv = new Vector2[] {new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F), new Vector2(0F, 1F)};
            quad.triangles = new int[] {0, 1, 2, 0, 2, 3};
            quad.RecalculateBounds();
            GameObject shown = new GameObject("Screen");
            shown.transform.position = new Vector3(0F, 0F, 5F);
            shown.AddComponentOfType<MeshFilter>().sharedMesh = quad;
            Material material = new Material(TexturedShader);
            material.mainTexture = m_Camera;
            shown.AddComponentOfType<MeshRenderer>().sharedMaterial = material;
        }

        void Update()
        {
            if (m_SawFrame || !m_Camera.didUpdateThisFrame)
                return;
            m_SawFrame = true;
            Color32[] pixels = m_Camera.GetPixels32();
            // Row 0 is the picture's bottom; the bars fill the top seven eighths.
            Color32 top = pixels[(480 - 1) * 640 + 40];
            Say("frame " + pixels.Length + " top-left " + top.r + "," + top.g + "," + top.b + " angle " +
                m_Camera.videoRotationAngle);
        }
    }
}
