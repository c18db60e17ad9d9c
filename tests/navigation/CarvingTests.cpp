// Carving obstacles cut holes into the scene's mesh: a moved carver's hole follows it, removing
// it restores the stored tiles, a flat box carves nothing, and a carved tile keeps its border
// portals and its off-mesh links after the ground polygons.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/navigation/NavMeshAgent.h"
#include "Runtime/navigation/NavMeshCarving.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshPaths.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "tests/navigation/NavTestSupport.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/support/EngineClasses.h"

using namespace navtest;

namespace
{
class CarvingTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool s_Ready = false;
        if (!s_Ready)
            test_support::InitializePlayerClasses();
        s_Ready = true;
    }
    void TearDown() override
    {
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnloadNavMesh();
        SetGameManagerByIndex(kNavMeshSettingsSlot, nullptr);
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    // Two 20 x 20 tiles of 4 x 4 squares side by side along x; the first may hold a stored link.
    void LoadTiles(bool withLink = false, int maxPolys = 64, bool gap = false)
    {
        const dtMeshParams params = Params(4, maxPolys, 20.0F);
        NavTileSource first = GridTile(params, 0, 0, 4, 4);
        if (withLink)
        {
            NavTileSource::OffMeshLink link;
            const float start[3] = {2.0F, 0.0F, 2.0F};
            const float end[3] = {2.0F, 0.0F, 18.0F};
            std::copy(start, start + 3, link.start);
            std::copy(end, end + 3, link.end);
            first.offMeshLinks.push_back(link);
        }
        const NavTileSource second = GridTile(params, 1, 0, 4, 4);
        // With a gap the second tile goes to slot 2 above an empty slot 1.
        std::vector<NavTileSetEntry> entries(gap ? 3 : 2);
        entries[0] = NavTileSetEntry{NavTileSetRef(params, 0), WriteNavTile(first)};
        entries.back() =
            NavTileSetEntry{NavTileSetRef(params, int(entries.size()) - 1), WriteNavTile(second)};
        const std::vector<unsigned char> set = WriteNavTileSet(params, entries);
        m_Asset = static_cast<NavMesh*>(Object::CreateByClassID(kClassIDNavMesh));
        m_Asset->SetMeshData(set.data(), set.size());
        m_Objects.push_back(m_Asset);
        NavMeshSettings* settings =
            static_cast<NavMeshSettings*>(Object::CreateByClassID(kClassIDNavMeshSettings));
        m_Objects.push_back(settings);
        SetGameManagerByIndex(kNavMeshSettingsSlot, settings);
        settings->SetNavMesh(m_Asset);
        settings->OnLoaded(0);
        ASSERT_NE(nullptr, GetNavMeshManager()->GetCarving());
    }
    NavMeshObstacle* NewCarver(const Vector3f& position, const Vector3f& scale = Vector3f(2.0F, 2.0F, 2.0F))
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponentsEx("Box", 0, 0, "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->Activate();
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetLocalScale(scale);
        core::string error;
        NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(
            AddComponent(*gameObject, kClassIDNavMeshObstacle, nullptr, &error));
        // Half extents (radius, height, radius) = (0.5, 0.5, 0.5): a unit box at scale 1.
        obstacle->SetRadius(0.5F);
        obstacle->SetHeight(0.5F);
        obstacle->SetCarving(true);
        return obstacle;
    }
    // The walkable area of the mesh from its triangle export.
    float Area() const
    {
        NavMeshTriangulation triangles;
        if (!Triangulate(*m_Asset, triangles))
            return -1.0F;
        float area = 0.0F;
        for (size_t i = 0; i + 2 < triangles.indices.size(); i += 3)
        {
            const Vector3f& a = triangles.vertices[size_t(triangles.indices[i])];
            const Vector3f& b = triangles.vertices[size_t(triangles.indices[i + 1])];
            const Vector3f& c = triangles.vertices[size_t(triangles.indices[i + 2])];
            area += std::fabs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) * 0.5F;
        }
        return area;
    }
    void Step() { GetNavMeshManager()->Update(0.0F); }

    NavMesh* m_Asset = nullptr;
    std::vector<Velto::GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
} // namespace

// A 2 x 2 box grown by the agent radius 0.5 cuts a 3 x 3 hole, even in a paused frame.
TEST_F(CarvingTest, AHoleFollowsTheCarverAndGoesWithIt)
{
    ASSERT_NO_FATAL_FAILURE(LoadTiles());
    const float whole = Area();
    EXPECT_NEAR(800.0F, whole, 1e-3F);
    NavMeshObstacle* carver = NewCarver(Vector3f(10.0F, 0.0F, 10.0F));
    Step();
    EXPECT_NEAR(whole - 9.0F, Area(), 0.05F);
    EXPECT_EQ(0, carver->GetChangeFlags());

    // Across the border between the tiles, both are cut.
    carver->GetGameObject()->GetTransform()->SetPosition(Vector3f(20.0F, 0.0F, 10.0F));
    Step();
    EXPECT_NEAR(whole - 9.0F, Area(), 0.05F);

    // Switched off, the next frame restores every tile it cut.
    carver->SetCarving(false);
    Step();
    EXPECT_NEAR(whole, Area(), 1e-3F);
    EXPECT_NE(-1, carver->GetCrowdHandle());
}

TEST_F(CarvingTest, AFlatBoxCarvesNothing)
{
    ASSERT_NO_FATAL_FAILURE(LoadTiles());
    const float whole = Area();
    NewCarver(Vector3f(10.0F, 0.0F, 10.0F), Vector3f(2.0F, 0.0F, 2.0F));
    Step();
    EXPECT_NEAR(whole, Area(), 1e-3F);
}

TEST_F(CarvingTest, ACarvedTileKeepsItsPortalsAndItsLinks)
{
    ASSERT_NO_FATAL_FAILURE(LoadTiles(true));
    NewCarver(Vector3f(10.0F, 0.0F, 10.0F));
    Step();
    const dtNavMesh* mesh = GetNavMeshSettings()->GetTiledMesh();
    const dtMeshTile* tile = mesh->getTileByIndex(0);
    ASSERT_NE(nullptr, tile->header);
    const dtTileHeader& header = *tile->header;
    ASSERT_EQ(1, header.offMeshConCount);
    const int ground = header.offMeshBase;
    EXPECT_EQ(header.polyCount - 1, ground);
    EXPECT_EQ(OffMeshPolygonType, tile->polys[ground].GetType());
    const float* start = &tile->verts[tile->polys[ground].verts[0] * 3];
    EXPECT_EQ(2.0F, start[0]);
    EXPECT_EQ(18.0F, tile->verts[tile->polys[ground].verts[1] * 3 + 2]);
    EXPECT_EQ(ground, tile->offMeshCons[0].poly);

    // Every wall edge on a side of the tile is a portal of that side.
    int portals[4] = {};
    for (int i = 0; i < ground; ++i)
    {
        const dtPolygon& polygon = tile->polys[i];
        for (int k = 0; k < polygon.vertCount; ++k)
        {
            const float* a = &tile->verts[polygon.verts[k] * 3];
            const float* b = &tile->verts[polygon.verts[(k + 1) % polygon.vertCount] * 3];
            const uint16_t code = polygon.neis[k];
            if (a[0] == header.bmax[0] && b[0] == header.bmax[0])
                EXPECT_EQ(0x8000, code);
            else if (a[2] == header.bmax[2] && b[2] == header.bmax[2])
                EXPECT_EQ(0x8002, code);
            else if (a[0] == header.bmin[0] && b[0] == header.bmin[0])
                EXPECT_EQ(0x8004, code);
            else if (a[2] == header.bmin[2] && b[2] == header.bmin[2])
                EXPECT_EQ(0x8006, code);
            else
                continue;
            ++portals[(code - 0x8000) / 2 & 3];
        }
    }
    for (int side = 0; side < 4; ++side)
        EXPECT_GT(portals[side], 0) << side;
}

// Tiles of 16 squares in a mesh whose references name 16 polygons: a cut that needs more keeps the
// stored tile and says so, naming the tile and the obstacle, and the mesh stays whole.
TEST_F(CarvingTest, ACutNeedingMorePolygonsThanReferencesNameLeavesTheTileWhole)
{
    ASSERT_NO_FATAL_FAILURE(LoadTiles(false, 16));
    const float whole = Area();
    LogListenerCapture log;
    NewCarver(Vector3f(10.0F, 0.0F, 10.0F));
    Step();
    EXPECT_TRUE(log.Contains("Carving navigation tile (0, 0) layer 0 with obstacle 'Box' needs more polygons "
                             "than a tile may hold"))
        << log.Count();
    EXPECT_NEAR(whole, Area(), 1e-3F);
    EXPECT_EQ(16, GetNavMeshSettings()->GetTiledMesh()->getTileByIndex(0)->header->polyCount);
}

// The second tile sits in slot 2 above an empty slot: it is still exported, found and cut.
TEST_F(CarvingTest, TilesAboveAnEmptySlotAreCarved)
{
    ASSERT_NO_FATAL_FAILURE(LoadTiles(false, 64, true));
    ASSERT_EQ(2, GetNavMeshSettings()->GetTiledMesh()->m_TileCount);
    const float whole = Area();
    EXPECT_NEAR(800.0F, whole, 1e-3F);
    NewCarver(Vector3f(30.0F, 0.0F, 10.0F));
    Step();
    EXPECT_NEAR(whole - 9.0F, Area(), 0.05F);
}

TEST_F(CarvingTest, ObstaclesAreCutByPositionThenLargerFirst)
{
    auto record = [](float x, float y, float z, float extent)
    {
        NavMeshCarving::Record r;
        r.transform.SetIdentity();
        r.transform[12] = x;
        r.transform[13] = y;
        r.transform[14] = z;
        r.extents = Vector3f(extent, extent, extent);
        return r;
    };
    const struct
    {
        NavMeshCarving::Record a, b;
        bool before;
    } rows[] = {
        {record(1, 0, 0, 1), record(2, 0, 0, 1), true},  {record(1, 0, 5, 1), record(1, 0, 4, 1), false},
        {record(1, 1, 4, 1), record(1, 2, 4, 1), true},  {record(1, 1, 1, 2), record(1, 1, 1, 1), true},
        {record(1, 1, 1, 1), record(1, 1, 1, 2), false},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        EXPECT_EQ(rows[i].before, CarvesBefore(rows[i].a, rows[i].b)) << i;
}
