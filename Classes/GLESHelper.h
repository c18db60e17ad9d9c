#pragma once
// One screen's rendering surface: its layer and context, the system framebuffer over the layer's
// drawable, an optional off-screen target (another rendering size, or a texture-cache texture) and
// an optional multisample framebuffer, and the engine's colour and depth render surfaces over
// whichever of them the engine renders into. The display connection (DisplayManager.h) holds one
// per screen and drives these operations. Main thread only; GL work runs in the surface's own
// context inside a ContextSwitchScope, except BuildEngineSurfaces and BindEngineSurfaces, which
// run in whatever context the caller made current.
#include <cstdint>

#include "Host/gl/GLESContext.h"

struct RenderSurfaceBase;

// Stand-ins for the device's texture cache: a cache made on a context, CPU pixel buffers, and GL
// textures made from them.
struct TextureCache;
struct PixelBuffer;
struct CacheTexture;

struct VeltoRenderingSurface
{
    GLESLayer* layer;
    GLESContext* context; // owned; null until created
    TextureCache* cvTextureCache;
    CacheTexture* cvTextureCacheTexture;
    PixelBuffer* cvPixelBuffer;

    RenderSurfaceBase* veltoColorBuffer;
    RenderSurfaceBase* veltoDepthBuffer;
    // Over the system framebuffer; null unless a target or multisample framebuffer exists.
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;

    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    uint32_t depthRB; // shared by whichever framebuffer the engine renders into

    uint32_t systemW, systemH;
    uint32_t targetW, targetH;
    uint32_t colorFormat; // GL_RGBA8_OES or GL_RGB565
    uint32_t depthFormat;
    int32_t msaaSamples; // 1 or less: no multisampling

    bool use32bitColor;
    bool use24bitDepth;
    bool allowScreenshot;
    bool useCVTextureCache;
};

struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW; // 0 or less: the screen's own size
    int32_t renderH;
    bool use32bitColor;
    bool use24bitDepth;
    bool useCVTextureCache;
};

// Capability flags, false until DetectGLCapabilities.
extern bool supportsDiscard;
extern bool supportsMSAA;
extern bool supportsPackedDepthStencil;

// A new context: shared with shareWith (same level, same group), else level 3 first on iOS 7.0 or
// later when the player settings want it, stepping down to 2. Null when no level worked.
GLESContext* MakeEAGLContext(GLESContext* shareWith);

// Makes context current for the scope when another one is, and restores the earlier one after.
class ContextSwitchScope
{
public:
    explicit ContextSwitchScope(GLESContext* context);
    ~ContextSwitchScope();
    ContextSwitchScope(const ContextSwitchScope&) = delete;
    ContextSwitchScope& operator=(const ContextSwitchScope&) = delete;

private:
    GLESContext* m_Previous;
    bool m_Switched;
};

// Level 3: all three flags; otherwise the extension query for each.
void DetectGLCapabilities(int api);
// Prints "OpenGLES error 0x%04X in %s:%i\n" when GL has an error; nothing is undone.
void ReportGLError(const char* file, int line);
// Every GL call of the shell goes through this, so that its error is reported at its line.
#define GLESCHK(call)                                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        call;                                                                                                \
        ReportGLError(__FILE__, __LINE__);                                                                   \
    } while (0)

void BuildSystemSurface(VeltoRenderingSurface* surface);
void ReleaseSystemSurface(VeltoRenderingSurface* surface);
void BuildTargetSurface(VeltoRenderingSurface* surface);
void ReleaseTargetSurface(VeltoRenderingSurface* surface);
void BuildDepthBuffer(VeltoRenderingSurface* surface);
void ReleaseDepthBuffer(VeltoRenderingSurface* surface);
void BuildEngineSurfaces(VeltoRenderingSurface* surface);
void ReleaseEngineSurfaces(VeltoRenderingSurface* surface);
// The engine's colour and depth surfaces become its active render target.
void BindEngineSurfaces(VeltoRenderingSurface* surface);

// Applies new parameters for a drawable of drawableW x drawableH pixels: stores them and rebuilds
// only the parts whose inputs changed (system surface, target surface, depth buffer, then the
// engine surfaces when any of them was rebuilt). Runs in the surface's context.
void ApplyRenderingSurfaceParams(VeltoRenderingSurface* surface, const RenderingSurfaceParams& params,
                                 uint32_t drawableW, uint32_t drawableH);
// Tears the surface down: GL objects and engine surfaces, then the context; the record is zeroed.
// A surface without a context is only zeroed.
void DestroyRenderingSurface(VeltoRenderingSurface* surface);

// The step before the drawable is presented: multisample resolve, a pending screenshot, the render
// delegate's onFrameResolved, the lower-resolution blit onto the system buffer, and the discards.
void PreparePresentRenderingSurface(VeltoRenderingSurface* surface, GLESContext* mainContext);
// After the drawable was presented: the framebuffer the engine renders into is bound again, as the
// graphics device expects it to be.
void FinishPresentRenderingSurface(VeltoRenderingSurface* surface);

// Texture cache (all do nothing and return null or 0 before iOS 5.0).
bool TextureCacheAvailable();
TextureCache* MakeTextureCache();
void FlushTextureCache(TextureCache* cache);
// format and type as for glTexImage2D; the texture takes the pixel buffer's pixels.
CacheTexture* MakeCacheTexture(TextureCache* cache, PixelBuffer* image, int width, int height,
                               uint32_t format, uint32_t internalFormat, uint32_t type);
uint32_t CacheTextureName(CacheTexture* texture);
// A BGRA pixel buffer of width x height; null for sizes below 1.
PixelBuffer* MakePixelBuffer(int width, int height);
void ReleaseTextureCache(TextureCache* cache);
void ReleaseCacheTexture(CacheTexture* texture);
void ReleasePixelBuffer(PixelBuffer* buffer);
