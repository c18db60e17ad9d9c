#pragma once
// Cloning by serialization: every object of the copied set is written through its binary write
// transfer into memory blocks and read back into a fresh object of the same class; references
// inside the set are then pointed at the copies. For a game object, or a component on one, the set
// is the game object with its components and its whole transform subtree; references to anything
// outside it stay as they are. Main thread only.
//
// Also the destruction of an object after a delay, through a delayed call.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/transfer/GenerateIDFunctor.h"

class Object;
class Transform;
namespace Velto
{
class GameObject;
}

struct TempRemapPair
{
    int32_t originalID;
    int32_t cloneID;
};

// The original-to-clone ids of one cloning operation, sorted by original id with unique keys, so
// that inserts and lookups are binary searches.
class TempRemapTable
{
public:
    explicit TempRemapTable(int memLabel = kMemTempAlloc);

    bool Reserve(uint32_t count) { return m_Pairs.Reserve(count); }
    // Only when the original is absent; false when it is present or the table cannot grow.
    bool Insert(int32_t originalID, int32_t cloneID);
    // The paired clone id; 0 when the original is not in the table.
    int32_t Find(int32_t originalID) const;
    void Sort();
    void Clear() { m_Pairs.Clear(); }

    uint32_t Size() const { return m_Pairs.Size(); }
    const TempRemapPair& operator[](uint32_t i) const { return m_Pairs[i]; }
    const TempRemapPair* begin() const { return m_Pairs.begin(); }
    const TempRemapPair* end() const { return m_Pairs.end(); }

    // Set when a shell could not be made or recorded: the operation is then abandoned.
    void MarkIncomplete() { m_Incomplete = true; }
    bool IsIncomplete() const { return m_Incomplete; }

private:
    DynamicArray<TempRemapPair> m_Pairs;
    bool m_Incomplete;
};

// References to an original become references to its clone; all others stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(&table) {}
    int32_t GenerateInstanceID(int32_t instanceID, int metaFlags) override;

private:
    const TempRemapTable* m_Table;
};

// The clone, named with "(Clone)" appended and awoken; null when it could not be made.
Object* CloneObject(Object& object);
// The same, with the clone's transform placed at the world position and rotation.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);
// Clones, renames and places, but does not wake: the caller runs AwakeClonedObjects on the table.
// On failure the table is left empty.
Object* InstantiateObjectAt(Object& object, const Vector3f& position, const Quaternionf& rotation,
                            TempRemapTable& table);
// Clears the clones' hide flags and wakes them together, script behaviours by execution order.
void AwakeClonedObjects(TempRemapTable& table);

// A new object of the object's class with a new instance id; null when the class cannot be
// instantiated.
Object* ProduceCloneShell(Object& object);
// Shells for the game object, its components and, through the transform, its subtree, with the
// component lists and the transform links already in place; every pair goes into the table. The
// result is the transform's clone (null for a null transform: the children are then not visited).
// A shell that cannot be made marks the table incomplete.
Transform* ProduceGameObjectHierarchyClone(Velto::GameObject& gameObject, Transform* transform,
                                           TempRemapTable& table);

// A script behaviour's shell gets its original's script before any data is copied; the scripting
// host installs this. Null removes it.
typedef void (*CopyScriptBindingFunction)(Object& shell, Object& original);
void SetCloneScriptBindingCopier(CopyScriptBindingFunction copier);

// Destroys the object at the first fixed-step or update pass after the delay. Nothing happens when
// it is gone by then.
void ScheduleObjectDestruction(Object* object, float delay);
