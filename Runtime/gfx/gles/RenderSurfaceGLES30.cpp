#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(int, int, int, int, int, int, int, uint32_t)
{
    return nullptr;
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(int, int, int, int, int, int, uint32_t)
{
    return nullptr;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    surface = nullptr;
}
