// Collecting strong references through the remap transfer: what is followed, the visit order,
// cycles, missing targets, loading on demand and long chains.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectHooks.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/DependencyCollection.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "tests/serialize/file/SerializedFileTestSupport.h"

using namespace sfile_test;

namespace
{
// Fixture for tests that build small reference graphs and compare the collected ids with the
// expected set. Assets made through Asset() belong to m_Objects and are deleted in TearDown.
// RemapVisits() is a static record shared by the tests, so SetUp clears it; otherwise ids from an
// earlier test would show up in the order checks.
class DependencyCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureSerializeTestClassesRegistered();
        SerializeTestAsset::RemapVisits().clear();
    }
    void TearDown() override
    {
        // The hook table is a local of the test that installs it, so a pointer left set would
        // outlive the table.
        SetPersistentManagerHooks(nullptr);
        for (Object* object : m_Objects)
            DeleteObject(object);
    }

    // The fixture keeps ownership: a test that deletes the returned asset itself would have it
    // deleted again in TearDown.
    SerializeTestAsset* Asset()
    {
        SerializeTestAsset* asset = NewTestAsset();
        m_Objects.push_back(asset);
        return asset;
    }

    std::vector<Object*> m_Objects;
};

// Builds the expected result by instance id. Comparing sets says nothing about visit order, which
// is checked through RemapVisits() instead.
InstanceIDSet IDs(std::initializer_list<const Object*> objects)
{
    InstanceIDSet ids;
    for (const Object* object : objects)
        ids.insert(object->GetInstanceID());
    return ids;
}
} // namespace

TEST_F(DependencyCollectionTest, WeakReferencesAreNotFollowed)
{
    SerializeTestAsset* a = Asset();
    SerializeTestAsset* b = Asset();
    // The weak reference is the only path from a to b, so a walk of b, counted in remapWalks,
    // could only come from following it.
    a->weak = b;
    b->strong = a;
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    EXPECT_EQ(collected, IDs({a}));
    EXPECT_EQ(b->remapWalks, 0);
}

TEST_F(DependencyCollectionTest, CyclesEndWithEachObjectWalkedOnce)
{
    SerializeTestAsset* a = Asset();
    SerializeTestAsset* b = Asset();
    a->strong = b;
    b->strong = a;
    // Adds a second edge back to a and one from b to itself, so repeated and self references are
    // covered as well as the plain loop.
    b->strongList = {PPtr<Object>(a), PPtr<Object>(b)};
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    EXPECT_EQ(collected, IDs({a, b}));
    EXPECT_EQ(a->remapWalks, 1);
    EXPECT_EQ(b->remapWalks, 1);
}

TEST_F(DependencyCollectionTest, VisitsDepthFirstInDeclarationOrder)
{
    // a -> (b, c), b -> d, d -> c: depth first from a is a, b, d, c.
    SerializeTestAsset* a = Asset();
    SerializeTestAsset* b = Asset();
    SerializeTestAsset* c = Asset();
    SerializeTestAsset* d = Asset();
    a->strong = b;
    a->strongList = {PPtr<Object>(c)};
    b->strong = d;
    // Depth first reaches c here, through d, before a's own list is handled; breadth first would
    // give a, b, c, d instead. The entry for a closes a cycle.
    d->strongList = {PPtr<Object>(c), PPtr<Object>(a)};
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    EXPECT_EQ(collected, IDs({a, b, c, d}));
    const std::vector<int> expected = {a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID(),
                                       c->GetInstanceID()};
    EXPECT_EQ(SerializeTestAsset::RemapVisits(), expected);
}

TEST_F(DependencyCollectionTest, MissingTargetsAreNeitherAddedNorFollowed)
{
    SerializeTestAsset* a = Asset();
    SerializeTestAsset* gone = NewTestAsset();
    // The id has to be read while the object still exists.
    const int goneID = gone->GetInstanceID();
    DeleteObject(gone);
    a->strong.SetInstanceID(goneID);
    a->strongList = {PPtr<Object>(), PPtr<Object>::FromInstanceID(goneID)};
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    EXPECT_EQ(collected, IDs({a}));
    // A null root adds nothing, and the set is not cleared between calls: the one id from the
    // first call remains.
    CollectStrongReferences(nullptr, collected);
    EXPECT_EQ(collected.size(), 1u);
}

TEST_F(DependencyCollectionTest, GameObjectAndItsComponentsCollectEachOther)
{
    // The game object's component list is declared with 0x10041: its transform is collected,
    // and the transform's own m_GameObject (also 0x10041) leads back.
    Velto::GameObject* gameObject =
        static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
    Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
    m_Objects.push_back(transform);
    m_Objects.push_back(gameObject);
    gameObject->AddComponentQuiet(transform);
    SerializeTestAsset* a = Asset();
    // This weak edge collects nothing, so the game object can enter the set only through the
    // transform's reference back to it.
    a->weak = gameObject;
    a->strong = transform;
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    EXPECT_EQ(collected, IDs({a, transform, gameObject}));
}

TEST_F(DependencyCollectionTest, FunctorReturnsIdsUnchangedAndWritesNothingBack)
{
    SerializeTestAsset* a = Asset();
    SerializeTestAsset* b = Asset();
    a->strong = b;
    a->weak = b;
    InstanceIDSet collected;
    IDCollectorFunctor collector(collected);
    // With 0 as the second argument the id is returned but not collected.
    EXPECT_EQ(collector.GenerateInstanceID(a->GetInstanceID(), 0), a->GetInstanceID());
    EXPECT_TRUE(collected.empty());
    // Through a write-back transfer the ids come back as they were.
    ReferenceRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&collector);
    // Walks only a's own fields. The set ends up without a because the functor sees references,
    // not the object that holds them; CollectStrongReferences adds its root itself.
    a->TransferEntry(transfer);
    EXPECT_EQ(collected, IDs({b}));
    EXPECT_EQ(a->strong.GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ(a->weak.GetInstanceID(), b->GetInstanceID());
}

TEST_F(DependencyCollectionTest, UnloadedTargetsAreLoadedThroughThePersistentManager)
{
    SerializeTestAsset* a = Asset();
    a->strong.SetInstanceID(10002);
    // The hook is a lambda without captures, so it reaches the local vector through this static
    // pointer, which is valid only while the test runs.
    static std::vector<Object*>* s_Loaded;
    std::vector<Object*> loaded;
    s_Loaded = &loaded;
    PersistentManagerHooks hooks = {};
    hooks.loadObject = [](int instanceID) -> Object*
    {
        if (instanceID != 10002 && instanceID != 10004)
            return nullptr;
        SerializeTestAsset* object = static_cast<SerializeTestAsset*>(Object::CreateByClassID(
            kClassIDSerializeTestAsset, instanceID, kMemBaseObject, kCreateObjectDefault));
        // Makes the chain a -> 10002 -> 10004, so the second load happens only if the freshly
        // loaded object is walked too.
        if (instanceID == 10002)
            object->strong.SetInstanceID(10004);
        s_Loaded->push_back(object);
        return object;
    };
    SetPersistentManagerHooks(&hooks);
    InstanceIDSet collected;
    CollectStrongReferences(a, collected);
    SetPersistentManagerHooks(nullptr);
    // Hands the loaded objects to the fixture, which deletes them in TearDown.
    m_Objects.insert(m_Objects.end(), loaded.begin(), loaded.end());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(collected, (InstanceIDSet{a->GetInstanceID(), 10002, 10004}));
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(DependencyCollectionTest, LongChainsNeedNoCallDepth)
{
    // Long enough that a walk using one nested call per link would risk exhausting the stack.
    const int kLength = 50000;
    std::vector<SerializeTestAsset*> chain;
    for (int i = 0; i < kLength; ++i)
    {
        chain.push_back(Asset());
        if (i != 0)
            chain[i - 1]->strong = chain[i];
    }
    InstanceIDSet collected;
    CollectStrongReferences(chain[0], collected);
    EXPECT_EQ(collected.size(), size_t(kLength));
    EXPECT_EQ(SerializeTestAsset::RemapVisits().front(), chain.front()->GetInstanceID());
    EXPECT_EQ(SerializeTestAsset::RemapVisits().back(), chain.back()->GetInstanceID());
}
