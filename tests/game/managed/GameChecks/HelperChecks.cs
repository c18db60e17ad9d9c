using System;
using System.IO;
using System.Text;
using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public class ExportRecord
    {
        public string name;
        public int value;
    }

    // The XML serializer refuses a type without a parameterless constructor.
    public class UnexportableRecord
    {
        public int value;

        public UnexportableRecord(int value)
        {
            this.value = value;
        }
    }

    public static class HelperChecks
    {
        public static void Easing(CheckTable table)
        {
            table.Near("sine out half way", EasingCurves.Evaluate(2, 0F, 10F, 1F, 2F), 7.0710678F, 1e-5F);
            table.Near("an unknown type is sine in-out", EasingCurves.Evaluate(12, 0F, 10F, 1F, 2F), 5F, 1e-5F);
            table.Near("type 9 starts at b", EasingCurves.Evaluate(9, 1F, 2F, 0F, 4F), 1F, 1e-6F);
            table.Near("type 9 peaks at d/2", EasingCurves.Evaluate(9, 1F, 2F, 2F, 4F), 3F, 1e-6F);
            table.Near("type 9 returns at d", EasingCurves.Evaluate(9, 1F, 2F, 4F, 4F), 1F, 1e-6F);
            table.Same("exponential in at 0 is b", EasingCurves.Evaluate(7, 1F, 2F, 0F, 0F), 1F);
            table.Same("exponential out at 0 over 0 is b + c", EasingCurves.Evaluate(8, 1F, 2F, 0F, 0F), 3F);

            int[] outside = {0, 33, -1};
            foreach (int type in outside)
                table.Same("range type " + type + " gives 0", EasingCurves.EvaluateRange(type, 2F, 4F, 0.5F), 0F);
            table.Same("linear is not clamped", EasingCurves.EvaluateRange(1, 2F, 4F, 1.5F), 5F);
            table.Same("the spring clamps", EasingCurves.EvaluateRange(32, 2F, 4F, 1.5F), 4F);
            table.Same("exponential in at 0 is not the start", EasingCurves.EvaluateRange(17, 2F, 4F, 0F),
                       2.001953125F);
            table.Same("quadratic in-out half way", EasingCurves.EvaluateRange(4, 0F, 1F, 0.5F), 0.5F);
            table.Near("bounce out ends at the end", EasingCurves.EvaluateRange(24, 0F, 1F, 1F), 1F, 1e-5F);
            table.Near("bounce in starts at the start", EasingCurves.EvaluateRange(23, 0F, 1F, 0F), 0F, 1e-5F);
            table.Near("back in ends at the end", EasingCurves.EvaluateRange(26, 0F, 1F, 1F), 1F, 1e-5F);
            table.Bool("back in dips below the start", EasingCurves.EvaluateRange(26, 0F, 1F, 0.2F) < 0F, true);
            table.Same("elastic in at 0", EasingCurves.EvaluateRange(29, 3F, 5F, 0F), 3F);
            table.Same("elastic out at 1", EasingCurves.EvaluateRange(30, 3F, 5F, 1F), 5F);
            table.Bool("circular in outside 0..1 is not a number",
                       float.IsNaN(EasingCurves.EvaluateRange(20, 0F, 1F, 1.5F)), true);
            float[] samples = {0F, 0.1F, 0.3F, 0.5F, 0.7F, 0.95F, 1F};
            foreach (float t in samples)
                table.Same("types 28 and 31 agree at " + t, EasingCurves.EvaluateRange(28, -1F, 3F, t),
                           EasingCurves.EvaluateRange(31, -1F, 3F, t));

            // An ease keeps its pace at any frame time: one long frame covers what the short frames
            // of the same time cover, and a fast ease never overshoots its target in a long frame.
            table.Near("a frame of 1/60 s eases by rate x dt", EasingCurves.EaseFactor(20F, 1F / 60F), 20F / 60F, 1e-6F);
            float[] rates = {3F, 10F, 20F, 50F};
            float[] frames = {0.05F, 0.1F};
            foreach (float rate in rates)
                foreach (float dt in frames)
                {
                    float shortFrames = 0F;
                    for (int i = 0; i < Mathf.RoundToInt(dt * 60F); i++)
                        shortFrames = Mathf.Lerp(shortFrames, 1F, EasingCurves.EaseFactor(rate, 1F / 60F));
                    table.Near("rate " + rate + " over one frame of " + dt + " s",
                               Mathf.Lerp(0F, 1F, EasingCurves.EaseFactor(rate, dt)), shortFrames, 1e-4F);
                }
            table.Same("an ease of 60 or more per second arrives", EasingCurves.EaseFactor(80F, 0.1F), 1F);
            table.Same("no time no ease", EasingCurves.EaseFactor(20F, 0F), 0F);
        }

        public static void Helpers(CheckTable table)
        {
            string[][] clock =
            {
                new[] {"180", "00:00 AM"}, new[] {"0", "12:00 PM"}, new[] {"270", "06:00 AM"},
                new[] {"90", "06:00 PM"}, new[] {"187.5", "00:30 AM"}, new[] {"360", "12:00 PM"},
                new[] {"337.5", "10:30 AM"}, new[] {"-540", "0-24:00 AM"},
            };
            foreach (string[] row in clock)
                table.Equal("clock at " + row[0], EasingCurves.ClockTimeText(float.Parse(row[0], System.Globalization.CultureInfo.InvariantCulture)), row[1]);
            StringBuilder builder = null;
            StringBuilder returned = EasingCurves.AppendClockTime(180F, ref builder);
            table.Bool("a missing builder is made and handed back", builder != null && (object)returned == builder,
                       true);
            builder.Append("left over");
            table.Equal("the builder is cleared first", EasingCurves.AppendClockTime(0F, ref builder).ToString(),
                        "12:00 PM");

            table.Same("angle of the zero vector", EasingCurves.DirectionAngle(Vector3.zero), 0F);
            table.Near("angle of a downward slope", EasingCurves.DirectionAngle(new Vector3(0F, -1F, 1F)), 45F, 1e-3F);
            table.Near("angle of an upward slope", EasingCurves.DirectionAngle(new Vector3(0F, 1F, 1F)), 315F, 1e-3F);

            GameObject holder = new GameObject("turned");
            Quaternion start = Quaternion.Euler(10F, 20F, 30F);
            holder.transform.rotation = start;
            Quaternion before = holder.transform.rotation;
            EasingCurves.TurnToDirection(holder.transform, Vector3.up, 1F, 0F, false);
            table.Same("turning toward up leaves the transform", holder.transform.rotation, before);
            EasingCurves.TurnToDirection(holder.transform, Vector3.zero, 1F, 0F, false);
            table.Same("turning toward zero leaves the transform", holder.transform.rotation, before);
            EasingCurves.TurnToDirection(holder.transform, new Vector3(1F, 1F, 0F), 1F, 0F, false);
            Quaternion turned = holder.transform.rotation;
            table.Bool("a turn keeps the rotation in the plane", turned.x == 0F && turned.y == 0F, true);
            table.Bool("and turns", turned != before, true);
            Object.DestroyImmediate(holder);

            string[][] names =
            {
                new[] {"m_bestScore", "Best Score"}, new[] {"ProgressSlot2", "Progress Slot 2"},
                new[] {"Currency", "Currency"}, new[] {"_", ""}, new[] {"", ""}, new[] {"run_count", "Run count"},
            };
            foreach (string[] row in names)
                table.Equal("prettified '" + row[0] + "'", EasingCurves.PrettifyName(row[0]), row[1]);
        }

        private static string ReadText(string path)
        {
            return File.Exists(path) ? File.ReadAllText(path) : "";
        }

        // The export replaces the file through a temporary one; a failed export keeps the earlier file.
        public static void Xml(CheckTable table)
        {
            string folder = Application.persistentDataPath + EasingCurvesPaths.Folder;
            string path = folder + EasingCurvesPaths.File;
            if (File.Exists(path))
                File.Delete(path);
            if (Directory.Exists(Application.dataPath + EasingCurvesPaths.Folder))
                Directory.Delete(Application.dataPath + EasingCurvesPaths.Folder, true);
            EasingCurves.SaveAsXml(new ExportRecord {name = "first", value = 3});
            byte[] written = File.Exists(path) ? File.ReadAllBytes(path) : new byte[0];
            string text = Encoding.UTF8.GetString(written);
            table.Bool("the export is written into the sandbox", written.Length > 0, true);
            table.Bool("and nothing into the bundle", Directory.Exists(Application.dataPath + EasingCurvesPaths.Folder),
                       false);
            table.Bool("without a byte-order mark", written.Length > 0 && written[0] == (byte)'<', true);
            table.Bool("declared as UTF-8", text.StartsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), true);
            table.Bool("holding the value", text.Contains("<value>3</value>"), true);

            EasingCurves.SaveAsXml(new ExportRecord {name = "second", value = 4});
            table.Bool("a second export replaces the first", ReadText(path).Contains("second"), true);

            EasingCurves.SaveAsXml(new UnexportableRecord(5));
            EasingCurves.SaveAsXml(null);
            table.Bool("a failed export keeps the earlier file", ReadText(path).Contains("second"), true);
            table.Bool("and leaves no temporary file", File.Exists(path + ".tmp"), false);
            if (Directory.Exists(folder))
                Directory.Delete(folder, true);
        }
    }

    internal static class EasingCurvesPaths
    {
        public const string Folder = "/Export";
        public const string File = "/export.xml";
    }
}
