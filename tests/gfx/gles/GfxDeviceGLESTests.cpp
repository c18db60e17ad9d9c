/*
 * Runs the OpenGL ES 2.0 and 3.0 devices on a headless context and checks creation, back buffer,
 * clears, cached state, frame bracket and presenting. The checks compare up to three views of one
 * operation: the device's cached DeviceStateGLES, what GL answers when queried, and the calls a
 * GLCallRecorder counts. The ES 2.0 device delays binding its targets, so tests that count calls
 * run CommitPendingTargets before recording. Display-related tests put a CountingShell in place of
 * the headless shell. Shared tests run at both levels, and two subclasses hold those of a single
 * level.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GPUSkinningInfo.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// The three colour channels differ, so swapped channels would show in the pixels read back.
const float kClearColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// Stands in for the display shell and writes down what reaches it. Its public fields are set by
// the tests to choose the answer GetMainDisplay gives.
class CountingShell : public GfxDisplayShell
{
public:
    // The display data is filled in even when the answer is false, so a caller has to go by the
    // return value and not by the contents of info.
    bool GetMainDisplay(GfxMainDisplayInfo& info) override
    {
        info = display;
        return hasDisplay;
    }
    // Keeps the address, not a copy, so that a test can tell whether the device passed its own
    // statistics object. The pointer is good only as long as that object lives.
    void Present(const GfxDeviceStats& stats) override
    {
        ++presents;
        lastStats = &stats;
    }
    void BeginShellEvent(int value) override { events.push_back(value); }
    // Ends are stored negated, so a single list shows both kind and order: begin 5 followed by end
    // 5 gives {5, -5}.
    void EndShellEvent(int value) override { events.push_back(-value); }

    bool hasDisplay = true;
    GfxMainDisplayInfo display = {3, 64, 64, 0, 0, 0};
    int presents = 0;
    const GfxDeviceStats* lastStats = nullptr;
    std::vector<int> events;
};
} // namespace

TEST_P(GLESDeviceTest, CreationPicksTheDeviceOfTheContextLevelAndPrintsItsLine)
{
    if (IsES3())
    {
        // The dynamic_cast checks the concrete class, which the renderer value alone would not
        // prove. The creation log was captured by SetUp, before the test body runs.
        EXPECT_NE(nullptr, dynamic_cast<GfxDeviceGLES30*>(m_Device));
        EXPECT_EQ(kGfxRendererOpenGLES30, m_Device->GetRenderer());
        EXPECT_NE(std::string::npos, m_CreationLog.find("Creating OpenGL ES 3.0 graphics device\n"));
    }
    else
    {
        EXPECT_NE(nullptr, dynamic_cast<GfxDeviceGLES20*>(m_Device));
        EXPECT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
        EXPECT_NE(std::string::npos, m_CreationLog.find("Creating OpenGLES2.0 graphics device\n"));
    }
    // The capability report comes first, the device line last.
    EXPECT_EQ(0u, m_CreationLog.find("Renderer: "));
    EXPECT_NE(std::string::npos, m_CreationLog.find("\nVendor:   "));
    EXPECT_NE(std::string::npos, m_CreationLog.find("\nVersion:  "));
    const std::string deviceLine =
        IsES3() ? "Creating OpenGL ES 3.0 graphics device\n" : "Creating OpenGLES2.0 graphics device\n";
    // The last occurrence has to start exactly one line length before the end of the log, so
    // nothing may be printed after the device line.
    EXPECT_EQ(m_CreationLog.size() - deviceLine.size(), m_CreationLog.rfind(deviceLine));

    EXPECT_TRUE(m_Device->IsThreadable());
    EXPECT_TRUE(m_Device->UsesOpenGLTextureCoords());
    EXPECT_EQ(&m_Device->GetDeviceState(), GetCurrentDeviceStateGLES());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(m_Device) % 16);
    // Looks up which allocator owns the device's address, so this checks where the object really
    // lives and not just the label it was requested with.
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemGfxDevice),
              GetMemoryManager().GetAllocatorContainingPtr(m_Device));
    EXPECT_EQ(30, gGraphicsCaps.shaderLevel);
}

TEST_P(GLESDeviceTest, AttachingTheDisplayMakesTheContextsBuffersTheDevicesBackBuffer)
{
    // SetUp does not attach the display, so a test that needs back-buffer surfaces has to do it
    // itself.
    ASSERT_TRUE(AttachMainDisplayToGfxDevice());
    for (RenderSurfaceHandle surface :
         {m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()})
    {
        ASSERT_NE(nullptr, surface);
        EXPECT_TRUE(surface->backBuffer);
        EXPECT_EQ(kTestBackBufferSize, surface->width);
        EXPECT_EQ(kTestBackBufferSize, surface->height);
        EXPECT_EQ(1, surface->samples);
    }
    // Only the ES 2.0 records say which one is colour.
    if (!IsES3())
    {
        EXPECT_TRUE(m_Device->GetBackBufferColorSurface()->colorSurface);
    }
    // Drawing goes to the context's framebuffer.
    const float color[4] = {1, 1, 1, 1};
    // The ES 2.0 device binds its framebuffer only when it needs it. The clear forces that, so the
    // binding queried next is the one drawing uses at either level.
    m_Device->Clear(kGfxClearColor, color, 1.0f, 0);
    GLint bound = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), bound);

    // Attaching again replaces the surfaces; detaching leaves no back-buffer surface of ours, and
    // the display's renderbuffers stay the shell's.
    ASSERT_TRUE(AttachMainDisplayToGfxDevice());
    EXPECT_TRUE(m_Device->GetBackBufferColorSurface()->backBuffer);
    DetachMainDisplayFromGfxDevice();
    if (IsES3())
    {
        EXPECT_EQ(nullptr, m_Device->GetBackBufferColorSurface());
        EXPECT_EQ(nullptr, m_Device->GetBackBufferDepthSurface());
    }
    GfxMainDisplayInfo info = {};
    ASSERT_TRUE(GetGfxDisplayShell().GetMainDisplay(info));
    // A name of 0 means that the shell has no such renderbuffer. Any other name must still be a
    // live GL object, since detaching may drop the device's surfaces but must not delete what the
    // shell owns.
    for (GLuint renderbuffer : {info.colorRenderbuffer, info.depthRenderbuffer})
    {
        if (renderbuffer != 0)
        {
            EXPECT_TRUE(GetGLDispatch().IsRenderbuffer(renderbuffer)) << "renderbuffer " << renderbuffer;
        }
    }
}

TEST_P(GLESDeviceTest, ClearThenEndFrameLeavesTheColourInEveryPixelWithOrWithoutTheShellsSurfaces)
{
    // The unattached pass has to run first, because nothing detaches the display inside the loop.
    for (bool attached : {false, true})
    {
        if (attached)
        {
            ASSERT_TRUE(AttachMainDisplayToGfxDevice());
        }
        // Wipes the back buffer first. Otherwise the second pass could read the colour left by the
        // first one and succeed without its own clear.
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearColor, black, 1.0f, 0);
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, kClearColor, 1.0f, 0);
        m_Device->EndFrame();
        std::vector<uint8_t> pixels(kTestBackBufferSize * kTestBackBufferSize * 4);
        ASSERT_TRUE(m_Context->ReadBackBuffer(pixels.data()));
        // kClearColor times 255 is 63.75, 127.5, 191.25 and 255; the tolerance of 1 leaves room
        // for either rounding of the half.
        const uint8_t expected[4] = {64, 128, 191, 255};
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(expected[c], pixels[i + c], 1)
                    << "pixel " << i / 4 << " channel " << c << (attached ? " attached" : "");
        }
    }
}

TEST_P(GLESDeviceTest, ClearIssuesExactlyTheBitsAskedForAndClearsEvenWithNone)
{
    // Without this, the first clear on ES 2.0 would also bind the targets and clear the new back
    // buffer, and those calls would be counted.
    CommitPendingTargets();
    GLCallRecorder recorder;
    std::vector<GLbitfield> clearMasks;
    // The recorder counts calls but the mask is an argument, so a hook collects it. It writes into
    // clearMasks by reference, so the vector is declared first and outlives the hook.
    GLCallHook<&GLDispatch::Clear> clears(recorder, [&](GLbitfield mask) { clearMasks.push_back(mask); });
    struct Case
    {
        uint32_t flags;
        GLbitfield bits;
    };
    const Case cases[] = {{0, 0},
                          {kGfxClearColor, GL_COLOR_BUFFER_BIT},
                          {kGfxClearDepth, GL_DEPTH_BUFFER_BIT},
                          {kGfxClearStencil, GL_STENCIL_BUFFER_BIT},
                          {kGfxClearAll, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}};
    for (const Case& c : cases)
    {
        clearMasks.clear();
        recorder.Reset();
        // Clear values are sent just for the buffers named: kGfxClearDepth gives one glClearDepthf
        // and one glClear with the depth bit, but no glClearColor or glClearStencil. Flags 0 still
        // gives one glClear with mask 0.
        m_Device->Clear(c.flags, kClearColor, 1.0f, 0);
        ASSERT_EQ(1u, clearMasks.size()) << c.flags;
        EXPECT_EQ(c.bits, clearMasks[0]) << c.flags;
        EXPECT_EQ(1, recorder.Count("glClear")) << c.flags;
        EXPECT_EQ((c.flags & kGfxClearColor) ? 1 : 0, recorder.Count("glClearColor")) << c.flags;
        EXPECT_EQ((c.flags & kGfxClearDepth) ? 1 : 0, recorder.Count("glClearDepthf")) << c.flags;
        EXPECT_EQ((c.flags & kGfxClearStencil) ? 1 : 0, recorder.Count("glClearStencil")) << c.flags;
    }
}

TEST_P(GLESDeviceTest, ColourClearRestoresTheColourMaskOnceAndForgetsTheBlendState)
{
    CommitPendingTargets();
    DeviceStateGLES& state = m_Device->GetDeviceState();
    // Only the cache is changed, not GL. The device goes by its cached mask, so a 0 here is enough
    // to make the clear issue glColorMask.
    state.colorMask = 0;
    // Any non-null address will do, as the test just watches it being reset. It does not point to
    // a real blend state and must not be read through.
    state.blendState = reinterpret_cast<const DeviceBlendState*>(&state);
    GLCallRecorder recorder;
    m_Device->Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    EXPECT_EQ(1, recorder.Count("glColorMask"));
    EXPECT_EQ(15, state.colorMask);
    EXPECT_EQ(nullptr, state.blendState);
    m_Device->Clear(kGfxClearColor, kClearColor, 1.0f, 0);
    // The recorder was not reset, so a count still at 1 means that the second clear found the mask
    // already at 15 and did not send it again.
    EXPECT_EQ(1, recorder.Count("glColorMask"));
}

TEST_P(GLESDeviceTest, DepthAndStencilClearsResetTheirCachedState)
{
    CommitPendingTargets();
    DeviceStateGLES& state = m_Device->GetDeviceState();
    state.stencilState = reinterpret_cast<const DeviceStencilState*>(&state);
    state.stencilRef = 3;
    GLCallRecorder recorder;
    // glClear obeys the write masks but ignores the depth and stencil tests. The masks therefore
    // have to be switched on, and the cached stencil state forgotten because the mask no longer
    // matches it.
    m_Device->Clear(kGfxClearDepth | kGfxClearStencil, kClearColor, 0.5f, 7);
    EXPECT_EQ(nullptr, state.stencilState);
    EXPECT_EQ(-1, state.stencilRef);
    EXPECT_EQ(1, recorder.Count("glDepthMask"));
    EXPECT_EQ(1, recorder.Count("glStencilMask"));
    // No colour flag was passed, so the colour mask has to stay untouched.
    EXPECT_EQ(0, recorder.Count("glColorMask"));
    GLDispatch& gl = GetGLDispatch();
    // Starts at the opposite of the expected value, so a query that wrote nothing would fail the
    // test.
    GLboolean depthWrite = GL_FALSE;
    gl.GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(GL_TRUE, depthWrite);
    EXPECT_EQ(GL_FALSE, gl.IsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_FALSE, gl.IsEnabled(GL_STENCIL_TEST));
    GLint stencilClear = 0;
    gl.GetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
    EXPECT_EQ(7, stencilClear);
}

TEST_P(GLESDeviceTest, InvalidateStateForgetsEveryCachedValue)
{
    CommitPendingTargets();
    DeviceStateGLES& state = m_Device->GetDeviceState();
    // Each field gets a value unlike the one it should have after the reset, except for the
    // viewport, which has to survive.
    state.colorMask = 15;
    state.blendEnabled = 1;
    state.activeTextureUnit = 2;
    state.textures[5].glName = 12;
    state.textures[5].dimension = kTexDim2D;
    state.textureUnitsInUse = 6;
    state.lightKinds[3] = 7;
    state.boundProgramName = 4;
    state.viewport[2] = 64;
    state.userBackface = true;
    state.enabledAttribMask = 3;

    GLCallRecorder recorder;
    m_Device->InvalidateState();

    // Many of the reset values, such as -1, 255, -1000 or 0xFFFFFFFF, are markers outside normal
    // settings, so the next real value differs from the cache and is sent. Others, such as
    // textureUnitsInUse 0 and lightKinds 1, are plain starting values.
    EXPECT_EQ(-1, state.colorMask);
    EXPECT_EQ(-1, state.blendEnabled);
    EXPECT_EQ(-1, state.activeTextureUnit);
    EXPECT_EQ(255, state.alphaFunc);
    EXPECT_EQ(-1.0f, state.alphaTestRef);
    EXPECT_EQ(-1000.0f, state.polygonOffsetFactor);
    EXPECT_EQ(-1.0f, state.matShininess);
    EXPECT_EQ(255, state.colorMaterialMode);
    EXPECT_TRUE(state.vertexColorsPresent);
    EXPECT_EQ(0xFFFFFFFFu, state.textures[5].glName);
    EXPECT_EQ(kTexDimNone, state.textures[5].dimension);
    EXPECT_EQ(-1, state.textures[5].texGen);
    EXPECT_EQ(1000000.0f, state.textures[5].mipBias);
    EXPECT_EQ(0, state.textureUnitsInUse);
    EXPECT_EQ(1, state.lightKinds[3]);
    EXPECT_EQ(-1, state.boundProgramName);
    EXPECT_EQ(64, state.viewport[2]) << "the rectangle asked for is not a cached value";
    EXPECT_FALSE(state.userBackface);
    EXPECT_EQ(0u, state.enabledAttribMask);

    // Both front-face flags false: clockwise, issued again.
    EXPECT_EQ(1, recorder.Count("glFrontFace"));
    GLint frontFace = 0;
    GetGLDispatch().GetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(GL_CW, frontFace);
    // All attribute arrays are disabled, not just the two named by the cached mask 3, because
    // after foreign GL calls the mask says nothing reliable about GL.
    EXPECT_EQ(gGraphicsCaps.maxAttributes, recorder.Count("glDisableVertexAttribArray"));
    EXPECT_EQ(1, recorder.Count("glDepthFunc"));
    EXPECT_EQ(1, recorder.Count("glDepthMask"));
    EXPECT_EQ(GL_FALSE, GetGLDispatch().IsEnabled(GL_DEPTH_TEST));

    const GfxFogParams& fog = m_Device->GetFogParams();
    EXPECT_EQ(-1, fog.mode);
    EXPECT_EQ(-1.0f, fog.density);
    EXPECT_EQ(-1.0f, fog.color[3]);

    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    // The built-in shader values are reset as well: shininess and colour go back to 1 in the
    // components read here, fog and texture constants to 0. The + 7 picks the constant seven slots
    // after the first.
    EXPECT_EQ(1.0f, values.GetVectorParam(ShaderLab::kShaderVecFFMatShininess).w);
    EXPECT_EQ(1.0f, values.GetVectorParam(ShaderLab::kShaderVecFFColor).x);
    EXPECT_EQ(0.0f, values.GetVectorParam(ShaderLab::kShaderVecFFFogParams).x);
    EXPECT_EQ(0.0f, values.GetVectorParam(ShaderLab::kShaderVecFFTextureEnvColor0 + 7).w);

    // After a plug-in event every cached value is forgotten again.
    state.colorMask = 15;
    m_Device->AfterPluginEvent();
    EXPECT_EQ(-1, state.colorMask);
}

TEST_P(GLESDeviceTest, FrameBracketSetsTheInsideFrameFlag)
{
    EXPECT_FALSE(m_Device->IsInsideFrame());
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
}

// The frame start and the re-bind of the back buffer apply the recorded viewport: on a new device
// it covers the back buffer as GL's own initial viewport does, and neither a state invalidation
// nor the release of a render surface leaves an empty one behind.
TEST_P(GLESDeviceTest, TheRecordedViewportSurvivesTheFrameStart)
{
    // The action is a plain function pointer, which lambdas without captures convert to, so each
    // one gets the device as an argument.
    struct Case
    {
        const char* what;
        void (*before)(GfxDeviceGLES& device);
    };
    // The cases run in this order on one device, so a later case also starts from what the earlier
    // ones left behind.
    const Case cases[] = {
        {"a new device", [](GfxDeviceGLES&) {}},
        {"after InvalidateState", [](GfxDeviceGLES& device) { device.InvalidateState(); }},
        {"after a plug-in event", [](GfxDeviceGLES& device) { device.AfterPluginEvent(); }},
        {"after a surface release",
         [](GfxDeviceGLES& device)
         {
             // At 16 by 16 the surface is smaller than the back buffer, so a viewport taken over
             // from it would differ from the expected rectangle.
             RenderSurfaceHandle color = device.CreateRenderColorSurface(device.AllocateTextureId(), 16, 16,
                                                                         1, 0, kTexDim2D, kRTFormatRGBA32, 0);
             device.DestroyRenderSurface(color);
         }},
    };
    const std::vector<int> whole = {0, 0, m_Context->GetWidth(), m_Context->GetHeight()};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.before(*m_Device);
        int recorded[4] = {};
        m_Device->GetViewport(recorded);
        EXPECT_EQ(whole, std::vector<int>(recorded, recorded + 4));
        GetGLDispatch().Viewport(0, 0, 1, 1); // what outside GL calls may leave
        m_Device->BeginFrame();
        // BeginFrame applies the viewport on ES 3.0; on ES 2.0 that may wait until the targets are
        // bound, so the binding is forced before GL is asked.
        CommitPendingTargets();
        GLint applied[4] = {};
        GetGLDispatch().GetIntegerv(GL_VIEWPORT, applied);
        EXPECT_EQ(whole, std::vector<int>(applied, applied + 4));
        m_Device->EndFrame();
    }
}

// Tests of one API level only.
class GLESDeviceES2Test : public GLESDeviceTest
{
};
// An empty subclass forms a test suite of its own, so it can be instantiated with level 3 alone
// while the shared suite runs at both levels.
class GLESDeviceES3Test : public GLESDeviceTest
{
};

TEST_P(GLESDeviceES3Test, FrameClearsWholeTargetsAndInvalidatesBackBufferDepth)
{
    // The last frame's draws left every write mask off.
    GfxDepthState noDepthWrite = {};
    noDepthWrite.depthWrite = 0;
    noDepthWrite.depthFunc = 2;
    // Depth goes through the device, which keeps its cache in step with GL. The colour mask below
    // is set in GL directly, so the cache is set to 0 by hand; a stale value there could make the
    // device skip the call that turns writing on.
    m_Device->SetDepthState(m_Device->CreateDepthState(noDepthWrite));
    GetGLDispatch().ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    m_Device->GetDeviceState().colorMask = 0;
    GetGLDispatch().StencilMask(0);
    GLCallRecorder recorder;
    std::vector<GLbitfield> clearMasks;
    GLboolean depthWrite = GL_FALSE;
    GLboolean colorWrite[4] = {};
    GLint stencilWrite = 0;
    // The write masks are read inside the hook, at the moment of glClear, because they are what
    // decides which buffers the clear can change. Reading them after BeginFrame would show only
    // the final state.
    GLCallHook<&GLDispatch::Clear> clears(recorder,
                                          [&](GLbitfield mask)
                                          {
                                              clearMasks.push_back(mask);
                                              GetGLDispatch().GetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
                                              GetGLDispatch().GetBooleanv(GL_COLOR_WRITEMASK, colorWrite);
                                              GetGLDispatch().GetIntegerv(GL_STENCIL_WRITEMASK,
                                                                          &stencilWrite);
                                          });
    std::vector<GLenum> invalidated;
    // The attachment array belongs to the caller and is sure to be valid only during the call, so
    // the hook copies it.
    GLCallHook<&GLDispatch::InvalidateFramebuffer> invalidations(
        recorder, [&](GLenum, GLsizei count, const GLenum* attachments)
        { invalidated.assign(attachments, attachments + count); });
    m_Device->BeginFrame();
    ASSERT_EQ(1u, clearMasks.size());
    EXPECT_EQ(static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
              clearMasks[0]);
    EXPECT_EQ(GL_TRUE, depthWrite);
    EXPECT_EQ(std::vector<GLboolean>(4, GL_TRUE), std::vector<GLboolean>(colorWrite, colorWrite + 4));
    // The mask may be reported with more bits than the buffer has, so just the low eight are
    // compared.
    EXPECT_EQ(0xFF, stencilWrite & 0xFF);
    EXPECT_EQ(2, recorder.Count("glViewport"));
    m_Device->EndFrame();
    // Depth is the one attachment given up. Colour must not be in the list, as its contents are
    // still needed for presenting.
    ASSERT_EQ(1u, invalidated.size());
    EXPECT_EQ(static_cast<GLenum>(GL_DEPTH_ATTACHMENT), invalidated[0]);

    // Without clearing on bind, BeginFrame only sets the flag.
    gGraphicsCaps.clearRenderTargetsOnBind = false;
    // The capability switched off above is global. TearDown assigns a new GraphicsCaps, so later
    // tests do not inherit it.
    recorder.Reset();
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(0, recorder.Total());
}

TEST_P(GLESDeviceES3Test, FrameStartClearRestoresViewportAndScissor)
{
    DeviceStateGLES& state = m_Device->GetDeviceState();
    GLDispatch& gl = GetGLDispatch();
    // Four different numbers, written to the cache alone, so a swapped or dropped component would
    // show. GL learns of them only when BeginFrame applies the recorded rectangle.
    state.viewport[0] = 1;
    state.viewport[1] = 2;
    state.viewport[2] = 30;
    state.viewport[3] = 40;
    state.scissorEnabled = 1;
    // An enabled scissor test limits glClear, so clearing a whole target needs it off for a
    // moment. Cache and GL are both set to on here, and it has to be on again afterwards.
    gl.Enable(GL_SCISSOR_TEST);
    m_Device->BeginFrame();
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(1, viewport[0]);
    EXPECT_EQ(2, viewport[1]);
    EXPECT_EQ(30, viewport[2]);
    EXPECT_EQ(40, viewport[3]);
    EXPECT_EQ(GL_TRUE, gl.IsEnabled(GL_SCISSOR_TEST));
    m_Device->EndFrame();
}

TEST_P(GLESDeviceES2Test, EndFrameDiscardsDepthAndStencilOfTheBackBuffer)
{
    m_Device->BeginFrame();
    m_Device->Clear(kGfxClearAll, kClearColor, 1.0f, 0);
    // Recording starts after the clear, so the counts belong to EndFrame alone. ES 2.0 has the
    // discard only as an extension; glInvalidateFramebuffer is an ES 3.0 call.
    GLCallRecorder recorder;
    m_Device->EndFrame();
    EXPECT_EQ(1, recorder.Count("glDiscardFramebufferEXT"));
    EXPECT_EQ(0, recorder.Count("glInvalidateFramebuffer"));
}

TEST_P(GLESDeviceES2Test, NeverReachesBeyondES2)
{
    GLCallRecorder recorder;
    // The counter is global and has to be zeroed first, or calls made before this test body would
    // be included.
    ResetGLUnavailableCallCount();
    // Two frames are run so that the second one starts from the state the first left, not from a
    // new device.
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Device->BeginFrame();
        m_Device->Clear(kGfxClearAll, kClearColor, 1.0f, 0);
        m_Device->EndFrame();
        m_Device->PresentFrame();
    }
    m_Device->InvalidateState();
    m_Device->ReloadGraphicsResources();
    m_Device->FinishRendering();
    EXPECT_EQ(0, GetGLUnavailableCallCount());
    for (int entry : recorder.Calls())
        EXPECT_FALSE(IsGLDispatchEntryUnavailable(GetLoadedGLDispatch(), entry))
            << GetGLDispatchEntryName(entry);
    EXPECT_EQ(0, recorder.Count("glInvalidateFramebuffer"));
}

TEST_P(GLESDeviceTest, PresentGoesThroughTheShellWithTheFrameStatistics)
{
    CountingShell shell;
    SetGfxDisplayShell(&shell);
    m_Device->BeginFrame();
    m_Device->EndFrame();
    m_Device->PresentFrame();
    // Both ways of presenting must reach the shell, which makes two calls in all.
    m_Device->PresentFrameWithFlags(0);
    EXPECT_EQ(2, shell.presents);
    EXPECT_EQ(&m_Device->GetFrameStats(), shell.lastStats);

    // The headless shell finishes the frame by flushing the context.
    SetGfxDisplayShell(nullptr);
    GLCallRecorder recorder;
    m_Device->PresentFrame();
    EXPECT_EQ(1, recorder.Count("glFlush"));
}

TEST_P(GLESDeviceTest, ShellEventsReachTheShellOnlyFromTheES3Device)
{
    CountingShell shell;
    SetGfxDisplayShell(&shell);
    // The event is sent at both levels; on ES 2.0 the shell's list has to stay empty.
    m_Device->BeginShellEvent(5);
    m_Device->EndShellEvent(5);
    if (IsES3())
        EXPECT_EQ((std::vector<int>{5, -5}), shell.events);
    else
        EXPECT_TRUE(shell.events.empty());
}

TEST_P(GLESDeviceTest, ConstantAnswersOfTheGLESDevices)
{
    EXPECT_TRUE(m_Device->IsValidState());
    EXPECT_TRUE(m_Device->HandleInvalidState());
    EXPECT_TRUE(m_Device->UsesEndOfFramePresent());
    // Each setter is called with true before its getter is read, so a false answer shows that the
    // request was ignored.
    m_Device->SetSRGBWrite(true);
    EXPECT_FALSE(m_Device->GetSRGBWrite());
    m_Device->SetWireframe(true);
    EXPECT_FALSE(m_Device->GetWireframe());
    m_Device->SetInvertProjection(true);
    EXPECT_FALSE(m_Device->GetInvertProjection());
    EXPECT_TRUE(m_Device->ReservedH());
    EXPECT_FALSE(m_Device->ReservedI());
    if (IsES3())
    {
        EXPECT_EQ(0, m_Device->GetDefaultRenderTextureFormat());
        EXPECT_EQ(2, m_Device->GetDefaultHDRRenderTextureFormat());
    }
    GLCallRecorder recorder;
    m_Device->FinishRendering();
    EXPECT_EQ(1, recorder.Count("glFinish"));
}

TEST_P(GLESDeviceTest, VertexBuffersAreListedAndTheDynamicBufferIsMadeOnce)
{
    VBO* vbo = m_Device->CreateVBO();
    ASSERT_NE(nullptr, vbo);
    // The list links ListElement bases, so the pointer is cast before comparing. The new buffer
    // must come directly after the list head, and once it is deleted the head is linked to
    // nothing.
    EXPECT_EQ(static_cast<ListElement*>(vbo), m_Device->GetVBOList().GetNext());
    m_Device->DeleteVBO(vbo);
    EXPECT_FALSE(m_Device->GetVBOList().IsInList());
    EXPECT_EQ(&m_Device->GetDynamicVBO(), &m_Device->GetDynamicVBO());
    // Only the ES 3.0 device skins on the GPU.
    GPUSkinningInfo* info = m_Device->CreateGPUSkinningInfo();
    EXPECT_EQ(IsES3(), info != nullptr);
    // On ES 2.0 info is null here, so the delete function has to accept a null pointer.
    m_Device->DeleteGPUSkinningInfo(info);
}

TEST_P(GLESDeviceTest, ReloadAfterAContextChangeForgetsStateAndAuxiliaryFramebuffers)
{
    CommitPendingTargets();
    // 7 and 8 are arbitrary names with no framebuffer made for them in this test. After a context
    // change old names mean nothing, so the reload must set them to 0.
    m_Device->SetAuxFramebuffer(0, 7);
    m_Device->SetAuxFramebuffer(1, 8);
    m_Device->GetDeviceState().colorMask = 15;
    m_Device->ReloadGraphicsResources();
    EXPECT_EQ(0u, m_Device->GetAuxFramebuffer(0));
    EXPECT_EQ(0u, m_Device->GetAuxFramebuffer(1));
    EXPECT_EQ(-1, m_Device->GetDeviceState().colorMask);
}

// The value becomes GetParam(), which SetUp uses to create the context and IsES3 compares with 3.
INSTANTIATE_TEST_SUITE_P(Levels, GLESDeviceTest, ::testing::Values(2, 3), APILevelName());
INSTANTIATE_TEST_SUITE_P(Level, GLESDeviceES2Test, ::testing::Values(2), APILevelName());
INSTANTIATE_TEST_SUITE_P(Level, GLESDeviceES3Test, ::testing::Values(3), APILevelName());

// A plain TEST without the fixture: no context is created and no factory installed beforehand, so
// the test does its own setting up and clearing away.
TEST(GLESPlatformDevice, NoDeviceWithoutAContextOrForAnotherLevel)
{
    CountingShell shell;
    SetGfxDisplayShell(&shell);
    shell.hasDisplay = false;
    EXPECT_EQ(nullptr, CreatePlatformGfxDevice());
    shell.hasDisplay = true;
    // Levels on both sides of the supported 2 and 3 are tried, with a display present, so the
    // level alone is the reason for the null result.
    for (int level : {0, 1, 4})
    {
        shell.display.apiLevel = level;
        EXPECT_EQ(nullptr, CreatePlatformGfxDevice()) << level;
    }
    InstallGLESPlatformDeviceFactory();
    // The shell still reports level 4 from the end of the loop, so the installed factory makes no
    // device and initialisation has to fail without publishing one.
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(GfxDeviceExists());
    SetPlatformGfxDeviceFactory(nullptr);
    SetGfxDisplayShell(nullptr);

    // The headless shell has no display while no context is current.
    GfxMainDisplayInfo info = {};
    // With the counting shell removed, the headless shell answers, and it has to say no instead of
    // describing a display.
    EXPECT_FALSE(GetGfxDisplayShell().GetMainDisplay(info));
}
