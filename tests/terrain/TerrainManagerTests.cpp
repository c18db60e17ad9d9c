// The terrain runtime: enabled terrains and the active one, renderer sets per camera (made on
// first use, kept 100 unused frames, flushed by moves and rebuilds), height sampling, settings,
// and terrains that go away while still linked.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainManager.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// Each test has its own TerrainManager, so terrains from other tests never show up in its lists.
// The manager is declared before the terrains that refer to it and therefore outlives them.
class TerrainManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { terrain_test::EnsureTerrainClasses(); }
    void TearDown() override
    {
        // Terrains go first because they refer to the game objects and the data deleted after
        // them. Game objects are kept as instance ids, so one that no longer resolves is skipped
        // instead of being destroyed twice.
        m_Terrains.clear();
        for (int id : m_GameObjects)
            if (Velto::GameObject* object = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*object);
        for (Object* object : m_Objects)
            DeleteObject(object);
    }
    TerrainData* NewData()
    {
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(data);
        data->Reset();
        m_Objects.push_back(data);
        // 33 samples over 64 units put one every 2 units. The ramp rises along x only: 32 units in
        // is sample 16, or 16 / 32 = 0.5 of the 10 unit height, which is 5.
        data->GetHeightmap().SetResolution(33);
        data->GetHeightmap().SetSize(Vector3f(64.0F, 10.0F, 64.0F));
        std::vector<float> ramp(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                ramp[size_t(z) * 33 + size_t(x)] = float(x) / 32.0F;
        data->GetHeightmap().SetHeights(0, 0, 33, 33, ramp.data(), false);
        return data;
    }
    // The terrain returned is owned by m_Terrains and is not yet enabled, so each test chooses
    // when it registers with the manager.
    NativeTerrain* NewTerrain(const char* name, TerrainData* data, const Vector3f& position, int layer = 0)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        object->SetLayer(uint32_t(layer));
        object->GetTransform()->SetPosition(position);
        m_GameObjects.push_back(object->GetInstanceID());
        m_Terrains.emplace_back(new NativeTerrain(m_Manager, object));
        m_Terrains.back()->SetTerrainData(data);
        return m_Terrains.back().get();
    }
    static TerrainCullCamera Camera(const void* key, int frame, uint32_t mask = 0xFFFFFFFFu)
    {
        // The key is only an identity for finding the camera's renderer set. The frame number is
        // what the age of a set is measured by.
        return TerrainCullCamera{key, mask,
                                 TerrainLODCamera{Vector3f(32.0F, 50.0F, 32.0F), 0.3F, 60.0F, 480.0F}, frame};
    }
    TerrainManager m_Manager;
    std::vector<std::unique_ptr<NativeTerrain>> m_Terrains;
    std::vector<Object*> m_Objects;
    std::vector<int> m_GameObjects;
};
} // namespace

TEST_F(TerrainManagerTest, EnabledTerrainsAndTheActiveOne)
{
    TerrainData* data = NewData();
    NativeTerrain* a = NewTerrain("A", data, Vector3f(0.0F, 0.0F, 0.0F));
    NativeTerrain* b = NewTerrain("B", data, Vector3f(64.0F, 0.0F, 0.0F));
    a->OnEnable();
    b->OnEnable();
    // Enabling makes a terrain the active one, so b had taken over from a. This repeated call
    // makes a active again without adding a second entry to the list.
    a->OnEnable();
    EXPECT_EQ((std::vector<NativeTerrain*>{a, b}), m_Manager.GetActiveTerrains());
    EXPECT_EQ(a, m_Manager.GetActiveTerrain());
    // The data tracks its users by game object: enabling adds the entry and disabling takes it
    // out.
    EXPECT_TRUE(data->HasUser(a->GetGameObject()));
    // Disabling the active terrain leaves none active, though another stays enabled.
    a->OnDisable();
    EXPECT_EQ(nullptr, m_Manager.GetActiveTerrain());
    EXPECT_EQ(std::vector<NativeTerrain*>{b}, m_Manager.GetActiveTerrains());
    EXPECT_FALSE(data->HasUser(a->GetGameObject()));
}

TEST_F(TerrainManagerTest, ATerrainDestroyedWhileLinkedLeavesNoPointerBehind)
{
    TerrainData* data = NewData();
    NativeTerrain* a = NewTerrain("A", data, Vector3f(0.0F, 0.0F, 0.0F));
    NativeTerrain* b = NewTerrain("B", data, Vector3f(64.0F, 0.0F, 0.0F));
    // The third argument is the right side, which is the link checked after b has gone.
    a->SetNeighbors(nullptr, nullptr, b, nullptr);
    b->SetNeighbors(a, nullptr, nullptr, nullptr);
    a->OnEnable();
    b->OnEnable();
    // The pass puts both terrains in the frame list, one more place that would keep a pointer to
    // b.
    m_Manager.CullAllTerrains(Camera(this, 0));
    ASSERT_EQ(2U, m_Manager.GetFrameTerrains().size());

    // Destroyed without being disabled first.
    m_Terrains.pop_back();
    EXPECT_EQ(std::vector<NativeTerrain*>{a}, m_Manager.GetActiveTerrains());
    EXPECT_EQ(std::vector<NativeTerrain*>{a}, m_Manager.GetFrameTerrains());
    // b was enabled last and was therefore active; a does not take its place.
    EXPECT_EQ(nullptr, m_Manager.GetActiveTerrain());
    EXPECT_EQ(nullptr, a->GetNeighbor(TerrainPatchRenderer::kSideRight));
    EXPECT_EQ(1U, data->GetUsers().size());
    // A second pass walks the lists again and would run into any pointer left to b. The key is
    // unchanged, so a keeps its single set.
    m_Manager.CullAllTerrains(Camera(this, 1));
    EXPECT_EQ(1U, a->GetCameraRenderers().size());
}

TEST_F(TerrainManagerTest, RendererSetsLiveWhileTheirCameraUsesThem)
{
    TerrainData* data = NewData();
    NativeTerrain* terrain = NewTerrain("T", data, Vector3f(0.0F, 0.0F, 0.0F), 3);
    terrain->OnEnable();
    // The addresses serve as the two camera keys; the values are never read.
    const int first = 1, second = 2;
    // A camera that does not see the layer gets nothing.
    m_Manager.CullAllTerrains(Camera(&first, 0, ~(1U << 3)));
    EXPECT_TRUE(m_Manager.GetFrameTerrains().empty());
    EXPECT_TRUE(terrain->GetCameraRenderers().empty());

    m_Manager.CullAllTerrains(Camera(&first, 0));
    // The first camera's set was last used in frame 0. At frame 100 its age is 100 and it is kept;
    // at frame 101 the age passes the limit and it is dropped, leaving only the second camera's.
    m_Manager.CullAllTerrains(Camera(&second, 100));
    ASSERT_EQ(2U, terrain->GetCameraRenderers().size());
    m_Manager.CullAllTerrains(Camera(&second, 101));
    ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
    EXPECT_EQ(&second, terrain->GetCameraRenderers()[0].camera);

    // A move flushes the sets; the pass makes a new one at the new place.
    terrain->GetGameObject()->GetTransform()->SetPosition(Vector3f(5.0F, 0.0F, 0.0F));
    m_Manager.CullAllTerrains(Camera(&second, 102));
    ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
    // A set that had survived the move would still report x = 0.
    EXPECT_FLOAT_EQ(5.0F, terrain->GetCameraRenderers()[0].patchRenderer->GetPosition().x);

    // A rebuild flushes at once; height changes wait for the next pass.
    terrain->OnTerrainChanged(kTerrainRebuildAll);
    EXPECT_TRUE(terrain->GetCameraRenderers().empty());
    terrain->OnTerrainChanged(kTerrainHeightsChanged | kTerrainTreeInstancesChanged);
    // Changes are collected as bits, so several kinds can wait together until a pass takes them
    // all and leaves 0.
    EXPECT_EQ(kTerrainHeightsChanged | kTerrainTreeInstancesChanged, terrain->GetPendingChanges());
    m_Manager.CullAllTerrains(Camera(&second, 103));
    EXPECT_EQ(0, terrain->GetPendingChanges());
}

TEST_F(TerrainManagerTest, HeightsAreSampledInsideTheTerrainOnly)
{
    TerrainData* data = NewData();
    // An origin away from zero shows that positions are made relative to it. For x = 132, (132 -
    // 100) / 64 = 0.5 gives a height of 5, and the origin's 7 is added for 12. At z = 264.5 the
    // offset of 64.5 is past the 64 unit side, so the point is outside.
    const Vector3f origin(100.0F, 7.0F, 200.0F);
    struct Case
    {
        float x, z;
        bool inside;
        float height;
    };
    const Case cases[] = {
        {132.0F, 232.0F, true, 7.0F + 5.0F}, {164.0F, 200.0F, true, 7.0F + 10.0F}, // u = 1: the far edge
        {164.01F, 200.0F, false, 0.0F},      {99.99F, 210.0F, false, 0.0F},
        {120.0F, 264.5F, false, 0.0F},
    };
    for (const Case& c : cases)
    {
        float height = -1.0F;
        EXPECT_EQ(c.inside, m_Manager.SampleHeight(data, origin, Vector3f(c.x, 0.0F, c.z), height)) << c.x;
        // The height is compared only for points inside; for the others just the false result
        // counts.
        if (c.inside)
        {
            EXPECT_NEAR(c.height, height, 1e-3F) << c.x;
        }
    }
    float height = 0.0F;
    EXPECT_FALSE(m_Manager.SampleHeight(nullptr, origin, origin, height));

    // The runtime's own sampling: above the terrain's origin, edges clamped.
    NativeTerrain* terrain = NewTerrain("T", data, origin);
    // The result leaves out the origin's y, so it is 5 here and not 12. In the next check x = 500
    // lies 400 units in, far past the edge, and is clamped to the last sample's 10 instead of
    // being refused.
    EXPECT_NEAR(5.0F, terrain->SampleHeight(Vector3f(132.0F, 0.0F, 232.0F)), 1e-3F);
    EXPECT_NEAR(10.0F, terrain->SampleHeight(Vector3f(500.0F, 0.0F, 232.0F)), 1e-3F);
}

TEST_F(TerrainManagerTest, SettingsAreClampedOrKept)
{
    NativeTerrain* terrain = NewTerrain("T", NewData(), Vector3f(0.0F, 0.0F, 0.0F));
    // Each pair is the value set and the value expected back: 1.5 and -0.5 are pulled to the ends
    // of the range 0 to 1, while 0.25 passes unchanged.
    const float densities[][2] = {{1.5F, 1.0F}, {-0.5F, 0.0F}, {0.25F, 0.25F}};
    for (const auto& d : densities)
    {
        terrain->SetDetailObjectDensity(d[0]);
        EXPECT_FLOAT_EQ(d[1], terrain->GetDetailObjectDensity()) << d[0];
    }
    terrain->SetLightmapSize(512);
    EXPECT_EQ(1024, terrain->GetLightmapSize());
    terrain->OnEnable();
    // The pass creates a renderer set first, so that the lightmap index has to reach an existing
    // patch renderer as well as the terrain itself.
    m_Manager.CullAllTerrains(Camera(this, 0));
    m_Manager.SetLightmapIndexOnAllTerrains(3);
    EXPECT_EQ(3, terrain->GetLightmapIndex());
    EXPECT_EQ(3, terrain->GetCameraRenderers()[0].patchRenderer->GetLightmapIndex());
}
