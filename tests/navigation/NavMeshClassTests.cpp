// The navigation classes: the layer table, the NavMesh asset building its live mesh, the scene
// settings handing it to the manager, and the manager's crowd.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/transfer/TypeTreeTransfer.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshPaths.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/core/NavMeshQuery.h"
#include "tests/navigation/NavTestSupport.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/support/EngineClasses.h"
#include "tests/support/RecordDamage.h"

using namespace navtest;

namespace
{
class NavClassTest : public ::testing::Test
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
        for (Object* object : m_Objects)
            DeleteObject(object);
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnloadNavMesh();
    }
    template <class T> T* New()
    {
        T* object = static_cast<T*>(Object::CreateByClassID(T::GetClassIDStatic()));
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }
    std::vector<Object*> m_Objects;
};

DynamicArray<uint8_t> Write(Object& object)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    object.TransferEntry(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

size_t Read(Object& object, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    object.TransferEntry(transfer);
    return transfer.GetCachedReader().EndReading();
}

// A tile set of one 10 x 10 tile of 2 x 2 squares; agents of radius 0.5 and height 2.
std::vector<unsigned char> PlaneSet(bool detailFromPolygon = false)
{
    const dtMeshParams params = Params(4, 64);
    NavTileSource tile = GridTile(params, 0, 0, 2, 2);
    tile.detailFromPolygon = detailFromPolygon;
    tile.walkableHeight = 2.0F;
    tile.walkableRadius = 0.5F;
    return WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(tile)}});
}
} // namespace

TEST_F(NavClassTest, LayersAfterResetAndOutOfRangeIndexes)
{
    NavMeshLayers* layers = New<NavMeshLayers>();
    struct Case
    {
        int index;
        const char* name;
        float cost;
        int editType;
    };
    const Case cases[] = {{0, "Default", 1.0F, 2},
                          {1, "Not Walkable", 1.0F, 0},
                          {2, "Jump", 2.0F, 2},
                          {3, "", 1.0F, 3},
                          {31, "", 1.0F, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.name, std::string(layers->GetLayer(c.index).name.c_str()));
        EXPECT_EQ(c.cost, layers->GetLayerCost(c.index));
        EXPECT_EQ(c.editType, layers->GetLayer(c.index).editType);
    }
    EXPECT_EQ(3, layers->GetNavMeshLayerFromName(""));
    EXPECT_EQ(2, layers->GetNavMeshLayerFromName("Jump"));
    EXPECT_EQ(-1, layers->GetNavMeshLayerFromName("Jum"));

    for (int bad : {32, -1})
    {
        LogListenerCapture log;
        EXPECT_EQ(0.0F, layers->GetLayerCost(bad));
        layers->SetLayerCost(bad, 5.0F);
        EXPECT_EQ((std::vector<std::string>{"Index out of bounds", "Index out of bounds"}), log.messages());
    }
    layers->SetLayerCost(31, 4.0F);
    EXPECT_EQ(4.0F, layers->GetLayerCost(31));
}

TEST_F(NavClassTest, LayersStoreThirtyTwoNamedEntries)
{
    NavMeshLayers* layers = New<NavMeshLayers>();
    TypeTreeNode root;
    TypeTreeTransfer tree(root, 0);
    layers->TransferEntry(tree);
    ASSERT_EQ(32U, root.m_Children.size());
    int i = 0;
    for (const TypeTreeNode& entry : root.m_Children)
    {
        const std::string expected =
            i < 3 ? "Built-in Layer " + std::to_string(i) : "User Layer " + std::to_string(i - 3);
        EXPECT_EQ(expected, std::string(entry.m_Name.c_str()));
        EXPECT_EQ("NavMeshLayerData", std::string(entry.m_Type.c_str()));
        ASSERT_EQ(3U, entry.m_Children.size());
        // The editable parts of an entry are the ones its editType names.
        const int editType = layers->GetLayer(i).editType;
        auto child = entry.m_Children.begin();
        EXPECT_EQ("name", std::string(child->m_Name.c_str()));
        EXPECT_EQ((editType & 1) != 0 ? 0 : 0x10, child->m_MetaFlag & 0x11) << i;
        ++child;
        EXPECT_EQ("cost", std::string(child->m_Name.c_str()));
        EXPECT_EQ((editType & 2) != 0 ? 0 : 0x10, child->m_MetaFlag & 0x11) << i;
        ++child;
        EXPECT_EQ("editType", std::string(child->m_Name.c_str()));
        EXPECT_EQ(0x11, child->m_MetaFlag & 0x11);
        ++i;
    }

    // No count: 32 entries are read back whatever they hold.
    layers->SetLayerCost(7, 2.5F);
    const DynamicArray<uint8_t> bytes = Write(*layers);
    NavMeshLayers* copy = New<NavMeshLayers>();
    copy->SetLayerCost(7, 9.0F);
    EXPECT_EQ(bytes.Size(), Read(*copy, bytes));
    EXPECT_EQ(2.5F, copy->GetLayerCost(7));
    EXPECT_EQ("Not Walkable", std::string(copy->GetLayer(1).name.c_str()));
}

TEST_F(NavClassTest, TheAssetBuildsItsLiveMeshOrSaysWhyNot)
{
    const dtMeshParams params = Params(4, 64);
    std::vector<unsigned char> corrupt = PlaneSet();
    corrupt[0] ^= 0xff;
    // Slot 0 left empty, the tile in slot 1.
    const std::vector<unsigned char> noFirst = WriteNavTileSet(
        params, {{0, {}}, {NavTileSetRef(params, 1), WriteNavTile(GridTile(params, 1, 0, 1, 1))}});
    struct Case
    {
        const char* name;
        std::vector<unsigned char> data;
        bool built;
        std::vector<float> extents;
        bool heightQuery;
        const char* log;
    };
    const Case cases[] = {
        {"empty", {}, false, {0, 0, 0}, false, nullptr},
        {"not a tile set", corrupt, false, {0, 0, 0}, false, "Creating NavMesh failed"},
        {"no tiles", WriteNavTileSet(params, {}), false, {0, 0, 0}, false, nullptr},
        {"no tile in slot 0", noFirst, true, {1, 1, 1}, false, nullptr},
        {"plane", PlaneSet(), true, {0.5F, 2, 0.5F}, false, nullptr},
        {"heights from polygons", PlaneSet(true), true, {0.5F, 2, 0.5F}, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMesh* asset = New<NavMesh>();
        asset->SetMeshData(c.data.data(), c.data.size());
        LogListenerCapture log;
        asset->OnLoaded(0);
        EXPECT_EQ(c.built, asset->GetTiledMesh() != nullptr);
        EXPECT_EQ(c.built, asset->GetQuery() != nullptr);
        const Vector3f& e = asset->GetQueryExtents();
        EXPECT_EQ(c.extents, (std::vector<float>{e.x, e.y, e.z}));
        EXPECT_EQ(c.heightQuery, asset->GetHeightMeshQuery() != nullptr);
        if (c.heightQuery)
        {
            EXPECT_EQ(asset->GetHeightMeshQuery(), asset->GetQuery()->heightQuery());
            EXPECT_FLOAT_EQ(0.4F * 1.05F, asset->GetHeightMeshQuery()->probeOffset());
        }
        EXPECT_EQ(c.log != nullptr ? std::vector<std::string>{c.log} : std::vector<std::string>{},
                  log.messages());
    }
}

TEST_F(NavClassTest, TheAssetRoundTripsAndRefusesCountsBeyondItsBytes)
{
    NavMesh* asset = New<NavMesh>();
    asset->SetName("Plane");
    const std::vector<unsigned char> set = PlaneSet();
    asset->SetMeshData(set.data(), set.size() - 1); // an odd size: the heightmaps start aligned
    HeightmapData heightmap;
    heightmap.position = Vector3f(1.0F, 2.0F, 3.0F);
    asset->GetHeightmaps().assign(2, heightmap);
    const DynamicArray<uint8_t> bytes = Write(*asset);
    NavMesh* copy = New<NavMesh>();
    EXPECT_EQ(bytes.Size(), Read(*copy, bytes));
    EXPECT_EQ(asset->GetMeshData(), copy->GetMeshData());
    ASSERT_EQ(2U, copy->GetHeightmaps().size());
    EXPECT_EQ(3.0F, copy->GetHeightmaps()[1].position.z);

    // A heightmap count far beyond the bytes left reads as no heightmaps.
    DynamicArray<uint8_t> cut = bytes;
    const size_t countAt = bytes.Size() - 4 - 2 * 20;
    cut[countAt + 3] = 0x7f;
    NavMesh* broken = New<NavMesh>();
    TransferLogCapture log;
    Read(*broken, cut);
    EXPECT_TRUE(broken->GetHeightmaps().empty());
}

TEST_F(NavClassTest, SettingsHandTheMeshToTheManager)
{
    NavMeshManager* manager = GetNavMeshManager();
    ASSERT_NE(nullptr, manager); // made by the settings' class initialisation
    NavMesh* asset = New<NavMesh>();
    const std::vector<unsigned char> set = PlaneSet();
    asset->SetMeshData(set.data(), set.size());
    NavMeshSettings* settings = New<NavMeshSettings>();
    settings->SetNavMesh(asset);
    settings->OnLoaded(0);

    ASSERT_NE(nullptr, manager->GetCrowd());
    EXPECT_EQ(asset->GetTiledMesh(), manager->GetNavMesh());
    const dtCrowdSimulation& crowd = *manager->GetCrowd();
    EXPECT_EQ(4, crowd.capacity());
    EXPECT_EQ(5.0F, crowd.queryExtents()[0] / 2.0F); // bound with ten agent radii
    const uint8_t quality[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const dtAvoidanceParams* params = crowd.avoidanceParams(i);
        EXPECT_EQ(quality[i][0], params->sectorCount) << i;
        EXPECT_EQ(quality[i][1], params->ringCount) << i;
        EXPECT_EQ(quality[i][2], params->refineDepth) << i;
        EXPECT_EQ(0.7F, params->velocityBias) << i;
    }

    // Rebuilding the asset in use unloads the manager first.
    asset->Create();
    EXPECT_EQ(nullptr, manager->GetCrowd());
    settings->OnLoaded(0);
    EXPECT_EQ(asset->GetTiledMesh(), manager->GetNavMesh());

    // Without a reference the manager runs with no mesh.
    settings->SetNavMesh(nullptr);
    settings->OnLoaded(0);
    EXPECT_EQ(nullptr, manager->GetCrowd());
    EXPECT_EQ(nullptr, manager->GetNavMeshQuery());
}

// Loaded with its scene, the settings wake before the asset and build its mesh; the asset's own
// wake keeps that mesh, so the scene's mesh is built once and the manager goes on with it.
TEST_F(NavClassTest, TheSceneAssetWakingAfterItsSettingsKeepsTheCrowd)
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMesh* asset = New<NavMesh>();
    const std::vector<unsigned char> set = PlaneSet();
    asset->SetMeshData(set.data(), set.size());
    NavMeshSettings* settings = New<NavMeshSettings>();
    settings->SetNavMesh(asset);
    SetGameManagerByIndex(kNavMeshSettingsSlot, settings);
    settings->OnLoaded(kLoadModeWokenAfterSceneLoad);
    ASSERT_NE(nullptr, asset->GetTiledMesh());
    // A mark on the built mesh: a second build would start from a fresh one.
    asset->GetTiledMesh()->m_ChangeStamp = 4242;
    asset->OnLoaded(kLoadModeDefault);
    EXPECT_NE(nullptr, manager->GetCrowd());
    ASSERT_NE(nullptr, asset->GetTiledMesh());
    EXPECT_EQ(4242u, asset->GetTiledMesh()->m_ChangeStamp);
    EXPECT_EQ(asset->GetTiledMesh(), manager->GetNavMesh());

    // New data read into the asset is built again on its wake.
    const DynamicArray<uint8_t> bytes = Write(*asset);
    Read(*asset, bytes);
    asset->OnLoaded(kLoadModeDefault);
    ASSERT_NE(nullptr, asset->GetTiledMesh());
    EXPECT_NE(4242u, asset->GetTiledMesh()->m_ChangeStamp);
    EXPECT_EQ(asset->GetTiledMesh(), manager->GetNavMesh());
    SetGameManagerByIndex(kNavMeshSettingsSlot, nullptr);
}

TEST_F(NavClassTest, LayerCostsReachEveryAgentAndAPausedFrameMovesNoOne)
{
    NavMeshManager* manager = GetNavMeshManager();
    NavMesh* asset = New<NavMesh>();
    const std::vector<unsigned char> set = PlaneSet();
    asset->SetMeshData(set.data(), set.size());
    asset->Create();
    manager->LoadNavMesh(asset->GetTiledMesh(), nullptr);
    dtCrowdSimulation* crowd = manager->GetCrowd();
    ASSERT_NE(nullptr, crowd);
    int index = -1;
    const float start[3] = {2.0F, 0.0F, 2.0F};
    ASSERT_TRUE(crowd->addCrowdAgent(&index, start, dtSimAgentParams()));
    const dtPolygonRef target = crowd->agentAt(index)->corridor.firstPoly();
    const float to[3] = {3.0F, 0.0F, 2.0F};
    crowd->setAgentPath(index, start, to, &target, 1, false);

    NavMeshLayers* layers = New<NavMeshLayers>();
    layers->SetLayerCost(5, 3.0F);
    EXPECT_EQ(3.0F, crowd->filterOf(index)->areaCost[5]);
    EXPECT_EQ(3.0F, crowd->filterOf(crowd->capacity() - 1)->areaCost[5]); // free slots too

    // Positions move by the velocity of the frame before: the first step only speeds up.
    manager->Update(0.1F);
    const float speed = crowd->agentAt(index)->velocity[0];
    EXPECT_LT(0.0F, speed);
    manager->Update(0.0F);
    EXPECT_EQ(2.0F, crowd->agentAt(index)->position[0]);
    EXPECT_EQ(speed, crowd->agentAt(index)->velocity[0]);
    manager->Update(0.1F);
    EXPECT_LT(2.0F, crowd->agentAt(index)->position[0]);
}

namespace
{
std::vector<float> V(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

TEST_F(NavClassTest, StaticQueriesOnTheSceneMesh)
{
    // One quad of 10 x 10 at height 1.
    const dtMeshParams params = Params(4, 64);
    const NavTileSource quad = GridTile(params, 0, 0, 1, 1, 1.0F);
    const std::vector<unsigned char> set =
        WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(quad)}});
    NavMesh* asset = New<NavMesh>();
    asset->SetMeshData(set.data(), set.size());
    asset->Create();
    const dtQueryFilter all = MakeScriptFilter(0xffffffffu);

    NavMeshTriangulation triangles;
    triangles.layers = {9}; // appended to, not emptied
    ASSERT_TRUE(Triangulate(*asset, triangles));
    EXPECT_EQ(4U, triangles.vertices.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 2, 3}), triangles.indices);
    EXPECT_EQ((std::vector<int32_t>{9, 0, 0}), triangles.layers);
    EXPECT_EQ(1.0F, triangles.vertices[2].y);

    NavMeshHit hit;
    // Exactly at the largest distance still counts; a hair beyond it does not.
    EXPECT_TRUE(SamplePosition(*asset, hit, Vector3f(5.0F, 3.0F, 5.0F), all, 2.0F));
    EXPECT_EQ((std::vector<float>{5, 1, 5}), V(hit.position));
    EXPECT_EQ(2.0F, hit.distance);
    EXPECT_EQ(1, hit.hit);
    EXPECT_FALSE(SamplePosition(*asset, hit, Vector3f(5.0F, 3.0F, 5.0F), all, 1.99F));
    EXPECT_EQ(INFINITY, hit.distance);
    EXPECT_EQ(0, hit.hit);

    // Unobstructed: not blocked, at the target with the mesh height, distance from the source
    // as given (0.5 above the mesh).
    EXPECT_FALSE(Raycast(*asset, hit, Vector3f(1.0F, 1.5F, 5.0F), Vector3f(4.0F, 0.0F, 5.0F), all));
    EXPECT_EQ((std::vector<float>{4, 1, 5}), V(hit.position));
    EXPECT_FLOAT_EQ(std::sqrt(9.0F + 0.25F), hit.distance);
    EXPECT_EQ(0, hit.hit);
    // Out through the wall at x = 10.
    EXPECT_TRUE(Raycast(*asset, hit, Vector3f(5.0F, 1.0F, 5.0F), Vector3f(15.0F, 1.0F, 5.0F), all));
    EXPECT_EQ((std::vector<float>{10, 1, 5}), V(hit.position));
    EXPECT_EQ((std::vector<float>{-1, 0, 0}), V(hit.normal));

    EXPECT_TRUE(FindClosestEdge(*asset, hit, Vector3f(5.0F, 1.0F, 1.0F), all));
    EXPECT_EQ((std::vector<float>{5, 1, 0}), V(hit.position));
    EXPECT_EQ(1.0F, hit.distance);

    NavMeshPath path;
    EXPECT_EQ(
        1, CalculatePolygonPath(*asset, path, Vector3f(1.0F, 1.0F, 1.0F), Vector3f(9.0F, 1.0F, 9.0F), all));
    EXPECT_EQ(kPathComplete, path.status);
    EXPECT_EQ(asset->GetTiledMesh()->m_ChangeStamp, path.changeStamp);
    Vector3f corners[3];
    EXPECT_EQ(2, CalculatePathCorners(*asset, corners, 3, path));
    EXPECT_EQ((std::vector<float>{9, 1, 9}), V(corners[1]));
    // A target off the mesh leaves the path as it was.
    EXPECT_EQ(
        0, CalculatePolygonPath(*asset, path, Vector3f(1.0F, 1.0F, 1.0F), Vector3f(50.0F, 1.0F, 9.0F), all));
    EXPECT_EQ(kPathComplete, path.status);
    EXPECT_EQ(1, path.polygonCount);

    // Without a live mesh every query reports nothing.
    NavMesh* empty = New<NavMesh>();
    EXPECT_FALSE(SamplePosition(*empty, hit, Vector3f(5.0F, 1.0F, 5.0F), all, 2.0F));
    EXPECT_FALSE(Triangulate(*empty, triangles));
    EXPECT_EQ(0, CalculatePolygonPath(*empty, path, Vector3f(), Vector3f(), all));
}

TEST_F(NavClassTest, APartialPathEndsNearestTheTargetOnItsLastPolygon)
{
    // Two squares with a gap between them: the right one cannot be reached from the left.
    const dtMeshParams params = Params(4, 64);
    NavTileSource tile;
    tile.verts = {0, 0, 0, 0, 0, 10, 4, 0, 10, 4, 0, 0, 6, 0, 0, 6, 0, 10, 10, 0, 10, 10, 0, 0};
    tile.polys.resize(2);
    tile.polys[0].verts = {0, 1, 2, 3};
    tile.polys[1].verts = {4, 5, 6, 7};
    NavTileBounds(params, tile);
    const std::vector<unsigned char> set =
        WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(tile)}});
    NavMesh* asset = New<NavMesh>();
    asset->SetMeshData(set.data(), set.size());
    asset->Create();
    NavMeshPath path;
    EXPECT_EQ(1, CalculatePolygonPath(*asset, path, Vector3f(1.0F, 0.0F, 5.0F), Vector3f(8.0F, 0.0F, 6.0F),
                                      MakeScriptFilter(0xffffffffu)));
    EXPECT_EQ(kPathPartial, path.status);
    EXPECT_EQ(NavTileSetRef(params, 0), path.polygons[0]);
    EXPECT_EQ((std::vector<float>{4, 0, 6}), V(path.end));
}

// Damaged NavMesh assets, made from a sound one (two tiles, a bounds tree, a stored link, one tile
// with detail triangles) by seeded bit flips and overwritten words, read through the asset's own
// transfer and built on load: a tile that does not pass the checks is refused with an error, and
// every query on what was built stays inside the mesh. Deterministic; under the sanitizer build
// it also shows that no damaged tile reaches memory the mesh does not own.
TEST_F(NavClassTest, DamagedAssetsBuildOnlySoundTilesAndQueriesStayInsideThem)
{
    const dtMeshParams params = Params(4, 64);
    NavTileSource first = GridTile(params, 0, 0, 2, 2);
    NavTileSource::OffMeshLink link;
    const float start[3] = {2.0F, 0.0F, 2.0F}, end[3] = {8.0F, 0.0F, 8.0F};
    std::copy(start, start + 3, link.start);
    std::copy(end, end + 3, link.end);
    first.offMeshLinks.push_back(link);
    NavTileSource second = GridTile(params, 1, 0, 2, 1);
    second.detailFromPolygon = true;
    const std::vector<unsigned char> set =
        WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(first)},
                                 {NavTileSetRef(params, 1), WriteNavTile(second)}});
    NavMesh* source = New<NavMesh>();
    source->SetMeshData(set.data(), set.size());
    const DynamicArray<uint8_t> whole = Write(*source);
    // Damage stays inside the tile set, which starts after the asset's name and the set's size.
    const size_t setAt = whole.Size() - 4 - set.size() - ((4 - set.size() % 4) % 4);
    std::mt19937 random(33);
    int built = 0;
    for (int file = 0; file < 75; ++file)
    {
        SCOPED_TRACE(file);
        DynamicArray<uint8_t> bytes = whole;
        test_support::DamageBytes(bytes.begin() + setAt, set.size(), random);
        NavMesh* asset = New<NavMesh>();
        Read(*asset, bytes);
        asset->OnLoaded(0);
        dtNavMeshQuery* query = asset->GetQuery();
        if (query == nullptr)
            continue;
        ++built;
        const dtQueryFilter filter;
        const float extents[3] = {2.0F, 2.0F, 2.0F};
        const float points[][3] = {{1, 0, 1}, {9, 0, 9}, {15, 0, 5}, {19, 0, 1}, {5, 0, 5}};
        dtPolygonRef refs[5] = {};
        for (int i = 0; i < 5; ++i)
        {
            float nearest[3];
            query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest);
        }
        for (int i = 0; i + 1 < 5; ++i)
        {
            if (refs[i] == 0 || refs[i + 1] == 0)
                continue;
            float t, normal[3], hit[3], cost, height;
            uint32_t mask;
            dtPolygonRef polys[32];
            int count = 0;
            query->castRay(refs[i], points[i], points[i + 1], &filter, &t, normal, &mask, &cost, &height);
            query->castRayCollect(refs[i], points[i], points[i + 1], &filter, &t, hit, normal, polys, &count,
                                  32);
            if (dtStatusFailed(
                    query->beginPathSearch(refs[i], refs[i + 1], points[i], points[i + 1], &filter)))
                continue;
            query->stepPathSearch(256, nullptr);
            if (dtStatusFailed(query->endPathSearch(polys, &count, 32)) || count == 0)
                continue;
            float corners[16 * 3];
            uint8_t flags[16];
            dtPolygonRef cornerRefs[16];
            int cornerCount = 0;
            query->straightenPath(points[i], points[i + 1], polys, count, corners, flags, cornerRefs,
                                  &cornerCount, 16);
        }
    }
    EXPECT_GT(built, 10);
}
