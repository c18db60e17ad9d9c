// The skinned mesh renderer on the real OpenGL ES devices of both levels: the ES 2 device has no
// GPU skinning and skins on worker jobs; the ES 3 device's transform-feedback skin matches the
// CPU skin; the per-frame pass and a draw of the skinned buffer.
#include <cmath>
#include <cstring>

#include "Host/gl/GLRecording.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/gfx/GPUSkinningInfo.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/meshes/renderers/SkinnedMeshTestSupport.h"

namespace renderer_test
{
namespace
{
// Skins a small rig on a GL device, on the CPU and at level 3 also through transform feedback, and
// compares the two results float by float. A skin goes through fixed steps: PrepareSkinAndGPU
// fills a PreparedSkin, SubmitSkin runs between the device's BeginSkinning and EndSkinning, and
// the output is read after that. The last two tests leave these steps to the per-frame pass and
// look at the renderer's skin buffer instead. The flag below is read whenever the settings are
// asked, so a test can switch GPU skinning off after SetUp, which turns it on again for the next
// test.
bool s_GPUSkinning = true;
// The settings are installed by address, so they need to live as long as they are in use; TearDown
// takes them out again.
const SkinnedMeshSettings kSettings = {[]() { return 4; }, []() { return s_GPUSkinning; }};

class SkinnedMeshRendererGLTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureRendererClassesInitialized();
        s_GPUSkinning = true;
        SetSkinnedMeshSettings(&kSettings);
    }
    void TearDown() override
    {
        SetSkinnedMeshSettings(nullptr);
        // Renderers are destroyed and the update queue is worked off before the meshes are
        // deleted, and the device goes last with the base TearDown.
        DestroyGameObjects(m_GameObjects);
        Renderer::UpdateQueuedRenderers();
        for (Mesh* mesh : m_Meshes)
            DeleteObject(mesh);
        m_Meshes.clear();
        DrawTest::TearDown();
    }
    // A rig with normals and tangents whose bone 1 moved and turned, loaded on the device.
    SkinnedRig MakeMovedRig()
    {
        SkinnedMeshOptions options;
        options.normals = true;
        options.tangents = true;
        SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, options));
        rig.renderer->OnLoaded(0);
        // The bone is both moved and turned, so that positions as well as normals and tangents are
        // put to the test.
        rig.bones[1]->SetLocalPosition(Vector3f(0.25F, 1.5F, -0.5F));
        rig.bones[1]->SetLocalEulerAngles(Vector3f(10.0F, 30.0F, -20.0F));
        return rig;
    }
    // Skins the rig on the CPU into its CPU buffer and returns the vertices.
    std::vector<float> SkinOnCPU(SkinnedRig& rig)
    {
        PreparedSkin skin;
        const uint32_t mask = rig.renderer->GetMesh()->GetChannelMask();
        // This mode forces the CPU path even on a device that can skin on the GPU, which gives
        // both levels the same reference data. The mask holds the mesh's own channels, so the
        // buffer contains each of them.
        EXPECT_TRUE(rig.renderer->PrepareSkinAndGPU(mask, kSkinIntoCPUBuffer, skin));
        EXPECT_FALSE(skin.gpu);
        m_Device->BeginSkinning(1);
        rig.renderer->SubmitSkin(skin, true, kSkinIntoCPUBuffer);
        m_Device->EndSkinning();
        const DynamicArray<uint8_t>& bytes = rig.renderer->GetCPUSkinBuffer();
        // The buffer is counted in bytes, hence the division by 4. The copy keeps the result
        // independent of what the renderer does with its buffer later.
        std::vector<float> out(bytes.Size() / 4);
        std::memcpy(out.data(), bytes.Data(), bytes.Size());
        return out;
    }

    std::vector<Velto::GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
};

TEST_P(SkinnedMeshRendererGLTest, ES2SkinsOnTheCPUAndES3MatchesItOnTheGPU)
{
    SkinnedRig rig = MakeMovedRig();
    const std::vector<float> cpu = SkinOnCPU(rig);
    // A vertex takes 3 + 3 + 4 = 10 floats: position at offset 0, normal at 3, tangent at 6 with
    // its w at 9. Six vertices make 60.
    ASSERT_EQ(size_t(6 * 10), cpu.size()) << "position, normal and tangent of six vertices";
    EXPECT_NEAR(0.0F, cpu[1], 1e-5F) << "vertex 0 stays with bone 0";
    // The x of vertex 4 is float 4 x 10 + 0 = 40; a value still close to 0.5 would mean that the
    // bone had no effect.
    EXPECT_GT(std::fabs(cpu[4 * 10 + 0] - 0.5F), 0.01F) << "vertex 4 follows bone 1";
    if (!IsES3())
    {
        EXPECT_EQ(nullptr, rig.renderer->GetGPUSkinningInfo());
        PreparedSkin skin;
        ASSERT_TRUE(
            rig.renderer->PrepareSkinAndGPU(rig.renderer->GetMesh()->GetChannelMask(), kSkinAllowGPU, skin));
        EXPECT_FALSE(skin.gpu) << "no GPU skinning info: the CPU path";
        // This skin is prepared but not submitted, so its mesh info has to be released by hand.
        ReleaseSkinMeshInfo(skin.info);
        return;
    }
    ASSERT_NE(nullptr, rig.renderer->GetGPUSkinningInfo());
    PreparedSkin skin;
    ASSERT_TRUE(
        rig.renderer->PrepareSkinAndGPU(rig.renderer->GetMesh()->GetChannelMask(), kSkinAllowGPU, skin));
    ASSERT_TRUE(skin.gpu);
    GLCallRecorder recorder;
    GLuint output = 0;
    // The name of the output buffer is caught as it is bound for transform feedback. Binding 0
    // only unbinds, so it is ignored and the last real buffer stays in `output`. The hook must be
    // in place before the skin is submitted.
    GLCallHook<&GLDispatch::BindBufferBase> hook(recorder,
                                                 [&](GLenum target, GLuint, GLuint buffer)
                                                 {
                                                     if (target == GL_TRANSFORM_FEEDBACK_BUFFER &&
                                                         buffer != 0)
                                                         output = buffer;
                                                 });
    m_Device->BeginSkinning(1);
    rig.renderer->SubmitSkin(skin, true, kSkinAllowGPU);
    m_Device->EndSkinning();
    EXPECT_EQ(1, recorder.Count("glBeginTransformFeedback"));
    ASSERT_NE(0u, output);
    GLDispatch& gl = GetGLDispatch();
    gl.BindBuffer(GL_ARRAY_BUFFER, output);
    // The length is taken from the CPU result, since both paths are expected to write the same 10
    // floats per vertex.
    const void* mapped = gl.MapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(cpu.size() * 4), GL_MAP_READ_BIT);
    ASSERT_NE(nullptr, mapped);
    std::vector<float> gpu(cpu.size());
    std::memcpy(gpu.data(), mapped, cpu.size() * 4);
    gl.UnmapBuffer(GL_ARRAY_BUFFER);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    // The transform-feedback shader renormalises normals and tangents; the CPU kernels keep the
    // blended length, so directions are compared after normalising the CPU ones.
    for (size_t v = 0; v < 6; ++v)
    {
        const float* c = cpu.data() + v * 10;
        const float* g = gpu.data() + v * 10;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c[i], g[i], 1e-4F) << "position of vertex " << v;
        // These are the offsets of the normal and the tangent within a vertex.
        for (int offset : {3, 6})
        {
            const float length = std::sqrt(c[offset] * c[offset] + c[offset + 1] * c[offset + 1] +
                                           c[offset + 2] * c[offset + 2]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(c[offset + i] / length, g[offset + i], 1e-4F)
                    << "direction " << offset << " of vertex " << v;
        }
        // The w is compared exactly and is left out of the normalising above, which covers only
        // the three direction components.
        EXPECT_EQ(c[9], g[9]) << "tangent w of vertex " << v;
    }
}

TEST_P(SkinnedMeshRendererGLTest, ThePerFramePassSkinsVisibleRenderersAndTheBufferIsDrawn)
{
    // With the setting off, the ES 3 device takes the CPU path too, so both levels run the same
    // pass here.
    s_GPUSkinning = false;
    SkinnedMeshOptions options;
    options.channels = {"push"};
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, options));
    rig.renderer->OnLoaded(0);
    rig.renderer->SetBlendShapeWeight(0, 100.0F);
    // The message is sent by hand, as no camera renders in this test. It puts the renderer on the
    // skin list that SkinAll works through.
    rig.renderer->OnBecameVisibleMessage();
    ASSERT_TRUE(rig.renderer->IsInSkinList());
    SkinnedMeshRenderer::SkinAll(1, nullptr);
    ASSERT_NE(nullptr, rig.renderer->GetSkinVBO());
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Device->ResetFrameStats();
    {
        // The capture surrounds only the draw: a message containing "Skinned" fails the test even
        // if the draw call is counted.
        LogCapture log;
        rig.renderer->Render(0, channels);
        EXPECT_FALSE(log.Contains("Skinned")) << log.Text();
    }
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.drawCalls);
    // Undoes the visible message above before TearDown destroys the rig.
    rig.renderer->OnBecameInvisibleMessage();
}

// The frame rendering the camera classes install at start-up is the one the player loop calls:
// its skinning step runs the skin list's pass.
TEST_P(SkinnedMeshRendererGLTest, TheStartUpFrameRenderingSkinsTheSkinList)
{
    s_GPUSkinning = false;
    SkinnedRig rig = MakeSkinnedRig(m_GameObjects, MakeSkinnedMesh(m_Meshes, SkinnedMeshOptions()));
    rig.renderer->OnLoaded(0);
    rig.renderer->OnBecameVisibleMessage();
    // There is no skin buffer before the step runs, so the one found afterwards must come from
    // that call.
    EXPECT_EQ(nullptr, rig.renderer->GetSkinVBO());
    GetFrameRendering().SkinnedMeshSkinAll(1);
    EXPECT_NE(nullptr, rig.renderer->GetSkinVBO()) << "skinned by the installed frame rendering";
    rig.renderer->OnBecameInvisibleMessage();
}

// The parameter is the API level, so the comparison with the GPU in the first test is reached only
// with 3.
INSTANTIATE_TEST_SUITE_P(Levels, SkinnedMeshRendererGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
} // namespace renderer_test
