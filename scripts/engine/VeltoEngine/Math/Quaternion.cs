using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // x, y, z the vector part, w the scalar part: the engine's native quaternion. Nothing here
    // normalises a stored value.
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public void Set(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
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
                    default: throw BadIndex();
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
                    default: throw BadIndex();
                }
            }
        }

        private static System.IndexOutOfRangeException BadIndex()
        {
            return new System.IndexOutOfRangeException("Quaternion index must be 0 to 3.");
        }

        public static Quaternion identity
        {
            get { return new Quaternion(0F, 0F, 0F, 1F); }
        }

        public static float Dot(Quaternion a, Quaternion b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        }

        // Degrees.
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
            angle = angle * 57.29578F;
        }

        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection,
                                                                      ref Vector3 toDirection);

        public void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            this = FromToRotation(fromDirection, toDirection);
        }

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        public static Quaternion LookRotation(Vector3 forward)
        {
            Vector3 upwards = Vector3.up;
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        public void SetLookRotation(Vector3 view, Vector3 up)
        {
            this = LookRotation(view, up);
        }

        public void SetLookRotation(Vector3 view)
        {
            this = LookRotation(view, Vector3.up);
        }

        public static Quaternion Slerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        public static Quaternion Lerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Lerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);

        public static Quaternion UnclampedSlerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to,
                                                                      float t);

        // t is not clamped below, so a negative maxDegreesDelta turns away from to.
        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float a = Angle(from, to);
            if (a == 0F)
                return to;
            float t = Mathf.Min(1F, maxDegreesDelta / a);
            return UnclampedSlerp(from, to, t);
        }

        // The conjugate: the exact inverse only of a unit quaternion.
        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        // Degrees in [0, 180]; q and -q are at angle 0.
        public static float Angle(Quaternion a, Quaternion b)
        {
            float d = Mathf.Abs(Dot(a, b));
            float c = Mathf.Min(d, 1F);
            return Mathf.Acos(c) * 2F * 57.29578F;
        }

        public Vector3 eulerAngles
        {
            get { return Internal_ToEulerRad(this) * 57.29578F; }
            set { this = Internal_FromEulerRad(value * 0.0174532924F); }
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * 0.0174532924F);
        }

        public static Quaternion Euler(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * 0.0174532924F);
        }

        private static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_ToEulerRad(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        private static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            return INTERNAL_CALL_Internal_FromEulerRad(ref euler);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        private static void Internal_ToAxisAngleRad(Quaternion q, out Vector3 axis, out float angle)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref q, out axis, out angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis,
                                                                         out float angle);

        // Radians.
        public static Quaternion AxisAngle(Vector3 axis, float angle)
        {
            return INTERNAL_CALL_AxisAngle(ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);

        // The radian forms: the same internal calls without the degree factors.
        public static Quaternion EulerRadians(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public static Quaternion EulerRadians(Vector3 euler)
        {
            return Internal_FromEulerRad(euler);
        }

        public static Quaternion FromEulerRadians(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public static Quaternion FromEulerRadians(Vector3 euler)
        {
            return Internal_FromEulerRad(euler);
        }

        public void SetEulerRadians(float x, float y, float z)
        {
            this = Internal_FromEulerRad(new Vector3(x, y, z));
        }

        public void SetEulerRadians(Vector3 euler)
        {
            this = Internal_FromEulerRad(euler);
        }

        public void SetFromEulerRadians(float x, float y, float z)
        {
            SetEulerRadians(new Vector3(x, y, z));
        }

        public void SetFromEulerRadians(Vector3 euler)
        {
            this = Internal_FromEulerRad(euler);
        }

        public Vector3 ToEulerRadians()
        {
            return Internal_ToEulerRad(this);
        }

        public Vector3 GetEulerRadians()
        {
            return Internal_ToEulerRad(this);
        }

        public static Vector3 ToEulerRadians(Quaternion rotation)
        {
            return Internal_ToEulerRad(rotation);
        }

        public void ToAxisAngleRadians(out Vector3 axis, out float angle)
        {
            Internal_ToAxisAngleRad(this, out axis, out angle);
        }

        public void SetAxisAngle(Vector3 axis, float angle)
        {
            this = AxisAngle(axis, angle);
        }

        // Hamilton product: lhs applied after rhs.
        public static Quaternion operator *(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                                  lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                                  lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                                  lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
        }

        // Not normalised first: a non-unit quaternion does not give a pure rotation.
        public static Vector3 operator *(Quaternion rotation, Vector3 point)
        {
            float x2 = rotation.x * 2F;
            float y2 = rotation.y * 2F;
            float z2 = rotation.z * 2F;
            float xx = rotation.x * x2;
            float yy = rotation.y * y2;
            float zz = rotation.z * z2;
            float xy = rotation.x * y2;
            float xz = rotation.x * z2;
            float yz = rotation.y * z2;
            float wx = rotation.w * x2;
            float wy = rotation.w * y2;
            float wz = rotation.w * z2;
            return new Vector3((1F - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                               (xy + wz) * point.x + (1F - (xx + zz)) * point.y + (yz - wx) * point.z,
                               (xz - wy) * point.x + (yz + wx) * point.y + (1F - (xx + yy)) * point.z);
        }

        // No absolute value: q and -q, the same rotation, compare unequal.
        public static bool operator ==(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) > 0.999999F;
        }

        public static bool operator !=(Quaternion lhs, Quaternion rhs)
        {
            return Dot(lhs, rhs) <= 0.999999F;
        }

        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return MathBits.SameSingle(x, q.x) && MathBits.SameSingle(y, q.y) && MathBits.SameSingle(z, q.z) &&
                   MathBits.SameSingle(w, q.w);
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
}
