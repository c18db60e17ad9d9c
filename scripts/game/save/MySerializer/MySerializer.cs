using System;
using VeltoProtobuf;

// The protocol-buffers model of the statistics record: own values only, zeros left out.
public sealed class MySerializer : TypeModel
{
    private static readonly Type[] knownTypes = {typeof(StatProfile)};

    protected override int GetKeyImpl(Type type)
    {
        return Array.IndexOf(knownTypes, type);
    }

    protected override void Serialize(int key, object value, ProtoWriter dest)
    {
        if (key == 0)
            Write((StatProfile)value, dest);
    }

    protected override object Deserialize(int key, object value, ProtoReader source)
    {
        return key == 0 ? Read((StatProfile)value, source) : null;
    }

    public static void Write(StatProfile record, ProtoWriter writer)
    {
        TypeModel.ThrowUnexpectedSubType(typeof(StatProfile), record != null ? record.GetType() : null);
        if (record.DeviceId != null)
        {
            writer.WriteFieldHeader(2, WireType.String);
            writer.WriteString(record.DeviceId);
        }
        if (record.DeviceModel != null)
        {
            writer.WriteFieldHeader(3, WireType.String);
            writer.WriteString(record.DeviceModel);
        }
        for (int tag = 4; tag <= StatProfile.HighestTag; tag++)
        {
            StatField field = StatProfile.FieldOfTag(tag);
            if (field == null)
                continue;
            int value = field.getOwn(record);
            if (value == 0)
                continue;
            writer.WriteFieldHeader(tag, WireType.Variant);
            writer.WriteInt32(value);
        }
        if (!string.IsNullOrEmpty(record.Descent))
        {
            writer.WriteFieldHeader(DescentTag, WireType.String);
            writer.WriteString(record.Descent);
        }
        writer.WriteRawFields(record.UnknownFields);
    }

    // Fields in any order and repeated: the last occurrence wins. Fields of other tags (a newer game's)
    // are kept as they came and written back after the known ones; a checksum is not a field of the
    // record and is dropped.
    public static StatProfile Read(StatProfile record, ProtoReader reader)
    {
        int tag;
        while ((tag = reader.ReadFieldHeader()) > 0)
        {
            record = Ensure(record, reader);
            if (tag == 2 || tag == 3)
            {
                string text = reader.ReadString();
                if (text == null)
                    continue;
                if (tag == 2)
                    record.DeviceId = text;
                else
                    record.DeviceModel = text;
                continue;
            }
            if (tag == DescentTag)
            {
                // Of another wire type it is damaged: dropped, so the record's descent reads as unknown.
                if (reader.WireType == WireType.String)
                    record.Descent = reader.ReadString();
                else
                    reader.SkipField();
                continue;
            }
            StatField field = StatProfile.FieldOfTag(tag);
            if (field != null)
            {
                field.setOwn(record, reader.ReadInt32());
                continue;
            }
            byte[] bytes = reader.SkipFieldKeepingBytes();
            if (bytes != null && tag != ChecksumTag)
                record.UnknownFields = Append(record.UnknownFields, bytes);
        }
        return Ensure(record, reader);
    }

    private static byte[] Append(byte[] kept, byte[] more)
    {
        if (kept == null)
            return more;
        byte[] joined = new byte[kept.Length + more.Length];
        Buffer.BlockCopy(kept, 0, joined, 0, kept.Length);
        Buffer.BlockCopy(more, 0, joined, kept.Length, more.Length);
        return joined;
    }

    // A saved file may start with a CRC-32 of the rest as a field of its own (fixed32 under a tag that
    // no statistic uses), so older readers skip it and a file without it still reads.
    public const int ChecksumTag = 100;
    // The record's lineage text, after the statistics.
    public const int DescentTag = 74;
    private static readonly byte[] s_ChecksumHeader = {(byte)(((ChecksumTag << 3) | 5) & 0x7F | 0x80),
                                                      (byte)(((ChecksumTag << 3) | 5) >> 7)};
    public const int ChecksumBytes = 6;

    // The message with its checksum in front.
    public static byte[] Seal(byte[] message)
    {
        byte[] sealedBytes = new byte[ChecksumBytes + message.Length];
        sealedBytes[0] = s_ChecksumHeader[0];
        sealedBytes[1] = s_ChecksumHeader[1];
        uint crc = Crc32(message, 0, message.Length);
        for (int i = 0; i < 4; i++)
            sealedBytes[2 + i] = (byte)(crc >> (8 * i));
        Buffer.BlockCopy(message, 0, sealedBytes, ChecksumBytes, message.Length);
        return sealedBytes;
    }

    public enum SealState
    {
        Unsealed,
        Whole,
        Damaged,
    }

    // Whether the bytes carry a checksum and whether it matches; `start` is where the message begins.
    public static SealState CheckSeal(byte[] bytes, out int start)
    {
        start = 0;
        if (bytes.Length < ChecksumBytes || bytes[0] != s_ChecksumHeader[0] || bytes[1] != s_ChecksumHeader[1])
            return SealState.Unsealed;
        uint stored = 0;
        for (int i = 0; i < 4; i++)
            stored |= (uint)bytes[2 + i] << (8 * i);
        start = ChecksumBytes;
        return Crc32(bytes, ChecksumBytes, bytes.Length - ChecksumBytes) == stored ? SealState.Whole : SealState.Damaged;
    }

    private static uint[] s_CrcTable;

    // CRC-32 (IEEE 802.3, reflected, as zlib computes it).
    public static uint Crc32(byte[] bytes, int offset, int count)
    {
        if (s_CrcTable == null)
        {
            uint[] table = new uint[256];
            for (uint n = 0; n < 256; n++)
            {
                uint c = n;
                for (int k = 0; k < 8; k++)
                    c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
            s_CrcTable = table;
        }
        uint crc = 0xFFFFFFFFu;
        for (int i = offset; i < offset + count; i++)
            crc = s_CrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
        return crc ^ 0xFFFFFFFFu;
    }

    private static StatProfile Ensure(StatProfile record, ProtoReader reader)
    {
        if (record != null)
            return record;
        record = new StatProfile();
        reader.NoteObject(record);
        return record;
    }
}
