#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

void GfxDeviceGLES20::SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, int) {}
void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle&) {}
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return nullptr;
}
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return nullptr;
}
void GfxDeviceGLES20::InitRenderTargetsGLES20() {}
void GfxDeviceGLES20::CommitRenderTargetsGLES20() {}
bool GfxDeviceGLES20::CurrentTargetHasColorGLES20() const
{
    return true;
}
bool GfxDeviceGLES20::CurrentTargetIsMultisampledGLES20() const
{
    return false;
}
void GfxDeviceGLES20::BeginFrameRenderTargetsGLES20() {}
void GfxDeviceGLES20::EndFrameDiscardBackBufferGLES20() {}
void GfxDeviceGLES20::ForgetFramebuffersGLES20() {}
