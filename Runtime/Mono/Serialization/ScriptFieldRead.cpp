// The binary read pass of script fields: each value goes straight into managed memory.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptArrays.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/objects/PPtrTransfer.h"

namespace
{
// Stream order e00, e01, ... (row, column) to the column-major memory of the value.
void ReadMatrix(BlockStreamReader& reader, float* out)
{
    // The stream holds the values row by row while the destination is column-major, so a straight
    // 64-byte copy would transpose the matrix. For example row 1, column 2 is the seventh value in
    // the stream and lands in out[2 * 4 + 1], which is out[9].
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            reader.ReadValue(out[column * 4 + row]);
    }
}

// A string with the reader's checks (resource image, impossible length).
void ReadString(BinaryReadTransfer& transfer, std::string& text)
{
    text.clear();
    transfer.TransferString(text);
    // The padding after the characters belongs to the string's stored form. Array elements come
    // through here too, so each string in an array is aligned on its own, unlike byte arrays,
    // which align once at the end.
    transfer.Align();
}

int32_t ReadObjectReference(BinaryReadTransfer& transfer)
{
    int32_t instanceID = 0;
    transfer.TransferObjectReference(instanceID);
    return instanceID;
}

// A value of a size known here: both copies are a move of that many bytes, not a call.
template <size_t Size> void ReadFixedSizeValue(BlockStreamReader& reader, void* address)
{
    // The value goes through a local buffer so that its bytes are consumed even when there is no
    // address to store to. Skipping the read for a null address would leave the stream out of step
    // for the fields that follow.
    uint8_t buffer[Size];
    reader.Read(buffer, Size);
    if (address != nullptr)
        std::memcpy(address, buffer, Size);
}

// Reads one plain value and advances the stream by the same amount whether or not address is null;
// a null address merely drops the value.
void ReadPlainValue(BinaryReadTransfer& transfer, int kind, void* address, int metaFlags)
{
    BlockStreamReader& reader = transfer.GetCachedReader();
    switch (kind)
    {
    case kScriptFieldUInt8:
    {
        uint8_t byte = 0;
        reader.ReadValue(byte);
        // With the boolean flag set, any nonzero byte is stored as 1, so managed code never sees a
        // bool with another bit pattern: flags 0x900 turn a stored 7 into 1, while flags 0x800
        // mark an ordinary byte field and keep the 7.
        if ((metaFlags & kScriptFieldBooleanMetaFlag) != 0)
            byte = byte != 0 ? 1 : 0;
        if (address != nullptr)
            std::memcpy(address, &byte, 1);
        // Within this function the one-byte kind alone is followed by alignment, so consecutive
        // single byte fields do not sit next to each other in the stream.
        transfer.Align();
        return;
    }
    case kScriptFieldMatrix4x4:
    {
        float matrix[16];
        ReadMatrix(reader, matrix);
        if (address != nullptr)
            std::memcpy(address, matrix, sizeof(matrix));
        return;
    }
    default:
    {
        const int size = GetScriptPlainElementSize(kind);
        switch (size)
        {
        case 4:
            ReadFixedSizeValue<4>(reader, address);
            return;
        case 8:
            ReadFixedSizeValue<8>(reader, address);
            return;
        case 12:
            ReadFixedSizeValue<12>(reader, address);
            return;
        case 16:
            ReadFixedSizeValue<16>(reader, address);
            return;
        default:
            break;
        }
        // Sizes without a case of their own pass through this buffer, so a plain kind's element
        // size must never exceed 64 bytes. A larger kind needs a bigger buffer or its own case
        // above.
        uint8_t buffer[64];
        reader.Read(buffer, size_t(size));
        if (address != nullptr)
            std::memcpy(address, buffer, size_t(size));
        return;
    }
    }
}

// A value class is read whole, then copied into the script's object (made when the slot is empty).
template <class Native>
void ReadValueClass(BinaryReadTransfer& transfer, const ScriptFieldCommand& command, void* address)
{
    Native value;
    transfer.Transfer(value, command.name);
    MonoObject* slot = LoadScriptReference(address);
    if (address != nullptr)
    {
        // The slot goes in holding the script's current object and may come out holding a newly
        // made one, which is why it is written back to the field afterwards.
        NativeToScriptValue(command.fieldClass, value, slot);
        StoreScriptReference(address, slot);
    }
}

void ReadField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    void* address = ScriptFieldAddress(command, context);
    switch (command.kind)
    {
    case kScriptFieldString:
    {
        std::string text;
        ReadString(transfer, text);
        if (address != nullptr)
            StoreScriptReference(address,
                                 reinterpret_cast<MonoObject*>(ScriptingStringNewOrEmpty(text.c_str())));
        return;
    }
    case kScriptFieldObjectReference:
    {
        // The reference is read from the stream before address is tested, and the ID is turned
        // into a wrapper only when there is a field to hold it. The threaded flag goes along to
        // that lookup.
        const int32_t instanceID = ReadObjectReference(transfer);
        if (address != nullptr)
            StoreScriptReference(
                address, InstanceIDToScriptingWrapper(instanceID, transfer.IsThreadedSerialization()));
        return;
    }
    case kScriptFieldAnimationCurve:
        ReadValueClass<AnimationCurve>(transfer, command, address);
        return;
    case kScriptFieldGradient:
        ReadValueClass<GradientNEW>(transfer, command, address);
        return;
    case kScriptFieldRectOffset:
        ReadValueClass<RectOffset>(transfer, command, address);
        return;
    case kScriptFieldGUIStyle:
        ReadValueClass<GUIStyle>(transfer, command, address);
        return;
    // All remaining kinds are treated as plain bytes. A new kind that holds a managed object needs
    // its own case above, or raw stream data would be copied over its reference.
    default:
        ReadPlainValue(transfer, command.kind, address, command.metaFlags);
        return;
    }
}

// Plain fields back to back in memory: one copy when the data holds them whole inside the reader's
// block, otherwise field by field, as the data may end inside the run.
void ReadPlainBlock(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BlockStreamReader& reader = context.GetTransfer<BinaryReadTransfer>().GetCachedReader();
    void* address = ScriptFieldAddress(command, context);
    // The single copy does no per-field work: no alignment, no boolean normalising, no matrix
    // reordering. A run may therefore contain only fields whose stream bytes equal their memory
    // bytes. An int followed directly by a Vector3 would give blockBytes 4 + 12 = 16. A null
    // address takes the slower path, where the fields are consumed and dropped.
    if (address != nullptr && reader.FitsInBlock(size_t(command.blockBytes)))
    {
        reader.Read(address, size_t(command.blockBytes));
        // The run's fields are already filled, so their own commands must be passed over;
        // otherwise they would consume the stream a second time.
        SkipScriptFieldSubCommands(command, context);
        return;
    }
    // The same container is passed on because the sub-commands carry offsets from the start of the
    // object, not from the start of the run.
    RunScriptFieldSubCommands(command, context, context.data, context.isObject, context.klass);
    SkipScriptFieldSubCommands(command, context);
}

// The count of a stored array, checked against the bytes left: a negative count or one whose
// elements cannot fit is reported as corruption and read as 0. With a resource image pending,
// (count, offset) point into it; script arrays never live there, so they read as empty.
bool ReadArrayCount(BinaryReadTransfer& transfer, size_t elementBytes, int32_t& count)
{
    BlockStreamReader& reader = transfer.GetCachedReader();
    count = 0;
    if (reader.GetActiveResourceImage() != nullptr)
    {
        int32_t offset = 0;
        reader.ReadSInt32(count);
        reader.ReadSInt32(offset);
        // The unsigned casts keep a count or offset with the top bit set from being sign-extended
        // to 64 bits. With count 3 and elementBytes 12 the request covers 36 bytes; the result is
        // not used.
        reader.FetchResourceImageData(size_t(uint32_t(offset)),
                                      size_t(uint64_t(uint32_t(count)) * elementBytes));
        // The pending image applies to this one array. Left active, it would make the next array's
        // count be read as another (count, offset) pair.
        reader.ClearActiveResourceImage();
        count = 0;
        return false;
    }
    reader.ReadSInt32(count);
    // elementBytes is the least one element can occupy, so this check comes before callers size
    // their vectors: a corrupt count is turned away before it can cause a huge allocation. With 8
    // bytes per element, a count of 10 needs at least 80 bytes left.
    if (!reader.CheckArrayCount(count, elementBytes))
    {
        count = 0;
        return false;
    }
    return true;
}

// Elements are gathered in a native byte buffer first and handed to the managed array in one step.
// A rejected count leaves both the buffer and count at zero, and that empty result is still handed
// over.
void ReadPlainElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    const int elementSize = GetScriptPlainElementSize(command.kind);
    int32_t count = 0;
    std::vector<uint8_t> bytes;
    if (ReadArrayCount(transfer, size_t(elementSize), count))
    {
        bytes.resize(size_t(count) * size_t(elementSize));
        if (command.kind == kScriptFieldMatrix4x4)
        {
            // Matrices need the row-to-column reordering, so they are read one at a time, each
            // filling 64 bytes (16 floats) of the buffer; element 2 starts at byte 128. Other
            // kinds are taken in one bulk read.
            for (int32_t i = 0; i < count; ++i)
                ReadMatrix(transfer.GetCachedReader(), reinterpret_cast<float*>(&bytes[size_t(i) * 64]));
        }
        else if (!bytes.empty())
            transfer.ReadDirect(bytes.data(), bytes.size());
    }
    // Byte elements are packed without padding, and the alignment comes once after the last one.
    // It also runs when the count was rejected or zero.
    if (command.kind == kScriptFieldUInt8)
        transfer.Align();
    PlainVectorToScriptArray(bytes, count, *context.holder, command.elementClass, elementSize);
}

void ReadStringElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    int32_t count = 0;
    std::vector<std::string> strings;
    if (ReadArrayCount(transfer, 4, count))
    {
        strings.resize(size_t(count));
        for (std::string& text : strings)
            ReadString(transfer, text);
    }
    StringVectorToScriptArray(strings, *context.holder, command.elementClass);
}

void ReadReferenceElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    int32_t count = 0;
    std::vector<ScriptPPtr> ids;
    if (ReadArrayCount(transfer, 8, count))
    {
        ids.resize(size_t(count));
        for (ScriptPPtr& id : ids)
            id.instanceID = ReadObjectReference(transfer);
    }
    PPtrVectorToScriptArray(ids, *context.holder, command.elementClass, transfer.IsThreadedSerialization());
}

// Object kinds: a vector of native values, then each converted into its slot.
template <class Native>
void ReadValueClassElements(const ScriptFieldCommand& command, ScriptFieldContext& context,
                            size_t minimumBytes)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    int32_t count = 0;
    std::vector<Native> values;
    if (ReadArrayCount(transfer, minimumBytes, count))
    {
        values.resize(size_t(count));
        for (Native& value : values)
            transfer.Transfer(value, "data");
    }
    ScriptArrayHolder& holder = *context.holder;
    // The size comes from the vector, so a rejected count resizes the array to 0.
    ResizeScriptArrayHolder(holder, int32_t(values.size()), command.elementClass);
    if (holder.array == nullptr)
        return;
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The element already in the array is offered to the conversion, which may replace it. The
        // result goes back through mono_array_setref because a reference stored into a managed
        // array needs the collector's write barrier.
        MonoObject* slot = mono_array_get(holder.array, MonoObject*, i);
        NativeToScriptValue(command.elementClass, values[i], slot);
        mono_array_setref(holder.array, i, slot);
    }
}

void ReadElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    switch (command.kind)
    {
    case kScriptFieldString:
        ReadStringElements(command, context);
        return;
    case kScriptFieldObjectReference:
        ReadReferenceElements(command, context);
        return;
    case kScriptFieldAnimationCurve:
        // The number passed with each value class is the minimum size per element for the count
        // check. It must not be larger than the smallest form the class can take in a stream, or
        // valid arrays would be rejected as corrupt.
        ReadValueClassElements<AnimationCurve>(command, context, 12);
        return;
    case kScriptFieldGradient:
        ReadValueClassElements<GradientNEW>(command, context, 68);
        return;
    case kScriptFieldRectOffset:
        ReadValueClassElements<RectOffset>(command, context, 16);
        return;
    case kScriptFieldGUIStyle:
        ReadValueClassElements<GUIStyle>(command, context, 4);
        return;
    default:
        ReadPlainElements(command, context);
        return;
    }
}

void ReadNestedElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryReadTransfer& transfer = context.GetTransfer<BinaryReadTransfer>();
    int32_t count = 0;
    if (!ReadArrayCount(transfer, size_t(command.elementMinimumBytes), count))
    {
        // A bad count leaves an empty array, not the old elements.
        ResizeScriptArrayHolder(*context.holder, 0, command.elementClass);
        // The sub-commands describe one element's fields. If they were not passed over here, the
        // list would go on to run them against the container that holds the array.
        SkipScriptFieldSubCommands(command, context);
        return;
    }
    ResizeScriptArrayHolder(*context.holder, count, command.elementClass);
    RunScriptArrayElementSubCommands(command, context);
}

// Acts on end callbacks alone: a command with just startCallback set does nothing in this pass.
// The command's place in the list decides which fields are already filled when the script method
// runs.
void ReadSerializationCallback(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    // Value-type containers have no object to call on.
    if (!command.endCallback || context.data == nullptr || !context.isObject)
        return;
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<MonoObject*>(context.data);
    invocation.Invoke();
}

ScriptFieldPass MakeReadPass()
{
    ScriptFieldPass pass = {};
    // The loop relies on the enum's order: kinds from kScriptFieldInt up to, but not including,
    // kScriptFieldNestedClass share the two general callbacks. A kind inserted in that range is
    // picked up automatically and falls to the plain default unless ReadField and ReadElements get
    // a case for it. kScriptFieldNone keeps the null callback from the zero initialisation.
    for (int kind = kScriptFieldInt; kind < kScriptFieldNestedClass; ++kind)
    {
        pass.fieldCallbacks[kind] = &ReadField;
        pass.elementCallbacks[kind] = &ReadElements;
    }
    pass.fieldCallbacks[kScriptFieldNestedClass] = &RunNestedFieldSubCommands;
    pass.elementCallbacks[kScriptFieldNestedClass] = &ReadNestedElements;
    pass.arrayFieldCallback = &ReadScriptArrayField;
    pass.serializationCallback = &ReadSerializationCallback;
    pass.plainBlockCallback = &ReadPlainBlock;
    return pass;
}
} // namespace

const ScriptFieldPass& GetReadScriptFieldPass()
{
    // Built on the first call and then shared; the language guarantees a single initialisation
    // even when several threads arrive at once, and the returned reference stays valid afterwards.
    static const ScriptFieldPass s_Pass = MakeReadPass();
    return s_Pass;
}
