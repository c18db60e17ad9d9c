/*
 * Creates, describes and destroys the colour and depth surfaces of the ES 2.0 device, each a plain
 * record that refers to a texture, a renderbuffer or nothing. The device methods first translate
 * an engine format code into GL enums, using the capability record, then fill a record and define
 * its storage. Surfaces with a texture id get texture storage, and 2D surfaces without one get a
 * renderbuffer. Display buffers take a separate path that only records names the display already
 * made. That difference carries through to destruction, where device surfaces lose their GL
 * objects and display records are merely freed.
 */
#include "Runtime/gfx/gles/RenderSurfaceGLES20.h"

#include <limits>
#include <new>

#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"

namespace
{
// Pixel format and type by render-texture format; 0 where ES 2.0 has no storage. A type of 1
// stands for the capability record's half-float type.
const GLenum kHalfFloatPlaceholder = 1;
// Indexed directly by render-texture format code, so the row order must follow
// RenderTextureFormat. It ends at code 16, and the integer formats 17 to 19 fall outside it and
// are rejected by the range test in GetColorSurfaceFormatGLES20.
const GLenum kColorFormatsGLES20[][2] = {
    {GL_RGBA, GL_UNSIGNED_BYTE},          // 0
    {0, 0},                               // 1 depth
    {GL_RGBA, kHalfFloatPlaceholder},     // 2
    {0, 0},                               // 3 shadow map
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5},    // 4
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}, // 5
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}, // 6
    {0, 0},                               // 7
    {0, 0},                               // 8
    {0, 0},                               // 9
    {0, 0},                               // 10
    {GL_RGBA, GL_FLOAT},                  // 11
    {GL_RG_EXT, GL_FLOAT},                // 12
    {GL_RG_EXT, kHalfFloatPlaceholder},   // 13
    {GL_RED_EXT, GL_FLOAT},               // 14
    {GL_RED_EXT, kHalfFloatPlaceholder},  // 15
    {GL_RED_EXT, GL_UNSIGNED_BYTE},       // 16
};
// Comes to 17, one less than the first code without a row, so adding a row widens the accepted
// range by itself.
const int kColorFormatCountGLES20 = sizeof(kColorFormatsGLES20) / sizeof(kColorFormatsGLES20[0]);

// Gives a record in a known empty state, or null when memory runs out. The renderbuffer name must
// start at 0, because DestroyRenderSurface takes any other value as a name to delete.
RenderSurfaceGLES20* NewSurfaceRecord()
{
    RenderSurfaceGLES20* surface = new (std::nothrow) RenderSurfaceGLES20();
    if (!surface)
        return nullptr;
    InitRenderSurfaceBase(*surface);
    surface->renderbuffer = 0;
    surface->format = 0;
    surface->dimension = kTexDim2D;
    surface->stencil = false;
    return surface;
}

// Renderbuffer storage for the surface, multisampled when asked for and possible.
void CreateRenderbufferStorageGLES20(RenderSurfaceGLES20& surface, GLenum internalFormat)
{
    // The new name stays bound to GL_RENDERBUFFER, which both storage calls below act on.
    GLDispatch& gl = GetGLDispatch();
    gl.GenRenderbuffers(1, &surface.renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    // Format 0 means there is no matching renderbuffer format. The surface then keeps a generated
    // name without storage.
    if (internalFormat == 0)
        return;
    // The multisample call is an extension in ES 2.0, so the function table and its entry are both
    // tested before use. With 4 samples and no such entry, plain single-sample storage is made
    // instead.
    if (surface.samples >= 2 && gGraphicsCaps.hasMultiSample && gGlesExtFuncs &&
        gGlesExtFuncs->RenderbufferStorageMultisample)
        gGlesExtFuncs->RenderbufferStorageMultisample(GL_RENDERBUFFER, surface.samples, internalFormat,
                                                      surface.width, surface.height);
    else
        gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, surface.width, surface.height);
}

GLenum TextureTargetOfDimension(int dimension)
{
    return dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// The record of a render-texture surface, with the texture's GL name made when it has a texture.
RenderSurfaceGLES20* NewTargetSurfaceRecord(int textureID, int width, int height, int samples,
                                            uint32_t createFlags, int format, bool colorSurface)
{
    RenderSurfaceGLES20* surface = NewSurfaceRecord();
    if (!surface)
        return nullptr;
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    // The record keeps the clamped count, not the requested one: a request for 8 where the maximum
    // is 4 is stored as 4, and a request for 0 as 1.
    surface->samples = ClampSurfaceSamples(samples);
    surface->flags = createFlags;
    surface->format = format;
    surface->colorSurface = colorSurface;
    // Only the GL name is made here. The callers define the storage afterwards, once they have
    // bound the texture.
    if (textureID != 0)
        GetOrCreateSurfaceGLTexture(textureID);
    return surface;
}

// Fills a record for a buffer the display owns, reusing the existing record so that pointers to it
// stay valid. The texture id must be worked out before this call, since the base reset below wipes
// the id held in the existing record. Format and colorSurface are left to the two callers.
RenderSurfaceGLES20* InitBackBufferRecord(RenderSurfaceGLES20* existing, int textureID, GLuint renderbuffer,
                                          int width, int height, int samples, bool isBackBuffer)
{
    RenderSurfaceGLES20* surface = existing ? existing : NewSurfaceRecord();
    if (!surface)
        return nullptr;
    InitRenderSurfaceBase(*surface);
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->samples = ClampSurfaceSamples(samples);
    surface->renderbuffer = renderbuffer;
    surface->dimension = kTexDim2D;
    surface->stencil = false;
    surface->backBuffer = isBackBuffer;
    return surface;
}
} // namespace

// Both outputs are 0 whenever this returns false. The sRGB flag changes only format 0; for
// example, format 4 with kSurfaceSRGB still gives GL_RGB with GL_UNSIGNED_SHORT_5_6_5.
bool GetColorSurfaceFormatGLES20(int format, uint32_t createFlags, GLenum& pixelFormat, GLenum& type)
{
    pixelFormat = 0;
    type = 0;
    if (format < 0 || format >= kColorFormatCountGLES20 || kColorFormatsGLES20[format][0] == 0)
        return false;
    if (format == kRTFormatRGBA32 && (createFlags & kSurfaceSRGB))
    {
        pixelFormat = GL_SRGB_ALPHA_EXT;
        type = GL_UNSIGNED_BYTE;
        return true;
    }
    pixelFormat = kColorFormatsGLES20[format][0];
    type = kColorFormatsGLES20[format][1];
    // Half-float is an extension type in ES 2.0 with a token of its own, so the real value is read
    // from the capability record at run time rather than stored in the table.
    if (type == kHalfFloatPlaceholder)
        type = gGraphicsCaps.halfFloatType;
    return true;
}

// Picks the best depth the GPU offers and steps down when something is missing. Code 2 gives
// packed depth-stencil, then plain 24-bit, then 16-bit. The 16-bit result is the nonlinear variant
// where supported. Code 0 gives format 0, meaning no storage.
GLenum GetDepthRenderbufferFormatGLES20(int depthFormat, bool& stencil)
{
    stencil = false;
    const GLenum depth16 =
        gGraphicsCaps.hasDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
    if (depthFormat == kDepthFormat24)
    {
        if (gGraphicsCaps.hasStencil)
        {
            stencil = true;
            return GL_DEPTH24_STENCIL8_OES;
        }
        if (gGraphicsCaps.hasDepth24)
            return GL_DEPTH_COMPONENT24_OES;
    }
    if (depthFormat == kDepthFormatNone)
        return 0;
    return depth16;
}

// Follows the same order of preference as the renderbuffer version, so code 2 on a GPU with
// neither stencil nor 24-bit depth ends as GL_UNSIGNED_SHORT. The nonlinear 16-bit variant is not
// considered for textures.
void GetDepthTextureFormatGLES20(int depthFormat, GLenum& pixelFormat, GLenum& type, bool& stencil)
{
    stencil = false;
    pixelFormat = 0;
    type = 0;
    if (depthFormat == kDepthFormat24)
    {
        if (gGraphicsCaps.hasStencil)
        {
            stencil = true;
            pixelFormat = GL_DEPTH_STENCIL_OES;
            type = GL_UNSIGNED_INT_24_8_OES;
            return;
        }
        if (gGraphicsCaps.hasDepth24)
        {
            pixelFormat = GL_DEPTH_COMPONENT;
            type = GL_UNSIGNED_INT;
            return;
        }
    }
    if (depthFormat == kDepthFormatNone)
        return;
    pixelFormat = GL_DEPTH_COMPONENT;
    type = GL_UNSIGNED_SHORT;
}

// Code 0 is both the answer for 8-bit RGBA and the fallback for unlisted depths: (8,8,8,8) and
// (8,8,8,0) both give kRTFormatRGBA32.
int GetDefaultFramebufferColorFormatGLES20()
{
    const FramebufferColorBits bits = QueryFramebufferColorBits();
    if (bits.red == 4 && bits.green == 4 && bits.blue == 4 && bits.alpha == 4)
        return kRTFormatRGBA4444;
    if (bits.red == 5 && bits.green == 6 && bits.blue == 5 && bits.alpha == 0)
        return kRTFormatRGB565;
    if (bits.red == 5 && bits.green == 5 && bits.blue == 5 && bits.alpha == 1)
        return kRTFormatRGBA5551;
    return kRTFormatRGBA32;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(int textureID, int width, int height,
                                                              int samples, int /*depth*/, int dimension,
                                                              int format, uint32_t createFlags)
{
    // The range tests must come before the array lookup, since format is used as its index.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kGraphicsCapsRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return nullptr;

    GLenum pixelFormat = 0, type = 0;
    const bool hasStorageFormat = GetColorSurfaceFormatGLES20(format, createFlags, pixelFormat, type);
    // A texture without a storage format would stay incomplete and draw nothing.
    if (!IsDepthRTFormat(format) && textureID != 0 && !hasStorageFormat)
        return nullptr;

    RenderSurfaceGLES20* surface =
        NewTargetSurfaceRecord(textureID, width, height, samples, createFlags, format, true);
    if (!surface)
        return nullptr;
    surface->dimension = dimension;

    // The colour half of a depth render texture has no storage of its own.
    if (IsDepthRTFormat(format))
        return surface;

    GLDispatch& gl = GetGLDispatch();
    BindSurfaceTextureGLES(*this, textureID, dimension);
    if (dimension == kTexDimCUBE)
    {
        if (textureID != 0)
        {
            for (int face = 0; face < 6; ++face)
                gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, pixelFormat, width, height, 0,
                              pixelFormat, type, nullptr);
        }
    }
    else if (dimension == kTexDim2D)
    {
        if (textureID != 0)
        {
            // The default minification filter expects a full mip chain, so a texture with only
            // level 0 would be incomplete without this. Clamping is likewise needed because core
            // ES 2.0 does not allow repeat wrapping on sizes that are not powers of two.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.TexImage2D(GL_TEXTURE_2D, 0, pixelFormat, width, height, 0, pixelFormat, type, nullptr);
        }
        else
        {
            // Renderbuffers need a sized format, unlike the unsized ones used for textures. Only
            // formats 0 and 4 have one here; the others pass 0 and get a name without storage.
            GLenum storage = 0;
            if (format == kRTFormatRGBA32)
                storage = GL_RGBA8_OES;
            else if (format == kRTFormatRGB565)
                storage = GL_RGB565;
            CreateRenderbufferStorageGLES20(*surface, storage);
            return surface;
        }
    }

    // Works on the texture still bound from above, so no other bind may come between. It fills the
    // chain once at creation, which makes the lower levels exist before anything is drawn.
    if ((createFlags & kSurfaceCreateMipmaps) && textureID != 0)
        gl.GenerateMipmap(TextureTargetOfDimension(dimension));
    return surface;
}

// Uses a 2D texture when the id has a GL name and a renderbuffer otherwise. The dimension argument
// is ignored, so the record keeps kTexDim2D from NewSurfaceRecord.
RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(int textureID, int width, int height,
                                                              int samples, int /*dimension*/, int depthFormat,
                                                              uint32_t createFlags)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;

    RenderSurfaceGLES20* surface =
        NewTargetSurfaceRecord(textureID, width, height, samples, createFlags, depthFormat, false);
    if (!surface)
        return nullptr;

    // Code 0 asks for no depth at all: nothing to allocate, whatever else was asked.
    if (depthFormat == kDepthFormatNone)
        return surface;

    // Texture and renderbuffer formats are looked up separately because each has its own enums,
    // and each reports its own stencil flag. The branch taken decides which flag goes into the
    // record.
    bool renderbufferStencil = false;
    const GLenum renderbufferFormat = GetDepthRenderbufferFormatGLES20(depthFormat, renderbufferStencil);
    GLenum pixelFormat = 0, type = 0;
    bool textureStencil = false;
    GetDepthTextureFormatGLES20(depthFormat, pixelFormat, type, textureStencil);

    GLDispatch& gl = GetGLDispatch();
    if (textureID != 0 && GetGLTextureNameForID(textureID) != 0)
    {
        surface->stencil = textureStencil;
        BindSurfaceTextureGLES(*this, textureID, kTexDim2D);
        gl.TexImage2D(GL_TEXTURE_2D, 0, pixelFormat, width, height, 0, pixelFormat, type, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes sampling return the result of a comparison instead of the depth. With GL_LEQUAL, a
        // reference of 0.4 against a stored 0.5 passes and 0.6 fails.
        if (createFlags & kSurfaceShadowCompare)
        {
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, std::numeric_limits<float>::infinity());
        return surface;
    }

    surface->stencil = renderbufferStencil;
    CreateRenderbufferStorageGLES20(*surface, renderbufferFormat);
    return surface;
}

// Display buffers are neither freed nor is their handle cleared; for them only the state reset at
// the end runs. For other surfaces the handle becomes null, so a second call with it returns at
// once.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    if (!handle)
        return;
    // The base type has no virtual destructor, so the record must be deleted through its real
    // type.
    RenderSurfaceGLES20* surface = static_cast<RenderSurfaceGLES20*>(handle);
    if (!surface->backBuffer)
    {
        if (surface->textureID != 0)
            DeleteTexture(surface->textureID);
        // Render targets that refer to this surface are released while the record still exists,
        // because they are found by its pointer.
        ReleaseRenderTargetsOfSurfaceGLES20(surface);
        if (surface->renderbuffer != 0)
            GetGLDispatch().DeleteRenderbuffers(1, &surface->renderbuffer);
        delete surface;
        handle = nullptr;
    }
    InvalidateState();
}

RenderSurfaceGLES20* CreateBackBufferColorSurfaceGLES20(RenderSurfaceGLES20* existing, GLuint texture,
                                                        GLuint renderbuffer, int width, int height,
                                                        bool is32Bit, int samples, bool isBackBuffer)
{
    // Must run before InitBackBufferRecord, which resets the texture id that this call reads from
    // the existing record.
    const int textureID = EnterBackBufferTextureGLES(existing, texture);
    RenderSurfaceGLES20* surface =
        InitBackBufferRecord(existing, textureID, renderbuffer, width, height, samples, isBackBuffer);
    if (!surface)
        return nullptr;
    surface->colorSurface = true;
    surface->format = is32Bit ? kRTFormatRGBA32 : kRTFormatRGB565;
    return surface;
}

RenderSurfaceGLES20* CreateBackBufferDepthSurfaceGLES20(RenderSurfaceGLES20* existing, GLuint texture,
                                                        GLuint renderbuffer, int width, int height,
                                                        bool is24Bit, int samples, bool isBackBuffer)
{
    const int textureID = EnterBackBufferTextureGLES(existing, texture);
    RenderSurfaceGLES20* surface =
        InitBackBufferRecord(existing, textureID, renderbuffer, width, height, samples, isBackBuffer);
    if (!surface)
        return nullptr;
    surface->colorSurface = false;
    surface->format = is24Bit ? kDepthFormat24 : kDepthFormat16;
    // The display's 24-bit depth comes packed with stencil wherever the GPU has it.
    surface->stencil = is24Bit && gGraphicsCaps.hasStencil;
    return surface;
}

// Frees the record alone. The renderbuffer and texture names it held are left to the display,
// which made them.
void DeleteBackBufferSurfaceGLES20(RenderSurfaceGLES20* surface)
{
    delete surface;
}
