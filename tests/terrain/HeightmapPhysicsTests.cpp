// The heightmap's physics height field (built through the physics module, kept in step with
// edits, released with the map), heights read across neighbouring terrains, and patch vertices.
#include <vector>

#include <gtest/gtest.h>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/physics/IPhysics.h"
#include "Runtime/terrain/Heightmap.h"

namespace
{
// The physics module as the heightmap sees it, over a real kit SDK.
class KitPhysics : public IPhysics
{
public:
    // The process's SDK when one runs (there is only ever one), else one of our own.
    KitPhysics() : sdk(NxGetPhysicsSDK()), owned(sdk == nullptr)
    {
        if (owned)
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr, NxPhysicsSDKDesc(), nullptr);
        baseline = sdk != nullptr ? sdk->getNbHeightFields() : 0;
    }
    ~KitPhysics() override
    {
        if (owned && sdk != nullptr)
            sdk->release();
    }
    uint32_t Fields() const { return sdk->getNbHeightFields() - baseline; }
    physicskit::NxHeightField* CreateHeightField(const NxHeightFieldDesc& desc) override
    {
        lastDesc = desc;
        return sdk->createHeightField(desc);
    }
    void ReleaseHeightField(physicskit::NxHeightField& field) override { sdk->releaseHeightField(field); }
    NxPhysicsSDK* sdk;
    bool owned;
    uint32_t baseline = 0;
    NxHeightFieldDesc lastDesc;
};

KitPhysics* s_Kit = nullptr;
IPhysics* KitSource()
{
    return s_Kit;
}

class CountingCollider : public HeightmapCollider
{
public:
    void RecreateHeightmapShape() override { ++rebuilds; }
    int rebuilds = 0;
};

class HeightmapPhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Kit = new KitPhysics();
        ASSERT_NE(nullptr, s_Kit->sdk);
        SetTerrainPhysics(&KitSource);
    }
    void TearDown() override
    {
        SetTerrainPhysics(nullptr);
        delete s_Kit;
        s_Kit = nullptr;
    }
};

void Fill(Heightmap& map, float value)
{
    const std::vector<float> values(size_t(map.GetHeightmapWidth()) * size_t(map.GetHeightmapHeight()),
                                    value);
    map.SetHeights(0, 0, map.GetHeightmapWidth(), map.GetHeightmapHeight(), values.data(), false);
}
} // namespace

TEST_F(HeightmapPhysicsTest, HeightFieldFollowsTheSamples)
{
    Heightmap map;
    map.SetResolution(33);
    const float value = 0.5F;
    map.SetHeights(3, 7, 1, 1, &value, false);
    EXPECT_EQ(nullptr, map.GetExistingHeightField());
    CountingCollider collider;
    map.AddCollider(&collider);
    map.OnLoaded();
    physicskit::NxHeightField* field = map.GetHeightField();
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(1, collider.rebuilds);
    EXPECT_EQ(1U, s_Kit->Fields());
    EXPECT_EQ(33U, s_Kit->lastDesc.nbRows);
    EXPECT_EQ(33U, s_Kit->lastDesc.nbColumns);
    EXPECT_FLOAT_EQ(4.0F, s_Kit->lastDesc.convexEdgeThreshold);
    // Rows are x, columns z; the tessellation flag is set on every sample.
    EXPECT_FLOAT_EQ(16383.0F, field->getHeight(3, 7));
    EXPECT_FLOAT_EQ(0.0F, field->getHeight(7, 3));
    EXPECT_EQ(1u << 23, field->getSample(0, 0) & 0xFFFF0000u);

    // An edit past the edge reaches the field clipped, and the colliders rebuild.
    const std::vector<float> values(5 * 2, 1.0F);
    map.SetHeights(30, 31, 5, 2, values.data(), false);
    EXPECT_FLOAT_EQ(32766.0F, field->getHeight(32, 32));
    EXPECT_FLOAT_EQ(32766.0F, field->getHeight(30, 31));
    EXPECT_FLOAT_EQ(0.0F, field->getHeight(29, 31));
    EXPECT_EQ(2, collider.rebuilds);

    // Size and resolution changes reload it; a collider that left hears nothing.
    map.SetSize(Vector3f(64.0F, 10.0F, 64.0F));
    EXPECT_EQ(3, collider.rebuilds);
    map.RemoveCollider(&collider);
    map.SetResolution(65);
    EXPECT_EQ(3, collider.rebuilds);
    EXPECT_EQ(65U, field->getNbRows());
    EXPECT_FLOAT_EQ(0.0F, field->getHeight(32, 32));
    EXPECT_EQ(1U, s_Kit->Fields());
}

TEST_F(HeightmapPhysicsTest, TheMapReleasesItsFieldAndWorksWithoutPhysics)
{
    {
        Heightmap map;
        map.SetResolution(33);
        ASSERT_NE(nullptr, map.GetHeightField());
        EXPECT_EQ(1U, s_Kit->Fields());
    }
    EXPECT_EQ(0U, s_Kit->Fields());

    // An empty map has no field to make.
    Heightmap empty;
    EXPECT_EQ(nullptr, empty.GetHeightField());

    SetTerrainPhysics(nullptr);
    Heightmap map;
    map.SetResolution(33);
    EXPECT_EQ(nullptr, map.GetHeightField());
    const float value = 1.0F;
    map.SetHeights(1, 1, 1, 1, &value, false);
    EXPECT_FLOAT_EQ(1.0F, map.GetHeight(1, 1));
}

TEST(HeightmapNeighboursTest, SamplesPastAnEdgeComeFromTheTerrainOnThatSide)
{
    // centre | right, and the terrain above the right one: each at its own constant height.
    Heightmap centre, right, above, diagonal;
    for (Heightmap* map : {&centre, &right, &above, &diagonal})
    {
        map->SetResolution(33);
        map->SetSize(Vector3f(32.0F, 100.0F, 32.0F));
    }
    Fill(centre, 0.1F);
    Fill(right, 0.2F);
    Fill(above, 0.3F);
    Fill(diagonal, 0.4F);
    const float corner = 0.9F;
    right.SetHeights(1, 0, 1, 1, &corner, false);

    HeightmapNeighbours centreSet, rightSet, aboveSet, diagonalSet;
    centreSet.heightmap = &centre;
    rightSet.heightmap = &right;
    aboveSet.heightmap = &above;
    diagonalSet.heightmap = &diagonal;
    centreSet.side[HeightmapNeighbours::kRight] = &rightSet;
    centreSet.side[HeightmapNeighbours::kTop] = &aboveSet;
    rightSet.side[HeightmapNeighbours::kLeft] = &centreSet;
    rightSet.side[HeightmapNeighbours::kTop] = &diagonalSet;

    struct Case
    {
        int x, y;
        float height;
    };
    const Case cases[] = {
        {5, 5, 10.0F},   // inside
        {32, 5, 10.0F},  // the shared edge is this map's
        {33, 0, 90.0F},  // one past: the right map's second column (the edge counts once)
        {40, 5, 20.0F},  // further into the right map
        {5, 33, 30.0F},  // the terrain above
        {33, 33, 40.0F}, // diagonal, through the right terrain's own neighbour
        {-1, 5, 10.0F},  // no left neighbour: clamped
        {5, -3, 10.0F},  // no bottom neighbour: clamped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.height, centre.GetHeightAcrossNeighbours(c.x, c.y, centreSet), 0.01F)
            << c.x << "," << c.y;

    // A neighbour whose data is gone reads as no neighbour.
    rightSet.heightmap = nullptr;
    EXPECT_NEAR(10.0F, centre.GetHeightAcrossNeighbours(33, 0, centreSet), 0.01F);

    // Across a step between terrains the edge normal tilts; on the map alone it stays up.
    rightSet.heightmap = &right;
    EXPECT_FLOAT_EQ(1.0F, centre.GetNormalAtSample(32, 16).y);
    const Vector3f across = centre.GetNormalAcrossNeighbours(32, 16, centreSet);
    EXPECT_LT(across.y, 0.99F);
    EXPECT_LT(across.x, 0.0F);
}

TEST(HeightmapPatchVerticesTest, VerticesFollowTheSamplesAndNormalsCrossIntoNeighbours)
{
    Heightmap centre, right;
    for (Heightmap* map : {&centre, &right})
    {
        map->SetResolution(65);
        map->SetSize(Vector3f(128.0F, 100.0F, 64.0F));
    }
    Fill(centre, 0.0F);
    Fill(right, 0.5F);
    HeightmapNeighbours centreSet, rightSet;
    centreSet.heightmap = &centre;
    rightSet.heightmap = &right;
    centreSet.side[HeightmapNeighbours::kRight] = &rightSet;

    std::vector<Vector3f> positions(289), normals(289);
    std::vector<Vector2f> uvs(289);
    // Patch (1, 0) at level 0 covers samples 16 to 32 along x.
    centre.FillPatchVertices(1, 0, 0, centreSet, positions.data(), normals.data(), uvs.data());
    // Vertex 17 t + i sits at sample (16 + t, i).
    EXPECT_FLOAT_EQ(2.0F * 16.0F, positions[0].x);
    EXPECT_FLOAT_EQ(2.0F * 32.0F, positions[17 * 16 + 5].x);
    EXPECT_FLOAT_EQ(5.0F, positions[17 * 16 + 5].z);
    EXPECT_FLOAT_EQ(0.0F, positions[17 * 16 + 5].y);
    EXPECT_FLOAT_EQ(0.5F, uvs[17 * 16 + 5].x);
    EXPECT_FLOAT_EQ(5.0F / 64.0F, uvs[17 * 16 + 5].y);
    EXPECT_FLOAT_EQ(1.0F, normals[17 * 8].y);

    // The root patch (level 2) reaches the map's edge at sample 64, where the step up into the
    // right terrain tilts the normal.
    centre.FillPatchVertices(0, 0, 2, centreSet, positions.data(), normals.data(), uvs.data());
    EXPECT_FLOAT_EQ(128.0F, positions[17 * 16 + 16].x);
    EXPECT_FLOAT_EQ(1.0F, uvs[17 * 16 + 16].x);
    EXPECT_LT(normals[17 * 16 + 8].y, 0.99F);
    EXPECT_FLOAT_EQ(1.0F, normals[17 * 8 + 8].y);
}
