#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "tests/objects/ObjectTestSupport.h"

namespace
{
std::vector<std::string>* s_Events = nullptr;

// Keeps EditorExtension's class id; records its destruction.
class ProbeObject : public EditorExtension
{
public:
    ProbeObject(int memLabel, int creationMode) : EditorExtension(memLabel, creationMode) {}
    ~ProbeObject() override
    {
        if (s_Events != nullptr)
            s_Events->push_back("destructor");
        // An owner that frees what it owns, as components and hierarchies do.
        if (Object* owned = Object::IDToPointer(ownedID))
            DeleteObjectInternal(owned);
    }
    int ownedID = 0;
};

ProbeObject* NewProbe()
{
    Object* object = ProduceObject<ProbeObject>(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(object);
    return static_cast<ProbeObject*>(object);
}

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectClassesRegistered();
        s_Events = &m_Events;
    }
    void TearDown() override
    {
        s_Events = nullptr;
        SetPersistentManagerHooks(nullptr);
        SetScriptingObjectHooks(nullptr);
    }
    std::vector<std::string> m_Events;
};

TEST_F(ObjectTest, FlagsWordHoldsLabelOwnershipHideFlagsPersistenceAndClassID)
{
    Object* object = Object::CreateByClassID(kClassIDEditorExtension, 0, kMemBaseObject);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(kMemBaseObject, object->GetAllocationLabel());
    EXPECT_TRUE(object->IsStorageOwnedByLabelAllocator());
    EXPECT_EQ(kClassIDEditorExtension, object->GetClassID());
    EXPECT_STREQ("EditorExtension", object->GetClassName());
    EXPECT_EQ(0, object->GetHideFlags());
    EXPECT_FALSE(object->IsPersistent());

    object->SetHideFlags(13);
    object->SetIsPersistent(true);
    EXPECT_EQ(13, object->GetHideFlags());
    EXPECT_TRUE(object->IsPersistent());
    object->SetHideFlags(0x1F); // only four bits exist
    EXPECT_EQ(0xF, object->GetHideFlags());
    EXPECT_EQ(kMemBaseObject, object->GetAllocationLabel());
    EXPECT_EQ(kClassIDEditorExtension, object->GetClassID());
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(0xF, object->GetHideFlags());

    EXPECT_TRUE(object->IsDerivedFrom(kClassIDObject));
    EXPECT_FALSE(object->IsDerivedFrom(kClassIDGameObject));
    DeleteObject(object);
}

TEST_F(ObjectTest, BaseVirtualsAreInert)
{
    Object* object = Object::CreateByClassID(kClassIDEditorExtension);
    ASSERT_NE(nullptr, object);
    EXPECT_STREQ("", object->GetName());
    object->SetName("ignored");
    EXPECT_STREQ("", object->GetName());
    EXPECT_FALSE(object->ReleaseMainThreadResources());
    EXPECT_EQ(0, object->GetRuntimeMemorySize());
    EXPECT_EQ(kClassIDEditorExtension, object->GetClassIdSlot());
    EXPECT_FALSE(object->HasPerObjectLayout());
    EXPECT_FALSE(object->IgnoredByGarbageWalk());
    DeleteObject(object);
}

TEST_F(ObjectTest, RunTimeIdsAreEvenNegativeAndNeverReused)
{
    Object* a = Object::CreateByClassID(kClassIDEditorExtension);
    Object* b = Object::CreateByClassID(kClassIDEditorExtension);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_LT(a->GetInstanceID(), 0);
    EXPECT_EQ(0, a->GetInstanceID() % 2);
    EXPECT_EQ(a->GetInstanceID() - 2, b->GetInstanceID());
    EXPECT_EQ(a, Object::IDToPointer(a->GetInstanceID()));
    EXPECT_EQ(b, Object::IDToPointerThreadSafe(b->GetInstanceID()));
    const int oldID = b->GetInstanceID();
    DeleteObject(b);
    EXPECT_EQ(nullptr, Object::IDToPointer(oldID));
    Object* c = Object::CreateByClassID(kClassIDEditorExtension);
    EXPECT_EQ(oldID - 2, c->GetInstanceID());
    DeleteObject(a);
    DeleteObject(c);
}

TEST_F(ObjectTest, CreationModesDecideWhetherTheObjectEntersTheMap)
{
    struct Case
    {
        int mode;
        bool lockHeld;
        bool inMap;
    };
    const Case cases[] = {
        {kCreateObjectDefault, false, true},
        {kCreateObjectFromNonMainThread, false, false},
        {kCreateObjectDefaultNoLock, true, true},
    };
    int fileID = 40002;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // A given id is kept as it is.
        if (c.lockHeld)
            LockObjectTable();
        Object* given = Object::CreateByClassID(kClassIDEditorExtension, fileID, kMemBaseObject, c.mode);
        Object* fresh = Object::CreateByClassID(kClassIDEditorExtension, 0, kMemBaseObject, c.mode);
        if (c.lockHeld)
            UnlockObjectTable();
        ASSERT_NE(nullptr, given);
        ASSERT_NE(nullptr, fresh);
        EXPECT_EQ(fileID, given->GetInstanceID());
        EXPECT_EQ(kClassIDEditorExtension, given->GetClassID());
        EXPECT_EQ(c.inMap ? given : nullptr, Object::IDToPointer(fileID));
        // Without an id every mode takes a run-time id, and that one is always registered.
        EXPECT_LT(fresh->GetInstanceID(), 0);
        EXPECT_EQ(fresh, Object::IDToPointer(fresh->GetInstanceID()));

        if (!c.inMap)
        {
            Object::RegisterInstanceID(given);
            EXPECT_EQ(given, Object::IDToPointer(fileID));
        }
        DeleteObject(given);
        DeleteObject(fresh);
        EXPECT_EQ(nullptr, Object::IDToPointer(fileID));
        fileID += 2;
    }
}

TEST_F(ObjectTest, MarkerKeysNeverReachTheMap)
{
    ObjectIdMap map(16);
    Object* fake = reinterpret_cast<Object*>(uintptr_t(0x1000));
    map.Insert(-1, fake);
    map.Insert(-2, fake);
    map.Erase(-1);
    EXPECT_EQ(0u, map.Size());
    EXPECT_EQ(nullptr, map.Find(-1));
    EXPECT_FALSE(map.Contains(-2));
    for (int id = 2; id <= 20000; id += 2)
        map.Insert(-id, fake);
    for (int id = 2; id <= 20000; id += 4)
        map.Erase(-id);
    EXPECT_EQ(5000u, map.Size());
    EXPECT_EQ(fake, map.Find(-4));
    EXPECT_EQ(nullptr, map.Find(-2));
    EXPECT_GE(GetObjectIdMap().BucketCount(), size_t(ObjectIdMap::kDefaultBucketHint));
}

// Erased slots that end a probe chain go back to empty: every key still held must stay findable,
// through churn of runs and of scattered keys, with chains that wrap past the table's end.
TEST_F(ObjectTest, ErasesKeepEveryHeldKeyFindable)
{
    ObjectIdMap map(16);
    std::set<int> held;
    srand(7);
    auto check = [&]()
    {
        ASSERT_EQ(held.size(), map.Size());
        for (int id : held)
            ASSERT_EQ(reinterpret_cast<Object*>(uintptr_t(id & 0xffff) << 4), map.Find(id)) << id;
    };
    auto insert = [&](int id)
    {
        map.Insert(id, reinterpret_cast<Object*>(uintptr_t(id & 0xffff) << 4));
        held.insert(id);
    };
    for (int round = 0; round < 6; ++round)
    {
        // A scene's objects in id order, run-time objects counting down, and stray ids.
        const int first = 2 + round * 4000;
        for (int id = first; id < first + 3000; id += 2)
            insert(id);
        for (int i = 0; i < 300; ++i)
            insert(-2 * (2 + rand() % 5000));
        check();
        // Erased in another order than made: from the back, at random, and the rest in order.
        for (int id = first + 2998; id > first + 2000; id -= 6)
        {
            map.Erase(id);
            held.erase(id);
        }
        for (int i = 0; i < 400; ++i)
        {
            std::set<int>::iterator it = held.begin();
            std::advance(it, rand() % held.size());
            map.Erase(*it);
            held.erase(it);
        }
        check();
        while (held.size() > size_t(50 * round))
        {
            map.Erase(*held.begin());
            held.erase(held.begin());
        }
        check();
    }
}

// The plain pass over the slots sees what the iterators see, in their order, and nothing erased.
TEST_F(ObjectTest, ForEachVisitsTheEntriesInIteratorOrder)
{
    ObjectIdMap map(64);
    int visits = 0;
    map.ForEach([&](int, Object*) { ++visits; });
    EXPECT_EQ(0, visits);
    for (int id = 2; id <= 1000; id += 2)
        map.Insert(id % 6 == 0 ? -id : id, reinterpret_cast<Object*>(uintptr_t(id)));
    for (int id = 4; id <= 1000; id += 8)
        map.Erase(id);
    std::vector<std::pair<int, Object*>> iterated;
    for (const ObjectIdMap::Map::value_type& item : map)
        iterated.emplace_back(item.first, item.second);
    std::vector<std::pair<int, Object*>> visited;
    map.ForEach([&](int id, Object* object) { visited.emplace_back(id, object); });
    EXPECT_EQ(visited, iterated);
    EXPECT_EQ(visited.size(), map.Size());
}

// The walk skips blocks of slots it counts as empty: the counts must follow every way the table
// changes, or a walk misses live entries.
TEST_F(ObjectTest, ForEachFindsEveryEntryAfterEachKindOfTableChange)
{
    Object* fake = reinterpret_cast<Object*>(uintptr_t(0x1000));
    struct Case
    {
        const char* name;
        void (*change)(ObjectIdMap&, Object*);
    };
    const Case cases[] = {
        {"inserts that grow the table",
         [](ObjectIdMap& map, Object* object)
         {
             for (int id = 2; id <= 4000; id += 2)
                 map.Insert(id, object);
         }},
        {"a held key inserted again",
         [](ObjectIdMap& map, Object* object)
         {
             for (int id = 2; id <= 200; id += 2)
                 map.Insert(id, object);
             for (int id = 2; id <= 200; id += 2)
                 map.Insert(id, object + 1);
         }},
        {"erases",
         [](ObjectIdMap& map, Object* object)
         {
             for (int id = 2; id <= 600; id += 2)
                 map.Insert(id, object);
             for (int id = 2; id <= 600; id += 6)
                 map.Erase(id);
             map.Erase(100000);
         }},
        {"erased slots purged at the same size",
         [](ObjectIdMap& map, Object* object)
         {
             for (int id = 2; id <= 100; id += 2)
                 map.Insert(id, object);
             int next = 1000;
             for (int round = 0; round < 50; ++round)
             {
                 const int first = next;
                 for (int i = 0; i < 200; ++i, next += 2)
                     map.Insert(next, object);
                 for (int id = first; id < next - 20; id += 2)
                     map.Erase(id);
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectIdMap map(64);
        c.change(map, fake);
        std::vector<std::pair<int, Object*>> iterated;
        for (const ObjectIdMap::Map::value_type& item : map)
            iterated.emplace_back(item.first, item.second);
        std::vector<std::pair<int, Object*>> visited;
        map.ForEach([&](int id, Object* object) { visited.emplace_back(id, object); });
        EXPECT_EQ(visited, iterated);
        EXPECT_EQ(visited.size(), map.Size());
    }
}

// Every new object takes a new id, so erased slots are never reused by their own key: a scene
// loaded and destroyed over and over must leave the table at its size, not double it each time.
TEST_F(ObjectTest, CreatingAndDestroyingObjectsKeepsTheTableSize)
{
    ObjectIdMap map(1024);
    const size_t buckets = map.BucketCount();
    Object* fake = reinterpret_cast<Object*>(uintptr_t(0x1000));
    for (int id = 2; id <= 200; id += 2)
        map.Insert(id, fake); // kept throughout
    int next = 1000;
    for (int round = 0; round < 200; ++round)
    {
        const int first = next;
        for (int i = 0; i < 300; ++i, next += 2)
            map.Insert(next, fake);
        for (int id = first; id < next; id += 2)
            map.Erase(id);
    }
    EXPECT_EQ(buckets, map.BucketCount());
    EXPECT_EQ(100u, map.Size());
    EXPECT_EQ(fake, map.Find(200));
    EXPECT_EQ(nullptr, map.Find(next - 2));
    // Live entries past the load still grow it.
    for (int i = 0; i < 2000; ++i, next += 2)
        map.Insert(next, fake);
    EXPECT_EQ(2100u, map.Size());
    EXPECT_GT(map.BucketCount(), buckets);
    EXPECT_EQ(fake, map.Find(next - 2));
}

// Probe chains of ids in runs: every held id stays found and every erased one gone, across
// growth with erased slots in the table, an erased id given again, a held id given a new object,
// and runs of run-time (negative) and file ids sharing the table.
TEST_F(ObjectTest, IdMapKeepsItsEntriesThroughErasesGrowthAndReuse)
{
    ObjectIdMap map(16);
    EXPECT_EQ(16u, map.BucketCount());
    std::vector<int> held;
    std::vector<int> erased;
    auto object = [](int id) { return reinterpret_cast<Object*>(uintptr_t(uint32_t(id)) << 4); };
    for (int i = 0; i < 6000; ++i)
    {
        const int id = i % 3 == 0 ? -10002 - 2 * i : 2 + 2 * i;
        map.Insert(id, object(id));
        // Every fourth id is erased at once, so erased slots sit in the table as it grows.
        if (i % 4 == 1)
        {
            map.Erase(id);
            erased.push_back(id);
        }
        else
            held.push_back(id);
    }
    EXPECT_EQ(held.size(), map.Size());
    EXPECT_LE(map.Size() * 2, map.BucketCount());
    for (int id : held)
        ASSERT_EQ(object(id), map.Find(id)) << id;
    for (int id : erased)
        ASSERT_FALSE(map.Contains(id)) << id;

    // An erased id given again is found with its new object; a held one takes the new object
    // without a second entry.
    map.Insert(erased.front(), object(7));
    map.Insert(held.front(), object(9));
    EXPECT_EQ(object(7), map.Find(erased.front()));
    EXPECT_EQ(object(9), map.Find(held.front()));
    EXPECT_EQ(held.size() + 1, map.Size());
    size_t walked = 0;
    map.ForEach([&](int, Object*) { ++walked; });
    EXPECT_EQ(map.Size(), walked);
}

// The removal stamp moves when an id leaves the map or is given another object, and only then.
TEST_F(ObjectTest, IdMapRemovalStampMovesOnlyWhenAnEntryGoesOrChanges)
{
    ObjectIdMap map(16);
    auto object = [](int id) { return reinterpret_cast<Object*>(uintptr_t(uint32_t(id)) << 4); };
    uint32_t stamp = map.RemovalStamp();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    const Step steps[] = {
        {"new ids",
         [&]
         {
             for (int id = 2; id < 200; id += 2)
                 map.Insert(id, object(id));
         },
         false},
        {"a held id given its own object", [&] { map.Insert(10, object(10)); }, false},
        {"a missing id erased", [&] { map.Erase(1000); }, false},
        {"a held id erased", [&] { map.Erase(10); }, true},
        {"a held id given another object", [&] { map.Insert(12, object(7)); }, true},
        {"an erased id given again", [&] { map.Insert(10, object(10)); }, false},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(step.moves, map.RemovalStamp() != stamp) << step.what;
        stamp = map.RemovalStamp();
    }
}

// Erasing while an iterator walks the table leaves the walk valid: it sees each entry once.
TEST_F(ObjectTest, IdMapEraseDuringIterationVisitsEachEntryOnce)
{
    ObjectIdMap map(64);
    Object* fake = reinterpret_cast<Object*>(uintptr_t(0x1000));
    for (int id = 2; id <= 400; id += 2)
        map.Insert(id, fake);
    std::vector<int> seen;
    for (ObjectIdMap::const_iterator it = map.begin(); it != map.end(); ++it)
    {
        seen.push_back(it->first);
        map.Erase(it->first);
        map.Erase(it->first + 2); // a neighbour not seen yet, or already gone
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
    EXPECT_EQ(0u, map.Size());
    EXPECT_TRUE(map.begin() == map.end());
}

TEST_F(ObjectTest, FindAllDerivedObjectsCountsAndSorts)
{
    std::vector<Object*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(Object::CreateByClassID(kClassIDEditorExtension));
    // One from the loading thread: not in the map, so not found.
    Object* loading = Object::CreateByClassID(kClassIDEditorExtension, 50002, kMemBaseObject,
                                              kCreateObjectFromNonMainThread);

    DynamicArray<int> ids;
    ids.PushBack(12345); // kept in front; the sort covers only what is appended
    const int count = Object::FindAllDerivedObjects(kClassIDEditorExtension, &ids, true);
    EXPECT_EQ(count, Object::FindAllDerivedObjects(kClassIDEditorExtension, nullptr, false));
    EXPECT_EQ(size_t(count) + 1, ids.Size());
    EXPECT_EQ(12345, ids[0]);
    EXPECT_TRUE(std::is_sorted(ids.begin() + 1, ids.end()));
    for (Object* object : made)
        EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), object->GetInstanceID()));
    EXPECT_EQ(ids.end(), std::find(ids.begin(), ids.end(), 50002));
    EXPECT_EQ(0, Object::FindAllDerivedObjects(kClassIDGameManager, nullptr, false));

    DynamicArray<Object*> pointers;
    EXPECT_GE(Object::FindAllDerivedObjectPointers(kClassIDObject, pointers, false), count);
    pointers.Clear();
    Object::FindAllDerivedObjectPointers(kClassIDEditorExtension, pointers, true);
    EXPECT_TRUE(std::is_sorted(pointers.begin(), pointers.end(),
                               [](const Object* a, const Object* b)
                               { return a->GetInstanceID() < b->GetInstanceID(); }));
    EXPECT_EQ(size_t(count), pointers.Size());

    for (Object* object : made)
        DeleteObject(object);
    DeleteObject(loading);
}

// A new id for an object that has one moves it: once freed, no walk of the map meets it.
TEST_F(ObjectTest, ANewIdMovesTheObjectSoThatItsFreeLeavesNoEntry)
{
    Object* object = Object::CreateByClassID(kClassIDEditorExtension);
    ASSERT_NE(nullptr, object);
    const int first = object->GetInstanceID();
    const int before = Object::FindAllDerivedObjects(kClassIDEditorExtension, nullptr, false);
    Object::AssignNewInstanceID(object);
    const int second = object->GetInstanceID();
    EXPECT_NE(first, second);
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
    EXPECT_EQ(object, Object::IDToPointer(second));
    EXPECT_EQ(before, Object::FindAllDerivedObjects(kClassIDEditorExtension, nullptr, false));
    DeleteObject(object);
    EXPECT_EQ(nullptr, Object::IDToPointer(first));
    EXPECT_EQ(nullptr, Object::IDToPointer(second));
    EXPECT_EQ(before - 1, Object::FindAllDerivedObjects(kClassIDEditorExtension, nullptr, false));
}

std::vector<std::string>* s_CallbackLog = nullptr;
void RecordDestroy(void* userData, Object* sender, int kind)
{
    // Still registered while its listeners hear about it.
    const bool registered = Object::IDToPointer(sender->GetInstanceID()) == sender;
    s_CallbackLog->push_back(std::string(static_cast<const char*>(userData)) + ":" + std::to_string(kind) +
                             (registered ? ":registered" : ":gone"));
}

TEST_F(ObjectTest, DeletionTellsListenersFirstThenDestroys)
{
    s_CallbackLog = &m_Events;
    ProbeObject* probe = NewProbe();
    const int id = probe->GetInstanceID();
    probe->AddEventCallback(&RecordDestroy, const_cast<char*>("old"));
    probe->AddEventCallback(&RecordDestroy, const_cast<char*>("new"));
    DeleteObject(probe);
    const std::vector<std::string> expected = {"new:2:registered", "old:2:registered", "destructor"};
    EXPECT_EQ(expected, m_Events);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    s_CallbackLog = nullptr;
}

struct DetachCall
{
    int instanceID;
    int mode;
};
std::vector<DetachCall> s_Detaches;
void RecordDetach(int instanceID, int mode)
{
    s_Detaches.push_back({instanceID, mode});
}

TEST_F(ObjectTest, PersistentObjectsLeaveTheirFileBeforeDeletion)
{
    PersistentManagerHooks hooks = {};
    hooks.detachObjectFromFile = &RecordDetach;
    SetPersistentManagerHooks(&hooks);
    s_Detaches.clear();

    ProbeObject* transient = NewProbe();
    DeleteObject(transient);
    EXPECT_TRUE(s_Detaches.empty());

    ProbeObject* persistent = NewProbe();
    persistent->SetIsPersistent(true);
    const int persistentID = persistent->GetInstanceID();
    DeleteObject(persistent);
    ASSERT_EQ(1u, s_Detaches.size());
    EXPECT_EQ(persistentID, s_Detaches[0].instanceID);
    EXPECT_EQ(1, s_Detaches[0].mode);

    // By id: the id is detached (mode 0) even when no object is loaded for it.
    ProbeObject* byID = NewProbe();
    const int byIDValue = byID->GetInstanceID();
    DestroyObjectByInstanceID(byIDValue);
    DestroyObjectByInstanceID(60002);
    ASSERT_EQ(3u, s_Detaches.size());
    EXPECT_EQ(byIDValue, s_Detaches[1].instanceID);
    EXPECT_EQ(0, s_Detaches[1].mode);
    EXPECT_EQ(60002, s_Detaches[2].instanceID);
    EXPECT_EQ(nullptr, Object::IDToPointer(byIDValue));
    EXPECT_EQ(3, int(std::count(m_Events.begin(), m_Events.end(), "destructor")));
}

TEST_F(ObjectTest, BatchAndLockedDeletionSkipNulls)
{
    const int batch[] = {NewProbe()->GetInstanceID(), 0, NewProbe()->GetInstanceID()};
    const int firstID = batch[0];
    DeleteObjectsBatch(batch, 3);
    EXPECT_EQ(2, int(m_Events.size()));
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    DeleteObjectsBatch(nullptr, 4);
    DeleteObject(nullptr);
    DeleteObjectUnderLock(nullptr);
    DeleteObjectInternal(nullptr);
    DeleteObjectUnderLock(NewProbe());
    EXPECT_EQ(3, int(m_Events.size()));
}

// A member whose destructor deletes a later member: the later one is skipped, not freed twice.
TEST_F(ObjectTest, BatchMemberDeletedByAnotherIsSkipped)
{
    ProbeObject* owner = NewProbe();
    ProbeObject* owned = NewProbe();
    owner->ownedID = owned->GetInstanceID();
    const int batch[] = {owner->GetInstanceID(), owned->GetInstanceID(), owned->GetInstanceID()};
    DeleteObjectsBatch(batch, 3);
    EXPECT_EQ(2, int(std::count(m_Events.begin(), m_Events.end(), "destructor")));
    EXPECT_EQ(nullptr, Object::IDToPointer(batch[0]));
    EXPECT_EQ(nullptr, Object::IDToPointer(batch[1]));
}

TEST_F(ObjectTest, ObjectOutsideTheHeapIsDestroyedButNotFreed)
{
    alignas(16) unsigned char storage[sizeof(ProbeObject)];
    ProbeObject* probe = new (storage) ProbeObject(kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(probe->IsStorageOwnedByLabelAllocator());
    Object::AssignNewInstanceID(probe);
    const int id = probe->GetInstanceID();
    DeleteObject(probe);
    EXPECT_EQ(std::vector<std::string>{"destructor"}, m_Events);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

struct FakeWrapper
{
    Object* native;
};
int s_HandlesAlive = 0;
uint32_t NewHandle(ScriptingObjectPtr)
{
    ++s_HandlesAlive;
    return 77;
}
void FreeHandle(uint32_t handle)
{
    EXPECT_EQ(77u, handle);
    --s_HandlesAlive;
}
void ClearNative(ScriptingObjectPtr wrapper)
{
    reinterpret_cast<FakeWrapper*>(wrapper)->native = nullptr;
}

TEST_F(ObjectTest, DestroyedObjectLeavesNoWrapperPointingAtIt)
{
    ScriptingObjectHooks hooks = {&NewHandle, &FreeHandle, &ClearNative};
    SetScriptingObjectHooks(&hooks);
    s_HandlesAlive = 0;

    Object* object = Object::CreateByClassID(kClassIDEditorExtension);
    FakeWrapper first = {object};
    FakeWrapper second = {object};
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&first));
    EXPECT_EQ(77u, object->GetGCHandle());
    EXPECT_EQ(1, s_HandlesAlive);
    // A new wrapper releases the old one.
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&second));
    EXPECT_EQ(nullptr, first.native);
    EXPECT_EQ(1, s_HandlesAlive);

    DeleteObject(object);
    EXPECT_EQ(nullptr, second.native);
    EXPECT_EQ(0, s_HandlesAlive);

    Object* other = Object::CreateByClassID(kClassIDEditorExtension);
    other->SetCachedScriptingObject(nullptr); // nothing to release
    EXPECT_EQ(0u, other->GetGCHandle());
    DeleteObject(other);
    EXPECT_EQ(0, s_HandlesAlive);
}

TEST(ObjectHelpers, ToLowerCopyLowersOnlyAsciiLetters)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"Assets/Textures/Hero.PNG", "assets/textures/hero.png"},
        {"@[`{AZaz09", "@[`{azaz09"},
        {"\xC3\x84Z", "\xC3\x84z"}, // bytes above 127 stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::string(c.out), ToLowerCopy(core::string(c.in)));
}

TEST(ObjectHelpers, ImmediateDestroyFlagRoundTrips)
{
    EXPECT_EQ(0, IsImmediateDestroyForbidden());
    SetImmediateDestroyForbidden(1);
    EXPECT_EQ(1, IsImmediateDestroyForbidden());
    SetImmediateDestroyForbidden(0);
    EXPECT_EQ(0, IsImmediateDestroyForbidden());
}

// Exit status 0 when the counter starts at -12 and the reset moves it once.
void CheckRunTimeCounterInFreshProcess()
{
    EnsureObjectClassesRegistered();
    Object* first = Object::CreateByClassID(kClassIDEditorExtension);
    Object* second = Object::CreateByClassID(kClassIDEditorExtension);
    ResetRuntimeInstanceIDCounter();
    Object* third = Object::CreateByClassID(kClassIDEditorExtension);
    ResetRuntimeInstanceIDCounter(); // below -9999 already: no change
    Object* fourth = Object::CreateByClassID(kClassIDEditorExtension);
    const bool ok = first->GetInstanceID() == -12 && second->GetInstanceID() == -14 &&
                    third->GetInstanceID() == -10002 && fourth->GetInstanceID() == -10004;
    std::exit(ok ? 0 : 1);
}

// Counter values need a process where no object was made yet.
TEST(RunTimeInstanceIDs, FirstIsMinusTwelveAndResetMovesToMinusTenThousand)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckRunTimeCounterInFreshProcess(), ::testing::ExitedWithCode(0), "");
}
} // namespace
