using System;
using System.IO;
using System.Text;
using System.Xml;
using System.Xml.Serialization;
using VeltoProtobuf;

namespace ProfileFuzz
{
    // One outside file through the saved profile's readers as the store reads it: the sealed binary
    // form and the text form. Null when all held: the binary reader refused only with its format
    // error, and a record that read (in either form) writes, reads back and writes the same again.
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
            return null;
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
