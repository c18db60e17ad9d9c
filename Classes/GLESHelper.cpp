/*
 * Builds, rebuilds and tears down the GL objects of a display's rendering surface and the engine
 * surfaces that wrap them, and moves a finished frame to the drawable. ApplyRenderingSurfaceParams
 * compares wanted with current settings and rebuilds in a fixed order: system framebuffer, target
 * and multisample framebuffers, depth buffer, engine wrappers. BindEngineSurfaces must follow a
 * rebuild, since it sets the new wrappers as render target and then frees the replaced ones.
 * PreparePresentRenderingSurface resolves, scales and discards, and FinishPresentRenderingSurface
 * gives the engine its framebuffer back. DetectGLCapabilities has to run first, as its flags steer
 * the rest.
 */
#include "Classes/GLESHelper.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Classes/DisplayManager.h"
#include "Classes/RenderPlugin.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Host/app/HostOptions.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "Runtime/player/PlayerSettings.h"

// The entry points' screenshot capture and lower-resolution blit.
extern "C"
{
    bool ShellIsScreenshotPending();
    void ShellSavePendingScreenshot(unsigned width, unsigned height);
}
void BlitLowerResolutionTarget(unsigned targetColorTexture, unsigned targetWidth, unsigned targetHeight,
                               unsigned screenWidth, unsigned screenHeight);

// Set by DetectGLCapabilities and shared by all surfaces; until it runs they are false, which
// means no multisampling, no discards and no stencil.
bool supportsDiscard = false;
bool supportsMSAA = false;
bool supportsPackedDepthStencil = false;

struct TextureCache
{
    // Borrowed: releasing the cache leaves the context alone, so the context has to outlive the
    // cache.
    GLESContext* context;
};

struct PixelBuffer
{
    int width;
    int height;
    std::vector<uint8_t> pixels; // BGRA
};

struct CacheTexture
{
    // Owned by this object and deleted by ReleaseCacheTexture; holders of the bare name must not
    // delete it as well.
    GLuint name;
};

namespace
{
void ShellAssert(const char* message, const char* file, int line)
{
    LogMessage(message, 0, file, line, 2);
}

// Engine surfaces replaced by a rebuild: disposed once the new ones are the render target, so that
// the device never holds a pointer to a freed one.
std::map<VeltoRenderingSurface*, std::vector<std::pair<int, RenderSurfaceBase*>>> gRetiredSurfaces;

int SurfaceAPILevel(const VeltoRenderingSurface* surface)
{
    return surface->context ? surface->context->GetAPILevel() : 2;
}

// The shell owns the GL objects under its engine surfaces: the wrappers go without deleting them
// (the ES 3.0 wrappers would delete their renderbuffer or texture, which may be the shell's next
// object under the same name, or another screen's in the share group). keepTextureID leaves the id
// in the texture-id map for a replacement that took it over.
void DisposeEngineSurface(int api, RenderSurfaceBase* surface, bool keepTextureID)
{
    if (!surface)
        return;
    const bool color = surface->colorSurface;
    // The id has to be read here, before the ES 3.0 branch below sets textureID to 0.
    if (!keepTextureID && surface->textureID != 0)
        TextureIdMap::GetGlobal().Erase(surface->textureID);
    if (api != 1 && api != 2)
    {
        RenderSurfaceGLES30* es3 = ToRenderSurfaceGLES30(surface);
        if (GfxDeviceGLES30* device = dynamic_cast<GfxDeviceGLES30*>(GetGfxDeviceUnchecked()))
        {
            // The device's framebuffers built on this surface and its back-buffer pointers are
            // cleared while the wrapper is still alive; afterwards they would refer to freed
            // memory.
            ReleaseFramebuffersOfSurfaceGLES30(*device, es3);
            if (device->GetBackBufferColorSurface() == surface)
                device->SetBackBufferColorSurface(nullptr);
            if (device->GetBackBufferDepthSurface() == surface)
                device->SetBackBufferDepthSurface(nullptr);
        }
        // A renderbuffer wrapper forgets its name and a texture wrapper gets id 0, so destroying
        // it deletes no GL object.
        if (es3->kind == kRenderSurfaceRenderBuffer)
            static_cast<RenderBufferGLES30*>(es3)->ForgetName();
        es3->textureID = 0;
    }
    if (color)
        DestroyColorRenderSurface(api, surface);
    else
        DestroyDepthRenderSurface(api, surface);
}

void FlushRetiredSurfaces(VeltoRenderingSurface* surface)
{
    auto found = gRetiredSurfaces.find(surface);
    if (found == gRetiredSurfaces.end())
        return;
    std::vector<std::pair<int, RenderSurfaceBase*>> retired;
    // The list is taken out and its map entry removed before the first wrapper is destroyed. Each
    // entry carries the API level it was retired under, which picks the matching destroy path.
    retired.swap(found->second);
    gRetiredSurfaces.erase(found);
    for (const std::pair<int, RenderSurfaceBase*>& entry : retired)
        DisposeEngineSurface(entry.first, entry.second, true);
}

// Updates (or creates) an engine surface; a back end that hands back a new object retires the old.
RenderSurfaceBase* UpdateColorSurface(VeltoRenderingSurface* owner, int api, RenderSurfaceBase* existing,
                                      GLuint texture, GLuint renderbuffer, uint32_t w, uint32_t h, bool is32,
                                      int samples)
{
    // The back end may update the existing wrapper in place or return a new one. Just in the
    // second case the old pointer is queued, so a wrapper still in use is not put up for disposal.
    RenderSurfaceBase* updated =
        CreateColorRenderSurface(api, existing, texture, renderbuffer, int(w), int(h), is32, samples, true);
    if (existing && updated != existing)
        gRetiredSurfaces[owner].push_back(std::make_pair(api, existing));
    return updated;
}

RenderSurfaceBase* UpdateDepthSurface(VeltoRenderingSurface* owner, int api, RenderSurfaceBase* existing,
                                      GLuint renderbuffer, uint32_t w, uint32_t h, bool is24, int samples)
{
    RenderSurfaceBase* updated =
        CreateDepthRenderSurface(api, existing, 0, renderbuffer, int(w), int(h), is24, samples, true);
    if (existing && updated != existing)
        gRetiredSurfaces[owner].push_back(std::make_pair(api, existing));
    return updated;
}

// The framebuffer the engine renders into.
GLuint EngineFramebuffer(const VeltoRenderingSurface* surface)
{
    // The multisample framebuffer comes first because it is resolved into the target or system one
    // at present time; the target comes before the system one because it is scaled into it.
    return surface->msaaFB ? surface->msaaFB : surface->targetFB ? surface->targetFB : surface->systemFB;
}

bool UseMultisampling(const VeltoRenderingSurface* surface)
{
    // Sample counts of 0 and 1 both mean single-sampled rendering; a count of 4 takes effect only
    // if supportsMSAA is set.
    return supportsMSAA && surface->msaaSamples > 1;
}

void DiscardAttachments(int api, GLenum target, int count, const GLenum* attachments)
{
    GLDispatch& gl = GetGLDispatch();
    // Invalidation is core in ES 3.0; ES 2.0 has it only through the extension, so callers on
    // level 2 check supportsDiscard first.
    if (api == 3)
        GLESCHK(gl.InvalidateFramebuffer(target, count, attachments));
    else
        GLESCHK(gl.DiscardFramebufferEXT(target, count, attachments));
}

void MultisampleStorage(int api, GLsizei samples, GLenum format, GLsizei w, GLsizei h)
{
    GLDispatch& gl = GetGLDispatch();
    if (api == 3)
        GLESCHK(gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h));
    else
        GLESCHK(gl.RenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, samples, format, w, h));
}

GLESContext* MainDisplayContext()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager ? manager->mainDisplay() : nullptr;
    return main ? main->surface().context : nullptr;
}
} // namespace

GLESContext* MakeEAGLContext(GLESContext* shareWith)
{
    // A sharing context is made at the same level as the one it shares with, and there is no
    // fallback to a lower level.
    if (shareWith)
        return GLESContext::Create(shareWith->GetAPILevel(), shareWith);
    // The host's "--gles 2" keeps the context at level 2.
    const bool hostAllows3 = GetHostOptions().glesLevel >= 3;
    const bool contentAllows3 = IsGLESAPIWanted(3);
    int level = ios70OrNewer ? 3 : 2;
    GLESContext* context = nullptr;
    // Tries level 3 and then 2, stopping at the first context made. With the --gles 2 option on
    // system version 7.0, level 3 is skipped as not allowed, level 2 is created and the loop ends;
    // if creation fails at 2 as well, the result is null.
    while (!context && level >= 2)
    {
        const bool allowed = level == 2 || (level == 3 && hostAllows3 && contentAllows3);
        if (allowed)
            context = GLESContext::Create(level, nullptr);
        --level;
    }

    // Say why a level-2 device is coming, so that "--gles 3" never silently gives ES 2.0.
    if (context && context->GetAPILevel() == 2)
    {
        if (!hostAllows3)
            ConsolePrintf("OpenGL ES 2.0 chosen by the --gles 2 option\n");
        else if (!ios70OrNewer)
            ConsolePrintf("OpenGL ES 2.0 chosen: the system version is below 7.0\n");
        else if (!contentAllows3)
        {
            const PlayerSettings* settings = GetPlayerSettingsOrNull();
            ConsolePrintf("OpenGL ES 2.0 chosen against --gles 3: the content's graphics setting "
                          "(targetGlesGraphics %d) selects OpenGL ES 2.0\n",
                          settings != nullptr ? int(settings->targetGlesGraphics) : -1);
        }
        else
            ConsolePrintf("OpenGL ES 3.0 context could not be made; falling back to OpenGL ES 2.0\n");
    }
    return context;
}

// Makes a context current for the lifetime of the object. A null context, or one that is already
// current, changes nothing, so the nested scopes in the build and release functions cost no extra
// switch.
ContextSwitchScope::ContextSwitchScope(GLESContext* context)
    : m_Previous(GLESContext::GetCurrent()), m_Switched(false)
{
    if (context && context != m_Previous)
        m_Switched = GLESContext::SetCurrent(context);
}

ContextSwitchScope::~ContextSwitchScope()
{
    if (m_Switched && GLESContext::GetCurrent() != m_Previous)
        GLESContext::SetCurrent(m_Previous);
}

void DetectGLCapabilities(int api)
{
    if (api == 3)
    {
        // All three are core features of ES 3.0, so no extension is looked up.
        supportsDiscard = supportsMSAA = supportsPackedDepthStencil = true;
        return;
    }
    supportsDiscard = HasGLExtension("GL_EXT_discard_framebuffer");
    supportsMSAA = HasGLExtension("GL_APPLE_framebuffer_multisample");
    supportsPackedDepthStencil = HasGLExtension("GL_OES_packed_depth_stencil");
}

void ReportGLError(const char* file, int line)
{
    const GLenum error = GetGLDispatch().GetError();
    if (error != GL_NO_ERROR)
        ConsolePrintf("OpenGLES error 0x%04X in %s:%i\n", static_cast<unsigned>(error), file, line);
}

// System surface.

void BuildSystemSurface(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    // The old objects go before the new names are generated, otherwise their names would be
    // overwritten and lost.
    ReleaseSystemSurface(surface);
    GLDispatch& gl = GetGLDispatch();
    if (surface->layer)
    {
        // The layer's format has to be set before RenderbufferStorageFromDrawable takes the layer
        // as storage below. Without retained backing the drawable's contents need not survive a
        // present, so each frame has to be drawn in full.
        surface->layer->opaque = true;
        surface->layer->retainedBacking = false;
        surface->layer->colorRGBA8 = surface->use32bitColor;
    }
    // BuildTargetSurface uses this format for the multisample colour buffer, so the system surface
    // is built first.
    surface->colorFormat = surface->use32bitColor ? GL_RGBA8_OES : GL_RGB565;

    GLESCHK(gl.GenRenderbuffers(1, &surface->systemColorRB));
    GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
    if (surface->context)
        surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, surface->layer);
    GLESCHK(gl.GenFramebuffers(1, &surface->systemFB));
    GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
    GLESCHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       surface->systemColorRB));
}

void ReleaseSystemSurface(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    GLDispatch& gl = GetGLDispatch();
    GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, 0));
    GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRB)
    {
        // The drawable is detached through the bound renderbuffer, so the renderbuffer has to be
        // bound again and released from the layer before it is deleted.
        GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB));
        if (surface->context)
            surface->context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
        GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, 0));
        GLESCHK(gl.DeleteRenderbuffers(1, &surface->systemColorRB));
        surface->systemColorRB = 0;
    }
    // Without a target or multisample framebuffer the depth buffer is the system framebuffer's.
    if (surface->depthRB && !surface->targetFB && !surface->msaaFB)
    {
        GLESCHK(gl.DeleteRenderbuffers(1, &surface->depthRB));
        surface->depthRB = 0;
    }
    if (surface->systemFB)
    {
        GLESCHK(gl.DeleteFramebuffers(1, &surface->systemFB));
        surface->systemFB = 0;
    }
}

// Target and multisample surface.

void BuildTargetSurface(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    ReleaseTargetSurface(surface);
    GLDispatch& gl = GetGLDispatch();
    const int api = SurfaceAPILevel(surface);

    // A separate texture target is needed just when the render size differs from the drawable or a
    // texture cache is asked for. Rendering 1024x768 on a 2048x1536 drawable makes one; at equal
    // sizes without a cache targetFB stays 0 and drawing goes to the system or multisample
    // framebuffer.
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH ||
        surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = MakeTextureCache();
        if (surface->cvTextureCache)
        {
            surface->cvPixelBuffer = MakePixelBuffer(int(surface->targetW), int(surface->targetH));
            surface->cvTextureCacheTexture =
                MakeCacheTexture(surface->cvTextureCache, surface->cvPixelBuffer, int(surface->targetW),
                                 int(surface->targetH), GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE);
            surface->targetColorRT = CacheTextureName(surface->cvTextureCacheTexture);
        }
        if (!surface->targetColorRT)
        {
            // No cache texture (no cache, or it failed): an ordinary texture.
            if (surface->cvTextureCacheTexture)
            {
                ReleaseCacheTexture(surface->cvTextureCacheTexture);
                surface->cvTextureCacheTexture = nullptr;
            }
            GLESCHK(gl.GenTextures(1, &surface->targetColorRT));
        }
        // The graphics device mirrors texture bindings: the one it bound comes back afterwards.
        GLint previousTexture = 0;
        gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        GLESCHK(gl.BindTexture(GL_TEXTURE_2D, surface->targetColorRT));
        // The texture has only level 0, so the mipmapping default filter would leave it
        // incomplete; clamping is also what ES 2.0 requires for sizes that are not powers of two.
        // Linear filtering smooths the scaling to the drawable.
        GLESCHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLESCHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLESCHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLESCHK(gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A cache texture already got its storage in MakeCacheTexture; allocating again would
        // replace it.
        if (!surface->cvTextureCacheTexture)
        {
            if (surface->use32bitColor)
                GLESCHK(gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(surface->targetW),
                                      GLsizei(surface->targetH), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
            else
                GLESCHK(gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(surface->targetW),
                                      GLsizei(surface->targetH), 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                                      nullptr));
        }
        GLESCHK(gl.GenFramebuffers(1, &surface->targetFB));
        GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
        GLESCHK(gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        surface->targetColorRT, 0));
        GLESCHK(gl.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture)));
    }

    if (UseMultisampling(surface))
    {
        GLESCHK(gl.GenRenderbuffers(1, &surface->msaaColorRB));
        GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB));
        GLESCHK(gl.GenFramebuffers(1, &surface->msaaFB));
        GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, surface->msaaFB));
        MultisampleStorage(api, surface->msaaSamples, surface->colorFormat, GLsizei(surface->targetW),
                           GLsizei(surface->targetH));
        GLESCHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           surface->msaaColorRB));
    }
}

void ReleaseTargetSurface(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    GLDispatch& gl = GetGLDispatch();
    // A cache texture owns the GL name that targetColorRT repeats, so it is deleted through
    // ReleaseCacheTexture and not here. The test needs cvTextureCacheTexture still set, which is
    // why this comes first.
    if (surface->targetColorRT && !surface->cvTextureCacheTexture)
        GLESCHK(gl.DeleteTextures(1, &surface->targetColorRT));
    surface->targetColorRT = 0;
    if (surface->cvTextureCacheTexture)
    {
        ReleaseCacheTexture(surface->cvTextureCacheTexture);
        surface->cvTextureCacheTexture = nullptr;
    }
    if (surface->cvPixelBuffer)
    {
        ReleasePixelBuffer(surface->cvPixelBuffer);
        surface->cvPixelBuffer = nullptr;
    }
    if (surface->cvTextureCache)
    {
        ReleaseTextureCache(surface->cvTextureCache);
        surface->cvTextureCache = nullptr;
    }
    if (surface->targetFB)
    {
        GLESCHK(gl.DeleteFramebuffers(1, &surface->targetFB));
        surface->targetFB = 0;
    }
    if (surface->msaaColorRB)
    {
        GLESCHK(gl.DeleteRenderbuffers(1, &surface->msaaColorRB));
        surface->msaaColorRB = 0;
    }
    if (surface->msaaFB)
    {
        GLESCHK(gl.DeleteFramebuffers(1, &surface->msaaFB));
        surface->msaaFB = 0;
    }
}

// Depth buffer.

void BuildDepthBuffer(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    ReleaseDepthBuffer(surface);
    GLDispatch& gl = GetGLDispatch();
    const int api = SurfaceAPILevel(surface);
    // Stencil comes only with the packed 24-bit format. 24-bit depth without the extension falls
    // back to plain depth, and 16-bit depth has no stencil even where packing is supported.
    if (surface->use24bitDepth && supportsPackedDepthStencil)
        surface->depthFormat = GL_DEPTH24_STENCIL8_OES;
    else if (surface->use24bitDepth)
        surface->depthFormat = GL_DEPTH_COMPONENT24_OES;
    else
        surface->depthFormat = GL_DEPTH_COMPONENT16;

    GLESCHK(gl.GenRenderbuffers(1, &surface->depthRB));
    GLESCHK(gl.BindRenderbuffer(GL_RENDERBUFFER, surface->depthRB));
    // Size and sample count have to equal those of the colour attachment, or the framebuffer is
    // incomplete.
    if (UseMultisampling(surface))
        MultisampleStorage(api, surface->msaaSamples, surface->depthFormat, GLsizei(surface->targetW),
                           GLsizei(surface->targetH));
    else
        GLESCHK(gl.RenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, GLsizei(surface->targetW),
                                       GLsizei(surface->targetH)));

    // The depth buffer hangs on whichever framebuffer the engine draws into, so the system and
    // target surfaces must be in place before this runs.
    GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, EngineFramebuffer(surface)));
    GLESCHK(
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB));
    if (supportsPackedDepthStencil && surface->use24bitDepth)
        GLESCHK(gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           surface->depthRB));
}

void ReleaseDepthBuffer(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    if (surface->depthRB)
    {
        GLESCHK(GetGLDispatch().DeleteRenderbuffers(1, &surface->depthRB));
        surface->depthRB = 0;
    }
}

// Engine render surfaces.

void BuildEngineSurfaces(VeltoRenderingSurface* surface)
{
    const int api = SurfaceAPILevel(surface);
    // Starts from the system framebuffer and is overridden by the multisample or target one, in
    // the order EngineFramebuffer uses. Colour is given as a texture or a renderbuffer, with 0 for
    // the other: a 1024x768 target without multisampling passes targetColorRT and renderbuffer 0.
    GLuint framebuffer = surface->systemFB;
    GLuint colorTexture = 0;
    GLuint colorRenderbuffer = surface->systemColorRB;
    if (surface->msaaFB)
    {
        framebuffer = surface->msaaFB;
        colorRenderbuffer = surface->msaaColorRB;
    }
    else if (surface->targetFB)
    {
        framebuffer = surface->targetFB;
        colorTexture = surface->targetColorRT;
        colorRenderbuffer = 0;
    }
    const int samples = surface->msaaSamples;
    surface->veltoColorBuffer =
        UpdateColorSurface(surface, api, surface->veltoColorBuffer, colorTexture, colorRenderbuffer,
                           surface->targetW, surface->targetH, surface->use32bitColor, samples);
    surface->veltoDepthBuffer =
        UpdateDepthSurface(surface, api, surface->veltoDepthBuffer, surface->depthRB, surface->targetW,
                           surface->targetH, surface->use24bitDepth, samples);
    RegisterRenderSurfacesWithFramebuffer(api, surface->veltoColorBuffer, surface->veltoDepthBuffer,
                                          framebuffer);

    // When the engine draws off screen, the drawable gets its own pair of wrappers at drawable
    // size with one sample; the scaling step of PreparePresentRenderingSurface renders into them.
    // The depth wrapper has renderbuffer 0, as no depth storage is made for it.
    if (surface->msaaFB || surface->targetFB)
    {
        surface->systemColorBuffer =
            UpdateColorSurface(surface, api, surface->systemColorBuffer, 0, surface->systemColorRB,
                               surface->systemW, surface->systemH, surface->use32bitColor, 1);
        surface->systemDepthBuffer =
            UpdateDepthSurface(surface, api, surface->systemDepthBuffer, 0, surface->systemW,
                               surface->systemH, surface->use24bitDepth, 1);
        RegisterRenderSurfacesWithFramebuffer(api, surface->systemColorBuffer, surface->systemDepthBuffer,
                                              surface->systemFB);
    }
    else
    {
        // The engine now draws straight to the drawable and the extra pair is no longer needed. It
        // is queued and not freed, because the device may still have it as render target until
        // BindEngineSurfaces runs.
        if (surface->systemColorBuffer)
            gRetiredSurfaces[surface].push_back(std::make_pair(api, surface->systemColorBuffer));
        if (surface->systemDepthBuffer)
            gRetiredSurfaces[surface].push_back(std::make_pair(api, surface->systemDepthBuffer));
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

void ReleaseEngineSurfaces(VeltoRenderingSurface* surface)
{
    const int api = SurfaceAPILevel(surface);
    FlushRetiredSurfaces(surface);
    // No replacement takes over the texture ids here, so they leave the texture-id map along with
    // the wrappers.
    DisposeEngineSurface(api, surface->veltoColorBuffer, false);
    DisposeEngineSurface(api, surface->systemColorBuffer, false);
    DisposeEngineSurface(api, surface->veltoDepthBuffer, false);
    DisposeEngineSurface(api, surface->systemDepthBuffer, false);
    surface->veltoColorBuffer = surface->systemColorBuffer = nullptr;
    surface->veltoDepthBuffer = surface->systemDepthBuffer = nullptr;
}

void BindEngineSurfaces(VeltoRenderingSurface* surface)
{
    if (!surface)
        return;
    // The new wrappers must become the render target before the flush below, which frees the ones
    // the device may have been using.
    if (surface->veltoColorBuffer && surface->veltoDepthBuffer)
        SetRenderTargetForAPI(SurfaceAPILevel(surface), surface->veltoColorBuffer, surface->veltoDepthBuffer);
    FlushRetiredSurfaces(surface);
}

// Rebuilds.

void ApplyRenderingSurfaceParams(VeltoRenderingSurface* surface, const RenderingSurfaceParams& params,
                                 uint32_t drawableW, uint32_t drawableH)
{
    ContextSwitchScope scope(surface->context);
    const bool sizeChanged = drawableW != surface->systemW || drawableH != surface->systemH;
    // A render size of 0 or less follows the drawable. With renderW 1280 and targetW 1024 the
    // target has changed; with renderW 0 and targetW equal to the old systemW it has not, and a
    // new drawable size is caught by sizeChanged.
    const bool targetChanged = (params.renderW > 0 && surface->targetW != uint32_t(params.renderW)) ||
                               (params.renderH > 0 && surface->targetH != uint32_t(params.renderH)) ||
                               (params.renderW <= 0 && surface->targetW != surface->systemW) ||
                               (params.renderH <= 0 && surface->targetH != surface->systemH);
    // Without support msaaSamples is held at 0, so a request for 4 would differ on each call; the
    // second test keeps that from forcing a rebuild each time.
    const bool msaaChanged = params.msaaSampleCount != surface->msaaSamples && supportsMSAA;
    const bool colorChanged = params.use32bitColor != surface->use32bitColor;
    const bool depthChanged = params.use24bitDepth != surface->use24bitDepth;
    const bool cacheChanged = params.useCVTextureCache != surface->useCVTextureCache;

    surface->use32bitColor = params.use32bitColor;
    surface->use24bitDepth = params.use24bitDepth;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->systemW = drawableW;
    surface->systemH = drawableH;
    surface->targetW = params.renderW > 0 ? uint32_t(params.renderW) : surface->systemW;
    surface->targetH = params.renderH > 0 ? uint32_t(params.renderH) : surface->systemH;
    surface->msaaSamples = supportsMSAA ? params.msaaSampleCount : 0;

    bool systemRebuilt = false, targetRebuilt = false, depthRebuilt = false;
    if (surface->systemFB == 0 || sizeChanged || colorChanged)
    {
        BuildSystemSurface(surface);
        systemRebuilt = true;
    }
    if (sizeChanged || targetChanged || msaaChanged || colorChanged || cacheChanged)
    {
        BuildTargetSurface(surface);
        targetRebuilt = true;
    }
    // The depth buffer also follows a rebuild of the framebuffer it hangs on: a new framebuffer
    // has no depth attachment (a colour or texture-cache change alone would leave it without one).
    const bool onTarget = surface->msaaFB || surface->targetFB;
    const bool holderRebuilt = onTarget ? targetRebuilt : systemRebuilt;
    if (sizeChanged || targetChanged || msaaChanged || depthChanged || holderRebuilt || !surface->depthRB)
    {
        BuildDepthBuffer(surface);
        depthRebuilt = true;
    }
    const bool rebuilt = systemRebuilt || targetRebuilt || depthRebuilt;
    if (rebuilt)
    {
        BuildEngineSurfaces(surface);
        // A depth rebuild alone keeps the framebuffer names, so the back buffer needs no new one.
        if (systemRebuilt || targetRebuilt)
            RetargetBackBufferFramebuffer(SurfaceAPILevel(surface), EngineFramebuffer(surface));
        // The graphics device takes the bound framebuffer for its target's: leave the engine's bound.
        GLESCHK(GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, EngineFramebuffer(surface)));
    }
}

// Empties the struct without freeing it. After the final memset systemFB is 0, so a later
// ApplyRenderingSurfaceParams builds everything from the start.
void DestroyRenderingSurface(VeltoRenderingSurface* surface)
{
    if (surface->context)
    {
        {
            // The inner block ends the scope before the context is deleted, so a context that was
            // switched away from is current again by then. ReleaseEngineSurfaces still reads the
            // API level from the context, which is a second reason to delete it last.
            ContextSwitchScope scope(surface->context);
            ReleaseSystemSurface(surface);
            ReleaseTargetSurface(surface);
            ReleaseDepthBuffer(surface);
            ReleaseEngineSurfaces(surface);
        }
        delete surface->context;
    }
    gRetiredSurfaces.erase(surface);
    std::memset(static_cast<void*>(surface), 0, sizeof(*surface));
}

// Present preparation.

void PreparePresentRenderingSurface(VeltoRenderingSurface* surface, GLESContext* mainContext)
{
    const int api = SurfaceAPILevel(surface);
    // Multisampled pixels are resolved into the texture target if there is one, otherwise straight
    // into the drawable's framebuffer.
    const GLuint resolved = surface->targetFB ? surface->targetFB : surface->systemFB;
    {
        ContextSwitchScope scope(surface->context);
        GLDispatch& gl = GetGLDispatch();
        if (UseMultisampling(surface) && surface->msaaFB)
        {
            GLESCHK(gl.BindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFB));
            GLESCHK(gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved));
            // Only colour is resolved, so multisampled depth and stencil can be dropped before the
            // copy; colour has to stay until it is done.
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            if (api == 3 || supportsDiscard)
                DiscardAttachments(api, GL_READ_FRAMEBUFFER, 2, depthStencil);
            if (api == 3)
                GLESCHK(gl.BlitFramebuffer(0, 0, GLint(surface->targetW), GLint(surface->targetH), 0, 0,
                                           GLint(surface->targetW), GLint(surface->targetH),
                                           GL_COLOR_BUFFER_BIT, GL_NEAREST));
            else
                GLESCHK(gl.ResolveMultisampleFramebufferAPPLE());
        }
        if (surface->allowScreenshot && ShellIsScreenshotPending())
        {
            // The screenshot reads the resolved image, since pixels cannot be read back from a
            // multisampled framebuffer. It has the render size, such as 1024x768, when a target
            // exists, and not the drawable's 2048x1536.
            GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, resolved));
            ShellSavePendingScreenshot(surface->targetFB ? surface->targetW : surface->systemW,
                                       surface->targetFB ? surface->targetH : surface->systemH);
        }
    }
    // Plug-ins are told after the resolve and before scaling to the drawable, with the caller's
    // context current again.
    NotifyAppRenderDelegate(kPluginOnFrameResolved);

    // Without a texture target the frame already is in the drawable, drawn or resolved there, and
    // no scaling is needed.
    if (surface->targetColorRT)
    {
        ContextSwitchScope scope(mainContext);
        if (!surface->systemColorBuffer || !surface->systemDepthBuffer)
        {
            ShellAssert("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", __FILE__,
                        __LINE__);
        }
        else
        {
            SetRenderTargetForAPI(api, surface->systemColorBuffer, surface->systemDepthBuffer);
            // The device may bind its targets lazily; the blit draws into the drawable now.
            if (surface->context == mainContext)
                GLESCHK(GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
            BlitLowerResolutionTarget(surface->targetColorRT, surface->targetW, surface->targetH,
                                      surface->systemW, surface->systemH);
        }
    }

    // Discarding tells the driver that contents need not be stored, which saves memory traffic on
    // tile-based hardware.
    if (supportsDiscard)
    {
        ContextSwitchScope scope(surface->context);
        GLDispatch& gl = GetGLDispatch();
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB)
            DiscardAttachments(api, GL_READ_FRAMEBUFFER, 3, all);
        if (surface->targetFB)
        {
            GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, surface->targetFB));
            DiscardAttachments(api, GL_FRAMEBUFFER, 3, all);
        }
        GLESCHK(gl.BindFramebuffer(GL_FRAMEBUFFER, surface->systemFB));
        // Starting at the second entry drops depth and stencil and keeps the colour, which is the
        // image about to be presented.
        DiscardAttachments(api, GL_FRAMEBUFFER, 2, all + 1);
    }
}

void FinishPresentRenderingSurface(VeltoRenderingSurface* surface)
{
    ContextSwitchScope scope(surface->context);
    // PreparePresentRenderingSurface can leave the system or target framebuffer bound, and the
    // engine's next frame has to go to its own.
    GLESCHK(GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, EngineFramebuffer(surface)));
}

// Texture cache.

bool TextureCacheAvailable()
{
    return ios50OrNewer;
}

TextureCache* MakeTextureCache()
{
    if (!TextureCacheAvailable())
        return nullptr;
    GLESContext* context = MainDisplayContext();
    if (!context)
        context = GLESContext::GetCurrent();
    if (!context)
    {
        // The status the device's cache reports for a missing context.
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreate: %d", -6661);
        return nullptr;
    }
    TextureCache* cache = new TextureCache();
    cache->context = context;
    return cache;
}

void FlushTextureCache(TextureCache* cache)
{
    if (!TextureCacheAvailable() || !cache)
        return;
    // Nothing is held back: the host's cache textures are plain GL textures.
}

CacheTexture* MakeCacheTexture(TextureCache* cache, PixelBuffer* image, int width, int height,
                               uint32_t format, uint32_t internalFormat, uint32_t type)
{
    if (!TextureCacheAvailable())
        return nullptr;
    // Equal sizes are required because the upload below reads width x height x 4 bytes from the
    // buffer's copy. A null image, as MakePixelBuffer gives for sizes below 1, ends here too.
    if (!cache || !image || width != image->width || height != image->height)
    {
        ConsolePrintf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", -6661);
        return nullptr;
    }
    ContextSwitchScope scope(cache->context);
    GLDispatch& gl = GetGLDispatch();
    CacheTexture* texture = new CacheTexture();
    texture->name = 0;
    GLint previousTexture = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    GLESCHK(gl.GenTextures(1, &texture->name));
    GLESCHK(gl.BindTexture(GL_TEXTURE_2D, texture->name));
    // The host's texture holds the buffer's pixels in RGBA order: BGRA sources are swizzled here,
    // since BGRA storage is not core OpenGL ES.
    std::vector<uint8_t> pixels(image->pixels);
    // Bytes 10, 20, 30, 40 (blue, green, red, alpha) become 30, 20, 10, 40. The work is done on a
    // copy, so the buffer keeps its own order, and later writes to the buffer do not reach the
    // texture.
    if (format == GL_BGRA_EXT)
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
    (void)internalFormat;
    GLESCHK(gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, type, pixels.data()));
    GLESCHK(gl.BindTexture(GL_TEXTURE_2D, GLuint(previousTexture)));
    return texture;
}

uint32_t CacheTextureName(CacheTexture* texture)
{
    if (!TextureCacheAvailable() || !texture)
        return 0;
    return texture->name;
}

PixelBuffer* MakePixelBuffer(int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    PixelBuffer* buffer = new PixelBuffer();
    buffer->width = width;
    buffer->height = height;
    // The cast makes the product size_t from the start: 30000 x 30000 x 4 is 3.6 billion, beyond a
    // 32-bit int. A 2 x 3 buffer takes 24 bytes.
    buffer->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return buffer;
}

void ReleaseTextureCache(TextureCache* cache)
{
    delete cache;
}

void ReleaseCacheTexture(CacheTexture* texture)
{
    if (!texture)
        return;
    // Deletes in the current context, so the caller must have the owning context or one that
    // shares with it current, as ReleaseTargetSurface arranges with its scope.
    if (texture->name)
        GLESCHK(GetGLDispatch().DeleteTextures(1, &texture->name));
    delete texture;
}

void ReleasePixelBuffer(PixelBuffer* buffer)
{
    delete buffer;
}
