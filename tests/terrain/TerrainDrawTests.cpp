// Drawing terrain patches with the built-in terrain shaders: node renderers per drawn patch, patch
// buffers filled when drawn and recycled through the free list, and the camera's cull reaching the
// registered terrain manager.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Culling.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/camera/TerrainManagerInterface.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/terrain/PatchIndices.h"
#include "Runtime/terrain/TerrainData.h"
#include "Runtime/terrain/TerrainManager.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/terrain/TerrainShaderSupport.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
using terrain_test::TerrainShaders;

// 129 x 129 samples (3 levels, 64 finest patches) of a ramp over 128 x 20 x 128.
TerrainData* NewRampData(std::vector<Object*>& objects)
{
    // The caller's list takes the new object and has to delete it later. The class must already be
    // registered, so the callers run EnsureTerrainClasses first.
    TerrainData* data = static_cast<TerrainData*>(Object::CreateByClassID(kClassIDTerrainData));
    Object::AssignNewInstanceID(data);
    data->Reset();
    objects.push_back(data);
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(129);
    map.SetSize(Vector3f(128.0F, 20.0F, 128.0F));
    // Heights are fractions of the size's y, stored row by row along z. Sample x = 64 holds 64 /
    // 128 = 0.5, which is 10 units high on a terrain 20 units tall.
    std::vector<float> ramp(129 * 129);
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x)
            ramp[size_t(z) * 129 + size_t(x)] = float(x) / 128.0F;
    map.SetHeights(0, 0, 129, 129, ramp.data(), false);
    return data;
}

// Each test sets m_Renderer itself, or leaves it null when it goes through the terrain manager.
// Data made by NewRampData goes into m_Objects, which TearDown deletes.
class TerrainDrawGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        terrain_test::EnsureTerrainClasses();
        ASSERT_NE(nullptr, GetRendererScene());
        m_Shaders.reset(new TerrainShaders());
    }
    void TearDown() override
    {
        // Users go before what they use: the listed node renderers, then the patch renderer built
        // on the terrain data, then the shaders and the data. The base class comes last, so all of
        // this still runs with the device in place.
        GetRendererScene()->GetIntermediateRenderers().Clear();
        m_Renderer.reset();
        m_Shaders.reset();
        for (Object* object : m_Objects)
            DeleteObject(object);
        GLESDeviceTest::TearDown();
    }
    // Selects levels and adds node renderers to the scene's list, then draws them all.
    int RenderFrame(int maxLOD, float pixelError, int& drawCalls)
    {
        // Returns the number of node renderers listed and hands back the draw calls separately, so
        // a test can tell a patch that was selected from one that was really drawn. Clearing first
        // drops the previous frame's renderers, which would otherwise be counted and drawn again.
        IntermediateRenderers& list = GetRendererScene()->GetIntermediateRenderers();
        list.Clear();
        m_Renderer->ComputeLOD(TerrainLODCamera{Vector3f(64.0F, 200.0F, 64.0F), 0.3F, 60.0F, 480.0F}, maxLOD,
                               pixelError, 1.0e6F);
        // Levels must be settled before Render, which turns the selected nodes into renderers in
        // the scene's list.
        m_Renderer->EnforceNeighbourLevels();
        m_Renderer->Render(nullptr, 0, true, nullptr);
        // Recording starts after level selection, so the count covers just the node draws below.
        GLCallRecorder recorder;
        VertexChannelBindings channels;
        for (int i = 0; i < list.GetCount(); ++i)
        {
            auto* node = dynamic_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer);
            EXPECT_NE(nullptr, node);
            if (node != nullptr)
                node->Render(0, channels);
        }
        drawCalls = recorder.Count("glDrawElements");
        return list.GetCount();
    }
    std::unique_ptr<TerrainShaders> m_Shaders;
    std::vector<Object*> m_Objects;
    std::unique_ptr<TerrainPatchRenderer> m_Renderer;
};
} // namespace

TEST_P(TerrainDrawGLTest, PatchBuffersAreFilledWhenDrawnAndRecycled)
{
    TerrainData* data = NewRampData(m_Objects);
    m_Renderer.reset(new TerrainPatchRenderer(*data, Vector3f(0.0F, 0.0F, 0.0F), -1));
    int draws = 0;
    // The pool is shared by all node renderers, so the test compares against a starting count
    // instead of assuming zero.
    const int blocksBefore = QuadTreeNodeRenderer::GetPoolBlocksInUse();
    // Pixel error 0: every finest patch, one pass each without splats, each renderer a pool block.
    EXPECT_EQ(64, RenderFrame(0, 0.0F, draws));
    // Three levels of splitting give 4 * 4 * 4 = 64 finest patches, 8 along each side.
    EXPECT_EQ(64, draws);
    EXPECT_EQ(blocksBefore + 64, QuadTreeNodeRenderer::GetPoolBlocksInUse());
    // Every buffer made so far is attached to a drawn node, so none is spare.
    EXPECT_EQ(0, m_Renderer->GetFreeVBOCount());
    std::vector<const QuadTreeNode*> drawn;
    m_Renderer->CollectDrawnNodes(drawn);
    ASSERT_EQ(64U, drawn.size());
    for (const QuadTreeNode* node : drawn)
    {
        ASSERT_NE(nullptr, node->vbo);
        // A patch spans 16 of the 128 sample intervals along each side and keeps both edge
        // samples: 17 * 17 = 289 vertices.
        EXPECT_EQ(289, node->vertexCount);
        // All patches share one level here, and those on the terrain's border are expected to use
        // the same strip as the inner ones.
        EXPECT_EQ(int(GetPatchIndexStrip(15).size()), node->indexCount);
        // Drawing does the pending work and clears both flags. A flag left set would mean the
        // buffer is still waiting for its vertices or indices.
        EXPECT_EQ(0, node->flags & (QuadTreeNode::kFillVertices | QuadTreeNode::kSetIndices));
    }

    // The root alone: the 64 buffers go to the free list and the root reuses one of them; the
    // last frame's renderers went back to the pool.
    EXPECT_EQ(1, RenderFrame(3, 5.0F, draws));
    EXPECT_EQ(1, draws);
    EXPECT_EQ(blocksBefore + 1, QuadTreeNodeRenderer::GetPoolBlocksInUse());
    EXPECT_EQ(63, m_Renderer->GetFreeVBOCount());
    EXPECT_NE(nullptr, m_Renderer->GetRoot().vbo);

    // Unloading drops every buffer; the next draw makes and fills one again.
    m_Renderer->UnloadMeshes();
    EXPECT_EQ(0, m_Renderer->GetFreeVBOCount());
    EXPECT_EQ(nullptr, m_Renderer->GetRoot().vbo);
    EXPECT_EQ(1, RenderFrame(3, 5.0F, draws));
    EXPECT_EQ(1, draws);
    EXPECT_NE(nullptr, m_Renderer->GetRoot().vbo);
    // The root has as many vertices as a finest patch, only spread wider: 128 intervals over 16
    // steps is one vertex every 8 samples. The equal count is what lets a buffer move between
    // levels.
    EXPECT_EQ(289, m_Renderer->GetRoot().vertexCount);

    // Node renderers still listed when their patch renderer goes (a terrain disabled mid-frame)
    // draw nothing.
    IntermediateRenderers& list = GetRendererScene()->GetIntermediateRenderers();
    // The frame is built by hand because RenderFrame would draw at once, while here the patch
    // renderer has to be destroyed between listing and drawing.
    list.Clear();
    m_Renderer->ComputeLOD(TerrainLODCamera{Vector3f(64.0F, 200.0F, 64.0F), 0.3F, 60.0F, 480.0F}, 0, 0.0F,
                           1.0e6F);
    m_Renderer->Render(nullptr, 0, true, nullptr);
    m_Renderer.reset();
    // Destroying the patch renderer does not take its node renderers off the list, so all 64 are
    // still there to be called.
    ASSERT_EQ(64, list.GetCount());
    // Created after the earlier frames were drawn, so a single draw from an orphaned renderer
    // would show up as a nonzero count.
    GLCallRecorder recorder;
    VertexChannelBindings channels;
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetNodes()[i].renderer->Render(0, channels);
    EXPECT_EQ(0, recorder.Count("glDrawElements"));
}

// The reader is a plain function pointer and can carry no state of its own, so the count lives at
// file level. The test zeroes it before use because the suite runs once per API level.
int s_BlocksApplied = 0;
void CountBlock(const MaterialPropertyBlock&, GfxDevice&)
{
    // The block's contents are ignored; only the number of calls matters.
    ++s_BlocksApplied;
}

TEST_P(TerrainDrawGLTest, ANodeRendererAppliesItsPropertyBlockBeforeItDraws)
{
    TerrainData* data = NewRampData(m_Objects);
    m_Renderer.reset(new TerrainPatchRenderer(*data, Vector3f(0.0F, 0.0F, 0.0F), -1));
    IntermediateRenderers& list = GetRendererScene()->GetIntermediateRenderers();
    list.Clear();
    m_Renderer->ComputeLOD(TerrainLODCamera{Vector3f(64.0F, 200.0F, 64.0F), 0.3F, 60.0F, 480.0F}, 0, 0.0F,
                           1.0e6F);
    m_Renderer->Render(nullptr, 0, true, nullptr);
    ASSERT_EQ(64, list.GetCount());
    MaterialPropertyBlock* block = new MaterialPropertyBlock();
    block->AddFloat(ShaderLab::FastPropertyName("_Shade"), 0.5F);
    // One renderer out of 64 gets the block, so a count of 1 also shows that the other 63 do not
    // call the reader.
    list.GetNodes()[3].renderer->SetCustomProperties(block);
    s_BlocksApplied = 0;
    SetGfxPropertyBlockReader(&CountBlock);
    VertexChannelBindings channels;
    for (int i = 0; i < list.GetCount(); ++i)
        list.GetNodes()[i].renderer->Render(0, channels);
    // The reader is global to the device layer and would stay installed for later tests if it were
    // not taken out here.
    SetGfxPropertyBlockReader(nullptr);
    EXPECT_EQ(1, s_BlocksApplied);
    // The list stays filled until TearDown, so the renderer lets go of the block before the test
    // releases it.
    list.GetNodes()[3].renderer->SetCustomProperties(nullptr);
    block->Release();
}

// A device reset (a lost context made again) unloads every camera set's patch buffers; the next
// draw fills new ones.
TEST_P(TerrainDrawGLTest, ADeviceResetUnloadsThePatchBuffersOfEveryTerrain)
{
    TerrainData* data = NewRampData(m_Objects);
    Velto::GameObject* terrainObject = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
    auto terrain = std::make_unique<NativeTerrain>(GetTerrainManager(), terrainObject);
    terrain->SetTerrainData(data);
    terrain->OnEnable();
    // Only the address of this variable matters: it is the key under which the terrain keeps this
    // camera's renderer set.
    int camera = 0;
    const TerrainCullCamera cull = {&camera, ~0U, {Vector3f(64.0F, 200.0F, 64.0F), 0.3F, 60.0F, 480.0F}, 1};
    IntermediateRenderers& list = GetRendererScene()->GetIntermediateRenderers();
    auto drawFrame = [&]()
    {
        list.Clear();
        // Culling must come first, since it prepares the camera's renderer set that
        // RenderAllTerrains then turns into listed node renderers. Both calls take the same camera
        // record and so refer to the same set.
        GetTerrainManager().CullAllTerrains(cull);
        GetTerrainManager().RenderAllTerrains(cull, nullptr);
        VertexChannelBindings channels;
        for (int i = 0; i < list.GetCount(); ++i)
            list.GetNodes()[i].renderer->Render(0, channels);
        return list.GetCount();
    };
    ASSERT_GT(drawFrame(), 0);
    ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
    // This reference and the node pointers in drawn are used again after the reset, so the reload
    // may empty the nodes but must keep the renderer set and its nodes in place.
    TerrainPatchRenderer& patches = *terrain->GetCameraRenderers()[0].patchRenderer;
    std::vector<const QuadTreeNode*> drawn;
    patches.CollectDrawnNodes(drawn);
    ASSERT_FALSE(drawn.empty());
    ASSERT_NE(nullptr, drawn[0]->vbo);

    list.Clear();
    m_Device->ReloadGraphicsResources();
    // Every node is checked, not just the drawn ones. A null buffer has to come with the fill
    // flag, so that the next draw knows it must write the vertices again.
    for (const QuadTreeNode& node : patches.GetNodes())
    {
        EXPECT_EQ(nullptr, node.vbo);
        EXPECT_NE(0, node.flags & QuadTreeNode::kFillVertices);
    }
    // Spare buffers belonged to the old context as well, so the free list must not hand them out
    // afterwards.
    EXPECT_EQ(0, patches.GetFreeVBOCount());
    GLCallRecorder recorder;
    // The view has not changed, so the same number of patches is selected and each is drawn with
    // one call.
    EXPECT_EQ(int(drawn.size()), drawFrame());
    EXPECT_EQ(int(drawn.size()), recorder.Count("glDrawElements"));
    EXPECT_NE(nullptr, drawn[0]->vbo);
    list.Clear();
    // The terrain was built on this game object, so it is destroyed first. The terrain data is
    // left to TearDown.
    terrain.reset();
    DestroyGameObjectHierarchy(*terrainObject);
}

// Every TEST_P above runs twice, once with parameter 2 and once with 3.
INSTANTIATE_TEST_SUITE_P(ApiLevels, TerrainDrawGLTest, ::testing::Values(2, 3));

TEST(TerrainCameraPass, ACameraCullAddsTheTerrainPatchesToItsList)
{
    terrain_test::EnsureTerrainClasses();
    // The cast makes both sides the same interface type; the camera code reaches the manager
    // through that registered pointer.
    ASSERT_EQ(static_cast<ITerrainManager*>(&GetTerrainManager()), GetITerrainManager());
    TerrainShaders shaders;
    std::vector<Object*> objects;
    TerrainData* data = NewRampData(objects);
    Velto::GameObject* terrainObject = CreateGameObjectWithComponents("Terrain", "Transform", nullptr);
    Velto::GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Camera", nullptr);
    // The camera stands 50 units outside the terrain's z = 0 edge and above its highest point of
    // 20. How many patches it sees depends on the view, so the test asks for more than zero and
    // not for an exact count.
    cameraObject->GetTransform()->SetPosition(Vector3f(64.0F, 100.0F, -50.0F));
    Camera* camera =
        static_cast<Camera*>(cameraObject->FindComponentOfExactClass(Camera::GetClassIDStatic()));
    {
        // The inner scope ends the terrain's life before its game object is destroyed below.
        auto terrain = std::make_unique<NativeTerrain>(GetTerrainManager(), terrainObject);
        terrain->SetTerrainData(data);
        terrain->OnEnable();
        CullResults results;
        CullCamera(*camera, 0, results);
        // Patches go to the camera's own list here, not to the scene's list that the device tests
        // read.
        const IntermediateRenderers& list = camera->GetIntermediateRenderers();
        ASSERT_GT(list.GetCount(), 0);
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_NE(nullptr, dynamic_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer));
        std::vector<const QuadTreeNode*> drawn;
        ASSERT_EQ(1U, terrain->GetCameraRenderers().size());
        terrain->GetCameraRenderers()[0].patchRenderer->CollectDrawnNodes(drawn);
        EXPECT_EQ(size_t(list.GetCount()), drawn.size());
        // Emptied by hand so that the zero expected after the cleanup cannot be blurred by
        // renderers from this pass.
        camera->GetIntermediateRenderers().Clear();

        // With the terrain class cleaned up the camera reaches no manager; initialised again, it does.
        TerrainData::CleanupClass();
        EXPECT_EQ(nullptr, GetITerrainManager());
        CullCamera(*camera, 0, results);
        EXPECT_EQ(0, camera->GetIntermediateRenderers().GetCount());
        // The terrain is not enabled again: it stayed in the manager's list, and registering the
        // interface is enough for the next cull to find it.
        TerrainData::InitializeClass();
        CullCamera(*camera, 0, results);
        EXPECT_GT(camera->GetIntermediateRenderers().GetCount(), 0);
        camera->GetIntermediateRenderers().Clear();

        // Disabled, it is no longer culled.
        terrain->OnDisable();
        CullCamera(*camera, 0, results);
        EXPECT_EQ(0, camera->GetIntermediateRenderers().GetCount());
    }
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyGameObjectHierarchy(*terrainObject);
    for (Object* object : objects)
        DeleteObject(object);
}
