/*
 * Checks that scheduling an object's destruction queues a call on the DelayedCallManager, and that
 * the call runs only in the right pass and at the right time. The fixture puts a new manager into
 * its global slot before each test and deletes it afterwards. No frame loop runs here: a test
 * schedules, calls Update with one run mode by hand, then looks at the queue and at whether an
 * instance ID still finds an object.
 */
#include <gtest/gtest.h>

#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/CloneObject.h"
#include "tests/serialize/clone/CloneTestSupport.h"

using namespace clone_test;

class DelayedDestructionTest : public CloneTest
{
protected:
    void SetUp() override
    {
        CloneTest::SetUp();
        m_Manager = static_cast<DelayedCallManager*>(Object::CreateByClassID(kClassIDDelayedCallManager));
        ASSERT_NE(nullptr, m_Manager);
        SetGameManagerByIndex(kDelayedCallManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        // Its destructor clears the slot.
        DeleteObject(m_Manager);
        CloneTest::TearDown();
    }

    // Takes the ID, not the pointer, because a pointer to a destroyed object must not be used.
    static bool Alive(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    DelayedCallManager* m_Manager = nullptr;
};

TEST_F(DelayedDestructionTest, ADelayOfZeroDestroysAtTheNextFixedOrUpdatePass)
{
    Velto::GameObject* root = Node(nullptr, "Root");
    Velto::GameObject* child = Node(root->GetTransform(), "Child");
    CloneAsset* asset = NewAsset("Asset");
    // The IDs are read now, since the objects are gone by the time they are checked.
    const int rootID = root->GetInstanceID();
    const int childID = child->GetInstanceID();
    const int assetID = asset->GetInstanceID();

    ScheduleObjectDestruction(root, 0.0F);
    ScheduleObjectDestruction(asset, 0.0F);
    // Two calls for three objects: the child gets none of its own and goes with its root.
    ASSERT_EQ(2U, m_Manager->GetCallQueue().size());
    EXPECT_EQ(kRunFixedFrameRate | kRunDynamicFrameRate, m_Manager->GetCallQueue().begin()->mode);
    EXPECT_FALSE(m_Manager->GetCallQueue().begin()->repeat);

    // Not the start-up pass.
    m_Manager->Update(kRunStartupFrame);
    EXPECT_TRUE(Alive(rootID));
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(childID));
    EXPECT_FALSE(Alive(assetID));
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
}

TEST_F(DelayedDestructionTest, AnObjectDestroyedEarlierDropsTheCall)
{
    CloneAsset* asset = NewAsset("Asset");
    CloneAsset* other = NewAsset("Other");
    ScheduleObjectDestruction(asset, 0.0F);
    // A null object is queued too, so the count below is 2.
    ScheduleObjectDestruction(nullptr, 0.0F);
    ASSERT_EQ(2U, m_Manager->GetCallQueue().size());
    DestroyObjectChecked(asset);

    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(m_Manager->GetCallQueue().empty());
    EXPECT_TRUE(Alive(other->GetInstanceID()));
}

TEST_F(DelayedDestructionTest, ALaterDelayWaitsForItsTime)
{
    CloneAsset* asset = NewAsset("Asset");
    ScheduleObjectDestruction(asset, 5.0F);
    // The test clock stands at 0.
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(Alive(asset->GetInstanceID()));
    ASSERT_EQ(1U, m_Manager->GetCallQueue().size());
    // The queued call holds the instance ID of its object.
    EXPECT_EQ(asset->GetInstanceID(), m_Manager->GetCallQueue().begin()->target);
}
