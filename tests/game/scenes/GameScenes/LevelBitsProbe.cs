using System;
using VeltoEngine;

namespace GameScenes
{
    // One object the camera's far view has passed and one ahead of it, each with an offscreen
    // deactivator, and a mirrored orthographic camera over a picture red on the left, green on the right.
    public class LevelBitsProbe : MonoBehaviour
    {
        private GameObject m_Passed;
        private GameObject m_Ahead;
        private int m_Frame;

        private static void Say(string text)
        {
            Console.WriteLine("level bits: " + text);
        }

        private static void Half(Material material, float left, Color colour)
        {
            GameObject half = new GameObject("Half");
            Mesh mesh = new Mesh();
            mesh.vertices = new[] { new Vector3(left, -1F, 0F), new Vector3(left + 1F, -1F, 0F),
                                    new Vector3(left + 1F, 1F, 0F), new Vector3(left, 1F, 0F) };
            mesh.colors = new[] { colour, colour, colour, colour };
            mesh.uv = new Vector2[4];
            mesh.triangles = new[] { 0, 2, 1, 0, 3, 2 };
            half.AddComponentOfType<MeshFilter>().sharedMesh = mesh;
            half.AddComponentOfType<MeshRenderer>().sharedMaterial = material;
        }

        private void Start()
        {
            new GameObject("Game camera").AddComponentOfType<GameCamera>();
            m_Passed = new GameObject("Passed");
            m_Passed.transform.position = new Vector3(-50F, 0F, 0F);
            m_Passed.AddComponentOfType<OffscreenDeactivator>();
            m_Ahead = new GameObject("Ahead");
            m_Ahead.transform.position = new Vector3(5F, 0F, 0F);
            m_Ahead.AddComponentOfType<OffscreenDeactivator>();

            Material flat = new Material(Shader.Find("Sprites/Default"));
            Half(flat, -1F, new Color(1F, 0F, 0F, 1F));
            Half(flat, 0F, new Color(0F, 1F, 0F, 1F));
            GameObject viewer = new GameObject("Mirror camera");
            viewer.tag = "MainCamera";
            viewer.transform.position = new Vector3(0F, 0F, -5F);
            Camera view = viewer.AddComponentOfType<Camera>();
            view.orthographic = true;
            view.orthographicSize = 1F;
            view.backgroundColor = new Color(0F, 0F, 1F, 1F);
            viewer.AddComponentOfType<MirrorCamera>();
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 235 || m_Frame == 245)
                Say("frame " + m_Frame + ": passed active " + m_Passed.activeSelf + ", ahead active " + m_Ahead.activeSelf);
        }
    }
}
