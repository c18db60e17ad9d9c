#pragma once
// Arrays and generic lists in script fields. No pass walks managed array data in place: the
// managed array is converted into a temporary native vector of the element's native type, the
// vector is transferred, and converted back when the pass changes values.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"

// The managed side of one array field during a pass. count is the array's length (the list's
// size for a list), -1 when there is no array.
struct ScriptArrayHolder
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

// Where the holder comes from and goes back to.
struct ScriptArrayFieldInfo
{
    // The array field itself, or the list's item-array field.
    ScriptingFieldPtr field = nullptr;
    uint8_t ownerIsObject = 1;
    void* owner = nullptr;
    ScriptingClassPtr ownerClass = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    bool isArray = true;
    // Lists: the list field, its container, and the list's size field.
    ScriptingFieldPtr listField = nullptr;
    uint8_t listContainerIsObject = 1;
    void* listContainer = nullptr;
    ScriptingFieldPtr listSizeField = nullptr;
};

ScriptArrayFieldInfo GetScriptArrayFieldInfo(const ScriptFieldContext& context,
                                             const ScriptFieldCommand& command);
ScriptArrayHolder GetScriptArrayHolder(const ScriptArrayFieldInfo& info);
void StoreScriptArrayHolder(const ScriptArrayFieldInfo& info, const ScriptArrayHolder& holder);
// The element class of an array class or of a List`1 class; null for anything else.
ScriptingClassPtr GetScriptArrayElementClassOf(ScriptingClassPtr arrayOrListClass);

// A field value or array slot's address in a container, and a reference store through the
// runtime's write barrier.
void StoreScriptReference(void* slot, ScriptingObjectPtr value);
inline ScriptingObjectPtr LoadScriptReference(const void* slot)
{
    return slot != nullptr ? *static_cast<ScriptingObjectPtr const*>(slot) : nullptr;
}

// The native element of the object-reference kind.
struct ScriptPPtr
{
    int32_t instanceID = 0;
};

// 0 gives null; threaded (transfer option 0x800000) looks the id up under the object-table lock
// and loads through the loading thread's path.
ScriptingObjectPtr InstanceIDToScriptingWrapper(int32_t instanceID, bool threaded);

// The native element size of the plain value kinds (int to LayerMask); 0 for the others.
int GetScriptPlainElementSize(int kind);

// Conversions of the plain kinds: element-size bytes per element.
void ScriptArrayToPlainVector(std::vector<uint8_t>& bytes, const ScriptArrayHolder& holder, int elementSize);
void PlainVectorToScriptArray(const std::vector<uint8_t>& bytes, int32_t count, ScriptArrayHolder& holder,
                              ScriptingClassPtr elementClass, int elementSize);
void ScriptArrayToStringVector(std::vector<std::string>& strings, const ScriptArrayHolder& holder);
void StringVectorToScriptArray(const std::vector<std::string>& strings, ScriptArrayHolder& holder,
                               ScriptingClassPtr elementClass);
void ScriptArrayToPPtrVector(std::vector<ScriptPPtr>& ids, const ScriptArrayHolder& holder);
void PPtrVectorToScriptArray(const std::vector<ScriptPPtr>& ids, ScriptArrayHolder& holder,
                             ScriptingClassPtr elementClass, bool threaded);
// A new array when the count differs from the holder's (the old array is dropped).
void ResizeScriptArrayHolder(ScriptArrayHolder& holder, int32_t count, ScriptingClassPtr elementClass);

// The elements of an array of a nested serializable class, for its sub-commands.
class ScriptArrayElementIterator
{
public:
    ScriptArrayElementIterator(ScriptArrayHolder& holder, ScriptingClassPtr elementClass);
    // The container of the next element (a null class element first gets a new object); false
    // at the end.
    bool Next(void*& data, uint8_t& isObject);

private:
    ScriptArrayHolder& m_Holder;
    ScriptingClassPtr m_ElementClass;
    bool m_IsValueType;
    int m_ElementSize;
    int32_t m_Index;
};

// Runs a nested-class array's sub-commands over every element.
void RunScriptArrayElementSubCommands(const ScriptFieldCommand& command, ScriptFieldContext& context);

// The outer callbacks of array field commands.
void RemapScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context);
void ReadScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context);
void WriteScriptArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context);
