// The tree database without prefabs: validation, adding, removing, re-seating, and the sizes a
// prototype record takes from its mesh bounds.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/Heightmap.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// Runs TreeDatabase against a small ramp-shaped heightmap and a listener that records the change
// flags it is sent. The Trees fixture ties the three together, so a test can edit the instance
// list directly or through the database and then check both the list and the flags. Positions are
// fractions of the terrain size, from 0 to 1, in height as well.
class RecordingOwner : public TerrainChangeListener
{
public:
    void NotifyUsers(int flags) override { flags_.push_back(flags); }
    std::vector<int> flags_;
};

TreeInstance Tree(float x, float z, int index, float y = 0.0F)
{
    TreeInstance tree;
    tree.position = Vector3f(x, y, z);
    tree.index = index;
    return tree;
}

// Members are built in declaration order and destroyed in reverse, so the owner and the map
// outlive the database that was given their addresses.
struct Trees
{
    Trees() : database(&owner, &map)
    {
        map.SetResolution(33);
        map.SetSize(Vector3f(32.0F, 200.0F, 32.0F));
        // A ramp along x: normalized height x / 32 at sample x.
        std::vector<float> values(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[size_t(z) * 33 + size_t(x)] = float(x) / 32.0F;
        map.SetHeights(0, 0, 33, 33, values.data(), false);
        // Valid prototype indices are 0 to 2; no prefab is set on the entries.
        database.prototypes.resize(3);
        owner.flags_.clear();
    }
    RecordingOwner owner;
    Heightmap map;
    TreeDatabase database;
};
} // namespace

TEST(TreeDatabaseTest, ValidationClampsPositionsAndDropsUnknownPrototypes)
{
    Trees trees;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three trees survive, those with indices 0, 1 and 2, and each has a coordinate out of range
    // or NaN to repair.
    trees.database.instances = {Tree(-0.5F, 0.2F, 0),    Tree(0.1F, 0.1F, 7), Tree(1.7F, nan, 1),
                                Tree(0.2F, 0.2F, 9),     Tree(0.3F, 0.3F, 7), Tree(0.4F, 0.4F, -1),
                                Tree(0.5F, 0.5F, 2, nan)};
    LogListenerCapture log;
    trees.database.ValidateTrees();
    // Index 7 is used by two trees but reported once, and the messages run in rising index order,
    // not in list order.
    EXPECT_EQ((std::vector<std::string>{"Tree removed: invalid prototype index -1",
                                        "Tree removed: invalid prototype index 7",
                                        "Tree removed: invalid prototype index 9"}),
              log.messages());
    const std::vector<TreeInstance>& kept = trees.database.instances;
    ASSERT_EQ(3U, kept.size());
    EXPECT_EQ(0, kept[0].index);
    EXPECT_EQ(1, kept[1].index);
    EXPECT_EQ(2, kept[2].index);
    // Out-of-range values go to the nearer end, -0.5 to 0 and 1.7 to 1, while NaN becomes 0.
    EXPECT_EQ(0.0F, kept[0].position.x);
    EXPECT_EQ(1.0F, kept[1].position.x);
    EXPECT_EQ(0.0F, kept[1].position.z);
    EXPECT_EQ(0.0F, kept[2].position.y);
    // Validation tells the owner nothing, even when it has dropped trees.
    EXPECT_TRUE(trees.owner.flags_.empty());
}

TEST(TreeDatabaseTest, RecordSizesComeFromTheMeshBounds)
{
    struct Case
    {
        const char* what;
        Vector3f centre, extent;
        float boundsHeight, topHeight, width, aspect;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected width is 1.9 times the farthest sideways reach from the pivot along x or z: 0 +
    // 2 along z gives 3.8 in the first case, 3 + 1 along x gives 7.6 in the second. The aspect is
    // that width over the height, 3.8 / 2 and 7.6 / 4.
    const Case cases[] = {
        {"offset mesh", Vector3f(0.5F, 1.0F, 0.0F), Vector3f(1.0F, 1.0F, 2.0F), 2.0F, 2.0F, 3.8F, 1.9F},
        {"wide along x", Vector3f(-3.0F, 2.0F, 0.0F), Vector3f(1.0F, 2.0F, 1.0F), 4.0F, 4.0F, 7.6F, 1.9F},
        // No height: a default record, not an infinite or NaN aspect.
        {"flat", Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 1.0F), 1.0F, 1.0F, 1.0F, 1.0F},
        {"empty", Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F), 1.0F, 1.0F, 1.0F, 1.0F},
        {"nan", Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, nan, 1.0F), 1.0F, 1.0F, 1.0F, 1.0F},
    };
    for (const Case& c : cases)
    {
        TreePrototypeData record;
        record.SetBounds(AABB(c.centre, c.extent));
        EXPECT_FLOAT_EQ(c.boundsHeight, record.boundsHeight) << c.what;
        EXPECT_FLOAT_EQ(c.topHeight, record.topHeight) << c.what;
        EXPECT_FLOAT_EQ(c.width, record.width) << c.what;
        EXPECT_FLOAT_EQ(c.aspect, record.aspect) << c.what;
    }
}

TEST(TreeDatabaseTest, AddingSeatsTheTreeOnTheGroundAndRefusesUnknownPrototypes)
{
    Trees trees;
    LogListenerCapture log;
    // 3 is one past the last prototype; a refused tree leaves both the list and the owner
    // untouched.
    EXPECT_FALSE(trees.database.AddTree(Tree(0.5F, 0.5F, 3)));
    EXPECT_FALSE(trees.database.AddTree(Tree(0.5F, 0.5F, -2)));
    EXPECT_EQ((std::vector<std::string>{"Cannot add tree instance: invalid prototype index 3",
                                        "Cannot add tree instance: invalid prototype index -2"}),
              log.messages());
    EXPECT_TRUE(trees.database.instances.empty());
    EXPECT_TRUE(trees.owner.flags_.empty());

    // The given height is ignored: the ground at (x, z) over the terrain height.
    EXPECT_TRUE(trees.database.AddTree(Tree(0.25F, 0.5F, 1, 0.9F)));
    ASSERT_EQ(1U, trees.database.instances.size());
    // x 0.25 of 32 units is sample 8, where the ramp stands at 8 / 32 = 0.25; the terrain height
    // of 200 cancels out.
    EXPECT_NEAR(0.25F, trees.database.instances[0].position.y, 1e-4F);
    EXPECT_EQ(std::vector<int>{kTerrainTreeInstancesChanged}, trees.owner.flags_);

    // Re-seating after an edit follows the new ground.
    const std::vector<float> flat(33 * 33, 0.75F);
    trees.map.SetHeights(0, 0, 33, 33, flat.data(), false);
    trees.owner.flags_.clear();
    trees.database.RecalculateTreePositions();
    EXPECT_NEAR(0.75F, trees.database.instances[0].position.y, 1e-4F);
    EXPECT_EQ(std::vector<int>{kTerrainTreeInstancesChanged}, trees.owner.flags_);
}

// RemoveTrees measures in the same 0 to 1 units as the positions, counts a tree exactly on the
// circle as inside, and takes index -1 to mean any prototype.
TEST(TreeDatabaseTest, RemovingTakesTreesInsideTheCircle)
{
    struct Case
    {
        const char* what;
        Vector2f point;
        float radius;
        int index;
        int removed;
    };
    // Prototypes 0, 1, 2, 0 at x 0.5, 0.625, 0.5, 0.75 (z 0.5), and one of prototype 0 far away;
    // the distances are exact in binary.
    const Case cases[] = {
        {"radius 0 at a tree", Vector2f(0.5F, 0.5F), 0.0F, -1, 2},
        {"one prototype only", Vector2f(0.5F, 0.5F), 0.0F, 2, 1},
        {"one prototype on the circle", Vector2f(0.5F, 0.5F), 0.125F, 1, 1},
        {"any prototype, the farthest on the circle", Vector2f(0.5F, 0.5F), 0.25F, -1, 4},
        {"just short of a tree", Vector2f(0.5F, 0.5F), 0.12F, 1, 0},
        {"nothing there", Vector2f(0.1F, 0.1F), 0.01F, -1, 0},
    };
    for (const Case& c : cases)
    {
        Trees trees;
        // The list is filled directly, not through AddTree, so no flag is recorded before the
        // removal. The last tree is about 0.7 away from (0.5, 0.5), beyond every radius used.
        trees.database.instances = {Tree(0.5F, 0.5F, 0), Tree(0.625F, 0.5F, 1), Tree(0.5F, 0.5F, 2),
                                    Tree(0.75F, 0.5F, 0), Tree(0.0F, 1.0F, 0)};
        EXPECT_EQ(c.removed, trees.database.RemoveTrees(c.point, c.radius, c.index)) << c.what;
        EXPECT_EQ(size_t(5 - c.removed), trees.database.instances.size()) << c.what;
        // One call sends one notification however many trees it takes, and none when it takes
        // nothing.
        const std::vector<int> expected =
            c.removed == 0 ? std::vector<int>{} : std::vector<int>{kTerrainTreeInstancesChanged};
        EXPECT_EQ(expected, trees.owner.flags_) << c.what;
    }
}
