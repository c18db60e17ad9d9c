// The OpenGL ES 2.0 surface records and the lazily bound render targets.
#include <gtest/gtest.h>

#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "tests/gfx/surfaces/SurfaceTestSupport.h"

namespace
{
// Magenta differs from opaque black in red and blue, so a pixel check can tell a clear made by a
// test from the black clear a discarded target gets on its next bind.
const float kMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// SetRenderTargets just records the targets on this device; GL sees them at the next Clear or
// CommitRenderTargetsGLES20. A test that looks at GL state therefore commits after Set, and goes
// back through SetBackBuffer before it destroys a surface that is still current.
class FramebufferGLES20Test : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // The cast is unchecked and relies on the suite being instantiated for level 2. The base
        // set-up has to run first, because m_Device is read here.
        m_Device20 = static_cast<GfxDeviceGLES20*>(m_Device);
    }

    // A texture ID of 0 asks for a surface without a texture. Creation may fail for a format, and
    // null passes through the cast unchanged, so tests can compare the result with nullptr.
    RenderSurfaceGLES20* Color(int textureID, int format = kRTFormatRGBA32, uint32_t flags = 0,
                               int dimension = kTexDim2D)
    {
        return static_cast<RenderSurfaceGLES20*>(m_Device->CreateRenderColorSurface(
            textureID, kSurfaceTestSize, kSurfaceTestSize, 1, 0, dimension, format, flags));
    }
    RenderSurfaceGLES20* Depth(int textureID, int depthFormat = kDepthFormat24)
    {
        return static_cast<RenderSurfaceGLES20*>(m_Device->CreateRenderDepthSurface(
            textureID, kSurfaceTestSize, kSurfaceTestSize, 1, kTexDim2D, depthFormat, 0));
    }
    // Either surface may be null, which leaves that attachment out. The face matters for cube
    // surfaces; the others use the default of -1.
    void Set(RenderSurfaceBase* color, RenderSurfaceBase* depth, int face = -1)
    {
        RenderSurfaceHandle colors[1] = {color};
        m_Device->SetRenderTargets(1, colors, depth, 0, face);
    }
    void SetBackBuffer()
    {
        Set(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface());
    }
    // The device clears the handle it is given by reference. That handle is a local copy, so the
    // caller's own pointer is stale afterwards. Back buffer records keep their handle and would
    // fail the check here.
    void Destroy(RenderSurfaceGLES20* surface)
    {
        RenderSurfaceHandle handle = surface;
        m_Device->DestroyRenderSurface(handle);
        EXPECT_EQ(nullptr, handle);
    }

    GfxDeviceGLES20* m_Device20 = nullptr;
};

TEST_P(FramebufferGLES20Test, TargetsReplacedBeforeAnyDrawNeverReachGL)
{
    RenderSurfaceGLES20* first = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES20* second = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES20* depth = Depth(0);
    // Taken before any target is set, so the later check measures growth and does not depend on
    // what is already cached.
    const size_t cached = GetFramebufferCacheSizeGLES20();
    {
        GLCallRecorder recorder;
        // Two setups in a row without a draw: the first must leave no trace in GL, neither a
        // generated framebuffer nor a bind.
        Set(first, depth);
        Set(second, depth);
        EXPECT_EQ(0, recorder.Count("glGenFramebuffers"));
        EXPECT_EQ(0, recorder.Count("glBindFramebuffer"));
        EXPECT_FALSE(IsCurrentRenderTargetBoundGLES20());
        EXPECT_EQ(second, m_Device->GetActiveRenderColorSurface(3)) << "colour 0 whatever the index";

        // Clear needs a real framebuffer, so it commits the pending setup. One name is generated,
        // for the second surface; the replaced setup never gets one.
        m_Device->Clear(kGfxClearColor, kMagenta, 1.0f, 0);
        EXPECT_EQ(1, recorder.Count("glGenFramebuffers"));
        EXPECT_TRUE(IsCurrentRenderTargetBoundGLES20());
    }
    // The back buffer's framebuffer was captured on the way, and the second setup cached.
    EXPECT_EQ(cached + 1, GetFramebufferCacheSizeGLES20());
    // Zero pixels off magenta shows that the clear reached the storage of the second surface and
    // not just the bookkeeping.
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kMagenta));
    // Destroying a surface that is still the current target logs a warning and switches targets,
    // so the back buffer is made current first.
    SetBackBuffer();
    Destroy(first);
    Destroy(second);
    Destroy(depth);
}

TEST_P(FramebufferGLES20Test, BackBufferRecordsAreTheActiveSurfacesAtStartAndSurviveDestruction)
{
    RenderSurfaceHandle color = m_Device->GetBackBufferColorSurface();
    RenderSurfaceHandle depth = m_Device->GetBackBufferDepthSurface();
    EXPECT_EQ(color, m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(depth, m_Device->GetActiveRenderDepthSurface());
    EXPECT_TRUE(color->backBuffer && color->colorSurface);
    EXPECT_TRUE(depth->backBuffer && !depth->colorSurface);
    // Destruction takes the handle by reference and normally nulls it. A copy is passed so that
    // the record can still be compared with it: for a back buffer the call must leave both alone.
    RenderSurfaceHandle kept = color;
    m_Device->DestroyRenderSurface(kept);
    EXPECT_EQ(color, kept);
    EXPECT_TRUE(m_Device20->CurrentTargetHasColorGLES20());
}

TEST_P(FramebufferGLES20Test, CubeFacesOutsideTheRangeAreClamped)
{
    RenderSurfaceGLES20* cube = Color(m_Device->AllocateTextureId(), kRTFormatRGBA32, 0, kTexDimCUBE);
    // The GL face targets are consecutive, starting at positive X. Face 7 is clamped to 5, which
    // is negative Z; -4 is clamped to 0, which is positive X; 2 is in range and stays positive Y.
    const struct
    {
        int face;
        GLenum target;
    } cases[] = {{7, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
                 {-4, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
                 {2, GL_TEXTURE_CUBE_MAP_POSITIVE_Y}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.face);
        GLCallRecorder recorder;
        // The recorder and capture are made anew for each case, so the list holds just the
        // attachment of this face. With no depth surface there is exactly one.
        FramebufferCallCapture capture(recorder);
        Set(cube, nullptr, c.face);
        // Without the commit the new face would stay pending and nothing would be attached.
        m_Device20->CommitRenderTargetsGLES20();
        ASSERT_EQ(1u, capture.attached.size());
        EXPECT_EQ(static_cast<GLenum>(GL_COLOR_ATTACHMENT0), capture.attached[0].attachment);
        EXPECT_EQ(c.target, capture.attached[0].target);
    }
    SetBackBuffer();
    Destroy(cube);
}

TEST_P(FramebufferGLES20Test, DepthFormatColourSurfaceHasNoStorageOfItsOwn)
{
    for (int format : {kRTFormatDepth, kRTFormatShadowMap})
    {
        SCOPED_TRACE(format);
        if (!gGraphicsCaps.supportsRenderTextureFormat[format])
            continue;
        // Recording starts before the surface is created, so the zero counts cover the creation
        // itself: no texture image and no renderbuffer.
        GLCallRecorder recorder;
        RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId(), format);
        ASSERT_NE(nullptr, color);
        EXPECT_EQ(0, recorder.Count("glTexImage2D"));
        EXPECT_EQ(0, recorder.Count("glGenRenderbuffers"));
        EXPECT_EQ(0u, color->renderbuffer);
        // As the current colour target it takes no colour.
        Set(color, nullptr);
        // No commit is needed here, as the answer comes from the recorded target and not from GL.
        EXPECT_FALSE(m_Device20->CurrentTargetHasColorGLES20());
        SetBackBuffer();
        Destroy(color);
    }
    // Codes ES 2.0 has no texture storage for give no surface.
    EXPECT_EQ(nullptr, Color(m_Device->AllocateTextureId(), kRTFormatDefault));
}

TEST_P(FramebufferGLES20Test, DepthTextureTargetRendersAndClearsDepth)
{
    if (!gGraphicsCaps.hasNativeDepthTexture)
        GTEST_SKIP() << "no depth textures";
    RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES20* depth = Depth(m_Device->AllocateTextureId());
    ASSERT_NE(nullptr, depth);
    // The depth record carries stencil exactly when the device reports stencil support.
    EXPECT_EQ(gGraphicsCaps.hasStencil, depth->stencil);
    Set(color, depth);
    // The clear also commits the pair, so the status query below sees the new framebuffer and not
    // the one bound before.
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, kMagenta, 1.0f, 0);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, GetGLDispatch().CheckFramebufferStatus(GL_FRAMEBUFFER));
    SetBackBuffer();
    Destroy(color);
    Destroy(depth);
}

TEST_P(FramebufferGLES20Test, DestroyingTheCurrentTargetSwitchesToTheBackBuffer)
{
    RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId());
    Set(color, nullptr);
    // Committing makes the surface both the current target and the one bound in GL, so its
    // destruction has to replace both; the checks after it look at each.
    m_Device20->CommitRenderTargetsGLES20();
    {
        LogCapture log;
        Destroy(color);
        EXPECT_TRUE(log.Contains(
            "RenderTexture warning: Destroying active render texture. Switching to main context."))
            << log.Text();
    }
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), m_Device->GetActiveRenderColorSurface(0));
    EXPECT_TRUE(GetBoundRenderTargetSetupGLES20() == GetBackBufferRenderTargetSetupGLES20());
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());

    // Only the last bound target: no message, the back buffer is bound in its place.
    RenderSurfaceGLES20* other = Color(m_Device->AllocateTextureId());
    Set(other, nullptr);
    m_Device20->CommitRenderTargetsGLES20();
    // This is not committed: the back buffer becomes current while GL still has the framebuffer of
    // the other surface bound. Destroying that surface must therefore rebind, though it is no
    // longer active.
    SetBackBuffer();
    {
        LogCapture log;
        Destroy(other);
        EXPECT_FALSE(log.Contains("Destroying active render texture")) << log.Text();
    }
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());
}

TEST_P(FramebufferGLES20Test, ResolveMisuseIsReported)
{
    RenderSurfaceGLES20* texture = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES20* renderbuffer = Color(0);
    RenderSurfaceGLES20* depth = Depth(0);
    // A resolve goes from a colour renderbuffer to a colour texture. A source without a
    // renderbuffer or a destination without a texture counts as a NULL buffer, just like a null
    // record. The destination of the second row is no colour surface and has no texture either,
    // and the surface type is what gets reported, so that check comes first.
    const struct
    {
        RenderSurfaceGLES20* source;
        RenderSurfaceGLES20* destination;
        const char* message;
    } cases[] = {
        {depth, texture, "RenderTexture: Resolving non-color surfaces."},
        {renderbuffer, depth, "RenderTexture: Resolving non-color surfaces."},
        {texture, texture, "RenderTexture: Resolving NULL buffers."},
        {renderbuffer, renderbuffer, "RenderTexture: Resolving NULL buffers."},
        {nullptr, texture, "RenderTexture: Resolving NULL buffers."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        GLCallRecorder recorder;
        m_Device->ResolveColorSurface(c.source, c.destination);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // Bad requests are turned down before any GL call is made.
        EXPECT_EQ(0, recorder.Total());
    }
    // A well-formed request does nothing without the resolve extension.
    GLCallRecorder recorder;
    m_Device->ResolveColorSurface(renderbuffer, texture);
    EXPECT_EQ(0, recorder.Total());
    Destroy(texture);
    Destroy(renderbuffer);
    Destroy(depth);
}

TEST_P(FramebufferGLES20Test, DiscardedTargetIsDroppedWhenLeftAndClearedWhenBoundAgain)
{
    RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES20* depth = Depth(0);
    Set(color, depth);
    // Fills the target with magenta and commits it, so that there are contents to lose and a bound
    // framebuffer to discard from.
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, kMagenta, 1.0f, 0);

    RenderSurfaceHandle handle = color;
    m_Device->DiscardContents(handle);
    // The discard is noted just where the extension exists, but the clear is requested in either
    // case, since the contents count as lost.
    EXPECT_EQ(gGraphicsCaps.hasDiscardFramebuffer, color->shouldDiscard);
    EXPECT_TRUE(color->shouldClear);
    {
        GLCallRecorder recorder;
        FramebufferCallCapture capture(recorder);
        // The discard goes out during the switch itself, without waiting for a commit, because it
        // applies to the framebuffer that is still bound.
        SetBackBuffer();
        if (gGraphicsCaps.hasDiscardFramebuffer)
        {
            ASSERT_EQ(1u, capture.discarded.size());
            EXPECT_EQ(std::vector<GLenum>{GL_COLOR_ATTACHMENT0}, capture.discarded[0]);
        }
        EXPECT_FALSE(color->shouldDiscard);

        // Drops whatever was captured during the switch, so that the single clear found below
        // belongs to the rebind.
        capture.clears.clear();
        Set(color, depth);
        m_Device20->CommitRenderTargetsGLES20();
        ASSERT_EQ(1u, capture.clears.size()) << "cleared on bind";
        // Colour alone is cleared: the depth surface was not discarded and must keep its contents.
        EXPECT_EQ(static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT), capture.clears[0]);
        EXPECT_FALSE(color->shouldClear);
    }
    // Black in place of the earlier magenta shows that the clear on bind really ran.
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kOpaqueBlack));
    SetBackBuffer();
    Destroy(color);
    Destroy(depth);
}

TEST_P(FramebufferGLES20Test, FrameStartClearsTheBackBufferAndFrameEndDropsItsDepth)
{
    GLCallRecorder recorder;
    FramebufferCallCapture capture(recorder);
    // The start of a frame leaves the target unbound and asks for a clear; the commit then binds
    // the back buffer and clears colour, depth and stencil in a single call.
    m_Device->BeginFrame();
    EXPECT_FALSE(IsCurrentRenderTargetBoundGLES20());
    m_Device20->CommitRenderTargetsGLES20();
    ASSERT_EQ(1u, capture.clears.size());
    EXPECT_EQ(static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
              capture.clears[0]);
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());
    m_Device->EndFrame();
    // Colour is missing from the discarded list because it is still needed for display, while
    // depth and stencil have no use after the frame.
    if (gGraphicsCaps.hasDiscardFramebuffer)
    {
        ASSERT_EQ(1u, capture.discarded.size());
        EXPECT_EQ((std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}), capture.discarded[0]);
    }
    // The back buffer's formats were read from GL when it was first bound.
    EXPECT_EQ(kDepthFormat24, GetBackBufferDepthFormatGLES20());
    EXPECT_EQ(kRTFormatRGBA32, m_Device20->GetCurrentColorTargetFormat());
}

TEST_P(FramebufferGLES20Test, AutoResolvedMipsAreRebuiltWhenRenderingEnds)
{
    RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId(), kRTFormatRGBA32,
                                       kSurfaceCreateMipmaps | kSurfaceAutoResolveMips);
    Set(color, nullptr);
    m_Device20->CommitRenderTargetsGLES20();
    // Recording starts once the texture is bound, so the count covers leaving it: the switch and
    // its commit together rebuild the mips once.
    GLCallRecorder recorder;
    SetBackBuffer();
    m_Device20->CommitRenderTargetsGLES20();
    EXPECT_EQ(1, recorder.Count("glGenerateMipmap"));
    Destroy(color);
}

TEST_P(FramebufferGLES20Test, CurrentColourTargetGivesTheDefaultFormat)
{
    RenderSurfaceGLES20* color = Color(m_Device->AllocateTextureId(), kRTFormatRGB565);
    ASSERT_NE(nullptr, color);
    Set(color, nullptr);
    // The default format follows the recorded target, so it changes straight after Set with no
    // commit.
    EXPECT_EQ(kRTFormatRGB565, m_Device->GetDefaultRenderTextureFormat());
    SetBackBuffer();
    Destroy(color);
}

TEST_P(FramebufferGLES20Test, ShellBackBufferTakesTheDisplaysFramebuffer)
{
    const GLuint display = m_Context->GetBackBufferFramebuffer();
    RenderSurfaceGLES20* color =
        CreateBackBufferColorSurfaceGLES20(nullptr, 0, m_Context->GetBackBufferColorRenderbuffer(),
                                           kSurfaceTestSize, kSurfaceTestSize, false, 1, true);
    RenderSurfaceGLES20* depth =
        CreateBackBufferDepthSurfaceGLES20(nullptr, 0, m_Context->GetBackBufferDepthRenderbuffer(),
                                           kSurfaceTestSize, kSurfaceTestSize, true, 1, true);
    // The record says RGB565 although the frame test above finds the back buffer to be RGBA32, so
    // the format is not read back from the renderbuffer.
    EXPECT_EQ(kRTFormatRGB565, color->format);
    EXPECT_EQ(kDepthFormat24, depth->format);

    // Registering ties this pair of records to the display's framebuffer. It comes before the pair
    // is made the back buffer, so that binding them uses the existing name.
    RegisterFramebuffer(2, color, depth, display);
    SetBackBufferTargets(2, color, depth);
    EXPECT_FALSE(IsCurrentRenderTargetBoundGLES20());
    EXPECT_TRUE(GetCurrentRenderTargetSetupGLES20() == GetBackBufferRenderTargetSetupGLES20());
    EXPECT_TRUE(m_Device->GetBackBufferColorSurface()->shouldClear);

    RenderSurfaceGLES20* target = Color(m_Device->AllocateTextureId());
    // Going to a texture and back forces a real bind of the back buffer, which must give the
    // registered name.
    Set(target, nullptr);
    m_Device20->CommitRenderTargetsGLES20();
    SetBackBuffer();
    m_Device20->CommitRenderTargetsGLES20();
    EXPECT_EQ(static_cast<GLint>(display), GetBoundFramebuffer());
    Destroy(target);
    // DestroyRenderSurface leaves back buffer records alone, so records made for the shell are
    // released through this call.
    DeleteBackBufferSurface(2, color);
    DeleteBackBufferSurface(2, depth);
}

// The parameter is the API level; the casts to the ES 2.0 types in the fixture depend on it being
// 2.
INSTANTIATE_TEST_SUITE_P(Level2, FramebufferGLES20Test, ::testing::Values(2), APILevelName());
} // namespace
