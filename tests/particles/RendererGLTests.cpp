// The particle renderer on the real OpenGL ES device of each level: billboards go through the
// dynamic buffer's quad kind (one shared 16-bit quad index buffer), 6000 particles draw as two
// indexed draws of 5333 and 667 quads, and a coloured billboard covers the middle of the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/particles/ParticleSystemGeometry.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/particles/ParticleTestSupport.h"

using namespace particle_test;

namespace
{
// An orthographic view 2 wide whose clip space is its view space (identity projection).
bool IdentityCamera(ParticleCameraInfo& out)
{
    // Assigning a default-built info first keeps fields not set here from carrying over whatever
    // the caller passed in.
    out = ParticleCameraInfo();
    out.worldToCamera.SetIdentity();
    out.viewWidth = 2.0f;
    out.farClip = 1.0f;
    out.orthographic = true;
    return true;
}

class ParticleRendererGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // An ASSERT failing inside the base SetUp returns from that function alone, so it has to
        // be checked here before m_Device is used.
        if (HasFatalFailure())
            return;
        EnsureEngine();
        SetParticleSystemHost(&TestHost());
        SetParticleCameraSource(&IdentityCamera);
        m_Device->SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity.m_Data);
        m_Device->SetViewMatrix(identity.m_Data);
        m_Device->SetWorldMatrix(identity.m_Data);
    }
    void TearDown() override
    {
        // Update jobs may still be working on the system's particles, so they have to finish
        // before the object is destroyed.
        ParticleSystem::WaitForUpdateJobs();
        // The object is null when SetUp stopped early or the test made no system.
        if (m_Object != nullptr)
            DestroyGameObjectHierarchy(*m_Object);
        SetParticleCameraSource(nullptr);
        GLESDeviceTest::TearDown();
    }

    // Builds one system and fills its store by hand. TearDown destroys the object in m_Object
    // alone, so call this once per test.
    ParticleSystem& MakeSystem(uint32_t n, float size, ColorRGBAByte color)
    {
        m_Object = CreateGameObjectWithComponents("GLParticles", "Transform", nullptr);
        core::string error;
        ParticleSystem* system =
            static_cast<ParticleSystem*>(AddComponent(*m_Object, kClassIDParticleSystem, nullptr, &error));
        system->Stop();
        system->Clear();
        ParticleSystemParticles& p = system->GetMainStore();
        p.Resize(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // With identity matrices this z reaches clip space unchanged, inside the range -1 to
            // 1, so the quad is not clipped.
            p.position[i] = Vector3f(0.0f, 0.0f, -0.5f);
            p.velocity[i] = p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            p.rotation[i] = 0.0f;
            p.size[i] = size;
            p.color[i] = color;
            p.randomSeed[i] = i;
            p.lifetime[i] = p.startLifetime[i] = 1.0f;
        }
        return *system;
    }

    static VertexChannelBindings Channels()
    {
        VertexChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        return channels;
    }

    Velto::GameObject* m_Object = nullptr;
};

TEST_P(ParticleRendererGLTest, SixThousandBillboardsDrawAsTwoQuadBatches)
{
    ParticleSystem& system = MakeSystem(6000, 0.01f, ColorRGBAByte(255, 255, 255, 255));
    GLCallRecorder recorder;
    // Declared before the hook because the lambda holds a reference to it.
    std::vector<GLsizei> counts;
    GLCallHook<&GLDispatch::DrawElements> hook(recorder,
                                               [&](GLenum mode, GLsizei count, GLenum type, const void*)
                                               {
                                                   EXPECT_EQ(GLenum(GL_TRIANGLES), mode);
                                                   EXPECT_EQ(GLenum(GL_UNSIGNED_SHORT), type);
                                                   counts.push_back(count);
                                               });
    GetParticleSystemRendererOf(system)->Render(0, Channels());
    // A quad takes 6 indices, so 5333 quads take 31998, and the remaining 6000 - 5333 = 667 take
    // 4002.
    EXPECT_EQ((std::vector<GLsizei>{6 * 5333, 6 * 667}), counts);
}

TEST_P(ParticleRendererGLTest, ABillboardCoversTheMiddleOfTheFrame)
{
    // Size 1 in a view 2 wide spans -0.5 to 0.5, the middle half of the frame in each direction.
    // On a 64-pixel frame that is pixels 16 to 47.
    ParticleSystem& system = MakeSystem(1, 1.0f, ColorRGBAByte(255, 0, 0, 255));
    // The orthographic limit is this factor times the view width. The reset value 0.5 would give
    // 0.5 x 2 = 1, exactly this particle's size, so the limit is moved well away.
    GetParticleSystemRendererOf(system)->SetMaxParticleSize(100.0f);
    GetParticleSystemRendererOf(system)->Render(0, Channels());
    uint8_t rgba[kTestBackBufferSize * kTestBackBufferSize * 4];
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kTestBackBufferSize, kTestBackBufferSize, rgba));
    // The byte offset is (row x width + column) x 4. The quad is centred, so both probes hold
    // whichever end of the image row 0 is at.
    const uint8_t* middle = rgba + (size_t(32) * kTestBackBufferSize + 32) * 4;
    const uint8_t* corner = rgba + (size_t(2) * kTestBackBufferSize + 2) * 4;
    // Loose limits leave room for rounding in the frame buffer, and the dark corner shows that the
    // quad did not fill the whole frame.
    EXPECT_GT(middle[0], 200);
    EXPECT_LT(middle[1], 40);
    EXPECT_LT(corner[0], 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, ParticleRendererGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
