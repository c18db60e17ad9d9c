// The main display's rendering surface on both API levels: which GL objects each set of parameters
// builds, which parts a change rebuilds, what present shows, and tearing down.
#include <vector>

#include "tests/shell/RenderingSurfaceFixture.h"

namespace
{
class RenderingSurfaceTest : public MainDisplayTest
{
protected:
    // The engine's surfaces are bound again after each rebuild, because a rebuild may have
    // replaced the buffers that were bound before.
    void Build(const RenderingSurfaceParams& params)
    {
        m_Main->RecreateSurface(params);
        BindEngineSurfaces(&Surface());
    }

    // The centre pixel of the last presented frame.
    std::vector<uint8_t> PresentedCentre()
    {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        // An empty result cannot equal the four-byte colours the tests expect, so a missing frame
        // fails the comparison instead of indexing outside the pixels.
        if (!GLESContext::ReadLastPresentedFrame(pixels, width, height) || width < 1 || height < 1)
            return {};
        // Rows are tightly packed with four bytes a pixel. For 64 x 64 the centre is (32 * 64 +
        // 32) * 4 = byte 8320 of 16384.
        const size_t at = (size_t(height / 2) * width + width / 2) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }
};

TEST_P(RenderingSurfaceTest, ScreenSizedParametersRenderStraightIntoTheDrawable)
{
    Build(MakeSurfaceParams(0, -1, -1));
    const VeltoRenderingSurface& s = Surface();
    EXPECT_EQ(64u, s.systemW);
    EXPECT_EQ(64u, s.targetW);
    EXPECT_EQ(64u, s.targetH);
    // Zero names here mean that no intermediate framebuffer exists, so the engine's colour and
    // depth buffers hang directly on systemFB.
    EXPECT_EQ(0u, s.targetFB);
    EXPECT_EQ(0u, s.targetColorRT);
    EXPECT_EQ(0u, s.msaaFB);
    EXPECT_EQ(nullptr, s.systemColorBuffer);
    EXPECT_EQ(nullptr, s.systemDepthBuffer);
    ASSERT_NE(nullptr, s.veltoColorBuffer);
    EXPECT_EQ(64, s.veltoColorBuffer->width);
    EXPECT_EQ(uint32_t(GL_RGBA8_OES), s.colorFormat);
    EXPECT_EQ(s.systemColorRB, AttachedName(s.systemFB, GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.systemFB));

    // What the engine draws into the system framebuffer is what present shows.
    Fill(s.systemFB, 1.0f, 0.0f, 0.0f);
    m_Main->Present();
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), PresentedCentre());
    // SetUp made a new layer for this test, so the single Present above is the only one counted.
    EXPECT_EQ(1u, s.layer->GetPresentCount());
}

TEST_P(RenderingSurfaceTest, MultisamplingFollowsTheCapability)
{
    Build(MakeSurfaceParams(4, -1, -1));
    const VeltoRenderingSurface& s = Surface();
    if (!IsES3())
    {
        // No multisample extension on this driver's ES 2 contexts: no multisampling at all.
        ASSERT_FALSE(supportsMSAA);
        // The request for 4 samples is lowered to 0, and the depth buffer stays on the system
        // framebuffer as it does without multisampling.
        EXPECT_EQ(0, s.msaaSamples);
        EXPECT_EQ(0u, s.msaaFB);
        EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
        return;
    }
    EXPECT_EQ(4, s.msaaSamples);
    ASSERT_NE(0u, s.msaaFB);
    EXPECT_EQ(s.msaaColorRB, AttachedName(s.msaaFB, GL_COLOR_ATTACHMENT0));
    // Depth belongs with the framebuffer the engine draws into, so it is attached here and not to
    // systemFB.
    EXPECT_EQ(s.depthRB, AttachedName(s.msaaFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.msaaFB));
    // The engine renders into the multisample framebuffer; the system ones wrap the drawable.
    ASSERT_NE(nullptr, s.systemColorBuffer);
    EXPECT_EQ(4, s.veltoColorBuffer->samples);

    // Asks GL for the sample count of the depth storage itself, because the surface's own
    // msaaSamples field would not reveal a buffer allocated without samples. Colour and depth must
    // agree for the framebuffer to be complete.
    GLDispatch& gl = GetGLDispatch();
    gl.BindRenderbuffer(GL_RENDERBUFFER, s.depthRB);
    GLint samples = 0;
    gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(4, samples);

    // Present resolves the multisampled image into the drawable.
    Fill(s.msaaFB, 0.0f, 1.0f, 0.0f);
    m_Main->Present();
    // Only msaaFB was filled with green, so green in the presented frame shows that the resolve
    // took place.
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), PresentedCentre());
}

TEST_P(RenderingSurfaceTest, TurningDepth24OnRebuildsOnlyTheDepthBuffer)
{
    Build(MakeSurfaceParams(0, -1, -1, true, false));
    VeltoRenderingSurface& s = Surface();
    EXPECT_EQ(uint32_t(GL_DEPTH_COMPONENT16), s.depthFormat);
    // Copied out because s refers to the live surface, which the second Build changes in place.
    const GLuint systemFB = s.systemFB, systemColorRB = s.systemColorRB;

    Build(MakeSurfaceParams(0, -1, -1, true, true));
    // Just the depth flag differs between the two builds, so the drawable's framebuffer and colour
    // buffer must keep their names.
    EXPECT_EQ(systemFB, s.systemFB);
    EXPECT_EQ(systemColorRB, s.systemColorRB);
    ASSERT_TRUE(supportsPackedDepthStencil);
    EXPECT_EQ(uint32_t(GL_DEPTH24_STENCIL8_OES), s.depthFormat);
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
    // The packed format holds 24 depth bits and 8 stencil bits in one renderbuffer, so the same
    // name appears at both attachment points.
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_STENCIL_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.systemFB));
}

TEST_P(RenderingSurfaceTest, Depth24WithoutPackedDepthStencilHasNoStencil)
{
    // Overrides what SetUp detected. It has to happen before Build, which picks the depth format
    // from this flag; TearDown clears it again.
    supportsPackedDepthStencil = false;
    Build(MakeSurfaceParams(0, -1, -1, true, true));
    const VeltoRenderingSurface& s = Surface();
    EXPECT_EQ(uint32_t(GL_DEPTH_COMPONENT24_OES), s.depthFormat);
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(0u, AttachedName(s.systemFB, GL_STENCIL_ATTACHMENT));
}

TEST_P(RenderingSurfaceTest, ColourChangeKeepsADepthBufferOnTheNewDrawable)
{
    Build(MakeSurfaceParams(0, -1, -1, true, true));
    VeltoRenderingSurface& s = Surface();
    // The depth settings are the same as in the first build, yet the drawable changes format from
    // RGBA8 to RGB565. The depth buffer must still end up attached to the resulting system
    // framebuffer, or the engine would draw without depth.
    Build(MakeSurfaceParams(0, -1, -1, false, true));
    EXPECT_EQ(uint32_t(GL_RGB565), s.colorFormat);
    // The layer's own format has to follow the surface's, since the drawable's storage comes from
    // the layer.
    EXPECT_FALSE(s.layer->colorRGBA8);
    ASSERT_NE(0u, s.depthRB);
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.systemFB));
}

TEST_P(RenderingSurfaceTest, ReducedTargetComesAndGoes)
{
    // The two sides differ, so a swapped width and height would show up in the checks below.
    Build(MakeSurfaceParams(0, 32, 16));
    VeltoRenderingSurface& s = Surface();
    EXPECT_EQ(32u, s.targetW);
    EXPECT_EQ(16u, s.targetH);
    ASSERT_NE(0u, s.targetFB);
    ASSERT_NE(0u, s.targetColorRT);
    EXPECT_EQ(s.targetColorRT, AttachedName(s.targetFB, GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(s.depthRB, AttachedName(s.targetFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.targetFB));
    ASSERT_NE(nullptr, s.systemColorBuffer);
    ASSERT_NE(nullptr, s.systemDepthBuffer);
    // With a target in use there are two sets of buffers: the system ones keep the screen's 64
    // pixels while the engine's have the reduced 32.
    EXPECT_EQ(64, s.systemColorBuffer->width);
    EXPECT_EQ(32, s.veltoColorBuffer->width);

    // Back to the screen's size: no target, and the depth buffer moves to the drawable.
    Build(MakeSurfaceParams(0, -1, -1));
    EXPECT_EQ(0u, s.targetFB);
    EXPECT_EQ(0u, s.targetColorRT);
    EXPECT_EQ(nullptr, s.systemColorBuffer);
    EXPECT_EQ(nullptr, s.systemDepthBuffer);
    EXPECT_EQ(s.depthRB, AttachedName(s.systemFB, GL_DEPTH_ATTACHMENT));
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.systemFB));
}

TEST_P(RenderingSurfaceTest, ReducedTargetIsDrawnOverTheDrawableAtPresent)
{
    Build(MakeSurfaceParams(0, 16, 16));
    const VeltoRenderingSurface& s = Surface();
    // The drawable gets red and the target blue, so a blue centre can only come from the target
    // being drawn over the drawable.
    Fill(s.systemFB, 1.0f, 0.0f, 0.0f);
    Fill(s.targetFB, 0.0f, 0.0f, 1.0f);
    GLDispatch& gl = GetGLDispatch();
    // Switched on so that there is a non-default state for the blit to disturb and restore.
    gl.Enable(GL_DEPTH_TEST);
    m_Main->Present();
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), PresentedCentre());
    // The blit puts back the state it changed, and the engine's framebuffer is bound again.
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
    GLint bound = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Fill, Status and AttachedName all bind a framebuffer, so none of them may be called between
    // Present and this query.
    EXPECT_EQ(GLint(s.targetFB), bound);
    EXPECT_EQ(GLenum(GL_NO_ERROR), gl.GetError());
}

TEST_P(RenderingSurfaceTest, TextureCacheOffAtScreenSizeLeavesNoTargetTexture)
{
    // The last argument turns the texture cache on. Even at the screen's own size this needs a
    // separate target, unlike the same parameters without the cache.
    Build(MakeSurfaceParams(0, -1, -1, true, true, true));
    VeltoRenderingSurface& s = Surface();
    ASSERT_NE(nullptr, s.cvTextureCache);
    ASSERT_NE(nullptr, s.cvTextureCacheTexture);
    EXPECT_NE(0u, s.targetFB);
    // The target's colour texture is the one the cache made, not an additional texture of the
    // surface's own.
    EXPECT_EQ(CacheTextureName(s.cvTextureCacheTexture), s.targetColorRT);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), Status(s.targetFB));

    // Dropping the cache must also clear targetColorRT. It named the cache's texture, and a
    // leftover name would make the surface look as if it still had a target.
    Build(MakeSurfaceParams(0, -1, -1, true, true, false));
    EXPECT_EQ(nullptr, s.cvTextureCache);
    EXPECT_EQ(nullptr, s.cvTextureCacheTexture);
    EXPECT_EQ(nullptr, s.cvPixelBuffer);
    EXPECT_EQ(0u, s.targetColorRT);
    EXPECT_EQ(0u, s.targetFB);
}

TEST_P(RenderingSurfaceTest, UnchangedParametersRebuildNothing)
{
    Build(MakeSurfaceParams(0, 32, 32));
    VeltoRenderingSurface& s = Surface();
    // A snapshot by value; comparing through the reference alone would compare the surface with
    // itself.
    const VeltoRenderingSurface before = s;
    Build(MakeSurfaceParams(0, 32, 32));
    EXPECT_EQ(before.systemFB, s.systemFB);
    EXPECT_EQ(before.targetFB, s.targetFB);
    EXPECT_EQ(before.targetColorRT, s.targetColorRT);
    EXPECT_EQ(before.depthRB, s.depthRB);
    EXPECT_EQ(before.veltoColorBuffer, s.veltoColorBuffer);
}

TEST_P(RenderingSurfaceTest, LastPresentedFrameOutlivesTheSurface)
{
    Build(MakeSurfaceParams(0, -1, -1));
    Fill(Surface().systemFB, 0.0f, 1.0f, 1.0f);
    m_Main->Present();
    // Destroyed before the pixels are read, so the frame must be kept somewhere that does not
    // depend on the surface. Cyan with full alpha reads back as 0, 255, 255, 255.
    DestroyRenderingSurface(&Surface());
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 255}), PresentedCentre());
}

TEST_P(RenderingSurfaceTest, TearingDownTwiceReleasesNothingTwice)
{
    Build(MakeSurfaceParams(0, 32, 32));
    VeltoRenderingSurface& s = Surface();
    DestroyRenderingSurface(&s);
    VeltoRenderingSurface zero;
    // memcmp compares padding bytes too, so the reference object is zeroed as raw memory.
    // Initialising its members would leave the padding unspecified.
    std::memset(static_cast<void*>(&zero), 0, sizeof(zero));
    EXPECT_EQ(0, std::memcmp(&zero, &s, sizeof(zero)));
    // The second call meets a surface whose handles are all zero and must leave it that way.
    DestroyRenderingSurface(&s);
    EXPECT_EQ(0, std::memcmp(&zero, &s, sizeof(zero)));
    // A connection without a context presents nothing.
    m_Main->Present();
}

TEST_P(RenderingSurfaceTest, CapabilitiesOfTheLevel)
{
    // Clears what SetUp detected, so any flag that is true below was set by the call that follows.
    supportsDiscard = supportsMSAA = supportsPackedDepthStencil = false;
    DetectGLCapabilities(GetParam());
    if (IsES3())
    {
        // Framebuffer invalidation, multisampled renderbuffers and packed depth-stencil are core
        // features of OpenGL ES 3, so no extension is consulted. Level 2 has to find each one in
        // the extension list.
        EXPECT_TRUE(supportsDiscard);
        EXPECT_TRUE(supportsMSAA);
        EXPECT_TRUE(supportsPackedDepthStencil);
        return;
    }
    EXPECT_EQ(HasGLExtension("GL_EXT_discard_framebuffer"), supportsDiscard);
    EXPECT_EQ(HasGLExtension("GL_APPLE_framebuffer_multisample"), supportsMSAA);
    EXPECT_EQ(HasGLExtension("GL_OES_packed_depth_stencil"), supportsPackedDepthStencil);
}

TEST_P(RenderingSurfaceTest, GLErrorsAreReportedWithTheirSite)
{
    LogCapture log;
    // Not a capability GL knows, so it raises GL_INVALID_ENUM, which is 0x0500 in the expected
    // text.
    GetGLDispatch().Enable(0xFFFF);
    ReportGLError("Surface.cpp", 12);
    // The first report consumed the error, so this call has nothing to log. That is why only site
    // 12 appears in the output.
    ReportGLError("Surface.cpp", 13);
    EXPECT_EQ("OpenGLES error 0x0500 in Surface.cpp:12\n", log.Text());
}

TEST_P(RenderingSurfaceTest, SharedContextsKeepTheLevelAndGroup)
{
    GLESContext* main = Surface().context;
    GLESContext* shared = MakeEAGLContext(main);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(main->GetAPILevel(), shared->GetAPILevel());
    EXPECT_EQ(main->GetShareGroup(), shared->GetShareGroup());
    {
        // Makes the shared context current for this block; leaving the block brings back the
        // previous one, as the check after it shows.
        ContextSwitchScope scope(shared);
        EXPECT_EQ(shared, GLESContext::GetCurrent());
    }
    EXPECT_EQ(main, GLESContext::GetCurrent());
    // The test owns the shared context. It is no longer current at this point, so deleting it must
    // leave the main context current.
    delete shared;
    EXPECT_EQ(main, GLESContext::GetCurrent());
}

// Runs each test once per level; GetParam() returns the 2 or 3 listed here.
INSTANTIATE_TEST_SUITE_P(Levels, RenderingSurfaceTest, ::testing::Values(2, 3), GLESLevelName());
} // namespace
