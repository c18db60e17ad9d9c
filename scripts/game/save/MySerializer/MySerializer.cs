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
    }

    // Fields in any order and repeated: the last occurrence wins; unknown fields are skipped.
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
            StatField field = StatProfile.FieldOfTag(tag);
            if (field != null)
                field.setOwn(record, reader.ReadInt32());
            else
                reader.SkipField();
        }
        return Ensure(record, reader);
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
