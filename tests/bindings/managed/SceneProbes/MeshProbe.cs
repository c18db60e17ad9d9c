using System;
using VeltoEngine;

namespace SceneProbes
{
    // The mesh scene's script: a quad built from script arrays on a MeshFilter and MeshRenderer in
    // the left half of the view, and a copy queued with Graphics.DrawMesh every frame in the right
    // half. Each line is "mesh: <frame> <what>".
    public class MeshProbe : MonoBehaviour
    {
        const string FlatShader = "Shader \"Test/Flat\" {\n" +
                                  "Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
                                  "SubShader { Pass { ZWrite Off Cull Off Color [_Color] } }\n" +
                                  "}";

        Mesh m_Quad;
        Material m_Queued;

        static void Say(string text)
        {
            Console.WriteLine("mesh: " + Time.frameCount + " " + text);
        }

        void Start()
        {
            m_Quad = new Mesh();
            m_Quad.name = "Quad";
            m_Quad.vertices = new Vector3[] {new Vector3(-0.5F, -0.5F, 0F), new Vector3(0.5F, -0.5F, 0F),
                                             new Vector3(0.5F, 0.5F, 0F), new Vector3(-0.5F, 0.5F, 0F)};
            m_Quad.uv = new Vector2[] {new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F), new Vector2(0F, 1F)};
            m_Quad.colors32 = new Color32[] {new Color32(255, 255, 255, 255), new Color32(255, 255, 255, 255),
                                             new Color32(255, 255, 255, 255), new Color32(255, 255, 255, 255)};
            m_Quad.triangles = new int[] {0, 1, 2, 0, 2, 3};
            m_Quad.RecalculateBounds();
            Say("quad " + m_Quad.vertexCount + " " + m_Quad.subMeshCount);

            GameObject shown = new GameObject("Shown");
            shown.transform.position = new Vector3(-0.5F, 0F, 5F);
            MeshFilter filter = shown.AddComponentOfType<MeshFilter>();
            filter.sharedMesh = m_Quad;
            MeshRenderer renderer = shown.AddComponentOfType<MeshRenderer>();
            Material red = new Material(FlatShader);
            red.name = "Red";
            red.color = new Color(1F, 0F, 0F, 1F);
            renderer.sharedMaterial = red;
            renderer.sortingOrder = 40000;
            Say("renderer " + renderer.material.name + " order " + renderer.sortingOrder);

            // A renderer without materials gets its own instance of the default material in one slot.
            MeshRenderer bare = new GameObject("Bare").AddComponentOfType<MeshRenderer>();
            Material made = bare.material;
            Say("default " + bare.sharedMaterials.Length + " " + (made == bare.material) + " " +
                (made.name == bare.sharedMaterial.name) + " " + made.name.EndsWith(" (Instance)"));

            m_Queued = new Material(FlatShader);
            m_Queued.name = "Green";
            m_Queued.color = new Color(0F, 1F, 0F, 1F);
        }

        void Update()
        {
            Graphics.DrawMesh(m_Quad, new Vector3(0.5F, 0F, 5F), Quaternion.identity, m_Queued, 0);
        }
    }
}
