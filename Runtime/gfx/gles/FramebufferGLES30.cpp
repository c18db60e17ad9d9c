#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

void GfxDeviceGLES30::SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, int) {}
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle&) {}
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int)
{
    return nullptr;
}
RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    return nullptr;
}
void GfxDeviceGLES30::InitRenderTargetsGLES30()
{
    m_FramebufferCache = nullptr;
    m_CurrentFramebuffer = nullptr;
}
void GfxDeviceGLES30::ReleaseRenderTargetsGLES30() {}
bool GfxDeviceGLES30::HasActiveRenderTargetsGLES30() const
{
    return m_CurrentFramebuffer != nullptr;
}
bool GfxDeviceGLES30::ActiveRenderTargetsHaveColorGLES30() const
{
    return true;
}
void GfxDeviceGLES30::BindPendingRenderTargetsGLES30() {}
void GfxDeviceGLES30::ForgetFramebuffersGLES30() {}
