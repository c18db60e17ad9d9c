using System;
using System.Collections.Generic;
using ScriptChecks;

namespace RestKitScripts
{
    public static class FacadeChecks
    {
        public static void Run(CheckTable table)
        {
            table.Bool("token codec selected", JsonCodec.useTokenCodec, true);
            table.Equal("second entry point", Show.Of(JsonCodec.readText("[1]")), "[Int64 1]");
            table.Equal("text to list", Show.Of("[1,\"a\"]".textToList()), "[Int64 1, \"a\"]");
            table.Equal("text to list of a map", "{}".textToList(), null);
            table.Equal("text to map", Show.Of("{\"a\":true}".textToMap()), "{a: Boolean True}");
            table.Equal("text to map of a list", "[]".textToMap(), null);
            table.Equal("list to text", new List<object> {1, "a"}.listToText(), "[1,\"a\"]");
            table.Equal("map to text", new Dictionary<string, object> {{"a", null}}.mapToText(), "{\"a\":null}");

            string letters = KitUtilities.randomLetters(64);
            bool capitals = letters.Length == 64;
            foreach (char c in letters)
                capitals &= c >= 'A' && c <= 'Z';
            table.Bool("random capitals", capitals, true);
            table.Equal("no letters", KitUtilities.randomLetters(0), "");

            string[] log = LogRecorder.During(() =>
            {
                KitUtilities.logText("{\"a\":[1,2]}");
                KitUtilities.logText(null);
                KitUtilities.logText("1,2");
                KitUtilities.logValue(new Dictionary<string, object> {{"k", "v"}});
            });
            string NL = Environment.NewLine;
            table.Equal("logged indented", log.Length > 0 ? log[0] : "none", "Log: {" + NL + "\t\"a\": [1, 2]" + NL + "}");
            table.Equal("logged null text", log.Length > 1 ? log[1] : "none", "Log: ");
            table.Equal("unindentable text logged as it is", log.Length > 2 ? log[2] : "none", "Log: 1,2");
            table.Equal("logged value", log.Length > 3 ? log[3] : "none", "Log: {" + NL + "\t\"k\": \"v\"" + NL + "}");
        }
    }
}
