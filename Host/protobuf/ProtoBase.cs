using System;
using System.IO;
using System.Text;

// A small protocol-buffers (proto2 wire format) reader, writer and type-model base: the operations
// the game's save format calls, nothing more.
namespace VeltoProtobuf
{
    public enum WireType
    {
        Variant = 0,
        Fixed64 = 1,
        String = 2,
        StartGroup = 3,
        EndGroup = 4,
        Fixed32 = 5,
    }

    public class ProtoException : Exception
    {
        public ProtoException(string message) : base(message)
        {
        }
    }

    public sealed class ProtoWriter : IDisposable
    {
        private readonly Stream m_Stream;
        private readonly byte[] m_Varint = new byte[10];

        public ProtoWriter(Stream stream)
        {
            if (stream == null)
                throw new ArgumentNullException("stream");
            m_Stream = stream;
        }

        public void WriteFieldHeader(int field, WireType wireType)
        {
            if (field <= 0)
                throw new ProtoException("Invalid field number: " + field);
            WriteVarint(((ulong)(uint)field << 3) | (ulong)wireType);
        }

        // A negative value is sign-extended to 64 bits: ten bytes.
        public void WriteInt32(int value)
        {
            WriteVarint((ulong)(long)value);
        }

        // Bytes that already hold whole fields, headers included (fields read and kept unparsed).
        public void WriteRawFields(byte[] fields)
        {
            if (fields != null)
                m_Stream.Write(fields, 0, fields.Length);
        }

        public void WriteString(string value)
        {
            if (value == null)
                throw new ArgumentNullException("value");
            byte[] bytes = Encoding.UTF8.GetBytes(value);
            WriteVarint((ulong)bytes.Length);
            m_Stream.Write(bytes, 0, bytes.Length);
        }

        private void WriteVarint(ulong value)
        {
            int count = 0;
            do
            {
                byte b = (byte)(value & 0x7F);
                value >>= 7;
                if (value != 0)
                    b |= 0x80;
                m_Varint[count++] = b;
            } while (value != 0);
            m_Stream.Write(m_Varint, 0, count);
        }

        public void Close()
        {
            m_Stream.Flush();
        }

        public void Dispose()
        {
            Close();
        }
    }

    public sealed class ProtoReader : IDisposable
    {
        private readonly Stream m_Stream;
        private readonly TypeModel m_Model;
        private int m_Field;
        private WireType m_WireType;
        private object m_Root;
        private long m_FieldStart = -1;

        public ProtoReader(Stream stream, TypeModel model)
        {
            if (stream == null)
                throw new ArgumentNullException("stream");
            m_Stream = stream;
            m_Model = model;
        }

        public TypeModel Model
        {
            get { return m_Model; }
        }

        public int FieldNumber
        {
            get { return m_Field; }
        }

        public WireType WireType
        {
            get { return m_WireType; }
        }

        // The object being read, as its reader registered it.
        public object Root
        {
            get { return m_Root; }
        }

        public void NoteObject(object value)
        {
            if (m_Root == null)
                m_Root = value;
        }

        // The next field's number, or 0 at the end of the data.
        public int ReadFieldHeader()
        {
            m_FieldStart = m_Stream.CanSeek ? m_Stream.Position : -1;
            int first = m_Stream.ReadByte();
            if (first < 0)
            {
                m_Field = 0;
                return 0;
            }
            ulong header = ReadVarint(first);
            if (header > uint.MaxValue)
                throw new ProtoException("A field header out of range at byte " + Position());
            int wire = (int)(header & 7);
            long field = (long)(header >> 3);
            if (field <= 0 || field > int.MaxValue)
                throw new ProtoException("Invalid field in source data: " + field);
            if (wire > (int)WireType.Fixed32)
                throw new ProtoException("Invalid wire type " + wire + " of field " + field);
            m_Field = (int)field;
            m_WireType = (WireType)wire;
            return m_Field;
        }

        public int ReadInt32()
        {
            Expect(WireType.Variant);
            return (int)ReadVarint(NextByte());
        }

        public string ReadString()
        {
            Expect(WireType.String);
            int length = ReadLength();
            byte[] bytes = ReadBytes(length);
            return Encoding.UTF8.GetString(bytes);
        }

        public void SkipField()
        {
            switch (m_WireType)
            {
                case WireType.Variant:
                    ReadVarint(NextByte());
                    break;
                case WireType.Fixed64:
                    ReadBytes(8);
                    break;
                case WireType.Fixed32:
                    ReadBytes(4);
                    break;
                case WireType.String:
                    ReadBytes(ReadLength());
                    break;
                case WireType.StartGroup:
                    SkipGroup(m_Field);
                    break;
                default:
                    throw new ProtoException("Unexpected end of group for field " + m_Field);
            }
        }

        // Skips the current field and answers its bytes, header included, so that a field this reader
        // does not know can be written back unchanged; null when the stream cannot seek.
        public byte[] SkipFieldKeepingBytes()
        {
            long start = m_FieldStart;
            SkipField();
            if (start < 0 || !m_Stream.CanSeek)
                return null;
            long end = m_Stream.Position;
            m_Stream.Position = start;
            byte[] bytes = ReadBytes((int)(end - start));
            return bytes;
        }

        // Groups inside groups are skipped by recursion: data that nests deeper is refused before the
        // stack runs out.
        public const int MaxGroupDepth = 100;
        private int m_GroupDepth;

        private void SkipGroup(int group)
        {
            if (m_GroupDepth >= MaxGroupDepth)
                throw new ProtoException("Groups nested deeper than " + MaxGroupDepth + " at group " + group);
            m_GroupDepth++;
            try
            {
                while (true)
                {
                    int field = ReadFieldHeader();
                    if (field == 0)
                        throw new ProtoException("The data ends inside group " + group);
                    if (m_WireType == WireType.EndGroup)
                    {
                        if (field != group)
                            throw new ProtoException("Group " + group + " ends as " + field);
                        return;
                    }
                    SkipField();
                }
            }
            finally
            {
                m_GroupDepth--;
            }
        }

        private void Expect(WireType wanted)
        {
            if (m_WireType != wanted)
                throw new ProtoException("Invalid wire type " + (int)m_WireType + " for field " + m_Field +
                                         ": expected " + (int)wanted);
        }

        private int ReadLength()
        {
            ulong length = ReadVarint(NextByte());
            if (length > int.MaxValue)
                throw new ProtoException("A length out of range in field " + m_Field);
            return (int)length;
        }

        private byte[] ReadBytes(int count)
        {
            // A length prefix from outside data is checked before anything is allocated for it.
            if (m_Stream.CanSeek && count > m_Stream.Length - m_Stream.Position)
                throw new ProtoException("A length beyond the data in field " + m_Field);
            byte[] bytes = new byte[count];
            int done = 0;
            while (done < count)
            {
                int got = m_Stream.Read(bytes, done, count - done);
                if (got <= 0)
                    throw new ProtoException("The data ends inside field " + m_Field);
                done += got;
            }
            return bytes;
        }

        private int NextByte()
        {
            int b = m_Stream.ReadByte();
            if (b < 0)
                throw new ProtoException("The data ends inside field " + m_Field);
            return b;
        }

        // At most ten bytes; the first is already read.
        private ulong ReadVarint(int first)
        {
            ulong value = (ulong)(first & 0x7F);
            int shift = 7;
            int b = first;
            int count = 1;
            while ((b & 0x80) != 0)
            {
                if (count == 10)
                    throw new ProtoException("A varint longer than ten bytes in field " + m_Field);
                b = NextByte();
                value |= (ulong)(b & 0x7F) << shift;
                shift += 7;
                count++;
            }
            return value;
        }

        private string Position()
        {
            return m_Stream.CanSeek ? m_Stream.Position.ToString() : "?";
        }

        public void Dispose()
        {
        }
    }

    // A model of known types addressed by key; a derived model writes and reads each of them.
    public abstract class TypeModel
    {
        protected abstract int GetKeyImpl(Type type);
        protected abstract void Serialize(int key, object value, ProtoWriter dest);
        protected abstract object Deserialize(int key, object value, ProtoReader source);

        public int GetKey(Type type)
        {
            return type == null ? -1 : GetKeyImpl(type);
        }

        public void Serialize(Stream dest, object value)
        {
            if (value == null)
                throw new ArgumentNullException("value");
            int key = GetKey(value.GetType());
            if (key < 0)
                throw new InvalidOperationException("Type is not expected: " + value.GetType().FullName);
            using (ProtoWriter writer = new ProtoWriter(dest))
                Serialize(key, value, writer);
        }

        public object Deserialize(Stream source, object value, Type type)
        {
            if (type == null && value != null)
                type = value.GetType();
            int key = GetKey(type);
            if (key < 0)
                throw new InvalidOperationException("Type is not expected: " + (type != null ? type.FullName : "null"));
            using (ProtoReader reader = new ProtoReader(source, this))
                return Deserialize(key, value, reader);
        }

        public static void ThrowUnexpectedSubType(Type expected, Type actual)
        {
            if (expected != actual)
                throw new InvalidOperationException("Unexpected sub-type: " + (actual != null ? actual.FullName : "null") +
                                                    "; expected " + expected.FullName);
        }
    }
}
