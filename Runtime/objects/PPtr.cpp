/*
 * Turns instance ids into objects: the id map of objects in memory is asked first, and the
 * persistent manager's hooks are used on a miss. Main-thread callers take ResolveInstanceID or its
 * class-checked form; FindOrLoadObjectThreadSafe sends other threads to the locked lookup and the
 * threaded loader. The hooks are fetched on each miss, and a null hook counts as nothing found.
 */
#include "Runtime/objects/PPtr.h"

#include <map>
#include <mutex>

#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/ObjectIdMap.h"

Object* ReadPersistentObject(int instanceID)
{
    // Negative ids can be found in memory but are not loaded: for -4, ResolveInstanceID returns
    // the mapped object if there is one, and otherwise null from here.
    if (instanceID <= 0)
        return nullptr;
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    return hooks.loadObject != nullptr ? hooks.loadObject(instanceID) : nullptr;
}

Object* ResolveInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr)
        return object;
    return ReadPersistentObject(instanceID);
}

Object* ResolveInstanceIDOfClass(int instanceID, int classID)
{
    Object* object = ResolveInstanceID(instanceID);
    // Every object derives from the root class, so asking for that class needs no check.
    if (object == nullptr || classID == kClassIDObject)
        return object;
    // Ids come from files too: a reference to an object of another class is treated as missing.
    return object->IsDerivedFrom(classID) ? object : nullptr;
}

Object* FindOrLoadObjectThreadSafe(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return ResolveInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    if (object != nullptr)
        return object;
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    return hooks.loadObjectThreaded != nullptr ? hooks.loadObjectThreaded(instanceID) : nullptr;
}

bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    return hooks.isObjectAvailable != nullptr && hooks.isObjectAvailable(instanceID);
}

Object* LoadObjectIfAvailable(int instanceID, bool& available)
{
    if (Object* object = Object::IDToPointer(instanceID))
    {
        available = true;
        return object;
    }
    const PersistentManagerHooks& hooks = GetPersistentManagerHooks();
    // The combined hook saves a second lookup of the id. Without it the answer is pieced together
    // from the two single hooks, and available can then be true with a null result if the load
    // fails.
    if (hooks.loadAvailableObject != nullptr)
        return hooks.loadAvailableObject(instanceID, available);
    available = hooks.isObjectAvailable != nullptr && hooks.isObjectAvailable(instanceID);
    return available ? ReadPersistentObject(instanceID) : nullptr;
}

void ZeroLoadedInstanceIDs(int* instanceIDs, int count)
{
    if (instanceIDs == nullptr)
        return;
    const ObjectIdMap& map = GetObjectIdMap();
    for (int i = 0; i < count; ++i)
    {
        if (map.Contains(instanceIDs[i]))
            instanceIDs[i] = 0;
    }
}

const char* MakePPtrTypeString(const char* className)
{
    // One text per name for the program's life; callers cache the pointer.
    static std::mutex s_Mutex;
    // The map is never deleted, and adding a name does not move the existing nodes, so a returned
    // text pointer stays valid even while other statics are being destroyed.
    static std::map<core::static_string, core::static_string>* s_Names =
        new std::map<core::static_string, core::static_string>();
    std::lock_guard<std::mutex> lock(s_Mutex);
    const core::static_string key(className != nullptr ? className : "");
    auto it = s_Names->find(key);
    if (it == s_Names->end())
        it = s_Names->emplace(key, core::static_string("PPtr<") + key + ">").first;
    return it->second.c_str();
}
