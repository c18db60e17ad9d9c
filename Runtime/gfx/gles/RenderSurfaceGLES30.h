#pragma once
// OpenGL ES 3.0 render surfaces: a small class tree behind the RenderSurfaceBase pointer that
// callers hold. Objects live on the "GfxDevice" memory label, aligned to 16.
#include <cstddef>

#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

class GfxDeviceGLES;

enum RenderSurfaceKind
{
    kRenderSurfaceTexture2D = 0,
    kRenderSurfaceTextureCube = 1,
    kRenderSurfaceRenderBuffer = 2,
    kRenderSurfaceRenderBufferCube = 3,
    kRenderSurfaceDummy = 4,
};

class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* ptr) noexcept;

    virtual ~RenderSurfaceGLES30() {}
    // Attach to the bound GL_FRAMEBUFFER: colour at GL_COLOR_ATTACHMENT0 + index, or as depth
    // (and stencil for packed formats). face is used by cube surfaces only.
    virtual void AttachColor(int index, int face) = 0;
    virtual void AttachDepth(int face) = 0;

    bool IsDummy() const { return kind == kRenderSurfaceDummy; }

    int32_t kind;               // RenderSurfaceKind
    GLenum glFormat;            // sized internal format of the storage
    uint32_t pendingInvalidate; // bit 0: invalidate at the next bind of a framebuffer holding it

protected:
    RenderSurfaceGLES30(int surfaceKind, GLenum format, int width, int height, int samples);
};

enum
{
    kPendingInvalidateBit = 1,
};

// The pointer callers hold back to the object; null stays null.
inline RenderSurfaceGLES30* ToRenderSurfaceGLES30(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES30*>(surface);
}

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    // Defines level-0 storage of the texture id through the device.
    RenderTexture2DGLES30(GfxDeviceGLES& device, int textureID, GLenum format, int width, int height);
    // Wraps a texture that already has storage.
    RenderTexture2DGLES30(int textureID, GLenum format, int width, int height);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(GfxDeviceGLES& device, int textureID, GLenum format, int width, int height);
    // Deletes the texture through the device, as the 2D surface does.
    ~RenderTextureCubeGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // Generates a renderbuffer with storage; samples above 1 give multisampled storage.
    RenderBufferGLES30(GLenum format, int width, int height, int samples);
    // Wraps a renderbuffer name; the destructor deletes it.
    RenderBufferGLES30(GLuint name, GLenum format, int width, int height, int samples);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

    GLuint GetName() const { return m_Name; }
    // After a context change: the name died with the old context.
    void ForgetName() { m_Name = 0; }

private:
    GLuint m_Name;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(GLenum format, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int index, int face) override;
    void AttachDepth(int face) override;

private:
    RenderBufferGLES30* m_Faces[6];
};

// A surface without storage: attaches nothing.
class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height);
    void AttachColor(int, int) override {}
    void AttachDepth(int) override {}
};

// Sized internal formats. Codes above 19 give GL_RGBA8; the depth codes 1 and 3 give 0.
GLenum ColorSurfaceFormatGLES30(int format);
// With depth comparison: 16 or 24-bit depth. Code 0 gives 0.
GLenum DepthTextureFormatGLES30(int depthFormat);
// Renderbuffers and plain depth textures: packed depth-stencil; code 0 gives GL_STENCIL_INDEX8.
GLenum DepthBufferFormatGLES30(int depthFormat);
// The (format, type) pair OpenGL ES 3.0 pairs with a sized internal format; (0, 0) when none.
void GetTextureFormatAndTypeGLES30(GLenum internalFormat, GLenum& format, GLenum& type);
bool IsPackedDepthStencilFormatGLES30(GLenum internalFormat);

// The sized format of the bound framebuffer's colour bit depths: GL_RGBA4, GL_RGB5_A1, GL_RGB565,
// GL_RGB8 or GL_RGBA8; 0 for anything else.
GLenum GetDefaultFramebufferColorFormatGLES30();

// Shell entry points (see RenderSurfaceGLES.h). A new object is made every time; only the texture
// id of the existing surface is kept.
RenderSurfaceBase* CreateBackBufferColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                      GLuint renderbuffer, int width, int height,
                                                      bool is32Bit, int samples, bool isBackBuffer);
RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                      GLuint renderbuffer, int width, int height,
                                                      bool is24Bit, int samples, bool isBackBuffer);
void DeleteBackBufferSurfaceGLES30(RenderSurfaceBase* surface);
