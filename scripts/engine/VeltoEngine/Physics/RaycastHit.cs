using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One hit of a 3D ray or sweep: the same layout as the engine's hit record. A record whose
    // collider is null holds no hit. The engine writes the fields before the collider in place and
    // stores the collider through the runtime's write barrier.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private int m_FaceID;
        private float m_Distance;
        private Vector2 m_UV;
        private Collider m_Collider;

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public int faceIndex { get { return m_FaceID; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        // The weights of the hit triangle's three corners: the stored pair names the second and
        // third; the first is what remains.
        public Vector3 barycentricWeights
        {
            get { return new Vector3(1.0F - (m_UV.x + m_UV.y), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.x, value.y); }
        }

        public Collider collider { get { return m_Collider; } }

        public Rigidbody rigidbody
        {
            get { return collider != null ? collider.attachedRigidbody : null; }
        }

        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (collider != null)
                    return collider.transform;
                return null;
            }
        }

        public Vector2 hitTexCoord
        {
            get { return CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 0); }
        }

        public Vector2 hitTexCoord2
        {
            get { return CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 1); }
        }

        public Vector2 hitTexCoord1
        {
            get { return CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 1); }
        }

        // Channel 1 placed in the collider's renderer's lightmap; the collider must not be null.
        public Vector2 hitLightmapCoord
        {
            get
            {
                Vector2 coord = CalculateRaycastTexCoord(collider, m_UV, m_Point, m_FaceID, 1);
                Renderer renderer = collider.GetComponent<Renderer>();
                if (renderer != null)
                {
                    Vector4 tilingOffset = renderer.lightmapTilingOffset;
                    coord = new Vector2(coord.x * tilingOffset.x + tilingOffset.z,
                                        coord.y * tilingOffset.y + tilingOffset.w);
                }
                return coord;
            }
        }

        private static Vector2 CalculateRaycastTexCoord(Collider collider, Vector2 uv, Vector3 point, int face,
                                                        int index)
        {
            Vector2 value;
            INTERNAL_CALL_CalculateRaycastTexCoord(out value, collider, ref uv, ref point, face, index);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_CalculateRaycastTexCoord(out Vector2 value, Collider collider,
                                                                          ref Vector2 uv, ref Vector3 point,
                                                                          int face, int index);
    }
}
