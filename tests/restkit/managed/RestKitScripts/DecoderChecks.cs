using System;
using System.Collections;
using System.Collections.Generic;
using ScriptChecks;

namespace RestKitScripts
{
    public class AutoRecord
    {
        public int Count { get; set; }
        private string note = "n";

        public string Note()
        {
            return note;
        }
    }

    public class Item
    {
        [JsonField("id")] public int id;
        [JsonField("label")] public string label;
        public string untagged = "default";
    }

    public class Holder
    {
        [JsonField("item", typeof(Item))] public Item item;
        [JsonField("items", typeof(Item), true)] public List<Item> items;
        [JsonField("plain", typeof(Item))] public List<Item> plain;
        [JsonField("names", typeof(string), true)] public List<string> names;
        public string untagged;
    }

    public class Loop
    {
        [JsonField("next", typeof(Loop), true)] public List<Loop> next = new List<Loop>();
    }

    public class Data : JsonDataObject
    {
        public string name;
        public long score;
        public int level;
        public List<int> marks;
        public bool Flag { get; set; }
    }

    public class Decoded
    {
        public string name;
        public int level;
        private double ratio = 0.0;
        public List<int> marks;
        public short Small { get; private set; }

        public double Ratio()
        {
            return ratio;
        }
    }

    public static class DecoderChecks
    {
        public static void Secondary(CheckTable table)
        {
            string[][] reads =
            {
                new[] {"exponent reads zero", "1e3", "Int64 0"},
                new[] {"double", "1.5", "Double 1.5"},
                new[] {"integer", "15", "Int64 15"},
                new[] {"unterminated string", "\"abc", "\"abc\""},
                new[] {"unterminated in a list", "[\"abc", "[\"abc\"]"},
                new[] {"unicode escape", "\"\\u0041\"", "\"A\""},
                new[] {"surrogate escape kept as digits", "\"\\ud83d\"", "\"d83d\""},
                new[] {"bad hex kept", "\"\\uZZZZ!\"", "\"ZZZZ!\""},
                new[] {"literals", "[true,false,null]", "[Boolean True, Boolean False, null]"},
                new[] {"nested", "{\"a\":[1,{\"b\":2}]}", "{a: [Int64 1, {b: Int64 2}]}"},
                new[] {"stray colon", "[1,:,2]", "[Int64 1, null, Int64 2]"},
                new[] {"unknown character ends the list", "[1,x]", "[Int64 1]"},
                new[] {"null text", null, "null"},
            };
            foreach (string[] r in reads)
                table.Equal(r[0], Show.Of(JsonBasicReader.read(r[1])), r[2]);
            table.Equal("maps are plain", JsonBasicReader.read("{}").GetType().Name, "Dictionary`2");
            table.Equal("lists are plain", JsonBasicReader.read("[]").GetType().Name, "List`1");
            table.Raises<FormatException>("malformed double", () => JsonBasicReader.read("1.2.3"));
            foreach (string outOfRange in new[] { "1.7976931348623159e308", "0.1e400000000000", "-1.8e308" })
                table.Raises<FormatException>("double out of range: " + outOfRange,
                                              () => JsonBasicReader.read(outOfRange));
            table.Equal("an integer beyond 64 bits reads as a double",
                        Show.Of(JsonBasicReader.read("[18446744073709551616]")),
                        "[Double 1.84467440737096E+19]");
            table.Equal("the largest 64-bit integer stays one",
                        Show.Of(JsonBasicReader.read("-9223372036854775808")), "Int64 -9223372036854775808");

            table.Equal("date", JsonBasicWriter.write(new DateTime(1970, 1, 1, 0, 0, 1, 500, DateTimeKind.Utc)), "\"1500\"");
            table.Equal("booleans", JsonBasicWriter.write(new List<object> {true, false, null}), "[true,false,null]");
            table.Equal("auto-property once", JsonBasicWriter.write(new AutoRecord {Count = 3}), "{\"note\":\"n\",\"Count\":3}");
            table.Equal("maps", JsonBasicWriter.write(new Dictionary<string, object> {{"a", "x\ty"}}), "{\"a\":\"x\\ty\"}");
            table.Equal("control characters escaped", JsonBasicWriter.write("\u0001\u001f"), "\"\\u0001\\u001f\"");
            table.Equal("other maps", JsonBasicWriter.write(new Hashtable {{1, 2}}), "{\"1\":2}");
            table.Equal("through the facade", JsonCodec.writeValueSecondary(new object[] {1, "a"}), "[1,\"a\"]");
            string[] log = LogRecorder.During(() => JsonCodec.writeValueSecondary(new object[] {double.NaN}));
            table.Int("refused through the facade", LogRecorder.Count(log, "JSON encode failed"), 1);

            // With the flag cleared the facade reads through the secondary reader and decoder.
            JsonCodec.useTokenCodec = false;
            try
            {
                table.Equal("flag off reads", Show.Of(JsonCodec.readValue("[1e3]")), "[Int64 0]");
                log = LogRecorder.During(() => JsonCodec.readValue("1.2.3"));
                table.Int("flag off malformed double", LogRecorder.Count(log, "JSON decode failed"), 1);
                table.Equal("flag off writes", JsonCodec.writeValue(new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)),
                            "\"0\"");
                table.Equal("flag off typed", JsonCodec.readValueAs<Decoded>("{\"level\":\"4\"}").level, 4);
            }
            finally
            {
                JsonCodec.useTokenCodec = true;
            }
        }

        public static void Decoders(CheckTable table)
        {
            IDictionary<string, object> map = (IDictionary<string, object>)JsonCodec.readValue(
                "{\"id\":\"12\",\"label\":\"l\",\"untagged\":\"x\"}");
            Item item = AttributeObjectMapper.mapToObject<Item>(map);
            table.Equal("text converted", item.id + " " + item.label, "12 l");
            table.Equal("field without attribute", item.untagged, "default");
            table.Raises<FormatException>("unconvertible value",
                                          () => AttributeObjectMapper.mapToObject<Item>(
                                              new Dictionary<string, object> {{"id", "x"}}));

            Holder holder = null;
            string[] log = LogRecorder.During(() => holder = AttributeObjectMapper.mapToObject<Holder>(
                (IDictionary<string, object>)JsonCodec.readValue(
                    "{\"item\":{\"id\":1},\"items\":[{\"id\":2},null,{\"id\":3}],\"plain\":[{\"id\":4}]," +
                    "\"untagged\":\"u\"}")));
            table.Int("nested object", holder.item.id, 1);
            table.Equal("list", holder.items.Count + " " + holder.items[0].id + " " + (holder.items[1] == null) + " " +
                                    holder.items[2].id,
                        "3 2 True 3");
            table.Bool("list for a plain field is skipped", holder.plain == null, true);
            table.Int("and logged", log.Length, 1);
            table.Bool("naming the key", log.Length == 1 && log[0].StartsWith("Error:") && log[0].Contains("'plain'"), true);
            table.Equal("untagged holder field", holder.untagged, null);
            table.Raises<InvalidCastException>("list element not a map",
                                               () => AttributeObjectMapper.mapsToList<Item>(new List<object> {1L}));

            holder.names = new List<string> {"a", "b"};
            table.Equal("object to map", Show.Of(AttributeObjectMapper.objectToMap(holder)),
                        Show.Of(new Dictionary<string, object>
                        {
                            {"item", holder.item},
                            {"items", new List<object> {new Dictionary<string, object> {{"id", 2}, {"label", null}}, null,
                                                        new Dictionary<string, object> {{"id", 3}, {"label", null}}}},
                            {"plain", null},
                            {"names", new List<object> {"a", "b"}},
                        }));
            Loop loop = new Loop();
            loop.next.Add(loop);
            table.Raises<InvalidOperationException>("object containing itself",
                                                    () => AttributeObjectMapper.objectToMap(loop));
            Hashtable tableForm = AttributeObjectMapper.objectToTable(item);
            table.Equal("object to table", tableForm["id"] + " " + tableForm["label"] + " " + tableForm.Count, "12 l 2");

            Data data = new Data();
            log = LogRecorder.During(() => data.populateFromText(
                "{\"name\":\"d\",\"score\":5,\"level\":6,\"marks\":[1],\"Flag\":true,\"other\":1}"));
            table.Equal("data object", data.name + " " + data.score + " " + data.Flag, "d 5 True");
            table.Int("unconverted value fails to store", data.level, 0);
            table.Bool("generic member not filled", data.marks == null, true);
            table.Int("store failure logged", LogRecorder.Count(log, "Could not set Data.level"), 1);
            table.Int("only that", log.Length, 1);
            List<Data> list = JsonDataObject.listFromText<Data>("[{\"name\":\"a\"},2,{\"name\":\"b\"}]");
            table.Equal("list from text", list.Count + " " + list[0].name + " " + (list[1].name ?? "default") + " " + list[2].name,
                        "3 a default b");
            table.Int("list from bad text", JsonDataObject.listFromText<Data>("{}").Count, 0);
            table.Bool("data text form", data.ToString().StartsWith("Data:", StringComparison.Ordinal) &&
                                          data.ToString().Contains("name = d"),
                       true);

            Decoded decoded = ObjectDecoder.decodeText<Decoded>("{\"name\":\"o\",\"level\":\"12\",\"ratio\":2,\"Small\":7}", null);
            table.Equal("decoder converts", decoded.name + " " + decoded.level + " " + decoded.Ratio() + " " + decoded.Small,
                        "o 12 2 7");
            log = LogRecorder.During(() => decoded = ObjectDecoder.decodeText<Decoded>("{\"level\":\"x\",\"name\":\"after\"}", null));
            table.Equal("bad member logged, rest applied", decoded.name + " " + LogRecorder.Count(log, "Could not decode Decoded.level"),
                        "after 1");
            log = LogRecorder.During(() => decoded = ObjectDecoder.decodeValue<Decoded>(JsonCodec.readValue("{\"a\":{}}"), "b"));
            table.Equal("missing root key", Show.Of(decoded), "null");
            table.Int("missing root key logged", LogRecorder.Count(log, "'b'"), 1);
            List<Decoded> many = ObjectDecoder.decodeValue<List<Decoded>>(
                JsonCodec.readValue("{\"r\":[{\"name\":\"x\"},{\"name\":\"y\"}]}"), "r");
            table.Equal("list of records", many.Count + " " + many[0].name + many[1].name, "2 xy");
            table.Bool("base-library generic member decoded", ObjectDecoder.settersForType(typeof(Decoded)).ContainsKey("marks"), true);
            table.Bool("member of a script type not decoded", ObjectDecoder.settersForType(typeof(Holder)).ContainsKey("item"), false);
            table.Bool("private field decoded", ObjectDecoder.settersForType(typeof(Decoded)).ContainsKey("ratio"), true);
            log = LogRecorder.During(() => many = ObjectDecoder.decodeValue<List<Decoded>>(JsonCodec.readValue("{}"), null));
            table.Equal("list asked of a map", Show.Of(many) + " " + log.Length, "null 1");
            table.Equal("null text", Show.Of(ObjectDecoder.decodeText<Decoded>(null, null)), "null");
        }
    }
}
