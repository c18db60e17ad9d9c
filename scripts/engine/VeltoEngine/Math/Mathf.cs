using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Scalar math on singles. Each formula is one expression (evaluated in double, rounded once where
    // it is stored, passed or returned); Min, Max, Abs, the conversions to int and their NaN and
    // saturation rules are written out instead of taken from System.Math.
    public struct Mathf
    {
        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Tan(float f) { return (float)Math.Tan(f); }
        public static float Asin(float f) { return (float)Math.Asin(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Atan(float f) { return (float)Math.Atan(f); }
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }

        // -0 and NaN come back unchanged.
        public static float Abs(float f)
        {
            return f < 0F ? -f : f;
        }

        public static int Abs(int value)
        {
            if (value == int.MinValue)
                throw new OverflowException("The magnitude of the most negative int32 is not representable.");
            return value < 0 ? -value : value;
        }

        // A NaN in either place makes the test false, so the second argument wins.
        public static float Min(float a, float b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }

        public static float Min(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0F;
            float result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        public static int Min(params int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] < result)
                    result = values[i];
            }
            return result;
        }

        public static float Max(params float[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0F;
            float result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > result)
                    result = values[i];
            }
            return result;
        }

        public static int Max(params int[] values)
        {
            int length = values.Length;
            if (length == 0)
                return 0;
            int result = values[0];
            for (int i = 1; i < length; i++)
            {
                if (values[i] > result)
                    result = values[i];
            }
            return result;
        }

        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }
        public static float Exp(float power) { return (float)Math.Exp(power); }
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }
        public static float Log(float f) { return (float)Math.Log(f); }
        public static float Log10(float f) { return (float)Math.Log10(f); }

        public static float Ceil(float f) { return (float)Math.Ceiling(f); }
        public static float Floor(float f) { return (float)Math.Floor(f); }
        // Half to even.
        public static float Round(float f) { return (float)Math.Round(f); }

        public static int CeilToInt(float f) { return SaturateToInt(Math.Ceiling(f)); }
        public static int FloorToInt(float f) { return SaturateToInt(Math.Floor(f)); }
        public static int RoundToInt(float f) { return SaturateToInt(Math.Round(f)); }

        // Truncation toward zero; out of range saturates to the nearest limit and NaN gives 0.
        internal static int SaturateToInt(double value)
        {
            if (double.IsNaN(value))
                return 0;
            if (value >= 2147483647.0)
                return int.MaxValue;
            if (value <= -2147483648.0)
                return int.MinValue;
            return (int)value;
        }

        // NaN gives -1.
        public static float Sign(float f)
        {
            return f >= 0F ? 1F : -1F;
        }

        // The lower bound is tested first, so min wins when min > max; a NaN value passes through.
        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static int Clamp(int value, int min, int max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0F)
                return 0F;
            if (value > 1F)
                return 1F;
            return value;
        }

        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        // Not wrapped: the result may leave [0, 360).
        public static float LerpAngle(float a, float b, float t)
        {
            float d = Wrap(b - a, 360F);
            if (d > 180F)
                d -= 360F;
            return a + d * Clamp01(t);
        }

        // A negative maxDelta moves away from the target.
        public static float StepTowards(float current, float target, float maxDelta)
        {
            if (Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        public static float StepTowardsAngle(float current, float target, float maxDelta)
        {
            target = current + AngleDifference(current, target);
            return StepTowards(current, target, maxDelta);
        }

        public static float SmoothLerp(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2F * t * t * t + 3F * t * t;
            return to * t + from * (1F - t);
        }

        // Sign-preserving power curve inside +-absMax; values outside pass through.
        public static float GammaCurve(float value, float absMax, float gamma)
        {
            bool negative = value < 0F;
            float a = Abs(value);
            if (a > absMax)
                return negative ? -a : a;
            float r = Pow(a / absMax, gamma) * absMax;
            return negative ? -r : r;
        }

        // Relative tolerance of one part in a million, with a floor of 2^-123 near zero.
        public static bool NearlyEqual(float a, float b)
        {
            float difference = b - a;
            float scaled = 1E-06F * Max(Abs(a), Abs(b));
            return Abs(difference) < Max(scaled, 9.403955E-38F);
        }

        // A critically damped follow; the decay is a rational approximation of e^-x.
        public static float DampTowards(float current, float target, ref float velocity, float smoothTime,
                                        float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001F, smoothTime);
            float omega = 2F / smoothTime;
            float x = omega * deltaTime;
            float decay = 1F / (1F + x + 0.48F * x * x + 0.235F * x * x * x);
            float change = current - target;
            float originalTarget = target;
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;
            float temp = (velocity + omega * change) * deltaTime;
            velocity = (velocity - omega * temp) * decay;
            float output = target + (change + temp) * decay;
            if ((originalTarget - current > 0F) == (output > originalTarget))
            {
                output = originalTarget;
                velocity = (output - originalTarget) / deltaTime;
            }
            return output;
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime,
                                             float maxSpeed, float deltaTime)
        {
            target = current + AngleDifference(current, target);
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        // The short forms follow over this frame's time step.
        public static float DampTowards(float current, float target, ref float velocity, float smoothTime,
                                        float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float DampTowards(float current, float target, ref float velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return DampTowards(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime,
                                             float maxSpeed)
        {
            float deltaTime = Time.deltaTime;
            return DampTowardsAngle(current, target, ref velocity, smoothTime, maxSpeed, deltaTime);
        }

        public static float DampTowardsAngle(float current, float target, ref float velocity, float smoothTime)
        {
            float deltaTime = Time.deltaTime;
            return DampTowardsAngle(current, target, ref velocity, smoothTime, float.PositiveInfinity, deltaTime);
        }

        // t into [0, length).
        public static float Wrap(float t, float length)
        {
            float q = t / length;
            return t - Floor(q) * length;
        }

        // Back and forth between 0 and length.
        public static float Bounce(float t, float length)
        {
            t = Wrap(t, length * 2F);
            return length - Abs(t - length);
        }

        // The t at which Lerp(from, to, t) gives value, clamped to [0, 1].
        public static float LerpFactor(float from, float to, float value)
        {
            if (from < to)
            {
                if (value < from)
                    return 0F;
                if (value > to)
                    return 1F;
                float v = value - from;
                return v / (to - from);
            }
            if (from > to)
            {
                if (value < to)
                    return 1F;
                if (value > from)
                    return 0F;
                return 1F - (value - to) / (from - to);
            }
            return 0F;
        }

        // The shortest signed difference, in (-180, 180].
        public static float AngleDifference(float current, float target)
        {
            float d = Wrap(target - current, 360F);
            if (d > 180F)
                d -= 360F;
            return d;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);

        // On false, result is left untouched.
        internal static bool IntersectLines(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float d1x = p2.x - p1.x;
            float d1y = p2.y - p1.y;
            float d2x = p4.x - p3.x;
            float d2y = p4.y - p3.y;
            float denom = d1x * d2y - d1y * d2x;
            if (denom == 0F)
                return false;
            float wx = p3.x - p1.x;
            float wy = p3.y - p1.y;
            float s = (wx * d2y - wy * d2x) / denom;
            result = new Vector2(p1.x + s * d1x, p1.y + s * d1y);
            return true;
        }

        internal static bool IntersectSegments(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, ref Vector2 result)
        {
            float d1x = p2.x - p1.x;
            float d1y = p2.y - p1.y;
            float d2x = p4.x - p3.x;
            float d2y = p4.y - p3.y;
            float denom = d1x * d2y - d1y * d2x;
            if (denom == 0F)
                return false;
            float wx = p3.x - p1.x;
            float wy = p3.y - p1.y;
            float s = (wx * d2y - wy * d2x) / denom;
            if (s < 0F || s > 1F)
                return false;
            float u = (wx * d1y - wy * d1x) / denom;
            if (u < 0F || u > 1F)
                return false;
            result = p1 + s * new Vector2(d1x, d1y);
            return true;
        }
    }
}
