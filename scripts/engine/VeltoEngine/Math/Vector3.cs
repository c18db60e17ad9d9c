using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Three singles, the engine's native vector: internal calls take it by reference and return it
    // by value.
    public struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public Vector3(float x, float y)
        {
            this.x = x;
            this.y = y;
            this.z = 0F;
        }

        public void Set(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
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
                    default: throw MathBits.BadComponentIndex();
                }
            }
        }

        public static Vector3 zero { get { return new Vector3(0F, 0F, 0F); } }
        public static Vector3 one { get { return new Vector3(1F, 1F, 1F); } }
        public static Vector3 forward { get { return new Vector3(0F, 0F, 1F); } }
        public static Vector3 back { get { return new Vector3(0F, 0F, -1F); } }
        public static Vector3 up { get { return new Vector3(0F, 1F, 0F); } }
        public static Vector3 down { get { return new Vector3(0F, -1F, 0F); } }
        public static Vector3 left { get { return new Vector3(-1F, 0F, 0F); } }
        public static Vector3 right { get { return new Vector3(1F, 0F, 0F); } }
        public static Vector3 forwardAxis { get { return new Vector3(0F, 0F, 1F); } }

        public static Vector3 Lerp(Vector3 a, Vector3 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }

        public static Vector3 Slerp(Vector3 a, Vector3 b, float t)
        {
            return INTERNAL_CALL_Slerp(ref a, ref b, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 a, ref Vector3 b, float t);

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent)
        {
            Internal_OrthoNormalize2(ref normal, ref tangent);
        }

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal)
        {
            Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        }

        private static void Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b)
        {
            INTERNAL_CALL_Internal_OrthoNormalize2(ref a, ref b);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);

        private static void Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c)
        {
            INTERNAL_CALL_Internal_OrthoNormalize3(ref a, ref b, ref c);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b,
                                                                          ref Vector3 c);

        // Lands on target itself once it is within reach.
        public static Vector3 StepTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
        {
            Vector3 d = target - current;
            float m = d.length;
            if (maxDistanceDelta >= m || m == 0F)
                return target;
            return current + d / m * maxDistanceDelta;
        }

        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                            float maxMagnitudeDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target,
                                                                  float maxRadiansDelta, float maxMagnitudeDelta);

        // The short forms follow over this frame's time step.
        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime,
                                          float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        // A critically damped follow; an overshoot lands on the target with zero velocity.
        public static Vector3 DampTowards(Vector3 current, Vector3 target, ref Vector3 velocity, float smoothTime,
                                          float maxSpeed, float deltaTime)
        {
            smoothTime = Mathf.Max(0.0001F, smoothTime);
            float omega = 2F / smoothTime;
            float k = omega * deltaTime;
            float e = 1F / (1F + k + 0.48F * k * k + 0.235F * k * k * k);
            Vector3 change = current - target;
            Vector3 originalTarget = target;
            change = ClampLength(change, maxSpeed * smoothTime);
            target = current - change;
            Vector3 temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * e;
            Vector3 output = target + (change + temp) * e;
            if (Dot(originalTarget - current, output - originalTarget) > 0F)
            {
                output = originalTarget;
                velocity = (output - originalTarget) / deltaTime;
            }
            return output;
        }

        public static Vector3 Scale(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
        }

        public void Scale(Vector3 scale)
        {
            x = x * scale.x;
            y = y * scale.y;
            z = z * scale.z;
        }

        public static Vector3 Cross(Vector3 lhs, Vector3 rhs)
        {
            return new Vector3(lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z,
                               lhs.x * rhs.y - lhs.y * rhs.x);
        }

        // The normal is not normalised first.
        public static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal)
        {
            return (-2F * Dot(inNormal, inDirection)) * inNormal + inDirection;
        }

        // Lengths up to 1e-5, and NaN, give zero.
        public static Vector3 Normalize(Vector3 value)
        {
            float m = Length(value);
            if (m > 1E-05F)
                return value / m;
            return zero;
        }

        public void Normalize()
        {
            this = Normalize(this);
        }

        public Vector3 normalized { get { return Normalize(this); } }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z;
        }

        // Zero onto a normal whose squared length is below the smallest normal single.
        public static Vector3 Project(Vector3 vector, Vector3 onNormal)
        {
            float s = Dot(onNormal, onNormal);
            if (s < 1.17549435E-38F)
                return zero;
            return onNormal * Dot(vector, onNormal) / s;
        }

        public static Vector3 ProjectOntoPlane(Vector3 vector, Vector3 planeNormal)
        {
            return vector - Project(vector, planeNormal);
        }

        public static Vector3 RemoveComponent(Vector3 direction, Vector3 vector)
        {
            return vector - Project(vector, direction);
        }

        // Degrees in [0, 180]; a zero vector is at 90 to everything.
        public static float Angle(Vector3 from, Vector3 to)
        {
            float c = Mathf.Clamp(Dot(from.normalized, to.normalized), -1F, 1F);
            return Mathf.Acos(c) * 57.29578F;
        }

        public static float AngleRadians(Vector3 from, Vector3 to)
        {
            float c = Mathf.Clamp(Dot(from.normalized, to.normalized), -1F, 1F);
            return Mathf.Acos(c);
        }

        public static float Distance(Vector3 a, Vector3 b)
        {
            Vector3 d = a - b;
            return Mathf.Sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        }

        public static Vector3 ClampLength(Vector3 vector, float maxLength)
        {
            if (vector.lengthSquared > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        public static float Length(Vector3 a)
        {
            return Mathf.Sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        }

        public float length { get { return Mathf.Sqrt(x * x + y * y + z * z); } }

        public static float LengthSquared(Vector3 a)
        {
            return a.x * a.x + a.y * a.y + a.z * a.z;
        }

        public float lengthSquared { get { return x * x + y * y + z * z; } }

        public static Vector3 Min(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Min(a.z, b.z));
        }

        public static Vector3 Max(Vector3 a, Vector3 b)
        {
            return new Vector3(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y), Mathf.Max(a.z, b.z));
        }

        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        // Approximate; with a NaN component neither == nor != holds.
        public static bool operator ==(Vector3 lhs, Vector3 rhs)
        {
            return LengthSquared(lhs - rhs) < 9.99999944E-11F;
        }

        public static bool operator !=(Vector3 lhs, Vector3 rhs)
        {
            return LengthSquared(lhs - rhs) >= 9.99999944E-11F;
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return MathBits.SameSingle(x, v.x) && MathBits.SameSingle(y, v.y) && MathBits.SameSingle(z, v.z);
        }

        public override int GetHashCode()
        {
            return MathBits.Bits(x) ^ (MathBits.Bits(y) << 2) ^ (MathBits.Bits(z) >> 2);
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1}, {2:F1})", new object[] {x, y, z});
        }

        public string ToString(string format)
        {
            return string.Format("({0}, {1}, {2})",
                                 new object[] {x.ToString(format), y.ToString(format), z.ToString(format)});
        }
    }
}
