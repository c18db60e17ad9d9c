/*
 * Checks when a behaviour enters and leaves the frame managers, how its enabled byte is
 * serialized, and in which order a pass calls the behaviours. Tests drive the managers by calling
 * Update directly and compare the log with the exact expected sequence. TakeLog empties the log,
 * so an expectation covers just the passes since the previous take. Hooks make changes inside a
 * running pass, and since they fire once, the pass after it shows the settled state.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/objects/behaviour/BehaviourTestSupport.h"

using namespace behaviour_test;
using Velto::GameObject;
using Strings = std::vector<std::string>;

namespace
{
class BehaviourStateTest : public BehaviourTest
{
};

TEST_F(BehaviourStateTest, EnabledBehaviourJoinsWhenItsGameObjectIsActive)
{
    GameObject* active = NewGameObject("Active", true);
    TestBehaviour* behaviour = AddBehaviour(active, "A");
    EXPECT_TRUE(behaviour->IsAddedToManager());
    EXPECT_EQ(1, behaviour->addCount);
    EXPECT_TRUE(behaviour->updateNode.IsInList());

    // Enabling an enabled behaviour, or waking it again, changes nothing.
    behaviour->SetEnabled(true);
    behaviour->OnLoaded(kLoadModeActivated);
    EXPECT_EQ(1, behaviour->addCount);

    // Disabling does two things: it clears the flag and takes the behaviour out of the managers.
    // The counters are running totals, so later checks build on this one removal.
    behaviour->SetEnabled(false);
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_EQ(1, behaviour->removeCount);
    EXPECT_FALSE(behaviour->updateNode.IsInList());

    // Deactivation of a behaviour that is not added does nothing.
    behaviour->Deactivate(0);
    EXPECT_EQ(1, behaviour->removeCount);

    behaviour->SetEnabled(true);
    EXPECT_EQ(2, behaviour->addCount);
    // Unlike SetEnabled(false), Deactivate takes the behaviour out but leaves the enabled flag
    // set, which is what lets a later activation bring it back.
    behaviour->Deactivate(0);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(2, behaviour->removeCount);
}

TEST_F(BehaviourStateTest, InactiveGameObjectOnlyStoresTheFlag)
{
    GameObject* inactive = NewGameObject("Inactive", false);
    TestBehaviour* behaviour = AddBehaviour(inactive, "A");
    EXPECT_FALSE(behaviour->IsAddedToManager());

    // Neither call may reach AddToManager or RemoveFromManager while the object is inactive, so
    // both counters stay at 0.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_EQ(0, behaviour->addCount);
    EXPECT_EQ(0, behaviour->removeCount);

    // Activation wakes it, which adds it.
    AddTransform(inactive);
    inactive->SetActive(true);
    EXPECT_TRUE(behaviour->IsAddedToManager());
    EXPECT_EQ(1, behaviour->addCount);

    // Deactivation takes it out and keeps it enabled; activating again brings it back.
    inactive->SetActive(false);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->updateNode.IsInList());
    inactive->SetActive(true);
    EXPECT_EQ(2, behaviour->addCount);
    EXPECT_EQ(1, behaviour->removeCount);

    // Without a game object it counts as inactive.
    TestBehaviour* detached = Loose(NewComponent<TestBehaviour>(kClassIDTestBehaviour));
    // Toggling and waking are both tried, as either could otherwise add it.
    detached->SetEnabled(false);
    detached->SetEnabled(true);
    detached->OnLoaded(kLoadModeActivated);
    EXPECT_EQ(0, detached->addCount);
}

// The flag changes before the derived operation runs, so a re-entrant update is a no-op.
TEST_F(BehaviourStateTest, ReentrantStateUpdateSeesTheNewFlag)
{
    GameObject* active = NewGameObject("Active", true);
    TestBehaviour* behaviour = AddBehaviour(active, "A");
    behaviour->SetEnabled(false);
    bool addedDuringAdd = false;
    // The hook runs at the end of AddToManager, while the outer state update is still in progress.
    behaviour->onAdd = [&]
    {
        addedDuringAdd = behaviour->IsAddedToManager();
        behaviour->UpdateManagerState(true);
    };
    behaviour->SetEnabled(true);
    EXPECT_TRUE(addedDuringAdd);
    // One add from AddBehaviour and one from SetEnabled(true). If the flag changed only after
    // AddToManager, the nested update would add again and the count would be 3.
    EXPECT_EQ(2, behaviour->addCount);
    EXPECT_EQ(1, behaviour->removeCount);
}

TEST_F(BehaviourStateTest, EnabledByteTransfersAlignedAfterTheComponent)
{
    GameObject* active = NewGameObject("Active", true);
    TestBehaviour* behaviour = AddBehaviour(active, "A");
    // A second component on the same object serves as a yardstick: its size gives the offset at
    // which the behaviour's own data starts.
    objects_test::TestReceiver* plain =
        Add<objects_test::TestReceiver>(active, objects_test::kClassIDTestReceiver);

    DynamicArray<uint8_t> componentBytes;
    WriteObjectToBuffer(*plain, componentBytes);
    DynamicArray<uint8_t> bytes;
    WriteObjectToBuffer(*behaviour, bytes);
    // The flag takes one byte plus three of padding. With an 8-byte component part the total is
    // 12, the flag is at index 8 and padding starts at 9. An assertion, because the indexing below
    // relies on this size.
    ASSERT_EQ(componentBytes.Size() + 4, bytes.Size());
    EXPECT_EQ(1, bytes[componentBytes.Size()]);
    EXPECT_EQ(0, bytes[componentBytes.Size() + 1]);

    behaviour->SetEnabled(false);
    DynamicArray<uint8_t> disabled;
    WriteObjectToBuffer(*behaviour, disabled);
    EXPECT_EQ(0, disabled[componentBytes.Size()]);

    // Reading stores the byte only; the manager state follows at the next wake-up.
    TestBehaviour* copy = Loose(NewComponent<TestBehaviour>(kClassIDTestBehaviour));
    // The copy starts out enabled, so reading the disabled bytes first proves that the flag really
    // comes from the buffer.
    ReadObjectFromBuffer(*copy, disabled);
    EXPECT_FALSE(copy->GetEnabled());
    ReadObjectFromBuffer(*copy, bytes);
    EXPECT_TRUE(copy->GetEnabled());
    EXPECT_FALSE(copy->IsAddedToManager());

    TypeTree tree;
    GenerateTypeTree(*behaviour, tree);
    EXPECT_EQ("Behaviour", tree.m_Type);
    // Must stop the test on failure, since front() and back() need a non-empty list.
    ASSERT_EQ(2u, tree.m_Children.size());
    EXPECT_EQ("m_GameObject", tree.m_Children.front().m_Name);
    const TypeTreeNode& enabled = tree.m_Children.back();
    EXPECT_EQ("m_Enabled", enabled.m_Name);
    EXPECT_EQ("UInt8", enabled.m_Type);
    EXPECT_EQ(1, enabled.m_ByteSize);
    // Comparing the masked value with the whole mask requires both bits; other bits may be set
    // too.
    EXPECT_EQ(0x101, enabled.m_MetaFlag & 0x101);
    EXPECT_NE(0, enabled.m_MetaFlag & kAlignBytesFlag);
}

class BehaviourManagerTest : public BehaviourTest
{
protected:
    // Active, so behaviours added to it join the managers at once.
    GameObject* Scene() { return NewGameObject("Scene", true); }
};

TEST_F(BehaviourManagerTest, RunsByExecutionOrderThenQueueingOrder)
{
    GameObject* scene = Scene();
    // Added out of order on purpose: -1 and -100 come after the zeros, yet must run before them. A
    // and B share order 0, so only the queueing order separates them.
    AddBehaviour(scene, "A", 0);
    AddBehaviour(scene, "B", 0);
    AddBehaviour(scene, "BuiltIn", -1);
    AddBehaviour(scene, "Early", -100);
    AddBehaviour(scene, "Late", 7);

    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"Early.Update", "BuiltIn.Update", "A.Update", "B.Update", "Late.Update"}), TakeLog());
    GetFixedBehaviourManager().Update();
    EXPECT_EQ((Strings{"Early.FixedUpdate", "BuiltIn.FixedUpdate", "A.FixedUpdate", "B.FixedUpdate",
                       "Late.FixedUpdate"}),
              TakeLog());
    GetLateBehaviourManager().Update();
    EXPECT_EQ(5u, TakeLog().size());
    // Five behaviours but four distinct orders: -100, -1, 0 and 7.
    EXPECT_EQ(4, GetBehaviourManager().GetExecutionOrderCount());

    // Nothing joins the fourth list: its pass does nothing.
    GetUpdateManager().Update();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(0, GetUpdateManager().GetExecutionOrderCount());
}

TEST_F(BehaviourManagerTest, BehaviourQueuedDuringAPassRunsFromTheNextPass)
{
    GameObject* scene = Scene();
    TestBehaviour* a = AddBehaviour(scene, "A", 0);
    TestBehaviour* sameKey = AddBehaviour(scene, "Same", 0);
    TestBehaviour* newKey = AddBehaviour(scene, "NewKey", 5);
    TestBehaviour* earlierKey = AddBehaviour(scene, "Earlier", -50);
    sameKey->SetEnabled(false);
    newKey->SetEnabled(false);
    earlierKey->SetEnabled(false);
    // Covers three positions relative to the running order 0: the same order, a later one and one
    // already passed. The later one matters most, as the pass has yet to get there and must still
    // leave it out.
    a->onUpdate = [&]
    {
        sameKey->SetEnabled(true);
        newKey->SetEnabled(true);
        earlierKey->SetEnabled(true);
    };
    // NewKey's order is first used during the pass: its active list is still empty then.
    newKey->executionOrder = 6;

    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update"}), TakeLog());
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"Earlier.Update", "A.Update", "Same.Update", "NewKey.Update"}), TakeLog());
}

TEST_F(BehaviourManagerTest, RemovalAndRequeueInsideAPass)
{
    GameObject* scene = Scene();
    TestBehaviour* a = AddBehaviour(scene, "A");
    TestBehaviour* b = AddBehaviour(scene, "B");
    TestBehaviour* c = AddBehaviour(scene, "C");
    // One pass first, so the steps below act on behaviours that have already run, not on freshly
    // queued ones.
    GetBehaviourManager().Update();
    TakeLog();

    // Disabled before its turn: not called.
    a->onUpdate = [&] { b->SetEnabled(false); };
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update", "C.Update"}), TakeLog());
    // Enabling queues B anew, so it loses its old place and now follows C.
    b->SetEnabled(true);
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update", "C.Update", "B.Update"}), TakeLog());

    // Disabled and enabled again before its turn: pending, so it runs next frame after the rest.
    a->onUpdate = [&]
    {
        c->SetEnabled(false);
        c->SetEnabled(true);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update", "B.Update"}), TakeLog());
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update", "B.Update", "C.Update"}), TakeLog());

    // Disabled after its turn: it leaves the active list.
    b->onUpdate = [&] { a->SetEnabled(false); };
    GetBehaviourManager().Update();
    // A had already run when B disabled it, so this pass still lists it; the next one shows that
    // it is gone.
    EXPECT_EQ((Strings{"A.Update", "B.Update", "C.Update"}), TakeLog());
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"B.Update", "C.Update"}), TakeLog());

    // A behaviour may take itself out during its own call.
    c->onUpdate = [&] { c->SetEnabled(false); };
    // Two passes share one log here: the first gives B and C, the second only B.
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"B.Update", "C.Update", "B.Update"}), TakeLog());
}

// Enough behaviours come and go, inside and outside passes, that the arrays close up over the
// holes they leave: the rest keep their order, and those queued meanwhile follow them.
TEST_F(BehaviourManagerTest, ManyLeavingKeepTheOrderOfTheRest)
{
    GameObject* scene = Scene();
    std::vector<TestBehaviour*> all;
    // All have order 0, and the index in the vector matches the number in the label, so plain
    // numbers can describe the expected log.
    for (int i = 0; i < 100; ++i)
        all.push_back(AddBehaviour(scene, ("B" + std::to_string(i)).c_str()));
    // Groups are joined in the order given: {left, {0}} means all of left, then B0.
    auto labels = [](std::initializer_list<std::vector<int>> groups)
    {
        Strings expected;
        for (const std::vector<int>& group : groups)
            for (int i : group)
                expected.push_back("B" + std::to_string(i) + ".Update");
        return expected;
    };
    // The last value is included: range(1, 97, 4) gives 1, 5, 9 and so on up to 97. Without a skip
    // function nothing is left out.
    auto range = [](int first, int last, int step, std::function<bool(int)> skip = nullptr)
    {
        std::vector<int> values;
        for (int i = first; i <= last; i += step)
            if (!skip || !skip(i))
                values.push_back(i);
        return values;
    };

    GetBehaviourManager().Update();
    EXPECT_EQ(labels({range(0, 99, 1)}), TakeLog());

    // Half leave between passes.
    for (int i = 0; i < 100; i += 2)
        all[size_t(i)]->SetEnabled(false);
    // The 50 odd ones remain, in their original order.
    GetBehaviourManager().Update();
    EXPECT_EQ(labels({range(1, 99, 2)}), TakeLog());

    // During the first call a quarter leave before their turn, one is destroyed and one is queued.
    all[1]->onUpdate = [&]
    {
        // Takes out 3, 7, up to 99, which all come after B1 and so have not been called yet.
        for (int i = 3; i < 100; i += 4)
            all[size_t(i)]->SetEnabled(false);
        // The component is detached from its game object before it is deleted. all[5] dangles from
        // here on; the later loops touch even indexes only.
        scene->RemoveComponentAtIndex(scene->GetComponentIndex(all[5]));
        DeleteObject(all[5]);
        all[0]->SetEnabled(true);
    };
    GetBehaviourManager().Update();
    // Leaves 1, 9, 13 up to 97, 24 behaviours in all. B0 was queued during the pass, so it is
    // missing here and comes last in the next one.
    const std::vector<int> left = range(1, 97, 4, [](int i) { return i == 5; });
    EXPECT_EQ(labels({left}), TakeLog());
    GetBehaviourManager().Update();
    EXPECT_EQ(labels({left, {0}}), TakeLog());

    // Most of those queued between passes leave again before the next one.
    for (int i = 2; i < 100; i += 2)
        all[size_t(i)]->SetEnabled(true);
    // Of the 49 just queued, the 33 not divisible by 6 leave before they ever run. The 16 from 6
    // to 96 stay and follow B0, which joined earlier.
    for (int i = 2; i < 100; i += 2)
        if (i % 6 != 0)
            all[size_t(i)]->SetEnabled(false);
    GetBehaviourManager().Update();
    EXPECT_EQ(labels({left, {0}, range(6, 96, 6)}), TakeLog());
}

TEST_F(BehaviourManagerTest, DestroyedManagersCutTheirNodesLoose)
{
    GameObject* scene = Scene();
    TestBehaviour* active = AddBehaviour(scene, "A");
    // This pass puts A's update node in the active list, while B, added afterwards, is still
    // pending. Destroying the managers has to release nodes in both states.
    GetBehaviourManager().Update();
    TakeLog();
    TestBehaviour* pending = AddBehaviour(scene, "B");
    // Preconditions: without them the checks after the cleanup could pass on nodes that had never
    // been linked.
    ASSERT_TRUE(active->updateNode.IsInList());
    ASSERT_TRUE(pending->fixedNode.IsInList());

    Behaviour::CleanupClass();
    EXPECT_FALSE(BehaviourManagersExist());
    EXPECT_FALSE(active->updateNode.IsInList());
    EXPECT_FALSE(pending->lateNode.IsInList());
    EXPECT_FALSE(pending->fixedNode.IsInList());

    // Fresh managers start empty; leaving them again is harmless.
    Behaviour::InitializeClass();
    // Passes nodes that were already cut loose to the new managers' RemoveBehaviour, which has to
    // accept them.
    active->SetEnabled(false);
    GetBehaviourManager().Update();
    // B is not carried over either: the new managers know only what is queued with them.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(BehaviourManagerTest, BehaviourDestroyedWhileQueuedLeavesTheList)
{
    GameObject* scene = Scene();
    AddBehaviour(scene, "A");
    TestBehaviour* b = AddBehaviour(scene, "B");
    AddBehaviour(scene, "C");
    // No pass has run yet, so B is destroyed while still pending, whereas the test with many
    // behaviours destroys one that is already active. A node left linked would make the next pass
    // call into a deleted object.
    const int index = scene->GetComponentIndex(b);
    scene->RemoveComponentAtIndex(index);
    DeleteObject(b);
    GetBehaviourManager().Update();
    EXPECT_EQ((Strings{"A.Update", "C.Update"}), TakeLog());
}
} // namespace
