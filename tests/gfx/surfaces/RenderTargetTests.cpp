// Render surfaces and targets on both API levels: rendering into created surfaces, switching
// between them and the back buffer, the cost of setting the same targets again, destruction.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/gfx/surfaces/SurfaceTestSupport.h"

namespace
{
// Drives render surfaces through the graphics device on both API levels and judges the outcome by
// pixels read back, recorded GL calls and frame counters. The usual path is to create a colour and
// depth pair, set it as the target, clear, read the bound framebuffer, then return to the back
// buffer and destroy the pair. Setting a target is deferred on ES 2.0, so a clear or an explicit
// commit has to come between setting and reading. Tests that count GL calls install a recorder
// only around the calls they measure, so set-up work does not disturb the totals.
const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
// A half has no exact 8-bit value: CountPixelsOff expects 0.5 * 255 + 0.5 = 128, and its tolerance
// also accepts 127.
const float kTeal[4] = {0.0f, 0.5f, 0.5f, 1.0f};

class RenderTargetTest : public GLESDeviceTest
{
protected:
    // A colour surface and a 24-bit depth renderbuffer of the test size.
    void CreateTarget(int textureID, int dimension, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
    {
        // A texture id of 0 asks for a surface without a texture, which is how the renderbuffer
        // case is made; the depth surface below passes 0 every time.
        color = m_Device->CreateRenderColorSurface(textureID, kSurfaceTestSize, kSurfaceTestSize, 1, 0,
                                                   dimension, kRTFormatRGBA32, 0);
        depth = m_Device->CreateRenderDepthSurface(0, kSurfaceTestSize, kSurfaceTestSize, 1, kTexDim2D,
                                                   kDepthFormat24, 0);
    }

    void SetTarget(RenderSurfaceHandle color, RenderSurfaceHandle depth, int face = -1)
    {
        // SetRenderTargets takes an array of colour handles, so the address of the parameter
        // serves as an array of one. A face of -1 is used for surfaces that are not cubes.
        m_Device->SetRenderTargets(1, &color, depth, 0, face);
    }

    void SetBackBuffer()
    {
        SetTarget(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface());
    }

    // Besides filling the surface, this is what makes ES 2.0 bind the targets set before it, so
    // reading pixels after SetTarget alone would not show the new target there.
    void ClearTo(const float color[4]) { m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0); }
};

TEST_P(RenderTargetTest, ClearedSurfaceReadsBackItsColour)
{
    struct Case
    {
        const char* name;
        bool texture;
        int dimension;
        int face;
    };
    // The three kinds of colour storage; only the cube names a face, and only the renderbuffer
    // goes without a texture id.
    const Case cases[] = {
        {"2D texture", true, kTexDim2D, -1},
        {"cube face", true, kTexDimCUBE, 3},
        {"renderbuffer", false, kTexDim2D, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        CreateTarget(c.texture ? m_Device->AllocateTextureId() : 0, c.dimension, color, depth);
        ASSERT_NE(nullptr, color);
        ASSERT_NE(nullptr, depth);
        {
            // The capture spans both the set and the clear because ES 2.0 does not build the
            // framebuffer until the clear; watching the set alone would miss its message.
            LogCapture log;
            SetTarget(color, depth, c.face);
            ClearTo(kTeal);
            EXPECT_FALSE(log.Contains("Framebuffer is not complete")) << log.Text();
        }
        EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, GetGLDispatch().CheckFramebufferStatus(GL_FRAMEBUFFER));
        EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kTeal));
        // The back buffer takes over first, so neither surface is the active target when it is
        // destroyed.
        SetBackBuffer();
        m_Device->DestroyRenderSurface(color);
        m_Device->DestroyRenderSurface(depth);
        // Destruction takes the handle by reference and nulls it, so the caller keeps no dangling
        // pointer.
        EXPECT_EQ(nullptr, color);
        EXPECT_EQ(nullptr, depth);
    }
}

// Gives each target its own colour, then goes back to the surface to show that the green clear
// landed in the back buffer alone.
TEST_P(RenderTargetTest, SwitchingBetweenSurfaceAndBackBufferKeepsEachOnesContents)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    CreateTarget(m_Device->AllocateTextureId(), kTexDim2D, color, depth);
    SetTarget(color, depth);
    ClearTo(kRed);
    SetBackBuffer();
    ClearTo(kGreen);
    // Valid on ES 2.0 only after the clear above, which performs the pending switch to the back
    // buffer's framebuffer.
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kGreen));

    SetTarget(color, depth);
    m_Device->Clear(0, kGreen, 1.0f, 0); // binds the targets on ES 2.0 without touching colour
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kRed));
    // The device must report the very handles that were set, not just draw into the right storage.
    EXPECT_EQ(color, m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(depth, m_Device->GetActiveRenderDepthSurface());

    SetBackBuffer();
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

// A frame begun while a surface is the target (a blit or a render outside a frame) leaves the
// surface's contents alone; the back buffer is still cleared at the frame start.
TEST_P(RenderTargetTest, AFrameBegunOnASurfaceKeepsItsContents)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    CreateTarget(m_Device->AllocateTextureId(), kTexDim2D, color, depth);
    // The back buffer is made green first, so finding it black at the end can only come from the
    // clear at the frame start.
    SetBackBuffer();
    ClearTo(kGreen);
    SetTarget(color, depth);
    ClearTo(kRed);
    // The surface is still the target here, which is the case under test; setting the back buffer
    // before this call would test the ordinary clear instead.
    m_Device->BeginFrame();
    m_Device->EndFrame();

    SetTarget(color, depth);
    m_Device->Clear(0, kGreen, 1.0f, 0); // binds the targets on ES 2.0 without touching colour
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kRed));

    SetBackBuffer();
    m_Device->BeginFrame();
    // BeginFrame may leave the target switch pending, and the read below sees only what GL has
    // bound.
    CommitPendingTargets();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), black)) << "the frame start still clears the back buffer";
    m_Device->EndFrame();
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

// Repeats a target already in force and expects neither a GL call nor a step of the change
// counter.
TEST_P(RenderTargetTest, SettingTheSameTargetsAgainCostsNothing)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    CreateTarget(m_Device->AllocateTextureId(), kTexDim2D, color, depth);
    SetTarget(color, depth);
    ClearTo(kRed);
    // Taken after the first set, so the checks below compare with this value and do not depend on
    // earlier changes.
    const int changes = m_Device->GetFrameStats().counters.renderTargetChanges;
    {
        GLCallRecorder recorder;
        SetTarget(color, depth);
        // ES 2.0 puts the GL work off until the commit, so without this call a total of zero would
        // prove nothing there.
        if (!IsES3())
            static_cast<GfxDeviceGLES20*>(m_Device)->CommitRenderTargetsGLES20();
        EXPECT_EQ(0, recorder.Total());
    }
    EXPECT_EQ(changes, m_Device->GetFrameStats().counters.renderTargetChanges);

    SetBackBuffer();
    // A real switch still counts, which shows that the counter is running and the equality above
    // was not empty.
    EXPECT_EQ(changes + 1, m_Device->GetFrameStats().counters.renderTargetChanges);
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

TEST_P(RenderTargetTest, TargetChangesAreCountedInTheFrameStatistics)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    CreateTarget(m_Device->AllocateTextureId(), kTexDim2D, color, depth);
    m_Device->ResetFrameStats();
    SetTarget(color, depth);
    SetBackBuffer();
    // One change to the surface and one back. No clear was made, so on ES 2.0 too the counter
    // moves when the target is set, not when it is committed.
    EXPECT_EQ(2, m_Device->GetFrameStats().counters.renderTargetChanges);

    // A frame's counters start over, and saving and restoring them keeps the count.
    m_Device->SaveStats();
    // The reset between saving and restoring makes the zero below come from the live counters and
    // the later 2 from the saved copy.
    m_Device->ResetFrameStats();
    EXPECT_EQ(0, m_Device->GetFrameStats().counters.renderTargetChanges);
    m_Device->RestoreStats();
    EXPECT_EQ(2, m_Device->GetFrameStats().counters.renderTargetChanges);

    // Counting starts again from zero, and the blend state is still forgotten on each change.
    m_Device->ResetFrameStats();
    GfxBlendState opaque = {};
    opaque.srcBlend = 1; // one, zero: no blending
    opaque.renderTargetWriteMask = 15;
    const DeviceBlendState* blend = m_Device->CreateBlendState(opaque);
    // Puts a state in force first; otherwise the null check after the target change would hold
    // without anything being forgotten.
    m_Device->SetBlendState(blend, 0.0f);
    SetTarget(color, depth);
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.renderTargetChanges);
    // With the remembered state gone, setting the same blend state again cannot be skipped as
    // redundant.
    EXPECT_EQ(nullptr, m_Device->GetDeviceState().blendState);
    SetBackBuffer();
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

TEST_P(RenderTargetTest, SamplesAreClampedToWhatTheDeviceHas)
{
    // The floor of 1 covers a device that reports no multisampling, so the range below is never
    // empty.
    const int maxSamples = gGraphicsCaps.maxSamples > 1 ? gGraphicsCaps.maxSamples : 1;
    // Negative and zero requests must come out as at least 1, while 64 is there to run into the
    // upper limit.
    const int requests[] = {-3, 0, 1, 64};
    for (int requested : requests)
    {
        SCOPED_TRACE(requested);
        RenderSurfaceHandle color =
            m_Device->CreateRenderColorSurface(0, 8, 8, requested, 0, kTexDim2D, kRTFormatRGBA32, 0);
        ASSERT_NE(nullptr, color);
        EXPECT_GE(color->samples, 1);
        EXPECT_LE(color->samples, maxSamples);
        // The exact result is checked for the large request only; with a limit of 4, for example,
        // 64 must be stored as 4.
        if (requested == 64)
        {
            EXPECT_EQ(maxSamples, color->samples);
        }
        m_Device->DestroyRenderSurface(color);
    }
    // Multisampling is not there on the ES 2.0 device of this host.
    if (!IsES3())
    {
        EXPECT_FALSE(gGraphicsCaps.hasMultiSample);
    }
}

// A 1 x 1 cube has a single mip level, so the expected uploads are one for each of the 6 faces.
TEST_P(RenderTargetTest, OnePixelCubeStillAllocatesSixFaces)
{
    const int textureID = m_Device->AllocateTextureId();
    GLCallRecorder recorder;
    RenderSurfaceHandle color =
        m_Device->CreateRenderColorSurface(textureID, 1, 1, 1, 0, kTexDimCUBE, kRTFormatRGBA32, 0);
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(6, recorder.Count("glTexImage2D"));
    m_Device->DestroyRenderSurface(color);
}

TEST_P(RenderTargetTest, DestroyingATextureSurfaceDeletesItsGLTexture)
{
    // Cube surfaces once kept their texture on ES 3.0: the GL name leaked and the id stayed mapped.
    const int dimensions[] = {kTexDim2D, kTexDimCUBE};
    for (int dimension : dimensions)
    {
        SCOPED_TRACE(dimension);
        const int textureID = m_Device->AllocateTextureId();
        RenderSurfaceHandle color =
            m_Device->CreateRenderColorSurface(textureID, 8, 8, 1, 0, dimension, kRTFormatRGBA32, 0);
        ASSERT_NE(nullptr, color);
        // Looked up before the destruction, since the id no longer leads to the name afterwards.
        const GLuint name = GetGLTextureNameForID(textureID);
        ASSERT_NE(0u, name);
        std::vector<GLuint> deleted;
        {
            GLCallRecorder recorder;
            // Copies the names during the call, because GL callers need to keep the array valid
            // only until the call returns.
            GLCallHook<&GLDispatch::DeleteTextures> hook(
                recorder, [&](GLsizei count, const GLuint* names)
                { deleted.insert(deleted.end(), names, names + count); });
            m_Device->DestroyRenderSurface(color);
        }
        // Comparing whole vectors also catches a second deletion or the deletion of a foreign
        // name.
        EXPECT_EQ(std::vector<GLuint>{name}, deleted);
        EXPECT_EQ(0u, GetGLTextureNameForID(textureID));
    }
}

// The two levels differ here: ES 2.0 refuses format 99 with a null handle, while ES 3.0 creates a
// surface.
TEST_P(RenderTargetTest, FormatCodesOutsideTheTables)
{
    RenderSurfaceHandle color =
        m_Device->CreateRenderColorSurface(m_Device->AllocateTextureId(), 8, 8, 1, 0, kTexDim2D, 99, 0);
    if (!IsES3())
    {
        EXPECT_EQ(nullptr, color);
        return;
    }
    // ES 3.0 stores any code past its table as RGBA8; dimensions other than 2D and cube give nothing.
    ASSERT_NE(nullptr, color);
    // The cast relies on the ES 3.0 device creating surfaces of this type, hence the early return
    // for ES 2.0 above.
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA8), static_cast<RenderSurfaceGLES30*>(color)->glFormat);
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(nullptr,
              m_Device->CreateRenderColorSurface(m_Device->AllocateTextureId(), 8, 8, 1, 0, kTexDim3D, 0, 0));
    EXPECT_EQ(nullptr, m_Device->CreateRenderDepthSurface(m_Device->AllocateTextureId(), 8, 8, 1, kTexDim3D,
                                                          kDepthFormat24, 0));
}

// Null handles must be accepted by both calls and must not reach GL at all.
TEST_P(RenderTargetTest, DestroyingNothingDoesNothing)
{
    RenderSurfaceHandle none = nullptr;
    GLCallRecorder recorder;
    m_Device->DestroyRenderSurface(none);
    m_Device->DiscardContents(none);
    EXPECT_EQ(0, recorder.Total());
}

TEST_P(RenderTargetTest, DestroyingATextureSurfaceDeletesItsGLTextureAndIdEntry)
{
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    const int id = m_Device->AllocateTextureId();
    CreateTarget(id, kTexDim2D, color, depth);
    ASSERT_NE(nullptr, color);
    const GLuint name = TextureIdMap::GetGlobal().QueryNativeTexture(id);
    ASSERT_NE(0u, name);
    // GL reports a generated name as a texture only once it has been bound, so this shows a real
    // texture object before the deletion is checked.
    ASSERT_TRUE(GetGLDispatch().IsTexture(name));

    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
    EXPECT_FALSE(GetGLDispatch().IsTexture(name));
    // The whole entry has to go, not just its name, or the id would still be found in the map.
    EXPECT_EQ(nullptr, TextureIdMap::GetGlobal().Find(id));
}

TEST_P(RenderTargetTest, RenderTextureSizeFollowsTheRenderbufferLimit)
{
    const int limit = gGraphicsCaps.maxRenderTextureSize;
    // The limit itself is allowed. The two checks below exceed it in one dimension each, so a test
    // of width alone or height alone would fail.
    EXPECT_TRUE(m_Device->IsRenderTextureSizeSupported(limit, limit, kTexDim2D, 0));
    EXPECT_FALSE(m_Device->IsRenderTextureSizeSupported(limit + 1, 8, kTexDim2D, 0));
    EXPECT_FALSE(m_Device->IsRenderTextureSizeSupported(8, limit + 1, kTexDim2D, 0));
}

// Every test runs once for each level; the parameter 2 or 3 selects the device.
INSTANTIATE_TEST_SUITE_P(Levels, RenderTargetTest, ::testing::Values(2, 3), APILevelName());
} // namespace
