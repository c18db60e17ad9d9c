// The two-way split of tree instances: when it splits and along which axis, trees on the plane,
// tree boxes, and inserts into leaves up to twice the leaf limit.
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "Runtime/terrain/TreeSpatialTree.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// Tree positions are fractions of the terrain size, so x 0.5, z 0.5 stands at 10 + 0.5 x 500 = 260
// and -5 + 0.5 x 500 = 245. The origin is not zero, so a result that left out the offset would
// miss the expected numbers below.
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
        // Centre 1 and half height 1 put the box from y 0 to y 2. It is written after the refresh,
        // into the record that GetPrototypeData() then holds for the prototype.
        trees.GetPrototypeData()[0]->bounds = AABB(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.5F));
    }
    // Appends to the database list only; a spatial tree that is already built learns of the new
    // tree through Insert().
    void Add(float x, float z, float width = 1.0F, float height = 1.0F)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0F, z);
        tree.widthScale = width;
        tree.heightScale = height;
        trees.instances.push_back(tree);
    }
    // The source points at this forest's database, so it must not outlive the forest. The one cell
    // belongs to the one prototype.
    TreeBillboardSource Source() const
    {
        TreeBillboardSource source;
        source.database = &trees;
        source.terrainPosition = kTerrainPosition;
        source.terrainSize = kTerrainSize;
        source.cells.push_back(Vector2f(0.25F, 0.125F));
        return source;
    }
    std::unique_ptr<TreeSpatialNode> Root()
    {
        return TreeSpatialNode::CreateRoot(trees, kTerrainPosition, kTerrainSize);
    }
    // Takes no tree argument: it places the instance added last, so each Add() is followed by its
    // own Insert() before the next one.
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
    // The first two rows sit on either side of the limit: 501 trees split and 500 stay together.
    // 600 trees on one spot exceed the limit but have no spread to divide. The normal is read only
    // for the rows that split.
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
            // Dividing by count - 1 makes t run from 0 to exactly 1, so the trees span the whole
            // terrain.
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
        // One split is enough here: 501 evenly spread trees fall into halves of about 250, each
        // below the limit.
        ASSERT_TRUE(root->GetPositive()->IsLeaf());
        ASSERT_TRUE(root->GetNegative()->IsLeaf());
        // An inner node keeps no instances itself, so the two children together must account for
        // every tree.
        EXPECT_EQ(size_t(c.count),
                  root->GetPositive()->instances.size() + root->GetNegative()->instances.size());
    }
}

TEST(TreeSpatialTreeTest, TreesOnTheSplitPlaneGoNegative)
{
    Forest forest;
    for (int i = 0; i <= 500; ++i)
        forest.Add(float(i) / 500.0F, 0.5F); // tree 250 stands on the middle
    std::unique_ptr<TreeSpatialNode> root = forest.Root();
    ASSERT_FALSE(root->IsLeaf());
    // Trees 0 to 250 are at or below the middle, which makes 251, and the remaining 250 go to the
    // positive side. The last entry being 250 also shows that a leaf keeps list order.
    const std::vector<int>& negative = root->GetNegative()->instances;
    EXPECT_EQ(251U, negative.size());
    EXPECT_EQ(250, negative.back());

    // The list held 501 trees, so this one gets index 501. The plane faces along x, so its
    // different z does not matter and x 0.5 is again on the plane.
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
    // The foot is at (260, 0, 245). Half sizes of 0.5 x 2 = 1 sideways and 1 x 3 = 3 upwards give
    // 259 to 261, 0 to 6 and 244 to 246.
    EXPECT_EQ(Vector3f(259.0F, 0.0F, 244.0F), root->bounds.GetMin());
    EXPECT_EQ(Vector3f(261.0F, 6.0F, 246.0F), root->bounds.GetMax());

    // An insert grows every node on its way down.
    forest.Add(0.6F, 0.5F);
    ASSERT_TRUE(forest.Insert(*root));
    // The new tree stands at 10 + 0.6 x 500 = 310 and reaches 0.5 further. It is only 2 high, so
    // the top stays at the 6 of the first tree.
    EXPECT_FLOAT_EQ(310.5F, root->bounds.GetMax().x);
    EXPECT_FLOAT_EQ(6.0F, root->bounds.GetMax().y);

    // Without instances there is no root at all, so the result has to be checked for null before
    // use.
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
    // Set by hand as if a batch had been ordered for region 3, so that the reset to -1 by the
    // insert can be seen.
    root->lastRegion = 3;
    forest.Add(0.25F, 0.75F);
    EXPECT_TRUE(forest.Insert(*root));
    EXPECT_EQ(1000U, root->instances.size());
    EXPECT_EQ(-1, root->lastRegion); // the batch order is redone
    // The 1000th tree filled the leaf to 2 x 500. The 1001st is refused and the leaf stays as it
    // was, although the forest's own list has already grown.
    forest.Add(0.25F, 0.75F);
    EXPECT_FALSE(forest.Insert(*root));
    EXPECT_EQ(1000U, root->instances.size());
}

namespace
{
// Reads the draw order back from the index buffer. Each quad has six indices and four vertices,
// and its first index is its first vertex, so a quad starting at index 4 is 4 / 4 = quad 1. The k
// + 5 test skips an incomplete tail and gives an empty order for an empty buffer.
std::vector<int> QuadOrder(const Mesh& mesh)
{
    DynamicArray<uint32_t> indices;
    mesh.GetIndices(indices, 0);
    std::vector<int> order;
    for (uint32_t k = 0; k + 5 < indices.Size(); k += 6)
        order.push_back(int(indices[k] / 4));
    return order;
}
} // namespace

TEST(TreeSpatialTreeTest, BillboardQuadsCarryTheirCellAndCorners)
{
    terrain_test::EnsureTerrainClasses();
    Forest forest;
    TreePrototypeData& record = *forest.trees.GetPrototypeData()[0];
    record.boundsHeight = 4.0F;
    record.topHeight = 3.0F;
    record.width = 2.0F;
    forest.Add(0.5F, 0.5F, 1.5F, 2.0F);
    forest.Add(0.1F, 0.5F);
    forest.trees.instances[0].color = ColorRGBAByte(255, 128, 0, 255);
    forest.trees.instances[0].lightmapColor = ColorRGBAByte(128, 255, 255, 255);
    Mesh* mesh = DynamicObjectCast<Mesh>(Object::CreateByClassID(kClassIDMesh));
    ASSERT_NE(nullptr, mesh);
    mesh->Reset();
    BuildBillboardMesh(forest.Source(), *mesh, {0, 1}, true);
    // Two trees of four vertices each. This is an ASSERT because the getters below copy into
    // arrays of exactly eight entries.
    ASSERT_EQ(8U, mesh->GetVertexCount());
    std::vector<Vector3f> positions(8);
    std::vector<Vector2f> uv0(8);
    std::vector<Vector2f> uv1(8);
    std::vector<ColorRGBAByte> colors(8);
    mesh->GetVertices(positions.data());
    mesh->GetUV(0, uv0.data());
    mesh->GetUV(1, uv1.data());
    mesh->GetColors32(colors.data());
    // S = 1.5 x max(4, 2) = 6, W = 3, bottom -2 x (4 - 3), top 2 x 3.
    const Vector2f first[4] = {Vector2f(0.25F, -3.0F), Vector2f(0.375F, -3.0F), Vector2f(0.25F, 3.0F),
                               Vector2f(0.375F, 3.0F)};
    const Vector2f second[4] = {Vector2f(-1.5F, -2.0F), Vector2f(1.5F, -2.0F), Vector2f(-1.5F, 6.0F),
                                Vector2f(1.5F, 6.0F)};
    for (size_t j = 0; j < 4; ++j)
    {
        // All four corners share the tree's foot as position; what tells them apart is in the two
        // UV sets. The first set holds the cell's edges, 0.25 and 0.25 + 0.125, with plus or minus
        // S / 2. The second holds plus or minus W / 2 with the bottom and top.
        EXPECT_EQ(Vector3f(260.0F, 0.0F, 245.0F), positions[j]) << j;
        EXPECT_EQ(first[j], uv0[j]) << j;
        EXPECT_EQ(second[j], uv1[j]) << j;
        // Tree colour times lightmap colour per channel: 255 x 128 / 255 = 128, 128 x 255 / 255 =
        // 128, and 0 stays 0.
        EXPECT_EQ(ColorRGBAByte(128, 128, 0, 255), colors[j]) << j;
    }
    EXPECT_EQ(std::vector<int>({0, 1}), QuadOrder(*mesh));
    DynamicArray<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    // The second quad uses vertices 4 to 7, as two triangles that share the edge from 5 to 6. Its
    // indices start at 6, after those of the first quad.
    const uint32_t pattern[6] = {4, 5, 6, 6, 5, 7};
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(pattern[k], indices[6 + k]) << k;
    // Trunk to top of the first tree: centre 2 above its foot, 4 either way.
    EXPECT_FLOAT_EQ(6.0F, mesh->GetLocalAABB().GetMax().y);
    EXPECT_FLOAT_EQ(-2.0F, mesh->GetLocalAABB().GetMin().y);
    // Half the width of 3 beyond the foot at 260; the second tree stands at x 60 and does not
    // reach this side.
    EXPECT_FLOAT_EQ(261.5F, mesh->GetLocalAABB().GetMax().x);
    DestroyObjectChecked(mesh);
}

TEST(TreeSpatialTreeTest, BatchesDrawBackToFrontForTheCameraRegion)
{
    terrain_test::EnsureTerrainClasses();
    Forest forest;
    forest.Add(0.5F, 0.5F);
    forest.Add(0.2F, 0.5F);
    forest.Add(0.8F, 0.5F);
    std::unique_ptr<TreeSpatialNode> leaf = forest.Root();
    ASSERT_TRUE(leaf->IsLeaf());
    struct Case
    {
        Vector3f camera;
        int region;
        std::vector<int> order;
    };
    // Regions number a 3 x 3 grid around the leaf's box: the column grows with x, and the row
    // grows as z falls. A camera beyond +x and level in z is column 2, row 1, so 1 x 3 + 2 = 5.
    // Beyond -x and +z is 0, beyond +x and -z is 8. The trees stand at x 260, 110 and 410.
    const Case cases[] = {
        {Vector3f(500.0F, 0.0F, 245.0F), 5, {1, 0, 2}}, // +x side: smallest x first
        {Vector3f(0.0F, 0.0F, 245.0F), 3, {2, 0, 1}},
        {Vector3f(260.0F, 50.0F, 245.0F), 4, {0, 1, 2}}, // above the box: list order
        {Vector3f(0.0F, 0.0F, 1000.0F), 0, {2, 0, 1}},
        {Vector3f(500.0F, 0.0F, -100.0F), 8, {1, 0, 2}},
    };
    for (const Case& c : cases)
    {
        // The leaf is kept between cases, so each new camera has to reorder the batch made for the
        // one before.
        std::vector<TreeSpatialNode*> batches;
        leaf->PrepareBatch(forest.Source(), c.camera, batches);
        ASSERT_EQ(1U, batches.size());
        EXPECT_EQ(c.region, leaf->region);
        EXPECT_EQ(c.region, leaf->lastRegion);
        EXPECT_EQ(1, leaf->batchState);
        ASSERT_NE(nullptr, leaf->batchMesh);
        EXPECT_EQ(c.order, QuadOrder(*leaf->batchMesh)) << "region " << c.region;
    }
    EXPECT_STREQ("tree billboard", leaf->batchMesh->GetName());
    EXPECT_EQ(4, leaf->batchMesh->GetHideFlags());
    // An insert drops the batch; the next prepare makes it again.
    forest.Add(0.4F, 0.5F);
    ASSERT_TRUE(forest.Insert(*leaf));
    EXPECT_EQ(nullptr, leaf->batchMesh);
    EXPECT_EQ(0, leaf->batchState);
    std::vector<TreeSpatialNode*> batches;
    leaf->PrepareBatch(forest.Source(), Vector3f(500.0F, 0.0F, 245.0F), batches);
    ASSERT_NE(nullptr, leaf->batchMesh);
    EXPECT_EQ(16U, leaf->batchMesh->GetVertexCount());
    // Tree 3 stands at x 210, between tree 1 at 110 and tree 0 at 260, so seen from +x it is drawn
    // second.
    EXPECT_EQ(std::vector<int>({1, 3, 0, 2}), QuadOrder(*leaf->batchMesh));
}
