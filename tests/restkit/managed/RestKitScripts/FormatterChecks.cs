using System;
using ScriptChecks;

namespace RestKitScripts
{
    public static class FormatterChecks
    {
        private static readonly string NL = Environment.NewLine;

        public static void Run(CheckTable table)
        {
            string[][] cases =
            {
                new[] {"empty", "", ""},
                new[] {"empty object", "{}", "{" + NL + "\t" + NL + "}"},
                new[] {"array on one line", "[1,2,3]", "[1, 2, 3]"},
                new[] {"members", "{\"a\":1,\"b\":2}", "{" + NL + "\t\"a\": 1, \t" + NL + "\t\"b\": 2" + NL + "}"},
                new[] {"nested object after a colon", "{\"a\":{\"b\":1}}",
                       "{" + NL + "\t\"a\": " + NL + "\t{" + NL + "\t\t\"b\": 1" + NL + "\t}" + NL + "}"},
                new[] {"inner spaces kept", "{ \"a\" : \"x y\" }", "{" + NL + "\t\"a\": \"x y\"" + NL + "}"},
                new[] {"brackets inside strings", "[\"{,}[:]\"]", "[\"{,}[:]\"]"},
                new[] {"apostrophe strings", "['a, b',1]", "['a, b', 1]"},
                new[] {"escaped quote", "[\"a\\\" ,b\"]", "[\"a\\\" ,b\"]"},
                // Only the previous character is tested: the string seems to stay open.
                new[] {"escaped backslash at the end", "[\"a\\\\\", 1]", "[\"a\\\\\", 1]"},
                new[] {"tabs and line breaks copied", "[1,\t2]", "[1, \t2]"},
                new[] {"comma outside containers", "1,2", null},
                new[] {"closer without opener", "]", null},
                new[] {"brace without opener", "}", null},
                new[] {"comma after the last closer", "[1],", null},
            };
            foreach (string[] c in cases)
                table.Equal(c[0], JsonFormatter.formatText(c[1]), c[2]);
            table.Equal("null text", JsonFormatter.formatText(null), null);

            // The text forms of decoded values are their indented encodings.
            object decoded = JsonCodec.readValue("{\"a\":[1,2]}");
            table.Equal("map text form", decoded.ToString(), "{" + NL + "\t\"a\": [1, 2]" + NL + "}");
            table.Equal("list text form", JsonCodec.readValue("[1,\"a\"]").ToString(), "[1, \"a\"]");
            JsonList selfList = new JsonList(2);
            selfList.Add(selfList);
            table.Equal("unwritable text form", selfList.ToString(), "");
        }
    }
}
