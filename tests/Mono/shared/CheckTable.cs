using System;
using System.Collections.Generic;
using System.Globalization;
using VeltoEngine;

namespace ScriptChecks
{
    // One row per check: "ok" or "FAIL", the case, what script code computed and what was expected.
    // Floats are shown round-trippable and compared by bit pattern unless a tolerance is given.
    public sealed class CheckTable
    {
        private readonly string m_Group;
        private readonly List<string> m_Rows = new List<string>();

        public CheckTable(string group)
        {
            m_Group = group;
        }

        public string[] Rows { get { return m_Rows.ToArray(); } }

        private void Add(string name, bool ok, string actual, string expected)
        {
            m_Rows.Add(string.Format("{0,-4} {1}.{2}: {3} (expected {4})", ok ? "ok" : "FAIL", m_Group, name, actual,
                                     expected));
        }

        public static int BitsOf(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        private static string Text(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        private static bool SameBits(float a, float b)
        {
            return BitsOf(a) == BitsOf(b) || (float.IsNaN(a) && float.IsNaN(b));
        }

        // Compared by what script code shows of each.
        public void Equal(string name, object actual, object expected)
        {
            string a = actual == null ? "null" : actual.ToString();
            string e = expected == null ? "null" : expected.ToString();
            Add(name, a == e, a, e);
        }

        public void Same(string name, float actual, float expected)
        {
            Add(name, SameBits(actual, expected), Text(actual), Text(expected));
        }

        public void Near(string name, float actual, float expected, float tolerance)
        {
            Add(name, Math.Abs(actual - expected) <= tolerance, Text(actual), Text(expected) + " +- " + Text(tolerance));
        }

        public void Bits(string name, float value, int expectedBits)
        {
            Add(name, BitsOf(value) == expectedBits, "0x" + BitsOf(value).ToString("X8"), "0x" + expectedBits.ToString("X8"));
        }

        public void Int(string name, int actual, int expected)
        {
            Add(name, actual == expected, actual.ToString(CultureInfo.InvariantCulture),
                expected.ToString(CultureInfo.InvariantCulture));
        }

        public void Bool(string name, bool actual, bool expected)
        {
            Add(name, actual == expected, actual ? "true" : "false", expected ? "true" : "false");
        }

        private static string Text(params float[] values)
        {
            string[] parts = new string[values.Length];
            for (int i = 0; i < values.Length; i++)
                parts[i] = Text(values[i]);
            return "(" + string.Join(", ", parts) + ")";
        }

        private void Components(string name, float[] actual, float[] expected, float tolerance)
        {
            bool ok = true;
            for (int i = 0; i < actual.Length; i++)
                ok &= tolerance == 0F ? SameBits(actual[i], expected[i])
                                      : Math.Abs(actual[i] - expected[i]) <= tolerance;
            Add(name, ok, Text(actual), Text(expected) + (tolerance == 0F ? "" : " +- " + Text(tolerance)));
        }

        public void Same(string name, Vector2 actual, Vector2 expected)
        {
            Components(name, new[] {actual.x, actual.y}, new[] {expected.x, expected.y}, 0F);
        }

        public void Same(string name, Vector3 actual, Vector3 expected)
        {
            Components(name, new[] {actual.x, actual.y, actual.z}, new[] {expected.x, expected.y, expected.z}, 0F);
        }

        public void Near(string name, Vector3 actual, Vector3 expected, float tolerance)
        {
            Components(name, new[] {actual.x, actual.y, actual.z}, new[] {expected.x, expected.y, expected.z},
                       tolerance);
        }

        public void Same(string name, Vector4 actual, Vector4 expected)
        {
            Components(name, new[] {actual.x, actual.y, actual.z, actual.w},
                       new[] {expected.x, expected.y, expected.z, expected.w}, 0F);
        }

        public void Same(string name, Quaternion actual, Quaternion expected)
        {
            Components(name, new[] {actual.x, actual.y, actual.z, actual.w},
                       new[] {expected.x, expected.y, expected.z, expected.w}, 0F);
        }

        public void Near(string name, Quaternion actual, Quaternion expected, float tolerance)
        {
            Components(name, new[] {actual.x, actual.y, actual.z, actual.w},
                       new[] {expected.x, expected.y, expected.z, expected.w}, tolerance);
        }

        public void Same(string name, Color actual, Color expected)
        {
            Components(name, new[] {actual.r, actual.g, actual.b, actual.a},
                       new[] {expected.r, expected.g, expected.b, expected.a}, 0F);
        }

        public void Same(string name, Color32 actual, Color32 expected)
        {
            Add(name, actual.r == expected.r && actual.g == expected.g && actual.b == expected.b && actual.a == expected.a,
                actual.r + "," + actual.g + "," + actual.b + "," + actual.a,
                expected.r + "," + expected.g + "," + expected.b + "," + expected.a);
        }

        public void Same(string name, Rect actual, Rect expected)
        {
            Components(name, new[] {actual.x, actual.y, actual.width, actual.height},
                       new[] {expected.x, expected.y, expected.width, expected.height}, 0F);
        }

        public void Same(string name, Matrix4x4 actual, Matrix4x4 expected)
        {
            float[] a = new float[16];
            float[] e = new float[16];
            for (int i = 0; i < 16; i++)
            {
                a[i] = actual[i];
                e[i] = expected[i];
            }
            Components(name, a, e, 0F);
        }

        // The action must raise exactly T.
        public void Raises<T>(string name, Action action) where T : Exception
        {
            string raised = "nothing";
            try
            {
                action();
            }
            catch (Exception e)
            {
                raised = e.GetType().FullName;
            }
            Add(name, raised == typeof(T).FullName, raised, typeof(T).FullName);
        }
    }
}
