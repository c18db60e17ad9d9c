namespace VeltoEngine
{
    // Four singles: shader parameters, tangents, matrix rows and columns, and the form in which
    // colours are compared and hashed.
    public struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public Vector4(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = 0F;
        }

        public Vector4(float x, float y)
        {
            this.x = x;
            this.y = y;
            this.z = 0F;
            this.w = 0F;
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    case 3: return w;
                    default: throw MathBits.BadComponentIndex();
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    case 3: w = value; break;
                    default: throw MathBits.BadComponentIndex();
                }
            }
        }

        public void Set(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public static Vector4 Lerp(Vector4 from, Vector4 to, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector4(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                               from.z + (to.z - from.z) * t, from.w + (to.w - from.w) * t);
        }

        // Lands on target itself once it is within reach.
        public static Vector4 StepTowards(Vector4 current, Vector4 target, float maxDistanceDelta)
        {
            Vector4 a = target - current;
            float m = Length(a);
            if (m <= maxDistanceDelta || m == 0F)
                return target;
            return current + a / m * maxDistanceDelta;
        }

        public static Vector4 Scale(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
        }

        public void Scale(Vector4 scale)
        {
            x = x * scale.x;
            y = y * scale.y;
            z = z * scale.z;
            w = w * scale.w;
        }

        // Lengths up to 1e-5, and NaN, give zero.
        public static Vector4 Normalize(Vector4 a)
        {
            float m = Length(a);
            if (m > 1E-05F)
                return a / m;
            return zero;
        }

        public void Normalize()
        {
            this = Normalize(this);
        }

        public Vector4 normalized { get { return Normalize(this); } }

        public static float Dot(Vector4 a, Vector4 b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }

        // No guard: onto a zero vector the components become NaN.
        public static Vector4 Project(Vector4 a, Vector4 b)
        {
            return b * Dot(a, b) / Dot(b, b);
        }

        public static float Distance(Vector4 a, Vector4 b)
        {
            return Length(a - b);
        }

        public static float Length(Vector4 a)
        {
            return Mathf.Sqrt(Dot(a, a));
        }

        public float length { get { return Mathf.Sqrt(Dot(this, this)); } }

        public static float LengthSquared(Vector4 a)
        {
            return Dot(a, a);
        }

        public float LengthSquared()
        {
            return Dot(this, this);
        }

        public float lengthSquared { get { return Dot(this, this); } }

        public static Vector4 Min(Vector4 a, Vector4 b)
        {
            return new Vector4(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z), Mathf.Min(a.w, b.w));
        }

        public static Vector4 Max(Vector4 a, Vector4 b)
        {
            return new Vector4(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z), Mathf.Max(a.w, b.w));
        }

        public static Vector4 zero { get { return new Vector4(0F, 0F, 0F, 0F); } }
        public static Vector4 one { get { return new Vector4(1F, 1F, 1F, 1F); } }

        public static Vector4 operator +(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
        }

        public static Vector4 operator -(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
        }

        public static Vector4 operator -(Vector4 a)
        {
            return new Vector4(-a.x, -a.y, -a.z, -a.w);
        }

        public static Vector4 operator *(Vector4 a, float d)
        {
            return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
        }

        public static Vector4 operator *(float d, Vector4 a)
        {
            return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
        }

        public static Vector4 operator /(Vector4 a, float d)
        {
            return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d);
        }

        // Approximate; with a NaN component neither == nor != holds.
        public static bool operator ==(Vector4 lhs, Vector4 rhs)
        {
            return LengthSquared(lhs - rhs) < 9.99999944E-11F;
        }

        public static bool operator !=(Vector4 lhs, Vector4 rhs)
        {
            return LengthSquared(lhs - rhs) >= 9.99999944E-11F;
        }

        public static implicit operator Vector4(Vector3 v)
        {
            return new Vector4(v.x, v.y, v.z, 0F);
        }

        public static implicit operator Vector3(Vector4 v)
        {
            return new Vector3(v.x, v.y, v.z);
        }

        public static implicit operator Vector4(Vector2 v)
        {
            return new Vector4(v.x, v.y, 0F, 0F);
        }

        public static implicit operator Vector2(Vector4 v)
        {
            return new Vector2(v.x, v.y);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return MathBits.SameSingle(x, v.x) && MathBits.SameSingle(y, v.y) && MathBits.SameSingle(z, v.z) &&
                   MathBits.SameSingle(w, v.w);
        }

        public override int GetHashCode()
        {
            return MathBits.Bits(x) ^ (MathBits.Bits(y) << 2) ^ (MathBits.Bits(z) >> 2) ^ (MathBits.Bits(w) >> 1);
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] {x, y, z, w});
        }

        public string ToString(string format)
        {
            return string.Format("({0}, {1}, {2}, {3})", new object[] {x.ToString(format), y.ToString(format),
                                                                       z.ToString(format), w.ToString(format)});
        }
    }

    // The points p with Dot(normal, p) + distance = 0. Keeps the runtime's value-type equality, hash
    // and text.
    public struct Plane
    {
        private Vector3 m_Normal;
        private float m_Distance;

        // The distance takes inNormal as passed in, not the normalised vector.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        public void SetNormalAndPoint(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(inNormal, inPoint);
        }

        public void SetFromPoints(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public float SignedDistance(Vector3 p)
        {
            return Vector3.Dot(m_Normal, p) + m_Distance;
        }

        public bool IsOnPositiveSide(Vector3 p)
        {
            return Vector3.Dot(m_Normal, p) + m_Distance > 0F;
        }

        // Points on the plane count with the negative side; a NaN distance gives false.
        public bool OnSameSide(Vector3 p1, Vector3 p2)
        {
            float d1 = SignedDistance(p1);
            float d2 = SignedDistance(p2);
            return (d1 > 0F && d2 > 0F) || (d1 <= 0F && d2 <= 0F);
        }

        // A plane behind the origin still writes its negative distance but answers false.
        public bool IntersectRay(Ray ray, out float enter)
        {
            float a = Vector3.Dot(ray.direction, m_Normal);
            float b = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.NearlyEqual(a, 0F))
            {
                enter = 0F;
                return false;
            }
            enter = b / a;
            return enter > 0F;
        }
    }
}
