// Any bytes as a scene file opened through the persistent manager: its first objects are loaded by
// their instance ids as a reference would load them (other objects follow through their references,
// each is repaired and woken), the hierarchy walks run over the loaded game objects, then everything
// the load made is destroyed the way a scene change destroys it and the stream is closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/SerializedFile.h"

namespace
{
const uint32_t kMaxObjectsPerInput = 64;
const char* const kStreamName = "fuzz-scene.assets";
// Objects alive before the first input (none of the scene's).
std::unordered_set<int> s_ObjectsAtStart;

// Corrupt inputs log on nearly every run; printing them would be most of the work.
int SwallowConsole(int, const char*, va_list)
{
    return 0;
}

void CollectInstanceIDs(PersistentManager& manager, DynamicArray<int>& instanceIDs)
{
    DynamicArray<int32_t> localIDs;
    manager.Lock();
    if (SerializedFile* file = manager.GetSerializedFileByPath(kStreamName))
        file->GetAllLocalIDs(localIDs);
    manager.Unlock();
    for (uint32_t i = 0; i < localIDs.Size() && i < kMaxObjectsPerInput; ++i)
        instanceIDs.PushBack(manager.GetInstanceIDFromPathAndLocalID(kStreamName, localIDs[i]));
}

// Every object alive now that was not before the first input.
DynamicArray<Object*> ObjectsSinceStart()
{
    DynamicArray<Object*> alive;
    Object::FindAllDerivedObjectPointers(kClassIDObject, alive, false);
    DynamicArray<Object*> made;
    for (Object* object : alive)
    {
        if (s_ObjectsAtStart.count(object->GetInstanceID()) == 0)
            made.PushBack(object);
    }
    return made;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    Velto::GameObject::InitializeMessageIdentifiers();
    Velto::GameObject::InitializeMessageHandlers();
    InitPersistentManager().InitInstanceIDCounters();
    SetConsolePrintCallback(&SwallowConsole);
    DynamicArray<Object*> alive;
    Object::FindAllDerivedObjectPointers(kClassIDObject, alive, false);
    for (Object* object : alive)
        s_ObjectsAtStart.insert(object->GetInstanceID());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream reads from blocks of its own; they stay alive until the stream is closed.
    std::vector<uint8_t> bytes(data, data + size);
    bytes.resize(((size + kSerializedFileMemoryBlockSize - 1) / kSerializedFileMemoryBlockSize) *
                 kSerializedFileMemoryBlockSize);
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < size; offset += kSerializedFileMemoryBlockSize)
        blocks.push_back(bytes.data() + offset);
    if (blocks.empty())
        return 0;

    PersistentManager& manager = GetPersistentManager();
    if (!manager.LoadStreamFromMemory(kStreamName, blocks.data(), 0, size))
    {
        manager.ForgetFileObjects(kStreamName);
        return 0;
    }

    DynamicArray<int> instanceIDs;
    CollectInstanceIDs(manager, instanceIDs);
    for (int instanceID : instanceIDs)
        ResolveInstanceID(instanceID);

    // The walks that follow the hierarchy down from each game object.
    for (int instanceID : instanceIDs)
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject == nullptr)
            continue;
        DynamicArray<Velto::Component*> components;
        CollectComponentsInChildren(*gameObject, false, kClassIDComponent, components);
        Transform* transform = gameObject->GetTransform();
        if (transform != nullptr)
        {
            (void)transform->GetRoot();
            (void)transform->GetLocalToWorldMatrix();
        }
    }
    for (int instanceID : instanceIDs)
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject != nullptr)
            gameObject->SetActiveRecursively(!gameObject->IsSelfActive());
    }

    // Whatever the load made (the objects loaded first, all they pulled in by reference, the repairs'
    // own): game objects with their hierarchies first, then whatever is left (assets, orphaned parts).
    DynamicArray<int> madeIDs;
    for (Object* object : ObjectsSinceStart())
        madeIDs.PushBack(object->GetInstanceID());
    for (int instanceID : madeIDs)
    {
        Velto::GameObject* gameObject = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(instanceID));
        if (gameObject != nullptr && !gameObject->IsDestroying())
            DestroyObjectChecked(gameObject, true);
    }
    for (int instanceID : madeIDs)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectChecked(object, true);
    }
    for (int instanceID : madeIDs)
        DeleteObject(Object::IDToPointer(instanceID));

    manager.UnloadStream(kStreamName);
    manager.ForgetFileObjects(kStreamName);

    // What is still alive was made while the scene was destroyed, or would not go; it would carry
    // links into freed objects to the next input.
    const DynamicArray<Object*> left = ObjectsSinceStart();
    if (!left.Empty())
    {
        std::fprintf(stderr, "%u objects outlived the scene:", unsigned(left.Size()));
        for (Object* object : left)
            std::fprintf(stderr, " %s(%d)", object->GetClassName(), object->GetInstanceID());
        std::fprintf(stderr, "\n");
        std::abort();
    }
    return 0;
}
