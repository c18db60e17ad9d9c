#pragma once
// Script field serialization: which managed fields of a script class take part in each transfer
// pass, compiled once per class and pass into a flat list of commands (callback plus payload),
// cached with the class's script cache. A transfer of one object then only runs its list.
//
// A nested serializable class's command is followed by its sub-commands (childCount of them);
// running the nested command moves the shared cursor past them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/LabelAllocator.h"

struct CommonScriptingHandles;
class MonoScriptCache;
struct ScriptArrayHolder;

enum ScriptFieldPassCode : uint8_t
{
    kScriptFieldPassRead = 1,
    kScriptFieldPassWrite = 3,
    kScriptFieldPassTypeTree = 6,
    kScriptFieldPassRemap = 7,
};

struct TransferPassKey
{
    uint8_t pass;
    // Kinds that cannot hold an object reference get no command.
    uint8_t referencesOnly;
};
inline bool operator==(TransferPassKey a, TransferPassKey b)
{
    return a.pass == b.pass && a.referencesOnly == b.referencesOnly;
}
const TransferPassKey kScriptFieldReadKey = {kScriptFieldPassRead, 0};
const TransferPassKey kScriptFieldWriteKey = {kScriptFieldPassWrite, 0};
const TransferPassKey kScriptFieldTypeTreeKey = {kScriptFieldPassTypeTree, 0};
const TransferPassKey kScriptFieldRemapKey = {kScriptFieldPassRemap, 1};

// What a field (or an array's element) is serialized as.
enum ScriptFieldKind
{
    kScriptFieldNone = 0,
    kScriptFieldInt,
    kScriptFieldFloat,
    kScriptFieldUInt8,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector2,
    kScriptFieldVector3,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldBounds,
    kScriptFieldColor,
    kScriptFieldColor32,
    kScriptFieldLayerMask,
    kScriptFieldObjectReference,
    kScriptFieldAnimationCurve,
    kScriptFieldGradient,
    kScriptFieldRectOffset,
    kScriptFieldGUIStyle,
    kScriptFieldNestedClass,
    kScriptFieldKindCount
};

// Meta flags of every script field, and the extra one of booleans.
enum
{
    kScriptFieldMetaFlags = 0x800,
    kScriptFieldBooleanMetaFlag = 0x100,
};

struct ScriptFieldCommand;
struct ScriptFieldContext;
typedef void (*ScriptFieldCallback)(const ScriptFieldCommand& command, ScriptFieldContext& context);

struct ScriptFieldCommand
{
    ScriptFieldCallback callback = nullptr;
    ScriptingFieldPtr field = nullptr;
    const char* name = "";
    const char* typeName = "";
    ScriptingClassPtr fieldClass = nullptr;
    int typeCode = 0;
    // In the boxed layout, object header included (mono_field_get_offset).
    int offset = 0;
    int metaFlags = 0;
    // The field's kind, or the element kind of an array or list field.
    int kind = kScriptFieldNone;
    bool isArray = false;
    ScriptingClassPtr elementClass = nullptr;
    ScriptFieldCallback elementCallback = nullptr;
    // Nested classes and arrays of them: the sub-commands that follow this one.
    int childCount = 0;
    // Arrays of nested classes: the fewest bytes one element can take in a stream (at least 1).
    int elementMinimumBytes = 1;
    // A run of plain fields next to each other in memory, read as one copy: its byte count. The
    // run's own commands follow as sub-commands (childCount), for data that does not hold it whole.
    int blockBytes = 0;
    // Serialization callbacks: the class's implementation, and which of the two it is.
    ScriptingMethodPtr method = nullptr;
    uint8_t startCallback = 0;
    uint8_t endCallback = 0;
};

// Script data of the scripting host: the lists live under the "Mono" label.
typedef std::vector<ScriptFieldCommand, LabelAllocator<ScriptFieldCommand, kMemMono>> ScriptFieldCommandList;

struct ScriptFieldCursor
{
    const ScriptFieldCommand* current;
    const ScriptFieldCommand* end;
};

struct ScriptFieldContext
{
    // 1: data is a managed object; 0: raw value-type data (no object header).
    uint8_t isObject = 1;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;
    ScriptFieldCursor* cursor = nullptr;
    // The pass's transfer (BinaryReadTransfer, BinaryWriteTransfer, TypeTreeTransfer or
    // ReferenceRemapTransfer).
    void* transfer = nullptr;
    // Array element callbacks: the managed side of the array field.
    ScriptArrayHolder* holder = nullptr;

    template <class T> T& GetTransfer() const { return *static_cast<T*>(transfer); }
};

// The size of the runtime's object header, which field offsets include.
size_t GetScriptObjectHeaderSize();

// The field's address in the context's container; null without a container.
inline void* ScriptFieldAddress(const ScriptFieldCommand& command, const ScriptFieldContext& context)
{
    if (context.data == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(context.data) + command.offset -
           (context.isObject ? 0 : GetScriptObjectHeaderSize());
}

// What the walk hands to a pass's builder for one field.
struct ScriptFieldInfo
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    ScriptingTypePtr fieldType;
    int typeCode;
    uint32_t attributes;
    const char* name;
    int metaFlags;
    const CommonScriptingHandles* handles;
};

// One pass's builders: its callbacks by kind, for single fields and for array elements.
struct ScriptFieldPass
{
    ScriptFieldCallback fieldCallbacks[kScriptFieldKindCount];
    ScriptFieldCallback arrayFieldCallback;
    ScriptFieldCallback elementCallbacks[kScriptFieldKindCount];
    ScriptFieldCallback serializationCallback;
    // When set, runs of plain fields laid out back to back become one command of this callback.
    ScriptFieldCallback plainBlockCallback;
};
const ScriptFieldPass& GetReadScriptFieldPass();
const ScriptFieldPass& GetWriteScriptFieldPass();
const ScriptFieldPass& GetTypeTreeScriptFieldPass();
const ScriptFieldPass& GetRemapScriptFieldPass();
const ScriptFieldPass* GetScriptFieldPass(TransferPassKey key);

struct ScriptFieldWalkState
{
    ScriptingClassPtr klass;
    const CommonScriptingHandles* handles;
    int depth;
    TransferPassKey key;
};

// The walk: base classes first (not the engine's script roots), then the class's own fields.
void BuildScriptFieldCommands(const ScriptFieldWalkState& state, ScriptFieldCommandList& out,
                              bool isBaseClass);
// The field rules; sets info.metaFlags to 0x800.
bool ShouldSerializeField(ScriptingClassPtr walkedClass, int depth, ScriptFieldInfo& info);
bool IsSerializableNestedClass(ScriptingClassPtr klass);
// The kind of a field's (or an element's) class; logs the unsupported-enum error once per call.
int SelectScriptFieldKind(ScriptingClassPtr klass, int typeCode, const CommonScriptingHandles& handles,
                          ScriptingFieldPtr field);
// The array or list test of the field rules.
bool IsScriptArrayOrListClass(ScriptingClassPtr klass);

// The list of a pass for the cache's class (built and cached on first use); null without a cache.
const ScriptFieldCommandList* GetScriptFieldCommandList(MonoScriptCache* cache, TransferPassKey key);
// Runs the pass's list over the instance; a temporary list is built when no cache is given.
void TransferScriptFields(void* transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          MonoScriptCache* cache, TransferPassKey key);

void RunScriptFieldCommands(ScriptFieldCursor& cursor, void* transfer, const ScriptFieldContext& context);
// Runs the next `count` commands of the context's cursor for another container.
void RunScriptFieldSubCommands(const ScriptFieldCommand& nested, ScriptFieldContext& context, void* data,
                               uint8_t isObject, ScriptingClassPtr klass);
// The nested command's container (every pass): value-type fields in place, class fields
// their object (a new one, constructed and stored, when null).
void* FindNestedContainer(const ScriptFieldCommand& command, const ScriptFieldContext& context,
                          uint8_t& isObject);
// Skips a command's sub-commands on the context's cursor.
void SkipScriptFieldSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context);
// A nested field's sub-commands over its container (FindNestedContainer), then past them.
void RunNestedFieldSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context);
