using System;
using VeltoEngine;

namespace SceneProbes
{
    // Makes its object a carving obstacle at (10, 0, 10), moves it to (15, 0, 10) in frame 4 and
    // switches carving off in frame 7; two frames after each change it prints the mesh's area and
    // whether the two places are on the mesh.
    public class CarveProbe : MonoBehaviour
    {
        NavMeshObstacle m_Obstacle;
        int m_Frame;

        static float Area(NavMeshTriangles triangles)
        {
            float area = 0.0F;
            for (int i = 0; i + 2 < triangles.indices.Length; i += 3)
            {
                Vector3 a = triangles.vertices[triangles.indices[i]];
                Vector3 b = triangles.vertices[triangles.indices[i + 1]];
                Vector3 c = triangles.vertices[triangles.indices[i + 2]];
                float twice = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
                area += twice < 0.0F ? -twice * 0.5F : twice * 0.5F;
            }
            return area;
        }

        static bool OnMesh(Vector3 point)
        {
            NavMeshHit hit;
            return NavMesh.SamplePosition(point, out hit, 0.1F, -1);
        }

        void Start()
        {
            m_Obstacle = gameObject.AddComponentOfType<NavMeshObstacle>();
            m_Obstacle.carving = true;
        }

        void Update()
        {
            ++m_Frame;
            if (m_Frame == 4)
                transform.position = new Vector3(15, 0, 10);
            if (m_Frame == 7)
                m_Obstacle.carving = false;
            if (m_Frame != 3 && m_Frame != 6 && m_Frame != 9)
                return;
            Console.WriteLine("probe: carve " + m_Frame + " " + Area(NavMesh.GetTriangulation()).ToString("F2") + " " +
                              OnMesh(new Vector3(10, 0, 10)) + " " + OnMesh(new Vector3(15, 0, 10)));
        }
    }
}
