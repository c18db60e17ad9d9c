#include <gtest/gtest.h>

#include <map>

#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace pm_test
{
namespace
{
// The query lambda captures nothing, so the orders it looks up have to live in static storage. An
// id without an entry has order 0.
std::map<int, int>& ExecutionOrders()
{
    static std::map<int, int> s_Orders;
    return s_Orders;
}

class ObjectAwakeQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePersistentTestClassesRegistered();
        Events().clear();
        ExecutionOrders().clear();
        ScriptObjectQueries queries = {};
        queries.getScriptExecutionOrder = [](int instanceID)
        {
            const auto found = ExecutionOrders().find(instanceID);
            return found != ExecutionOrders().end() ? found->second : 0;
        };
        SetScriptObjectQueries(&queries);
    }
    void TearDown() override
    {
        SetScriptObjectQueries(nullptr);
        // By id: a test may have destroyed some of them.
        for (int instanceID : m_ObjectIDs)
            DeleteObject(Object::IDToPointer(instanceID));
    }
    // The id is stored instead of the pointer, so TearDown can look the object up again and does
    // not touch one that a test has already deleted.
    template <class T> T* Make(const std::string& label = std::string())
    {
        T* object = NewStandIn<T>(label);
        m_ObjectIDs.push_back(object->GetInstanceID());
        return object;
    }
    std::vector<int> m_ObjectIDs;
};
} // namespace

TEST(ObjectAwakeQueueBuckets, KindsGoToTheirBuckets)
{
    EnsurePersistentTestClassesRegistered();
    // Lower buckets wake first. Ids without a special place fall back on their base kind: a
    // Transform lands with the components in 4, a Texture2D with the assets in 1.
    const struct
    {
        int classID;
        int bucket;
    } cases[] = {
        {kClassIDAnimator, 5},    {kClassIDMonoBehaviour, 7},   {kClassIDTerrainData, 6},
        {kClassIDRigidbody2D, 2}, {kClassIDRigidbody, 2},       {kClassIDGameObject, 4},
        {kClassIDCanvas, 3},      {kClassIDTransform, 4},       {kClassIDCanvasRenderer, 4},
        {kClassIDComponent, 4},   {kClassIDTimeManager, 0},     {kClassIDRenderSettings, 0},
        {kClassIDTexture2D, 1},   {kClassIDPersistentProbe, 1}, {kClassIDPreloadData, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectAwakeQueue::BucketOf(c.classID), c.bucket) << "class " << c.classID;
}

TEST_F(ObjectAwakeQueueTest, ManagersThenAssetsThenComponentsThenScripts)
{
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(Make<MonoBehaviour>());
    queue.Add(Make<Transform>());
    queue.Add(Make<Texture2D>());
    queue.Add(Make<TimeManager>());
    // A null is dropped on adding, which is why five calls leave a size of 4.
    queue.Add(nullptr);
    EXPECT_EQ(queue.Size(), 4u);
    queue.AwakeInInstanceIDOrder(kLoadModeDefault);
    EXPECT_EQ(Events(), (std::vector<std::string>{"TimeManager(0)", "Texture2D(0)", "Transform(0)",
                                                  "MonoBehaviour(0)"}));

    // From a file, everything is repaired before the first object wakes.
    Events().clear();
    // Waking does not empty the queue, so the same four objects can be woken again. The number in
    // brackets is the load mode: 0 for the default, 1 for a load from file.
    queue.AwakeInScriptOrder(kLoadModeFromFile);
    EXPECT_EQ(Events(), (std::vector<std::string>{"TimeManager.Check", "Texture2D.Check", "Transform.Check",
                                                  "MonoBehaviour.Check", "TimeManager(1)", "Texture2D(1)",
                                                  "Transform(1)", "MonoBehaviour(1)"}));
}

TEST_F(ObjectAwakeQueueTest, ScriptsByExecutionOrderThenDescendingIdAndOthersByAscendingId)
{
    // Run-time ids fall: each object made later has a lower id.
    MonoBehaviour* plain = Make<MonoBehaviour>("plain");
    MonoBehaviour* early = Make<MonoBehaviour>("early");
    MonoBehaviour* later = Make<MonoBehaviour>("later");
    ExecutionOrders()[early->GetInstanceID()] = -100;
    EXPECT_EQ(GetScriptExecutionOrder(early->GetInstanceID()), -100);
    EXPECT_EQ(GetScriptExecutionOrder(plain->GetInstanceID()), 0);
    // Only a script behaviour has an order.
    Texture2D* texture = Make<Texture2D>("texture");
    // The map does hold -5 for this id, yet the result is 0, so the class is checked before the
    // hook's answer counts.
    ExecutionOrders()[texture->GetInstanceID()] = -5;
    EXPECT_EQ(GetScriptExecutionOrder(texture->GetInstanceID()), 0);
    EXPECT_EQ(GetScriptExecutionOrder(0), 0);

    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(later);
    queue.Add(plain);
    queue.Add(early);
    queue.AwakeInScriptOrder(kLoadModeActivated);
    // Order -100 puts "early" first. The other two share order 0, and "plain" was made first and
    // so has the higher id, which puts it before "later".
    EXPECT_EQ(Events(), (std::vector<std::string>{"early(8)", "plain(8)", "later(8)"}));

    Events().clear();
    queue.Clear();
    queue.Add(plain);
    queue.Add(early);
    queue.Add(later);
    queue.AwakeInInstanceIDOrder(kLoadModeActivated);
    // By id alone the execution order plays no part: the last object made has the lowest id and
    // wakes first.
    EXPECT_EQ(Events(), (std::vector<std::string>{"later(8)", "early(8)", "plain(8)"}));

    EXPECT_TRUE(CompareByExecutionOrder(early->GetInstanceID(), plain->GetInstanceID()));
    EXPECT_FALSE(CompareByExecutionOrder(plain->GetInstanceID(), early->GetInstanceID()));
    // With equal orders the comparison itself puts the lower id first, the reverse of the waking
    // sequence checked above.
    EXPECT_TRUE(CompareByExecutionOrder(later->GetInstanceID(), plain->GetInstanceID()));
    EXPECT_FALSE(CompareByExecutionOrder(plain->GetInstanceID(), later->GetInstanceID()));
}

TEST_F(ObjectAwakeQueueTest, AnObjectDestroyedByAnEarlierWakeUpIsSkipped)
{
    TimeManager* manager = Make<TimeManager>();
    Texture2D* doomed = Make<Texture2D>();
    Texture2D* kept = Make<Texture2D>("kept");
    // The manager was added last but wakes first, from bucket 0. By the time bucket 1 is reached
    // "doomed" is gone, and the queue must notice this without using the stale pointer.
    manager->onAwake = [doomed] { DeleteObject(doomed); };
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Add(kept);
    queue.Add(doomed);
    queue.Add(manager);
    queue.AwakeInScriptOrder(kLoadModeDefault);
    EXPECT_EQ(Events(), (std::vector<std::string>{"TimeManager(0)", "kept(0)"}));
}

TEST_F(ObjectAwakeQueueTest, RegisterClearAndReserve)
{
    // Made as the loading thread makes objects: an id, but not in the id map.
    Texture2D* texture =
        static_cast<Texture2D*>(ProduceObject<Texture2D>(kMemBaseObject, kCreateObjectFromNonMainThread));
    texture->SetInstanceID(-2000000);
    ObjectAwakeQueue queue(kMemTempAlloc);
    queue.Reserve(16);
    EXPECT_EQ(queue.Size(), 0u);
    queue.Add(texture);
    queue.Add(Make<TimeManager>());
    EXPECT_EQ(Object::IDToPointer(-2000000), nullptr);
    // Objects queued by a loading thread become visible to id look-ups only at this step; until
    // then IDToPointer gives null for them.
    queue.RegisterAllInObjectTable();
    EXPECT_EQ(Object::IDToPointer(-2000000), texture);
    EXPECT_EQ(texture->GetClassID(), kClassIDTexture2D);

    queue.ClearBucket(ObjectAwakeQueue::kManagerBucket);
    EXPECT_EQ(queue.Size(), 1u);
    // A bucket number out of range has to be tolerated.
    queue.ClearBucket(99);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    queue.AwakeInInstanceIDOrder(kLoadModeDefault);
    EXPECT_TRUE(Events().empty());
    // This texture did not come from Make, so TearDown has no id for it and it is deleted here.
    DeleteObject(texture);
}
} // namespace pm_test
