// The skinned mesh renderer without a device: blend-shape weights, the active prefix, the errors
// of bad meshes, the transform type that skinning implies, the skin list and the local bounds.
#include "tests/meshes/renderers/SkinnedMeshTestSupport.h"

namespace renderer_test
{
namespace
{
// Tests build a mesh, hand it to a rig and drive the renderer directly. Game objects go to the
// inherited m_GameObjects, meshes to the list here.
class SkinnedMeshRendererTest : public RendererTest
{
protected:
    void TearDown() override
    {
        // The base teardown runs first, so the meshes outlive whatever it releases; a rig's
        // renderer is set to one of them.
        RendererTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
    }
    // Owns the meshes: MakeSkinnedMesh appends its own, and a mesh created by hand must be pushed
    // here to be deleted.
    std::vector<Mesh*> m_Meshes;
};

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelsAndRefuseOthers)
{
    SkinnedMeshOptions options;
    options.channels = {"a", "b", "c"};
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, options));
    SkinnedMeshRenderer& renderer = *rig.renderer;
    EXPECT_EQ(0u, renderer.GetBlendShapeWeights().Size());
    EXPECT_EQ(0.0F, renderer.GetBlendShapeWeight(1));
    // Writing channel 2 of an empty list grows it to three entries, with zeros for channels 0 and
    // 1.
    renderer.SetBlendShapeWeight(2, 50.0F);
    EXPECT_EQ((std::vector<float>{0, 0, 50}), std::vector<float>(renderer.GetBlendShapeWeights().begin(),
                                                                 renderer.GetBlendShapeWeights().end()));
    for (int index : {3, -1})
    {
        LogCapture log;
        renderer.SetBlendShapeWeight(index, 1.0F);
        EXPECT_TRUE(log.Contains("Array index (" + std::to_string(index) + ") is out of bounds (size=3)"))
            << index;
    }
    EXPECT_EQ(50.0F, renderer.GetBlendShapeWeight(2));
    EXPECT_EQ(0.0F, renderer.GetBlendShapeWeight(-1));
    EXPECT_EQ(0.0F, renderer.GetBlendShapeWeight(7));

    // The active count is a prefix length: the last channel with a weight above a small cutoff,
    // plus one. In {0, 50, 0.00005} that is channel 1, giving 2; in {1, 0, 2} the zero in the
    // middle is still counted, giving 3. A weight of 0.0001 counts as off.
    const struct
    {
        float weights[3];
        int active;
    } cases[] = {{{0.0F, 50.0F, 0.00005F}, 2},
                 {{0.00005F, 0.0F, 0.0F}, 0},
                 {{0.0F, 0.0F, 0.0001F}, 0},
                 {{1.0F, 0.0F, 2.0F}, 3}};
    for (const auto& c : cases)
    {
        for (int i = 0; i < 3; ++i)
            renderer.SetBlendShapeWeight(i, c.weights[i]);
        EXPECT_EQ(c.active, renderer.GetActiveBlendShapeCount());
    }
}

TEST_F(SkinnedMeshRendererTest, BadMeshesAreReportedAndNotSkinned)
{
    // Influences naming bone 2 of two bind poses, and a negative one.
    for (int badBone : {2, -1})
    {
        Mesh* mesh = MakeSkinnedMesh(m_Meshes, SkinnedMeshOptions());
        std::vector<BoneInfluence> skin(mesh->GetSkin().begin(), mesh->GetSkin().end());
        // Vertex 3 lies at y = 1, so its second influence has weight 0.5 and the bad index carries
        // real weight.
        skin[3].boneIndex[1] = badBone;
        mesh->SetBoneWeights(skin.data(), uint32_t(skin.size()));
        SkinnedRig rig = MakeSkinnedRig(m_GameObjects, mesh);
        LogCapture log;
        PreparedSkin skinInfo;
        EXPECT_FALSE(rig.renderer->PrepareSkin(mesh->GetChannelMask(), 0, skinInfo)) << badBone;
        EXPECT_TRUE(log.Contains("Bone influences do not match bones.")) << badBone;
    }
    // Neither skin nor blend shapes: each draw says so.
    SkinnedMeshOptions plain;
    plain.skin = false;
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, plain));
    VertexChannelBindings channels;
    for (int draw = 0; draw < 2; ++draw)
    {
        // The capture is new for each draw, so the second pass succeeds only if the error is
        // logged again.
        LogCapture log;
        rig.renderer->Render(0, channels);
        EXPECT_TRUE(
            log.Contains("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."))
            << "draw " << draw;
    }
}

TEST_F(SkinnedMeshRendererTest, BlendedBonesAddTheNonUniformBit)
{
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, SkinnedMeshOptions()));
    // Quality is the number of bones blended per vertex. One bone leaves the type at 0; two or
    // four give 2, because a weighted sum of bone matrices need not keep a uniform scale.
    const struct
    {
        int quality;
        int transformType;
    } cases[] = {{1, 0}, {2, 2}, {4, 2}};
    for (const auto& c : cases)
    {
        rig.renderer->SetQuality(c.quality);
        rig.renderer->UpdateTransformInfo();
        EXPECT_EQ(c.transformType, rig.renderer->GetTransformInfo().transformType) << "quality " << c.quality;
    }
}

TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesAndSetBoundsReplacesThem)
{
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, SkinnedMeshOptions()));
    // The bones rest in their bind pose, so the box is that of the vertices: x from 0 to 1 gives
    // centre 0.5, y from 0 to 2 gives centre 1 and extent 1.
    const AABB bounds = rig.renderer->GetLocalBounds();
    EXPECT_NEAR(0.5F, bounds.m_Center.x, 1e-5F);
    EXPECT_NEAR(1.0F, bounds.m_Center.y, 1e-5F);
    EXPECT_NEAR(1.0F, bounds.m_Extent.y, 1e-5F);
    const AABB replaced(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    rig.renderer->SetLocalBounds(replaced);
    // The local box must stay as set while its world centre becomes 1 + 10 = 11 on x.
    TransformOf(*rig.renderer).SetPosition(Vector3f(10, 0, 0));
    rig.renderer->SetTransformDirty();
    EXPECT_EQ(replaced.m_Center, rig.renderer->GetLocalBounds().m_Center);
    AABB world;
    rig.renderer->GetWorldAABB(world);
    EXPECT_NEAR(11.0F, world.m_Center.x, 1e-5F) << "the box follows the root";
}

TEST_F(SkinnedMeshRendererTest, TheSkinListHoldsVisibleEnabledRenderers)
{
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, SkinnedMeshOptions()));
    EXPECT_FALSE(rig.renderer->IsInSkinList());
    rig.renderer->OnBecameVisibleMessage();
    EXPECT_TRUE(rig.renderer->IsInSkinList());
    EXPECT_TRUE(rig.renderer->IsSkinNeeded());
    // Enabling and visibility are tracked apart: enabling again below puts the renderer back in
    // the list without a second visible message.
    rig.renderer->SetEnabled(false);
    rig.renderer->UpdateRenderer();
    EXPECT_FALSE(rig.renderer->IsInSkinList()) << "disabled while visible";
    rig.renderer->SetEnabled(true);
    rig.renderer->UpdateRenderer();
    EXPECT_TRUE(rig.renderer->IsInSkinList());
    rig.renderer->OnBecameInvisibleMessage();
    EXPECT_FALSE(rig.renderer->IsInSkinList());
    // The count is static and shared by all renderers, so 0 also shows that no other test left one
    // behind.
    EXPECT_EQ(0, SkinnedMeshRenderer::GetSkinListCount());
}

TEST_F(SkinnedMeshRendererTest, BakeMeshWritesTheDeformedPose)
{
    SkinnedMeshOptions options;
    options.channels = {"push"};
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, options));
    rig.renderer->SetQuality(4);
    rig.bones[1]->SetLocalPosition(Vector3f(0.0F, 2.0F, 0.0F)); // bone 1 moves up by 1
    rig.renderer->SetBlendShapeWeight(0, 50.0F);                // every vertex +0.5 on x
    Mesh* baked = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    m_Meshes.push_back(baked);
    rig.renderer->BakeMesh(*baked);
    // ASSERT, because GetVertices below writes into a buffer of exactly six positions.
    ASSERT_EQ(6u, baked->GetVertexCount());
    std::vector<Vector3f> positions(6);
    baked->GetVertices(positions.data());
    // Vertex 0 starts at x = 0, and half of the channel's shift of 1 is added.
    EXPECT_NEAR(0.5F, positions[0].x, 1e-5F);
    EXPECT_NEAR(0.0F, positions[0].y, 1e-5F) << "all bone 0";
    EXPECT_NEAR(1.5F, positions[2].y, 1e-5F) << "half bone 1: up by 0.5";
    EXPECT_NEAR(3.0F, positions[4].y, 1e-5F) << "all bone 1";
    // The pose now lives in the vertices, so the influences are gone, while the four triangles
    // keep their 12 indices.
    EXPECT_TRUE(baked->GetSkin().Empty());
    EXPECT_EQ(12u, baked->GetIndexCount());
}
} // namespace
} // namespace renderer_test
