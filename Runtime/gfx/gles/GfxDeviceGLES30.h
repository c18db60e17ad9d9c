#pragma once
// The OpenGL ES 3.0 device.
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"

class FramebufferCacheGLES30;
struct FramebufferGLES30;

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    void BeforePluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int stencil) override;
    // Vertices without buffers: the program makes them from gl_VertexID and gl_InstanceID.
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;

    void BeginFrame() override;
    void EndFrame() override;
    void BeginShellEvent(int value) override;
    void EndShellEvent(int value) override;
    void ReloadGraphicsResources() override;

    // ---- Render surfaces and render targets: defined by the render-surface and framebuffer code
    // ---- (RenderSurfaceGLES*.cpp, FramebufferGLES*.cpp). Its state lives in the two members
    // ---- below, which that code creates and releases.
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
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    // Construction: the two placeholder back-buffer surfaces become the base's back-buffer
    // surfaces.
    void InitRenderTargetsGLES30();
    // Destruction: deletes every cached framebuffer and resolve buffer.
    void ReleaseRenderTargetsGLES30();
    // True while a render-target set (not the back buffer) is current.
    bool HasActiveRenderTargetsGLES30() const;
    // True when the current render-target set has at least one colour surface.
    bool ActiveRenderTargetsHaveColorGLES30() const;
    // BeginFrame: binds the pending render-target set (the back buffer when none is pending) when
    // it differs from the active one.
    void BindPendingRenderTargetsGLES30();
    // After a context change: names set to 0 and the maps emptied without GL deletes.
    void ForgetFramebuffersGLES30();

    FramebufferCacheGLES30* m_FramebufferCache; // created on first use
    FramebufferGLES30* m_CurrentFramebuffer;    // null while the back buffer is bound

    // ---- Screenshots, read-back and grabs (ReadbackGLES.cpp).
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageRef& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface, int x,
                               int y, int width, int height) override;

    // ---- Uniform buffers of the programs' uniform blocks (DataBuffersGLES30.cpp).
    void CreateConstantBuffer(int nameID, int size) override;
    ConstantBufferCacheGLES30& GetConstantBufferCache() { return m_DataBuffers.constantBuffers; }

private:
    // Counts a change of targets in the frame statistics and forgets the blend state.
    void TargetsChanged();
    // End-of-frame step of the data-buffer pool; defined with the pool.
    void EndFrameDataBuffersGLES30();
    // Release of the pooled data buffers after a context change; defined with the pool.
    void ReleaseDataBuffersGLES30();
    // Destruction: every cached skinning program and the shared fragment shader are deleted.
    void ReleaseGPUSkinningGLES30();

    DataBufferStateGLES30 m_DataBuffers;
};
