using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One hit of a 2D cast. All zero, with a null collider, is a miss. The engine writes the
    // fields before the collider in place and stores the collider through the runtime's write
    // barrier.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit2D
    {
        private Vector2 m_Centroid;
        private Vector2 m_Point;
        private Vector2 m_Normal;
        private float m_Distance;
        private float m_Fraction;
        private Collider2D m_Collider;

        public Vector2 castCenter { get { return m_Centroid; } set { m_Centroid = value; } }
        public Vector2 point { get { return m_Point; } set { m_Point = value; } }
        public Vector2 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public float fraction { get { return m_Fraction; } set { m_Fraction = value; } }
        public Collider2D collider { get { return m_Collider; } }

        public Rigidbody2D rigidbody
        {
            get { return collider != null ? collider.attachedRigidbody : null; }
        }

        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                if (collider != null)
                    return collider.transform;
                return null;
            }
        }

        // Nearer hits first, misses last. Two misses are equal, so that sorting a partly filled
        // NonAlloc buffer stays consistent.
        public int CompareTo(RaycastHit2D other)
        {
            if (collider == null)
                return other.collider == null ? 0 : 1;
            if (other.collider == null)
                return -1;
            return fraction.CompareTo(other.fraction);
        }

        public static implicit operator bool(RaycastHit2D hit)
        {
            return hit.collider != null;
        }
    }
}
