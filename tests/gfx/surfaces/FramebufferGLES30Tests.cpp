// The OpenGL ES 3.0 surfaces and framebuffer cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "tests/gfx/surfaces/SurfaceTestSupport.h"

namespace
{
// Blue is used for a clear whose colour must be dropped, yellow for one whose colour must survive
// a resolve.
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
const float kYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// SetRenderTargets binds at once on this device, unlike the ES 2.0 one, so the tests read the
// bound framebuffer, the log and the captured calls straight after Set with no commit in between.
// A null m_CurrentFramebuffer means that the back buffer is the target.
class FramebufferGLES30Test : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        // Unchecked, so the suite must be instantiated for level 3. m_Device is read here, which
        // is why the base set-up runs first.
        m_Device30 = static_cast<GfxDeviceGLES30*>(m_Device);
    }

    // A texture ID of 0 gives a renderbuffer. With more than one sample the surface is a
    // renderbuffer too, even if an ID is passed.
    RenderSurfaceGLES30* Color(int textureID, int samples = 1, uint32_t flags = 0,
                               int format = kRTFormatRGBA32)
    {
        return ToRenderSurfaceGLES30(m_Device->CreateRenderColorSurface(
            textureID, kSurfaceTestSize, kSurfaceTestSize, samples, 0, kTexDim2D, format, flags));
    }
    RenderSurfaceGLES30* Depth(int textureID, int depthFormat = kDepthFormat24, uint32_t flags = 0)
    {
        return ToRenderSurfaceGLES30(m_Device->CreateRenderDepthSurface(
            textureID, kSurfaceTestSize, kSurfaceTestSize, 1, kTexDim2D, depthFormat, flags));
    }
    void Set(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderSurfaceHandle colors[1] = {color};
        m_Device->SetRenderTargets(1, colors, depth, 0, -1);
    }
    void SetBackBuffer()
    {
        Set(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface());
    }
    // The device works on a local copy of the handle, so the caller's pointer is stale after the
    // call and must not be used again.
    void Destroy(RenderSurfaceGLES30* surface)
    {
        RenderSurfaceHandle handle = surface;
        m_Device->DestroyRenderSurface(handle);
    }

    GfxDeviceGLES30* m_Device30 = nullptr;
};

TEST_P(FramebufferGLES30Test, IncompleteFramebufferIsReportedAndStaysCachedAndBound)
{
    // A depth code as colour storage gives a renderbuffer without storage: an incomplete attachment.
    RenderSurfaceGLES30* color = Color(0, 1, 0, kRTFormatDepth);
    // Creating the surface succeeds even though it has no storage; the problem shows up when a
    // framebuffer is built from it.
    ASSERT_NE(nullptr, color);
    {
        LogCapture log;
        // The framebuffer is built, checked and bound within this call, so the message must
        // already be in the log when it returns.
        Set(color, nullptr);
        EXPECT_TRUE(log.Contains("Framebuffer is not complete: INCOMPLETE_ATTACHMENT")) << log.Text();
    }
    EXPECT_EQ(color, m_Device->GetActiveRenderColorSurface(0));
    // An incomplete framebuffer is not rolled back: it stays the current one on both the device
    // and the GL side.
    EXPECT_EQ(static_cast<GLint>(m_Device30->m_CurrentFramebuffer->name), GetBoundFramebuffer());
    {
        LogCapture log;
        SetBackBuffer();
        // The same colour and depth give the same key, so the cached framebuffer is found and
        // bound without a new status check. An empty log proves it.
        Set(color, nullptr);
        EXPECT_EQ("", log.Text()) << "the cached framebuffer is not checked again";
    }
    SetBackBuffer();
    Destroy(color);
}

TEST_P(FramebufferGLES30Test, StatusNamesFollowTheirOffsetFromComplete)
{
    // The name is looked up by the distance from GL_FRAMEBUFFER_COMPLETE, 0x8CD5.
    // INCOMPLETE_DIMENSIONS is 0x8CD9, offset 4, and UNSUPPORTED is 0x8CDD, offset 8; the gaps
    // between known codes give the unknown text. INCOMPLETE_MULTISAMPLE is 0x8D56, offset 129, far
    // past the named codes, and 0 lies below the start.
    const struct
    {
        GLenum status;
        const char* name;
    } cases[] = {
        {GL_FRAMEBUFFER_COMPLETE, "COMPLETE"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "INCOMPLETE_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "INCOMPLETE_MISSING_ATTACHMENT"},
        {0x8CD8, "unknown error"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS, "INCOMPLETE_DIMENSIONS"},
        {0x8CDA, "unknown error"},
        {0x8CDC, "unknown error"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "UNSUPPORTED"},
        {0x8CDE, "unknown error"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "unknown error"},
        {0, "unknown error"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, GetFramebufferStatusName(c.status)) << std::hex << c.status;
}

TEST_P(FramebufferGLES30Test, SurfaceKindsFollowTheRequest)
{
    // A reported maximum of 0 or 1 is treated as 1. The request for 4 samples is then expected to
    // be cut to the limit: with a maximum of 2, min(4, 2) gives 2.
    const int maxSamples = gGraphicsCaps.maxSamples > 1 ? gGraphicsCaps.maxSamples : 1;
    RenderSurfaceGLES30* texture = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES30* multisampled = Color(m_Device->AllocateTextureId(), 4);
    RenderSurfaceGLES30* placeholder = Color(m_Device->AllocateTextureId(), 1, kSurfaceNoColorStorage);
    // The sRGB flag wins over the requested format: RGB565 is asked for, but the storage is
    // GL_SRGB8_ALPHA8.
    RenderSurfaceGLES30* srgb = Color(m_Device->AllocateTextureId(), 1, kSurfaceSRGB, kRTFormatRGB565);
    // Without a depth format there is nothing to store, so the surface is a dummy in spite of its
    // texture ID and compare flag.
    RenderSurfaceGLES30* noDepth =
        Depth(m_Device->AllocateTextureId(), kDepthFormatNone, kSurfaceShadowCompare);
    RenderSurfaceGLES30* depthBuffer = Depth(0, kDepthFormat16);
    RenderSurfaceGLES30* shadowMap =
        Depth(m_Device->AllocateTextureId(), kDepthFormat16, kSurfaceShadowCompare);

    EXPECT_EQ(kRenderSurfaceTexture2D, texture->kind);
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA8), texture->glFormat);
    EXPECT_EQ(kRenderSurfaceRenderBuffer, multisampled->kind);
    EXPECT_EQ(std::min(4, maxSamples), multisampled->samples);
    // The ID that was passed in is not kept, because the storage is a renderbuffer and there is no
    // texture to sample.
    EXPECT_EQ(0, multisampled->textureID);
    EXPECT_EQ(kRenderSurfaceDummy, placeholder->kind);
    EXPECT_EQ(static_cast<GLenum>(GL_SRGB8_ALPHA8), srgb->glFormat);
    EXPECT_EQ(kRenderSurfaceDummy, noDepth->kind);
    EXPECT_EQ(kRenderSurfaceRenderBuffer, depthBuffer->kind);
    // The same kDepthFormat16 gives different storage by use: packed 24-bit depth with stencil for
    // the renderbuffer, plain 16-bit depth for the shadow map checked below.
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH24_STENCIL8), depthBuffer->glFormat);
    EXPECT_EQ(kRenderSurfaceTexture2D, shadowMap->kind);
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH_COMPONENT16), shadowMap->glFormat);

    // The shadow map samples with depth comparison.
    GLint compareMode = 0;
    // The surface holds the engine's texture ID, which has to be translated into the GL name
    // before a direct GL call.
    GetGLDispatch().BindTexture(GL_TEXTURE_2D, GetGLTextureNameForID(shadowMap->textureID));
    GetGLDispatch().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
    EXPECT_EQ(GL_COMPARE_REF_TO_TEXTURE, compareMode);

    // None of these surfaces was ever made a target, so they can be destroyed without going back
    // to the back buffer first.
    for (RenderSurfaceGLES30* surface :
         {texture, multisampled, placeholder, srgb, noDepth, depthBuffer, shadowMap})
        Destroy(surface);
}

TEST_P(FramebufferGLES30Test, FormatTables)
{
    EXPECT_EQ(static_cast<GLenum>(GL_RGB565), ColorSurfaceFormatGLES30(kRTFormatRGB565));
    EXPECT_EQ(static_cast<GLenum>(GL_R11F_G11F_B10F), ColorSurfaceFormatGLES30(kRTFormatDefaultHDR));
    EXPECT_EQ(static_cast<GLenum>(GL_R32I), ColorSurfaceFormatGLES30(kRTFormatRInt));
    // This code falls back to RGBA8, whereas kRTFormatDepth gives 0, meaning no colour storage.
    // That 0 is what makes the framebuffer of the first test incomplete.
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA8), ColorSurfaceFormatGLES30(20));
    EXPECT_EQ(0u, ColorSurfaceFormatGLES30(kRTFormatDepth));
    // A depth buffer with no depth format still gets stencil storage.
    EXPECT_EQ(static_cast<GLenum>(GL_STENCIL_INDEX8), DepthBufferFormatGLES30(kDepthFormatNone));
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH_COMPONENT24), DepthTextureFormatGLES30(kDepthFormat24));

    const struct
    {
        GLenum internalFormat, format, type;
    } pairs[] = {
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
        {GL_STENCIL_INDEX8, 0, 0},
        {0, 0, 0},
    };
    for (const auto& p : pairs)
    {
        // Both start at 1, a value that no row expects, so the rows with zeros prove that the
        // function writes its outputs even when it has no pair for a format.
        GLenum format = 1, type = 1;
        GetTextureFormatAndTypeGLES30(p.internalFormat, format, type);
        EXPECT_EQ(p.format, format) << std::hex << p.internalFormat;
        EXPECT_EQ(p.type, type) << std::hex << p.internalFormat;
    }
    // The test back buffer is RGBA8.
    EXPECT_EQ(static_cast<GLenum>(GL_RGBA8), GetDefaultFramebufferColorFormatGLES30());
}

TEST_P(FramebufferGLES30Test, KeysOrderByCountThenDepthThenFaceThenColours)
{
    // Keys compare surfaces by address, and the order in which two allocations land is not known,
    // so the pair is sorted before use.
    RenderSurfaceGLES30* surfaces[2] = {Color(0), Color(0)};
    RenderSurfaceGLES30* low = std::min(surfaces[0], surfaces[1]);
    RenderSurfaceGLES30* high = std::max(surfaces[0], surfaces[1]);
    FramebufferKeyGLES30 a, b;
    EXPECT_EQ(0, a.colorCount);
    EXPECT_EQ(-1, a.cubeFace);
    // Neither key being less than the other is how an ordered container recognises equal keys; two
    // default keys must be equal.
    EXPECT_FALSE(a < b || b < a);

    // From here on each step sets a later field against the one under test, so a wrong order of
    // comparison would turn the result around. Here the colours alone would put b first, but its
    // count of 2 is larger than 1.
    a.colorCount = 1;
    a.color[0] = high;
    b.colorCount = 2;
    b.color[0] = low;
    EXPECT_TRUE(a < b) << "count first";
    b.colorCount = 1;
    // The counts are equal now. Depth puts a first, while the colours, high against low, still
    // favour b.
    a.depth = low;
    b.depth = high;
    EXPECT_TRUE(a < b) << "depth before colours";
    b.depth = low;
    // With equal depths the face decides. As a signed number -1 comes before 2; compared as
    // unsigned it would be the largest value and b would come last.
    a.cubeFace = 2;
    b.cubeFace = -1;
    EXPECT_TRUE(b < a) << "face as a signed number";
    // Count, depth and face are all equal now, which leaves the colours to decide.
    b.cubeFace = 2;
    EXPECT_TRUE(b < a) << "colours last";
    b.color[1] = high; // beyond the count: not part of the key
    // The counted parts now match completely. The two keys differ just in the unused second slot
    // of b, and must still find the same framebuffer.
    a.color[0] = low;
    EXPECT_FALSE(a < b || b < a);
    Destroy(surfaces[0]);
    Destroy(surfaces[1]);
}

TEST_P(FramebufferGLES30Test, DiscardOutsideTheCurrentFramebufferInvalidatesAtItsNextBindOnce)
{
    RenderSurfaceGLES30* color = Color(m_Device->AllocateTextureId());
    RenderSurfaceGLES30* depth = Depth(0);
    Set(color, depth);
    // Leaves the framebuffer, so that the depth surface is not attached to the current one when it
    // is discarded.
    SetBackBuffer();

    RenderSurfaceHandle handle = depth;
    m_Device->DiscardContents(handle);
    // GL can invalidate attachments of a bound framebuffer, so the request is kept on the surface
    // as a pending bit until it is bound again.
    EXPECT_EQ(static_cast<uint32_t>(kPendingInvalidateBit), depth->pendingInvalidate);
    {
        GLCallRecorder recorder;
        FramebufferCallCapture capture(recorder);
        // Two binds with a switch away between them. The first carries out the pending request and
        // clears the bit, so the second adds nothing and the list stays at one entry.
        Set(color, depth);
        SetBackBuffer();
        Set(color, depth);
        ASSERT_EQ(1u, capture.invalidated.size());
        // One surface gives two attachments, because the depth renderbuffer is packed with
        // stencil.
        EXPECT_EQ((std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}), capture.invalidated[0]);
    }
    EXPECT_EQ(0u, depth->pendingInvalidate);

    // Inside the current framebuffer the contents go at once.
    {
        GLCallRecorder recorder;
        FramebufferCallCapture capture(recorder);
        // The last Set above left this colour attached to the current framebuffer, so nothing
        // needs to be deferred and no pending bit remains.
        handle = color;
        m_Device->DiscardContents(handle);
        ASSERT_EQ(1u, capture.invalidated.size());
        EXPECT_EQ(std::vector<GLenum>{GL_COLOR_ATTACHMENT0}, capture.invalidated[0]);
        EXPECT_EQ(0u, color->pendingInvalidate);
    }
    SetBackBuffer();
    Destroy(color);
    Destroy(depth);
}

TEST_P(FramebufferGLES30Test, PlaceholderColourGetsADrawBufferButNoAttachment)
{
    RenderSurfaceGLES30* placeholder = Color(0, 1, kSurfaceNoColorStorage);
    RenderSurfaceGLES30* depth = Depth(m_Device->AllocateTextureId());
    GLCallRecorder recorder;
    FramebufferCallCapture capture(recorder);
    Set(placeholder, depth);
    // The draw buffer is still declared for the placeholder, although no storage is attached to
    // that slot.
    ASSERT_EQ(1u, capture.drawBuffers.size());
    EXPECT_EQ(std::vector<GLenum>{GL_COLOR_ATTACHMENT0}, capture.drawBuffers[0]);
    // Each captured attachment must be depth or stencil; together with the count after the loop
    // this rules out any call for the colour slot.
    for (const FramebufferCallCapture::Attach& attach : capture.attached)
        EXPECT_TRUE(attach.attachment == GL_DEPTH_ATTACHMENT || attach.attachment == GL_STENCIL_ATTACHMENT)
            << std::hex << attach.attachment;
    EXPECT_EQ(2u, capture.attached.size()) << "packed depth-stencil texture: depth and stencil";
    // A depth-only target drops the colour of a clear.
    capture.clears.clear();
    // Colour and depth are requested, but the mask that reaches GL holds the depth bit alone, so
    // the blue is never used.
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, kBlue, 1.0f, 0);
    ASSERT_EQ(1u, capture.clears.size());
    EXPECT_EQ(static_cast<GLbitfield>(GL_DEPTH_BUFFER_BIT), capture.clears[0]);
    SetBackBuffer();
    Destroy(placeholder);
    Destroy(depth);
}

TEST_P(FramebufferGLES30Test, BackBufferHasNoActiveSurfaces)
{
    // While the back buffer is current this device reports no active surfaces, where the ES 2.0
    // device returns the back buffer records.
    EXPECT_EQ(nullptr, m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(nullptr, m_Device->GetActiveRenderDepthSurface());
    EXPECT_TRUE(m_Device->GetBackBufferColorSurface()->backBuffer);
    EXPECT_TRUE(m_Device->GetBackBufferDepthSurface()->backBuffer);
    // Setting the back buffer while it is bound binds and counts nothing.
    const int changes = m_Device->GetFrameStats().counters.renderTargetChanges;
    GLCallRecorder recorder;
    SetBackBuffer();
    EXPECT_EQ(0, recorder.Total());
    EXPECT_EQ(changes, m_Device->GetFrameStats().counters.renderTargetChanges);
}

// The shell may make or replace its framebuffer after the device started: the framebuffer bound
// while the device is on the back buffer is the one drawing returns to after a render texture.
TEST_P(FramebufferGLES30Test, TheFramebufferBoundWhenLeavingTheBackBufferIsTheOneItReturnsTo)
{
    GLDispatch& gl = GetGLDispatch();
    GLuint shellFramebuffer = 0;
    gl.GenFramebuffers(1, &shellFramebuffer);
    // Bound directly through GL, behind the device's back, as a shell would do it. The framebuffer
    // has no attachments, which is enough here because names are compared and nothing is drawn.
    gl.BindFramebuffer(GL_FRAMEBUFFER, shellFramebuffer);
    RenderSurfaceGLES30* color = Color(m_Device->AllocateTextureId());
    // Leaving the back buffer is the moment when the device notes which framebuffer is bound.
    Set(color, nullptr);
    SetBackBuffer();
    EXPECT_EQ(static_cast<GLint>(shellFramebuffer), GetBoundFramebuffer());
    EXPECT_EQ(shellFramebuffer, GetBackBufferFramebufferNameGLES30());

    // Back on the context's own framebuffer for the next tests.
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_Context->GetBackBufferFramebuffer());
    // Another round trip makes the device note the context's framebuffer again. It has to happen
    // before the shell's one is deleted, or the device would go on returning to a deleted name.
    Set(color, nullptr);
    SetBackBuffer();
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());
    Destroy(color);
    gl.DeleteFramebuffers(1, &shellFramebuffer);
}

TEST_P(FramebufferGLES30Test, DestroyingTheBoundSurfaceRebindsTheBackBufferFirst)
{
    RenderSurfaceGLES30* color = Color(m_Device->AllocateTextureId());
    // Counted before the target is set, so an equal count after destruction means that the
    // framebuffer made for the surface has left the cache.
    const size_t cached = GetFramebufferCacheGLES30(*m_Device30).GetFramebufferCount();
    Set(color, nullptr);
    // The name is copied now because the framebuffer object goes away together with the surface.
    const GLuint name = m_Device30->m_CurrentFramebuffer->name;
    GLCallRecorder recorder;
    Destroy(color);
    EXPECT_EQ(nullptr, m_Device30->m_CurrentFramebuffer);
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), GetBoundFramebuffer());
    EXPECT_FALSE(GetGLDispatch().IsFramebuffer(name));
    EXPECT_EQ(cached, GetFramebufferCacheGLES30(*m_Device30).GetFramebufferCount());

    // Finds the first bind and the last delete. The order matters because GL falls back to
    // framebuffer 0 when a bound framebuffer is deleted, and that need not be the back buffer's
    // framebuffer.
    const std::vector<const char*> calls = recorder.CallNames();
    int bind = -1, remove = -1;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i)
    {
        if (bind < 0 && std::string(calls[i]) == "glBindFramebuffer")
            bind = i;
        if (std::string(calls[i]) == "glDeleteFramebuffers")
            remove = i;
    }
    // Rules out a missing bind, which would leave -1 and pass the comparison below. A missing
    // delete leaves -1 on the other side and fails it.
    ASSERT_GE(bind, 0);
    EXPECT_LT(bind, remove);
}

TEST_P(FramebufferGLES30Test, MultisampledSurfaceResolvesIntoTexture)
{
    RenderSurfaceGLES30* multisampled = Color(0, 4);
    RenderSurfaceGLES30* resolved = Color(m_Device->AllocateTextureId());
    Set(multisampled, nullptr);
    m_Device->Clear(kGfxClearColor, kYellow, 1.0f, 0);
    // A resolve has to bind framebuffers for its source and destination, so the name is kept to
    // check that the target is restored.
    const GLuint current = m_Device30->m_CurrentFramebuffer->name;
    m_Device->ResolveColorSurface(multisampled, resolved);
    EXPECT_EQ(static_cast<GLint>(current), GetBoundFramebuffer()) << "the current target is bound again";

    // Pixels cannot be read straight from a multisampled framebuffer, so the resolved texture is
    // made the target and read instead.
    Set(resolved, nullptr);
    EXPECT_EQ(0, CountPixelsOff(ReadBoundPixels(), kYellow));
    SetBackBuffer();
    Destroy(multisampled);
    Destroy(resolved);
}

TEST_P(FramebufferGLES30Test, ResolveBuffersAreSharedByStorage)
{
    FramebufferCacheGLES30& cache = GetFramebufferCacheGLES30(*m_Device30);
    RenderBufferGLES30* a = cache.GetResolveBuffer(GL_RGBA8, 32, 32);
    // Buffers are found by format, width and height: the same three give the same object, and a
    // different height alone gives another.
    EXPECT_EQ(a, cache.GetResolveBuffer(GL_RGBA8, 32, 32));
    EXPECT_NE(a, cache.GetResolveBuffer(GL_RGBA8, 32, 16));
    EXPECT_EQ(1, a->samples);
    // The framebuffer is put together from the shared buffers, so its colour is the one already
    // held in a, and asking again with the same arguments returns the same framebuffer.
    FramebufferGLES30* framebuffer = cache.GetResolveFramebuffer(GL_RGBA8, GL_DEPTH24_STENCIL8, 32, 32);
    ASSERT_NE(nullptr, framebuffer);
    EXPECT_EQ(1, framebuffer->key.colorCount);
    EXPECT_EQ(a, framebuffer->key.color[0]);
    EXPECT_EQ(cache.GetResolveBuffer(GL_DEPTH24_STENCIL8, 32, 32), framebuffer->key.depth);
    EXPECT_EQ(framebuffer, cache.GetResolveFramebuffer(GL_RGBA8, GL_DEPTH24_STENCIL8, 32, 32));
    // A colour format of 0 leaves the colour out, giving a depth-only framebuffer.
    FramebufferGLES30* depthOnly = cache.GetResolveFramebuffer(0, GL_DEPTH24_STENCIL8, 32, 32);
    EXPECT_EQ(0, depthOnly->key.colorCount);
    // The three are RGBA8 at 32 by 32, RGBA8 at 32 by 16 and the depth-stencil buffer; the
    // depth-only framebuffer reuses the last. The total is absolute, so the cache must hold no
    // resolve buffers when the test starts.
    EXPECT_EQ(3u, cache.GetResolveBufferCount());
}

TEST_P(FramebufferGLES30Test, ShellFramebuffersAreWrappedAndNeverDeleted)
{
    // The test plays the part of the shell: it makes the renderbuffers and the framebuffer with
    // plain GL calls, then hands their names to the device.
    GLDispatch& gl = GetGLDispatch();
    GLuint renderbuffers[2] = {0, 0};
    gl.GenRenderbuffers(2, renderbuffers);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSurfaceTestSize, kSurfaceTestSize);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSurfaceTestSize, kSurfaceTestSize);
    GLuint shellFramebuffer = 0;
    gl.GenFramebuffers(1, &shellFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shellFramebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // Puts the context's framebuffer back, so that the shell's one can become bound later only
    // through the calls under test.
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_Context->GetBackBufferFramebuffer());

    RenderSurfaceBase* color = CreateBackBufferColorSurface(3, nullptr, 0, renderbuffers[0], kSurfaceTestSize,
                                                            kSurfaceTestSize, true, 1, true);
    RenderSurfaceBase* depth = CreateBackBufferDepthSurface(3, nullptr, 0, renderbuffers[1], kSurfaceTestSize,
                                                            kSurfaceTestSize, true, 1, true);
    ASSERT_NE(nullptr, color);
    // The record gets a texture ID of its own although it wraps a renderbuffer and none was passed
    // in.
    EXPECT_NE(0, color->textureID);
    EXPECT_TRUE(color->backBuffer);
    EXPECT_EQ(kRenderSurfaceRenderBuffer, ToRenderSurfaceGLES30(color)->kind);
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH24_STENCIL8), ToRenderSurfaceGLES30(depth)->glFormat);

    // The pair is registered with its framebuffer first; making it the back buffer then binds that
    // name at once instead of building a new framebuffer.
    RegisterFramebuffer(3, color, depth, shellFramebuffer);
    SetBackBufferTargets(3, color, depth);
    EXPECT_EQ(static_cast<GLint>(shellFramebuffer), GetBoundFramebuffer());
    EXPECT_EQ(shellFramebuffer, GetBackBufferFramebufferNameGLES30());

    // Render targets come back to the shell's framebuffer.
    RenderSurfaceGLES30* target = Color(m_Device->AllocateTextureId());
    Set(target, nullptr);
    Set(color, depth);
    EXPECT_EQ(static_cast<GLint>(shellFramebuffer), GetBoundFramebuffer());
    Destroy(target);

    // The device goes first, while the shell's objects still exist, to show that its clean-up
    // spares them. The member and the global device are then nulled so that nothing reaches the
    // deleted object.
    delete m_Device;
    m_Device = nullptr;
    SetGfxDevice(nullptr);
    EXPECT_TRUE(gl.IsFramebuffer(shellFramebuffer)) << "the shell's framebuffer stays the shell's";
    DeleteBackBufferSurface(3, color); // deletes the wrapped renderbuffers
    DeleteBackBufferSurface(3, depth);
    EXPECT_FALSE(gl.IsRenderbuffer(renderbuffers[0]));
    // The framebuffer was made by the test, so the test deletes it once the device and the records
    // are gone.
    gl.DeleteFramebuffers(1, &shellFramebuffer);
}

// The parameter is the API level, and the cast to the ES 3.0 device in the fixture depends on it
// being 3.
INSTANTIATE_TEST_SUITE_P(Level3, FramebufferGLES30Test, ::testing::Values(3), APILevelName());
} // namespace
