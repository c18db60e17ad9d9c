#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"

#include "Host/gl/GLContext.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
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
        info.colorRenderbuffer = context->GetBackBufferColorRenderbuffer();
        info.depthRenderbuffer = context->GetBackBufferDepthRenderbuffer();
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

// The main display's back-buffer surfaces while it is attached.
struct AttachedDisplay
{
    int apiLevel = 0;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
};
AttachedDisplay gAttached;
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
    GfxDevice* device = nullptr;
    if (info.apiLevel == 3)
        device = CreateGfxDeviceGLES30();
    else if (info.apiLevel == 2)
        device = CreateGfxDeviceGLES20();
    // The device starts out recording an empty viewport, and the frame start and the lazy target
    // binds apply what it records: begin with the whole back buffer, as a fresh context does.
    if (device != nullptr)
        device->SetViewport(0, 0, info.width, info.height);
    return device;
}

void InstallGLESPlatformDeviceFactory()
{
    SetPlatformGfxDeviceFactory(&CreatePlatformGfxDevice);
}

bool AttachMainDisplayToGfxDevice()
{
    GfxMainDisplayInfo info = {};
    if (!GfxDeviceExists() || !GetGfxDisplayShell().GetMainDisplay(info))
        return false;
    DetachMainDisplayFromGfxDevice();

    // Our back buffer: RGBA8 colour and 24-bit depth with stencil, renderbuffers, one sample.
    const int level = info.apiLevel;
    gAttached.apiLevel = level;
    gAttached.color = CreateBackBufferColorSurface(level, nullptr, 0, info.colorRenderbuffer, info.width,
                                                   info.height, true, 1, true);
    gAttached.depth = CreateBackBufferDepthSurface(level, nullptr, 0, info.depthRenderbuffer, info.width,
                                                   info.height, true, 1, true);
    if (!gAttached.color || !gAttached.depth)
    {
        DetachMainDisplayFromGfxDevice();
        return false;
    }
    RegisterFramebuffer(level, gAttached.color, gAttached.depth, info.framebuffer);
    SetBackBufferTargets(level, gAttached.color, gAttached.depth);
    // The ES 2.0 device copies the surfaces into its own back-buffer records; the ES 3.0 device
    // takes them as they are.
    if (level == 3)
    {
        GfxDevice& device = GetGfxDevice();
        device.SetBackBufferColorSurface(gAttached.color);
        device.SetBackBufferDepthSurface(gAttached.depth);
    }
    return true;
}

void DetachMainDisplayFromGfxDevice()
{
    if (gAttached.apiLevel == 3 && GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (device.GetBackBufferColorSurface() == gAttached.color)
            device.SetBackBufferColorSurface(nullptr);
        if (device.GetBackBufferDepthSurface() == gAttached.depth)
            device.SetBackBufferDepthSurface(nullptr);
    }
    // The display's renderbuffers are the shell's (it deletes them with its surface): only our
    // wrappers go, so attaching again neither deletes them nor wraps dead names.
    for (RenderSurfaceBase* surface : {gAttached.color, gAttached.depth})
    {
        if (surface == nullptr)
            continue;
        if (gAttached.apiLevel == 3)
        {
            RenderSurfaceGLES30* es3 = ToRenderSurfaceGLES30(surface);
            if (es3->kind == kRenderSurfaceRenderBuffer)
                static_cast<RenderBufferGLES30*>(es3)->ForgetName();
        }
        DeleteBackBufferSurface(gAttached.apiLevel, surface);
    }
    gAttached = AttachedDisplay();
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
