#pragma once
// OpenGL ES 2.0 render targets. SetRenderTargets only records the request; the framebuffer is
// bound just before the next draw, clear, read-back or state invalidation
// (GfxDeviceGLES20::CommitRenderTargetsGLES20). One framebuffer is cached per distinct setup.
#include <cstddef>

#include "Runtime/gfx/gles/RenderSurfaceGLES20.h"

struct RenderTargetSetupGLES20
{
    RenderSurfaceGLES20* color[4]; // entries beyond the count null
    RenderSurfaceGLES20* depth;
    int32_t colorCount; // 1..4 (0 for a depth-only request)
    int32_t mipLevel;
    int32_t cubeFace; // -1 when not a cube
    int32_t padding;  // setups are compared byte for byte, so no byte is left undefined
};

// A setup with every byte zero, then count 1, level 0 and face -1.
RenderTargetSetupGLES20 MakeRenderTargetSetupGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth);
bool operator==(const RenderTargetSetupGLES20& a, const RenderTargetSetupGLES20& b);

// The cached framebuffer of the setup, made (and left bound) when the setup has none yet.
GLuint GetFramebufferGLES20(const RenderTargetSetupGLES20& setup);
// Deletes every cached framebuffer that uses the surface.
void PurgeFramebuffersOfSurfaceGLES20(const RenderSurfaceGLES20* surface);
// A surface is being destroyed: its framebuffers go, and when it is one of the current targets
// ("RenderTexture warning: Destroying active render texture. Switching to main context.") or of
// the bound ones, the back buffer takes their place.
void ReleaseRenderTargetsOfSurfaceGLES20(const RenderSurfaceGLES20* surface);
// Resolves the bound multisampled target into the destination's texture (APPLE resolve only).
void ResolveIntoSurfaceGLES20(RenderSurfaceGLES20* destination);

// The viewport and scissor setters apply their rectangle only while this is true; committing the
// targets applies the recorded rectangles again.
bool IsCurrentRenderTargetBoundGLES20();

void RegisterFramebufferGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth, GLuint framebuffer);
void SetBackBufferTargetsGLES20(RenderSurfaceGLES20* color, RenderSurfaceGLES20* depth);
// The back buffer's framebuffer is now this name; a bound back buffer is bound again at the next
// commit.
void RetargetBackBufferFramebufferGLES20(GLuint framebuffer);

// What the module holds, for the device's own code and for tests.
const RenderTargetSetupGLES20& GetCurrentRenderTargetSetupGLES20();
const RenderTargetSetupGLES20& GetBoundRenderTargetSetupGLES20();
const RenderTargetSetupGLES20& GetBackBufferRenderTargetSetupGLES20();
size_t GetFramebufferCacheSizeGLES20();
// Depth-format code of the back buffer, from GL_DEPTH_BITS once the default framebuffer is known.
int GetBackBufferDepthFormatGLES20();
