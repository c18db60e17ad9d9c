/*
 * Checks how a stored instance id turns back into an object, through PPtr, DirectObjectRef and the
 * free lookup functions. Fake hooks stand in for the persistent manager: a lookup that misses the
 * in-memory map ends in FakeLoad or FakeLoadThreaded, whose counters show whether the loader was
 * reached. PPtr looks its id up at each conversion, whereas DirectObjectRef replaces the id with a
 * pointer on first use. The fakes share file-level state, which SetUp resets, so a test sets
 * s_FileObject and s_FileObjectID itself before it expects a load to succeed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/objects/DirectObjectRef.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
// Stand-ins carrying the ids of two related component classes, for the type checks.
class FakeTransform : public EditorExtension
{
    DECLARE_OBJECT_CLASS(Transform, EditorExtension)
public:
    FakeTransform(int memLabel, int creationMode) : EditorExtension(memLabel, creationMode) {}
};

class FakeRectTransform : public FakeTransform
{
    DECLARE_OBJECT_CLASS(RectTransform, FakeTransform)
public:
    FakeRectTransform(int memLabel, int creationMode) : FakeTransform(memLabel, creationMode) {}
};

// Builds an object and gives it a fresh run-time id, so that references can find it through the
// map. The caller owns the result and ends it with DeleteObject.
template <class T> T* MakeObject()
{
    Object* object = ProduceObject<T>(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(object);
    return static_cast<T*>(object);
}

// The counters are atomic because the threaded hook runs on a worker thread in the last test,
// while the assertions read them on the main thread.
std::atomic<int> s_LoadCalls(0);
std::atomic<int> s_ThreadedLoadCalls(0);
Object* s_FileObject = nullptr; // what the fake persistent manager "loads"
// Shared by FakeLoad and FakeAvailable. With this id set and s_FileObject null, the id counts as
// available although loading it yields null.
int s_FileObjectID = 0;

Object* FakeLoad(int instanceID)
{
    ++s_LoadCalls;
    if (instanceID == s_FileObjectID && s_FileObject != nullptr)
    {
        // The object must have its id and be registered before it is returned. That is what lets a
        // second lookup of 70002 end in the map and leaves the load count at 1.
        s_FileObject->SetInstanceID(instanceID);
        Object::RegisterInstanceID(s_FileObject);
        return s_FileObject;
    }
    return nullptr;
}
Object* FakeLoadThreaded(int)
{
    ++s_ThreadedLoadCalls;
    return nullptr;
}
bool FakeAvailable(int instanceID)
{
    return instanceID == s_FileObjectID;
}

class PPtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        // Value-initialised, so hooks that are not assigned below stay null.
        PersistentManagerHooks hooks = {};
        hooks.loadObject = &FakeLoad;
        hooks.loadObjectThreaded = &FakeLoadThreaded;
        hooks.isObjectAvailable = &FakeAvailable;
        SetPersistentManagerHooks(&hooks);
        s_LoadCalls = 0;
        s_ThreadedLoadCalls = 0;
        s_FileObject = nullptr;
        s_FileObjectID = 0;
    }
    void TearDown() override { SetPersistentManagerHooks(nullptr); }
};

TEST_F(PPtrTest, ResolvesThroughTheMapThenThePersistentManager)
{
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>()));
    EXPECT_EQ(0, s_LoadCalls);

    // The new id is negative, which matters after the deletion below: the lookup gives up without
    // asking the loader.
    FakeTransform* live = MakeObject<FakeTransform>();
    PPtr<FakeTransform> toLive(live);
    EXPECT_EQ(live->GetInstanceID(), toLive.GetInstanceID());
    EXPECT_EQ(live, static_cast<FakeTransform*>(toLive));
    EXPECT_EQ(live, toLive.operator->());

    // A destroyed run-time object is simply gone: no file can hold a negative id.
    DeleteObject(live);
    EXPECT_EQ(nullptr, static_cast<FakeTransform*>(toLive));
    EXPECT_EQ(0, s_LoadCalls);

    // A positive id not in memory is loaded.
    s_FileObject = ProduceObject<FakeTransform>(kMemBaseObject, kCreateObjectFromNonMainThread);
    s_FileObjectID = 70002;
    PPtr<FakeTransform> toFile = PPtr<FakeTransform>::FromInstanceID(70002);
    EXPECT_EQ(s_FileObject, static_cast<FakeTransform*>(toFile));
    EXPECT_EQ(1, s_LoadCalls);
    EXPECT_EQ(s_FileObject, static_cast<FakeTransform*>(toFile)); // now in the map
    EXPECT_EQ(1, s_LoadCalls);
    // 70004 differs from s_FileObjectID, so FakeLoad is called, counted and returns null. A failed
    // load therefore raises the count to 2.
    EXPECT_EQ(nullptr, static_cast<Object*>(PPtr<Object>::FromInstanceID(70004)));
    EXPECT_EQ(2, s_LoadCalls);
    DeleteObject(s_FileObject);
}

TEST_F(PPtrTest, ReferenceToAnotherClassResolvesToNull)
{
    FakeTransform* transform = MakeObject<FakeTransform>();
    FakeRectTransform* rect = MakeObject<FakeRectTransform>();
    // An instance of the common base class: neither a transform nor a rect transform, but still a
    // valid target for PPtr<Object>.
    Object* plain = Object::CreateByClassID(kClassIDEditorExtension);

    EXPECT_EQ(nullptr, static_cast<FakeRectTransform*>(
                           PPtr<FakeRectTransform>::FromInstanceID(transform->GetInstanceID())));
    EXPECT_EQ(nullptr,
              static_cast<FakeTransform*>(PPtr<FakeTransform>::FromInstanceID(plain->GetInstanceID())));
    // A derived class is a valid target.
    EXPECT_EQ(rect, static_cast<FakeTransform*>(PPtr<FakeTransform>::FromInstanceID(rect->GetInstanceID())));
    EXPECT_EQ(plain, static_cast<Object*>(PPtr<Object>::FromInstanceID(plain->GetInstanceID())));

    // The direct reference applies the same class check when it resolves, so an existing object of
    // the base class still gives null.
    DirectObjectRef<FakeRectTransform> wrong;
    wrong.SetUnresolvedInstanceID(transform->GetInstanceID());
    EXPECT_EQ(nullptr, wrong.Get());
    EXPECT_EQ(rect, DynamicObjectCast<FakeTransform>(rect));
    EXPECT_EQ(nullptr, DynamicObjectCast<FakeRectTransform>(transform));

    DeleteObject(transform);
    DeleteObject(rect);
    DeleteObject(plain);
}

TEST_F(PPtrTest, TypeStringsNameTheRegisteredClass)
{
    EXPECT_STREQ("PPtr<Transform>", PPtr<FakeTransform>::GetTypeString());
    EXPECT_STREQ("PPtr<RectTransform>", DirectObjectRef<FakeRectTransform>::GetTypeString());
    EXPECT_STREQ("PPtr<Object>", PPtr<Object>::GetTypeString());
    // EXPECT_EQ on C strings compares addresses, not characters, so this holds only if both calls
    // return the same storage.
    EXPECT_EQ(PPtr<FakeTransform>::GetTypeString(), MakePPtrTypeString("Transform")); // built once
}

TEST_F(PPtrTest, DirectReferenceResolvesOnceAndKeepsNull)
{
    FakeTransform* target = MakeObject<FakeTransform>();
    DirectObjectRef<FakeTransform> ref;
    ref.SetUnresolvedInstanceID(target->GetInstanceID());
    EXPECT_TRUE(ref.IsUnresolved());
    // The low bit of the word marks an unresolved id. After Get the word is the plain pointer,
    // which relies on object addresses being even.
    EXPECT_EQ(1u, ref.GetRawWord() & 1u);
    EXPECT_EQ(target->GetInstanceID(), ref.GetInstanceID());
    // Reading the resolved pointer does not trigger a lookup; only Get does, on the next line.
    EXPECT_EQ(nullptr, ref.GetResolvedPointer());
    EXPECT_EQ(target, ref.Get());
    EXPECT_FALSE(ref.IsUnresolved());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(target), ref.GetRawWord());
    EXPECT_EQ(target->GetInstanceID(), ref.GetInstanceID());

    // Missing target: null for good, even once an object with that id turns up.
    DirectObjectRef<FakeTransform> missing;
    missing.SetUnresolvedInstanceID(80002);
    EXPECT_EQ(nullptr, missing.Get());
    s_FileObject = ProduceObject<FakeTransform>(kMemBaseObject, kCreateObjectFromNonMainThread);
    s_FileObjectID = 80002;
    EXPECT_EQ(nullptr, missing.Get());
    // The failed Get overwrote the stored id with null, so 80002 is lost and the reference now
    // reports 0.
    EXPECT_EQ(0, missing.GetInstanceID());
    DeleteObject(s_FileObject);

    DirectObjectRef<FakeTransform> zero;
    zero.SetUnresolvedInstanceID(0);
    // Id 0 still carries the unresolved mark, so the word is 1 rather than 0 until Get clears it.
    EXPECT_EQ(1u, zero.GetRawWord());
    EXPECT_EQ(nullptr, zero.Get());
    EXPECT_EQ(0u, zero.GetRawWord());

    // Negative ids survive the round trip through the word.
    DirectObjectRef<FakeTransform> negative;
    negative.SetUnresolvedInstanceID(-10002);
    EXPECT_EQ(-10002, negative.GetInstanceID());
    DeleteObject(target);
}

// Carries references the way the transfer kinds do: ids out on write, ids in on read, and
// a remap that adds 1000 to every id.
struct FakeReferenceTransfer
{
    enum Kind
    {
        kWrite,
        kRead,
        kRemap,
    };
    Kind kind;
    std::vector<int> ids;
    // Read cursor into ids. Its default lets the tests initialise the struct with just a kind and
    // a list.
    size_t next = 0;

    bool IsReading() const { return kind == kRead; }
    // True for a remap as well, because the changed id has to be stored back into the reference.
    bool IsReadingPPtr() const { return kind != kWrite; }
    void TransferObjectReference(int32_t& instanceID)
    {
        // Reading past the end throws through at(). A remap leaves 0 alone, since adding 1000
        // would turn null into a reference to id 1000.
        if (kind == kWrite)
            ids.push_back(instanceID);
        else if (kind == kRead)
            instanceID = ids.at(next++);
        else
            instanceID = instanceID == 0 ? 0 : instanceID + 1000;
    }
};

TEST_F(PPtrTest, DirectReferenceTransferKeepsTheFileFormStable)
{
    FakeTransform* target = MakeObject<FakeTransform>();
    DirectObjectRef<FakeTransform> ref(target);

    FakeReferenceTransfer write = {FakeReferenceTransfer::kWrite, {}};
    ref.Transfer(write);
    ASSERT_EQ(std::vector<int>{target->GetInstanceID()}, write.ids);

    // Reading leaves the id unresolved, without any lookup.
    DirectObjectRef<FakeTransform> read;
    FakeReferenceTransfer reader = {FakeReferenceTransfer::kRead, write.ids};
    read.Transfer(reader);
    EXPECT_TRUE(read.IsUnresolved());
    EXPECT_EQ(target, read.Get());

    // The reference now holds a pointer, yet writing it must give back the same id as before it
    // was resolved.
    FakeReferenceTransfer again = {FakeReferenceTransfer::kWrite, {}};
    read.Transfer(again);
    EXPECT_EQ(write.ids, again.ids);

    // A remap stores the new id unresolved; null stays null.
    FakeReferenceTransfer remap = {FakeReferenceTransfer::kRemap, {}};
    read.Transfer(remap);
    EXPECT_TRUE(read.IsUnresolved());
    // No object needs to exist under the new id, because the remap stores it without looking it
    // up.
    EXPECT_EQ(target->GetInstanceID() + 1000, read.GetInstanceID());
    DirectObjectRef<FakeTransform> empty;
    empty.Transfer(remap);
    EXPECT_EQ(0u, empty.GetRawWord());

    PPtr<FakeTransform> pptr;
    FakeReferenceTransfer pptrReader = {FakeReferenceTransfer::kRead, {target->GetInstanceID()}};
    pptr.Transfer(pptrReader);
    EXPECT_EQ(target, static_cast<FakeTransform*>(pptr));
    DeleteObject(target);
}

TEST_F(PPtrTest, ThreadSafeLookupAndAvailability)
{
    FakeTransform* live = MakeObject<FakeTransform>();
    const int liveID = live->GetInstanceID();
    Object* fromThread = nullptr;
    // Starts as a non-null dummy, so the null seen later proves that the thread stored its result.
    Object* missingFromThread = reinterpret_cast<Object*>(uintptr_t(1));
    std::thread loader(
        [&]
        {
            fromThread = FindOrLoadObjectThreadSafe(liveID);
            missingFromThread = FindOrLoadObjectThreadSafe(90002);
        });
    // The join must come before the results are read, as the thread writes them through references
    // to these locals.
    loader.join();
    EXPECT_EQ(live, fromThread);
    EXPECT_EQ(nullptr, missingFromThread);
    EXPECT_EQ(1, s_ThreadedLoadCalls); // only for the id not in memory
    EXPECT_EQ(0, s_LoadCalls);
    EXPECT_EQ(live, FindOrLoadObjectThreadSafe(liveID));

    // Only the id is set and s_FileObject stays null: availability is answered by the hook without
    // loading anything.
    s_FileObjectID = 90004;
    EXPECT_TRUE(IsObjectAvailable(liveID));
    EXPECT_TRUE(IsObjectAvailable(90004));
    EXPECT_FALSE(IsObjectAvailable(90006));
    // Zero and negative ids are turned away before the load hook, so the count below is still 0.
    EXPECT_EQ(nullptr, ReadPersistentObject(0));
    EXPECT_EQ(nullptr, ReadPersistentObject(-4));
    EXPECT_EQ(0, s_LoadCalls);

    // Entries whose object is in memory become 0, duplicates included: {liveID, 90004, 0, liveID}
    // turns into {0, 90004, 0, 0}. The object table is held locked around the call.
    int ids[] = {liveID, 90004, 0, liveID};
    LockObjectTable();
    ZeroLoadedInstanceIDs(ids, 4);
    UnlockObjectTable();
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(90004, ids[1]);
    EXPECT_EQ(0, ids[3]);
    DeleteObject(live);
}
} // namespace
