/*
 * Implements the ES 3.0 surfaces as a small class tree, in which each class holds one kind of
 * storage and knows how to attach itself to the framebuffer currently bound. The device's create
 * methods turn format codes into sized internal formats, then choose a texture, a renderbuffer or
 * a placeholder from the texture id, sample count and flags. Constructors that make storage leave
 * it bound, and later steps such as the shadow comparison setup rely on that. Destruction first
 * releases framebuffers that use the surface, then lets the surface give up its GL object.
 */
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/FramebufferGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"

namespace
{
// Indexed by render-texture format code, so the order must follow RenderTextureFormat. The depth
// codes 1 and 3 hold 0, since they have no colour storage. Code 10 shares GL_RGBA8 with codes 0
// and 7.
const GLenum kColorFormatsGLES30[kRTFormatCount] = {
    GL_RGBA8,          // 0
    0,                 // 1 depth
    GL_RGBA16F,        // 2
    0,                 // 3 shadow map
    GL_RGB565,         // 4
    GL_RGBA4,          // 5
    GL_RGB5_A1,        // 6
    GL_RGBA8,          // 7
    GL_RGB10_A2,       // 8
    GL_R11F_G11F_B10F, // 9
    GL_RGBA8,          // 10
    GL_RGBA32F,        // 11
    GL_RG32F,          // 12
    GL_RG16F,          // 13
    GL_R32F,           // 14
    GL_R16F,           // 15
    GL_R8,             // 16
    GL_RGBA32I,        // 17
    GL_RG32I,          // 18
    GL_R32I,           // 19
};

// One row of the lookup that turns a sized internal format into the two further arguments
// glTexImage2D needs. GL checks that the three agree even when no pixels are passed, so a new
// internal format needs a row here before a texture can use it.
struct InternalFormatPairing
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// The texture (format, type) that OpenGL ES 3.0 pairs with each sized internal format.
const InternalFormatPairing kFormatPairings[] = {
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE},
    {GL_R8_SNORM, GL_RED, GL_BYTE},
    {GL_R16F, GL_RED, GL_HALF_FLOAT},
    {GL_R32F, GL_RED, GL_FLOAT},
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE},
    {GL_R8I, GL_RED_INTEGER, GL_BYTE},
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT},
    {GL_R16I, GL_RED_INTEGER, GL_SHORT},
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT},
    {GL_R32I, GL_RED_INTEGER, GL_INT},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {GL_RG8_SNORM, GL_RG, GL_BYTE},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT},
    {GL_RG32F, GL_RG, GL_FLOAT},
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE},
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT},
    {GL_RG32I, GL_RG_INTEGER, GL_INT},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
    {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
    {GL_RGB32F, GL_RGB, GL_FLOAT},
    {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE},
    {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT},
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT},
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE},
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE},
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE},
    {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT},
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
};

// Defines level 0 with undefined contents for the texture bound to the target. GL_RGBA16F, for
// example, is passed with GL_RGBA and GL_HALF_FLOAT. The target may also be a single cube face.
void DefineTextureLevel0(GLenum target, GLenum internalFormat, int width, int height)
{
    GLenum format = 0, type = 0;
    GetTextureFormatAndTypeGLES30(internalFormat, format, type);
    GetGLDispatch().TexImage2D(target, 0, internalFormat, width, height, 0, format, type, nullptr);
}

// Changes the framebuffer bound to GL_FRAMEBUFFER, so the caller must bind the right one first.
// Name 0 detaches whatever was there.
void AttachRenderbuffer(GLenum attachment, GLuint name)
{
    GetGLDispatch().FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
}

// Looks up the GL name at each attach instead of keeping it in the surface, so the id must still
// be in the map. An id without an entry gives name 0, which detaches. Level 0 is the only one
// attached.
void AttachTexture(GLenum attachment, GLenum target, int textureID)
{
    GetGLDispatch().FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, GetGLTextureNameForID(textureID),
                                         0);
}

// A texture surface of the dimension, or null for any other dimension.
RenderSurfaceGLES30* NewTextureSurface(GfxDeviceGLES30& device, int textureID, int dimension, GLenum format,
                                       int width, int height)
{
    if (dimension == kTexDim2D)
        return new RenderTexture2DGLES30(device, textureID, format, width, height);
    if (dimension == kTexDimCUBE)
        return new RenderTextureCubeGLES30(device, textureID, format, width, height);
    return nullptr;
}

// Makes surfaces that cannot be sampled, or null for a dimension other than 2D or cube. The count
// is clamped here because the surface constructors store and use it as given, so a request for 0
// becomes 1.
RenderSurfaceGLES30* NewRenderbufferSurface(int dimension, GLenum format, int width, int height, int samples)
{
    samples = ClampSurfaceSamples(samples);
    if (dimension == kTexDim2D)
        return new RenderBufferGLES30(format, width, height, samples);
    if (dimension == kTexDimCUBE)
        return new RenderBufferCubeGLES30(format, width, height, samples);
    return nullptr;
}

// Wraps a buffer the display already made, without defining any storage. A texture takes
// precedence over the renderbuffer, and its surface has one sample whatever was requested. The
// existing surface only serves to find the texture id; the result is a new object.
RenderSurfaceBase* WrapBackBuffer(RenderSurfaceBase* existing, GLuint texture, GLuint renderbuffer,
                                  GLenum format, int width, int height, int samples, bool isBackBuffer)
{
    const int textureID = EnterBackBufferTextureGLES(existing, texture);
    RenderSurfaceGLES30* surface = nullptr;
    if (texture != 0)
        surface = new RenderTexture2DGLES30(textureID, format, width, height);
    else
        surface = new RenderBufferGLES30(renderbuffer, format, width, height, ClampSurfaceSamples(samples));
    // This test is meaningful because the class's operator new is noexcept and can return null, in
    // which case the constructor is skipped.
    if (!surface)
        return nullptr;
    surface->textureID = textureID;
    surface->backBuffer = isBackBuffer;
    return surface;
}
} // namespace

// Being noexcept makes a failed allocation yield a null surface instead of an exception, so every
// new of a surface class in this code may give null. Memory is aligned to 16 bytes and counted
// under kMemGfxDevice.
void* RenderSurfaceGLES30::operator new(size_t size) noexcept
{
    return MallocWithLabel(size, 16, kMemGfxDevice, 0, __FILE__, __LINE__);
}

// Must use the same label as operator new, so that the block is returned to where it was taken
// from.
void RenderSurfaceGLES30::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemGfxDevice);
}

RenderSurfaceGLES30::RenderSurfaceGLES30(int surfaceKind, GLenum format, int width, int height, int samples)
{
    // The base reset has to come first, as it would otherwise wipe the size and sample count set
    // below. It also leaves the flags at 0 and backBuffer false, which WrapBackBuffer sets
    // afterwards.
    InitRenderSurfaceBase(*this);
    this->width = width;
    this->height = height;
    this->samples = samples;
    kind = surfaceKind;
    glFormat = format;
    pendingInvalidate = 0;
}

// Makes the storage for an engine texture. The name must exist before the bind, and the bind must
// precede the definition, which acts on the bound texture. The texture stays bound on unit 0
// afterwards, and CreateRenderDepthSurface depends on this.
RenderTexture2DGLES30::RenderTexture2DGLES30(GfxDeviceGLES& device, int texture, GLenum format, int width,
                                             int height)
    : RenderSurfaceGLES30(kRenderSurfaceTexture2D, format, width, height, 1)
{
    textureID = texture;
    GetOrCreateSurfaceGLTexture(texture);
    BindSurfaceTextureGLES(device, texture, kTexDim2D);
    DefineTextureLevel0(GL_TEXTURE_2D, format, width, height);
}

// Used for display textures, whose storage already exists. It records the id and size and makes no
// GL calls.
RenderTexture2DGLES30::RenderTexture2DGLES30(int texture, GLenum format, int width, int height)
    : RenderSurfaceGLES30(kRenderSurfaceTexture2D, format, width, height, 1)
{
    textureID = texture;
}

namespace
{
// The surface made the texture's storage, so it goes with the surface: the GL name is deleted and
// the id leaves the texture-id map.
void DeleteSurfaceTexture(int textureID)
{
    if (textureID == 0)
        return;
    // The destructors have no device reference, so the current device is fetched here. If it is
    // already gone, nothing is deleted.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->DeleteTexture(textureID);
}
} // namespace

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    DeleteSurfaceTexture(textureID);
}

// The second argument is a cube face and has no meaning for a 2D texture. Index 2 attaches to
// GL_COLOR_ATTACHMENT2, as the attachment enums are consecutive.
void RenderTexture2DGLES30::AttachColor(int index, int)
{
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, textureID);
}

void RenderTexture2DGLES30::AttachDepth(int)
{
    AttachTexture(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textureID);
    // Packed formats hold both parts in one image, so the same texture must be attached twice or
    // stencil tests would have no buffer. A depth-only format leaves the stencil attachment as it
    // was.
    if (IsPackedDepthStencilFormatGLES30(glFormat))
        AttachTexture(GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, textureID);
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(GfxDeviceGLES& device, int texture, GLenum format, int width,
                                                 int height)
    : RenderSurfaceGLES30(kRenderSurfaceTextureCube, format, width, height, 1)
{
    textureID = texture;
    GetOrCreateSurfaceGLTexture(texture);
    BindSurfaceTextureGLES(device, texture, kTexDimCUBE);
    // All six faces need the same size and format for the cube to be complete. The face enums are
    // consecutive, running from positive X to negative Z.
    for (int face = 0; face < 6; ++face)
        DefineTextureLevel0(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, width, height);
}

RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    DeleteSurfaceTexture(textureID);
}

void RenderTextureCubeGLES30::AttachColor(int index, int face)
{
    // Clamping keeps the target within the six face enums: face -1 attaches positive X and face 7
    // attaches negative Z.
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFace(face),
                  textureID);
}

void RenderTextureCubeGLES30::AttachDepth(int face)
{
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampCubeFace(face);
    AttachTexture(GL_DEPTH_ATTACHMENT, target, textureID);
    if (IsPackedDepthStencilFormatGLES30(glFormat))
        AttachTexture(GL_STENCIL_ATTACHMENT, target, textureID);
}

// Generates its own renderbuffer and leaves it bound. One sample takes the plain storage call,
// while two or more allocate multisampled storage, which has to be resolved before it can be read
// as a texture.
RenderBufferGLES30::RenderBufferGLES30(GLenum format, int width, int height, int samples)
    : RenderSurfaceGLES30(kRenderSurfaceRenderBuffer, format, width, height, samples), m_Name(0)
{
    GLDispatch& gl = GetGLDispatch();
    gl.GenRenderbuffers(1, &m_Name);
    gl.BindRenderbuffer(GL_RENDERBUFFER, m_Name);
    if (samples <= 1)
        gl.RenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    else
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

// Takes over an existing name without binding it or touching its storage. The destructor treats it
// like a name made by the other constructor.
RenderBufferGLES30::RenderBufferGLES30(GLuint name, GLenum format, int width, int height, int samples)
    : RenderSurfaceGLES30(kRenderSurfaceRenderBuffer, format, width, height, samples), m_Name(name)
{
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    if (m_Name != 0)
        GetGLDispatch().DeleteRenderbuffers(1, &m_Name);
}

void RenderBufferGLES30::AttachColor(int index, int)
{
    AttachRenderbuffer(GL_COLOR_ATTACHMENT0 + index, m_Name);
}

void RenderBufferGLES30::AttachDepth(int)
{
    AttachRenderbuffer(GL_DEPTH_ATTACHMENT, m_Name);
    if (IsPackedDepthStencilFormatGLES30(glFormat))
        AttachRenderbuffer(GL_STENCIL_ATTACHMENT, m_Name);
}

// GL has no cube renderbuffers, so a cube is built from six separate 2D ones that this object
// owns. Each has the full size and sample count, which makes the memory cost six times that of one
// surface.
RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum format, int width, int height, int samples)
    : RenderSurfaceGLES30(kRenderSurfaceRenderBufferCube, format, width, height, samples)
{
    for (int face = 0; face < 6; ++face)
        m_Faces[face] = new RenderBufferGLES30(format, width, height, samples);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (int face = 0; face < 6; ++face)
        delete m_Faces[face];
}

void RenderBufferCubeGLES30::AttachColor(int index, int face)
{
    // A face can be null when its allocation failed, and nothing is attached then.
    if (RenderBufferGLES30* buffer = m_Faces[ClampCubeFace(face)])
        buffer->AttachColor(index, 0);
}

void RenderBufferCubeGLES30::AttachDepth(int face)
{
    if (RenderBufferGLES30* buffer = m_Faces[ClampCubeFace(face)])
        buffer->AttachDepth(0);
}

// Stands for an attachment without storage. It owns no GL object and has format 0, but keeps the
// size so that callers can still read it.
DummyRenderSurfaceGLES30::DummyRenderSurfaceGLES30(int width, int height)
    : RenderSurfaceGLES30(kRenderSurfaceDummy, 0, width, height, 1)
{
}

// Codes outside 0 to 19 fall back to GL_RGBA8, while the depth codes give 0. Code 25 is therefore
// usable as a colour format and code 1 is not.
GLenum ColorSurfaceFormatGLES30(int format)
{
    if (format < 0 || format >= kRTFormatCount)
        return GL_RGBA8;
    return kColorFormatsGLES30[format];
}

// Used for shadow comparison, where only depth is sampled. These formats carry no stencil, so a
// surface made with them attaches to the depth point alone.
GLenum DepthTextureFormatGLES30(int depthFormat)
{
    if (depthFormat == kDepthFormat16)
        return GL_DEPTH_COMPONENT16;
    if (depthFormat == kDepthFormat24)
        return GL_DEPTH_COMPONENT24;
    return 0;
}

// Every code except 0 gets packed 24-bit depth with 8-bit stencil, so a request for 16 bits also
// comes with stencil.
GLenum DepthBufferFormatGLES30(int depthFormat)
{
    if (depthFormat == kDepthFormatNone)
        return GL_STENCIL_INDEX8;
    return GL_DEPTH24_STENCIL8;
}

// Searches the pairing table from the start and sets both outputs to 0 when the format is not
// listed. The search is linear, which is cheap enough as it runs only when storage is defined.
void GetTextureFormatAndTypeGLES30(GLenum internalFormat, GLenum& format, GLenum& type)
{
    for (const InternalFormatPairing& pairing : kFormatPairings)
    {
        if (pairing.internalFormat == internalFormat)
        {
            format = pairing.format;
            type = pairing.type;
            return;
        }
    }
    format = 0;
    type = 0;
}

bool IsPackedDepthStencilFormatGLES30(GLenum internalFormat)
{
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}

// Unlike the ES 2.0 version, this tells (8,8,8,0) from (8,8,8,8) and returns 0 for unlisted depths
// such as (10,10,10,2), so callers can tell that no match was found.
GLenum GetDefaultFramebufferColorFormatGLES30()
{
    const FramebufferColorBits bits = QueryFramebufferColorBits();
    if (bits.red == 4 && bits.green == 4 && bits.blue == 4 && bits.alpha == 4)
        return GL_RGBA4;
    if (bits.red == 5 && bits.green == 5 && bits.blue == 5 && bits.alpha == 1)
        return GL_RGB5_A1;
    if (bits.red == 5 && bits.green == 6 && bits.blue == 5 && bits.alpha == 0)
        return GL_RGB565;
    if (bits.red == 8 && bits.green == 8 && bits.blue == 8 && bits.alpha == 0)
        return GL_RGB8;
    if (bits.red == 8 && bits.green == 8 && bits.blue == 8 && bits.alpha == 8)
        return GL_RGBA8;
    return 0;
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(int textureID, int width, int height,
                                                              int samples, int /*depth*/, int dimension,
                                                              int format, uint32_t createFlags)
{
    if (createFlags & kSurfaceNoColorStorage)
        return new DummyRenderSurfaceGLES30(width, height);
    // The sRGB flag overrides the format code completely: even format 2 becomes GL_SRGB8_ALPHA8.
    const GLenum internalFormat =
        (createFlags & kSurfaceSRGB) ? GL_SRGB8_ALPHA8 : ColorSurfaceFormatGLES30(format);
    // ES 3.0 has no multisampled textures, so a request for 4 samples gets a renderbuffer even
    // when a texture id is given. That surface keeps texture id 0.
    if (textureID != 0 && samples < 2)
        return NewTextureSurface(*this, textureID, dimension, internalFormat, width, height);
    return NewRenderbufferSurface(dimension, internalFormat, width, height, samples);
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(int textureID, int width, int height,
                                                              int samples, int dimension, int depthFormat,
                                                              uint32_t createFlags)
{
    // The same flag that drops colour storage also drops depth here, so a target made with it can
    // have placeholders for both halves.
    if (depthFormat == kDepthFormatNone || (createFlags & kSurfaceNoColorStorage))
        return new DummyRenderSurfaceGLES30(width, height);
    const bool shadowCompare = (createFlags & kSurfaceShadowCompare) != 0;
    // The choice decides whether stencil exists. Code 2 gives GL_DEPTH_COMPONENT24 with the
    // comparison flag and GL_DEPTH24_STENCIL8 without it.
    const GLenum internalFormat =
        shadowCompare ? DepthTextureFormatGLES30(depthFormat) : DepthBufferFormatGLES30(depthFormat);
    if (textureID == 0 || samples >= 2)
        return NewRenderbufferSurface(dimension, internalFormat, width, height, samples);

    RenderSurfaceGLES30* surface =
        NewTextureSurface(*this, textureID, dimension, internalFormat, width, height);
    // The surface is null for an unsupported dimension or after a failed allocation, and then no
    // texture of ours is bound to set up. Renderbuffers returned earlier, as they have no sampling
    // parameters.
    if (surface && shadowCompare)
    {
        // The texture is still bound on unit 0 from its construction.
        const GLenum target = dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        GLDispatch& gl = GetGLDispatch();
        gl.TexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl.TexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return surface;
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    if (!handle)
        return;
    RenderSurfaceGLES30* surface = ToRenderSurfaceGLES30(handle);
    // Framebuffers that refer to this surface must go while the pointer is still valid, and before
    // the delete below can free the GL object attached to them.
    ReleaseFramebuffersOfSurfaceGLES30(*this, surface);
    delete surface;
    handle = nullptr;
}

RenderSurfaceBase* CreateBackBufferColorSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                      GLuint renderbuffer, int width, int height,
                                                      bool is32Bit, int samples, bool isBackBuffer)
{
    return WrapBackBuffer(existing, texture, renderbuffer, is32Bit ? GL_RGBA8 : GL_RGB565, width, height,
                          samples, isBackBuffer);
}

// The bit depth is ignored and the buffer is recorded as packed depth-stencil. AttachDepth
// therefore also attaches it to the stencil point.
RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES30(RenderSurfaceBase* existing, GLuint texture,
                                                      GLuint renderbuffer, int width, int height,
                                                      bool /*is24Bit*/, int samples, bool isBackBuffer)
{
    return WrapBackBuffer(existing, texture, renderbuffer, GL_DEPTH24_STENCIL8, width, height, samples,
                          isBackBuffer);
}

void DeleteBackBufferSurfaceGLES30(RenderSurfaceBase* surface)
{
    // The cast is needed because the base type has no virtual destructor. It also selects the
    // class's own operator delete, matching the allocation.
    delete ToRenderSurfaceGLES30(surface);
}
