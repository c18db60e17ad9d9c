using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;
using System.Xml.Serialization;
using VeltoProtobuf;

namespace ProfileFuzz
{
    // One outside file through the saved profile's readers as the store reads it: the sealed binary
    // form and the text form. Null when all held: the binary reader refused only with its format
    // error, a record that read (in either form) writes, reads back and writes the same again, and its
    // lineage and tally read, write back the same and merge (see CheckDescent).
    public static class ProfileFuzzHarness
    {
        private static readonly MySerializer s_Binary = new MySerializer();
        private static XmlSerializer s_Text;

        public static string Check(byte[] bytes)
        {
            return CheckBinary(bytes) ?? CheckText(bytes);
        }

        private static StatProfile ReadBinary(byte[] bytes)
        {
            int start;
            MySerializer.CheckSeal(bytes, out start);
            using (MemoryStream memory = new MemoryStream(bytes, start, bytes.Length - start, false))
                return s_Binary.Deserialize(memory, new StatProfile(), typeof(StatProfile)) as StatProfile;
        }

        private static byte[] WriteBinary(StatProfile record)
        {
            using (MemoryStream memory = new MemoryStream())
            {
                s_Binary.Serialize(memory, record);
                return MySerializer.Seal(memory.ToArray());
            }
        }

        private static string CheckBinary(byte[] bytes)
        {
            StatProfile record;
            try
            {
                record = ReadBinary(bytes);
            }
            catch (ProtoException)
            {
                return null;
            }
            catch (Exception error)
            {
                return "the binary reader raised " + error;
            }
            if (record == null)
                return "the binary reader gave no record";
            try
            {
                byte[] written = WriteBinary(record);
                int start;
                if (MySerializer.CheckSeal(written, out start) != MySerializer.SealState.Whole)
                    return "a written record's seal does not match";
                if (Convert.ToBase64String(WriteBinary(ReadBinary(written))) != Convert.ToBase64String(written))
                    return "a written record does not read back the same";
            }
            catch (Exception error)
            {
                return "a binary record that read did not write and read back: " + error;
            }
            return CheckDescent(record, copy => ReadBinary(WriteBinary(copy)));
        }

        private static XmlSerializer TextSerializer()
        {
            if (s_Text == null)
                s_Text = new XmlSerializer(typeof(StatProfile));
            return s_Text;
        }

        private static StatProfile ReadText(byte[] bytes)
        {
            XmlReaderSettings settings = new XmlReaderSettings();
            settings.DtdProcessing = DtdProcessing.Prohibit;
            settings.XmlResolver = null;
            using (MemoryStream memory = new MemoryStream(bytes, false))
            using (XmlReader reader = XmlReader.Create(memory, settings))
                return TextSerializer().Deserialize(reader) as StatProfile;
        }

        private static byte[] WriteText(StatProfile record)
        {
            using (Utf8StringWriter writer = new Utf8StringWriter())
            {
                TextSerializer().Serialize(writer, record);
                return new UTF8Encoding(false).GetBytes(writer.ToString());
            }
        }

        // The store takes any refusal of the text form as a damaged file.
        private static string CheckText(byte[] bytes)
        {
            StatProfile record;
            try
            {
                record = ReadText(bytes);
            }
            catch (Exception)
            {
                return null;
            }
            if (record == null)
                return null;
            try
            {
                byte[] written = WriteText(record);
                if (Convert.ToBase64String(WriteText(ReadText(written))) != Convert.ToBase64String(written))
                    return "a written text record does not read back the same";
            }
            catch (Exception error)
            {
                return "a text record that read did not write and read back: " + error;
            }
            return CheckDescent(record, copy => ReadText(WriteText(copy)));
        }

        // The descent and tally text of a record that read (another device's copy, as every merge parses
        // it): the lineage and tally read without raising, a tally writes back as it read, merges with
        // itself to itself, and two copies that each went on from it under one install (a fork) merge
        // keeping both sides' changes of every summed statistic, in a tally that reads back the same.
        private static string CheckDescent(StatProfile record, Func<StatProfile, StatProfile> copyOf)
        {
            try
            {
                List<uint> line = ProfileDescent.Lineage(record);
                if (line.Count == 0 || line[0] != ProfileDescent.Version(record))
                    return "the lineage does not start with the copy's version";
                Tally read = ProfileDescent.ReadTally(record);
                if (read != null)
                {
                    string text = read.Text();
                    Tally again = Tally.Parse(text.Substring(3));
                    if (again == null || again.Text() != text)
                        return "a tally that read does not write and read back the same: " + text;
                    if (Tally.Merge(read, read, null).Text() != text)
                        return "a tally merged with itself is not itself: " + text;
                    if (Tally.Forks(read, line, read, line, null).Count != 0)
                        return "a tally forks from itself: " + text;
                }
                ProfileDescent.Dropped(record);

                StatProfile start = copyOf(record);
                ProfileDescent.Settle(start);
                Tally from = ProfileDescent.ReadTally(start);
                if (from == null)
                    return null;
                uint install = 1;
                while (from.installs.ContainsKey(install))
                    install++;
                StatProfile mine = copyOf(start), theirs = copyOf(start);
                mine.ownCurrency = unchecked(mine.ownCurrency + 3);
                theirs.ownCurrency = unchecked(theirs.ownCurrency + 5);
                ProfileDescent.Advance(mine, install);
                ProfileDescent.Advance(theirs, install);
                Tally a = ProfileDescent.ReadTally(mine), b = ProfileDescent.ReadTally(theirs);
                if (a == null || b == null)
                    return null;
                List<uint> aLine = ProfileDescent.Lineage(mine), bLine = ProfileDescent.Lineage(theirs);
                List<uint> forks = Tally.Forks(a, aLine, b, bLine, new List<uint>());
                if (!forks.Contains(install))
                    return "two copies that went on apart under one install do not fork: " + a.Text() + " and " +
                           b.Text();
                // A merge that says a side's changes are not kept, or may count twice, says so itself.
                List<uint> lost = new List<uint>(), doubtful = new List<uint>();
                Tally merged = Tally.Merge(a, b, forks, from, lost, doubtful);
                if (lost.Count != 0 || doubtful.Count != 0)
                    return null;
                foreach (StatField field in StatProfile.Fields)
                {
                    if (field.rule != StatReadRule.Sum)
                        continue;
                    int expected = unchecked(field.getOwn(mine) + field.getOwn(theirs) - from.Value(field.tag));
                    if (merged.Value(field.tag) != expected)
                        return "a merge of two forked copies gives " + field.name + " " + merged.Value(field.tag) +
                               " for " + expected + ": " + a.Text() + " and " + b.Text();
                }
                StatProfile joined = copyOf(mine);
                ProfileDescent.MarkMerge(joined, aLine, bLine, merged);
                Tally written = ProfileDescent.ReadTally(joined);
                if (written != null)
                {
                    foreach (StatField field in StatProfile.Fields)
                    {
                        if (field.rule == StatReadRule.Sum && written.Value(field.tag) != merged.Value(field.tag))
                            return "a merged tally does not read back with its values: " + joined.Descent;
                    }
                }
            }
            catch (Exception error)
            {
                return "the descent or tally of a record that read raised " + error;
            }
            return null;
        }
    }

    public class Utf8StringWriter : StringWriter
    {
        public Utf8StringWriter() : base(System.Globalization.CultureInfo.InvariantCulture)
        {
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }
    }
}
