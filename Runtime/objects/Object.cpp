/*
 * Runs the life of engine objects: creation by class id, instance ids, lookup through the id map,
 * and destruction. A factory from the class registry builds the object, which then gets an id and
 * is listed in the map. Deletion goes the other way: callbacks, removal from the map, destructor,
 * then release of the storage. One mutex guards the map and the id counter, but several functions
 * take no lock and leave that to the caller. Persistence and scripting are reached through two
 * hook tables that start out empty.
 */
#include "Runtime/objects/Object.h"

#include <algorithm>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ObjectEventCallbacks.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/ObjectIdMap.h"

// Private state of Object that the id map and deletion code touch.
struct ObjectInternals
{
    // Copies the class id into the flag word. The old field is cleared first, so a repeated call
    // replaces the value instead of mixing two. Only 12 bits are kept: 0x1005 would be stored as
    // 0x005.
    static void CacheClassID(Object* object)
    {
        const uint32_t classID = static_cast<uint32_t>(object->GetClassIdSlot()) & 0xFFFu;
        object->m_Flags =
            (object->m_Flags & ~(0xFFFu << Object::kClassIDShift)) | (classID << Object::kClassIDShift);
    }
    static EventCallbackNode*& EventList(Object* object) { return object->m_EventCallbacks; }
};

namespace
{
// Run-time ids count down from here; the first one handed out is -12.
int s_InstanceIDCounter = -10;
// Stored and handed back as given; the deletion functions below do not test it.
int s_ImmediateDestroyForbidden = 0;

// Made at its first use (objects can be made during static initialisation); later uses read the
// pointer instead of passing the function-local static's guard each time.
Mutex* s_ObjectTableMutex = nullptr;

// The language builds a function-local static once even when threads arrive together. The release
// store pairs with the acquire load in GetObjectTableMutex, so a thread that sees the pointer also
// sees a finished mutex.
Mutex& MakeObjectTableMutex()
{
    static Mutex s_Mutex;
    __atomic_store_n(&s_ObjectTableMutex, &s_Mutex, __ATOMIC_RELEASE);
    return s_Mutex;
}

inline Mutex& GetObjectTableMutex()
{
    Mutex* mutex = __atomic_load_n(&s_ObjectTableMutex, __ATOMIC_ACQUIRE);
    return mutex != nullptr ? *mutex : MakeObjectTableMutex();
}

// The map object lives under "BaseObject"; freed at static destruction.
struct ObjectIdMapHolder
{
    ObjectIdMap* map;
    ObjectIdMapHolder()
    {
        void* storage =
            MallocWithLabel(sizeof(ObjectIdMap), alignof(ObjectIdMap), kMemBaseObject, 0, __FILE__, __LINE__);
        map = new (storage) ObjectIdMap();
        object_id_map_detail::g_Map = map;
    }
    ~ObjectIdMapHolder()
    {
        // The shared pointer is cleared before the map is destroyed, so it does not point at a
        // dead map.
        object_id_map_detail::g_Map = nullptr;
        // Placement new has no matching delete, so the destructor is called by hand and the block
        // goes back under the label it was allocated with.
        map->~ObjectIdMap();
        FreeWithLabel(map, kMemBaseObject);
        map = nullptr;
    }
};

// Steps before returning: from -10 the ids are -12, -14, -16 and so on. It takes no lock, so the
// caller must hold the table lock.
int TakeNextInstanceID()
{
    s_InstanceIDCounter -= 2;
    return s_InstanceIDCounter;
}

// The storage AllocateAndConstructObject is building an object in on this thread, until the
// object's constructor takes it: it came from MallocWithLabel, so the constructor need not ask the
// label's allocator whether it owns it.
thread_local const void* t_StorageFromLabelAllocator = nullptr;
} // namespace

namespace object_id_map_detail
{
ObjectIdMap* g_Map = nullptr;

ObjectIdMap& MakeMap()
{
    static ObjectIdMapHolder s_Holder;
    return *s_Holder.map;
}

void* Allocate(size_t bytes, int label, size_t alignment)
{
    return MallocWithLabel(bytes, alignment, label, 0, __FILE__, __LINE__);
}
void Free(void* pointer, int label)
{
    FreeWithLabel(pointer, label);
}
} // namespace object_id_map_detail

// Forces the map into existence at static initialisation, before any thread can race for it.
[[maybe_unused]] static ObjectIdMap& s_ObjectIdMapAtStartup = GetObjectIdMap();

// The label goes into the low flag bits and the id starts at 0, which lookups treat as no object.
// The rest decides whether the label's allocator owns the storage, which deletion needs to know.
Object::Object(int memLabel, int /*creationMode*/)
    : m_InstanceID(0), m_Flags(static_cast<uint32_t>(memLabel) & kMemLabelMask), m_EventCallbacks(nullptr),
      m_GCHandle(0), m_ScriptingObject(nullptr)
{
    if (this == t_StorageFromLabelAllocator)
    {
        // The mark is used up at once, so it cannot match another object built later at the same
        // address.
        t_StorageFromLabelAllocator = nullptr;
        m_Flags |= kOwnedByLabelAllocatorBit;
        return;
    }
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(memLabel);
    // An object built on the stack or inside another block does not get the bit from this test.
    if (allocator != nullptr && allocator->Contains(this))
        m_Flags |= kOwnedByLabelAllocatorBit;
}

Object::~Object()
{
    // The wrapper can outlive the object, so its native pointer is cleared and the handle released
    // through the hooks.
    if (m_ScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
    // Deletion detaches first; an object destroyed another way still gives its nodes back.
    if (m_EventCallbacks != nullptr)
        FreeEventCallbackList(m_EventCallbacks);
}

bool Object::ReleaseMainThreadResources()
{
    return false;
}

void Object::OnLoaded(int) {}

void Object::OnLoadedOnLoaderThread() {}

void Object::CheckConsistency() {}

void Object::Reset() {}

void Object::ResetFromContext() {}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*) {}

bool Object::IgnoredByGarbageWalk() const
{
    return false;
}

void Object::SetHideFlags(int flags)
{
    // Replaces just the hide-flag field. Bits of the argument that do not fit the mask are
    // dropped.
    m_Flags = (m_Flags & ~static_cast<uint32_t>(kHideFlagsMask)) |
              ((static_cast<uint32_t>(flags) << kHideFlagsShift) & kHideFlagsMask);
}

int Object::GetRuntimeMemorySize() const
{
    return 0;
}

int Object::GetClassIdSlot() const
{
    return kClassIDObject;
}

bool Object::HasPerObjectLayout() const
{
    return false;
}

void Object::TransferEntry(BinaryWriteTransfer&) {}

void Object::TransferEntry(BinaryReadTransfer&) {}

void Object::TransferEntry(ReferenceRemapTransfer&) {}

void Object::TransferEntry(TypeTreeTransfer&) {}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= kIsPersistentBit;
    else
        m_Flags &= ~static_cast<uint32_t>(kIsPersistentBit);
}

// Sets, replaces or, with null, releases the managed wrapper. The handle and the wrapper pointer
// change together.
void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (wrapper != nullptr)
    {
        // A second wrapper replaces the first; the old handle must not leak.
        if (m_ScriptingObject != nullptr && m_ScriptingObject != wrapper)
            SetCachedScriptingObject(nullptr);
        // Setting the same wrapper again keeps its handle; making another would lose the first.
        if (m_ScriptingObject == wrapper)
            return;
        m_GCHandle = hooks.gcHandleNew != nullptr ? hooks.gcHandleNew(wrapper) : 0;
        m_ScriptingObject = wrapper;
        return;
    }
    if (m_ScriptingObject == nullptr)
        return;
    // Order matters: the wrapper is told while its handle still exists, and the fields are cleared
    // last because both hooks read them.
    if (hooks.clearNativePointer != nullptr)
        hooks.clearNativePointer(m_ScriptingObject);
    if (hooks.gcHandleFree != nullptr && m_GCHandle != 0)
        hooks.gcHandleFree(m_GCHandle);
    m_GCHandle = 0;
    m_ScriptingObject = nullptr;
}

EditorExtension::EditorExtension(int memLabel, int creationMode) : Object(memLabel, creationMode) {}

EditorExtension::~EditorExtension() {}

// Instance ids and the id map.

void LockObjectTable()
{
    GetObjectTableMutex().Lock();
}

void UnlockObjectTable()
{
    GetObjectTableMutex().Unlock();
}

void ResetRuntimeInstanceIDCounter()
{
    Mutex::AutoLock lock(GetObjectTableMutex());
    // Only moves the counter down, so no id is handed out twice. A counter at -50 becomes -10000
    // and the next id is -10002; one at -12000 stays and gives -12002.
    if (s_InstanceIDCounter >= -9999)
        s_InstanceIDCounter = -10000;
}

// Gives the object a fresh run-time id and lists it, all under one lock so that the counter and
// the map agree.
void Object::AssignNewInstanceID(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(GetObjectTableMutex());
    // An object that already has an id leaves it: listed twice, it would stay listed once freed.
    ObjectIdMap& map = GetObjectIdMap();
    // The entry is erased only if it is this object's own; another object may be listed under the
    // same id.
    if (object->m_InstanceID != 0 && map.Find(object->m_InstanceID) == object)
        map.Erase(object->m_InstanceID);
    object->m_InstanceID = TakeNextInstanceID();
    ObjectInternals::CacheClassID(object);
    map.Insert(object->m_InstanceID, object);
}

void Object::RegisterInstanceID(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(GetObjectTableMutex());
    RegisterInstanceIDNoLock(object);
}

// For callers that already hold the table lock. The id must have been set before; an object with
// id 0 is not listed.
void Object::RegisterInstanceIDNoLock(Object* object)
{
    if (object == nullptr || object->m_InstanceID == 0)
        return;
    ObjectInternals::CacheClassID(object);
    GetObjectIdMap().Insert(object->m_InstanceID, object);
}

// Takes no lock. Threads other than the main one use IDToPointerThreadSafe or hold the table lock.
Object* Object::IDToPointer(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetObjectIdMap().Find(instanceID);
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // The lock covers the lookup alone. Once it is released, another thread may delete the object
    // behind the returned pointer.
    Mutex::AutoLock lock(GetObjectTableMutex());
    return GetObjectIdMap().Find(instanceID);
}

// Appends matching ids and returns the number of matches, not the array size. A null array just
// counts. The walk takes no lock.
int Object::FindAllDerivedObjects(int classID, DynamicArray<int>* instanceIDs, bool sorted)
{
    // Entries already in the array keep their place. With 3 present and 2 found, sorting covers
    // indices 3 and 4 and the result is 2.
    const size_t firstAppended = instanceIDs != nullptr ? instanceIDs->Size() : 0;
    int count = 0;
    GetObjectIdMap().ForEach(
        [&](int instanceID, Object* object)
        {
            if (object == nullptr || !object->IsDerivedFrom(classID))
                return;
            ++count;
            if (instanceIDs != nullptr)
                instanceIDs->PushBack(instanceID);
        });
    if (instanceIDs != nullptr && sorted)
        std::sort(instanceIDs->begin() + firstAppended, instanceIDs->end());
    return count;
}

int Object::FindAllDerivedObjectPointers(int classID, DynamicArray<Object*>& objects, bool sorted)
{
    const size_t firstAppended = objects.Size();
    int count = 0;
    GetObjectIdMap().ForEach(
        [&](int, Object* object)
        {
            if (object == nullptr || !object->IsDerivedFrom(classID))
                return;
            ++count;
            objects.PushBack(object);
        });
    // Sorts by id and not by address, so the order does not depend on memory layout. Run-time ids
    // count down, so newer objects come first.
    if (sorted)
        std::sort(objects.begin() + firstAppended, objects.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

// Builds an object of a registered class. An unknown or abstract class, one without a factory, or
// a failed factory gives null.
Object* Object::CreateByClassID(int classID, int instanceID, int memLabel, int creationMode)
{
    const ClassRegistryEntry* entry = FindClassInfo(classID);
    if (entry == nullptr || entry->factory == nullptr || entry->isAbstract)
        return nullptr;
    // The id's slot loads while the object is built (the main thread reads the map unlocked).
    if (instanceID != 0 && creationMode == kCreateObjectDefault && CurrentThreadIsMainThread())
        GetObjectIdMap().Prefetch(instanceID);
    Object* object = entry->factory(memLabel, creationMode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        ObjectInternals::CacheClassID(object);
        // In any mode but these two, the object has its id but is not listed. RegisterInstanceID
        // can list it later under that id.
        if (creationMode == kCreateObjectDefault)
        {
            Mutex::AutoLock lock(GetObjectTableMutex());
            GetObjectIdMap().Insert(instanceID, object);
        }
        else if (creationMode == kCreateObjectDefaultNoLock)
            GetObjectIdMap().Insert(instanceID, object);
        return object;
    }

    // The caller holds the lock here, so the steps of AssignNewInstanceID are repeated without
    // taking it. Every other mode with id 0 takes the lock and lists the object.
    if (creationMode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = TakeNextInstanceID();
        ObjectInternals::CacheClassID(object);
        GetObjectIdMap().Insert(object->m_InstanceID, object);
    }
    else
        AssignNewInstanceID(object);
    return object;
}

Object* AllocateAndConstructObject(size_t size, int memLabel, Object* (*construct)(void*, int, int),
                                   int creationMode)
{
    void* storage = MallocWithLabel(size, 16, memLabel, 0, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    // Set just before construction so that the Object constructor can recognise its own address
    // and skip the allocator query.
    t_StorageFromLabelAllocator = storage;
    Object* object = construct(storage, memLabel, creationMode);
    // Clears the mark even if no constructor took it, so it does not carry over to the next object
    // on this thread.
    t_StorageFromLabelAllocator = nullptr;
    return object;
}

// Deletion.

void Object::DetachFromIdMap(Object* object)
{
    if (object == nullptr)
        return;
    EventCallbackNode*& events = ObjectInternals::EventList(object);
    if (events != nullptr)
    {
        // Callbacks run while the object is whole and still listed, so they can look it up by id.
        // Their nodes are freed afterwards.
        object->InvokeEventCallbacks(kEventObjectWillBeDestroyed);
        FreeEventCallbackList(events);
    }
    // The erase needs the id as its key, so the id is zeroed only after it.
    GetObjectIdMap().Erase(object->m_InstanceID);
    object->m_InstanceID = 0;
}

namespace
{
// Storage is given back only when it came from the memory manager: an object built in place
// (inside another block, or on the stack) is destroyed and left alone.
void FreeObjectStorage(Object* object, int label, bool ownedByLabelAllocator)
{
    // The ownership bit saves the search through the allocators. The object is already destroyed
    // here, so the pointer serves only as an address.
    if (ownedByLabelAllocator || GetMemoryManager().GetAllocatorContainingPtr(object) != nullptr)
        FreeWithLabel(object, label);
}

void DestroyAndFree(Object* object)
{
    // Label and ownership are read from the object's flags, so they must be saved before the
    // destructor runs.
    const int label = object->GetAllocationLabel();
    const bool owned = object->IsStorageOwnedByLabelAllocator();
    Object::DetachFromIdMap(object);
    object->~Object();
    FreeObjectStorage(object, label, owned);
}
} // namespace

// Takes no lock and does not touch the persistence hook; callers see to both.
void DeleteObjectInternal(Object* object)
{
    if (object == nullptr)
        return;
    DestroyAndFree(object);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    // Detaching from the file needs the instance id, which deletion sets to 0, and it happens
    // before the table lock is taken.
    if (object->IsPersistent() && hooks.detachObjectFromFile != nullptr)
        hooks.detachObjectFromFile(object->GetInstanceID(), 1);
    Mutex::AutoLock lock(GetObjectTableMutex());
    DeleteObjectInternal(object);
}

void DeleteObjectUnderLock(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(GetObjectTableMutex());
    DeleteObjectInternal(object);
}

bool ObjectStillExists(int instanceID, const Object* object)
{
    // The pointer is compared and not followed, so it may belong to an object that is already
    // gone.
    return instanceID != 0 && object != nullptr && Object::IDToPointer(instanceID) == object;
}

uint32_t ObjectRemovalStamp()
{
    return GetObjectIdMap().RemovalStamp();
}

// The stamp must be taken while the object is known to exist. If it was 7 and is still 7, the
// answer is true without a lookup; if it is now 8, the map entry is compared.
bool ObjectStillExistsSince(uint32_t stamp, int instanceID, const Object* object)
{
    if (instanceID == 0 || object == nullptr)
        return false;
    return stamp == ObjectRemovalStamp() || Object::IDToPointer(instanceID) == object;
}

void DestroyObjectByInstanceID(int instanceID)
{
    if (instanceID == 0)
        return;
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    // Unlike DeleteObject, this calls the hook whether or not an object with the id is loaded.
    if (hooks.detachObjectFromFile != nullptr)
        hooks.detachObjectFromFile(instanceID, 0);
    Mutex::AutoLock lock(GetObjectTableMutex());
    Object* object = GetObjectIdMap().Find(instanceID);
    if (object != nullptr)
        DeleteObjectInternal(object);
}

void DeleteObjectsBatch(const int* instanceIDs, size_t count)
{
    if (instanceIDs == nullptr)
        return;
    // One lock covers the batch. Each id is looked up in its turn, so a duplicate, or an object
    // that an earlier callback destroyed, is no longer found and is skipped.
    Mutex::AutoLock lock(GetObjectTableMutex());
    for (size_t i = 0; i < count; ++i)
    {
        if (instanceIDs[i] == 0)
            continue;
        if (Object* object = GetObjectIdMap().Find(instanceIDs[i]))
            DestroyAndFree(object);
    }
}

void SetImmediateDestroyForbidden(int forbidden)
{
    s_ImmediateDestroyForbidden = forbidden;
}

int IsImmediateDestroyForbidden()
{
    return s_ImmediateDestroyForbidden;
}

core::string ToLowerCopy(const core::string& text)
{
    core::string result(text);
    for (char& c : result)
    {
        // Only ASCII capitals change, whatever the locale: "Mesh_01" becomes "mesh_01", and bytes
        // outside A to Z stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Hooks of the services above the object model.

namespace
{
// Hooks start as null, which is why the code above tests each one before calling it.
PersistentManagerHooks s_PersistentHooks = {};
ScriptingObjectHooks s_ScriptingHooks = {};
} // namespace

void SetPersistentManagerHooks(const PersistentManagerHooks* hooks)
{
    // The table is copied, so the caller's struct need not stay alive. Null puts back the empty
    // hooks.
    s_PersistentHooks = hooks != nullptr ? *hooks : PersistentManagerHooks();
}

void SetScriptingObjectHooks(const ScriptingObjectHooks* hooks)
{
    s_ScriptingHooks = hooks != nullptr ? *hooks : ScriptingObjectHooks();
}

const PersistentManagerHooks& GetPersistentManagerHooks()
{
    return s_PersistentHooks;
}

const ScriptingObjectHooks& GetScriptingObjectHooks()
{
    return s_ScriptingHooks;
}
