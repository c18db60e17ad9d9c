using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // A centre and half-extents, the engine's native box: internal calls read it by reference.
    // Nothing keeps the extents non-negative when they are set directly.
    public struct Bounds
    {
        private Vector3 m_Center;
        private Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = size * 0.5F;
        }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }

        public Vector3 size
        {
            get { return m_Extents * 2F; }
            set { m_Extents = value * 0.5F; }
        }

        public Vector3 min
        {
            get { return m_Center - m_Extents; }
            set { SetMinMax(value, max); }
        }

        public Vector3 max
        {
            get { return m_Center + m_Extents; }
            set { SetMinMax(min, value); }
        }

        public void SetMinMax(Vector3 min, Vector3 max)
        {
            m_Extents = (max - min) * 0.5F;
            m_Center = min + m_Extents;
        }

        public void Enclose(Vector3 point)
        {
            SetMinMax(Vector3.Min(min, point), Vector3.Max(max, point));
        }

        public void Enclose(Bounds bounds)
        {
            Enclose(bounds.m_Center - bounds.m_Extents);
            Enclose(bounds.m_Center + bounds.m_Extents);
        }

        public void Expand(float amount)
        {
            float a = amount * 0.5F;
            m_Extents = m_Extents + new Vector3(a, a, a);
        }

        public void Expand(Vector3 amount)
        {
            m_Extents = m_Extents + amount * 0.5F;
        }

        // Touching faces intersect; a NaN coordinate fails.
        public bool Intersects(Bounds bounds)
        {
            Vector3 ownMin = min;
            Vector3 ownMax = max;
            Vector3 otherMin = bounds.min;
            Vector3 otherMax = bounds.max;
            return ownMin.x <= otherMax.x && ownMax.x >= otherMin.x && ownMin.y <= otherMax.y &&
                   ownMax.y >= otherMin.y && ownMin.z <= otherMax.z && ownMax.z >= otherMin.z;
        }

        // The faces count as inside.
        public bool Contains(Vector3 point)
        {
            return Internal_Contains(this, point);
        }

        private static bool Internal_Contains(Bounds bounds, Vector3 point)
        {
            return INTERNAL_CALL_Internal_Contains(ref bounds, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds bounds, ref Vector3 point);

        // 0 inside the box.
        public float SqrDistance(Vector3 point)
        {
            return Internal_SqrDistance(this, point);
        }

        private static float Internal_SqrDistance(Bounds bounds, Vector3 point)
        {
            return INTERNAL_CALL_Internal_SqrDistance(ref bounds, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds bounds, ref Vector3 point);

        public bool IntersectRay(Ray ray)
        {
            float distance = 0F;
            return Internal_IntersectRay(ref ray, ref this, out distance);
        }

        // The entry distance along the ray, negative when the origin is inside the box.
        public bool IntersectRay(Ray ray, out float distance)
        {
            return Internal_IntersectRay(ref ray, ref this, out distance);
        }

        private static bool Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance)
        {
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref bounds, out distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds,
                                                                       out float distance);

        // Approximate, through the vectors' ==.
        public static bool operator ==(Bounds lhs, Bounds rhs)
        {
            return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
        }

        public static bool operator !=(Bounds lhs, Bounds rhs)
        {
            return !(lhs == rhs);
        }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override int GetHashCode()
        {
            return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
        }

        public override string ToString()
        {
            return string.Format(kText, new object[] {m_Center, m_Extents});
        }

        public string ToString(string format)
        {
            return string.Format(kText, new object[] {m_Center.ToString(format), m_Extents.ToString(format)});
        }

        private const string kText = "(center {0}, extents {1})";
    }

    // A half-line; the direction is unit length (or zero) whenever it was set through the
    // constructor or the setter.
    public struct Ray
    {
        private Vector3 m_Origin;
        private Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin { get { return m_Origin; } set { m_Origin = value; } }

        public Vector3 direction
        {
            get { return m_Direction; }
            set { m_Direction = value.normalized; }
        }

        public Vector3 PointAt(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return string.Format(kText, new object[] {m_Origin, m_Direction});
        }

        public string ToString(string format)
        {
            return string.Format(kText, new object[] {m_Origin.ToString(format), m_Direction.ToString(format)});
        }

        // Shared with Ray2D.
        internal const string kText = "(origin {0}, direction {1})";
    }

    public struct Ray2D
    {
        private Vector2 m_Origin;
        private Vector2 m_Direction;

        public Ray2D(Vector2 origin, Vector2 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector2 origin { get { return m_Origin; } set { m_Origin = value; } }

        public Vector2 direction
        {
            get { return m_Direction; }
            set { m_Direction = value.normalized; }
        }

        public Vector2 PointAt(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return string.Format(Ray.kText, new object[] {m_Origin, m_Direction});
        }

        public string ToString(string format)
        {
            return string.Format(Ray.kText, new object[] {m_Origin.ToString(format), m_Direction.ToString(format)});
        }
    }
}
