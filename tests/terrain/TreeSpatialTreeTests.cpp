// The two-way split of tree instances: when it splits and along which axis, trees on the plane,
// tree boxes, and inserts into leaves up to twice the leaf limit.
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/terrain/TreeDatabase.h"
#include "Runtime/terrain/TreeSpatialTree.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
const Vector3f kTerrainPosition(10.0F, 0.0F, -5.0F);
const Vector3f kTerrainSize(500.0F, 100.0F, 500.0F);

// One prototype whose record is a 1 x 2 x 1 box standing on the tree's position.
struct Forest
{
    Forest() : trees(nullptr, nullptr)
    {
        LogListenerCapture quiet; // the prefab-less prototype logs its error here
        trees.prototypes.resize(1);
        trees.RefreshPrototypes();
        trees.GetPrototypeData()[0]->bounds = AABB(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.5F));
    }
    void Add(float x, float z, float width = 1.0F, float height = 1.0F)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0F, z);
        tree.widthScale = width;
        tree.heightScale = height;
        trees.instances.push_back(tree);
    }
    std::unique_ptr<TreeSpatialNode> Root() { return TreeSpatialNode::CreateRoot(trees, kTerrainPosition, kTerrainSize); }
    bool Insert(TreeSpatialNode& root) { return root.Insert(kTerrainPosition, kTerrainSize); }
    TreeDatabase trees;
};
} // namespace

TEST(TreeSpatialTreeTest, SplitsOnlyLargeSpreadGroups)
{
    enum Layout
    {
        kAlongX,
        kOneSpot,
        kDiagonal
    };
    struct Case
    {
        int count;
        Layout layout;
        bool splits;
        Vector3f normal;
    };
    const Case cases[] = {
        {501, kAlongX, true, Vector3f(1.0F, 0.0F, 0.0F)},
        {500, kAlongX, false, Vector3f()},
        {600, kOneSpot, false, Vector3f()},
        {501, kDiagonal, true, Vector3f(0.0F, 0.0F, 1.0F)}, // equal extents split along z
    };
    for (const Case& c : cases)
    {
        Forest forest;
        for (int i = 0; i < c.count; ++i)
        {
            const float t = float(i) / float(c.count - 1);
            if (c.layout == kAlongX)
                forest.Add(t, 0.5F);
            else if (c.layout == kOneSpot)
                forest.Add(0.3F, 0.3F);
            else
                forest.Add(t, t);
        }
        std::unique_ptr<TreeSpatialNode> root = forest.Root();
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(!c.splits, root->IsLeaf()) << c.count << " layout " << c.layout;
        if (!c.splits)
        {
            EXPECT_EQ(size_t(c.count), root->instances.size());
            continue;
        }
        EXPECT_TRUE(root->instances.empty());
        EXPECT_EQ(c.normal, root->splitPlane.m_Normal);
        ASSERT_TRUE(root->GetPositive()->IsLeaf());
        ASSERT_TRUE(root->GetNegative()->IsLeaf());
        EXPECT_EQ(size_t(c.count), root->GetPositive()->instances.size() + root->GetNegative()->instances.size());
    }
}

TEST(TreeSpatialTreeTest, TreesOnTheSplitPlaneGoNegative)
{
    Forest forest;
    for (int i = 0; i <= 500; ++i)
        forest.Add(float(i) / 500.0F, 0.5F); // tree 250 stands on the middle
    std::unique_ptr<TreeSpatialNode> root = forest.Root();
    ASSERT_FALSE(root->IsLeaf());
    const std::vector<int>& negative = root->GetNegative()->instances;
    EXPECT_EQ(251U, negative.size());
    EXPECT_EQ(250, negative.back());

    forest.Add(0.5F, 0.9F);
    ASSERT_TRUE(forest.Insert(*root));
    EXPECT_EQ(501, root->GetNegative()->instances.back());
    EXPECT_EQ(250U, root->GetPositive()->instances.size());
}

TEST(TreeSpatialTreeTest, BoundsHoldEveryScaledTree)
{
    Forest forest;
    forest.Add(0.5F, 0.5F, 2.0F, 3.0F); // box (1, 3, 1) half sizes, centre 3 above the position
    std::unique_ptr<TreeSpatialNode> root = forest.Root();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(Vector3f(259.0F, 0.0F, 244.0F), root->bounds.GetMin());
    EXPECT_EQ(Vector3f(261.0F, 6.0F, 246.0F), root->bounds.GetMax());

    // An insert grows every node on its way down.
    forest.Add(0.6F, 0.5F);
    ASSERT_TRUE(forest.Insert(*root));
    EXPECT_FLOAT_EQ(310.5F, root->bounds.GetMax().x);
    EXPECT_FLOAT_EQ(6.0F, root->bounds.GetMax().y);

    Forest empty;
    EXPECT_EQ(nullptr, empty.Root());
}

TEST(TreeSpatialTreeTest, LeavesTakeInsertsUpToTwiceTheLimit)
{
    Forest forest;
    for (int i = 0; i < 999; ++i)
        forest.Add(0.25F, 0.75F); // one spot: never split
    std::unique_ptr<TreeSpatialNode> root = forest.Root();
    ASSERT_TRUE(root->IsLeaf());
    root->lastRegion = 3;
    forest.Add(0.25F, 0.75F);
    EXPECT_TRUE(forest.Insert(*root));
    EXPECT_EQ(1000U, root->instances.size());
    EXPECT_EQ(-1, root->lastRegion); // the batch order is redone
    forest.Add(0.25F, 0.75F);
    EXPECT_FALSE(forest.Insert(*root));
    EXPECT_EQ(1000U, root->instances.size());
}
