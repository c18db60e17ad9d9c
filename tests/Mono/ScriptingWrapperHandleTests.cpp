// The wrapper handles engine objects hold: slots of managed arrays that keep their wrappers alive
// through collections, given back on destroy and taken again, from any thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWrapperHandles.h"
#include "Runtime/objects/Object.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// A managed Component wrapper marked through its instance-id field; nothing native refers to it.
MonoObject* NewMarkedWrapper(int marker)
{
    MonoObject* wrapper = InstantiateScriptingWrapperForClassID(kClassIDComponent);
    SetScriptingObjectInstanceID(wrapper, marker);
    return wrapper;
}

void CollectWithGarbageOfTheSameSize()
{
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 20000; ++i)
            NewMarkedWrapper(-1);
        RunInGCUnsafeState([] { mono_gc_collect(mono_gc_max_generation()); });
    }
}

// Handles of fresh wrappers marked 1..count; only the handles keep the wrappers.
__attribute__((noinline)) std::vector<uint32_t> HoldMarkedWrappers(int count)
{
    std::vector<uint32_t> handles;
    for (int i = 1; i <= count; ++i)
        handles.push_back(ScriptingWrapperHandleNew(NewMarkedWrapper(i)));
    return handles;
}
} // namespace

TEST(ScriptingWrapperHandleTest, SlotsKeepTheirWrappersThroughCollections)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    MonoClass* component = manager.GetEngineClass("Component");
    const size_t inUse = ScriptingWrapperHandlesInUse();
    // More than one array's worth, so that arrays made later are held too.
    const int count = 10000;
    std::vector<uint32_t> handles = HoldMarkedWrappers(count);
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse + size_t(count));
    CollectWithGarbageOfTheSameSize();

    int intact = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t handle = handles[size_t(i)];
        MonoObject* target = ScriptingWrapperHandleGetTarget(handle);
        // Slot handles never look like the runtime's own (type bits in the low three).
        EXPECT_EQ(handle & 7u, 0u);
        if (target != nullptr && mono_object_get_class(target) == component &&
            ScriptingObjectInstanceID(target) == i + 1)
            ++intact;
    }
    EXPECT_EQ(intact, count);

    for (uint32_t handle : handles)
        ScriptingWrapperHandleFree(handle);
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse);
    EXPECT_EQ(ScriptingWrapperHandleGetTarget(handles.front()), nullptr);
    ScriptingWrapperHandleFree(0);
    EXPECT_EQ(ScriptingWrapperHandleNew(nullptr), 0u);
}

TEST(ScriptingWrapperHandleTest, FreedSlotsAreTakenAgainFromAnyThread)
{
    mono_test::GetLoadedMonoManager();
    // Room made on the main thread first; the threads then only take and give back slots.
    std::vector<uint32_t> warm = HoldMarkedWrappers(9000);
    for (uint32_t handle : warm)
        ScriptingWrapperHandleFree(handle);
    const size_t capacity = ScriptingWrapperHandleCapacity();
    const size_t inUse = ScriptingWrapperHandlesInUse();

    MonoObject* shared = NewMarkedWrapper(7);
    const uint32_t keeper = ScriptingGCHandleNew(shared);
    auto churn = [shared]
    {
        for (int round = 0; round < 2000; ++round)
        {
            uint32_t handles[4];
            for (uint32_t& handle : handles)
                handle = ScriptingWrapperHandleNew(shared);
            for (uint32_t handle : handles)
            {
                if (ScriptingWrapperHandleGetTarget(handle) != shared)
                    ADD_FAILURE() << "a slot taken by one thread answered another wrapper";
                ScriptingWrapperHandleFree(handle);
            }
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    churn();
    first.join();
    second.join();
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse);
    EXPECT_EQ(ScriptingWrapperHandleCapacity(), capacity);
    ScriptingGCHandleFree(keeper);
}

// Engine objects hold their wrappers through these handles: bound on first use, given back when
// the object is destroyed.
TEST(ScriptingWrapperHandleTest, EngineObjectsHoldTheirWrapperInASlot)
{
    MonoManager& manager = mono_test::GetLoadedMonoManager();
    const size_t inUse = ScriptingWrapperHandlesInUse();
    Object* component = Object::CreateByClassID(kClassIDComponent);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(component);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(component->GetGCHandle() & 7u, 0u);
    EXPECT_EQ(ScriptingWrapperHandleGetTarget(component->GetGCHandle()), wrapper);
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse + 1);

    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
    behaviour->Reset();
    behaviour->SetClass(manager.FindClassInImages("FieldScripts", "BaseScript"));
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(ScriptingWrapperHandleGetTarget(behaviour->GetGCHandle()), behaviour->GetInstance());
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse + 2);

    DestroyObjectByInstanceID(behaviour->GetInstanceID());
    DestroyObjectByInstanceID(component->GetInstanceID());
    EXPECT_EQ(ScriptingWrapperHandlesInUse(), inUse);
    // The destroyed object's wrapper keeps its id but no native pointer.
    EXPECT_EQ(ScriptingObjectCachedPtr(wrapper), nullptr);
}
