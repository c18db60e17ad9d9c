using System;
using System.IO;
using System.Text;
using ScriptChecks;

namespace RestKitScripts
{
    // Replays the seed corpus of outside JSON texts through every reader of the kit: nothing may
    // raise (but the secondary reader's documented format error), "good-" texts decode and write
    // back stably, "bad-" texts fail with exactly one decode-failure entry.
    public static class CorpusChecks
    {
        public const string FolderVariable = "VELTO_RESTKIT_CORPUS";

        public static void Run(CheckTable table)
        {
            string folder = Environment.GetEnvironmentVariable(FolderVariable);
            string[] files = folder != null && Directory.Exists(folder) ? Directory.GetFiles(folder) : new string[0];
            Array.Sort(files, StringComparer.Ordinal);
            table.Bool("corpus found", files.Length > 0, true);
            foreach (string path in files)
            {
                string name = Path.GetFileName(path);
                string text = Encoding.UTF8.GetString(File.ReadAllBytes(path));
                table.Equal(name, Replay(text, name.StartsWith("good-", StringComparison.Ordinal)), "ok");
            }
        }

        private static string Replay(string text, bool good)
        {
            try
            {
                object value = null;
                string[] log = LogRecorder.During(() => value = JsonCodec.readValue(text));
                int failures = LogRecorder.Count(log, "JSON decode failed");
                if (good && (failures != 0 || log.Length != 0))
                    return "logged " + string.Join("|", log);
                if (!good && (value != null || failures != 1 || log.Length != 1))
                    return "read " + Show.Of(value) + " with " + log.Length + " entries";
                if (good)
                {
                    string written = JsonCodec.writeValue(value);
                    string again = written == null ? null : JsonCodec.writeValue(JsonCodec.readValue(written));
                    if (written == null || again != written)
                        return "unstable write " + written + " then " + again;
                    if (JsonFormatter.formatText(written) == null)
                        return "written text not indentable";
                }
                try
                {
                    JsonBasicReader.read(text);
                }
                catch (FormatException)
                {
                }
                ServiceError error = ServiceError.CreateFromText(text);
                if (error.ToString() == null)
                    return "no error text";
                JsonFormatter.formatText(text);
                return "ok";
            }
            catch (Exception error)
            {
                return "raised " + error.GetType().Name + ": " + error.Message;
            }
        }
    }
}
