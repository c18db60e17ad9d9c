/*
 * Routes the shell's framebuffer calls to the ES 2.0 or the ES 3.0 code by API level. The ES 2.0
 * functions work on process-wide state and are called directly, whereas the ES 3.0 ones need the
 * current device and are skipped without it.
 */
#include "Runtime/gfx/gles/FramebufferGLES.h"

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"

namespace
{
bool UsesGLES20Targets(int apiLevel)
{
    return apiLevel == 1 || apiLevel == 2;
}

// The ES 3.0 cache lives in the device; without one there is nothing to enter the pair into.
GfxDeviceGLES30* GetCurrentDeviceGLES30()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    // The cast below is unchecked, so the renderer is compared first; a device of another kind
    // counts as none.
    if (!device || device->GetRenderer() != kGfxRendererOpenGLES30)
        return nullptr;
    return static_cast<GfxDeviceGLES30*>(device);
}
} // namespace

void RegisterFramebuffer(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    if (UsesGLES20Targets(apiLevel))
    {
        RegisterFramebufferGLES20(static_cast<RenderSurfaceGLES20*>(color),
                                  static_cast<RenderSurfaceGLES20*>(depth), framebuffer);
        return;
    }
    if (GfxDeviceGLES30* device = GetCurrentDeviceGLES30())
        RegisterFramebufferGLES30(*device, color, depth, framebuffer);
}

void SetBackBufferTargets(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (UsesGLES20Targets(apiLevel))
    {
        SetBackBufferTargetsGLES20(static_cast<RenderSurfaceGLES20*>(color),
                                   static_cast<RenderSurfaceGLES20*>(depth));
        return;
    }
    if (GfxDeviceGLES30* device = GetCurrentDeviceGLES30())
        SetBackBufferTargetsGLES30(*device, color, depth);
}

// Acts only when both the API level and the current device are ES 2.0; otherwise the call has no
// effect.
void RetargetBackBufferFramebuffer(int apiLevel, GLuint framebuffer)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (UsesGLES20Targets(apiLevel) && device && device->GetRenderer() == kGfxRendererOpenGLES20)
        RetargetBackBufferFramebufferGLES20(framebuffer);
}

const char* GetFramebufferStatusName(GLenum status)
{
    // Indexed by the distance from GL_FRAMEBUFFER_COMPLETE (0x8CD5). Status 0x8CD9 gives 4,
    // INCOMPLETE_DIMENSIONS, and 0x8CDD gives 8, UNSUPPORTED; the values between that GL ES 2.0
    // does not define read "unknown error".
    static const char* const kNames[] = {
        "COMPLETE",      "INCOMPLETE_ATTACHMENT", "INCOMPLETE_MISSING_ATTACHMENT",
        "unknown error", "INCOMPLETE_DIMENSIONS", "unknown error",
        "unknown error", "unknown error",         "UNSUPPORTED",
    };
    // Unsigned, so that a status below GL_FRAMEBUFFER_COMPLETE falls outside the table too.
    const GLenum offset = status - GL_FRAMEBUFFER_COMPLETE;
    // A status of 0 wraps to a huge offset and is caught here.
    if (offset >= sizeof(kNames) / sizeof(kNames[0]))
        return "unknown error";
    return kNames[offset];
}
