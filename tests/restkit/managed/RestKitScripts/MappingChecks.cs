using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using ScriptChecks;

namespace RestKitScripts
{
    public enum Mood
    {
        Calm = 1,
        Angry = 4
    }

    public class Profile
    {
        public string name;
        public int level = 7;
        public long score;
        public double ratio;
        public Mood mood;
        public DateTime seen;
        public int? bonus;
        public string[] tags;
        public List<Profile> friends;
        public Dictionary<string, int> counts;
        public Profile best;
        public IList<int> marks { get; set; }
    }

    public class ShadowBase
    {
        public string tag = "field";
    }

    // A property hides the field of its name.
    public class Shadowed : ShadowBase
    {
        public new string tag
        {
            get { return "property"; }
        }
    }

    public class Hidden
    {
        private int secret = 5;

        public int Reveal()
        {
            return secret;
        }
    }

    public class Indexed
    {
        public int a = 1;

        public int this[int i]
        {
            get { return i; }
            set { a = value; }
        }
    }

    public class Stamped
    {
        public DateTime when;
        public string text;
    }

    public static class MappingChecks
    {
        private static ReflectionMappingStrategy Strategy
        {
            get { return JsonTokenCodec.defaultStrategy; }
        }

        private static string Date(object value)
        {
            if (!(value is DateTime))
                return Show.Of(value);
            DateTime date = (DateTime)value;
            return date.ToString("yyyy-MM-dd HH:mm:ss.fff", CultureInfo.InvariantCulture) + " " + date.Kind;
        }

        public static void Convert(CheckTable table)
        {
            object list = JsonCodec.readValue("[1,2,3]");
            int[] numbers = (int[])Strategy.ConvertToType(list, typeof(int[]));
            table.Equal("array", string.Join(",", Array.ConvertAll(numbers, n => n.ToString())), "1,2,3");
            object typed = Strategy.ConvertToType(list, typeof(IList<int>));
            table.Equal("list interface", typed.GetType().Name + " " + Show.Of(typed), "List`1 [Int32 1, Int32 2, Int32 3]");
            table.Equal("enumerable interface", Strategy.ConvertToType(list, typeof(IEnumerable<long>)).GetType().Name,
                        "List`1");
            table.Equal("list class", Show.Of(Strategy.ConvertToType(list, typeof(List<double>))),
                        "[Double 1, Double 2, Double 3]");
            table.Equal("list into a record", Strategy.ConvertToType(list, typeof(Profile)), null);

            table.Equal("Unix zero", Date(Strategy.ConvertToType(0L, typeof(DateTime))), "1970-01-01 00:00:00.000 Utc");
            table.Equal("Unix 1500", Date(Strategy.ConvertToType(1500L, typeof(DateTime))), "1970-01-01 00:00:01.500 Utc");
            table.Raises<InvalidCastException>("integer into a nullable date",
                                               () => Strategy.ConvertToType(1500L, typeof(DateTime?)));
            table.Raises<ArgumentOutOfRangeException>("Unix time past the ticks",
                                                      () => Strategy.ConvertToType(long.MaxValue, typeof(DateTime)));
            table.Raises<FormatException>("date text in no pattern",
                                          () => Strategy.ConvertToType("yesterday", typeof(DateTime)));
            table.Raises<InvalidCastException>("double into a date", () => Strategy.ConvertToType(1.5, typeof(DateTime)));

            object map = JsonCodec.readValue("{\"a\":1}");
            table.Bool("map into object", ReferenceEquals(Strategy.ConvertToType(map, typeof(object)), map), true);
            table.Equal("empty text into a date", Show.Of(Strategy.ConvertToType("", typeof(DateTime))), "\"\"");
            table.Equal("text stays text", Show.Of(Strategy.ConvertToType("12", typeof(int))), "\"12\"");
            table.Equal("text into a nullable", Show.Of(Strategy.ConvertToType("12", typeof(int?))), "Int32 12");
            table.Equal("integer into int", Show.Of(Strategy.ConvertToType(12L, typeof(int))), "Int32 12");
            table.Equal("integer into double", Show.Of(Strategy.ConvertToType(12L, typeof(double))), "Double 12");
            table.Equal("double into int", Show.Of(Strategy.ConvertToType(2.5, typeof(int))), "Int32 2");
            table.Equal("integer into text", Show.Of(Strategy.ConvertToType(12L, typeof(string))), "\"12\"");
            table.Equal("integer into a nullable", Show.Of(Strategy.ConvertToType(12L, typeof(int?))), "Int32 12");
            table.Equal("integer into an enumeration", Show.Of(Strategy.ConvertToType(4L, typeof(Mood))), "Mood Angry");
            table.Equal("double into an enumeration", Show.Of(Strategy.ConvertToType(1.0, typeof(Mood))), "Mood Calm");
            table.Equal("integer into a nullable enumeration", Show.Of(Strategy.ConvertToType(4L, typeof(Mood?))), "Mood Angry");
            table.Raises<OverflowException>("out of range", () => Strategy.ConvertToType(300L, typeof(byte)));
            table.Equal("integer into a record", Show.Of(Strategy.ConvertToType(3L, typeof(Profile))), "Int64 3");
            table.Equal("boolean", Show.Of(Strategy.ConvertToType(true, typeof(int))), "Boolean True");
            table.Equal("null", Strategy.ConvertToType(null, typeof(int)), null);
            table.Equal("dictionary", Show.Of(Strategy.ConvertToType(JsonCodec.readValue("{\"a\":1,\"b\":2}"),
                                                                     typeof(IDictionary<string, long>))),
                        "{a: Int64 1, b: Int64 2}");
            table.Raises<InvalidCastException>("non-generic dictionary",
                                               () => Strategy.ConvertToType(map, typeof(Hashtable)));

            // Dates written with the writing pattern read back through the three patterns.
            DateTime[] dates = {new DateTime(2021, 3, 4, 5, 6, 7, DateTimeKind.Utc),
                                new DateTime(2021, 3, 4, 5, 6, 7, 890, DateTimeKind.Utc).AddTicks(1234)};
            foreach (DateTime date in dates)
            {
                object written;
                Strategy.TryMakeKnownTypeValue(date, out written);
                object back = Strategy.ConvertToType(written, typeof(DateTime));
                table.Equal("date round trip " + written, Date(back) + " " + ((DateTime)back).Ticks,
                            Date(date) + " " + date.Ticks);
            }
            table.Equal("second pattern", Date(Strategy.ConvertToType("2021-03-04T05:06:07Z", typeof(DateTime?))),
                        "2021-03-04 05:06:07.000 Utc");
            table.Equal("third pattern", Date(Strategy.ConvertToType("2021-03-04T07:06:07+02:00", typeof(DateTime))),
                        "2021-03-04 05:06:07.000 Utc");
        }

        public static void Records(CheckTable table)
        {
            const string json = "{\"name\":\"n\",\"score\":9,\"ratio\":0.5,\"mood\":4,\"seen\":1500,\"bonus\":\"3\"," +
                                "\"tags\":[\"a\",\"b\"],\"friends\":[{\"name\":\"f\"}],\"counts\":{\"x\":2}," +
                                "\"best\":{\"level\":1},\"marks\":[5],\"unknown\":1}";
            Profile profile = JsonCodec.readValueAs<Profile>(json);
            table.Equal("text", profile.name, "n");
            table.Int("absent member keeps its value", profile.level, 7);
            table.Equal("integer", Show.Of(profile.score), "Int64 9");
            table.Equal("double", Show.Of(profile.ratio), "Double 0.5");
            table.Equal("enumeration", profile.mood, Mood.Angry);
            table.Equal("date", Date(profile.seen), "1970-01-01 00:00:01.500 Utc");
            table.Equal("nullable", Show.Of(profile.bonus), "Int32 3");
            table.Equal("array", string.Join(",", profile.tags), "a,b");
            table.Equal("record list", profile.friends.Count + " " + profile.friends[0].name, "1 f");
            table.Equal("dictionary", Show.Of(profile.counts), "{x: Int32 2}");
            table.Int("nested record", profile.best.level, 1);
            table.Equal("list property", Show.Of(profile.marks), "[Int32 5]");

            table.Equal("root key", JsonCodec.readValueAs<Profile>("{\"data\":{\"name\":\"r\"}}", "data").name, "r");
            string[] log = LogRecorder.During(() => JsonCodec.readValueAs<Profile>("{\"name\":\"m\"}", "data"));
            table.Equal("missing root key", string.Join("|", log), "Log: \"JSON root key 'data' is missing\"");
            log = LogRecorder.During(() => JsonCodec.readValueAs<int[]>("[1]", "data"));
            table.Equal("root key of a list", string.Join("|", log), "Log: \"JSON root key 'data' asked of a JsonList, not a map\"");
            log = LogRecorder.During(() => table.Int("bad text into a value type", JsonCodec.readValueAs<int>("[1"), 0));
            table.Int("bad text logged once", log.Length, 1);
            table.Int("null into a value type", JsonCodec.readObjectAs<int>(null), 0);
            table.Int("number into a value type", JsonCodec.readValueAs<int>("7"), 7);
            table.Bool("decoded map asked as itself", JsonCodec.readValueAs<JsonMap>("{}") is JsonMap, true);
            table.Equal("already decoded", JsonCodec.readObjectAs<Profile>(JsonCodec.readValue(json)).name, "n");
            table.Equal("already decoded with a root key",
                        JsonCodec.readObjectAs<Profile>(new Dictionary<string, object> {{"p", JsonCodec.readValue(json)}}, "p").name,
                        "n");
            table.Raises<ArgumentException>("empty text into a date member",
                                            () => JsonCodec.readValueAs<Stamped>("{\"when\":\"\"}"));
            table.Equal("empty text into a text member", Show.Of(JsonCodec.readValueAs<Stamped>("{\"text\":\"\"}").text),
                        "\"\"");
        }

        public static void Writing(CheckTable table)
        {
            object written;
            table.Bool("enumeration known", Strategy.TryMakeKnownTypeValue(Mood.Angry, out written), true);
            table.Equal("enumeration as a double", Show.Of(written), "Double 4");
            table.Equal("enumeration written", JsonCodec.writeValue(new object[] {Mood.Calm}), "[1]");
            DateTime local = new DateTime(2021, 3, 4, 5, 6, 7, DateTimeKind.Utc).ToLocalTime();
            table.Equal("date in universal time", JsonCodec.writeValue(local), "\"2021-03-04T05:06:07Z\"");
            table.Bool("record is not a known type", Strategy.TryMakeKnownTypeValue(new Hidden(), out written), false);
            table.Equal("one key per name", JsonCodec.writeValue(new Shadowed()), "{\"tag\":\"property\"}");
            table.Equal("non-public field", JsonCodec.writeValue(new Hidden()), "{\"secret\":5}");
            // An indexer has no value of its own.
            table.Equal("indexer", JsonCodec.writeValue(new Indexed()), "{\"a\":1}");
            table.Equal("indexer, secondary", JsonCodec.writeValueSecondary(new Indexed()), "{\"a\":1}");
            table.Equal("indexer read", JsonCodec.readValueAs<Indexed>("{\"Item\":5}").a, 1);
            table.Equal("indexer decoded", ObjectDecoder.decodeText<Indexed>("{\"Item\":5}", null).a, 1);
            table.Equal("record with lists", JsonCodec.writeValue(new Stamped {when = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc)}),
                        "{\"when\":\"1970-01-01T00:00:00Z\",\"text\":null}");
        }

        public static void Types(CheckTable table)
        {
            table.Bool("list interface", TypeTests.IsGenericCollectionInterface(typeof(IList<int>)), true);
            table.Bool("collection interface", TypeTests.IsGenericCollectionInterface(typeof(ICollection<int>)), true);
            table.Bool("enumerable interface", TypeTests.IsGenericCollectionInterface(typeof(IEnumerable<int>)), true);
            table.Bool("list class", TypeTests.IsGenericCollectionInterface(typeof(List<int>)), false);
            table.Bool("dictionary interface", TypeTests.IsDictionaryType(typeof(IDictionary<string, int>)), true);
            table.Bool("dictionary class", TypeTests.IsDictionaryType(typeof(Dictionary<string, int>)), true);
            table.Bool("hash table", TypeTests.IsDictionaryType(typeof(Hashtable)), true);
            table.Bool("list is no dictionary", TypeTests.IsDictionaryType(typeof(List<int>)), false);
            table.Bool("nullable", TypeTests.IsNullable(typeof(int?)), true);
            table.Bool("open nullable", TypeTests.IsNullable(typeof(Nullable<>)), false);
            table.Bool("value type", TypeTests.IsNullable(typeof(int)), false);
            table.Equal("nullable conversion", Show.Of(TypeTests.ConvertForNullable(3L, typeof(short?))), "Int16 3");
            table.Equal("nullable of null", TypeTests.ConvertForNullable(null, typeof(short?)), null);
            table.Equal("attribute", Show.Of(TypeTests.FindAttribute(typeof(Mood), typeof(FlagsAttribute))), "null");
            table.Bool("attribute on a type",
                       TypeTests.FindAttribute(typeof(JsonFieldAttribute), typeof(AttributeUsageAttribute)) != null, true);
            table.Equal("null member", TypeTests.FindAttribute((System.Reflection.MemberInfo)null, typeof(FlagsAttribute)), null);
        }
    }
}
