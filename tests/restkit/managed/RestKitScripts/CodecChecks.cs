using System;
using System.Collections;
using System.Collections.Generic;
using System.Text;
using ScriptChecks;

namespace RestKitScripts
{
    public static class CodecChecks
    {
        private const string kDecodeFailed = "JSON decode failed";
        private const string kEncodeFailed = "JSON encode failed";

        // Reads the text and checks the value and how many decode failures were logged.
        private static void Read(CheckTable table, string name, string json, string expected, int failures)
        {
            object value = null;
            string[] log = LogRecorder.During(() => value = JsonCodec.readValue(json));
            table.Equal(name, Show.Of(value), expected);
            table.Int(name + ".log", LogRecorder.Count(log, kDecodeFailed), failures);
            table.Int(name + ".entries", log.Length, failures);
        }

        public static void Reading(CheckTable table)
        {
            Read(table, "integer", "12", "Int64 12", 0);
            Read(table, "point", "12.0", "Double 12", 0);
            Read(table, "exponent", "1e3", "Double 1000", 0);
            Read(table, "Exponent", "1E3", "Double 1000", 0);
            Read(table, "negative zero", "-0", "Int64 0", 0);
            Read(table, "negative", " -12.5 ", "Double -12.5", 0);
            Read(table, "plus", "+1", "null", 1);
            Read(table, "bare point", ".5", "null", 1);
            Read(table, "empty", "", "null", 1);
            Read(table, "blank", "   ", "null", 1);
            Read(table, "twenty nines", "99999999999999999999", "null", 1);
            Read(table, "largest integer", "9223372036854775807", "Int64 9223372036854775807", 0);
            Read(table, "null literal", "null", "null", 0);
            Read(table, "null text", null, "null", 0);
            Read(table, "literals", "[true,false,null]", "[Boolean True, Boolean False, null]", 0);
            Read(table, "bad literal", "[tru]", "null", 1);
            Read(table, "object", "{\"a\":{\"b\":[1,\"x\"]}}", "{a: {b: [Int64 1, \"x\"]}}", 0);
            Read(table, "unclosed array", "[1,2", "null", 1);
            Read(table, "unclosed object", "{\"a\":1", "null", 1);
            Read(table, "missing colon", "{\"a\" 1}", "null", 1);
            Read(table, "missing value", "{\"a\":}", "null", 1);
            // A run of number characters is a number only when all of it is one.
            foreach (string malformed in new[] {"[1-]", "[1e5-]", "[5+]", "[01]", "[1.]", "[1e]", "[-]", "[0-1]", "[1.5.2]"})
                Read(table, "malformed number " + malformed, malformed, "null", 1);
            Read(table, "signed exponent", "[1e+2,1E-2]", "[Double 100, Double 0.01]", 0);
            table.Equal("negative zero keeps its sign", JsonCodec.writeValue(JsonCodec.readValue("[-0.0,-0]")), "[-0.0,0]");

            object map = JsonCodec.readValue("{\"a\":[1]}");
            table.Equal("object kind", map.GetType().Name, "JsonMap");
            table.Equal("array kind", ((IDictionary<string, object>)map)["a"].GetType().Name, "JsonList");
            // The message goes through the log as a JSON string, so the text shows quoted and escaped.
            string[] log = LogRecorder.During(() => JsonCodec.readValue("[\"a"));
            table.Equal("failure entry", log.Length == 1 ? log[0] : string.Join("|", log),
                        "Log: \"JSON decode failed: unterminated string at offset 1: [\\\"a\"");
            // A huge text gives a bounded entry that says why and where.
            string huge = "[" + new string('1', 100000) + "-]";
            log = LogRecorder.During(() => JsonCodec.readValue(huge));
            table.Equal("huge failure entry", log.Length == 1 && log[0].Length < 200 ? log[0] : log.Length + " entries",
                        "Log: \"JSON decode failed: malformed number at offset 1: [" + new string('1', 32) + "...\"");
            log = LogRecorder.During(() => JsonCodec.readValue("{\"key\":[1,2,x]}"));
            table.Equal("failure in the middle", string.Join("|", log),
                        "Log: \"JSON decode failed: no value starts here at offset 12: {\\\"key\\\":[1,2,x]}\"");
        }

        public static void Lenient(CheckTable table)
        {
            Read(table, "spaces for commas", "[1 2]", "[Int64 1, Int64 2]", 0);
            Read(table, "stray commas", "[,1,,2,]", "[Int64 1, Int64 2]", 0);
            Read(table, "object commas", "{,\"a\":1,,\"b\":2,}", "{a: Int64 1, b: Int64 2}", 0);
            Read(table, "duplicate key", "{\"a\":1,\"a\":2}", "{a: Int64 2}", 0);
            Read(table, "trailing junk", "[1,2]xyz", "[Int64 1, Int64 2]", 0);
            Read(table, "escape of another letter", "\"a\\qb\"", "\"ab\"", 0);
            Read(table, "ends in one backslash", "\"abc\\", "null", 1);
            Read(table, "unterminated", "\"abc", "null", 1);
            Read(table, "high surrogate then letter", "\"\\ud83dx\"", "null", 1);
            Read(table, "high surrogate then BMP escape", "\"\\ud83d\\u0041\"", "null", 1);
            Read(table, "lone low surrogate", "\"\\ude00\"", "null", 1);
            Read(table, "short unicode escape", "\"\\u41\"", "null", 1);
            Read(table, "bad hex", "\"\\uZZZZ\"", "null", 1);
            Read(table, "escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\"\\/\b\f\n\r\t\"", 0);
            Read(table, "tokens across white space", " \t\r\n{ \"a\" :\n[ 1 , 2 ] }", "{a: [Int64 1, Int64 2]}", 0);

            table.Equal("surrogate pair", Show.Units((string)JsonCodec.readValue("\"\\ud83d\\ude00\"")), "D83D DE00");
            table.Equal("unicode escape", Show.Units((string)JsonCodec.readValue("\"\\u00e9\\u0041\"")), "00E9 0041");
            table.Equal("raw control character", Show.Units((string)JsonCodec.readValue("\"\u0001\"")), "0001");
        }

        private sealed class Refusing : JsonMappingStrategy
        {
            public bool TryMakeJsonValue(object value, out object result)
            {
                result = null;
                return false;
            }

            public object ConvertToType(object value, Type type)
            {
                return null;
            }
        }

        private sealed class Opaque
        {
            public override string ToString()
            {
                return "opaque value";
            }
        }

        private enum Colour
        {
            Red = 2
        }

        private sealed class Record
        {
            public string name = "n";
            public int count = 3;
            public Colour colour = Colour.Red;
        }

        private static void Write(CheckTable table, string name, object value, string expected)
        {
            string json = null;
            string[] log = LogRecorder.During(() => json = JsonCodec.writeValue(value));
            table.Equal(name, json, expected);
            table.Int(name + ".entries", log.Length, 0);
        }

        public static void Writing(CheckTable table)
        {
            Write(table, "text map", new Dictionary<string, string> {{"a", "b"}}, "{\"a\":\"b\"}");
            Write(table, "string", "ab", "\"ab\"");
            Write(table, "byte", (byte)3, "3");
            Write(table, "short", (short)-3, "-3");
            Write(table, "double", 3.0, "3.0");
            Write(table, "integral double", 1000.0, "1000.0");
            Write(table, "negative zero", -0.0, "-0.0");
            Write(table, "single negative zero", -0.0F, "-0.0");
            Write(table, "integral single", 2F, "2.0");
            Write(table, "double fraction", 0.1, "0.1");
            Write(table, "large double", 1e20, "1E+20");
            Write(table, "single", 0.1F, "0.1");
            Write(table, "long", long.MinValue, "-9223372036854775808");
            Write(table, "unsigned long", ulong.MaxValue, "18446744073709551615");
            Write(table, "decimal", 1.50M, "1.50");
            Write(table, "escaped", "\t\r\n\b\f\"\\/", "\"\\t\\r\\n\\b\\f\\\"\\\\/\"");
            Write(table, "control characters and non-ASCII", "\u0000\u0001\u001f\u007f\u00e9",
                  "\"\\u0000\\u0001\\u001f\u007f\u00e9\"");
            Write(table, "no white space", new object[] {1, new Dictionary<string, object> {{"a", new object[] {true, null}}}},
                  "[1,{\"a\":[true,null]}]");
            Write(table, "other map", new Hashtable {{"k", 1}}, "{\"k\":1}");
            Write(table, "set", new HashSet<int> {4}, "[4]");
            Write(table, "record", new Record(), "{\"name\":\"n\",\"count\":3,\"colour\":2}");
            Write(table, "date", new DateTime(2020, 1, 2, 3, 4, 5, 600, DateTimeKind.Utc), "\"2020-01-02T03:04:05.6Z\"");
            Write(table, "guid", new Guid("00112233-4455-6677-8899-aabbccddeeff"), "\"00112233-4455-6677-8899-aabbccddeeff\"");
            Write(table, "uri", new Uri("http://localhost/a?b=1"), "\"http://localhost/a?b=1\"");
            Write(table, "bare object", new object(), "{}");

            // A refused value stops the object before its closing brace; the log has the failure, then the value.
            JsonMappingStrategy saved = JsonTokenCodec.currentStrategy;
            JsonTokenCodec.currentStrategy = new Refusing();
            try
            {
                string json = "unset";
                string[] log = LogRecorder.During(() => json = JsonCodec.writeValue(
                                                      new Dictionary<string, object> {{"a", 1}, {"b", new Opaque()}}));
                table.Equal("refused.result", json, null);
                table.Equal("refused.log", string.Join("|", log),
                            "Log: \"JSON encode failed\"|Log: \"System.Collections.Generic.Dictionary`2[System.String,System.Object]\"");
                log = LogRecorder.During(() => json = JsonCodec.writeValue(new Opaque()));
                table.Equal("refused value's own text", string.Join("|", log), "Log: \"JSON encode failed\"|Log: \"opaque value\"");
                // The text written before the refusal is not handed out.
                StringBuilder partial = new StringBuilder();
                table.Bool("refused.flag", JsonTokenCodec.writeAny(JsonTokenCodec.currentStrategy,
                                                                   new Dictionary<string, object> {{"a", 1}, {"b", new Opaque()}},
                                                                   partial), false);
                table.Equal("refused.no closing brace", partial.ToString(), "{\"a\":1,\"b\":");
                table.Equal("strategy refuses", JsonTokenCodec.writeValue(new object[] {1, new Opaque()}), null);
                table.Equal("plain values need no strategy", JsonTokenCodec.writeValue(new object[] {1, "a"}), "[1,\"a\"]");
            }
            finally
            {
                JsonTokenCodec.currentStrategy = saved;
            }
            table.Bool("default strategy back", JsonTokenCodec.currentStrategy == JsonTokenCodec.defaultStrategy, true);

            // Decoded trees come back out as the same text.
            const string tree = "{\"a\":[1,2.5,\"x\\n\",true,null,{}],\"b\":{\"c\":[]}}";
            table.Equal("round trip", JsonCodec.writeValue(JsonCodec.readValue(tree)), tree);
        }

        // Each read of Next makes a new value: no cycle, only unbounded depth.
        private struct Chain
        {
            public Chain Next
            {
                get { return new Chain(); }
            }
        }

        private sealed class Throwing
        {
            public int Value
            {
                get { throw new InvalidOperationException("no value yet"); }
            }
        }

        private static IEnumerable<int> FailingSequence()
        {
            yield return 1;
            throw new InvalidOperationException("the sequence broke");
        }

        private sealed class Node
        {
            public Node parent;
            public List<Node> children = new List<Node>();
        }

        private static string Nested(string open, string close, int depth)
        {
            System.Text.StringBuilder text = new System.Text.StringBuilder();
            for (int i = 0; i < depth; i++)
                text.Append(open);
            for (int i = 0; i < depth; i++)
                text.Append(close);
            return text.ToString();
        }

        private static object NestedLists(int depth)
        {
            object value = 1;
            for (int i = 0; i < depth; i++)
                value = new List<object> {value};
            return value;
        }

        private static void Refused(CheckTable table, string name, object value)
        {
            string json = "unset";
            string[] log = LogRecorder.During(() => json = JsonCodec.writeValue(value));
            table.Equal(name, json, null);
            table.Int(name + ".log", LogRecorder.Count(log, kEncodeFailed), 1);
            table.Int(name + ".entries", log.Length, 2);
        }

        // Outside text and self-referencing values end in a failed read or write, never an exhausted stack.
        public static void Limits(CheckTable table)
        {
            table.Bool("limit depth reads", JsonCodec.readValue(Nested("[", "]", 256)) != null, true);
            Read(table, "arrays past the limit", Nested("[", "]", 257), "null", 1);
            Read(table, "objects past the limit", Nested("{\"a\":", "}", 257), "null", 1);
            Read(table, "deep outside text", Nested("[", "", 100000), "null", 1);
            Read(table, "deep object text", Nested("{\"k\":", "", 100000), "null", 1);

            table.Bool("writes at the limit", JsonCodec.writeValue(NestedLists(256)) != null, true);
            Refused(table, "nested past the limit", NestedLists(257));

            JsonMap map = new JsonMap();
            map["self"] = map;
            Refused(table, "map containing itself", map);
            List<object> list = new List<object> {1};
            list.Add(new Dictionary<string, object> {{"back", list}});
            Refused(table, "list containing itself", list);
            Node root = new Node();
            Node child = new Node {parent = root};
            root.children.Add(child);
            Refused(table, "object graph with back reference", root);
            Refused(table, "members without end", new Chain());
            Refused(table, "member that raises", new Throwing());
            Refused(table, "sequence that raises", FailingSequence());
            // The same value twice side by side is not a cycle.
            List<object> shared = new List<object> {1};
            table.Equal("shared value", JsonCodec.writeValue(new object[] {shared, shared}), "[[1],[1]]");

            Refused(table, "NaN", double.NaN);
            Refused(table, "infinity in a list", new object[] {1, double.PositiveInfinity});
            Refused(table, "negative infinity in a map", new Dictionary<string, object> {{"a", double.NegativeInfinity}});
            Refused(table, "single NaN", float.NaN);
            table.Equal("largest double", JsonCodec.writeValue(double.MaxValue), "1.7976931348623157E+308");

            // The secondary codec holds the same limits.
            table.Bool("secondary deep text", JsonBasicReader.read(Nested("[", "", 100000)) == null, true);
            table.Bool("secondary at the limit", JsonBasicReader.read(Nested("[", "]", 256)) != null, true);
            table.Bool("secondary past the limit", JsonBasicReader.read(Nested("[", "]", 257)) == null, true);
            table.Equal("secondary self reference", JsonBasicWriter.write(map), null);
            table.Equal("secondary back reference", JsonBasicWriter.write(root), null);
            table.Equal("secondary NaN", JsonBasicWriter.write(new object[] {double.NaN}), null);
            table.Equal("secondary nested past the limit", JsonBasicWriter.write(NestedLists(257)), null);
        }
    }
}
