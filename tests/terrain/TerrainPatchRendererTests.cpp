// Level selection over the patch quad tree: the root alone at the coarsest setting, full splits at
// pixel error 0 or for deferred errors, patches sharing a side (across terrains too) within one
// level after enforcement, and the edge masks that stitch them.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainPatchRenderer.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
class PatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { terrain_test::EnsureTerrainClasses(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    // 129 x 129 samples (3 levels) over 128 x 50 x 128, with bumps in samples x0 to x1 - 1 and
    // z below 32 (everywhere by default), flat elsewhere.
    TerrainData* NewTerrain(unsigned seed, int x0 = 0, int x1 = 129, int z1 = 129)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(data);
        data->Reset();
        m_Objects.push_back(data);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(129);
        map.SetSize(Vector3f(128.0F, 50.0F, 128.0F));
        std::vector<float> values(129 * 129);
        srand(seed);
        for (int z = 0; z < z1; ++z)
            for (int x = x0; x < x1; ++x)
                values[size_t(z) * 129 + size_t(x)] = float(rand() % 1000) / 1000.0F;
        map.SetHeights(0, 0, 129, 129, values.data(), false);
        return data;
    }
    std::vector<Object*> m_Objects;
};

TerrainLODCamera CameraAt(const Vector3f& position)
{
    return TerrainLODCamera{position, 0.3F, 60.0F, 480.0F};
}

// The drawn level of every finest patch of a row of terrains (renderers side by side along x).
std::vector<std::vector<int>> DrawnLevels(const std::vector<TerrainPatchRenderer*>& row)
{
    const int perTerrain = 1 << row[0]->GetLevels();
    std::vector<std::vector<int>> grid(size_t(perTerrain) * row.size(),
                                       std::vector<int>(size_t(perTerrain), -1));
    for (size_t t = 0; t < row.size(); ++t)
    {
        std::vector<const QuadTreeNode*> drawn;
        row[t]->CollectDrawnNodes(drawn);
        for (const QuadTreeNode* node : drawn)
        {
            const int span = 1 << node->level;
            for (int x = node->x * span; x < (node->x + 1) * span; ++x)
                for (int y = node->y * span; y < (node->y + 1) * span; ++y)
                    grid[t * size_t(perTerrain) + size_t(x)][size_t(y)] = node->level;
        }
    }
    return grid;
}

// The largest level step between finest patches that share a side.
int LargestStep(const std::vector<std::vector<int>>& grid)
{
    int step = 0;
    for (size_t x = 0; x < grid.size(); ++x)
        for (size_t y = 0; y < grid[x].size(); ++y)
        {
            if (x + 1 < grid.size())
                step = std::max(step, std::abs(grid[x][y] - grid[x + 1][y]));
            if (y + 1 < grid[x].size())
                step = std::max(step, std::abs(grid[x][y] - grid[x][y + 1]));
        }
    return step;
}
} // namespace

TEST_F(PatchRendererTest, LevelLimitsAndPixelErrorDecideTheSplit)
{
    TerrainData* data = NewTerrain(1);
    TerrainPatchRenderer renderer(*data, Vector3f(0.0F, 0.0F, 0.0F), -1);
    ASSERT_EQ(3, renderer.GetLevels());
    ASSERT_EQ(size_t(64 + 16 + 4 + 1), renderer.GetNodes().size());
    std::vector<const QuadTreeNode*> drawn;
    struct Case
    {
        const char* what;
        int maxLOD;
        float pixelError;
        size_t drawnCount;
        int drawnLevel;
    };
    const Case cases[] = {
        {"max LOD at the levels: the root alone", 3, 0.0F, 1, 3},
        {"max LOD past the levels", 9, 0.0F, 1, 3},
        {"pixel error 0 splits to max LOD", 1, 0.0F, 16, 1},
        {"negative max LOD allows level 0", -4, 0.0F, 64, 0},
    };
    for (const Case& c : cases)
    {
        renderer.ComputeLOD(CameraAt(Vector3f(64.0F, 100.0F, 64.0F)), c.maxLOD, c.pixelError, 1000.0F);
        renderer.CollectDrawnNodes(drawn);
        ASSERT_EQ(c.drawnCount, drawn.size()) << c.what;
        for (const QuadTreeNode* node : drawn)
            EXPECT_EQ(c.drawnLevel, node->level) << c.what;
    }
    // Far away with a generous pixel error: the root; base-map distance 0 makes nothing near.
    renderer.ComputeLOD(CameraAt(Vector3f(64.0F, 100000.0F, 64.0F)), 0, 5.0F, 0.0F);
    renderer.CollectDrawnNodes(drawn);
    ASSERT_EQ(1U, drawn.size());
    EXPECT_EQ(0, drawn[0]->flags & QuadTreeNode::kNear);
    // A border patch of a lone terrain keeps every mask bit.
    EXPECT_EQ(15, renderer.GetEdgeMask(*drawn[0]));

    // A deferred edit marks errors +infinity: those patches split to max LOD even from afar.
    const float value = 0.5F;
    data->GetHeightmap().SetHeights(3, 3, 1, 1, &value, true);
    renderer.ReloadPrecomputedError();
    renderer.ComputeLOD(CameraAt(Vector3f(64.0F, 100000.0F, 64.0F)), 0, 5.0F, 1.0e9F);
    renderer.CollectDrawnNodes(drawn);
    bool finestAtCorner = false;
    for (const QuadTreeNode* node : drawn)
    {
        finestAtCorner = finestAtCorner || (node->level == 0 && node->x == 0 && node->y == 0);
        EXPECT_NE(0, node->flags & QuadTreeNode::kNear);
    }
    EXPECT_TRUE(finestAtCorner);
}

TEST_F(PatchRendererTest, NeighbouringPatchesEndWithinOneLevel)
{
    // Bumps along the left terrain's right edge only; the right terrain is flat.
    TerrainData* left = NewTerrain(2, 96, 128, 32);
    TerrainData* right = NewTerrain(3, 0, 0, 0);
    TerrainPatchRenderer a(*left, Vector3f(0.0F, 0.0F, 0.0F), -1);
    TerrainPatchRenderer b(*right, Vector3f(128.0F, 0.0F, 0.0F), -1);
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    // Close above the shared edge's near end: fine there, coarse far off.
    const TerrainLODCamera camera = CameraAt(Vector3f(112.0F, 30.0F, 16.0F));
    a.ComputeLOD(camera, 0, 5.0F, 1000.0F);
    b.ComputeLOD(camera, 0, 5.0F, 1000.0F);
    const std::vector<std::vector<int>> before = DrawnLevels({&a, &b});
    ASSERT_GT(LargestStep(before), 1) << "the fixture must start with a jump of two levels or more";

    a.EnforceNeighbourLevels();
    b.EnforceNeighbourLevels();
    const std::vector<std::vector<int>> after = DrawnLevels({&a, &b});
    EXPECT_LE(LargestStep(after), 1);

    // Each side drawn next to a coarser patch is stitched (its bit cleared); the group's outer
    // border keeps its bits.
    std::vector<const QuadTreeNode*> drawn;
    for (TerrainPatchRenderer* renderer : {&a, &b})
    {
        renderer->CollectDrawnNodes(drawn);
        for (const QuadTreeNode* node : drawn)
        {
            const int mask = renderer->GetEdgeMask(*node);
            const int perSide = 1 << (renderer->GetLevels() - node->level);
            const bool border = node->y == 0 || node->y == perSide - 1 || (renderer == &a && node->x == 0) ||
                                (renderer == &b && node->x == perSide - 1);
            const int borderBits = (node->y == 0 ? 8 : 0) | (node->y == perSide - 1 ? 4 : 0) |
                                   (renderer == &a && node->x == 0 ? 1 : 0) |
                                   (renderer == &b && node->x == perSide - 1 ? 2 : 0);
            if (border)
            {
                EXPECT_EQ(borderBits, mask & borderBits);
            }
        }
    }
    int stitched = 0;
    a.CollectDrawnNodes(drawn);
    for (const QuadTreeNode* node : drawn)
        stitched += a.GetEdgeMask(*node) != 15 ? 1 : 0;
    EXPECT_GT(stitched, 0);

    // A neighbour with fewer levels has no node at the level asked for.
    TerrainData* small = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    Object::AssignNewInstanceID(small);
    m_Objects.push_back(small);
    small->GetHeightmap().SetResolution(33);
    TerrainPatchRenderer c(*small, Vector3f(256.0F, 0.0F, 0.0F), -1);
    b.SetNeighbors(&a, nullptr, &c, nullptr);
    EXPECT_EQ(nullptr, b.FindNode(2, 0, 2));
    TerrainPatchRenderer* owner = nullptr;
    EXPECT_EQ(&c.GetRoot(), b.FindNode(4, 0, 1, &owner));
    EXPECT_EQ(&c, owner);
    EXPECT_EQ(&a.GetRoot(), b.FindNode(-1, 0, 3, &owner));
    EXPECT_EQ(&a, owner);
}
