// A damaged file can make a child transform belong to an ancestor's game object: the walk from
// that game object down through its children comes back to it. Every walk over the hierarchy
// must end and visit each game object once.
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/objects/GameObjectUtility.h"
#include "tests/objects/hierarchy/HierarchyTestSupport.h"

using namespace objects_test;
using namespace hierarchy_test;
using Velto::Component;
using Velto::GameObject;

namespace
{
class CyclicHierarchyTest : public HierarchyTest
{
protected:
    // Root > Mid > Leaf, then Mid's transform is given to Root (listed there too, as the load
    // repair lists a component its game object forgot): Root's walk meets Root again below it.
    void SetUp() override
    {
        HierarchyTest::SetUp();
        root = Node(nullptr, "Root");
        mid = Node(root->GetTransform(), "Mid");
        leaf = Node(mid->GetTransform(), "Leaf");
        midTransform = mid->GetTransform();
        mid->RemoveComponentAtIndex(0);
        root->AddComponentQuiet(midTransform);
        ASSERT_EQ(root, midTransform->GetGameObject());
        ASSERT_EQ(midTransform, root->GetTransform()->GetChild(0));
    }

    GameObject* root = nullptr;
    GameObject* mid = nullptr;
    GameObject* leaf = nullptr;
    Transform* midTransform = nullptr;
};

TEST_F(CyclicHierarchyTest, CollectingComponentsInChildrenVisitsEachGameObjectOnce)
{
    DynamicArray<Component*> found;
    CollectComponentsInChildren(*root, true, kClassIDTransform, found);
    ASSERT_EQ(3u, found.Size());
    EXPECT_EQ(1, std::count(found.begin(), found.end(), root->GetTransform()));
    EXPECT_EQ(1, std::count(found.begin(), found.end(), midTransform));
    EXPECT_EQ(1, std::count(found.begin(), found.end(), leaf->GetTransform()));
}

TEST_F(CyclicHierarchyTest, SetActiveRecursivelyEnds)
{
    root->SetActiveRecursively(false);
    EXPECT_FALSE(root->IsSelfActive());
    EXPECT_FALSE(leaf->IsSelfActive());
    EXPECT_FALSE(leaf->IsActiveInHierarchy());
    root->SetActiveRecursively(true);
    EXPECT_TRUE(leaf->IsActiveInHierarchy());
}

TEST_F(CyclicHierarchyTest, DestroyingTheGameObjectFreesEverythingOnceAndLeavesNoLinkToIt)
{
    const int rootID = root->GetInstanceID();
    const int midTransformID = midTransform->GetInstanceID();
    const int leafID = leaf->GetInstanceID();
    const int leafTransformID = leaf->GetTransform()->GetInstanceID();
    DestroyObjectChecked(root, false);
    EXPECT_FALSE(Alive(rootID));
    EXPECT_FALSE(Alive(midTransformID));
    EXPECT_FALSE(Alive(leafID));
    EXPECT_FALSE(Alive(leafTransformID));
    // Mid lost its transform to Root and is left with none.
    EXPECT_EQ(nullptr, mid->GetTransform());
}
// A repaired game object can own a second transform that is no child of its first: destroying it
// takes that transform's subtree too, and leaves no survivor linked to a freed transform.
TEST_F(CyclicHierarchyTest, DestroyingAGameObjectTakesTheSubtreeOfEveryTransformItOwns)
{
    GameObject* other = Node(nullptr, "Other");
    Transform* otherTransform = other->GetTransform();
    other->RemoveComponentAtIndex(0);
    root->AddComponentQuiet(otherTransform);
    GameObject* below = Node(otherTransform, "Below");
    const int belowID = below->GetInstanceID();
    const int otherTransformID = otherTransform->GetInstanceID();

    DestroyObjectChecked(root, false);
    EXPECT_FALSE(Alive(otherTransformID));
    EXPECT_FALSE(Alive(belowID));
}
// A component that lists itself again with its game object does so among the repairs of a load,
// where the objects around it are not all repaired yet (a parent loop not cut, say): it is listed
// without being woken, since the load wakes it anyway.
TEST_F(CyclicHierarchyTest, AComponentListingItselfAgainIsNotWokenByTheRepair)
{
    LifecycleProbe* probe = Loose(NewComponent<LifecycleProbe>(kClassIDLifecycleProbe));
    probe->label = "probe";
    probe->SetGameObjectInternal(leaf);
    Calls().clear();
    probe->CheckConsistency();
    EXPECT_NE(-1, leaf->GetComponentIndex(probe));
    EXPECT_TRUE(Calls().empty()) << Calls().front();
}
} // namespace
