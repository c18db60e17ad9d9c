using System;
using ScriptChecks;
using VeltoEngine;

namespace ServicesChecks
{
    // The preference value store: exact stored texts, round trips, and the blocks it refuses.
    public static class PrefsChecks
    {
        private static string Joined<T>(T[] values)
        {
            return string.Join(",", Array.ConvertAll(values, v => Convert.ToString(v, System.Globalization.CultureInfo.InvariantCulture)));
        }

        private static string Stored(string key)
        {
            return PlayerPrefs.HasKey(key) ? PlayerPrefs.GetString(key) : "(unset)";
        }

        public static void Layouts(CheckTable table)
        {
            PlayerPrefs.DeleteAll();
            bool[] bits = { true, false, true, true, false, false, false, false, true };
            table.Bool("bool array", PrefsValueStore.setBoolArray("b", bits), true);
            table.Equal("bool block", Stored("b"), "AgkAAAANAQ==");
            table.Int("7-byte block", Convert.FromBase64String(Stored("b")).Length, 7);
            table.Equal("bools back", Joined(PrefsValueStore.getBoolArray("b")), Joined(bits));

            string[][] stored =
            {
                new[] { "int array", PrefsValueStore.setIntArray("i", new[] { 1, -2 }) + "", Stored("i"), "True", "AQEAAAD+////" },
                new[] { "float array", PrefsValueStore.setFloatArray("f", new[] { 1f }) + "", Stored("f"), "True", "AAAAgD8=" },
                new[] { "vector3", PrefsValueStore.setVector3("v", new Vector3(1, 2, 3)) + "", Stored("v"), "True", "AAAAgD8AAABAAABAQA==" },
                new[] { "vector3 array", PrefsValueStore.setVector3Array("va", new[] { new Vector3(1, 2, 3) }) + "", Stored("va"), "True", "BQAAgD8AAABAAABAQA==" },
            };
            foreach (string[] row in stored)
            {
                table.Equal(row[0] + " result", row[1], row[3]);
                table.Equal(row[0] + " text", row[2], row[4]);
            }
            table.Equal("ints back", Joined(PrefsValueStore.getIntArray("i")), "1,-2");
            table.Same("vector3 back", PrefsValueStore.getVector3("v"), new Vector3(1, 2, 3));
            table.Same("vector3 array back", PrefsValueStore.getVector3Array("va")[0], new Vector3(1, 2, 3));

            PrefsValueStore.setFloatArray("two", new[] { 4f, 5f });
            table.Same("too few components", PrefsValueStore.getVector3("two"), new Vector3(0, 0, 0));
            table.Same("missing quaternion", PrefsValueStore.getQuaternion("none"), new Quaternion(0, 0, 0, 1));
            table.Same("missing colour default", PrefsValueStore.getColor("none", new Color(1, 0, 0, 1)), new Color(1, 0, 0, 1));
            PrefsValueStore.setColorArray("c", new[] { new Color(0.25f, 0.5f, 0.75f, 1f) });
            table.Same("colour array back", PrefsValueStore.getColorArray("c")[0], new Color(0.25f, 0.5f, 0.75f, 1f));
            PrefsValueStore.setQuaternionArray("q", new[] { new Quaternion(1, 2, 3, 4) });
            table.Same("quaternion array back", PrefsValueStore.getQuaternionArray("q")[0], new Quaternion(1, 2, 3, 4));
            PrefsValueStore.setVector2Array("v2", new[] { new Vector2(-1, 8) });
            table.Same("vector2 array back", PrefsValueStore.getVector2Array("v2")[0], new Vector2(-1, 8));

            table.Bool("bool", PrefsValueStore.setBool("t", true) && PrefsValueStore.getBool("t"), true);
            table.Int("bool as integer", PlayerPrefs.GetInt("t"), 1);
            table.Bool("missing bool default", PrefsValueStore.getBool("none", true), true);
            table.Equal("missing int defaults", Joined(PrefsValueStore.getIntArray("none", 3, 2)), "3,3");
            table.Equal("missing bools", Joined(PrefsValueStore.getBoolArray("none")), "");

            string[] strings = { "ab", "", "c" };
            table.Bool("string array", PrefsValueStore.setStringArray("s", strings), true);
            string text = Stored("s");
            table.Equal("string header", text.Substring(0, 8), "AwIAAQ==");
            table.Equal("strings after the separator", text.Substring(9), "abc");
            table.Equal("strings back", string.Join("/", PrefsValueStore.getStringArray("s")), "ab//c");
            table.Bool("255 characters", PrefsValueStore.setStringArray("long", new[] { new string('x', 255) }), true);
            table.Int("255 back", PrefsValueStore.getStringArray("long")[0].Length, 255);
            PlayerPrefs.DeleteAll();
        }

        // Each refused write logs one error, returns false and stores nothing.
        public static void RefusedWrites(CheckTable table)
        {
            PlayerPrefs.DeleteAll();
            var cases = new[]
            {
                new { name = "256 characters", write = (Func<bool>)(() => PrefsValueStore.setStringArray("k", new[] { new string('x', 256) })) },
                new { name = "null string", write = (Func<bool>)(() => PrefsValueStore.setStringArray("k", new[] { "a", null })) },
                new { name = "empty strings", write = (Func<bool>)(() => PrefsValueStore.setStringArray("k", new string[0])) },
                new { name = "empty bools", write = (Func<bool>)(() => PrefsValueStore.setBoolArray("k", new bool[0])) },
                new { name = "empty ints", write = (Func<bool>)(() => PrefsValueStore.setIntArray("k", new int[0])) },
                new { name = "empty colours", write = (Func<bool>)(() => PrefsValueStore.setColorArray("k", new Color[0])) },
            };
            foreach (var c in cases)
            {
                bool result = true;
                string[] log = LogRecorder.During(() => result = c.write());
                table.Bool(c.name + " returns false", result, false);
                table.Bool(c.name + " logs an error naming the key", log.Length == 1 && log[0].StartsWith("Error:") && log[0].Contains(" k "), true);
                table.Bool(c.name + " stores nothing", PlayerPrefs.HasKey("k"), false);
            }
        }

        // What other code may have stored under a key: each read logs one error and returns empty.
        public static void RefusedReads(CheckTable table)
        {
            var cases = new[]
            {
                new { name = "not base64 as floats", stored = "not base64!", read = (Func<string, Array>)(PrefsValueStore.getFloatArray), message = "corrupt" },
                new { name = "not base64 as bools", stored = "%%%%", read = (Func<string, Array>)(PrefsValueStore.getBoolArray), message = "corrupt" },
                // Bool block, count 9 but only one data byte: at most 8 values fit.
                new { name = "count too large", stored = "AgkAAAAN", read = (Func<string, Array>)(PrefsValueStore.getBoolArray), message = "corrupt" },
                new { name = "negative count", stored = "Av////8N", read = (Func<string, Array>)(PrefsValueStore.getBoolArray), message = "corrupt" },
                new { name = "short bool block", stored = "AgEAAAA=", read = (Func<string, Array>)(PrefsValueStore.getBoolArray), message = "corrupt" },
                new { name = "int block as floats", stored = "AQEAAAD+////", read = (Func<string, Array>)(PrefsValueStore.getFloatArray), message = "Float" },
                new { name = "float block as bools", stored = "AAAAgD8AAABAAABAQA==", read = (Func<string, Array>)(PrefsValueStore.getBoolArray), message = "Bool" },
                new { name = "odd length", stored = "AQEAAA==", read = (Func<string, Array>)(PrefsValueStore.getIntArray), message = "corrupt" },
                new { name = "three floats as vector2", stored = "BAAAgD8AAABAAABAQA==", read = (Func<string, Array>)(PrefsValueStore.getVector2Array), message = "corrupt" },
                new { name = "strings past the end", stored = "AwIAAQ==|ab", read = (Func<string, Array>)(PrefsValueStore.getStringArray), message = "corrupt" },
                new { name = "separator too early", stored = "Aw|x", read = (Func<string, Array>)(PrefsValueStore.getStringArray), message = "corrupt" },
                new { name = "ints as strings", stored = "AQEAAAD+////|", read = (Func<string, Array>)(PrefsValueStore.getStringArray), message = "String" },
                new { name = "no separator", stored = "AwIAAQ==", read = (Func<string, Array>)(PrefsValueStore.getStringArray), message = "corrupt" },
            };
            foreach (var c in cases)
            {
                PlayerPrefs.SetString("k", c.stored);
                Array result = null;
                string raised = "nothing";
                string[] log = LogRecorder.During(() =>
                {
                    try
                    {
                        result = c.read("k");
                    }
                    catch (Exception e)
                    {
                        raised = e.GetType().Name;
                    }
                });
                table.Equal(c.name + " raises nothing", raised, "nothing");
                table.Int(c.name + " is empty", result == null ? -1 : result.Length, 0);
                table.Bool(c.name + " logs " + c.message, log.Length == 1 && log[0].StartsWith("Error:") && log[0].Contains(c.message) &&
                           log[0].Contains(" k "), true);
            }
            PlayerPrefs.DeleteAll();
        }
    }
}
