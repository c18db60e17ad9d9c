using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.InteropServices;
using ScriptChecks;
using VeltoEngine;

namespace MathScripts
{
    // The value types and Mathf as script code sees them, one table of checks per group. Inputs come
    // from fields where a literal expression would let the compiler fold it in single precision.
    public static class MathChecks
    {
        private static float s_Big = 16777216F;
        private static float s_One = 1F;
        private static float s_NaN = float.NaN;

        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Evaluation": Evaluation(table); break;
                case "Mathf": MathfChecks(table); break;
                case "Native": Native(table); break;
                case "Vector2": Vector2Checks(table); break;
                case "Vector3": Vector3Checks(table); break;
                case "Quaternion": QuaternionChecks(table); break;
                case "Colour": ColourChecks(table); break;
                case "Rect": RectChecks(table); break;
                case "Vector4AndPlane": Vector4AndPlaneChecks(table); break;
                case "Matrix4x4": MatrixChecks(table); break;
                case "BoundsAndRay": BoundsAndRayChecks(table); break;
                case "Reflection": ReflectionChecks(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }

        // The engine logs for this one; the caller counts the entries.
        public static bool LookRotationOfZeroIsIdentity()
        {
            Quaternion q = Quaternion.LookRotation(Vector3.zero);
            return q.x == 0F && q.y == 0F && q.z == 0F && q.w == 1F;
        }

        private static float Pass(float value)
        {
            return value;
        }

        private static float Sum(float a, float b)
        {
            return a + b;
        }

        private static void Evaluation(CheckTable t)
        {
            float a = s_Big;
            float b = s_One;
            t.Same("a + b - a in one expression", a + b - a, 1F);
            float stored = a + b;
            t.Same("a + b stored in a local, then - a", stored - a, 0F);
            t.Same("a + b returned, then - a", Sum(a, b) - a, 0F);
            t.Same("a + b passed as an argument, then - a", Pass(a + b) - a, 0F);
            t.Bits("literal 0.0174532924", 0.0174532924F, 0x3C8EFA35);
            t.Bits("literal 1e-5", 1E-05F, 0x3727C5AC);
            t.Bits("literal 9.99999944e-11", 9.99999944E-11F, 0x2EDBE6FE);
            t.Bits("literal 57.29578", 57.29578F, 0x42652EE1);
            t.Bits("literal 0.999999", 0.999999F, 0x3F7FFFEF);
            t.Bits("literal 9.403955e-38", 9.403955E-38F, 0x02000000);
            t.Bits("literal 1.17549435e-38", 1.17549435E-38F, 0x00800000);
            t.Bits("literal 0.0001", 0.0001F, 0x38D1B717);
        }

        private static void MathfChecks(CheckTable t)
        {
            float nan = s_NaN;
            t.Same("Round(2.5)", Mathf.Round(2.5F), 2F);
            t.Same("Round(3.5)", Mathf.Round(3.5F), 4F);
            t.Same("Round(-2.5)", Mathf.Round(-2.5F), -2F);
            t.Int("RoundToInt(0.5)", Mathf.RoundToInt(0.5F), 0);
            t.Int("FloorToInt(-0.5)", Mathf.FloorToInt(-0.5F), -1);
            t.Int("CeilToInt(1e10)", Mathf.CeilToInt(1E+10F), 2147483647);
            t.Int("FloorToInt(-1e10)", Mathf.FloorToInt(-1E+10F), -2147483648);
            t.Int("RoundToInt(NaN)", Mathf.RoundToInt(nan), 0);
            t.Same("Sign(0)", Mathf.Sign(0F), 1F);
            t.Same("Sign(-0)", Mathf.Sign(-0F), 1F);
            t.Same("Sign(-3)", Mathf.Sign(-3F), -1F);
            t.Same("Sign(NaN)", Mathf.Sign(nan), -1F);
            t.Same("Abs(-0) keeps the sign", Mathf.Abs(-0F), -0F);
            t.Same("Abs(-2)", Mathf.Abs(-2F), 2F);
            t.Int("Abs(-7)", Mathf.Abs(-7), 7);
            t.Raises<OverflowException>("Abs(int.MinValue)", () => Mathf.Abs(int.MinValue));
            t.Same("Min(1, NaN)", Mathf.Min(1F, nan), nan);
            t.Same("Min(NaN, 1)", Mathf.Min(nan, 1F), 1F);
            t.Same("Max(NaN, 1)", Mathf.Max(nan, 1F), 1F);
            t.Same("Min() of no values", Mathf.Min(new float[0]), 0F);
            t.Same("Min(3, NaN, 1)", Mathf.Min(3F, nan, 1F), 1F);
            t.Same("Max(NaN, 5, 9) keeps the NaN first", Mathf.Max(nan, 5F, 9F), nan);
            t.Int("Max(4, 9, 2)", Mathf.Max(4, 9, 2), 9);
            t.Raises<NullReferenceException>("Min(null array)", () => Mathf.Min((float[])null));
            t.Same("Clamp(5, 10, 0): min tested first", Mathf.Clamp(5F, 10F, 0F), 10F);
            t.Same("Clamp01(NaN)", Mathf.Clamp01(nan), nan);
            t.Same("Clamp01(1.5)", Mathf.Clamp01(1.5F), 1F);
            t.Same("Wrap(-1, 360)", Mathf.Wrap(-1F, 360F), 359F);
            t.Same("Wrap(360, 360)", Mathf.Wrap(360F, 360F), 0F);
            t.Same("Wrap(5, 0)", Mathf.Wrap(5F, 0F), nan);
            t.Same("Bounce(3, 2)", Mathf.Bounce(3F, 2F), 1F);
            t.Same("Bounce(4, 2)", Mathf.Bounce(4F, 2F), 0F);
            t.Same("AngleDifference(0, 180)", Mathf.AngleDifference(0F, 180F), 180F);
            t.Same("AngleDifference(0, -180)", Mathf.AngleDifference(0F, -180F), 180F);
            t.Same("AngleDifference(10, 350)", Mathf.AngleDifference(10F, 350F), -20F);
            t.Same("LerpAngle(350, 10, 0.5)", Mathf.LerpAngle(350F, 10F, 0.5F), 360F);
            t.Same("LerpFactor(5, 5, 7)", Mathf.LerpFactor(5F, 5F, 7F), 0F);
            t.Same("LerpFactor(10, 0, 2)", Mathf.LerpFactor(10F, 0F, 2F), 0.8F);
            t.Same("LerpFactor(0, 10, 12)", Mathf.LerpFactor(0F, 10F, 12F), 1F);
            t.Bool("NearlyEqual(1, 1.0000001)", Mathf.NearlyEqual(1F, 1.0000001F), true);
            t.Bool("NearlyEqual(0, 1e-38)", Mathf.NearlyEqual(0F, 1E-38F), true);
            t.Bool("NearlyEqual(0, 1e-36)", Mathf.NearlyEqual(0F, 1E-36F), false);
            t.Bool("NearlyEqual(NaN, NaN)", Mathf.NearlyEqual(nan, nan), false);
            t.Same("StepTowards(0, 10, 3)", Mathf.StepTowards(0F, 10F, 3F), 3F);
            t.Same("StepTowards(0, 2, 3)", Mathf.StepTowards(0F, 2F, 3F), 2F);
            t.Same("StepTowards(0, 10, -1)", Mathf.StepTowards(0F, 10F, -1F), -1F);
            t.Same("StepTowardsAngle(350, 10, 5) is not wrapped", Mathf.StepTowardsAngle(350F, 10F, 5F), 355F);
            t.Same("GammaCurve(-0.5, 1, 2)", Mathf.GammaCurve(-0.5F, 1F, 2F), -0.25F);
            t.Same("GammaCurve(2, 1, 2)", Mathf.GammaCurve(2F, 1F, 2F), 2F);
            t.Same("SmoothLerp(0, 10, 0.5)", Mathf.SmoothLerp(0F, 10F, 0.5F), 5F);
            t.Same("SmoothLerp(0, 10, 7) clamps t", Mathf.SmoothLerp(0F, 10F, 7F), 10F);
            t.Same("Lerp(0, 10, -1) clamps t", Mathf.Lerp(0F, 10F, -1F), 0F);

            float velocity = 0F;
            t.Same("DampTowards at the target", Mathf.DampTowards(5F, 5F, ref velocity, 0.3F, 100F, 0.02F), 5F);
            t.Same("DampTowards at the target leaves velocity 0", velocity, 0F);
            float v0 = 0F;
            float v1 = 0F;
            float smoothZero = Mathf.DampTowards(0F, 10F, ref v0, 0F, float.PositiveInfinity, 0.02F);
            float smoothFloor = Mathf.DampTowards(0F, 10F, ref v1, 0.0001F, float.PositiveInfinity, 0.02F);
            t.Same("DampTowards smoothTime 0 acts as 0.0001", smoothZero, smoothFloor);
            t.Same("DampTowards smoothTime 0 velocity as 0.0001", v0, v1);
            float shortVelocity = 1F;
            float fullVelocity = 1F;
            float frameStep = Time.deltaTime;
            t.Same("DampTowards short form follows over the frame's step",
                   Mathf.DampTowards(0F, 10F, ref shortVelocity, 0.3F, 4F),
                   Mathf.DampTowards(0F, 10F, ref fullVelocity, 0.3F, 4F, frameStep));
            t.Same("DampTowards short form velocity", shortVelocity, fullVelocity);
            float target = 1.1F;
            float fast = 100F;
            t.Same("DampTowards overshoot lands on the target exactly",
                   Mathf.DampTowards(0F, target, ref fast, 0.3F, float.PositiveInfinity, 0.02F), target);
            t.Same("DampTowards overshoot zeroes the velocity", fast, 0F);
            float v2 = 0F;
            t.Near("DampTowardsAngle(350, 10) goes the short way",
                   Mathf.DampTowardsAngle(350F, 10F, ref v2, 0.0001F, float.PositiveInfinity, 0.02F), 370F, 0.01F);

            // Module-internal helpers, reached the way the module's own callers would see them.
            object[] parallel = {new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(0F, 1F), new Vector2(1F, 1F),
                                 new Vector2(7F, 7F)};
            t.Bool("IntersectLines of parallel lines", Intersect("IntersectLines", parallel), false);
            t.Same("IntersectLines leaves the result on false", (Vector2)parallel[4], new Vector2(7F, 7F));
            object[] crossing = {new Vector2(0F, 0F), new Vector2(4F, 2F), new Vector2(0F, 2F), new Vector2(4F, 0F),
                                 Vector2.zero};
            t.Bool("IntersectLines of crossing lines", Intersect("IntersectLines", crossing), true);
            t.Same("IntersectLines point", (Vector2)crossing[4], new Vector2(2F, 1F));
            object[] segments = {new Vector2(0F, 0F), new Vector2(2F, 2F), new Vector2(0F, 2F), new Vector2(2F, 0F),
                                 Vector2.zero};
            t.Bool("IntersectSegments of crossing segments", Intersect("IntersectSegments", segments), true);
            t.Same("IntersectSegments point", (Vector2)segments[4], new Vector2(1F, 1F));
            object[] beyond = {new Vector2(0F, 0F), new Vector2(1F, 1F), new Vector2(0F, 4F), new Vector2(4F, 0F),
                               new Vector2(7F, 7F)};
            t.Bool("IntersectSegments beyond an end", Intersect("IntersectSegments", beyond), false);
            t.Same("IntersectSegments leaves the result on false", (Vector2)beyond[4], new Vector2(7F, 7F));
        }

        private static bool Intersect(string name, object[] arguments)
        {
            MethodInfo method = typeof(Mathf).GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
            return (bool)method.Invoke(null, arguments);
        }

        // Results of the internal calls in every shape the calling convention treats apart: int, bool
        // and float in registers, Vector3 (12 bytes) and Quaternion (16) in two vector registers,
        // Matrix4x4 (64) through memory, and values written through references.
        private static void Native(CheckTable t)
        {
            t.Int("ClosestPowerOfTwo(6)", Mathf.ClosestPowerOfTwo(6), 8);
            t.Int("ClosestPowerOfTwo(5)", Mathf.ClosestPowerOfTwo(5), 4);
            t.Int("ClosestPowerOfTwo(3) ties to the larger", Mathf.ClosestPowerOfTwo(3), 4);
            t.Int("ClosestPowerOfTwo(0)", Mathf.ClosestPowerOfTwo(0), 0);
            t.Int("ClosestPowerOfTwo(3*2^29 - 1)", Mathf.ClosestPowerOfTwo(1610612735), 1073741824);
            t.Int("ClosestPowerOfTwo(3*2^29) saturates", Mathf.ClosestPowerOfTwo(1610612736), 1073741824);
            t.Int("ClosestPowerOfTwo(int.MaxValue) saturates", Mathf.ClosestPowerOfTwo(int.MaxValue), 1073741824);
            t.Int("ClosestPowerOfTwo(1)", Mathf.ClosestPowerOfTwo(1), 1);
            t.Int("NextPowerOfTwo(5)", Mathf.NextPowerOfTwo(5), 8);
            t.Int("NextPowerOfTwo(8)", Mathf.NextPowerOfTwo(8), 8);
            t.Int("NextPowerOfTwo(0)", Mathf.NextPowerOfTwo(0), 0);
            t.Int("NextPowerOfTwo(-5)", Mathf.NextPowerOfTwo(-5), 0);
            t.Int("NextPowerOfTwo(2^30 + 1)", Mathf.NextPowerOfTwo(1073741825), -2147483648);
            t.Bool("IsPowerOfTwo(0)", Mathf.IsPowerOfTwo(0), true);
            t.Bool("IsPowerOfTwo(int.MinValue)", Mathf.IsPowerOfTwo(int.MinValue), true);
            t.Bool("IsPowerOfTwo(64)", Mathf.IsPowerOfTwo(64), true);
            t.Bool("IsPowerOfTwo(6)", Mathf.IsPowerOfTwo(6), false);
            t.Same("GammaToLinearSpace(0.04)", Mathf.GammaToLinearSpace(0.04F), 0.04F / 12.92F);
            t.Same("GammaToLinearSpace(1)", Mathf.GammaToLinearSpace(1F), 1F);
            t.Same("LinearToGammaSpace(-1)", Mathf.LinearToGammaSpace(-1F), 0F);
            t.Near("LinearToGammaSpace(0.5)", Mathf.LinearToGammaSpace(0.5F), 0.735356F, 1E-05F);
            float px = 3.7F;
            float py = 1.25F;
            float noise = Mathf.PerlinNoise(px, py);
            t.Same("PerlinNoise(x, y) = PerlinNoise(-x, -y)", Mathf.PerlinNoise(-px, -py), noise);
            t.Same("PerlinNoise(x, y) = PerlinNoise(-x, y)", Mathf.PerlinNoise(-px, py), noise);
            t.Same("PerlinNoise on the lattice", Mathf.PerlinNoise(2F, 5F), 0.69F / 1.483F);

            Quaternion axisTurn = Quaternion.AngleAxis(90F, new Vector3(0F, 2F, 0F));
            t.Near("AngleAxis(90, (0, 2, 0))", axisTurn, new Quaternion(0F, 0.70710677F, 0F, 0.70710677F), 1E-06F);
            t.Same("AngleAxis with a zero axis", Quaternion.AngleAxis(90F, Vector3.zero), Quaternion.identity);
            t.Same("AxisAngle(radians) = AngleAxis(degrees)", Quaternion.AxisAngle(new Vector3(0F, 2F, 0F), 1.5707964F),
                   axisTurn);
            t.Same("Vector3.Slerp t = 2 equals t = 1", Vector3.Slerp(Vector3.right, Vector3.up, 2F),
                   Vector3.Slerp(Vector3.right, Vector3.up, 1F));
            Vector3 halfTurn = Vector3.Slerp(Vector3.right, Vector3.left, 0.5F);
            t.Near("Vector3.Slerp of opposites turns through a perpendicular", Vector3.Dot(halfTurn, Vector3.right),
                   0F, 1E-06F);
            t.Near("Vector3.Slerp of opposites keeps the length", halfTurn.length, 1F, 1E-06F);
            t.Same("Quaternion.Slerp t = 2 equals t = 1", Quaternion.Slerp(Quaternion.identity, axisTurn, 2F),
                   Quaternion.Slerp(Quaternion.identity, axisTurn, 1F));
            t.Near("UnclampedSlerp extrapolates", Quaternion.Angle(Quaternion.identity,
                                                                   Quaternion.UnclampedSlerp(Quaternion.identity,
                                                                                             axisTurn, 2F)),
                   180F, 0.01F);
            t.Near("Quaternion.Lerp halfway", Quaternion.Angle(Quaternion.identity,
                                                               Quaternion.Lerp(Quaternion.identity, axisTurn, 0.5F)),
                   45F, 0.01F);
            t.Same("Inverse is the conjugate", Quaternion.Inverse(new Quaternion(1F, 2F, 3F, 4F)),
                   new Quaternion(-1F, -2F, -3F, 4F));
            t.Near("ToEulerRadians(identity)", Quaternion.identity.ToEulerRadians(), Vector3.zero, 1E-07F);
            t.Near("Euler(-10, 0, 0) reads 350 degrees", Quaternion.Euler(-10F, 0F, 0F).ToEulerRadians(),
                   new Vector3(6.1086524F, 0F, 0F), 1E-05F);
            t.Same("Euler(x, y, z) = EulerRadians of the degrees times 0.0174532924",
                   Quaternion.Euler(10F, 20F, 30F),
                   Quaternion.EulerRadians(new Vector3(10F, 20F, 30F) * 0.0174532924F));
            t.Near("FromToRotation(x, y) turns x onto y",
                   Quaternion.FromToRotation(Vector3.right, Vector3.up) * Vector3.right, Vector3.up, 1E-06F);
            t.Same("FromToRotation of a zero direction", Quaternion.FromToRotation(Vector3.zero, Vector3.up),
                   Quaternion.identity);
            t.Near("LookRotation(right) turns forward onto right", Quaternion.LookRotation(Vector3.right) * Vector3.forward,
                   Vector3.right, 1E-06F);
            t.Near("LookRotation(up, up) falls back to the turn from +z", Quaternion.LookRotation(Vector3.up, Vector3.up),
                   Quaternion.FromToRotation(Vector3.forward, Vector3.up), 1E-06F);
            float angle;
            Vector3 axis;
            axisTurn.ToAngleAxis(out angle, out axis);
            t.Near("ToAngleAxis angle", angle, 90F, 1E-04F);
            t.Near("ToAngleAxis axis", axis, Vector3.up, 1E-06F);

            Vector3 normal = new Vector3(0F, 0F, 3F);
            Vector3 tangent = new Vector3(1F, 0F, 1F);
            Vector3 binormal = new Vector3(5F, 5F, 5F);
            Vector3.OrthoNormalize(ref normal, ref tangent, ref binormal);
            t.Same("OrthoNormalize rewrites the normal", normal, Vector3.forward);
            t.Same("OrthoNormalize rewrites the tangent", tangent, Vector3.right);
            t.Same("OrthoNormalize rewrites the binormal", binormal, Vector3.up);
            Vector3 zeroNormal = Vector3.zero;
            Vector3 alongNormal = Vector3.right;
            Vector3.OrthoNormalize(ref zeroNormal, ref alongNormal);
            t.Same("OrthoNormalize of a zero normal", zeroNormal, Vector3.right);
            t.Near("OrthoNormalize of a tangent along it", alongNormal, new Vector3(0F, 1F, 0F), 1E-06F);
            t.Near("RotateTowards by at most the step",
                   Vector3.Angle(Vector3.right, Vector3.RotateTowards(Vector3.right, Vector3.up, 0.5F, 0F)),
                   28.64789F, 1E-03F);
            t.Same("RotateTowards of a zero vector moves as a point",
                   Vector3.RotateTowards(Vector3.zero, new Vector3(0F, 0F, 10F), 1F, 3F), new Vector3(0F, 0F, 3F));

            Matrix4x4 trs = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.identity, Vector3.one);
            t.Same("TRS translation column", trs.GetColumn(3), new Vector4(1F, 2F, 3F, 1F));
            t.Same("TRS origin through TransformPoint", trs.TransformPoint(Vector3.zero), new Vector3(1F, 2F, 3F));
            t.Same("TRS origin through TransformDirection", trs.TransformDirection(Vector3.zero), Vector3.zero);
            Matrix4x4 scaled = Matrix4x4.TRS(Vector3.zero, Quaternion.identity, new Vector3(2F, 4F, 8F));
            t.Same("Inverse of a scale", scaled.inverse, Matrix4x4.FromScale(new Vector3(0.5F, 0.25F, 0.125F)));
            Matrix4x4 zeroRow = Matrix4x4.identity;
            zeroRow.SetRow(2, Vector4.zero);
            t.Same("Inverse of a matrix with a zero row", Matrix4x4.Inverse(zeroRow), Matrix4x4.zero);
            Matrix4x4 dest;
            t.Bool("Invert of a singular matrix", Matrix4x4.Invert(zeroRow, out dest), false);
            t.Same("Invert leaves zeros", dest, Matrix4x4.zero);
            t.Bool("Invert of a scale", Matrix4x4.Invert(scaled, out dest), true);
            t.Same("Invert writes the inverse", dest, scaled.inverse);
            Matrix4x4 rows = new Matrix4x4();
            for (int i = 0; i < 16; i++)
                rows[i] = i;
            t.Same("Transpose", rows.transpose.GetRow(0), rows.GetColumn(0));
            Matrix4x4 ortho = Matrix4x4.Ortho(-2F, 2F, -1F, 1F, 0.5F, 10.5F);
            t.Same("Ortho diagonal", new Vector4(ortho.m00, ortho.m11, ortho.m22, ortho.m33),
                   new Vector4(0.5F, 1F, -0.2F, 1F));
            t.Same("Ortho depth offset", ortho.m23, -1.1F);
            Matrix4x4 perspective = Matrix4x4.Perspective(90F, 2F, 1F, 3F);
            t.Near("Perspective m00", perspective.m00, 0.5F, 1E-06F);
            t.Near("Perspective m11", perspective.m11, 1F, 1E-06F);
            t.Same("Perspective m22, m23, m32", new Vector3(perspective.m22, perspective.m23, perspective.m32),
                   new Vector3(-2F, -3F, -1F));

            Bounds box = new Bounds(Vector3.zero, new Vector3(2F, 2F, 2F));
            t.Bool("Contains a point on a face", box.Contains(new Vector3(1F, 0F, 0F)), true);
            t.Bool("Contains a point outside", box.Contains(new Vector3(1.001F, 0F, 0F)), false);
            t.Same("SqrDistance 3 outside a face", box.SqrDistance(new Vector3(4F, 0F, 0F)), 9F);
            t.Same("SqrDistance inside", box.SqrDistance(new Vector3(0.5F, 0F, 0F)), 0F);
            float distance = 99F;
            t.Bool("IntersectRay from inside", box.IntersectRay(new Ray(Vector3.zero, Vector3.forward), out distance),
                   true);
            t.Same("IntersectRay from inside gives a negative distance", distance, -1F);
            t.Bool("IntersectRay from outside", box.IntersectRay(new Ray(new Vector3(0F, 0F, -5F), Vector3.forward),
                                                                 out distance), true);
            t.Same("IntersectRay entry distance", distance, 4F);
            distance = 99F;
            t.Bool("IntersectRay with the box behind", box.IntersectRay(new Ray(new Vector3(0F, 0F, 5F),
                                                                                Vector3.forward), out distance),
                   false);
            t.Same("IntersectRay miss leaves the distance", distance, 99F);
        }

        private static void Vector2Checks(CheckTable t)
        {
            float nan = s_NaN;
            Vector2 one = new Vector2(1F, 1F);
            t.Bool("(1, 1) == (1, 1.000001)", one == new Vector2(1F, 1.000001F), true);
            t.Bool("(1, 1) == (1, 1.0001)", one == new Vector2(1F, 1.0001F), false);
            Vector2 withNaN = new Vector2(nan, 1F);
            Vector2 sameNaN = withNaN;
            t.Bool("NaN vector ==", withNaN == sameNaN, false);
            t.Bool("NaN vector !=", withNaN != sameNaN, false);
            t.Bool("NaN vector Equals its boxed copy", withNaN.Equals((object)withNaN), true);
            t.Bool("Equals of a boxed Vector3", one.Equals((object)new Vector3(1F, 1F, 0F)), false);
            t.Same("Angle((0, 0), (1, 0))", Vector2.Angle(Vector2.zero, Vector2.right), 90F);
            t.Same("Angle((1, 0), (-1, 0))", Vector2.Angle(Vector2.right, new Vector2(-1F, 0F)), 180F);
            t.Same("ClampLength((3, 4), 1)", Vector2.ClampLength(new Vector2(3F, 4F), 1F), new Vector2(0.6F, 0.8F));
            t.Same("ClampLength((3, 4), 10)", Vector2.ClampLength(new Vector2(3F, 4F), 10F), new Vector2(3F, 4F));
            t.Same("(1e-5, 0) normalised", new Vector2(1E-05F, 0F).normalized, Vector2.zero);
            t.Same("(2e-5, 0) normalised", new Vector2(2E-05F, 0F).normalized, Vector2.right);
            t.Same("Lerp t = 2", Vector2.Lerp(Vector2.zero, one, 2F), one);
            t.Same("Lerp t = -1", Vector2.Lerp(Vector2.right, one, -1F), Vector2.right);
            Vector2 target = new Vector2(0.1F, 0.7F);
            t.Same("StepTowards within reach returns the target",
                   Vector2.StepTowards(new Vector2(0.3F, 0.2F), target, 5F), target);
            t.Same("StepTowards by 3 along x", Vector2.StepTowards(Vector2.zero, new Vector2(10F, 0F), 3F),
                   new Vector2(3F, 0F));
            Vector2 velocity = new Vector2(2F, 3F);
            Vector2.DampTowards(Vector2.zero, one, ref velocity, 0.3F, 100F, 0F);
            t.Same("DampTowards with deltaTime 0 keeps the velocity", velocity, new Vector2(2F, 3F));
            t.Int("hash of (1, 2)", new Vector2(1F, 2F).GetHashCode(),
                  CheckTable.BitsOf(1F) ^ (CheckTable.BitsOf(2F) << 2));
            t.Bool("hash of +0 and -0 differ", new Vector2(0F, 0F).GetHashCode() != new Vector2(-0F, 0F).GetHashCode(),
                   true);
            t.Raises<IndexOutOfRangeException>("get index 2", () => { float f = one[2]; });
            t.Raises<IndexOutOfRangeException>("set index -1", () => { Vector2 v = one; v[-1] = 0F; });
            Vector3 widened = new Vector2(1F, 2F);
            t.Same("to Vector3", widened, new Vector3(1F, 2F, 0F));
        }

        private static void Vector3Checks(CheckTable t)
        {
            t.Int("hash of (0, 0, -1)", new Vector3(0F, 0F, -1F).GetHashCode(), -270532608);
            t.Same("(0, 3, 4).normalized", new Vector3(0F, 3F, 4F).normalized, new Vector3(0F, 0.6F, 0.8F));
            t.Same("(1e-5, 0, 0).normalized", new Vector3(1E-05F, 0F, 0F).normalized, Vector3.zero);
            t.Same("(0, 0, 0).normalized", Vector3.zero.normalized, Vector3.zero);
            t.Same("Reflect((1, -1, 0), (0, 1, 0))", Vector3.Reflect(new Vector3(1F, -1F, 0F), Vector3.up),
                   new Vector3(1F, 1F, 0F));
            t.Same("Reflect((1, -1, 0), (0, 2, 0))", Vector3.Reflect(new Vector3(1F, -1F, 0F), new Vector3(0F, 2F, 0F)),
                   new Vector3(1F, 7F, 0F));
            t.Same("Cross(x, y)", Vector3.Cross(Vector3.right, Vector3.up), Vector3.forward);
            t.Same("Project onto zero", Vector3.Project(new Vector3(1F, 2F, 3F), Vector3.zero), Vector3.zero);
            t.Same("Project onto (0, 2, 0)", Vector3.Project(new Vector3(1F, 2F, 3F), new Vector3(0F, 2F, 0F)),
                   new Vector3(0F, 2F, 0F));
            t.Same("ProjectOntoPlane", Vector3.ProjectOntoPlane(new Vector3(1F, 2F, 3F), Vector3.up),
                   new Vector3(1F, 0F, 3F));
            t.Same("Angle((0, 0, 0), (1, 0, 0))", Vector3.Angle(Vector3.zero, Vector3.right), 90F);
            t.Same("AngleRadians((1, 0, 0), (-1, 0, 0))", Vector3.AngleRadians(Vector3.right, Vector3.left),
                   3.14159274F);
            t.Same("Lerp t = 2", Vector3.Lerp(Vector3.zero, Vector3.one, 2F), Vector3.one);
            t.Same("Distance", Vector3.Distance(Vector3.zero, new Vector3(2F, 3F, 6F)), 7F);
            t.Same("Min takes the second on NaN", Vector3.Min(new Vector3(s_NaN, 5F, 1F), new Vector3(2F, 3F, 4F)),
                   new Vector3(2F, 3F, 1F));
            t.Bool("(1, 2, 3) == (1, 2, 3.000001)", new Vector3(1F, 2F, 3F) == new Vector3(1F, 2F, 3.000001F), true);
            Vector3 written = Vector3.zero;
            written[2] = 5F;
            t.Same("set index 2 writes z", written, new Vector3(0F, 0F, 5F));
            t.Raises<IndexOutOfRangeException>("get index 3", () => { float f = Vector3.one[3]; });
            t.Raises<IndexOutOfRangeException>("get index -1", () => { float f = Vector3.one[-1]; });
            Vector3 velocity = new Vector3(100F, 100F, 100F);
            Vector3 target = new Vector3(1.1F, 1.1F, 1.1F);
            t.Same("DampTowards overshoot lands on the target",
                   Vector3.DampTowards(Vector3.zero, target, ref velocity, 0.3F, float.PositiveInfinity, 0.02F),
                   target);
            t.Same("DampTowards overshoot zeroes the velocity", velocity, Vector3.zero);
        }

        private static void QuaternionChecks(CheckTable t)
        {
            Quaternion negativeIdentity = new Quaternion(0F, 0F, 0F, -1F);
            t.Bool("identity == (0, 0, 0, -1)", Quaternion.identity == negativeIdentity, false);
            t.Same("Angle(identity, (0, 0, 0, -1))", Quaternion.Angle(Quaternion.identity, negativeIdentity), 0F);
            t.Bool("(0, 0, 0, 2) == identity", new Quaternion(0F, 0F, 0F, 2F) == Quaternion.identity, true);
            float angle;
            Vector3 axis;
            Quaternion.identity.ToAngleAxis(out angle, out axis);
            t.Same("ToAngleAxis(identity) angle", angle, 0F);
            t.Same("ToAngleAxis(identity) axis", axis, Vector3.right);
            Vector3 point = new Vector3(1F, 2F, 3F);
            t.Same("identity * point", Quaternion.identity * point, point);
            t.Same("(0, 0, 0, 0) * point", new Quaternion(0F, 0F, 0F, 0F) * point, point);
            Quaternion quarter = Quaternion.AngleAxis(90F, Vector3.up);
            t.Near("Angle(identity, 90 about y)", Quaternion.Angle(Quaternion.identity, quarter), 90F, 1E-03F);
            t.Near("90 about y turns x onto -z", quarter * Vector3.right, Vector3.back, 1E-06F);
            t.Same("identity * q", Quaternion.identity * quarter, quarter);
            Quaternion turned = new Quaternion(0F, 0F, 0.6F, 0.8F);
            t.Same("RotateTowards at angle 0 returns the second", Quaternion.RotateTowards(Quaternion.identity,
                                                                                          negativeIdentity, 5F),
                   negativeIdentity);
            t.Near("RotateTowards by 10 degrees", Quaternion.Angle(Quaternion.identity,
                                                                   Quaternion.RotateTowards(Quaternion.identity,
                                                                                            turned, 10F)),
                   10F, 0.01F);
            t.Same("RotateTowards beyond the angle", Quaternion.RotateTowards(Quaternion.identity, quarter, 180F),
                   Quaternion.UnclampedSlerp(Quaternion.identity, quarter, 1F));
            t.Near("eulerAngles of 90 about y", quarter.eulerAngles, new Vector3(0F, 90F, 0F), 1E-03F);
            Quaternion fromEuler = Quaternion.identity;
            fromEuler.eulerAngles = new Vector3(0F, 90F, 0F);
            t.Same("set eulerAngles", fromEuler, Quaternion.Euler(0F, 90F, 0F));
            t.Int("hash", new Quaternion(1F, 2F, 3F, 4F).GetHashCode(),
                  CheckTable.BitsOf(1F) ^ (CheckTable.BitsOf(2F) << 2) ^ (CheckTable.BitsOf(3F) >> 2) ^
                      (CheckTable.BitsOf(4F) >> 1));
            t.Raises<IndexOutOfRangeException>("get index 4", () => { float f = Quaternion.identity[4]; });
            t.Raises<IndexOutOfRangeException>("get index -1", () => { float f = Quaternion.identity[-1]; });
        }

        private static void ColourChecks(CheckTable t)
        {
            t.Same("Color32 from (1.5, -0.2, 0.5, 1)", (Color32)new Color(1.5F, -0.2F, 0.5F, 1F),
                   new Color32(255, 0, 127, 255));
            t.Same("Color32 from (0.999, NaN, 1, 0)", (Color32)new Color(0.999F, s_NaN, 1F, 0F),
                   new Color32(254, 0, 255, 0));
            t.Same("Color from (255, 0, 128, 255)", (Color)new Color32(255, 0, 128, 255),
                   new Color(1F, 0F, 0.501960814F, 1F));
            Color32 black = new Color32(0, 0, 0, 0);
            Color32 white = new Color32(255, 255, 255, 255);
            t.Same("Color32.Lerp at 0.5", Color32.Lerp(black, white, 0.5F), new Color32(127, 127, 127, 127));
            t.Same("Color32.Lerp at 3", Color32.Lerp(black, white, 3F), white);
            t.Same("Color32.Lerp at NaN", Color32.Lerp(white, black, s_NaN), black);
            t.Same("three-channel constructor", new Color(0.1F, 0.2F, 0.3F), new Color(0.1F, 0.2F, 0.3F, 1F));
            t.Same("red + red", Color.red + Color.red, new Color(2F, 0F, 0F, 2F));
            t.Same("ScaleRgb(0.5)", Color.white.ScaleRgb(0.5F), new Color(0.5F, 0.5F, 0.5F, 1F));
            t.Same("ScaleAlpha(0.5)", Color.white.ScaleAlpha(0.5F), new Color(1F, 1F, 1F, 0.5F));
            t.Same("grayscale of green", Color.green.grayscale, 0.587F);
            t.Near("grayscale of white", Color.white.grayscale, 1F, 1E-06F);
            t.Same("yellow", Color.yellow, new Color(1F, 0.921568632F, 0.0156862754F, 1F));
            t.Same("linear leaves alpha", new Color(1F, 1F, 1F, 0.25F).linear, new Color(1F, 1F, 1F, 0.25F));
            t.Bool("colours 1e-6 apart ==", new Color(0.5F, 0.5F, 0.5F, 1F) == new Color(0.500001F, 0.5F, 0.5F, 1F),
                   true);
            t.Int("hash is the Vector4 hash", Color.yellow.GetHashCode(),
                  new Vector4(1F, 0.921568632F, 0.0156862754F, 1F).GetHashCode());
            t.Same("index 3 is alpha", new Color(0F, 0F, 0F, 0.75F)[3], 0.75F);
            t.Raises<IndexOutOfRangeException>("get index 4", () => { float f = Color.red[4]; });
        }

        private static void RectChecks(CheckTable t)
        {
            t.Same("SortEdges(10, 0, -4, 5)", Rect.SortEdges(new Rect(10F, 0F, -4F, 5F)), new Rect(6F, 0F, 4F, 5F));
            t.Same("SortEdges(0, 0, 4, 5)", Rect.SortEdges(new Rect(0F, 0F, 4F, 5F)), new Rect(0F, 0F, 4F, 5F));
            Rect square = new Rect(0F, 0F, 10F, 10F);
            t.Bool("(0, 0, 10, 10) contains (0, 0)", square.Contains(new Vector2(0F, 0F)), true);
            t.Bool("(0, 0, 10, 10) contains (9.99, 5)", square.Contains(new Vector2(9.99F, 5F)), true);
            t.Bool("(0, 0, 10, 10) contains (10, 5)", square.Contains(new Vector2(10F, 5F)), false);
            t.Bool("(0, 0, 10, 10) contains (5, 10)", square.Contains(new Vector2(5F, 10F)), false);
            Rect inverted = new Rect(10F, 0F, -4F, 5F);
            t.Bool("inverted contains (8, 1)", inverted.Contains(new Vector3(8F, 1F, 0F)), false);
            t.Bool("inverted contains (8, 1) allowing inverse", inverted.Contains(new Vector3(8F, 1F, 0F), true), true);
            t.Bool("inverted contains (10, 1) allowing inverse", inverted.Contains(new Vector3(10F, 1F, 0F), true), true);
            t.Bool("inverted contains (6, 1) allowing inverse", inverted.Contains(new Vector3(6F, 1F, 0F), true), false);
            t.Bool("touching rectangles overlap", square.Overlaps(new Rect(10F, 0F, 5F, 5F)), false);
            t.Bool("crossing rectangles overlap", square.Overlaps(new Rect(9F, 9F, 5F, 5F)), true);
            t.Bool("inverted overlaps only allowing inverse",
                   square.Overlaps(inverted) == false && square.Overlaps(inverted, true), true);
            Rect edited = square;
            edited.xMin = 2F;
            t.Same("xMin = 2", edited, new Rect(2F, 0F, 8F, 10F));
            edited = square;
            edited.xMax = 4F;
            t.Same("xMax = 4", edited, new Rect(0F, 0F, 4F, 10F));
            edited = square;
            edited.center = Vector2.zero;
            t.Same("center = (0, 0)", edited, new Rect(-5F, -5F, 10F, 10F));
            t.Same("FromMinMax(1, 2, 4, 8)", Rect.FromMinMax(1F, 2F, 4F, 8F), new Rect(1F, 2F, 3F, 6F));
            Rect tall = new Rect(0F, 0F, 10F, 20F);
            t.Same("PointFractions", Rect.PointFractions(tall, new Vector2(5F, 30F)), new Vector2(0.5F, 1F));
            t.Same("LerpPoint", Rect.LerpPoint(tall, new Vector2(0.5F, 2F)), new Vector2(5F, 20F));
            Rect withNaN = new Rect(s_NaN, 0F, 1F, 1F);
            Rect sameNaN = withNaN;
            t.Bool("NaN rect == itself", withNaN == sameNaN, false);
            t.Bool("NaN rect Equals itself", withNaN.Equals((object)withNaN), true);
        }

        private static void Vector4AndPlaneChecks(CheckTable t)
        {
            t.Same("Plane((0, 2, 0), (0, 5, 0)).distance", new Plane(new Vector3(0F, 2F, 0F), new Vector3(0F, 5F, 0F)).distance,
                   -10F);
            Plane ground = new Plane(Vector3.up, new Vector3(0F, 5F, 0F));
            t.Same("SignedDistance on the plane", ground.SignedDistance(new Vector3(0F, 5F, 0F)), 0F);
            Plane fromPoints = new Plane(Vector3.zero, Vector3.right, Vector3.forward);
            t.Same("SetFromPoints normal", fromPoints.normal, Vector3.down);
            t.Same("SetFromPoints distance", fromPoints.distance, -0F);
            Plane floor = new Plane(Vector3.up, 0F);
            float enter;
            t.Bool("IntersectRay straight down", floor.IntersectRay(new Ray(new Vector3(0F, 10F, 0F), Vector3.down),
                                                                    out enter), true);
            t.Same("IntersectRay enter", enter, 10F);
            t.Bool("IntersectRay parallel", floor.IntersectRay(new Ray(new Vector3(0F, 10F, 0F), Vector3.right),
                                                               out enter), false);
            t.Same("IntersectRay parallel enter", enter, 0F);
            t.Bool("two points on the plane are on the same side",
                   floor.OnSameSide(Vector3.zero, new Vector3(3F, 0F, 1F)), true);
            t.Same("Vector4(1, 2, 3) w", new Vector4(1F, 2F, 3F).w, 0F);
            t.Same("Normalize((1e-6, 0, 0, 0))", new Vector4(1E-06F, 0F, 0F, 0F).normalized, Vector4.zero);
            t.Same("Normalize((0, 0, 3, 4))", new Vector4(0F, 0F, 3F, 4F).normalized, new Vector4(0F, 0F, 0.6F, 0.8F));
            Vector4 unitX = new Vector4(1F, 0F, 0F, 0F);
            t.Bool("(1, 0, 0, 0) == (1.000005, 0, 0, 0)", unitX == new Vector4(1.000005F, 0F, 0F, 0F), true);
            t.Bool("(1, 0, 0, 0) == (1.00002, 0, 0, 0)", unitX == new Vector4(1.00002F, 0F, 0F, 0F), false);
            t.Same("StepTowards by 3", Vector4.StepTowards(Vector4.zero, new Vector4(10F, 0F, 0F, 0F), 3F),
                   new Vector4(3F, 0F, 0F, 0F));
            t.Same("StepTowards by 20", Vector4.StepTowards(Vector4.zero, new Vector4(10F, 0F, 0F, 0F), 20F),
                   new Vector4(10F, 0F, 0F, 0F));
            t.Raises<IndexOutOfRangeException>("get index 4", () => { float f = Vector4.one[4]; });
            t.Raises<IndexOutOfRangeException>("get index -1", () => { float f = Vector4.one[-1]; });
        }

        private static void MatrixChecks(CheckTable t)
        {
            Matrix4x4 nearIdentity = Matrix4x4.identity;
            nearIdentity.m03 = 0.000005F;
            t.Bool("identity with m03 = 0.000005 isIdentity", nearIdentity.isIdentity, true);
            nearIdentity.m03 = 0.00002F;
            t.Bool("identity with m03 = 0.00002 isIdentity", nearIdentity.isIdentity, false);
            nearIdentity.m03 = 0.00001F;
            t.Bool("identity with m03 = 0.00001 isIdentity", nearIdentity.isIdentity, false);
            t.Bool("zero isIdentity", Matrix4x4.zero.isIdentity, false);
            t.Bool("identity isIdentity", Matrix4x4.identity.isIdentity, true);
            t.Same("zero.inverse", Matrix4x4.zero.inverse, Matrix4x4.zero);
            Matrix4x4 dest;
            t.Bool("Invert(zero)", Matrix4x4.Invert(Matrix4x4.zero, out dest), false);
            t.Same("identity[0, 3]", Matrix4x4.identity[0, 3], 0F);
            t.Same("identity[3, 3]", Matrix4x4.identity[3, 3], 1F);
            Matrix4x4 m = new Matrix4x4();
            m[1, 2] = 7F;
            t.Same("[1, 2] writes position 9", m[9], 7F);
            m.m11 = 3F;
            t.Same("[5, 0] reads m11", m[5, 0], 3F);
            t.Raises<IndexOutOfRangeException>("index 16", () => { float f = Matrix4x4.identity[16]; });
            t.Raises<IndexOutOfRangeException>("index -1", () => { float f = Matrix4x4.identity[-1]; });
            t.Raises<IndexOutOfRangeException>("[0, 4]", () => { float f = Matrix4x4.identity[0, 4]; });
            t.Same("FromScale((2, 3, 4)) * (1, 1, 1, 1)", Matrix4x4.FromScale(new Vector3(2F, 3F, 4F)) * Vector4.one,
                   new Vector4(2F, 3F, 4F, 1F));
            Matrix4x4 nudged = Matrix4x4.identity;
            nudged.m12 = 1E-07F;
            t.Bool("1e-7 apart ==", nudged == Matrix4x4.identity, true);
            t.Bool("1e-7 apart Equals", nudged.Equals((object)Matrix4x4.identity), false);
            Matrix4x4 translate = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.identity, Vector3.one);
            Matrix4x4 scale = Matrix4x4.FromScale(new Vector3(2F, 2F, 2F));
            t.Same("translate * scale applied to a point", (translate * scale).TransformPoint(Vector3.one),
                   new Vector3(3F, 4F, 5F));
            t.Same("the product of a matrix with itself", (scale * scale).GetRow(0), new Vector4(4F, 0F, 0F, 0F));
            Matrix4x4 projective = Matrix4x4.identity;
            projective.m33 = 2F;
            t.Same("TransformPoint divides by w", projective.TransformPoint(new Vector3(2F, 4F, 6F)),
                   new Vector3(1F, 2F, 3F));
            t.Same("TransformPointAffine ignores w", projective.TransformPointAffine(new Vector3(2F, 4F, 6F)),
                   new Vector3(2F, 4F, 6F));
            Matrix4x4 columns = new Matrix4x4();
            columns.SetColumn(1, new Vector4(1F, 2F, 3F, 4F));
            t.Same("SetColumn then GetRow", columns.GetRow(3), new Vector4(0F, 4F, 0F, 0F));
        }

        private static void BoundsAndRayChecks(CheckTable t)
        {
            Bounds box = new Bounds(Vector3.zero, new Vector3(2F, 4F, 6F));
            t.Same("extents", box.extents, new Vector3(1F, 2F, 3F));
            t.Same("min", box.min, new Vector3(-1F, -2F, -3F));
            t.Same("max", box.max, new Vector3(1F, 2F, 3F));
            Bounds moved = box;
            moved.min = Vector3.zero;
            t.Same("min = 0 centre", moved.center, new Vector3(0.5F, 1F, 1.5F));
            t.Same("min = 0 extents", moved.extents, new Vector3(0.5F, 1F, 1.5F));
            Bounds enclosed = box;
            enclosed.Enclose(new Vector3(5F, 0F, 0F));
            t.Same("Enclose((5, 0, 0)) min", enclosed.min, new Vector3(-1F, -2F, -3F));
            t.Same("Enclose((5, 0, 0)) max", enclosed.max, new Vector3(5F, 2F, 3F));
            Bounds expanded = box;
            expanded.Expand(2F);
            t.Same("Expand(2)", expanded.extents, new Vector3(2F, 3F, 4F));
            t.Bool("boxes sharing a face intersect", box.Intersects(new Bounds(new Vector3(2F, 0F, 0F), new Vector3(2F, 2F, 2F))),
                   true);
            Bounds inverted = new Bounds();
            inverted.extents = new Vector3(-1F, -1F, -1F);
            t.Bool("an inverted box intersects nothing above it",
                   inverted.Intersects(new Bounds(new Vector3(0F, 0F, 0F), new Vector3(0.5F, 0.5F, 0.5F))), false);
            Bounds shifted = box;
            shifted.center = new Vector3(1E-06F, 0F, 0F);
            t.Bool("centres 1e-6 apart ==", shifted == box, true);
            t.Bool("centres 1e-6 apart Equals", shifted.Equals((object)box), false);
            Ray ray = new Ray(Vector3.zero, new Vector3(0F, 0F, 10F));
            t.Same("Ray direction normalised", ray.direction, Vector3.forward);
            t.Same("PointAt(2.5)", ray.PointAt(2.5F), new Vector3(0F, 0F, 2.5F));
            t.Same("Ray with a zero direction", new Ray(Vector3.one, Vector3.zero).direction, Vector3.zero);
            Ray2D ray2 = new Ray2D(Vector2.zero, new Vector2(0F, 4F));
            t.Same("Ray2D direction normalised", ray2.direction, Vector2.up);
            t.Same("Ray2D PointAt(3)", ray2.PointAt(3F), new Vector2(0F, 3F));
        }

        private const BindingFlags kAnyMember =
            BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        private static bool TakesArguments(MethodInfo method, object[] arguments)
        {
            ParameterInfo[] parameters = method.GetParameters();
            if (parameters.Length != arguments.Length)
                return false;
            for (int i = 0; i < parameters.Length; i++)
                if (parameters[i].ParameterType != arguments[i].GetType())
                    return false;
            return true;
        }

        // A raise is a failed row of its own, so that one call that cannot be reached hides no other.
        private static T Reflected<T>(CheckTable t, Type type, string name, object target, params object[] arguments)
        {
            foreach (MethodInfo method in type.GetMethods(kAnyMember))
            {
                if (method.Name != name || !TakesArguments(method, arguments))
                    continue;
                try
                {
                    return (T)method.Invoke(target, arguments);
                }
                catch (TargetInvocationException e)
                {
                    t.Bool(type.Name + "." + name + " raised " + e.InnerException.GetType().Name, false, true);
                    return default(T);
                }
            }
            throw new MissingMethodException(type.Name, name);
        }

        private static string Shape(MethodInfo method)
        {
            List<string> parameters = new List<string>();
            foreach (ParameterInfo parameter in method.GetParameters())
                parameters.Add(parameter.ParameterType.FullName);
            return (method.IsStatic ? "static " : "") + method.ReturnType.FullName + "(" +
                   string.Join(",", parameters.ToArray()) + ")";
        }

        // Value returns that come back in registers from a native body but through a hidden pointer
        // from a managed method on this host: 9 to 16 bytes, parameters all passed by value.
        private static bool ReturnsInRegistersNatively(MethodInfo method)
        {
            Type result = method.ReturnType;
            if (!result.IsValueType || result.IsPrimitive || result.IsEnum || result == typeof(void))
                return false;
            foreach (ParameterInfo parameter in method.GetParameters())
                if (!parameter.ParameterType.IsValueType)
                    return false;
            int size = Marshal.SizeOf(result);
            return size > 8 && size <= 16;
        }

        // Internal calls and engine methods reached through reflection, as serializers and tween code
        // reach them: the value of a direct call, with the arguments passed through.
        private static void ReflectionChecks(CheckTable t)
        {
            Assembly engine = typeof(Vector3).Assembly;
            Type clip = engine.GetType("VeltoEngine.GUIClip");
            t.Same("GUIClip.GetTopRect outside OnGUI", Reflected<Rect>(t, clip, "GetTopRect", null), new Rect(0F, 0F, 0F, 0F));
            t.Same("Internal_GetWindowRect of an unknown id",
                   Reflected<Rect>(t, typeof(GUILayoutUtility), "Internal_GetWindowRect", null, 4321), new Rect(0F, 0F, 0F, 0F));
            t.Same("GUIClip.GetMatrix outside OnGUI", Reflected<Matrix4x4>(t, clip, "GetMatrix", null), Matrix4x4.identity);
            t.Same("Input.mousePosition", Reflected<Vector3>(t, typeof(Input), "get_mousePosition", null), Input.mousePosition);
            // A managed method of the same shape as the internal call just reached.
            t.Same("Vector3.zero after Input.mousePosition", Reflected<Vector3>(t, typeof(Vector3), "get_zero", null),
                   Vector3.zero);
            t.Same("Gyroscope.gravity_Internal(0)", Reflected<Vector3>(t, typeof(Gyroscope), "gravity_Internal", null, 0),
                   Input.gyro.gravity);
            Resolution resolution = Reflected<Resolution>(t, typeof(Screen), "get_currentResolution", null);
            t.Int("Screen.currentResolution width", resolution.width, Screen.currentResolution.width);
            t.Int("Screen.currentResolution height", resolution.height, Screen.currentResolution.height);
            Quaternion rotation = Reflected<Quaternion>(t, typeof(VeltoEngine.Random), "get_rotation", null);
            t.Near("Random.rotation is a unit quaternion", Quaternion.Dot(rotation, rotation), 1F, 1E-05F);

            Gradient gradient = new Gradient();
            gradient.colorKeys = new[] {new GradientColorKey(Color.black, 0F), new GradientColorKey(Color.white, 1F)};
            t.Same("Gradient.Evaluate(0.25)", Reflected<Color>(t, typeof(Gradient), "Evaluate", gradient, 0.25F),
                   gradient.Evaluate(0.25F));
            AnimationCurve curve = new AnimationCurve(new Keyframe(0F, 1F), new Keyframe(2F, 3F));
            Keyframe key = Reflected<Keyframe>(t, typeof(AnimationCurve), "GetKey_Internal", curve, 1);
            t.Same("AnimationCurve.GetKey_Internal(1) time", key.time, 2F);
            t.Same("AnimationCurve.GetKey_Internal(1) value", key.value, 3F);
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddVector(7, new Vector4(1F, 2F, 3F, 4F));
            t.Same("MaterialPropertyBlock.GetVector(7)", Reflected<Vector4>(t, typeof(MaterialPropertyBlock), "GetVector", block, 7),
                   new Vector4(1F, 2F, 3F, 4F));

            // Every internal call that returns such a value has its shape called once at load, so
            // that reflection reaches the others of the module the same way.
            Type shapes = engine.GetType("VeltoEngine.ReflectionCallShapes");
            HashSet<string> primed = new HashSet<string>();
            if (shapes != null)
                foreach (MethodInfo method in shapes.GetMethods(kAnyMember | BindingFlags.DeclaredOnly))
                    primed.Add(Shape(method));
            List<string> missing = new List<string>();
            foreach (Type type in engine.GetTypes())
                foreach (MethodInfo method in type.GetMethods(kAnyMember | BindingFlags.DeclaredOnly))
                    if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) != 0 &&
                        ReturnsInRegistersNatively(method) && !primed.Contains(Shape(method)) &&
                        !missing.Contains(Shape(method)))
                        missing.Add(Shape(method));
            t.Int("internal-call shapes not called at load (" + string.Join("; ", missing.ToArray()) + ")", missing.Count, 0);
        }
    }
}
