/*
 * Checks how activity travels through a hierarchy: a scene game object is active when its own flag
 * and those of its ancestors are set, and a change runs as a walk over the subtree. Components
 * hear of a deactivation during that walk, but are woken from a queue once an activation walk has
 * ended. Probes write to one shared log, which the tests clear just before the step they look at.
 * Further tests cover what depends on activity: the active lists, reparenting, the message mask
 * and the order in which the queue wakes components.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/objects/ObjectAwakeQueue.h"
#include "tests/objects/hierarchy/HierarchyTestSupport.h"

using namespace objects_test;
using namespace hierarchy_test;
using Velto::GameObject;

namespace
{
class ActivationTest : public HierarchyTest
{
protected:
    void SetUp() override
    {
        HierarchyTest::SetUp();
        FreezeMessages();
    }

    // Probes log "label.Awake(8)" once they are woken by activation.
    static std::vector<std::string> CallsSince(size_t first)
    {
        const std::vector<std::string>& all = Calls();
        return std::vector<std::string>(all.begin() + long(first), all.end());
    }
};

TEST_F(ActivationTest, ActivatingAParentWakesTheSubtreeAfterTheWalk)
{
    GameObject* parent = Node(nullptr, "Parent", false);
    GameObject* child = Node(parent->GetTransform(), "Child", true);
    GameObject* grandchild = Node(child->GetTransform(), "Grandchild", true);
    LifecycleProbe* parentProbe = Probe(parent, "parent");
    Probe(child, "child");
    LifecycleProbe* lateProbe = Probe(grandchild, "grandchild");
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_FALSE(grandchild->IsActiveInHierarchy());

    // The first wake-up sees the whole subtree active already.
    bool grandchildActiveAtFirstWake = false;
    // The grandchild's probe is the first one woken, so its callback is the earliest point at
    // which the result of the walk can be seen.
    lateProbe->onAwake = [&] { grandchildActiveAtFirstWake = grandchild->IsActiveInHierarchy(); };
    (void)parentProbe;
    Calls().clear();
    parent->Activate();
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    EXPECT_TRUE(grandchildActiveAtFirstWake);
    // One queue for the whole subtree, in the order the walk found them (children first).
    EXPECT_EQ((std::vector<std::string>{"grandchild.Awake(8)", "child.Awake(8)", "parent.Awake(8)"}),
              Calls());

    // Deactivation tells components during the walk, deepest first.
    Calls().clear();
    // The 0 in the log marks a plain deactivation; destroying a whole game object logs 3 and
    // destroying a single component logs 2.
    parent->Deactivate();
    EXPECT_EQ(
        (std::vector<std::string>{"grandchild.Deactivate(0)", "child.Deactivate(0)", "parent.Deactivate(0)"}),
        Calls());
    // The child goes inactive only through its parent. Its own flag is kept, which is what lets a
    // later activation of the parent bring the child back.
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsSelfActive());

    // Already inactive through its parent: only the own flag changes.
    Calls().clear();
    child->Deactivate();
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_TRUE(Calls().empty());
    // The parent is still inactive, so setting the flag again changes no activity and wakes
    // nothing.
    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ActivationTest, SetActiveRecursivelySetsEveryOwnFlag)
{
    GameObject* root = Node(nullptr, "Root", false);
    GameObject* child = Node(root->GetTransform(), "Child", false);
    GameObject* grandchild = Node(child->GetTransform(), "Grandchild", false);
    Probe(grandchild, "grandchild");
    Calls().clear();

    root->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    // Three own flags were set, yet the probe is woken once: the grandchild becomes active a
    // single time, when the last flag on its path is set.
    EXPECT_EQ((std::vector<std::string>{"grandchild.Awake(8)"}), Calls());

    Calls().clear();
    root->SetActiveRecursively(false);
    EXPECT_FALSE(grandchild->IsSelfActive());
    EXPECT_EQ((std::vector<std::string>{"grandchild.Deactivate(0)"}), Calls());
    // The recursive call cleared the child's own flag too, so a plain SetActive on the root now
    // stops at the root. In the first test the flags below the parent were kept, and there the
    // whole subtree came back.
    root->SetActive(true);
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveInHierarchy());
}

TEST_F(ActivationTest, AnAssetIsNeverActive)
{
    GameObject* asset = NewGameObject("Asset", true);
    asset->SetIsPersistent(true);
    AddTransform(asset);
    Probe(asset, "asset");
    Calls().clear();
    // The own flag is set as usual, but a persistent object does not count as active in the
    // hierarchy, so its probe is not woken.
    asset->Activate();
    EXPECT_TRUE(asset->IsSelfActive());
    EXPECT_FALSE(asset->IsActiveInHierarchy());
    EXPECT_TRUE(Calls().empty());
    // The mark is taken back so that the fixture's tear-down meets an ordinary scene object.
    asset->SetIsPersistent(false);
}

TEST_F(ActivationTest, ReenteringTheWalkIsRefusedButWakeUpsMayChangeActivity)
{
    GameObject* target = Node(nullptr, "Target", true);
    LifecycleProbe* probe = Probe(target, "target");

    LogCapture log;
    // This runs in the middle of the deactivation walk, so the activation it asks for meets a walk
    // already under way on the same object.
    probe->onDeactivate = [&] { target->SetActive(true); };
    target->SetActive(false);
    EXPECT_EQ(1, CountLines(log, "GameObject is already being activated or deactivated."));
    // The flag that Activate set before its refused walk stays set.
    EXPECT_TRUE(target->IsSelfActive());
    EXPECT_FALSE(target->IsActiveInHierarchy());

    // Wake-ups run after the walk: deactivating from there is an ordinary walk.
    target->SetSelfActiveInternal(false);
    probe->onAwake = [&] { target->SetActive(false); };
    Calls().clear();
    // The own flag was cleared above because the refused call had left it set on an inactive
    // object. With both in step again, this call starts a real activation.
    target->SetActive(true);
    EXPECT_EQ(1, CountLines(log, "GameObject is already being activated or deactivated."));
    EXPECT_EQ((std::vector<std::string>{"target.Awake(8)", "target.Deactivate(0)"}), Calls());
    EXPECT_FALSE(target->IsActiveInHierarchy());
}

TEST_F(ActivationTest, ActiveListsFollowActivityAndTags)
{
    GameObjectManager& manager = GetGameObjectManager();
    GameObject* first = Node(nullptr, "First", false);
    GameObject* second = Node(nullptr, "Second", false);
    GameObject* tagged = Node(nullptr, "Tagged", false);
    tagged->SetTag(6);
    auto inList = [](GameObjectManager::Node& list, GameObject* gameObject)
    {
        std::vector<GameObject*> objects = ListOf(list);
        return std::find(objects.begin(), objects.end(), gameObject) != objects.end();
    };
    // A tag alone puts an inactive object in no list; it joins one when it is activated.
    EXPECT_FALSE(inList(manager.GetTaggedList(), tagged));

    second->Activate();
    first->Activate();
    tagged->Activate();
    std::vector<GameObject*> untagged = ListOf(manager.GetUntaggedList());
    ASSERT_GE(untagged.size(), 2u);
    // Objects join at the end in the order of activation, not of creation: Second was activated
    // before First. Only the tail is compared, so other objects in the list do not matter.
    EXPECT_EQ(second, untagged[untagged.size() - 2]);
    EXPECT_EQ(first, untagged.back());
    EXPECT_EQ(tagged, ListOf(manager.GetTaggedList()).back());

    // A tag change moves an active object between the lists.
    first->SetTag(6);
    EXPECT_EQ(first, ListOf(manager.GetTaggedList()).back());
    EXPECT_FALSE(inList(manager.GetUntaggedList(), first));
    // Tag 0 counts as untagged, so the object leaves the tagged list and is appended to the other
    // one again.
    first->SetTag(0);
    EXPECT_EQ(first, ListOf(manager.GetUntaggedList()).back());

    first->Deactivate();
    tagged->Deactivate();
    EXPECT_FALSE(inList(manager.GetUntaggedList(), first));
    EXPECT_FALSE(inList(manager.GetTaggedList(), tagged));
    // Deactivation unlinks the node itself, so the object is in neither list and can be linked
    // afresh later.
    EXPECT_FALSE(first->GetActiveListNode().IsLinked());
}

TEST_F(ActivationTest, ReparentingMovesASubtreeInOrOutOfTheActiveHierarchy)
{
    GameObject* active = Node(nullptr, "Active", true);
    GameObject* inactive = Node(nullptr, "Inactive", false);
    GameObject* mover = Node(active->GetTransform(), "Mover", true);
    GameObject* below = Node(mover->GetTransform(), "Below", true);
    // The probe sits one level below the object that is moved, so the log shows that the change
    // reaches the subtree and not just Mover.
    Probe(below, "below");
    ASSERT_TRUE(below->IsActiveInHierarchy());

    Calls().clear();
    // Own flags are left alone here. Mover and Below stay self-active, and only the new parent
    // decides that they are inactive.
    ASSERT_TRUE(mover->GetTransform()->SetParent(inactive->GetTransform()));
    EXPECT_FALSE(below->IsActiveInHierarchy());
    EXPECT_EQ((std::vector<std::string>{"below.Deactivate(0)"}), Calls());
    EXPECT_FALSE(below->GetActiveListNode().IsLinked());

    Calls().clear();
    // Moving back under an active parent is logged as Awake(8), just like a call to Activate.
    ASSERT_TRUE(mover->GetTransform()->SetParent(active->GetTransform()));
    EXPECT_TRUE(below->IsActiveInHierarchy());
    EXPECT_EQ((std::vector<std::string>{"below.Awake(8)"}), Calls());
    EXPECT_TRUE(below->GetActiveListNode().IsLinked());
}

TEST_F(ActivationTest, AComponentWokenByAReparentMayDestroyItsObject)
{
    GameObject* active = Node(nullptr, "Active", true);
    GameObject* inactive = Node(nullptr, "Inactive", false);
    GameObject* mover = Node(inactive->GetTransform(), "Mover", true);
    GameObject* below = Node(mover->GetTransform(), "Below", true);
    // The ids are noted while the objects live, because both pointers dangle once SetParent has
    // returned.
    const int moverID = mover->GetInstanceID();
    const int belowID = below->GetInstanceID();
    // As a script would from its wake-up, while the transform is still being notified.
    Probe(mover, "mover")->onAwake = [&] { DestroyObjectChecked(mover); };

    // The move itself succeeded, so the result is true even though the moved transform is gone by
    // the time the call returns. SetParent must therefore not touch that transform after the
    // wake-up without checking that it survived.
    EXPECT_TRUE(mover->GetTransform()->SetParent(active->GetTransform()));
    EXPECT_FALSE(Alive(moverID));
    EXPECT_FALSE(Alive(belowID));
    // Neither parent may keep a link to the freed transform: the old one lost it through the move,
    // the new one through the destruction.
    EXPECT_EQ(0, active->GetTransform()->GetChildCount());
    EXPECT_EQ(0, inactive->GetTransform()->GetChildCount());
}

TEST_F(ActivationTest, TheMaskStaysZeroWhileBeingDestroyed)
{
    // A table with one handler, in place of the fixture's empty one.
    CleanupMessageDispatchTable();
    // The handler has to be in the table before it is frozen, hence the full sequence of emptying,
    // setting up the identifiers, registering and freezing.
    GameObject::InitializeMessageIdentifiers();
    GameObject::RegisterMessageCallback(kClassIDTestReceiver, kOnTransformChanged, &RecordMessage, 0);
    FreezeMessages();
    GameObject* gameObject = Node(nullptr, "Doomed", true);
    Add<TestReceiver>(gameObject, kClassIDTestReceiver);
    // A mask that is not zero beforehand proves that the handler counts, so the zeros below come
    // from the destruction mark.
    ASSERT_NE(0u, gameObject->GetSupportedMessages());

    gameObject->WillDestroyGameObject();
    gameObject->UpdateMessageMask();
    EXPECT_EQ(0u, gameObject->GetSupportedMessages());
    // A further receiver would normally set its bit in the mask; on a doomed object even that
    // leaves it at zero.
    Add<TestReceiver>(gameObject, kClassIDTestReceiver);
    EXPECT_EQ(0u, gameObject->GetSupportedMessages());
}

TEST_F(ActivationTest, TheAwakeQueueWakesKindsInTheirOrder)
{
    struct Case
    {
        int classID;
        int bucket;
    };
    // Related classes share a bucket, such as the 2D and 3D rigid bodies in 2. Script behaviours
    // have the highest number here, 7, and are woken after the probe below.
    const Case cases[] = {
        {kClassIDAnimator, 5},    {kClassIDMonoBehaviour, 7}, {kClassIDTerrainData, 6},
        {kClassIDRigidbody2D, 2}, {kClassIDRigidbody, 2},     {kClassIDGameObject, 4},
        {kClassIDCanvas, 3},      {kClassIDTransform, 4},     {kClassIDTestReceiver, 4},
        {kClassIDTagManager, 0},  {kClassIDTestAsset, 1},     {kClassIDTexture2D, 1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.bucket, ObjectAwakeQueue::BucketOf(test.classID)) << test.classID;

    // Script behaviours by execution order, then by instance id from the highest; the rest as
    // added. Run-time ids count down, so the older of two behaviours has the higher id.
    GameObject* gameObject = Node(nullptr, "Host", true);
    MonoBehaviour* early = AddStandIn<MonoBehaviour>(gameObject);
    MonoBehaviour* older = AddStandIn<MonoBehaviour>(gameObject);
    MonoBehaviour* newer = AddStandIn<MonoBehaviour>(gameObject);
    MonoBehaviour* gone = AddStandIn<MonoBehaviour>(gameObject);
    early->scriptClass = "early";
    older->scriptClass = "older";
    newer->scriptClass = "newer";
    LifecycleProbe* probe = Probe(gameObject, "probe");
    static int s_EarlyID;
    // The query is a lambda without captures, so the id has to reach it through a static.
    s_EarlyID = early->GetInstanceID();
    ScriptObjectQueries queries = {};
    queries.getScriptExecutionOrder = [](int instanceID) { return instanceID == s_EarlyID ? -100 : 0; };
    SetScriptObjectQueries(&queries);

    ObjectAwakeQueue queue(kMemTempAlloc);
    // The order of adding differs from the expected order on purpose. Early comes first among the
    // scripts with -100 against 0; Older and Newer tie at 0, and Older wins with its higher id.
    queue.Add(newer);
    queue.Add(gone);
    queue.Add(probe);
    queue.Add(older);
    queue.Add(early);
    // The behaviour is deleted while it is still queued. Its record must wake nothing and must not
    // stop the others, and it still counts in the bucket size at the end: newer, gone, older and
    // early make 4.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(gone));
    DeleteObject(gone);
    Calls().clear();
    queue.AwakeInScriptOrder(kLoadModeActivated);
    EXPECT_EQ(
        (std::vector<std::string>{"probe.Awake(8)", "early.Awake(8)", "older.Awake(8)", "newer.Awake(8)"}),
        Calls());
    // The walk leaves the records to the queue's owner.
    EXPECT_EQ(4u, queue.GetBucketSize(ObjectAwakeQueue::kScriptBucket));
}
} // namespace
