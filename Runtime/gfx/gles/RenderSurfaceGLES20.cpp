#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(int, int, int, int, int, int, int, uint32_t)
{
    return nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(int, int, int, int, int, int, uint32_t)
{
    return nullptr;
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    surface = nullptr;
}

int GfxDeviceGLES20::GetCurrentColorTargetFormat()
{
    return 0;
}
