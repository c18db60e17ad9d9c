#pragma once
// Root of every engine object: instance id, flags word with the cached class id, event callbacks
// and the managed wrapper; plus the class registry, the instance-id map and object deletion.
//
// How a concrete class joins the object model:
//  1. Header, inside the class body: DECLARE_OBJECT_CLASS(Name, BaseType), or
//     DECLARE_ABSTRACT_OBJECT_CLASS for an abstract one. Name is the registry name, the class's own
//     name without namespace, as in ClassIDs.h (kClassID##Name). It gives Super, GetClassIDStatic,
//     GetClassStringStatic and the GetClassIdSlot override.
//     The constructor is Name(int memLabel, int creationMode) : Super(memLabel, creationMode);
//     the destructor is virtual (~Name() override).
//     Optional static hooks, taken up at registration when declared:
//       static void InitializeClass(); static void PostInitializeClass(); static void CleanupClass();
//  2. Serializable classes also put DECLARE_OBJECT_SERIALIZE() in the body; the .cpp defines the
//     template Transfer (Super::Transfer(transfer) first, then its own fields) and then uses
//     IMPLEMENT_OBJECT_SERIALIZE(Name) from Runtime/objects/SerializeMacros.h.
//  3. Runtime/objects/RegisteredClasses.cpp holds the one table of all registered classes. Include
//     the class's header there and turn its row from PLACEHOLDER(...) into BUILT(QualifiedType, ...):
//     the row then gets the factory, the native size and the class's static hooks. Placeholder rows
//     register id, name, base and abstract flag with no factory.
// Nothing registers from a static initialiser (a static library would drop it): the class list
// (RegisterAllClassCallbacks) and Object::RegisterAllClasses are called explicitly at start-up.
// Is-a tests, and so PPtr resolution to any class but Object, answer only after the latter ran.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/ClassDerivationTable.h"
#include "Runtime/objects/ClassIDs.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

class Object;
struct _MonoObject;
typedef _MonoObject* ScriptingObjectPtr;

// Creation modes of the factories and of Object::CreateByClassID.
enum ObjectCreationMode
{
    // Main thread: the object enters the id map under the object-table lock.
    kCreateObjectDefault = 0,
    // Loading thread: kept out of the id map until it is integrated on the main thread.
    kCreateObjectFromNonMainThread = 1,
    // The caller already holds the object-table lock.
    kCreateObjectDefaultNoLock = 2,
};

// Load modes passed to Object::OnLoaded (bit sets).
enum ObjectLoadMode
{
    kLoadModeDefault = 0,
    kLoadModeFromFile = 1,
    kLoadModeWokenAfterSceneLoad = 3,
    kLoadModeCreatedFromCode = 4,
    kLoadModeActivated = 8,
};

// Event kinds of the object event callbacks.
enum ObjectEventKind
{
    kEventRendererBecameVisible = 0,
    kEventRendererBecameInvisible = 1,
    kEventObjectWillBeDestroyed = 2,
    kEventAnimatorSelf = 3,
};

typedef void (*ObjectEventCallback)(void* userData, Object* sender, int eventKind);

// One listener; nodes come from the "EventManager" pool.
struct EventCallbackNode
{
    void* userData;
    EventCallbackNode* next;
    ObjectEventCallback callback;
};

typedef Object* (*ObjectFactoryFunction)(int memLabel, int creationMode);

struct ClassRegistryEntry
{
    const ClassRegistryEntry* base; // null for Object
    ObjectFactoryFunction factory;  // null for abstract classes and placeholders
    int classID;
    const char* className; // the registry name; lives as long as the program
    int nativeSize;
    bool isAbstract;
};

typedef void (*ClassCallbackFunction)();

class Object
{
public:
    static int GetClassIDStatic() { return kClassIDObject; }
    static const char* GetClassStringStatic() { return "Object"; }
    static constexpr bool kIsAbstractClass = true;

    // Flags word layout.
    enum
    {
        kMemLabelMask = 0x1FFF,
        kOwnedByLabelAllocatorBit = 1u << 13,
        kHideFlagsShift = 15,
        kHideFlagsMask = 0xFu << 15,
        kIsPersistentBit = 1u << 19,
        kClassIDShift = 20,
    };

    Object(int memLabel, int creationMode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual table order matters: other code relies on it.
    virtual ~Object();
    virtual bool ReleaseMainThreadResources();
    virtual void OnLoaded(int loadMode);
    virtual void OnLoadedOnLoaderThread();
    virtual void CheckConsistency();
    virtual void Reset();
    virtual void ResetFromContext();
    virtual const char* GetName() const;
    virtual void SetName(const char* name);
    virtual bool IgnoredByGarbageWalk() const;
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const;
    virtual int GetClassIdSlot() const;
    virtual bool HasPerObjectLayout() const;
    virtual void TransferEntry(BinaryWriteTransfer& transfer);
    virtual void TransferEntry(BinaryReadTransfer& transfer);
    virtual void TransferEntry(ReferenceRemapTransfer& transfer);
    virtual void TransferEntry(TypeTreeTransfer& transfer);

    // Object has no serialized fields of its own; derived routines start by calling this.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    int GetInstanceID() const { return m_InstanceID; }
    // Sets the id only (no map insertion); the persistent manager assigns file ids this way.
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // The class id cached when the object got its instance id (no virtual call).
    int GetClassID() const { return static_cast<int>(m_Flags >> kClassIDShift); }
    const char* GetClassName() const;
    bool IsDerivedFrom(int baseClassID) const
    {
        return g_ClassDerivationTable.IsDerivedFrom(GetClassID(), baseClassID);
    }

    int GetHideFlags() const { return static_cast<int>((m_Flags & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Flags & kIsPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    int GetAllocationLabel() const { return static_cast<int>(m_Flags & kMemLabelMask); }
    bool IsStorageOwnedByLabelAllocator() const { return (m_Flags & kOwnedByLabelAllocatorBit) != 0; }

    // Managed wrapper. Null releases the wrapper: its pointer back to this object is cleared and
    // its GC handle freed.
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_ScriptingObject; }
    uint32_t GetGCHandle() const { return m_GCHandle; }
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper);

    // Event callbacks (main thread only). Newest first on invocation; a callback may remove its
    // own node.
    void AddEventCallback(ObjectEventCallback callback, void* userData);
    void RemoveEventCallback(ObjectEventCallback callback, void* userData);
    bool HasEventCallback(ObjectEventCallback callback, void* userData) const;
    void InvokeEventCallbacks(int eventKind);
    bool HasAnyEventCallback() const { return m_EventCallbacks != nullptr; }

    // Class registry.
    static void RegisterClassInfo(int classID, int baseClassID, const char* name, int nativeSize,
                                  ObjectFactoryFunction factory, bool isAbstract);
    static const ClassRegistryEntry* FindClassInfo(int classID);
    // A static empty string for an unknown id.
    static const char* GetClassNameByID(int classID);
    static int FindClassIDByName(const char* name);
    static int FindClassIDByName(const core::string& name);
    static int GetSuperClassID(int classID);
    static bool IsDerivedFromClassID(int classID, int baseClassID)
    {
        return g_ClassDerivationTable.IsDerivedFrom(classID, baseClassID);
    }
    static void CollectDerivedClassIDs(int baseClassID, DynamicArray<int>& classIDs, bool onlyNonAbstract);
    // Null for an unknown, factory-less or abstract class, or when the factory fails.
    static Object* CreateByClassID(int classID, int instanceID = 0, int memLabel = kMemBaseObject,
                                   int creationMode = kCreateObjectDefault);

    // Start-up and shut-down phases over the class-callbacks table.
    static void RegisterAllClasses();
    static void InitializeAllClasses();
    static void PostInitializeAllClasses();
    static void CleanupAllClasses();

    // Instance ids and the id map.
    static void AssignNewInstanceID(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Main thread: no lock, no loading.
    static Object* IDToPointer(int instanceID);
    static Object* IDToPointerThreadSafe(int instanceID);
    static int FindAllDerivedObjects(int classID, DynamicArray<int>* instanceIDs, bool sorted);
    static int FindAllDerivedObjectPointers(int classID, DynamicArray<Object*>& objects, bool sorted);
    // Erases from the id map (after the destroy callbacks) and zeroes the instance id.
    static void DetachFromIdMap(Object* object);

private:
    friend struct ObjectInternals;

    int m_InstanceID;
    uint32_t m_Flags;
    EventCallbackNode* m_EventCallbacks;
    uint32_t m_GCHandle;
    ScriptingObjectPtr m_ScriptingObject;
};

// Free-standing registration and deletion entry points.
void RegisterClassCallbacks(int classID, ClassCallbackFunction registerClass,
                            ClassCallbackFunction initialize, ClassCallbackFunction postInitialize,
                            ClassCallbackFunction cleanup);

void LockObjectTable();
void UnlockObjectTable();
// When the counter is -9999 or above it moves to -10000; otherwise nothing.
void ResetRuntimeInstanceIDCounter();

// Null is ignored. A persistent object is detached from its file first.
void DeleteObject(Object* object);
// Object-table lock held by the caller.
void DeleteObjectInternal(Object* object);
void DeleteObjectUnderLock(Object* object);
void DestroyObjectByInstanceID(int instanceID);
// Callbacks may destroy what their caller holds: true while the id taken before the call still
// names that object. Id 0 names no object (never registered, or already detached), so it never
// counts as alive.
bool ObjectStillExists(int instanceID, const Object* object);
// A stamp of the id map's removals. ObjectStillExistsSince answers as ObjectStillExists for an
// object that was in the map when the stamp was taken, and looks the id up only if some id has
// left the map (or been given another object) since.
uint32_t ObjectRemovalStamp();
bool ObjectStillExistsSince(uint32_t stamp, int instanceID, const Object* object);
// One hold of the object-table lock for the whole batch. Members are named by instance id and
// looked up one by one, since a destructor may delete other members; ids no longer in the map
// (and 0) are skipped. No messages are sent.
void DeleteObjectsBatch(const int* instanceIDs, size_t count);

void SetImmediateDestroyForbidden(int forbidden);
int IsImmediateDestroyForbidden();

// Lowers only A to Z.
core::string ToLowerCopy(const core::string& text);

// Factory used by built rows of the class table: labelled storage at 16-byte alignment.
Object* AllocateAndConstructObject(size_t size, int memLabel, Object* (*construct)(void*, int, int),
                                   int creationMode);

template <class T> Object* ProduceObject(int memLabel, int creationMode)
{
    return AllocateAndConstructObject(
        sizeof(T), memLabel,
        [](void* storage, int label, int mode) -> Object* { return new (storage) T(label, mode); },
        creationMode);
}

// Checked cast through the derivation table (no RTTI, no virtual call).
template <class T> T* DynamicObjectCast(Object* object)
{
    return (object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic())) ? static_cast<T*>(object)
                                                                               : nullptr;
}

#define DECLARE_OBJECT_CLASS_COMMON(Name, BaseType, Abstract)                                                \
public:                                                                                                      \
    typedef BaseType Super;                                                                                  \
    static constexpr bool kIsAbstractClass = Abstract;                                                       \
    static int GetClassIDStatic()                                                                            \
    {                                                                                                        \
        return CLASS_ID(Name);                                                                               \
    }                                                                                                        \
    static const char* GetClassStringStatic()                                                                \
    {                                                                                                        \
        return #Name;                                                                                        \
    }                                                                                                        \
    int GetClassIdSlot() const override                                                                      \
    {                                                                                                        \
        return CLASS_ID(Name);                                                                               \
    }

#define DECLARE_OBJECT_CLASS(Name, BaseType) DECLARE_OBJECT_CLASS_COMMON(Name, BaseType, false)
#define DECLARE_ABSTRACT_OBJECT_CLASS(Name, BaseType) DECLARE_OBJECT_CLASS_COMMON(Name, BaseType, true)

// Inside a class body: the one transfer routine and the four entry points that run it.
#define DECLARE_OBJECT_SERIALIZE()                                                                           \
public:                                                                                                      \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                             \
    void TransferEntry(BinaryWriteTransfer& transfer) override;                                              \
    void TransferEntry(BinaryReadTransfer& transfer) override;                                               \
    void TransferEntry(ReferenceRemapTransfer& transfer) override;                                           \
    void TransferEntry(TypeTreeTransfer& transfer) override;

// EditorExtension (18): the concrete base of game objects, components and named objects. It adds
// no fields and keeps Object's transfer entries.
class EditorExtension : public Object
{
    DECLARE_OBJECT_CLASS(EditorExtension, Object)
public:
    EditorExtension(int memLabel, int creationMode);
    ~EditorExtension() override;
};
