using System;
using System.Text;
using ScriptChecks;

namespace RestKitScripts
{
    public static class FormatterChecks
    {
        private static readonly string NL = Environment.NewLine;

        private static string Repeat(string text, int count)
        {
            StringBuilder built = new StringBuilder(text.Length * count);
            for (int i = 0; i < count; i++)
                built.Append(text);
            return built.ToString();
        }

        // The most indent units at the start of any line.
        private static int DeepestIndent(string text)
        {
            int deepest = 0;
            foreach (string line in text.Split(new[] {NL}, StringSplitOptions.None))
            {
                int units = 0;
                while (units < line.Length && line[units] == '\t')
                    units++;
                if (units > deepest)
                    deepest = units;
            }
            return deepest;
        }

        // The text without spaces, tabs and line breaks (the test texts hold none in strings).
        private static string WithoutWhiteSpace(string text)
        {
            StringBuilder kept = new StringBuilder(text.Length);
            foreach (char c in text)
            {
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    kept.Append(c);
            }
            return kept.ToString();
        }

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

            // Past the indented depth containers stay on their line: the deepest indent is the
            // bound's, nothing but white space is added, and the output grows with the input.
            int depth = JsonFormatter.MaxIndentedDepth + 3;
            string deep = Repeat("{\"a\":", depth) + "[1,{\"b\":2,\"c\":3}]" + Repeat("}", depth);
            string indented = JsonFormatter.formatText(deep);
            table.Equal("deep: deepest indent", DeepestIndent(indented), JsonFormatter.MaxIndentedDepth);
            table.Equal("deep: only white space added", WithoutWhiteSpace(indented), deep);
            table.Bool("deep: innermost on one line",
                       indented.Contains("{\"a\": {\"a\": {\"a\": [1, {\"b\": 2, \"c\": 3}]}}}"), true);
            // 60 000 characters of nesting once gave 150 MB.
            string nested = Repeat("{\"a\":", 10000) + "1" + Repeat("}", 10000);
            string long_ = JsonFormatter.formatText(nested);
            table.Bool("nested: indented", long_ != null, true);
            table.Bool("nested: linear size", long_ != null && long_.Length < 10 * nested.Length, true);
            string openers = JsonFormatter.formatText(Repeat("{", 100000));
            table.Bool("openers: linear size", openers != null && openers.Length < 50 * 100000, true);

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
