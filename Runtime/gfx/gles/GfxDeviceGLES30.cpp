#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

GfxDeviceGLES30::GfxDeviceGLES30()
    : GfxDeviceGLES(kGfxRendererOpenGLES30), m_FramebufferCache(nullptr), m_CurrentFramebuffer(nullptr)
{
    ConsolePrintf("Creating OpenGL ES 3.0 graphics device\n");
    ResetFrameStats();
    InvalidateState();
    m_State.blendState = nullptr;
    m_State.stencilState = nullptr;
    m_State.rasterState = nullptr;
    InitRenderTargetsGLES30();
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    NotifyDeviceDestroying();
    ReleaseRenderTargetsGLES30();
    DeleteFixedFunctionPrograms();
    ReleaseDynamicVertexBuffer();
    // Pooled buffers go back before the pool's buffers are deleted with the device.
    ReleaseImmediateMode();
    ReleaseGPUSkinningGLES30();
}

void GfxDeviceGLES30::InvalidateState()
{
    InvalidateCachedState();
    ResetDepthStateAndBuiltins();
}

void GfxDeviceGLES30::BeforePluginEvent() {}

void GfxDeviceGLES30::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    static const GLenum kModes[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                     GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
    if (vertexCount <= 0 || instanceCount <= 0)
        return;
    m_State.vertexColorsPresent = false;
    m_State.drawTopology = topology;
    PrepareDraw(false);
    GLDispatch& gl = GetGLDispatch();
    // An empty vertex array, so that no attribute array left enabled by another draw is read.
    GLuint vertexArray = 0;
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    const GLenum mode = topology >= 0 && topology < 6 ? kModes[topology] : GL_TRIANGLES;
    if (instanceCount == 1)
        gl.DrawArrays(mode, 0, GLsizei(vertexCount));
    else
        gl.DrawArraysInstanced(mode, 0, GLsizei(vertexCount), GLsizei(instanceCount));
    gl.BindVertexArray(0);
    gl.DeleteVertexArrays(1, &vertexArray);
}

void GfxDeviceGLES30::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    if (HasActiveRenderTargetsGLES30() && !ActiveRenderTargetsHaveColorGLES30())
        flags &= ~static_cast<uint32_t>(kGfxClearColor);
    ClearBuffers(flags, color, depth, stencil);
}

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!gGraphicsCaps.clearRenderTargetsOnBind)
        return;

    // A whole clear at the start of the frame tells the driver that nothing from the last frame
    // is needed. That holds for the back buffer only: a render texture still active (a blit or a
    // render begun outside a frame) keeps what was drawn into it.
    BindPendingRenderTargetsGLES30();
    if (HasActiveRenderTargetsGLES30())
        return;
    GLDispatch& gl = GetGLDispatch();
    const bool scissor = m_State.scissorEnabled == 1;
    if (scissor)
        gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(0, 0, 4096, 4096);
    // Through the device's clear, which turns on the colour, depth and stencil write masks that the
    // last draw may have left off (a masked clear keeps the old values, and is the driver's slow path).
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearBuffers(kGfxClearAll, kBlack, 1.0f, 0);
    gl.Viewport(m_State.viewport[0], m_State.viewport[1], m_State.viewport[2], m_State.viewport[3]);
    if (scissor)
        gl.Enable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    if (!HasActiveRenderTargetsGLES30())
    {
        // The back buffer's depth is not needed after the frame.
        const GLenum attachment = GL_DEPTH_ATTACHMENT;
        GetGLDispatch().InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &attachment);
    }
    EndFrameDataBuffersGLES30();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::BeginShellEvent(int value)
{
    BeginShellEventHook(value);
}

void GfxDeviceGLES30::EndShellEvent(int value)
{
    EndShellEventHook(value);
}

void GfxDeviceGLES30::ReloadGraphicsResources()
{
    ReleaseDataBuffersGLES30();
    ForgetVertexBufferNames(true);
    RecreateDynamicVertexBuffer();
    ReloadResourcesOfKinds(kReloadAll);
    DeleteFixedFunctionPrograms();
    // The cached framebuffers died with the old context: binding their names again would draw
    // into nothing.
    ForgetFramebuffersGLES30();
    m_AuxFramebuffers[0] = 0;
    m_AuxFramebuffers[1] = 0;
    InvalidateState();
}
