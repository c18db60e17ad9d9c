using System;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;

namespace RestKitScripts
{
    public class Members
    {
        public const int Constant = 1;
        public readonly int fixedValue = 2;
        public int plain = 3;

        public int ReadOnly
        {
            get { return 4; }
        }

        public int WriteOnly
        {
            set { plain = value; }
        }

        private int Private { get; set; }
    }

    public class PrivateMade
    {
        public static int made;
        public readonly string how;

        private PrivateMade()
        {
            made++;
            how = "private";
        }
    }

    public class NoDefault
    {
        public NoDefault(int value) {}
    }

    public static class CacheChecks
    {
        private static CacheResolver.MemberMap Map(SafeDictionary<string, CacheResolver.MemberMap> maps, string name)
        {
            CacheResolver.MemberMap map;
            return maps.TryGetValue(name, out map) ? map : null;
        }

        public static void Run(CheckTable table)
        {
            int fills = 0;
            CacheResolver resolver = new CacheResolver((type, maps) =>
            {
                fills++;
                JsonTokenCodec.defaultStrategy.FillMemberMaps(type, maps);
            });
            table.Equal("root object type", resolver.GetMemberMaps(typeof(object)), null);
            table.Equal("null type", resolver.GetMemberMaps(null), null);
            table.Int("nothing filled", fills, 0);

            SafeDictionary<string, CacheResolver.MemberMap> members = resolver.GetMemberMaps(typeof(Members));
            table.Bool("cached", ReferenceEquals(resolver.GetMemberMaps(typeof(Members)), members), true);
            table.Int("filled once", fills, 1);
            // Constants are static, so only the accessor maker sees them.
            table.Bool("constant has no setter", CacheResolver.MakeSetter(typeof(Members).GetField("Constant")) == null, true);
            table.Bool("constant is no member", Map(members, "Constant") == null, true);
            table.Bool("read-only field has no setter", Map(members, "fixedValue").Setter == null, true);
            table.Bool("read-only field has a getter", Map(members, "fixedValue").Getter != null, true);
            table.Bool("property without setter", Map(members, "ReadOnly").Setter == null, true);
            table.Bool("property without getter", Map(members, "WriteOnly").Getter == null, true);
            table.Equal("member type", Map(members, "ReadOnly").MemberType, typeof(int));
            table.Bool("non-public property", Map(members, "Private") != null, true);
            table.Bool("backing field is a member", Map(members, "<Private>k__BackingField") != null, true);

            Members instance = new Members();
            Map(members, "plain").Setter(instance, 9);
            table.Equal("field setter", Map(members, "plain").Getter(instance), 9);
            Map(members, "WriteOnly").Setter(instance, 11);
            table.Int("property setter", instance.plain, 11);
            table.Equal("property getter", Map(members, "ReadOnly").Getter(instance), 4);

            SafeDictionary<string, string> safe = new SafeDictionary<string, string>();
            safe.Add("k", "first");
            safe.Add("k", "second");
            table.Equal("first add stays", safe["k"], "first");
            int pairs = 0;
            foreach (KeyValuePair<string, string> pair in safe)
                pairs++;
            table.Int("one pair", pairs, 1);
            table.Raises<KeyNotFoundException>("missing key", () => { string unused = safe["x"]; });

            PrivateMade.made = 0;
            PrivateMade made = (PrivateMade)CacheResolver.CreateInstance(typeof(PrivateMade));
            CacheResolver.CreateInstance(typeof(PrivateMade));
            table.Equal("non-public constructor", made.how, "private");
            table.Int("new instance each time", PrivateMade.made, 2);
            table.Raises<MissingMethodException>("no parameterless constructor",
                                                 () => CacheResolver.CreateInstance(typeof(NoDefault)));
            table.Raises<MissingMethodException>("no parameterless constructor again",
                                                 () => CacheResolver.CreateInstance(typeof(NoDefault)));
            table.Raises<ArgumentException>("setter of the wrong type",
                                            () => Map(members, "plain").Setter(instance, "text"));
        }
    }
}
