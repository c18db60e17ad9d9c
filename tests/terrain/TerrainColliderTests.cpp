// The terrain collider on the real kit: a height-field shape at the terrain's position, scaled
// from the heightmap, rebuilt with height edits, released with its data; tree capsules.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/terrain/TerrainCollider.h"
#include "Runtime/terrain/TerrainData.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// Checks against the live physics scene that a terrain collider turns a heightmap into a
// height-field shape and trees into capsules, and that both follow their data. The fixture builds
// terrain data whose heights rise along x, puts colliders on game objects and measures the ground
// by casting rays straight down. Tests then edit heights, send user messages or delete the data,
// and look at the shape pointer and the ray hits again. Whatever the helpers create is recorded
// and destroyed in TearDown, and the terrain physics hook is set only for the length of a test.
class TerrainColliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        terrain_test::EnsureTerrainClasses();
        SetTerrainPhysics(&terrain_test::ModulePhysics);
        // A skip in SetUp keeps the test body from running, so the bodies can use
        // GetPhysicsScene() without a check. TearDown still runs.
        if (GetPhysicsScene() == nullptr)
            GTEST_SKIP() << "no physics kit";
    }
    void TearDown() override
    {
        // Objects are looked up by id, so one that a test destroyed itself is passed over. Game
        // objects go first, because their colliders still refer to the terrain data deleted next.
        for (int id : m_GameObjects)
            if (Velto::GameObject* object = DynamicObjectCast<Velto::GameObject>(Object::IDToPointer(id)))
                DestroyGameObjectHierarchy(*object);
        // These are plain pointers: a test that deletes one itself must take it off the list
        // first.
        for (Object* object : m_Objects)
            DeleteObject(object);
        // Cleared last, so the hook is still in place while the colliders and the terrain data are
        // destroyed.
        SetTerrainPhysics(nullptr);
    }
    // 33 x 33 samples over 64 x 20 x 64, the height rising along x: sample x is x / 32 of the height.
    TerrainData* NewTerrainData()
    {
        TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(data);
        data->Reset();
        data->SetName("Ground");
        m_Objects.push_back(data);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(33);
        map.SetSize(Vector3f(64.0F, 20.0F, 64.0F));
        std::vector<float> values(33 * 33);
        // Row by row with z as the row: sample (16, 5) is entry 5 * 33 + 16 = 181 and holds 0.5,
        // which is 10 of the 20 units of height.
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[size_t(z) * 33 + size_t(x)] = float(x) / 32.0F;
        map.SetHeights(0, 0, 33, 33, values.data(), false);
        return data;
    }
    Velto::GameObject* NewObject(const char* name, const Vector3f& position)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        object->GetTransform()->SetPosition(position);
        m_GameObjects.push_back(object->GetInstanceID());
        return object;
    }
    // EXPECT does not stop the test, so a failed add is reported with its error text and the
    // caller still gets null.
    template <class T> T* Add(Velto::GameObject* object)
    {
        core::string error;
        T* component = static_cast<T*>(AddComponent(*object, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(nullptr, component) << error.c_str();
        return component;
    }
    // The height a downward ray meets at (x, z), -1000 when it meets nothing.
    static float Ground(float x, float z)
    {
        // The ray starts at y 500 and is 1000 long, so it ends at -500. The miss value -1000 lies
        // below that and cannot be mistaken for a hit.
        NxRay ray;
        ray.orig = NxVec3(x, 500.0F, z);
        ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
        NxRaycastHit hit;
        const NxShape* shape =
            GetPhysicsScene()->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 1000.0F);
        return shape != nullptr ? hit.worldImpact.y : -1000.0F;
    }
    std::vector<Object*> m_Objects;
    std::vector<int> m_GameObjects;
};
} // namespace

TEST_F(TerrainColliderTest, HeightFieldSitsAtTheTerrainAndFollowsItsHeights)
{
    TerrainData* data = NewTerrainData();
    Velto::GameObject* object = NewObject("Terrain", Vector3f(10.0F, 2.0F, 30.0F));
    // The terrain ignores its transform's rotation and scale.
    object->GetTransform()->SetRotation(Quaternionf(0.0F, 0.3826834F, 0.0F, 0.9238795F));
    // The rotation just set is 45 degrees about y; a shape that followed it would give other
    // heights at the points tested below.
    TerrainCollider* collider = Add<TerrainCollider>(object);
    collider->SetTerrainData(data);
    NxShape* shape = collider->GetKitShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(NX_SHAPE_HEIGHTFIELD, shape->getType());
    // 33 samples span 32 intervals, so 64 / 32 = 2 units between rows.
    EXPECT_FLOAT_EQ(2.0F, shape->getRowScale());
    // Heights are held as whole steps, 32766 of them to the full height. One step is about 0.0006
    // units, well inside the 0.01 the ray checks allow.
    EXPECT_FLOAT_EQ(20.0F / 32766.0F, shape->getHeightScale());
    EXPECT_FLOAT_EQ(1.0F / 64.0F, collider->GetInverseSize().x);
    EXPECT_FLOAT_EQ(1.0F / 20.0F, collider->GetInverseSize().y);
    // The heightmap keeps its own list of colliders. The game object joins the data's users only
    // further down, so the height edit reaches the collider without a user message.
    EXPECT_EQ(1U, data->GetHeightmap().GetColliders().size());

    // World x = 10 + 2 * sample x: at sample 16 the ground is 2 + 10, at sample 24 it is 2 + 15.
    EXPECT_NEAR(12.0F, Ground(42.0F, 40.0F), 0.01F);
    EXPECT_NEAR(17.0F, Ground(58.0F, 70.0F), 0.01F);
    // The terrain starts at world x 10, so a ray at x 5 passes beside it.
    EXPECT_EQ(-1000.0F, Ground(5.0F, 40.0F));

    // A height edit rebuilds the shape from the new heights.
    const float flat = 0.0F;
    // Only sample (16, 5) drops to zero, and the ray below falls exactly on it: (42 - 10) / 2 = 16
    // and (40 - 30) / 2 = 5.
    data->GetHeightmap().SetHeights(16, 5, 1, 1, &flat, false);
    // Read from the collider again, since the rebuild may have replaced the shape behind the
    // earlier pointer.
    ASSERT_NE(nullptr, collider->GetKitShape());
    EXPECT_NEAR(2.0F, Ground(42.0F, 40.0F), 0.01F);

    // The same data again changes nothing; the terrain has no material of its own.
    NxShape* before = collider->GetKitShape();
    collider->SetTerrainData(data);
    EXPECT_EQ(before, collider->GetKitShape());
    LogListenerCapture log;
    collider->SetMaterial(nullptr);
    EXPECT_TRUE(log.Contains(
        "Setting the Material property is not supported for Colliders of type TerrainCollider."));

    // Tree changes leave the shape; the data's destruction takes it.
    data->AddUser(object);
    data->NotifyUsers(kTerrainTreeInstancesChanged);
    EXPECT_EQ(before, collider->GetKitShape());
    // Sent by hand while the data stays alive, so the heightmap's collider list can still be read
    // afterwards.
    data->NotifyUsers(kTerrainDataDestroyed);
    EXPECT_EQ(nullptr, collider->GetKitShape());
    EXPECT_TRUE(data->GetHeightmap().GetColliders().empty());
    EXPECT_EQ(-1000.0F, Ground(42.0F, 40.0F));
}

// Three trees are placed, pine, bush, pine. The bush prefab has no capsule, so it must be left out
// while the two pines keep their order.
TEST_F(TerrainColliderTest, TreesWithCapsulePrefabsGetCapsules)
{
    TerrainData* data = NewTerrainData();
    Velto::GameObject* pine = NewObject("Pine", Vector3f(0.0F, 0.0F, 0.0F));
    CapsuleCollider* prefabCapsule = Add<CapsuleCollider>(pine);
    prefabCapsule->SetRadius(0.5F);
    prefabCapsule->SetHeight(4.0F);
    prefabCapsule->SetCenter(Vector3f(0.0F, 2.0F, 0.0F));
    // The prefab's capsule is switched off, yet its dimensions must still be used for the trees.
    prefabCapsule->SetEnabled(false);
    Velto::GameObject* bush = NewObject("Bush", Vector3f(0.0F, 0.0F, 0.0F));
    std::vector<TreePrototype> prototypes(2);
    prototypes[0].prefab = pine;
    prototypes[1].prefab = bush;
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.SetTreePrototypes(prototypes);
    TreeInstance tree;
    tree.position = Vector3f(0.5F, 0.0F, 0.25F);
    tree.index = 0;
    trees.AddTree(tree);
    tree.index = 1;
    trees.AddTree(tree);
    tree.index = 0;
    tree.position = Vector3f(0.75F, 0.0F, 0.5F);
    tree.widthScale = -2.0F;
    trees.AddTree(tree);

    Velto::GameObject* object = NewObject("Terrain", Vector3f(10.0F, 2.0F, 30.0F));
    TerrainCollider* collider = Add<TerrainCollider>(object);
    collider->SetTerrainData(data);
    ASSERT_EQ(2U, collider->GetTreeShapes().size());
    const NxShape* first = collider->GetTreeShapes()[0];
    EXPECT_EQ(NX_SHAPE_CAPSULE, first->getType());
    EXPECT_FLOAT_EQ(0.5F, first->getRadius());
    // The kit's height leaves out the two round ends: 4 - 2 * 0.5 = 3.
    EXPECT_FLOAT_EQ(3.0F, first->getHeight());
    // Origin + size * position + the prefab's centre: (10 + 32, 2 + 10 + 2, 30 + 16).
    EXPECT_NEAR(42.0F, first->getGlobalPose().t.x, 1e-3F);
    // The tree was given y 0, so the 10 in this sum is the height of the ramp halfway along x.
    EXPECT_NEAR(14.0F, first->getGlobalPose().t.y, 1e-3F);
    EXPECT_NEAR(46.0F, first->getGlobalPose().t.z, 1e-3F);
    // The second pine's width scale of -2 doubles the radius of 0.5, and its sign is dropped.
    EXPECT_FLOAT_EQ(1.0F, collider->GetTreeShapes()[1]->getRadius());

    collider->SetEnabled(false);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
}

// The radius is scaled by the size of the width, and the kit height is the scaled full height less
// both caps, with 1e-5 as the floor for each. For height 4, scale -2 and radius 0.5 that is 4 * 2
// - 2 * 0.5 = 7.
TEST(TreeCapsuleTest, CapsulesFromPrefabAndTreeScales)
{
    struct Case
    {
        float radius, height, width, scaleY;
        float kitRadius, kitHeight;
    };
    const Case cases[] = {
        {0.5F, 2.0F, 2.0F, 1.0F, 1.0F, 1e-5F}, // the caps take the whole height
        {0.5F, 4.0F, 1.0F, 1.0F, 0.5F, 3.0F},
        {0.5F, 4.0F, -2.0F, 1.0F, 1.0F, 2.0F}, // a negative width still gives a radius
        {0.5F, 4.0F, 1.0F, -2.0F, 0.5F, 7.0F},
        {0.0F, 0.0F, 0.0F, 0.0F, 1e-5F, 1e-5F},
    };
    for (const Case& c : cases)
    {
        const TreeCapsule capsule =
            ComputeTreeCapsule(c.radius, c.height, Vector3f(1.0F, 2.0F, 3.0F), c.width, c.scaleY);
        EXPECT_FLOAT_EQ(c.kitRadius, capsule.radius) << c.width << " " << c.scaleY;
        EXPECT_FLOAT_EQ(c.kitHeight, capsule.height) << c.width << " " << c.scaleY;
        // Unlike the sizes, the offset keeps the sign of the scale: a width of -2 puts x at -2.
        EXPECT_FLOAT_EQ(1.0F * c.width, capsule.offset.x);
        EXPECT_FLOAT_EQ(2.0F * c.scaleY, capsule.offset.y);
    }
}

TEST_F(TerrainColliderTest, DataDestroyedUnderAColliderThatIsNoUserTakesItsShape)
{
    TerrainData* data = NewTerrainData();
    Velto::GameObject* object = NewObject("Terrain", Vector3f(0.0F, 0.0F, 0.0F));
    TerrainCollider* collider = Add<TerrainCollider>(object);
    collider->SetTerrainData(data);
    ASSERT_NE(nullptr, collider->GetKitShape());
    const uint32_t fields = GetPhysicsSDK()->getNbHeightFields();
    // The game object never joined the data's users, so no message reaches the collider.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), data));
    // Already off m_Objects, or TearDown would delete it a second time.
    DeleteObject(data);
    EXPECT_EQ(nullptr, collider->GetKitShape());
    EXPECT_EQ(fields - 1, GetPhysicsSDK()->getNbHeightFields());
    // Switching the collider off and on must not bring back a shape from the deleted data.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    EXPECT_EQ(nullptr, collider->GetKitShape());
}

// In cell (0, 0) two opposite corners are 10 high and the other two 0, so a split along the wrong
// diagonal puts the centre 10 units off.
TEST_F(TerrainColliderTest, RaysMeetTheSurfaceThatIsDrawnAndSampledOnTwistedCells)
{
    TerrainData* data = NewTerrainData();
    // A checkerboard: every cell is twisted, its two diagonals 10 apart at the centre.
    std::vector<float> values(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            values[size_t(z) * 33 + size_t(x)] = (x + z) % 2 == 0 ? 0.5F : 0.0F;
    Heightmap& map = data->GetHeightmap();
    map.SetHeights(0, 0, 33, 33, values.data(), false);
    Velto::GameObject* object = NewObject("Terrain", Vector3f(10.0F, 2.0F, 30.0F));
    Add<TerrainCollider>(object)->SetTerrainData(data);

    // Cell centres and points off the diagonal, each side of it.
    const float offsets[][2] = {{0.5F, 0.5F}, {0.25F, 0.6F}, {0.7F, 0.2F}, {0.1F, 0.9F}};
    int checked = 0;
    // Steps of 5 and 7 visit even and odd cells, so both directions of twist are met.
    for (int cx = 3; cx < 30; cx += 5)
        for (int cz = 2; cz < 30; cz += 7)
            for (const auto& offset : offsets)
            {
                // Cell 3 with offset 0.5 gives u = 3.5 / 32, which is world x 10 + 64 * 3.5 / 32 =
                // 17.
                const float u = (float(cx) + offset[0]) / 32.0F;
                const float v = (float(cz) + offset[1]) / 32.0F;
                const float expected = 2.0F + map.GetInterpolatedHeight(u, v);
                EXPECT_NEAR(expected, Ground(10.0F + 64.0F * u, 30.0F + 64.0F * v), 0.01F)
                    << "cell " << cx << ", " << cz << " at " << offset[0] << ", " << offset[1];
                ++checked;
            }
    // Makes sure the loops ran: 6 cells along x, 4 along z and 4 points in each.
    EXPECT_EQ(6 * 4 * 4, checked);
}
