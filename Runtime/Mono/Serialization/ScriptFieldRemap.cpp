// The reference-remap pass of script fields: object references, the references inside styles,
// and those inside nested classes and arrays go through the remap functor.
#include <mono/metadata/object.h>

#include <vector>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/Serialization/ScriptArrays.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"

namespace
{
// Keeps meta flags pushed on the transfer for the length of a scope. Zero flags push nothing, and
// m_Pushed records that, so the destructor pops only what the constructor pushed. Tying the pop to
// the scope keeps the two balanced on early returns as well.
class ScopedMetaFlags
{
public:
    ScopedMetaFlags(ReferenceRemapTransfer& transfer, int flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }

private:
    ReferenceRemapTransfer& m_Transfer;
    bool m_Pushed;
};

// The id is passed by reference, so a replacement made by the transfer reaches the caller, which
// then has to store it back in the script field.
void RemapScriptObjectID(ReferenceRemapTransfer& transfer, int32_t& instanceID, int metaFlags)
{
    ScopedMetaFlags flags(transfer, metaFlags);
    transfer.TransferObjectReference(instanceID);
}

void RemapStyle(ReferenceRemapTransfer& transfer, GUIStyle& style, int metaFlags)
{
    ScopedMetaFlags flags(transfer, metaFlags);
    style.RemapReferences(transfer);
}

// Serves both kinds registered for it and picks the branch by command.kind. Another kind that
// holds references needs a branch here as well as an entry in MakeRemapPass.
void RemapField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ReferenceRemapTransfer& transfer = context.GetTransfer<ReferenceRemapTransfer>();
    void* address = ScriptFieldAddress(command, context);
    if (command.kind == kScriptFieldObjectReference)
    {
        MonoObject* object = LoadScriptReference(address);
        // A null reference goes through the functor as id 0 and is not skipped.
        int32_t instanceID = object != nullptr ? ScriptingObjectInstanceID(object) : 0;
        RemapScriptObjectID(transfer, instanceID, command.metaFlags);
        // Stored either way: the field ends up holding the wrapper of its (possibly new) id.
        StoreScriptReference(address,
                             InstanceIDToScriptingWrapper(instanceID, transfer.IsThreadedSerialization()));
        return;
    }
    if (command.kind == kScriptFieldGUIStyle)
    {
        // The managed style can't be remapped in place: it is copied into a native style, remapped
        // there, then converted back and stored in the field.
        GUIStyle style;
        MonoObject* slot = LoadScriptReference(address);
        ScriptValueToNative(command.fieldClass, slot, style);
        RemapStyle(transfer, style, command.metaFlags);
        // The field is read again, so the conversion back starts from what it holds now and not
        // from the value loaded before the remap.
        slot = LoadScriptReference(address);
        NativeToScriptValue(command.fieldClass, style, slot);
        // Without this store, an object that the conversion put in slot, other than the one the
        // field held, would be lost.
        StoreScriptReference(address, slot);
    }
}

void RemapNestedField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    // The flags stay pushed while the nested commands run, so references found inside the nested
    // class are remapped under the flags of the outer field plus their own.
    ScopedMetaFlags flags(context.GetTransfer<ReferenceRemapTransfer>(), command.metaFlags);
    RunNestedFieldSubCommands(command, context);
}

// Remaps a whole array in three steps: copy the elements into a native vector, run the functor
// over the vector, then write the results back through the holder. context.holder has to be set,
// as it is dereferenced unchecked.
void RemapElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ReferenceRemapTransfer& transfer = context.GetTransfer<ReferenceRemapTransfer>();
    ScriptArrayHolder& holder = *context.holder;
    if (command.kind == kScriptFieldObjectReference)
    {
        std::vector<ScriptPPtr> ids;
        ScriptArrayToPPtrVector(ids, holder);
        {
            // The inner scope ends the flags once the ids are done, before the array is written
            // back.
            ScopedMetaFlags flags(transfer, command.metaFlags);
            for (ScriptPPtr& id : ids)
                transfer.TransferObjectReference(id.instanceID);
        }
        PPtrVectorToScriptArray(ids, holder, command.elementClass, transfer.IsThreadedSerialization());
        return;
    }
    if (command.kind == kScriptFieldGUIStyle)
    {
        // A null array or a count below zero becomes 0. Both loops are then skipped, but the
        // holder is still resized to 0.
        const int32_t count = holder.array != nullptr && holder.count > 0 ? holder.count : 0;
        std::vector<GUIStyle> styles(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            MonoObject* slot = mono_array_get(holder.array, MonoObject*, i);
            // A null element stays a default style. It is remapped like the others, and its
            // converted result is written back below.
            if (slot != nullptr)
                ScriptValueToNative(command.elementClass, slot, styles[size_t(i)]);
        }
        {
            ScopedMetaFlags flags(transfer, command.metaFlags);
            for (GUIStyle& style : styles)
                style.RemapReferences(transfer);
        }
        // The loop below reads holder.array again, so it fills whichever array the holder has
        // after this call.
        ResizeScriptArrayHolder(holder, count, command.elementClass);
        for (int32_t i = 0; i < count; ++i)
        {
            MonoObject* slot = mono_array_get(holder.array, MonoObject*, i);
            NativeToScriptValue(command.elementClass, styles[size_t(i)], slot);
            // Storing through mono_array_setref tells the garbage collector about the new
            // reference, which a plain pointer write into the array would not.
            mono_array_setref(holder.array, i, slot);
        }
    }
}

void RemapNestedElements(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ReferenceRemapTransfer& transfer = context.GetTransfer<ReferenceRemapTransfer>();
    ScopedMetaFlags flags(transfer, command.metaFlags);
    RunScriptArrayElementSubCommands(command, context);
}

void RemapSerializationCallback(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    // Only an object can be cast to MonoObject below; without isObject, data may not point at one.
    if (context.data == nullptr || !context.isObject)
        return;
    // A start command calls its method on each pass. An end command does so only when the transfer
    // writes back: with GetWriteBack() false, the start method runs and the end method doesn't.
    const bool call = command.startCallback ||
                      (command.endCallback && context.GetTransfer<ReferenceRemapTransfer>().GetWriteBack());
    if (!call)
        return;
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<MonoObject*>(context.data);
    invocation.Invoke();
}

ScriptFieldPass MakeRemapPass()
{
    // Kinds that get no entry below keep a null callback, such as ints and strings, which hold no
    // references to remap.
    ScriptFieldPass pass = {};
    pass.fieldCallbacks[kScriptFieldObjectReference] = &RemapField;
    pass.fieldCallbacks[kScriptFieldGUIStyle] = &RemapField;
    pass.fieldCallbacks[kScriptFieldNestedClass] = &RemapNestedField;
    pass.elementCallbacks[kScriptFieldObjectReference] = &RemapElements;
    pass.elementCallbacks[kScriptFieldGUIStyle] = &RemapElements;
    pass.elementCallbacks[kScriptFieldNestedClass] = &RemapNestedElements;
    pass.arrayFieldCallback = &RemapScriptArrayField;
    pass.serializationCallback = &RemapSerializationCallback;
    return pass;
}
} // namespace

const ScriptFieldPass& GetRemapScriptFieldPass()
{
    // Built on the first call and shared from then on; the language makes this initialization
    // thread-safe, so callers may keep the reference.
    static const ScriptFieldPass s_Pass = MakeRemapPass();
    return s_Pass;
}
