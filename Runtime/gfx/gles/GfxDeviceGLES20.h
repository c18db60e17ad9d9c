#pragma once
// The OpenGL ES 2.0 device. It calls only OpenGL ES 2.0 entry points and extensions, even when the
// driver hands back a newer context.
#include "Runtime/gfx/gles/GfxDeviceGLES.h"

class GfxDeviceGLES20 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeforePluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override;
    // OpenGL ES 2.0 has no draws without vertex buffers: logged, nothing drawn.
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;

    void BeginFrame() override;
    void EndFrame() override;
    void ReloadGraphicsResources() override;
    int GetDefaultRenderTextureFormat() override;
    int GetDefaultHDRRenderTextureFormat() override;

    // A finish already made in this frame before a texture in use was updated (texture upload
    // reads and sets it where the driver needs that finish).
    bool GetTextureUploadFinishedThisFrame() const { return m_TextureUploadFinishedThisFrame; }
    void SetTextureUploadFinishedThisFrame(bool finished) { m_TextureUploadFinishedThisFrame = finished; }

    // ---- Render surfaces and render targets: defined by the render-surface and framebuffer code
    // ---- (RenderSurfaceGLES*.cpp, FramebufferGLES*.cpp), which keeps the ES 2.0 render-target
    // ---- state (current, bound and back-buffer setups, the framebuffer cache) as module state.
    RenderSurfaceHandle CreateRenderColorSurface(int textureID, int width, int height, int samples, int depth,
                                                 int dimension, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(int textureID, int width, int height, int samples,
                                                 int dimension, int depthFormat,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                          int mipLevel, int face) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    // Construction: the back-buffer colour and depth records, the back-buffer setup current and
    // bound, the cache holding the back-buffer setup; the base's back-buffer surfaces set to the
    // two records.
    void InitRenderTargetsGLES20();
    // Binds the pending render targets when they are not bound yet (lazy binding).
    void CommitRenderTargetsGLES20();
    // False only for a depth-format render texture as the current colour target.
    bool CurrentTargetHasColorGLES20() const;
    bool CurrentTargetIsMultisampledGLES20() const;
    // BeginFrame: the back-buffer records get their load handling again and the back-buffer
    // setup becomes current and unbound.
    void BeginFrameRenderTargetsGLES20();
    // EndFrame: discards depth and stencil of the back buffer when it is the bound target.
    void EndFrameDiscardBackBufferGLES20();
    // After a context change: the cache is emptied without GL deletes (the names died with the
    // old context).
    void ForgetFramebuffersGLES20();
    // The format code of the current colour target, else of the default framebuffer.
    int GetCurrentColorTargetFormat();

    // ---- Screenshots, read-back and grabs (ReadbackGLES.cpp). Pending targets are bound first.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageRef& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface, int x,
                               int y, int width, int height) override;

private:
    bool m_TextureUploadFinishedThisFrame;
};
