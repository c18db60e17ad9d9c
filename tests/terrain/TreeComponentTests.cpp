// The tree component: before its MeshRenderer draws, the renderer's property block holds only the
// wind on its box, in the tree's own space.
#include <gtest/gtest.h>

#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/WindZone.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/terrain/Tree.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// Sends kOnWillRenderObject to an object that carries a Tree component and reads back the property
// block of the renderer beside it. The component classes must be registered before objects are
// made by class name, so each test starts with EnsureTerrainClasses. The expected wind comes from
// the wind manager, asked about the renderer's own world box.
const ShaderLab::FastPropertyName kWind("_Wind");

TEST(TreeComponent, TheRendererGetsTheWindInTheTreesSpaceAndNothingElse)
{
    terrain_test::EnsureTerrainClasses();
    Velto::GameObject* tree =
        CreateGameObjectWithComponents("Tree", "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr);
    ASSERT_NE(nullptr, tree);
    ASSERT_NE(nullptr, tree->FindComponentOfExactClass(kClassIDTree));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(tree->FindComponentOfExactClass(kClassIDMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    // A stale property is planted so that the count of 1 below shows the block was emptied first,
    // not just added to.
    renderer->GetOrCreatePropertyBlock().AddFloat(ShaderLab::FastPropertyName("_Other"), 2.0F);

    // No wind zone: zero wind, and the other property is gone.
    tree->DispatchMessage(kOnWillRenderObject);
    ASSERT_NE(nullptr, renderer->GetCustomProperties());
    const float* wind = renderer->GetCustomProperties()->GetVector(kWind);
    ASSERT_NE(nullptr, wind);
    EXPECT_EQ(0.0F, wind[0]);
    EXPECT_EQ(0.0F, wind[3]);
    EXPECT_EQ(1, int(renderer->GetCustomProperties()->GetProperties().Size()));

    // A directional zone blowing along world +z reaches a tree turned 90 degrees about y along its
    // local -x.
    Velto::GameObject* zoneObject = CreateGameObjectWithComponents("Wind", "Transform", "WindZone", nullptr);
    ASSERT_NE(nullptr, zoneObject);
    // The quaternion is (0, sin 45, 0, cos 45), a quarter turn about y.
    tree->GetTransform()->SetRotation(Quaternionf(0.0F, 0.7071068F, 0.0F, 0.7071068F));
    tree->DispatchMessage(kOnWillRenderObject);
    wind = renderer->GetCustomProperties()->GetVector(kWind);
    ASSERT_NE(nullptr, wind);
    // The box is read after the turn, so the expected wind is worked out for the tree as it now
    // stands.
    const AABB box = [&]
    {
        AABB b;
        renderer->GetWorldAABB(b);
        return b;
    }();
    const Vector4f world = GetWindManager().WindForBounds(box);
    // With no wind at all the checks below would pass as 0 against 0, so the zone must be felt
    // first.
    ASSERT_GT(world.z, 0.0F);
    EXPECT_NEAR(-world.z, wind[0], 1e-5F);
    EXPECT_NEAR(0.0F, wind[2], 1e-5F);
    // The fourth component is no part of the direction, so the turn leaves it exactly as it was.
    EXPECT_EQ(world.w, wind[3]);

    DestroyGameObjectHierarchy(*zoneObject);
    DestroyGameObjectHierarchy(*tree);
}

TEST(TreeComponent, OnlyAnExactMeshRendererGetsTheWind)
{
    terrain_test::EnsureTerrainClasses();
    Velto::GameObject* tree =
        CreateGameObjectWithComponents("Skinned", "Transform", "SkinnedMeshRenderer", "Tree", nullptr);
    ASSERT_NE(nullptr, tree);
    Renderer* renderer = static_cast<Renderer*>(tree->FindComponentOfExactClass(kClassIDSkinnedMeshRenderer));
    ASSERT_NE(nullptr, renderer);
    tree->DispatchMessage(kOnWillRenderObject);
    const MaterialPropertyBlock* block = renderer->GetCustomProperties();
    // Having no block and having a block without _Wind both count as untouched.
    EXPECT_TRUE(block == nullptr || block->GetVector(kWind) == nullptr);
    DestroyGameObjectHierarchy(*tree);
}
} // namespace
