// The binary write pass of script fields, in the layout the read pass reads.
#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/Serialization/ScriptArrays.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"

namespace
{
// The floats lie column after column in memory but are written row after row. The second value
// written is row 0, column 1, which is matrix[4]; matrix[1] is row 1, column 0 and comes fifth.
void WriteMatrix(BlockStreamWriter& writer, const float* matrix)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            writer.WriteValue(matrix[column * 4 + row]);
    }
}

// Pads after each string, also inside arrays, so a string that follows another starts aligned.
void WriteString(BinaryWriteTransfer& transfer, std::string& text)
{
    transfer.TransferString(text);
    transfer.Align();
}

// A reference is handed to the transfer as an instance id, with 0 for null. The id is a local
// copy, so a change made to it there doesn't reach the script object.
void WriteObjectReference(BinaryWriteTransfer& transfer, MonoObject* object)
{
    int32_t instanceID = object != nullptr ? ScriptingObjectInstanceID(object) : 0;
    transfer.TransferObjectReference(instanceID);
}

void WritePlainValue(BinaryWriteTransfer& transfer, int kind, const void* address)
{
    BlockStreamWriter& writer = transfer.GetCachedWriter();
    const int size = GetScriptPlainElementSize(kind);
    // Holds the largest plain kind, a matrix of 16 floats at 4 bytes each, which makes 64. A
    // larger plain kind would need a larger buffer. The zeros are what gets written for a null
    // address, so the output has the same length with or without a value.
    uint8_t buffer[64] = {};
    if (address != nullptr)
        std::memcpy(buffer, address, size_t(size));
    if (kind == kScriptFieldMatrix4x4)
        WriteMatrix(writer, reinterpret_cast<const float*>(buffer));
    else
        writer.Write(buffer, size_t(size));
    // Pads the single byte, matching the Align in DeclareKindNode. Arrays don't come through here
    // and pad only once.
    if (kind == kScriptFieldUInt8)
        transfer.Align();
}

// Object kinds: the field's value (a null field converts from a new default object, which is
// not stored) through the native type's own write.
template <class Native>
void WriteValueClass(BinaryWriteTransfer& transfer, const ScriptFieldCommand& command, void* address)
{
    Native value;
    MonoObject* slot = LoadScriptReference(address);
    ScriptValueToNative(command.fieldClass, slot, value);
    transfer.Transfer(value, command.name);
}

// For object kinds the address holds a reference that must be loaded first; for plain kinds the
// value itself lies there.
void WriteField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryWriteTransfer& transfer = context.GetTransfer<BinaryWriteTransfer>();
    void* address = ScriptFieldAddress(command, context);
    switch (command.kind)
    {
    case kScriptFieldString:
    {
        std::string text;
        ScriptStringToNative(reinterpret_cast<MonoString*>(LoadScriptReference(address)), text);
        WriteString(transfer, text);
        return;
    }
    case kScriptFieldObjectReference:
        WriteObjectReference(transfer, LoadScriptReference(address));
        return;
    case kScriptFieldAnimationCurve:
        WriteValueClass<AnimationCurve>(transfer, command, address);
        return;
    case kScriptFieldGradient:
        WriteValueClass<GradientNEW>(transfer, command, address);
        return;
    case kScriptFieldRectOffset:
        WriteValueClass<RectOffset>(transfer, command, address);
        return;
    case kScriptFieldGUIStyle:
        WriteValueClass<GUIStyle>(transfer, command, address);
        return;
    // Whatever has no case above is copied as raw bytes. A new kind that holds a reference
    // therefore needs its own case, or the bytes of its pointer would end up in the data.
    default:
        WritePlainValue(transfer, command.kind, address);
        return;
    }
}

template <class Native>
void WriteValueClassElements(BinaryWriteTransfer& transfer, const ScriptFieldCommand& command,
                             const ScriptArrayHolder& holder)
{
    // A null array counts as empty: both write a count of 0 with nothing after it, so the data
    // doesn't tell them apart.
    const int32_t count = holder.array != nullptr && holder.count > 0 ? holder.count : 0;
    std::vector<Native> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Null elements keep the default value.
        MonoObject* slot = mono_array_get(holder.array, MonoObject*, i);
        if (slot != nullptr)
            ScriptValueToNative(command.elementClass, slot, values[size_t(i)]);
    }
    // The count goes first, because a reader has to know how many values follow. The elements have
    // all been converted by then.
    transfer.GetCachedWriter().WriteSInt32(count);
    for (Native& value : values)
        transfer.Transfer(value, "data");
}

// Each case converts the managed array to a native vector, writes a 32-bit count and then the
// elements. context.holder must be set, as it is dereferenced without a check.
void WriteElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryWriteTransfer& transfer = context.GetTransfer<BinaryWriteTransfer>();
    BlockStreamWriter& writer = transfer.GetCachedWriter();
    const ScriptArrayHolder& holder = *context.holder;
    switch (command.kind)
    {
    case kScriptFieldString:
    {
        std::vector<std::string> strings;
        ScriptArrayToStringVector(strings, holder);
        // The count comes from the converted vector and not from the holder, so it matches the
        // number of strings written below.
        writer.WriteSInt32(int32_t(strings.size()));
        for (std::string& text : strings)
            WriteString(transfer, text);
        return;
    }
    case kScriptFieldObjectReference:
    {
        std::vector<ScriptPPtr> ids;
        ScriptArrayToPPtrVector(ids, holder);
        writer.WriteSInt32(int32_t(ids.size()));
        for (ScriptPPtr& id : ids)
            transfer.TransferObjectReference(id.instanceID);
        return;
    }
    case kScriptFieldAnimationCurve:
        WriteValueClassElements<AnimationCurve>(transfer, command, holder);
        return;
    case kScriptFieldGradient:
        WriteValueClassElements<GradientNEW>(transfer, command, holder);
        return;
    case kScriptFieldRectOffset:
        WriteValueClassElements<RectOffset>(transfer, command, holder);
        return;
    case kScriptFieldGUIStyle:
        WriteValueClassElements<GUIStyle>(transfer, command, holder);
        return;
    default:
    {
        const int elementSize = GetScriptPlainElementSize(command.kind);
        std::vector<uint8_t> bytes;
        ScriptArrayToPlainVector(bytes, holder, elementSize);
        // The vector holds raw bytes, so the count is its size divided by the element size: three
        // Vector3 values of 12 bytes make 36 bytes and a count of 3. The element size must not be
        // 0.
        const int32_t count = int32_t(bytes.size() / size_t(elementSize));
        writer.WriteSInt32(count);
        // One value at a time through the writer's fast path.
        for (int32_t i = 0; i < count; ++i)
        {
            // The element's byte offset: with 12-byte elements, index 2 starts at byte 24.
            const uint8_t* element = &bytes[size_t(i) * size_t(elementSize)];
            if (command.kind == kScriptFieldMatrix4x4)
                WriteMatrix(writer, reinterpret_cast<const float*>(element));
            else
                writer.Write(element, size_t(elementSize));
        }
        // Once for the whole array, so the bytes stay packed, as DeclareArrayField describes them.
        if (command.kind == kScriptFieldUInt8)
            transfer.Align();
        return;
    }
    }
}

void WriteNestedElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    BinaryWriteTransfer& transfer = context.GetTransfer<BinaryWriteTransfer>();
    const ScriptArrayHolder& holder = *context.holder;
    // A count below zero is written as 0. It has to come before the elements, whose fields follow
    // one after another with no marker between them.
    transfer.GetCachedWriter().WriteSInt32(holder.count > 0 ? holder.count : 0);
    RunScriptArrayElementSubCommands(command, context);
}

void WriteSerializationCallback(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    // Only start callbacks run in this pass; a command that is marked just as an end callback
    // returns here. The isObject test has to precede the cast to MonoObject below.
    if (!command.startCallback || context.data == nullptr || !context.isObject)
        return;
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<MonoObject*>(context.data);
    invocation.Invoke();
}

ScriptFieldPass MakeWritePass()
{
    ScriptFieldPass pass = {};
    // Gives each kind before kScriptFieldNestedClass the same two functions, which then switch on
    // command.kind. This depends on that kind being numbered after the simple ones.
    for (int kind = kScriptFieldInt; kind < kScriptFieldNestedClass; ++kind)
    {
        pass.fieldCallbacks[kind] = &WriteField;
        pass.elementCallbacks[kind] = &WriteElements;
    }
    // A nested class field adds no bytes of its own, so the shared runner is registered directly
    // and the inner fields are written in place.
    pass.fieldCallbacks[kScriptFieldNestedClass] = &RunNestedFieldSubCommands;
    pass.elementCallbacks[kScriptFieldNestedClass] = &WriteNestedElements;
    pass.arrayFieldCallback = &WriteScriptArrayField;
    pass.serializationCallback = &WriteSerializationCallback;
    return pass;
}
} // namespace

const ScriptFieldPass& GetWriteScriptFieldPass()
{
    // Created on first use; later calls return the same table.
    static const ScriptFieldPass s_Pass = MakeWritePass();
    return s_Pass;
}
