// The tree renderer: the distances in effect, the fade of near trees, which trees draw as meshes
// or billboards, the light slots, the mesh trees' blocks, and the terrain runtime handing its mesh
// trees to the camera's cull.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/lighting/Light.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainManager.h"
#include "Runtime/terrain/TerrainMeshRenderer.h"
#include "Runtime/terrain/TreeRenderer.h"
#include "Runtime/textures/RenderTexture.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/terrain/TerrainShaderSupport.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// Checks the tree renderer from its plain distance arithmetic up to a full camera cull. The
// fixture builds a mesh, a prefab that uses it, terrain data with three trees and a camera. Most
// tests then make a TreeRenderer over that tree database, call Render, and read back which trees
// became meshes or billboards, what their blocks hold and what was queued on the camera. The last
// one goes through NativeTerrain and CullCamera instead of calling Render itself. The camera's
// queue and the render texture switch outlive a single call, so they have to be reset.
TEST(TreeRenderDistancesTest, TheDistancesInEffectFollowTheSettings)
{
    struct Case
    {
        float billboard, tree, crossFade;
        bool imposter;
        TreeRenderDistances expected;
    };
    // The expected values are billboard distance, cross-fade length and far distance. The
    // cross-fade is held between 0 and the room left before the tree distance: 52 - 50 leaves 2 of
    // the 5 asked for.
    const Case cases[] = {
        {50.0F, 500.0F, 5.0F, true, {50.0F, 5.0F, 500.0F}},
        // Billboards beyond the trees: the tree distance, no cross-fade.
        {600.0F, 500.0F, 5.0F, true, {500.0F, 0.0F, 500.0F}},
        {50.0F, 500.0F, -3.0F, true, {50.0F, 0.0F, 500.0F}},
        {50.0F, 52.0F, 5.0F, true, {50.0F, 2.0F, 52.0F}},
        // No imposter: nothing beyond the billboard distance.
        {50.0F, 500.0F, 5.0F, false, {50.0F, 0.0F, 50.0F}},
    };
    for (const Case& c : cases)
    {
        const TreeRenderDistances d =
            ComputeTreeRenderDistances(c.billboard, c.tree, c.crossFade, c.imposter);
        EXPECT_FLOAT_EQ(c.expected.billboard, d.billboard) << c.billboard << " " << c.tree;
        EXPECT_FLOAT_EQ(c.expected.crossFade, d.crossFade) << c.billboard << " " << c.tree;
        EXPECT_FLOAT_EQ(c.expected.far, d.far) << c.billboard << " " << c.tree;
    }
    // The fade takes a squared distance and falls in a straight line across the cross-fade: at 55
    // it is 1 - (55 - 50) / 10 = 0.5, and at 60 it reaches 0.
    const TreeRenderDistances fading = {50.0F, 10.0F, 500.0F};
    EXPECT_FLOAT_EQ(1.0F, ComputeTreeFade(fading, 40.0F * 40.0F));
    EXPECT_FLOAT_EQ(1.0F, ComputeTreeFade(fading, 50.0F * 50.0F));
    EXPECT_FLOAT_EQ(0.5F, ComputeTreeFade(fading, 55.0F * 55.0F));
    EXPECT_FLOAT_EQ(0.0F, ComputeTreeFade(fading, 60.0F * 60.0F));
    // A cross-fade of length 0 must not disturb the result: a tree just inside the billboard
    // distance is still fully a mesh.
    EXPECT_FLOAT_EQ(1.0F, ComputeTreeFade({50.0F, 0.0F, 500.0F}, 49.9F * 49.9F));
}

// A flat 256 x 10 x 256 terrain with one tree prototype (a 1 x 2 x 1 box on the soft-occlusion
// shader) and three trees along +z from a camera at (128, 5, 0) looking along +z: 10 away, exactly
// at the mesh range (50 + 5) and 190 away.
class TreeRendererTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so everything made here lives
        // within it.
        GLESDeviceTest::SetUp();
        terrain_test::EnsureTerrainClasses();
        // The shaders come before the material, because FindShader below searches the script
        // mapper that this object fills.
        m_Shaders.reset(new terrain_test::TerrainShaders({"Diffuse", "Hidden/TerrainEngine/BillboardTree",
                                                          "Hidden/Nature/Tree Soft Occlusion Rendertex",
                                                          "Nature/Tree Soft Occlusion"}));
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
        Object::AssignNewInstanceID(m_Mesh);
        m_Mesh->Reset();
        const Vector3f corners[4] = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F),
                                     Vector3f(-0.5F, 2.0F, 0.0F), Vector3f(0.5F, 2.0F, 0.0F)};
        m_Mesh->SetVertices(corners, 4);
        const uint32_t quad[6] = {0, 2, 1, 1, 2, 3};
        m_Mesh->SetIndices(quad, 6, 0, 0, 0);
        // The quad has no depth of its own; these bounds give it half a unit each way along z,
        // which makes the 1 x 2 x 1 box.
        m_Mesh->SetBounds(AABB(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.5F)));
        Shader* shader = GetScriptMapperPtr()->FindShader("Nature/Tree Soft Occlusion");
        ASSERT_NE(nullptr, shader);
        m_Material = Velto::Material::CreateMaterial(*shader, 0);
        m_Prefab = CreateGameObjectWithComponents("Oak", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        static_cast<MeshFilter*>(m_Prefab->FindComponentOfClass(kClassIDMeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        Renderer* renderer = static_cast<Renderer*>(m_Prefab->FindComponentOfClass(kClassIDRenderer));
        // The slot has to exist before a material can be put in it.
        renderer->SetMaterialCount(1);
        renderer->SetMaterialSlot(PPtr<Velto::Material>(m_Material), 0);

        m_Data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
        Object::AssignNewInstanceID(m_Data);
        m_Data->Reset();
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(256.0F, 10.0F, 256.0F));
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = m_Prefab;
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        trees.instances.assign(3, TreeInstance());
        // Positions are fractions of the 256-unit terrain: x 0.5 is 128, straight ahead of the
        // camera. Dividing by 256 is exact in binary, so the second tree stands at exactly 55 and
        // really tests the boundary.
        trees.instances[0].position = Vector3f(0.5F, 0.0F, 10.0F / 256.0F);
        trees.instances[1].position = Vector3f(0.5F, 0.0F, 55.0F / 256.0F);
        trees.instances[2].position = Vector3f(0.5F, 0.0F, 190.0F / 256.0F);
        // The prototypes are set last, when the prefab already has its mesh, bounds and material
        // and the instances are in place.
        trees.SetTreePrototypes(prototypes);

        m_CameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
        m_CameraObject->GetTransform()->SetPosition(Vector3f(128.0F, 5.0F, 0.0F));
        m_Camera =
            static_cast<Camera*>(m_CameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    }
    void TearDown() override
    {
        // The queue is emptied before the objects its entries may refer to are destroyed.
        m_Camera->GetIntermediateRenderers().Clear();
        for (Velto::GameObject* light : m_Lights)
            DestroyGameObjectHierarchy(*light);
        DestroyGameObjectHierarchy(*m_CameraObject);
        DeleteObject(m_Data);
        // Users go before what they use: the terrain data before the prefab, the prefab before its
        // material and mesh, and the shaders last.
        DestroyGameObjectHierarchy(*m_Prefab);
        DeleteObject(m_Material);
        DeleteObject(m_Mesh);
        m_Shaders.reset();
        // This switch is shared by the whole process. Turning it back on here keeps a test that
        // stopped early from leaving later tests without render textures.
        RenderTexture::SetEnabled(true);
        GLESDeviceTest::TearDown();
    }
    // The size matches the heightmap's and the terrain sits at the origin, so a tree's world
    // position is its fraction times the size.
    std::unique_ptr<TreeRenderer> NewRenderer()
    {
        return std::unique_ptr<TreeRenderer>(new TreeRenderer(
            m_Data->GetTreeDatabase(), Vector3f(256.0F, 10.0F, 256.0F), Vector3f(0.0F, 0.0F, 0.0F), -1));
    }
    // The intensity of 0.5 halves the colour that reaches the shader, so a slot that held the
    // plain colour would be noticed. The object is kept in m_Lights for TearDown to destroy.
    Light* NewLight(const ColorRGBAf& colour)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents("Sun", "Transform", "Light", nullptr);
        m_Lights.push_back(object);
        Light* light = static_cast<Light*>(object->FindComponentOfClass(kClassIDLight));
        light->SetType(kLightDirectional);
        light->SetColor(colour);
        light->SetIntensity(0.5F);
        return light;
    }
    // Reads what Render left in the global shader properties, where the light slots are written.
    static Vector4f Global(const char* name)
    {
        return GetVectorValue(ShaderLab::GetGlobalProperties(), ShaderLab::FastPropertyName(name));
    }
    std::unique_ptr<terrain_test::TerrainShaders> m_Shaders;
    Mesh* m_Mesh = nullptr;
    Velto::Material* m_Material = nullptr;
    Velto::GameObject* m_Prefab = nullptr;
    TerrainData* m_Data = nullptr;
    Velto::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Velto::GameObject*> m_Lights;
};

TEST_P(TreeRendererTest, NearTreesAreMeshesAndFarOnesBillboardsFarthestFirst)
{
    std::unique_ptr<TreeRenderer> renderer = NewRenderer();
    ASSERT_TRUE(renderer->IsSetUp());
    ASSERT_NE(nullptr, renderer->GetImposter());
    ASSERT_TRUE(renderer->GetImposter()->IsValid());
    // Each tree has a renderer of its own, also those that end up drawn as billboards.
    EXPECT_EQ(3, renderer->GetRendererCount());
    // Billboard distance 50 plus cross-fade 5 gives a mesh range of 55: the tree at 10 is inside,
    // the one at 55 is not, and the one at 190 is still within the tree distance of 500.
    renderer->Render(*m_Camera, {}, 50.0F, 500.0F, 5.0F, 50, 0);
    EXPECT_EQ(std::vector<int>{0}, renderer->GetMeshTrees());
    // The tree exactly at the mesh range is a billboard.
    EXPECT_EQ((std::vector<int>{2, 1}), renderer->GetLastBillboards());
    EXPECT_EQ(1, renderer->GetImposter()->GetRenderCount());
    // The billboard mesh is queued with the imposter camera's axes.
    EXPECT_EQ(1, m_Camera->GetIntermediateRenderers().GetCount());
    const MaterialPropertyBlock* block = renderer->GetBillboardProperties();
    ASSERT_NE(nullptr, block->GetVector(ShaderLab::FastPropertyName("_TreeBillboardCameraRight")));
    // The shader gets the tree distance squared, 250000 here, not the distance itself.
    EXPECT_FLOAT_EQ(500.0F * 500.0F,
                    block->GetVector(ShaderLab::FastPropertyName("_TreeBillboardDistances"))[0]);
    EXPECT_FLOAT_EQ(128.0F, block->GetVector(ShaderLab::FastPropertyName("_TreeBillboardCameraPos"))[0]);

    // A camera moved without turning does not render the imposter again.
    m_Camera->GetIntermediateRenderers().Clear();
    // Moving one unit along z leaves pitch and yaw as they were, so the imposter's turn threshold
    // is not reached.
    m_CameraObject->GetTransform()->SetPosition(Vector3f(128.0F, 5.0F, 1.0F));
    m_Camera->TransformChanged();
    renderer->Render(*m_Camera, {}, 50.0F, 500.0F, 5.0F, 50, 0);
    EXPECT_EQ(1, renderer->GetImposter()->GetRenderCount());
}

TEST_P(TreeRendererTest, WithoutRenderTexturesOnlyTreesWithinTheBillboardDistanceDraw)
{
    // Support is switched off before the renderer is made, so its imposter is invalid from the
    // start.
    RenderTexture::SetEnabled(false);
    std::unique_ptr<TreeRenderer> renderer = NewRenderer();
    ASSERT_FALSE(renderer->GetImposter()->IsValid());
    // Without an imposter the cross-fade drops to 0 and the far distance to 50, so the tree at 55
    // is drawn neither as a mesh nor as a billboard.
    renderer->Render(*m_Camera, {}, 50.0F, 500.0F, 5.0F, 50, 0);
    EXPECT_EQ(std::vector<int>{0}, renderer->GetMeshTrees());
    EXPECT_TRUE(renderer->GetLastBillboards().empty());
    EXPECT_EQ(0, m_Camera->GetIntermediateRenderers().GetCount());
    // Support coming back replaces the imposter.
    RenderTexture::SetEnabled(true);
    // The same TreeRenderer is used again: Render itself has to notice that support is back, so no
    // new renderer is needed.
    renderer->Render(*m_Camera, {}, 50.0F, 500.0F, 5.0F, 50, 0);
    EXPECT_TRUE(renderer->GetImposter()->IsValid());
    EXPECT_EQ((std::vector<int>{2, 1}), renderer->GetLastBillboards());
}

TEST_P(TreeRendererTest, MeshTreesGetTheirBlockAndShadowsOnlyAtFullFade)
{
    std::unique_ptr<TreeRenderer> renderer = NewRenderer();
    // Cross-fade 0: the near tree has fade 1, casts shadows, feels no wind.
    renderer->Render(*m_Camera, {}, 50.0F, 500.0F, 0.0F, 50, 3);
    ASSERT_EQ(std::vector<int>{0}, renderer->GetMeshTrees());
    // A tree's slot gives the index of its first renderer, which is how a tree number leads to the
    // renderer that draws it.
    const TerrainMeshRenderer* tree = renderer->GetRenderer(renderer->GetSlot(0).first);
    EXPECT_TRUE(tree->GetCastShadows());
    // The layer is the last argument passed to Render.
    EXPECT_EQ(3, tree->GetLayer());
    EXPECT_EQ(-1, tree->GetLightmapIndex());
    const MaterialPropertyBlock* block = tree->GetBlock();
    ASSERT_NE(nullptr, block);
    const float* wind = block->GetVector(ShaderLab::FastPropertyName("_Wind"));
    ASSERT_NE(nullptr, wind);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(0.0F, wind[k]);
    EXPECT_FLOAT_EQ(1.0F, *block->GetFloat(ShaderLab::FastPropertyName("_SquashAmount")));
    // The expected cutoff comes to 0.3; it is written as two divisions to follow the same rounding
    // as the value under test.
    EXPECT_FLOAT_EQ(0.5F / (0.5F / 0.3F), *block->GetFloat(ShaderLab::FastPropertyName("_Cutoff")));

    // A long cross-fade: the near tree is half faded and casts no shadow.
    const float fadeDistance = 10.0F;
    // Billboard distance 5 and cross-fade 10 put the mesh range at 15, so the tree at 10 is
    // halfway through the fade. The renderer fetched above is read again, as a second Render
    // updates it in place.
    renderer->Render(*m_Camera, {}, 5.0F, 500.0F, 10.0F, 50, 3);
    ASSERT_EQ(std::vector<int>{0}, renderer->GetMeshTrees());
    EXPECT_FALSE(tree->GetCastShadows());
    // 100 is 10 squared, the distance along the ground: the camera's height of 5 above the tree
    // does not count. The fade is 1 - (10 - 5) / 10 = 0.5 and the squash 0.5 + 0.04 * 0.5 = 0.52.
    const float fade = ComputeTreeFade({5.0F, fadeDistance, 500.0F}, 100.0F);
    EXPECT_FLOAT_EQ(fade + 0.04F * (1.0F - fade),
                    *tree->GetBlock()->GetFloat(ShaderLab::FastPropertyName("_SquashAmount")));
}

TEST_P(TreeRendererTest, AtMostFourLightsFillTheSlotsAndEmptySlotsAreBlack)
{
    std::unique_ptr<TreeRenderer> renderer = NewRenderer();
    std::vector<Light*> five;
    // The reds run from 0.2 to 1.0 in steps of 0.2. At intensity 0.5 the four slots should hold
    // 0.1, 0.2, 0.3 and 0.4, in the order the lights are passed, and the fifth light gets no slot.
    for (int i = 0; i < 5; ++i)
        five.push_back(NewLight(ColorRGBAf(0.2F * float(i + 1), 0.0F, 0.0F, 1.0F)));
    renderer->Render(*m_Camera, five, 50.0F, 500.0F, 5.0F, 50, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(0.1F * float(i + 1),
                        Global(("_TerrainTreeLightColors" + std::to_string(i)).c_str()).x)
            << i;
    // Light 0 looks along +z: the direction towards it is -z.
    EXPECT_FLOAT_EQ(-1.0F, Global("_TerrainTreeLightDirections0").z);

    const std::vector<Light*> two(five.begin(), five.begin() + 2);
    // Global values stay set between renders, so slots 2 and 3 still hold the third and fourth
    // lights until this call blackens them.
    renderer->Render(*m_Camera, two, 50.0F, 500.0F, 5.0F, 50, 0);
    EXPECT_FLOAT_EQ(0.2F, Global("_TerrainTreeLightColors1").x);
    for (const char* slot : {"_TerrainTreeLightColors2", "_TerrainTreeLightColors3"})
    {
        const Vector4f colour = Global(slot);
        // Adding the components checks all four at once, alpha included.
        EXPECT_FLOAT_EQ(0.0F, colour.x + colour.y + colour.z + colour.w) << slot;
    }
}

TEST_P(TreeRendererTest, TheTerrainHandsItsMeshTreesToTheCameraCull)
{
    // The object has only a Transform; the terrain is made by hand below and given this object.
    // The inner scope destroys the terrain before the object it was given.
    Velto::GameObject* terrainObject = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
    {
        auto terrain = std::make_unique<NativeTerrain>(GetTerrainManager(), terrainObject);
        // The data is in place before the terrain is enabled.
        terrain->SetTerrainData(m_Data);
        terrain->OnEnable();
        // The same distances as in the direct tests, so again only the tree at 10 is a mesh. A
        // detail distance of 0 keeps detail objects out of the result.
        terrain->treeBillboardDistance = 50.0F;
        terrain->treeCrossFadeLength = 5.0F;
        terrain->detailObjectDistance = 0.0F;
        CullResults results;
        // The cull is what makes the terrain create its renderers for this camera, so the list can
        // be read only afterwards.
        CullCamera(*m_Camera, 0, results);
        ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
        TreeRenderer& trees = *terrain->GetCameraRenderers()[0].treeRenderer;
        EXPECT_EQ(std::vector<int>{0}, trees.GetMeshTrees());
        const BaseRenderer* near = trees.GetRenderer(trees.GetSlot(0).first);
        bool culled = false;
        // The node is matched by the renderer's address, so a visible terrain patch cannot pass
        // for the tree.
        for (const VisibleNode& node : results.visibleNodes)
            culled = culled || node.renderer == near;
        EXPECT_TRUE(culled) << "the near tree's renderer is among the visible nodes";

        // A tree added later joins the renderers; the first tree of an empty list gets new ones.
        TreeInstance added;
        added.position = Vector3f(0.5F, 0.0F, 20.0F / 256.0F);
        ASSERT_TRUE(terrain->AddTreeInstance(added));
        // The count goes from 3 to 4 in the TreeRenderer fetched before the tree was added, so the
        // existing one was extended and not replaced.
        EXPECT_EQ(4, trees.GetRendererCount());
        // The queue is emptied first, as it may still hold the billboard mesh of the renderer that
        // goes away with the terrain.
        m_Camera->GetIntermediateRenderers().Clear();
        terrain->OnDisable();
    }
    DestroyGameObjectHierarchy(*terrainObject);
}

// Each TEST_P above runs twice, with parameter 2 and with 3; the distance test is a plain TEST and
// runs once.
INSTANTIATE_TEST_SUITE_P(ApiLevels, TreeRendererTest, ::testing::Values(2, 3));
} // namespace
