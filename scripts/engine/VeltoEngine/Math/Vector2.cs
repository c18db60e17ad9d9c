namespace VeltoEngine
{
    // Two singles, blittable: arrays of it go to native code as raw memory.
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public void Set(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    default: throw BadIndex();
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    default: throw BadIndex();
                }
            }
        }

        private static System.IndexOutOfRangeException BadIndex()
        {
            return new System.IndexOutOfRangeException("Vector2 index must be 0 or 1.");
        }

        public static Vector2 zero { get { return new Vector2(0F, 0F); } }
        public static Vector2 one { get { return new Vector2(1F, 1F); } }
        public static Vector2 up { get { return new Vector2(0F, 1F); } }
        public static Vector2 right { get { return new Vector2(1F, 0F); } }

        public static Vector2 Lerp(Vector2 a, Vector2 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }

        // Lands on target itself once it is within reach.
        public static Vector2 StepTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
        {
            Vector2 d = target - current;
            float m = d.length;
            if (maxDistanceDelta >= m || m == 0F)
                return target;
            return current + d / m * maxDistanceDelta;
        }

        public static Vector2 Scale(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x * b.x, a.y * b.y);
        }

        public void Scale(Vector2 scale)
        {
            x = x * scale.x;
            y = y * scale.y;
        }

        // Lengths up to 1e-5, and NaN, give zero.
        public void Normalize()
        {
            float m = length;
            if (m > 1E-05F)
            {
                x = x / m;
                y = y / m;
            }
            else
            {
                x = 0F;
                y = 0F;
            }
        }

        public Vector2 normalized
        {
            get
            {
                Vector2 copy = new Vector2(x, y);
                copy.Normalize();
                return copy;
            }
        }

        public static float Dot(Vector2 a, Vector2 b)
        {
            return a.x * b.x + a.y * b.y;
        }

        public float length { get { return Mathf.Sqrt(x * x + y * y); } }
        public float lengthSquared { get { return x * x + y * y; } }

        public float LengthSquared()
        {
            return x * x + y * y;
        }

        public static float LengthSquared(Vector2 a)
        {
            return a.x * a.x + a.y * a.y;
        }

        // Degrees in [0, 180]; a zero vector is at 90 to everything.
        public static float Angle(Vector2 from, Vector2 to)
        {
            float c = Mathf.Clamp(Dot(from.normalized, to.normalized), -1F, 1F);
            return Mathf.Acos(c) * 57.29578F;
        }

        public static float Distance(Vector2 a, Vector2 b)
        {
            return (a - b).length;
        }

        public static Vector2 ClampLength(Vector2 vector, float maxLength)
        {
            if (vector.lengthSquared > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        public static Vector2 Min(Vector2 a, Vector2 b)
        {
            return new Vector2(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y));
        }

        public static Vector2 Max(Vector2 a, Vector2 b)
        {
            return new Vector2(Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y));
        }

        // The short forms follow over this frame's time step.
        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime,
                                          float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        // A critically damped follow; an overshoot lands on the target with zero velocity.
        public static Vector2 DampTowards(Vector2 current, Vector2 target, ref Vector2 velocity, float smoothTime,
                                          float maxSpeed, float deltaTime)
        {
            smoothTime = Mathf.Max(0.0001F, smoothTime);
            float omega = 2F / smoothTime;
            float k = omega * deltaTime;
            float e = 1F / (1F + k + 0.48F * k * k + 0.235F * k * k * k);
            Vector2 change = current - target;
            Vector2 originalTarget = target;
            change = ClampLength(change, maxSpeed * smoothTime);
            target = current - change;
            Vector2 temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * e;
            Vector2 output = target + (change + temp) * e;
            if (Dot(originalTarget - current, output - originalTarget) > 0F)
            {
                output = originalTarget;
                velocity = (output - originalTarget) / deltaTime;
            }
            return output;
        }

        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        // Approximate; with a NaN component neither == nor != holds.
        public static bool operator ==(Vector2 lhs, Vector2 rhs)
        {
            return LengthSquared(lhs - rhs) < 9.99999944E-11F;
        }

        public static bool operator !=(Vector2 lhs, Vector2 rhs)
        {
            return LengthSquared(lhs - rhs) >= 9.99999944E-11F;
        }

        public static implicit operator Vector2(Vector3 v)
        {
            return new Vector2(v.x, v.y);
        }

        public static implicit operator Vector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0F);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return MathBits.SameSingle(x, v.x) && MathBits.SameSingle(y, v.y);
        }

        public override int GetHashCode()
        {
            return MathBits.Bits(x) ^ (MathBits.Bits(y) << 2);
        }

        public override string ToString()
        {
            return string.Format("({0:F1}, {1:F1})", new object[] {x, y});
        }

        public string ToString(string format)
        {
            return string.Format("({0}, {1})", new object[] {x.ToString(format), y.ToString(format)});
        }
    }
}
