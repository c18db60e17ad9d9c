// Heights from the detail triangles against the terrains baked into the mesh.
#include <memory>

#include <gtest/gtest.h>

#include "Runtime/navigation/core/HeightMeshQuery.h"
#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// Stands in for the terrain runtime: a flat terrain per terrain data id over x and z in [0, 10]
// from its position.
class FlatTerrains : public NavTerrainHeightSource
{
public:
    // Construction registers the object with the navigation runtime and destruction clears the
    // registration to null instead of restoring an earlier source, so two instances must not
    // overlap in lifetime.
    explicit FlatTerrains(std::vector<std::pair<int, float>> heights) : m_Heights(std::move(heights))
    {
        SetNavTerrainHeightSource(this);
    }
    ~FlatTerrains() override { SetNavTerrainHeightSource(nullptr); }
    bool SampleHeight(int terrainData, const float* terrainPosition, const float* worldPosition,
                      float& height) override
    {
        // Recorded before the lookup, so a miss counts as well; the tests use this to see how
        // often and at what y the source was asked.
        samples.push_back(worldPosition[1]);
        for (const auto& entry : m_Heights)
        {
            const float u = worldPosition[0] - terrainPosition[0];
            const float v = worldPosition[2] - terrainPosition[2];
            if (entry.first == terrainData && u >= 0.0F && u <= 10.0F && v >= 0.0F && v <= 10.0F)
            {
                // Written only on a hit. The stored value is relative to the terrain's position,
                // so a terrain at y = 2 with value 3 reports 5.
                height = terrainPosition[1] + entry.second;
                return true;
            }
        }
        return false;
    }
    std::vector<float> samples;

private:
    std::vector<std::pair<int, float>> m_Heights;
};

struct HeightFixture
{
    HeightFixture() : mesh(Params(4, 64))
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(Params(4, 64), 0, 0, 1, 1, 2.0F), &ref));
        // Points into storage owned by the mesh member, so it is valid only as long as the
        // fixture.
        tile = mesh->getTileAt(0, 0, 0);
        poly = &tile->polys[0];
    }
    Mesh mesh;
    dtPolygonRef ref = 0;
    const dtMeshTile* tile = nullptr;
    const dtPolygon* poly = nullptr;
};

TEST(HeightMeshQuery, NearerOfDetailAndTerrainTiesGoToTheTerrain)
{
    HeightFixture f; // detail surface at y = 2 over x, z in [0, 10]
    struct Case
    {
        const char* name;
        float terrainHeight; // above the entry's y of 0; none when negative
        float probeOffset;
        float pointY;
        dtResult status;
        float height;
    };
    // Distances count from the raised probe, not from the point. In "equal distances" the probe is
    // at 2 + 1 = 3, one unit from both the detail at 2 and the terrain at 4, and the terrain wins;
    // measured from the point itself, the detail would be at distance 0.
    const Case cases[] = {
        {"detail only", -1.0F, 0.0F, 2.5F, StatusSuccess, 2.0F},
        {"detail nearer", 5.0F, 0.0F, 2.5F, StatusSuccess, 2.0F},
        {"terrain nearer", 3.0F, 0.0F, 2.9F, StatusSuccess, 3.0F},
        {"equal distances", 4.0F, 1.0F, 2.0F, StatusSuccess, 4.0F},
        {"probe above an overhang", 0.0F, 0.42F, 1.7F, StatusSuccess, 2.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, float>> heights;
        // The entry list below names terrain 7 in every case; leaving it out here makes the source
        // return false, so only the detail surface can answer.
        if (c.terrainHeight >= 0.0F)
            heights.push_back({7, c.terrainHeight});
        FlatTerrains terrains(heights);
        const NavMeshHeightmapEntry entries[] = {{{0, 0, 0}, 7}};
        HeightMeshQuery query;
        query.setHeightData(entries, 1, c.probeOffset);
        const float point[3] = {3, c.pointY, 4};
        float height = -1;
        EXPECT_EQ(c.status, query.getHeight(f.tile, f.poly, point, &height));
        EXPECT_FLOAT_EQ(c.height, height);
        if (!terrains.samples.empty())
        {
            EXPECT_FLOAT_EQ(c.pointY + c.probeOffset, terrains.samples[0]);
        }
    }
}

TEST(HeightMeshQuery, NothingUnderThePointFailsWithItsOwnHeight)
{
    HeightFixture f;
    FlatTerrains terrains({{7, 1.0F}});
    // Both entries miss: the first lies at x - 100 = -70, outside the terrain, and the second
    // names an id the source does not have.
    const NavMeshHeightmapEntry entries[] = {{{100, 0, 100}, 7}, {{0, 0, 0}, 8}};
    HeightMeshQuery query;
    query.setHeightData(entries, 2, 0.5F);
    const float outside[3] = {30, 6.5F, 30};
    float height = 0;
    EXPECT_EQ(StatusFailure, query.getHeight(f.tile, f.poly, outside, &height));
    // Even on failure the output is written, with the point's own y and without the 0.5 probe
    // offset.
    EXPECT_EQ(6.5F, height);
    EXPECT_EQ(2u, terrains.samples.size());

    // Without the terrain runtime, the list is not consulted.
    SetNavTerrainHeightSource(nullptr);
    const NavMeshHeightmapEntry here[] = {{{0, 0, 0}, 7}};
    query.setHeightData(here, 1, 0.0F);
    const float inside[3] = {5, 9, 5};
    EXPECT_EQ(StatusSuccess, query.getHeight(f.tile, f.poly, inside, &height));
    EXPECT_EQ(2.0F, height);
    // A null list with a nonzero count must leave the detail height working.
    query.setHeightData(nullptr, 3, 0.0F);
    EXPECT_EQ(StatusSuccess, query.getHeight(f.tile, f.poly, inside, &height));
}

TEST(HeightMeshQuery, TheQueryObjectAsksItForGroundHeights)
{
    HeightFixture f;
    FlatTerrains terrains({{7, 3.0F}});
    const NavMeshHeightmapEntry entries[] = {{{0, 0, 0}, 7}};
    HeightMeshQuery heights;
    heights.setHeightData(entries, 1, 0.0F);
    // Declared after the mesh, the source and the height query, so it is destroyed before them.
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(createNavMeshQuery(f.mesh.mesh, 0),
                                                                     destroyNavMeshQuery);
    const float point[3] = {5, 2.9F, 5};
    float height = 0;
    ASSERT_EQ(StatusSuccess, query->polyHeightAt(f.ref, point, &height));
    EXPECT_EQ(2.0F, height);
    query->setHeightQuery(&heights);
    ASSERT_EQ(StatusSuccess, query->polyHeightAt(f.ref, point, &height));
    // From 2.9 the terrain at 3 is 0.1 away and the detail at 2 is 0.9 away.
    EXPECT_EQ(3.0F, height);
    float closest[3];
    ASSERT_EQ(StatusSuccess, query->nearestPointOnPoly(f.ref, point, closest));
    // The nearest point takes its y from the same height query.
    EXPECT_EQ(3.0F, closest[1]);
}
} // namespace
