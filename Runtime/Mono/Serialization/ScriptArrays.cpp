/*
 * Carries array and list fields of script objects through a transfer pass. An outer callback
 * locates the field, takes its array and count into a holder, lets the command's element callback
 * work on that holder, and stores it back if the pass changes values. The converters see only the
 * holder, so arrays and lists look alike to them, and an array they replace reaches the field only
 * with that store. Elements of nested classes are not converted: the iterator hands them out one
 * by one and the field's sub-commands run on each.
 */
#include "Runtime/Mono/Serialization/ScriptArrays.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"

namespace
{
MonoClassField* FindListField(MonoClass* listClass, const char* name)
{
    return listClass != nullptr ? mono_class_get_field_from_name(listClass, name) : nullptr;
}

// mono_field_get_offset counts the object header even for the fields of a value type. Unboxed
// struct data has no header, so it is taken off: with a 16-byte header, a field at offset 24 lies
// 8 bytes into the struct.
void* FieldAddressIn(void* owner, uint8_t ownerIsObject, MonoClassField* field)
{
    if (owner == nullptr || field == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(owner) + mono_field_get_offset(field) -
           (ownerIsObject ? 0 : GetScriptObjectHeaderSize());
}

// A list with 3 items in a 4-slot item array gives 3, so the spare slot stays out of the pass.
int32_t HolderLength(const ScriptArrayHolder& holder)
{
    if (holder.array == nullptr || holder.count <= 0)
        return 0;
    // A list's size never reaches past its item array here.
    const int32_t length = int32_t(mono_array_length(holder.array));
    return holder.count < length ? holder.count : length;
}

void* ElementAddress(MonoArray* array, int32_t index, int elementSize)
{
    return mono_array_addr_with_size(array, elementSize, uintptr_t(index));
}

MonoObject* ResolveObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // A script component is represented by its instance.
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    return GetOrCreateScriptingWrapper(object);
}
} // namespace

void StoreScriptReference(void* slot, ScriptingObjectPtr value)
{
    if (slot != nullptr)
        mono_gc_wbarrier_generic_store(slot, value);
}

// Needs no instance: the declared type of a list's _items field is an array of the item type, so
// List<int> leads through int[] to int.
ScriptingClassPtr GetScriptArrayElementClassOf(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY)
        return mono_class_get_element_class(klass);
    if (IsGenericListClass(klass))
    {
        MonoClassField* items = FindListField(klass, "_items");
        MonoClass* itemsClass =
            items != nullptr ? mono_class_from_mono_type(mono_field_get_type(items)) : nullptr;
        return itemsClass != nullptr ? mono_class_get_element_class(itemsClass) : nullptr;
    }
    return nullptr;
}

// An array field lies directly in the context's container. A list takes two steps, container to
// list object to item array, so owner becomes the list and the container is kept aside for
// attaching it later. Without a container, or with either list field not found, a list's owner
// stays null and no array is loaded.
ScriptArrayFieldInfo GetScriptArrayFieldInfo(const ScriptFieldContext& context,
                                             const ScriptFieldCommand& command)
{
    ScriptArrayFieldInfo info;
    info.isArray = mono_type_get_type(mono_class_get_type(command.fieldClass)) == MONO_TYPE_SZARRAY;
    info.elementClass = command.elementClass;
    if (info.isArray)
    {
        info.field = command.field;
        info.owner = context.data;
        info.ownerIsObject = context.isObject;
        info.ownerClass = context.klass;
        return info;
    }
    info.field = FindListField(command.fieldClass, "_items");
    info.listSizeField = FindListField(command.fieldClass, "_size");
    info.listField = command.field;
    info.listContainer = context.data;
    info.listContainerIsObject = context.isObject;
    info.ownerClass = command.fieldClass;
    info.ownerIsObject = 1;
    if (context.data != nullptr && info.field != nullptr && info.listSizeField != nullptr)
    {
        MonoObject* list = LoadScriptReference(ScriptFieldAddress(command, context));
        // A new list is attached only by the write-back.
        if (list == nullptr)
            list = NewConstructedScriptObject(command.fieldClass);
        info.owner = list;
    }
    return info;
}

// A count of -1 means no array, which callers tell apart from an empty one. A list's count is its
// _size, as the item array may be longer.
ScriptArrayHolder GetScriptArrayHolder(const ScriptArrayFieldInfo& info)
{
    ScriptArrayHolder holder;
    void* address = FieldAddressIn(info.owner, info.ownerIsObject, info.field);
    MonoArray* array = reinterpret_cast<MonoArray*>(LoadScriptReference(address));
    if (array == nullptr)
        return holder;
    holder.array = array;
    if (info.isArray)
        holder.count = int32_t(mono_array_length(array));
    else
    {
        int32_t size = 0;
        // owner and listSizeField are both set here: an array was loaded through owner, and a list
        // gets an owner only when its size field was found.
        std::memcpy(&size, FieldAddressIn(info.owner, 1, info.listSizeField), sizeof(size));
        holder.count = size;
    }
    return holder;
}

// For a list, the item array and the size go in first and the reference to the list last, so a
// newly made list is filled before its container points to it.
void StoreScriptArrayHolder(const ScriptArrayFieldInfo& info, const ScriptArrayHolder& holder)
{
    void* address = FieldAddressIn(info.owner, info.ownerIsObject, info.field);
    if (address == nullptr)
        return;
    StoreScriptReference(address, reinterpret_cast<MonoObject*>(holder.array));
    if (info.isArray)
        return;
    const int32_t size = holder.count < 0 ? 0 : holder.count;
    std::memcpy(FieldAddressIn(info.owner, 1, info.listSizeField), &size, sizeof(size));
    StoreScriptReference(FieldAddressIn(info.listContainer, info.listContainerIsObject, info.listField),
                         static_cast<MonoObject*>(info.owner));
}

// With threaded, the load hook is tried only after the table lookup has missed, and after the
// table lock is released. An id that leads to no object gives null, as 0 does.
ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    if (threaded)
    {
        LockObjectTable();
        object = Object::IDToPointerThreadSafe(instanceID);
        UnlockObjectTable();
        if (object == nullptr && GetPersistentManagerHooks().loadObjectThreaded != nullptr)
            object = GetPersistentManagerHooks().loadObjectThreaded(instanceID);
    }
    else
    {
        PPtr<Object> reference;
        reference.SetInstanceID(instanceID);
        object = reference;
    }
    return ResolveObject(object);
}

// The sizes also decide how many bytes a plain field adds to a block in AddPlainFieldBlocks, so
// each has to fit the managed layout: Bounds is six floats, 24 bytes.
int GetScriptPlainElementSize(int kind)
{
    switch (kind)
    {
    case kScriptFieldInt:
    case kScriptFieldFloat:
    case kScriptFieldColor32:
    case kScriptFieldLayerMask:
        return 4;
    case kScriptFieldUInt8:
        return 1;
    case kScriptFieldDouble:
    case kScriptFieldVector2:
        return 8;
    case kScriptFieldVector3:
        return 12;
    case kScriptFieldVector4:
    case kScriptFieldRect:
    case kScriptFieldQuaternion:
    case kScriptFieldColor:
        return 16;
    case kScriptFieldMatrix4x4:
        return 64;
    case kScriptFieldBounds:
        return 24;
    default:
        return 0;
    }
}

// With an equal count the array and its elements stay; going from 3 to 5 gives five cleared slots
// and copies nothing over. For a list the comparison is with its size, so a kept item array may be
// longer than count, while a new one is exactly as long. A negative count gives an empty array.
void ResizeScriptArrayHolder(ScriptArrayHolder& holder, int32_t count, ScriptingClassPtr elementClass)
{
    if (holder.count == count && holder.array != nullptr)
        return;
    holder.array = mono_array_new(mono_domain_get(), elementClass, uintptr_t(count < 0 ? 0 : count));
    holder.count = count < 0 ? 0 : count;
}

void ScriptArrayToPlainVector(std::vector<uint8_t>& bytes, const ScriptArrayHolder& holder, int elementSize)
{
    const int32_t count = HolderLength(holder);
    bytes.assign(size_t(count) * size_t(elementSize), 0);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(&bytes[size_t(i) * size_t(elementSize)], ElementAddress(holder.array, i, elementSize),
                    size_t(elementSize));
}

// The caller supplies at least count times elementSize bytes. The array is stepped by the
// runtime's element size and the vector by the stream's, and the smaller of the two is copied, so
// a difference cannot spill into the next element.
void PlainVectorToScriptArray(const std::vector<uint8_t>& bytes, int32_t count, ScriptArrayHolder& holder,
                              ScriptingClassPtr elementClass, int elementSize)
{
    ResizeScriptArrayHolder(holder, count, elementClass);
    if (holder.array == nullptr)
        return;
    // The runtime's element size may exceed the stream's (never for these kinds, checked anyway).
    const int runtimeSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(holder.array)));
    const int copySize = runtimeSize < elementSize ? runtimeSize : elementSize;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(ElementAddress(holder.array, i, runtimeSize), &bytes[size_t(i) * size_t(elementSize)],
                    size_t(copySize));
}

void ScriptArrayToStringVector(std::vector<std::string>& strings, const ScriptArrayHolder& holder)
{
    const int32_t count = HolderLength(holder);
    strings.assign(size_t(count), std::string());
    for (int32_t i = 0; i < count; ++i)
    {
        MonoString* text = mono_array_get(holder.array, MonoString*, i);
        if (text != nullptr)
            ScriptStringToNative(text, strings[size_t(i)]);
    }
}

void StringVectorToScriptArray(const std::vector<std::string>& strings, ScriptArrayHolder& holder,
                               ScriptingClassPtr elementClass)
{
    ResizeScriptArrayHolder(holder, int32_t(strings.size()), elementClass);
    if (holder.array == nullptr)
        return;
    for (size_t i = 0; i < strings.size(); ++i)
        mono_array_setref(holder.array, i, ScriptingStringNewOrEmpty(strings[i].c_str()));
}

// Null elements become id 0, which InstanceIDToScriptingWrapper turns back into null.
void ScriptArrayToPPtrVector(std::vector<ScriptPPtr>& ids, const ScriptArrayHolder& holder)
{
    const int32_t count = HolderLength(holder);
    ids.assign(size_t(count), ScriptPPtr());
    for (int32_t i = 0; i < count; ++i)
    {
        MonoObject* element = mono_array_get(holder.array, MonoObject*, i);
        ids[size_t(i)].instanceID = element != nullptr ? ScriptingObjectInstanceID(element) : 0;
    }
}

// An id that resolves to nothing, or to an object of another class, leaves null in its slot, so
// the elements after it keep their index.
void PPtrVectorToScriptArray(const std::vector<ScriptPPtr>& ids, ScriptArrayHolder& holder,
                             ScriptingClassPtr elementClass, bool threaded)
{
    ResizeScriptArrayHolder(holder, int32_t(ids.size()), elementClass);
    if (holder.array == nullptr)
        return;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        MonoObject* wrapper = InstanceIDToScriptingWrapper(ids[i].instanceID, threaded);
        // A wrapper of another class than the element class would break the array's type.
        if (wrapper != nullptr && !mono_object_isinst(wrapper, elementClass))
            wrapper = nullptr;
        mono_array_setref(holder.array, i, wrapper);
    }
}

// The element size is taken once, so the holder has to keep this array while the iterator is in
// use. Without an array the size is 0, but Next ends before using it.
ScriptArrayElementIterator::ScriptArrayElementIterator(ScriptArrayHolder& holder,
                                                       ScriptingClassPtr elementClass)
    : m_Holder(holder), m_ElementClass(elementClass),
      m_IsValueType(mono_class_is_valuetype(elementClass) != 0),
      m_ElementSize(holder.array != nullptr ? mono_array_element_size(mono_object_get_class(
                                                  reinterpret_cast<MonoObject*>(holder.array)))
                                            : 0),
      m_Index(0)
{
}

// A struct element is handed out as an address inside the array, without a header, so writes
// through it change the array directly. A class element is handed out as the object itself.
bool ScriptArrayElementIterator::Next(void*& data, uint8_t& isObject)
{
    if (m_Index >= HolderLength(m_Holder))
        return false;
    const int32_t index = m_Index++;
    if (m_IsValueType)
    {
        data = ElementAddress(m_Holder.array, index, m_ElementSize);
        isObject = 0;
        return true;
    }
    MonoObject* element = mono_array_get(m_Holder.array, MonoObject*, index);
    if (element == nullptr)
    {
        // The new object goes into the holder's array, which can be the field's own, so it may
        // stay there after a pass that stores nothing back.
        element = NewConstructedScriptObject(m_ElementClass);
        mono_array_setref(m_Holder.array, index, element);
    }
    data = element;
    isObject = 1;
    return true;
}

// Every element runs the same sub-commands from the same start, because RunScriptFieldSubCommands
// uses a cursor of its own. The skip then moves the shared cursor past them once. An empty array
// needs it too, or the sub-commands would run next on the outer container.
void RunScriptArrayElementSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ScriptArrayHolder empty;
    ScriptArrayHolder& holder = context.holder != nullptr ? *context.holder : empty;
    ScriptArrayElementIterator iterator(holder, command.elementClass);
    void* data = nullptr;
    uint8_t isObject = 1;
    while (iterator.Next(data, isObject))
        RunScriptFieldSubCommands(command, context, data, isObject, command.elementClass);
    SkipScriptFieldSubCommands(command, context);
}

namespace
{
// The field's array; a null field (or no instance) passes as a new empty array.
ScriptArrayHolder GetScriptArrayHolderOrEmpty(const ScriptArrayFieldInfo& info,
                                              const ScriptFieldCommand& command,
                                              const ScriptFieldContext& context)
{
    ScriptArrayHolder holder;
    if (context.data != nullptr)
        holder = GetScriptArrayHolder(info);
    if (holder.count == -1)
    {
        holder.array = mono_array_new(mono_domain_get(), command.elementClass, 0);
        holder.count = 0;
    }
    return holder;
}

// The command's element pass over `holder`.
void RunScriptArrayElementCallback(const ScriptFieldCommand& command, const ScriptFieldContext& context,
                                   ScriptArrayHolder& holder)
{
    // The copy keeps the holder pointer out of the outer context. The holder itself goes by
    // address, so the caller sees an array the element callback puts in it, and the cursor is
    // still the shared one.
    ScriptFieldContext element = context;
    element.holder = &holder;
    command.elementCallback(command, element);
}
} // namespace

// When the transfer writes back, a null field ends up with the empty array or list that stood in
// for it.
void RemapScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ScriptArrayFieldInfo info = GetScriptArrayFieldInfo(context, command);
    ScriptArrayHolder holder = GetScriptArrayHolderOrEmpty(info, command, context);
    RunScriptArrayElementCallback(command, context, holder);
    if (context.data != nullptr && context.GetTransfer<ReferenceRemapTransfer>().GetWriteBack())
        StoreScriptArrayHolder(info, holder);
}

// The holder starts with the present array, so a read of the same length can reuse it. A null
// array passes as -1, and if the callback leaves it so, nothing is stored and the field stays
// null.
void ReadScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ScriptArrayFieldInfo info = GetScriptArrayFieldInfo(context, command);
    ScriptArrayHolder holder;
    if (context.data != nullptr)
        holder = GetScriptArrayHolder(info);
    RunScriptArrayElementCallback(command, context, holder);
    if (context.data != nullptr && holder.count != -1)
        StoreScriptArrayHolder(info, holder);
}

// No holder is stored back: an array or list made for a null field only lets the element callback
// run and is then dropped.
void WriteScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ScriptArrayFieldInfo info = GetScriptArrayFieldInfo(context, command);
    ScriptArrayHolder holder = GetScriptArrayHolderOrEmpty(info, command, context);
    RunScriptArrayElementCallback(command, context, holder);
}
