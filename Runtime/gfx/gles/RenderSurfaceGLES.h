#pragma once
// Render surfaces: the device-side storage of one attachment of a render target. Callers only hold
// a RenderSurfaceBase pointer; the ES 2.0 device keeps plain records behind it
// (RenderSurfaceGLES20.h), the ES 3.0 device a small class tree (RenderSurfaceGLES30.h).
#include <cstdint>

#include "Host/gl/GLDispatch.h"
#include "Runtime/gfx/GfxDeviceTypes.h"

// Creation flags; the caller builds them from the render texture's settings. Bits 0x10 and 0x20
// are passed through and ignored by both back-ends.
enum SurfaceCreateFlags
{
    kSurfaceCreateMipmaps = 0x02,
    kSurfaceSRGB = 0x04,
    kSurfaceShadowCompare = 0x08,
    kSurfaceNoColorStorage = 0x40,
    // With kSurfaceCreateMipmaps: ES 2.0 regenerates the mip chain whenever rendering into the
    // surface ends.
    kSurfaceAutoResolveMips = 0x80,
};

// Render-texture format codes.
enum RenderTextureFormat
{
    kRTFormatRGBA32 = 0,
    kRTFormatDepth = 1,
    kRTFormatRGBAHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatRGBA4444 = 5,
    kRTFormatRGBA5551 = 6,
    kRTFormatDefault = 7,
    kRTFormatRGB10A2 = 8,
    kRTFormatDefaultHDR = 9,
    kRTFormatRGBA64 = 10,
    kRTFormatRGBAFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
    kRTFormatRGBAInt = 17,
    kRTFormatRGInt = 18,
    kRTFormatRInt = 19,
    kRTFormatCount = 20,
};

// Depth-format codes.
enum DepthBufferFormat
{
    kDepthFormatNone = 0,
    kDepthFormat16 = 1,
    kDepthFormat24 = 2, // with stencil where possible
};

// Formats 1 and 3 describe depth storage, not colour.
inline bool IsDepthRTFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

// What every surface starts with. No virtual operations: this is the pointer callers hold.
struct RenderSurfaceBase
{
    int32_t textureID; // engine texture id of the contents; 0 for renderbuffers and placeholders
    int32_t width;
    int32_t height;
    int32_t samples;    // at least 1, never above gGraphicsCaps.maxSamples
    uint32_t flags;     // SurfaceCreateFlags (ES 2.0 keeps them; ES 3.0 stores 0)
    bool colorSurface;  // colour (true) or depth (false)
    bool backBuffer;    // wraps the display's own buffer
    bool shouldDiscard; // ES 2.0: contents may be dropped when this target is left
    bool shouldClear;   // ES 2.0: contents are cleared when this target is next bound
};

// Zero size and texture, one sample, no flags, every flag false.
void InitRenderSurfaceBase(RenderSurfaceBase& surface);

// The GL texture name of an engine texture id through the texture-id map; 0 without an entry.
GLuint GetGLTextureNameForID(int textureID);
// The GL texture name of the id, made with glGenTextures and entered in the map when the id has
// none (or name 0).
GLuint GetOrCreateSurfaceGLTexture(int textureID);

class GfxDeviceGLES;
// Binds the texture of the id on unit 0 through the device, so that its GL mirror stays right,
// and makes sure the name really is bound there before storage is defined for it.
void BindSurfaceTextureGLES(GfxDeviceGLES& device, int textureID, int dimension);

// Faces below 0 give positive X, above 5 negative Z.
inline int ClampCubeFace(int face)
{
    return face < 0 ? 0 : face > 5 ? 5 : face;
}

// The engine texture id of a display buffer's texture, entered in the texture-id map: the id of
// the existing record when it has one, else a new id from the device (0 without a device).
int EnterBackBufferTextureGLES(const RenderSurfaceBase* existing, GLuint texture);

// Requested samples limited to 1..gGraphicsCaps.maxSamples.
int ClampSurfaceSamples(int samples);

// The red, green, blue and alpha bit depths of the bound framebuffer.
struct FramebufferColorBits
{
    int red, green, blue, alpha;
};
FramebufferColorBits QueryFramebufferColorBits();

// Shell entry points for the display's own buffers. The API level picks the back-end: 1 or 2 the
// ES 2.0 functions, anything else the ES 3.0 ones. texture is the GL texture name of the buffer or
// 0 when the display renders into the renderbuffer.
RenderSurfaceBase* CreateBackBufferColorSurface(int apiLevel, RenderSurfaceBase* existing, GLuint texture,
                                                GLuint renderbuffer, int width, int height, bool is32Bit,
                                                int samples, bool isBackBuffer);
RenderSurfaceBase* CreateBackBufferDepthSurface(int apiLevel, RenderSurfaceBase* existing, GLuint texture,
                                                GLuint renderbuffer, int width, int height, bool is24Bit,
                                                int samples, bool isBackBuffer);
// Frees a surface made by the two functions above.
void DeleteBackBufferSurface(int apiLevel, RenderSurfaceBase* surface);
