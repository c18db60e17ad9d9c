#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"

#include "Host/gl/GLContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
// Answers from the current Host/gl context; presenting flushes it (or shows its window).
class HeadlessDisplayShell : public GfxDisplayShell
{
public:
    bool GetMainDisplay(GfxMainDisplayInfo& info) override
    {
        GLContext* context = GLContext::GetCurrent();
        if (!context)
            return false;
        info.apiLevel = context->GetAPILevel();
        info.width = context->GetWidth();
        info.height = context->GetHeight();
        info.framebuffer = context->GetBackBufferFramebuffer();
        return true;
    }

    void Present(const GfxDeviceStats&) override
    {
        if (GLContext* context = GLContext::GetCurrent())
            context->Present();
    }
};

HeadlessDisplayShell gHeadlessShell;
GfxDisplayShell* gShell = &gHeadlessShell;
} // namespace

void SetGfxDisplayShell(GfxDisplayShell* shell)
{
    gShell = shell ? shell : &gHeadlessShell;
}

GfxDisplayShell& GetGfxDisplayShell()
{
    return *gShell;
}

GfxDevice* CreateGfxDeviceGLES20()
{
    gGraphicsCaps.InitGraphicsCapsGLES20();
    return new GfxDeviceGLES20();
}

GfxDevice* CreateGfxDeviceGLES30()
{
    gGraphicsCaps.InitGraphicsCapsGLES30();
    return new GfxDeviceGLES30();
}

GfxDevice* CreatePlatformGfxDevice()
{
    GfxMainDisplayInfo info = {};
    if (!GetGfxDisplayShell().GetMainDisplay(info))
        return nullptr;
    // The display's back buffer is the target until render targets are set.
    GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, info.framebuffer);
    if (info.apiLevel == 3)
        return CreateGfxDeviceGLES30();
    if (info.apiLevel == 2)
        return CreateGfxDeviceGLES20();
    return nullptr;
}

void InstallGLESPlatformDeviceFactory()
{
    SetPlatformGfxDeviceFactory(&CreatePlatformGfxDevice);
}

void PresentFrameThroughShell()
{
    if (!GfxDeviceExists())
        return;
    GetGfxDisplayShell().Present(GetGfxDevice().GetFrameStats());
}

void BeginShellEventHook(int value)
{
    GetGfxDisplayShell().BeginShellEvent(value);
}

void EndShellEventHook(int value)
{
    GetGfxDisplayShell().EndShellEvent(value);
}
