/*
 * Turns the fields of a script class into a flat list of commands and runs the list on an instance
 * to read, write, describe or remap it. The builder walks the base classes first, filters and
 * classifies each field, and puts the commands of a nested class right behind the command that
 * owns them, counted in childCount. The lists of the four passes are built together and hung on
 * the class's script cache. A run moves a cursor through the list; an owner runs its children on a
 * separate cursor and then skips them, since they belong to another container.
 */
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/RuntimeExtensions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptArrays.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"

// Runtime field offsets include these bytes, so they are taken off for addresses inside unboxed
// structs.
size_t GetScriptObjectHeaderSize()
{
    return sizeof(MonoObject);
}

// For an unknown key the null makes BuildScriptFieldCommands add nothing, so such a transfer
// touches no field.
const ScriptFieldPass* GetScriptFieldPass(TransferPassKey key)
{
    if (key == kScriptFieldReadKey)
        return &GetReadScriptFieldPass();
    if (key == kScriptFieldWriteKey)
        return &GetWriteScriptFieldPass();
    if (key == kScriptFieldTypeTreeKey)
        return &GetTypeTreeScriptFieldPass();
    if (key == kScriptFieldRemapKey)
        return &GetRemapScriptFieldPass();
    return nullptr;
}

namespace
{
bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr &&
           (klass == base || mono_class_is_subclass_of(klass, base, false));
}

bool ImplementsInterface(ScriptingClassPtr klass, ScriptingClassPtr iface)
{
    return klass != nullptr && iface != nullptr && mono_class_is_assignable_from(iface, klass);
}

// The base type's name of an enum whose base is neither Int32 nor Byte, for the error message.
void LogUnsupportedEnum(ScriptingClassPtr enumClass, ScriptingFieldPtr field)
{
    MonoType* baseType = mono_class_enum_basetype(enumClass);
    char* baseName = baseType != nullptr ? mono_type_get_name(baseType) : nullptr;
    const char* fieldName = field != nullptr ? mono_field_get_name(field) : "";
    const char* className = field != nullptr ? mono_class_get_name(mono_field_get_parent(field)) : "";
    const std::string message = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                             baseName != nullptr ? baseName : "", fieldName, className);
    if (baseName != nullptr)
        mono_free(baseName);
    VELTO_LOG_ERROR(message.c_str());
}

// Int16, UInt32, Int64, Char and the like have no plain kind. SelectScriptFieldKind finds no other
// for them either, so their fields get no command.
int PlainKindOfTypeCode(int typeCode)
{
    switch (typeCode)
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_U1:
        return kScriptFieldUInt8;
    case MONO_TYPE_I4:
        return kScriptFieldInt;
    case MONO_TYPE_R4:
        return kScriptFieldFloat;
    case MONO_TYPE_R8:
        return kScriptFieldDouble;
    case MONO_TYPE_STRING:
        return kScriptFieldString;
    default:
        return kScriptFieldNone;
    }
}

// The four lists of one class, hung off its script cache.
struct ScriptFieldCommandCache
{
    struct Entry
    {
        TransferPassKey key;
        ScriptFieldCommandList commands;
    };
    int count = 0;
    // One entry for each key that GetScriptFieldCommandList builds; another key there needs more
    // room here.
    Entry entries[4];
};

void DestroyCommandCache(void* info)
{
    DeleteLabelled(static_cast<ScriptFieldCommandCache*>(info), kMemMono);
}

// Settles the publishing race of two threads building one class's cache.
std::mutex& CommandCachePublishMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}

// Adds the command that runs before the fields (start) or after them. Walks of base classes leave
// it out, so an object gets each callback once, and the virtual lookup finds an inherited
// implementation as well as the class's own.
void AddSerializationCallbackCommand(const ScriptFieldWalkState& state, ScriptFieldCommandList& out,
                                     bool start)
{
    const CommonScriptingHandles& handles = *state.handles;
    const ScriptFieldPass* pass = GetScriptFieldPass(state.key);
    ScriptingMethodPtr interfaceMethod = start ? handles.onBeforeSerialize : handles.onAfterDeserialize;
    if (pass == nullptr || pass->serializationCallback == nullptr || interfaceMethod == nullptr ||
        !ImplementsInterface(state.klass, handles.serializationCallbackReceiver))
        return;
    // The implementation for this class through the runtime's virtual lookup, on an instance
    // whose constructor never runs.
    MonoObject* probe = mono_object_new(mono_domain_get(), state.klass);
    MonoMethod* implementation =
        probe != nullptr ? mono_object_get_virtual_method(probe, interfaceMethod->method) : nullptr;
    if (implementation == nullptr)
        return;
    ScriptFieldCommand command;
    command.callback = pass->serializationCallback;
    command.method = GetScriptingManager().GetMethodRegistry().GetMethodForRuntimeMethod(implementation);
    command.startCallback = start ? 1 : 0;
    command.endCallback = start ? 0 : 1;
    command.name = start ? "OnBeforeSerialize" : "OnAfterDeserialize";
    if (command.method != nullptr)
        out.push_back(command);
}

// The fewest bytes the elements' sub-commands read (a class with none still counts 1).
int MinimumSubCommandBytes(const ScriptFieldCommand* begin, const ScriptFieldCommand* end)
{
    // Kinds without a fixed size, such as strings, count 4, and so does an array whatever its
    // elements, as it may be empty. A class with a Vector3, a string and a List<int> gives 12 + 4
    // + 4 = 20. Block commands add nothing themselves, or their fields would count twice.
    int bytes = 0;
    for (const ScriptFieldCommand* command = begin; command < end; ++command)
    {
        // A block's children are its fields, counted as they come.
        if (command->blockBytes != 0)
            continue;
        if (command->isArray)
            bytes += 4;
        else
        {
            switch (command->kind)
            {
            case kScriptFieldUInt8:
                bytes += 1;
                break;
            case kScriptFieldDouble:
                bytes += 8;
                break;
            case kScriptFieldNestedClass:
            case kScriptFieldNone:
                break;
            default:
            {
                const int size = GetScriptPlainElementSize(command->kind);
                bytes += size > 0 ? size : 4;
                break;
            }
            }
        }
        // A nested field's children are counted as they come; an array's are skipped.
        if (command->isArray)
            command += command->childCount;
    }
    return bytes > 0 ? bytes : 1;
}

// Appends one field's command with its children right behind it, or nothing when the field takes
// no part in this pass. For an array or list the kind is that of the element and isArray marks the
// difference: float and float[] are both kScriptFieldFloat. The early returns come before out is
// touched, so no half-built entry is left in it.
void BuildFieldCommand(const ScriptFieldPass& pass, const ScriptFieldWalkState& state,
                       const ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    const CommonScriptingHandles& handles = *state.handles;
    ScriptFieldCommand command;
    command.field = info.field;
    command.name = info.name;
    command.fieldClass = info.fieldClass;
    command.typeName = info.fieldClass != nullptr ? mono_class_get_name(info.fieldClass) : "";
    command.typeCode = info.typeCode;
    command.offset = int(mono_field_get_offset(info.field));
    command.metaFlags = info.metaFlags;

    ScriptingClassPtr kindClass = info.fieldClass;
    int kindTypeCode = info.typeCode;
    if (IsScriptArrayOrListClass(info.fieldClass))
    {
        command.isArray = true;
        kindClass = GetScriptArrayElementClassOf(info.fieldClass);
        if (kindClass == nullptr)
            return;
        kindTypeCode = mono_type_get_type(mono_class_get_type(kindClass));
        command.elementClass = kindClass;
    }
    // Arrays of arrays and lists of lists get no command.
    if (command.isArray && IsScriptArrayOrListClass(kindClass))
        return;
    if (command.isArray && kindTypeCode == MONO_TYPE_ARRAY)
        return;

    int kind = SelectScriptFieldKind(kindClass, kindTypeCode, handles, info.field);
    if (kind == kScriptFieldNone)
        return;
    // Byte and bool share the one-byte kind, and this flag still tells them apart, also for the
    // elements of a bool array.
    if (kind == kScriptFieldUInt8 && kindTypeCode == MONO_TYPE_BOOLEAN)
        command.metaFlags |= kScriptFieldBooleanMetaFlag;
    // With referencesOnly only references, styles and nested classes take part.
    if (state.key.referencesOnly && kind != kScriptFieldObjectReference && kind != kScriptFieldGUIStyle &&
        kind != kScriptFieldNestedClass)
        return;
    command.kind = kind;

    ScriptFieldCommandList children;
    // The children go into a list of their own because the parent, pushed first, needs their
    // number, and because a references-only pass drops a nested class that yields none. They come
    // back with their blocks already merged, so childCount includes block commands.
    if (kind == kScriptFieldNestedClass)
    {
        ScriptFieldWalkState nested = state;
        nested.klass = kindClass;
        nested.depth = state.depth + 1;
        BuildScriptFieldCommands(nested, children, false);
        if (state.key.referencesOnly && children.empty())
            return;
        command.childCount = int(children.size());
        if (command.isArray)
            command.elementMinimumBytes =
                MinimumSubCommandBytes(children.data(), children.data() + children.size());
    }
    if (command.isArray)
    {
        // An array command has two callbacks: one for the field as a whole and one for its
        // elements. A kind without a callback is left out of this pass's list only.
        command.callback = pass.arrayFieldCallback;
        command.elementCallback = pass.elementCallbacks[kind];
        if (command.elementCallback == nullptr)
            return;
    }
    else
        command.callback = pass.fieldCallbacks[kind];
    if (command.callback == nullptr)
        return;
    out.push_back(command);
    out.insert(out.end(), children.begin(), children.end());
}

// A single plain field whose stream bytes are its memory bytes.
int BlockCopyBytes(const ScriptFieldPass& pass, const ScriptFieldCommand& command)
{
    // UInt8 and Matrix4x4 fields give 0 and so end a run, as a string does. The callback
    // comparison keeps out commands that run something other than the pass's usual transfer of the
    // kind.
    if (command.isArray || command.childCount != 0 || command.blockBytes != 0 ||
        command.kind == kScriptFieldUInt8 || command.kind == kScriptFieldMatrix4x4 ||
        command.callback != pass.fieldCallbacks[command.kind])
        return 0;
    return GetScriptPlainElementSize(command.kind);
}

// Runs of two or more such fields, each starting where the one before ends in memory, get a block
// command in front of them. Nested and array commands are passed over with their sub-commands.
void AddPlainFieldBlocks(const ScriptFieldPass& pass, ScriptFieldCommandList& list, size_t first)
{
    // List order is the order of transfer, so fields can share one copy only if memory has them in
    // the same order without gaps. A Vector3 at offset 16, a float at 28 and an int at 32 fit, as
    // 16 + 12 = 28 and 28 + 4 = 32: one block of 20 bytes with childCount 3. An int at 40 would
    // not join, since the run ends at 36. The fields stay in the list as the block's children.
    ScriptFieldCommandList merged;
    merged.reserve(list.size());
    for (size_t index = first; index < list.size();)
    {
        const ScriptFieldCommand& command = list[index];
        int bytes = BlockCopyBytes(pass, command);
        size_t next = index + 1;
        if (bytes != 0)
        {
            while (next < list.size())
            {
                const int size = BlockCopyBytes(pass, list[next]);
                if (size == 0 || list[next].offset != command.offset + bytes)
                    break;
                bytes += size;
                ++next;
            }
        }
        if (next - index > 1)
        {
            ScriptFieldCommand block;
            block.callback = pass.plainBlockCallback;
            block.name = command.name;
            block.typeName = command.typeName;
            block.offset = command.offset;
            block.metaFlags = command.metaFlags;
            block.kind = command.kind;
            block.blockBytes = bytes;
            block.childCount = int(next - index);
            merged.push_back(block);
        }
        else
            next = index + 1 + size_t(command.childCount);
        // For a nested or array command, next lies past its sub-commands, which are copied as they
        // are. Their blocks were made when they were built, and merging again would put a second
        // block in front of the same fields.
        merged.insert(merged.end(), list.begin() + ptrdiff_t(index),
                      list.begin() + ptrdiff_t(std::min(next, list.size())));
        index = next;
    }
    list.erase(list.begin() + ptrdiff_t(first), list.end());
    list.insert(list.end(), merged.begin(), merged.end());
}
} // namespace

// Multi-dimensional arrays are not SZARRAY and give false, so a field of such a type ends up
// without a command.
bool IsScriptArrayOrListClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY)
        return true;
    return IsGenericListClass(klass);
}

// Class-library types are refused although many of them, DateTime for one, are marked
// serializable. The class has to come from an assembly the MonoManager knows, so without a manager
// the answer is false.
bool IsSerializableNestedClass(ScriptingClassPtr klass)
{
    if (klass == nullptr || (mono_class_get_flags(klass) & MONO_TYPE_ATTR_SERIALIZABLE) == 0)
        return false;
    if (ClassIsAbstract(klass) || ClassIsInterfaceOrGenericParameter(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

// The order of the tests matters. An enum has the type code of a value type, so the plain test
// lets it pass and it later takes the kind of its base: an Int32 enum goes as an int, a Byte enum
// as one byte. As klass is not null past the first test, a handle that is null matches nothing.
// field serves only the error message.
int SelectScriptFieldKind(ScriptingClassPtr klass, int typeCode, const CommonScriptingHandles& handles,
                          ScriptingFieldPtr field)
{
    if (klass == nullptr)
        return kScriptFieldNone;
    const int plain = PlainKindOfTypeCode(typeCode);
    if (plain != kScriptFieldNone)
        return plain;

    if (klass == handles.vector3)
        return kScriptFieldVector3;
    if (klass == handles.vector2)
        return kScriptFieldVector2;
    if (klass == handles.vector4)
        return kScriptFieldVector4;
    if (klass == handles.rect)
        return kScriptFieldRect;
    if (klass == handles.quaternion)
        return kScriptFieldQuaternion;
    if (klass == handles.matrix4x4)
        return kScriptFieldMatrix4x4;
    if (klass == handles.bounds)
        return kScriptFieldBounds;
    if (klass == handles.color)
        return kScriptFieldColor;
    if (klass == handles.color32)
        return kScriptFieldColor32;
    if (klass == handles.layerMask)
        return kScriptFieldLayerMask;

    if (mono_class_is_enum(klass))
    {
        MonoType* baseType = mono_class_enum_basetype(klass);
        const int baseCode = baseType != nullptr ? mono_type_get_type(baseType) : 0;
        if (baseCode == MONO_TYPE_I4)
            return kScriptFieldInt;
        if (baseCode == MONO_TYPE_U1)
            return kScriptFieldUInt8;
        LogUnsupportedEnum(klass, field);
        // Goes on as a nested value type, which an enum never is.
        return (typeCode == MONO_TYPE_VALUETYPE && IsSerializableNestedClass(klass)) ? kScriptFieldNestedClass
                                                                                     : kScriptFieldNone;
    }

    if (klass == handles.animationCurve)
        return kScriptFieldAnimationCurve;
    if (klass == handles.gradient)
        return kScriptFieldGradient;
    if (klass == handles.rectOffset)
        return kScriptFieldRectOffset;
    if (klass == handles.guiStyle)
        return kScriptFieldGUIStyle;

    // Comes before the nested-class test so that an engine object goes as a reference and not by
    // its contents, even if its class is marked serializable.
    if (typeCode == MONO_TYPE_CLASS && DerivesFrom(klass, handles.engineObject))
        return kScriptFieldObjectReference;
    // A generic instance has a type code of its own, neither of these two, so a Foo<int> field
    // gets no kind even when Foo is serializable.
    if ((typeCode == MONO_TYPE_VALUETYPE || typeCode == MONO_TYPE_CLASS) && IsSerializableNestedClass(klass))
        return kScriptFieldNestedClass;
    return kScriptFieldNone;
}

// walkedClass is the class that declares the field, because base classes are walked separately. An
// attribute on a derived class therefore does not open up the private fields of its base.
bool ShouldSerializeField(ScriptingClassPtr walkedClass, int depth, ScriptFieldInfo& info)
{
    const CommonScriptingHandles& handles = *info.handles;
    info.metaFlags = kScriptFieldMetaFlags;
    if ((info.attributes &
         (MONO_FIELD_ATTR_STATIC | MONO_FIELD_ATTR_INIT_ONLY | MONO_FIELD_ATTR_NOT_SERIALIZED)) != 0)
        return false;
    if (info.typeCode == MONO_TYPE_CLASS)
    {
        if (DerivesFrom(info.fieldClass, handles.multicastDelegate))
            return false;
        // A plain class with a field of its own type would nest without end; engine objects may
        // have one because they go as references. Longer loops are left to the depth limit.
        if (info.fieldClass == mono_field_get_parent(info.field) &&
            !DerivesFrom(info.fieldClass, handles.engineObject))
            return false;
    }
    // Ends loops such as A holding B holding A, or a class with a list of itself. At depth 8 plain
    // values, strings and structs still pass. Structs need no limit, as a struct cannot contain
    // itself.
    if (depth >= 8 && (info.typeCode == MONO_TYPE_CLASS || IsScriptArrayOrListClass(info.fieldClass)))
        return false;
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if (IsPublicAccess(info.attributes))
        return true;
    return ClassHasAttribute(walkedClass, handles.serializePrivateVariablesAttribute) ||
           FieldHasAttribute(walkedClass, info.field, handles.serializeFieldAttribute);
}

// The order in out is the order of transfer: first callback, base-class fields from the top down,
// own fields, last callback. The runtime lists only a class's own fields, hence the recursion,
// which stops at the engine's script base classes and System.Object so that their fields stay out.
void BuildScriptFieldCommands(const ScriptFieldWalkState& state, ScriptFieldCommandList& out,
                              bool isBaseClass)
{
    const ScriptFieldPass* pass = GetScriptFieldPass(state.key);
    if (pass == nullptr || state.klass == nullptr || state.handles == nullptr)
        return;
    const CommonScriptingHandles& handles = *state.handles;
    const size_t first = out.size();
    if (!isBaseClass)
        AddSerializationCallbackCommand(state, out, true);

    MonoClass* parent = mono_class_get_parent(state.klass);
    if (parent != nullptr && parent != handles.monoBehaviour && parent != handles.scriptableObject &&
        parent != handles.systemObject)
    {
        ScriptFieldWalkState base = state;
        base.klass = parent;
        BuildScriptFieldCommands(base, out, true);
    }

    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(state.klass, &iterator))
    {
        ScriptFieldInfo info;
        info.field = field;
        info.fieldType = mono_field_get_type(field);
        info.fieldClass = mono_class_from_mono_type(info.fieldType);
        info.typeCode = mono_type_get_type(info.fieldType);
        info.attributes = mono_field_get_flags(field);
        info.name = mono_field_get_name(field);
        info.metaFlags = 0;
        info.handles = state.handles;
        if (ShouldSerializeField(state.klass, state.depth, info))
            BuildFieldCommand(*pass, state, info, out);
    }

    if (!isBaseClass)
    {
        AddSerializationCallbackCommand(state, out, false);
        // Merging waits until base and own fields stand in one list, so a run can cross from a
        // base class into the derived one. Entries before first belong to the caller and stay as
        // they are.
        if (pass->plainBlockCallback != nullptr)
            AddPlainFieldBlocks(*pass, out, first);
    }
}

// The first request builds the lists for all four keys, whichever is asked for. The result points
// into the cache and is valid only as long as the cache keeps its lists. On null,
// TransferScriptFields makes a list of its own.
const ScriptFieldCommandList* GetScriptFieldCommandList(MonoScriptCache* cache, TransferPassKey key)
{
    if (cache == nullptr || cache->GetClass() == nullptr)
        return nullptr;
    // The cache publishes its lists with a release store: a thread that sees them sees them
    // finished, without the publishing lock.
    ScriptFieldCommandCache* commands = static_cast<ScriptFieldCommandCache*>(cache->GetSerializationInfo());
    if (commands == nullptr)
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        if (manager == nullptr)
            return nullptr;
        // The building runs without the lock, so two threads may each make a full set; the lock
        // covers only the publishing.
        ScriptFieldCommandCache* built = NewLabelled<ScriptFieldCommandCache>(kMemMono);
        if (built == nullptr)
            return nullptr;
        const TransferPassKey kKeys[] = {kScriptFieldReadKey, kScriptFieldWriteKey, kScriptFieldTypeTreeKey,
                                         kScriptFieldRemapKey};
        for (TransferPassKey passKey : kKeys)
        {
            ScriptFieldWalkState state = {cache->GetClass(), &manager->commonHandles, 0, passKey};
            ScriptFieldCommandCache::Entry& entry = built->entries[built->count++];
            entry.key = passKey;
            BuildScriptFieldCommands(state, entry.commands, false);
        }
        std::lock_guard<std::mutex> lock(CommandCachePublishMutex());
        // Another thread may have published since the first look. Its set then stays, because
        // pointers into it may already be in use, and the one built here is destroyed.
        commands = static_cast<ScriptFieldCommandCache*>(cache->GetSerializationInfo());
        if (commands == nullptr)
        {
            cache->SetSerializationInfo(built, &DestroyCommandCache);
            commands = built;
        }
        else
            DestroyCommandCache(built);
    }
    for (int i = 0; i < commands->count; ++i)
    {
        if (commands->entries[i].key == key)
            return &commands->entries[i].commands;
    }
    return nullptr;
}

// The cursor moves on before the callback runs, so the callback finds it at its own first child.
// Children it does not skip run next, as if they were fields of this container.
void RunScriptFieldCommands(ScriptFieldCursor& cursor, void* transfer, const ScriptFieldContext& context)
{
    ScriptFieldContext local = context;
    local.cursor = &cursor;
    local.transfer = transfer;
    while (cursor.current < cursor.end)
    {
        const ScriptFieldCommand& command = *cursor.current;
        ++cursor.current;
        command.callback(command, local);
    }
}

// Belongs once at the end of a callback that owns children: a second call would pass over fields
// of the container itself.
void SkipScriptFieldSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    ScriptFieldCursor& cursor = *context.cursor;
    const ptrdiff_t left = cursor.end - cursor.current;
    cursor.current += command.childCount < left ? command.childCount : left;
}

// Leaves the cursor of context at the first child, so an array can run the same commands for each
// element, and the caller has to skip them afterwards. The holder is cleared so that commands
// inside the element do not take the outer array for their own.
void RunScriptFieldSubCommands(const ScriptFieldCommand& nested, ScriptFieldContext& context, void* data,
                               uint8_t isObject, ScriptingClassPtr klass)
{
    ScriptFieldCursor sub;
    sub.current = context.cursor->current;
    const ptrdiff_t left = context.cursor->end - sub.current;
    sub.end = sub.current + (nested.childCount < left ? nested.childCount : left);
    ScriptFieldContext inner = context;
    inner.data = data;
    inner.isObject = isObject;
    inner.klass = klass;
    inner.holder = nullptr;
    RunScriptFieldCommands(sub, context.transfer, inner);
}

// A struct lies inside its container, so its address is that of the field and may be null. A null
// class reference gets a constructed object, stored in the container at once, whatever the calling
// pass does. Without an address, a bare object whose constructor has not run stands in, so the
// children still have fields to work on.
void* FindNestedContainer(const ScriptFieldCommand& command, const ScriptFieldContext& context,
                          uint8_t& isObject)
{
    const bool valueType = command.typeCode == MONO_TYPE_VALUETYPE;
    void* address = ScriptFieldAddress(command, context);
    if (valueType)
    {
        isObject = 0;
        return address;
    }
    isObject = 1;
    if (address == nullptr)
        return mono_object_new(mono_domain_get(), command.fieldClass);
    MonoObject* object = LoadScriptReference(address);
    if (object == nullptr)
    {
        object = NewConstructedScriptObject(command.fieldClass);
        StoreScriptReference(address, object);
    }
    return object;
}

// With the cursor at index 5 and childCount 3, commands 5 to 7 run on the nested container, and
// the skip sets the cursor to 8, the next field of the outer one.
void RunNestedFieldSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    uint8_t isObject = 1;
    void* container = FindNestedContainer(command, context, isObject);
    RunScriptFieldSubCommands(command, context, container, isObject, command.fieldClass);
    SkipScriptFieldSubCommands(command, context);
}

// The cached lists are built from the cache's own class, so klass has to be that same class.
// Without a usable cached list, one is built from klass for this call alone.
void TransferScriptFields(void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache, TransferPassKey key)
{
    if (instance == nullptr || klass == nullptr)
        return;
    const ScriptFieldCommandList* list = GetScriptFieldCommandList(cache, key);
    // Declared outside the branch because the cursor points into it until the run ends.
    ScriptFieldCommandList temporary;
    if (list == nullptr)
    {
        ScriptingManager* manager = GetScriptingManagerIfExists();
        if (manager == nullptr)
            return;
        ScriptFieldWalkState state = {klass, &manager->commonHandles, 0, key};
        BuildScriptFieldCommands(state, temporary, false);
        list = &temporary;
    }
    ScriptFieldCursor cursor = {list->data(), list->data() + list->size()};
    ScriptFieldContext context;
    context.isObject = 1;
    context.data = instance;
    context.klass = klass;
    RunScriptFieldCommands(cursor, transfer, context);
}
