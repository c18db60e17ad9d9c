/*
 * Drives the OpenGL ES 2.0 device through construction, frames, clears and context changes. Render
 * targets are bound lazily, so Clear, BeforePluginEvent and InvalidateState commit the pending
 * ones before GL work depends on them. The base class does the resets and clears that both devices
 * have in common.
 */
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

GfxDeviceGLES20::GfxDeviceGLES20()
    : GfxDeviceGLES(kGfxRendererOpenGLES20), m_TextureUploadFinishedThisFrame(false)
{
    ConsolePrintf("Creating OpenGLES2.0 graphics device\n");
    ResetFrameStats();
    InvalidateState();
    m_State.blendState = nullptr;
    m_State.stencilState = nullptr;
    m_State.rasterState = nullptr;
    InitRenderTargetsGLES20();
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    NotifyDeviceDestroying();
    ReleaseDynamicVertexBuffer();
    ReleaseImmediateMode();
    // The cached fixed-function programs belong to this device's context: a later device on
    // another context must not find their names.
    DeleteFixedFunctionPrograms();
}

void GfxDeviceGLES20::InvalidateState()
{
    InvalidateCachedState();
    // Before the device is published its render-target state does not exist yet.
    if (GfxDeviceExists())
        CommitRenderTargetsGLES20();
    ResetDepthStateAndBuiltins();
}

void GfxDeviceGLES20::BeforePluginEvent()
{
    // GL calls made outside the device must land in the current targets.
    CommitRenderTargetsGLES20();
}

void GfxDeviceGLES20::DrawProcedural(int, int, int)
{
    VELTO_LOG_ERROR("Graphics.DrawProcedural is not available on OpenGL ES 2.0");
}

void GfxDeviceGLES20::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    CommitRenderTargetsGLES20();
    // Asked after the commit; a target without colour loses only the colour flag, so depth and
    // stencil still clear.
    if (!CurrentTargetHasColorGLES20())
        flags &= ~static_cast<uint32_t>(kGfxClearColor);
    ClearBuffers(flags, color, depth, stencil);
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    BeginFrameRenderTargetsGLES20();
}

void GfxDeviceGLES20::EndFrame()
{
    EndFrameDiscardBackBufferGLES20();
    // Without this quirk the flag is left as it is at the end of a frame.
    if (gGraphicsCaps.adrenoES2ReleaseQuirk)
        m_TextureUploadFinishedThisFrame = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES20::ReloadGraphicsResources()
{
    ForgetVertexBufferNames(false);
    RecreateDynamicVertexBuffer();
    ReloadResourcesOfKinds(kReloadAll);
    DeleteFixedFunctionPrograms();
    // Must come before InvalidateState, which commits render targets and could otherwise bind
    // framebuffer names from the old context.
    ForgetFramebuffersGLES20();
    m_AuxFramebuffers[0] = 0;
    m_AuxFramebuffers[1] = 0;
    InvalidateState();
}

int GfxDeviceGLES20::GetDefaultRenderTextureFormat()
{
    const int format = GetCurrentColorTargetFormat();
    // The range test guards the table index: a code of -1, or one equal to the count, falls
    // through to 0.
    if (format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
        gGraphicsCaps.supportsRenderTextureFormat[format])
        return format;
    return 0;
}

int GfxDeviceGLES20::GetDefaultHDRRenderTextureFormat()
{
    // Format 2 wins whenever it is supported, whatever the current target uses.
    if (gGraphicsCaps.supportsRenderTextureFormat[2])
        return 2;
    return GetDefaultRenderTextureFormat();
}
