using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml.Serialization;
using ScriptChecks;
using VeltoProtobuf;

namespace GameChecks
{
    public class DerivedProfile : StatProfile
    {
    }

    public static class RecordChecks
    {
        private static readonly MySerializer s_Model = new MySerializer();

        private static string Hex(byte[] bytes)
        {
            return BitConverter.ToString(bytes).Replace("-", " ");
        }

        private static byte[] Bytes(string hex)
        {
            if (hex.Length == 0)
                return new byte[0];
            return Array.ConvertAll(hex.Split(' '), b => Convert.ToByte(b, 16));
        }

        private static string Encoded(StatProfile record)
        {
            MemoryStream stream = new MemoryStream();
            s_Model.Serialize(stream, record);
            return Hex(stream.ToArray());
        }

        // Start-group headers of field 1, then as many ends, as hex.
        private static string NestedGroups(int depth)
        {
            StringBuilder hex = new StringBuilder();
            for (int i = 0; i < 2 * depth; i++)
                hex.Append(i == 0 ? "" : " ").Append(i < depth ? "0B" : "0C");
            return hex.ToString();
        }

        private static StatProfile Decoded(string hex)
        {
            return (StatProfile)s_Model.Deserialize(new MemoryStream(Bytes(hex)), null, typeof(StatProfile));
        }

        private static bool IsDefault(StatProfile record)
        {
            bool zero = true;
            foreach (StatField field in StatProfile.Fields)
                zero &= field.getOwn(record) == 0;
            return zero && record.DeviceId == null && record.DeviceModel == null && record.Unsaved1 == 5 &&
                   record.Unsaved2 == 5 && record.Unsaved3 == 5 && record.Unsaved4 == 5;
        }

        public static void Bytes(CheckTable table)
        {
            table.Int("69 statistics", StatProfile.Fields.Length, 69);
            table.Bool("tags 1 and 30 carry none", StatProfile.FieldOfTag(1) == null && StatProfile.FieldOfTag(30) == null,
                       true);
            table.Equal("an all-zero record writes nothing", Encoded(new StatProfile()), "");
            table.Bool("nothing reads as a default record", IsDefault(Decoded("")), true);

            StatProfile record = new StatProfile();
            record.DeviceId = "ab";
            table.Equal("DeviceId", Encoded(record), "12 02 61 62");
            record = new StatProfile();
            record.DeviceModel = "";
            table.Equal("an empty string is written", Encoded(record), "1A 00");
            record = new StatProfile();
            record.Currency = 100;
            table.Equal("Currency", Encoded(record), "20 64");
            record.Currency = 0;
            table.Equal("a statistic set back to 0 is dropped", Encoded(record), "");
            record.ProgressSlot2 = -1;
            table.Equal("a negative value takes ten bytes", Encoded(record), "F8 02 FF FF FF FF FF FF FF FF FF 01");
            table.Int("and reads back", Decoded("F8 02 FF FF FF FF FF FF FF FF FF 01").ProgressSlot2, -1);
            StatProfile both = new StatProfile("model", "id");
            both.Stat73 = 1;
            both.Currency = 2;
            table.Equal("strings first, then tags in ascending order", Encoded(both),
                        "12 02 69 64 1A 05 6D 6F 64 65 6C 20 02 C8 04 01");

            string[] absent = {"08 07", "F0 01 05", "D0 04 01", "F5 01 01 02 03 04", "0A 01 41", "0B 08 01 0C"};
            foreach (string message in absent)
                table.Bool("unknown field " + message + " is skipped", IsDefault(Decoded(message)), true);
            table.Int("the last occurrence wins", Decoded("20 01 20 02").Currency, 2);
            StatProfile mixed = Decoded("F8 02 03 12 01 61 20 05");
            table.Bool("any order", mixed.ProgressSlot2 == 3 && mixed.DeviceId == "a" && mixed.Currency == 5, true);
            StatProfile into = new StatProfile();
            into.Stat08 = 9;
            s_Model.Deserialize(new MemoryStream(Bytes("20 05")), into, typeof(StatProfile));
            table.Bool("reading into a record keeps the fields not present", into.Stat08 == 9 && into.Currency == 5,
                       true);
        }

        public static void BadMessages(CheckTable table)
        {
            string[] bad = {"10 05", "12 05 61", "20", "20 FF FF FF FF FF FF FF FF FF FF 01", "22 01 05", "00", "0C"};
            foreach (string message in bad)
                table.Raises<ProtoException>("malformed " + message, () => Decoded(message));
            // A newer game's groups are kept as deep as the reader nests them; deeper data is refused
            // as malformed, not followed until the stack runs out.
            table.Int("groups nested as deep as read are kept",
                      Decoded(NestedGroups(ProtoReader.MaxGroupDepth)).UnknownFields.Length, 2 * ProtoReader.MaxGroupDepth);
            table.Raises<ProtoException>("one group deeper",
                                         () => Decoded(NestedGroups(ProtoReader.MaxGroupDepth + 1)));
            table.Raises<ProtoException>("groups nested through the largest file read",
                                         () => Decoded(NestedGroups(64 * 1024)));
            table.Raises<InvalidOperationException>("a derived record is not written",
                                                    () => s_Model.Serialize(new MemoryStream(), new DerivedProfile()));
            MemoryStream stream = new MemoryStream();
            DerivedProfile derived = new DerivedProfile();
            derived.DeviceId = "x";
            table.Raises<InvalidOperationException>("not even directly",
                                                    () => MySerializer.Write(derived, new ProtoWriter(stream)));
            table.Int("and nothing was written", (int)stream.Length, 0);
        }

        private static StatProfile WithOthers(params StatProfile[] others)
        {
            StatProfile own = new StatProfile();
            own.OtherDevices = new List<StatProfile>(others);
            return own;
        }

        private static StatProfile Device(int progress, int slot)
        {
            StatProfile device = new StatProfile();
            device.Progress = progress;
            device.ProgressSlot1 = slot;
            return device;
        }

        public static void ReadRules(CheckTable table)
        {
            StatProfile three = new StatProfile();
            three.Currency = 3;
            StatProfile four = new StatProfile();
            four.Currency = 4;
            StatProfile sum = WithOthers(three, four);
            sum.Currency = 5;
            table.Int("Sum over the devices", sum.Currency, 12);
            table.Int("the setter writes the own value", sum.ownCurrency, 5);
            StatProfile alone = new StatProfile();
            alone.Currency = 5;
            table.Int("Sum alone", alone.Currency, 5);
            StatProfile big = new StatProfile();
            big.Currency = int.MaxValue;
            StatProfile wrapped = WithOthers(big);
            wrapped.Currency = 1;
            table.Int("Sum wraps", wrapped.Currency, int.MinValue);

            StatProfile low = new StatProfile();
            low.Stat05 = -1;
            table.Int("Max alone may be negative", low.Stat05, -1);
            StatProfile otherLow = new StatProfile();
            otherLow.Stat05 = -1;
            StatProfile withLow = WithOthers(otherLow);
            withLow.Stat05 = -1;
            table.Int("Max with others is never below 0", withLow.Stat05, 0);

            object[][] slots =
            {
                new object[] {"a tie: -1 wins over progress", Device(4, -1), -1},
                new object[] {"a tie: -2 wins over -1", Device(4, -2), -2},
                new object[] {"a tie: the larger progress", Device(4, 9), 9},
                new object[] {"a higher level decides", Device(5, 2), 2},
                new object[] {"a lower level is ignored", Device(3, 99), 7},
            };
            foreach (object[] row in slots)
            {
                StatProfile own = WithOthers((StatProfile)row[1]);
                own.Progress = 4;
                own.ProgressSlot1 = 7;
                table.Int(row[0].ToString(), own.ProgressSlot1, (int)row[2]);
            }
            StatProfile decided = WithOthers(Device(5, 2), Device(4, -1));
            decided.Progress = 4;
            decided.ProgressSlot1 = 7;
            table.Int("the highest level over the later tie", decided.ProgressSlot1, 2);

            StatProfile otherRating = new StatProfile();
            otherRating.Stat49 = -1;
            StatProfile rating = WithOthers(otherRating);
            rating.Stat49 = 1;
            table.Int("Own ignores the others", rating.Stat49, 1);

            table.Bool("a property name maps to its statistic", StatProfile.FieldNamed("Stat41").tag == 41, true);
            table.Bool("other names map to none", StatProfile.FieldNamed("OtherDevices") == null &&
                                                  StatProfile.FieldNamed("ownCurrency") == null, true);
        }

        // The text form holds own values under the property names; combined reads stay out.
        public static void TextForm(CheckTable table)
        {
            StatProfile other = new StatProfile();
            other.Currency = 7;
            StatProfile own = WithOthers(other);
            own.Currency = 5;
            own.DeviceId = "dev";
            XmlSerializer serializer = new XmlSerializer(typeof(StatProfile));
            StringWriter text = new StringWriter();
            serializer.Serialize(text, own);
            string xml = text.ToString();
            table.Bool("the own value is saved", xml.Contains("<Currency>5</Currency>"), true);
            table.Bool("not the combined one, nor the other devices", xml.Contains("<Currency>12") || xml.Contains("OtherDevices"),
                       false);
            StatProfile back = (StatProfile)serializer.Deserialize(new StringReader(xml));
            table.Bool("read back", back.Currency == 5 && back.DeviceId == "dev" && back.Unsaved1 == 5 &&
                                    back.OtherDevices == null, true);
        }

        public static void WriteFile(CheckTable table)
        {
            string path = Environment.GetEnvironmentVariable("VELTO_GAME_RECORD_OUT");
            StatProfile record = new StatProfile();
            record.DeviceId = "ab";
            record.DeviceModel = "iPhone7,2";
            record.Currency = 100;
            record.ProgressSlot2 = -1;
            record.Stat73 = 7;
            using (FileStream file = File.Create(path))
                s_Model.Serialize(file, record);
            table.Bool("written", new FileInfo(path).Length > 0, true);
        }

        // The fixture gives tag t the value t * 1000 when t is even, -t when odd.
        public static void ReadFile(CheckTable table)
        {
            string path = Environment.GetEnvironmentVariable("VELTO_GAME_RECORD_IN");
            StatProfile record;
            using (FileStream file = File.OpenRead(path))
                record = (StatProfile)s_Model.Deserialize(file, null, typeof(StatProfile));
            table.Equal("DeviceId", record.DeviceId, "py-device");
            table.Equal("DeviceModel", record.DeviceModel, "model \u03c0");
            table.Equal("Descent", record.Descent, "line 74 \u00e9");
            int wrong = 0;
            foreach (StatField field in StatProfile.Fields)
            {
                int expected = field.tag % 2 == 0 ? field.tag * 1000 : -field.tag;
                if (field.getOwn(record) != expected)
                {
                    table.Int(field.name, field.getOwn(record), expected);
                    wrong++;
                }
            }
            table.Int("statistics that differ", wrong, 0);
        }
    }
}
