/*
 * Holds the parts of render surface handling that the ES 2 and ES 3 devices share. Texture ids are
 * turned into GL names through the global TextureIdMap, which the functions here read and fill.
 * Creating and deleting back buffer surfaces is passed on to the ES 2 or ES 3 functions according
 * to the API level, so a surface must be handled with the same kind of level throughout its life.
 */
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

#include <limits>

#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES20.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES30.h"

void InitRenderSurfaceBase(RenderSurfaceBase& surface)
{
    surface.textureID = 0;
    surface.width = 0;
    surface.height = 0;
    // One sample means no multisampling; ClampSurfaceSamples likewise never returns less than 1.
    surface.samples = 1;
    surface.flags = 0;
    surface.colorSurface = false;
    surface.backBuffer = false;
    surface.shouldDiscard = false;
    surface.shouldClear = false;
}

GLuint GetGLTextureNameForID(int textureID)
{
    // Unlike GetOrCreateSurfaceGLTexture, this lookup does not initialize the map; before that has
    // happened each id gives 0.
    const TextureIdMap& map = TextureIdMap::GetGlobal();
    if (!map.IsInitialized())
        return 0;
    return map.QueryNativeTexture(textureID);
}

GLuint GetOrCreateSurfaceGLTexture(int textureID)
{
    TextureIdMap& map = TextureIdMap::GetGlobal();
    map.Initialize();
    GLuint name = map.QueryNativeTexture(textureID);
    if (name != 0)
        return name;
    // Reached only when the id has no name yet. The new name is entered in the map at once, so the
    // next call with this id finds it and does not generate another.
    GetGLDispatch().GenTextures(1, &name);
    map.Insert(textureID, name);
    return name;
}

void BindSurfaceTextureGLES(GfxDeviceGLES& device, int textureID, int dimension)
{
    // The request goes through the device first, also for id 0, where nothing more is done because
    // no storage call needs a texture.
    device.SetTexture(kShaderFragment, 0, 0, textureID, dimension, std::numeric_limits<float>::infinity());
    if (textureID == 0)
        return;

    // The storage call that follows works on whatever unit 0 holds: when the device's mirror does
    // not show the texture there, bind it here and tell the mirror.
    DeviceStateGLES& state = device.GetDeviceState();
    const GLuint name = GetGLTextureNameForID(textureID);
    if (state.activeTextureUnit == 0 && state.textures[0].glName == name)
        return;
    GLDispatch& gl = GetGLDispatch();
    // The unit must be selected before the bind, since glBindTexture works on the active unit.
    if (state.activeTextureUnit != 0)
    {
        gl.ActiveTexture(GL_TEXTURE0);
        state.activeTextureUnit = 0;
    }
    gl.BindTexture(dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
    state.textures[0].glName = name;
    state.textures[0].dimension = dimension;
    // The count is only ever raised here, so higher units already in use stay counted.
    if (state.textureUnitsInUse < 1)
        state.textureUnitsInUse = 1;
}

// Puts a GL texture made elsewhere behind an engine texture id. An existing surface keeps its id:
// with id 12 and texture 7, 12 is entered for 7 and returned. Without an id a new one is
// allocated; if there is no device either, the result is 0 and the map is not touched.
int EnterBackBufferTextureGLES(const RenderSurfaceBase* existing, GLuint texture)
{
    int textureID = existing ? existing->textureID : 0;
    if (textureID == 0)
    {
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            textureID = device->AllocateTextureId();
    }
    if (textureID != 0)
    {
        TextureIdMap& map = TextureIdMap::GetGlobal();
        map.Initialize();
        map.Insert(textureID, texture);
    }
    return textureID;
}

int ClampSurfaceSamples(int samples)
{
    // A reported maximum of 0 or 1 counts as 1. With a maximum of 4, a request for 8 gives 4, 3
    // stays 3 and 0 gives 1.
    const int maxSamples = gGraphicsCaps.maxSamples > 1 ? gGraphicsCaps.maxSamples : 1;
    if (samples < 1)
        return 1;
    return samples < maxSamples ? samples : maxSamples;
}

FramebufferColorBits QueryFramebufferColorBits()
{
    GLDispatch& gl = GetGLDispatch();
    // Starts at zero because a GL query that fails leaves its output unchanged. The values
    // describe the framebuffer bound at the time of the call.
    FramebufferColorBits bits = {0, 0, 0, 0};
    gl.GetIntegerv(GL_RED_BITS, &bits.red);
    gl.GetIntegerv(GL_GREEN_BITS, &bits.green);
    gl.GetIntegerv(GL_BLUE_BITS, &bits.blue);
    gl.GetIntegerv(GL_ALPHA_BITS, &bits.alpha);
    return bits;
}

namespace
{
bool UsesGLES20Surfaces(int apiLevel)
{
    // Every level other than 1 and 2 takes the ES 3 path.
    return apiLevel == 1 || apiLevel == 2;
}
} // namespace

RenderSurfaceBase* CreateBackBufferColorSurface(int apiLevel, RenderSurfaceBase* existing, GLuint texture,
                                                GLuint renderbuffer, int width, int height, bool is32Bit,
                                                int samples, bool isBackBuffer)
{
    // The cast is unchecked, so an existing surface must come from the ES 2 path; a null pointer
    // stays null through it.
    if (UsesGLES20Surfaces(apiLevel))
        return CreateBackBufferColorSurfaceGLES20(static_cast<RenderSurfaceGLES20*>(existing), texture,
                                                  renderbuffer, width, height, is32Bit, samples,
                                                  isBackBuffer);
    return CreateBackBufferColorSurfaceGLES30(existing, texture, renderbuffer, width, height, is32Bit,
                                              samples, isBackBuffer);
}

RenderSurfaceBase* CreateBackBufferDepthSurface(int apiLevel, RenderSurfaceBase* existing, GLuint texture,
                                                GLuint renderbuffer, int width, int height, bool is24Bit,
                                                int samples, bool isBackBuffer)
{
    if (UsesGLES20Surfaces(apiLevel))
        return CreateBackBufferDepthSurfaceGLES20(static_cast<RenderSurfaceGLES20*>(existing), texture,
                                                  renderbuffer, width, height, is24Bit, samples,
                                                  isBackBuffer);
    return CreateBackBufferDepthSurfaceGLES30(existing, texture, renderbuffer, width, height, is24Bit,
                                              samples, isBackBuffer);
}

void DeleteBackBufferSurface(int apiLevel, RenderSurfaceBase* surface)
{
    // The level must lead to the same path that created the surface, because the cast here is
    // unchecked as well.
    if (UsesGLES20Surfaces(apiLevel))
        DeleteBackBufferSurfaceGLES20(static_cast<RenderSurfaceGLES20*>(surface));
    else
        DeleteBackBufferSurfaceGLES30(surface);
}
