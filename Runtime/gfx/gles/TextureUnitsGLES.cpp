/*
 * Binds engine textures to GL units, sets their sampling parameters and texture transforms, and
 * keeps the viewport and scissor rectangles. Calls go through the mirror in m_State, which lets
 * repeated binds and unit switches be skipped, so a record must match what GL really holds.
 * Texture ids become GL names through the global TextureIdMap; DeleteTexture has to clean up both
 * the map and the unit records. SetTextureTransform and SetTexture also maintain two bit masks,
 * from which the texture generation queries answer without walking the units.
 */
#include "Runtime/gfx/gles/TextureUnitsGLES.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/FramebufferGLES20.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"

namespace
{
// Infinity fails the isfinite test in SetTexture, so passing it binds a texture without touching
// the bias recorded for the unit.
const float kMipBiasUnchanged = std::numeric_limits<float>::infinity();

// Indexed by filter mode 0 to 2. Bilinear still picks the nearest mip level; trilinear alone
// blends between two levels.
const GLenum kMipmapMinFilter[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_LINEAR};

bool IsValidUnit(int unit, const char* operation)
{
    // The limit is the size of the record array, not the GPU's unit count, so a unit that passes
    // can index m_State.textures.
    if (unit >= 0 && unit < kMaxTextureUnitsGLES)
        return true;
    LogMessage(
        FormatString("%s: texture unit %d is out of range (0..%d)", operation, unit, kMaxTextureUnitsGLES - 1)
            .c_str(),
        0, __FILE__, __LINE__, 1);
    return false;
}

void UpdateUnitMasks(DeviceStateGLES& state, int unit)
{
    // Mirrors the two flags of one record into its bit of the masks. It has to run after each
    // change of those flags, or the AnyTexGen queries go stale.
    const uint32_t bit = 1u << unit;
    const TextureUnitStateGLES& record = state.textures[unit];
    if (record.usesPosition)
        state.texGenPositionMask |= bit;
    else
        state.texGenPositionMask &= ~bit;
    if (record.usesNormal)
        state.texGenNormalMask |= bit;
    else
        state.texGenNormalMask &= ~bit;
}
} // namespace

GLenum GetGLTextureTarget(int apiLevel, int dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
        return GL_TEXTURE_2D;
    case kTexDim3D:
        return apiLevel >= 3 ? GL_TEXTURE_3D : 0;
    case kTexDimCUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}

GLuint GetOrCreateGLTexture(int textureID)
{
    return GetOrCreateSurfaceGLTexture(textureID);
}

void GfxDeviceGLES::DeleteTexture(int textureID)
{
    // Comes before the early return, so an id without a GL name loses its notice too.
    ForgetTextureFormatNotice(textureID);
    TextureIdMap& map = TextureIdMap::GetGlobal();
    const GLuint name = map.QueryNativeTexture(textureID);
    if (name == 0)
        return;
    // Full uploads account for a texture under its id.
    UnregisterExternalAllocation(reinterpret_cast<const void*>(static_cast<uintptr_t>(textureID)));
    GLDispatch& gl = GetGLDispatch();
    gl.DeleteTextures(1, &name);
    if (GetAPILevelGLES() >= 3 && gGraphicsCaps.isEmulator)
    {
        // The emulator's driver wants one fresh name taken after each delete.
        GLuint spare = 0;
        gl.GenTextures(1, &spare);
    }
    // GL hands the name out again: a unit that still records it would skip the next bind.
    for (TextureUnitStateGLES& unit : m_State.textures)
    {
        if (unit.glName == name)
            unit.glName = 0xFFFFFFFFu;
    }
    // Erased last: the steps above still need the name that was read from the map.
    map.Erase(textureID);
}

void GfxDeviceGLES::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    // ES 2.0 binds its targets lazily; binding them applies the recorded rectangle.
    if (GetAPILevelGLES() >= 3 || IsCurrentRenderTargetBoundGLES20())
        GetGLDispatch().Viewport(x, y, width, height);
}

void GfxDeviceGLES::GetViewport(int outRect[4]) const
{
    for (int i = 0; i < 4; ++i)
        outRect[i] = m_State.viewport[i];
}

void GfxDeviceGLES::SetScissorRect(int x, int y, int width, int height)
{
    GLDispatch& gl = GetGLDispatch();
    // Testing against 1 also covers the unknown value -1, so the first call after an invalidation
    // reaches GL.
    if (m_State.scissorEnabled != 1)
    {
        gl.Enable(GL_SCISSOR_TEST);
        m_State.scissorEnabled = 1;
    }
    m_State.scissor[0] = x;
    m_State.scissor[1] = y;
    m_State.scissor[2] = width;
    m_State.scissor[3] = height;
    if (GetAPILevelGLES() >= 3 || IsCurrentRenderTargetBoundGLES20())
        gl.Scissor(x, y, width, height);
}

void GfxDeviceGLES::DisableScissor()
{
    // After invalidation the flag is -1, so the first call always reaches GL.
    if (m_State.scissorEnabled == 0)
        return;
    GetGLDispatch().Disable(GL_SCISSOR_TEST);
    m_State.scissorEnabled = 0;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled == 1;
}

void GfxDeviceGLES::GetScissorRect(int outRect[4]) const
{
    for (int i = 0; i < 4; ++i)
        outRect[i] = m_State.scissor[i];
}

void GfxDeviceGLES::SetActiveTextureUnitGLES(int unit)
{
    if (unit == m_State.activeTextureUnit)
        return;
    GetGLDispatch().ActiveTexture(GL_TEXTURE0 + unit);
    m_State.activeTextureUnit = unit;
}

void GfxDeviceGLES::SetTexture(int, int unit, int, int textureID, int dimension, float mipBias)
{
    if (!IsValidUnit(unit, "SetTexture"))
        return;
    const GLuint name = TextureIdMap::GetGlobal().QueryNativeTexture(textureID);
    TextureUnitStateGLES& record = m_State.textures[unit];
    const bool es3 = GetAPILevelGLES() >= 3;
    if (es3)
    {
        // A texture without a GL name is ignored on ES 3.0: the unit keeps its earlier texture,
        // and nothing is unbound.
        if (dimension == kTexDim1D || name == 0)
            return;
        // Stored ahead of the skip below, so a new bias is recorded even when the texture is
        // already bound.
        if (std::isfinite(mipBias))
            record.mipBias = mipBias;
        // A matching name counts only for a unit in use. With 2 units in use, unit 3 is bound
        // again whatever its record says. This exit also leaves the active unit as it was.
        if (unit < m_State.textureUnitsInUse && record.glName == name)
            return;
        // A dimension without a target binds nothing, so the record keeps what the unit holds:
        // uploads trust it and would otherwise land in the texture really bound there.
        const GLenum target = GetGLTextureTarget(3, dimension);
        if (target == 0)
            return;
        SetActiveTextureUnitGLES(unit);
        GetGLDispatch().BindTexture(target, name);
    }
    else
    {
        // Selected before the skip test, unlike on ES 3.0, so the unit is active here even when no
        // bind is needed.
        SetActiveTextureUnitGLES(unit);
        if (unit < m_State.textureUnitsInUse && record.glName == name)
            return;
        // 3D textures do not exist here; name 0 unbinds like any other name. Other dimensions
        // bind nothing and leave the record alone.
        const GLenum target = GetGLTextureTarget(2, dimension);
        if (target == 0)
            return;
        GetGLDispatch().BindTexture(target, name);
    }

    // The count only grows here: unit 3 with 2 in use makes it 4. ApplyTextureCombiners is what
    // lowers it.
    m_State.textureUnitsInUse = std::max(m_State.textureUnitsInUse, unit + 1);
    record.glName = name;
    record.dimension = dimension;
    // -1 marks a mode not yet set; 0 is a mode that uses neither position nor normal.
    if (record.texGen == -1)
        record.texGen = 0;
    UpdateUnitMasks(m_State, unit);
}

void GfxDeviceGLES::SetTextureParams(int textureID, int dimension, int filter, int wrap, int anisoLevel,
                                     bool hasMipMap)
{
    // The id needs a GL name first, since SetTexture binds nothing useful for an id that has none.
    GetOrCreateGLTexture(textureID);
    SetTexture(kShaderFragment, 0, 0, textureID, dimension, kMipBiasUnchanged);
    // On ES 3.0 a texture already on unit 0 is not bound again, and the unit is not selected.
    SetActiveTextureUnitGLES(0);

    const int apiLevel = GetAPILevelGLES();
    const GLenum target = GetGLTextureTarget(apiLevel, dimension);
    if (target == 0)
    {
        // The texture could not be bound; parameters would land on whatever unit 0 holds.
        LogMessage(
            FormatString("SetTextureParams: texture dimension %d cannot be sampled here", dimension).c_str(),
            0, __FILE__, __LINE__, 1);
    }
    else
    {
        GLDispatch& gl = GetGLDispatch();
        if (gGraphicsCaps.hasAnisoFilter)
        {
            // GL rejects anisotropy below 1.
            const int level = std::max(1, std::min(anisoLevel, gGraphicsCaps.maxAnisoLevel));
            gl.TexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
        }
        // Wrap value 1 clamps; every other value repeats.
        const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        gl.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        gl.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);

        int mode = std::max(0, std::min(filter, static_cast<int>(kTexFilterTrilinear)));
        // Trilinear filtering of a texture without mipmaps would sample levels that do not exist.
        if (mode == kTexFilterTrilinear && !hasMipMap)
            mode = kTexFilterBilinear;
        const GLint magFilter = mode == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
        // Without mipmaps the minifying filter must not name mip levels, so it equals the
        // magnifying one: trilinear without mipmaps becomes GL_LINEAR for both.
        const GLint minFilter = hasMipMap ? static_cast<GLint>(kMipmapMinFilter[mode]) : magFilter;
        gl.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
        gl.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    }

    // On ES 2.0 unit 0 is left with name 0 on the 2D target and in its record, so the next texture
    // set there is really bound.
    if (apiLevel < 3)
        SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, kMipBiasUnchanged);
}

void GfxDeviceGLES::SetTextureTransform(int unit, int dimension, int texGenMode, bool identity,
                                        const float matrix[16])
{
    if (!IsValidUnit(unit, "SetTextureTransform"))
        return;
    TextureUnitStateGLES& record = m_State.textures[unit];
    record.texGen = texGenMode;
    record.usesPosition = texGenMode == 2 || texGenMode == 3;
    record.usesNormal = texGenMode == 1 || texGenMode == 4 || texGenMode == 5;

    if (identity || !matrix)
    {
        // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix.
        for (int i = 0; i < 16; ++i)
            record.textureMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    else
    {
        for (int i = 0; i < 16; ++i)
            record.textureMatrix[i] = matrix[i];
    }
    record.identity = identity ? 1 : 0;
    // The matrix is stored by columns, so elements 3, 7, 11 and 15 form the bottom row. A row of
    // (0, 0, 1, 0) sets the flag, but only for a 2D texture.
    const float* m = record.textureMatrix;
    // A bottom row other than (0, 0, 0, 1) makes the lookup divide by q.
    record.projected = (dimension == kTexDim2D && !identity &&
                        (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f))
                           ? 1
                           : 0;
    UpdateUnitMasks(m_State, unit);
}

bool GfxDeviceGLES::TexGenUsesPosition(int unit) const
{
    // Texture generation belongs to fixed-function drawing, so an active program turns the answer
    // to false while the record keeps its flags.
    if (unit < 0 || unit >= m_State.textureUnitsInUse || m_State.activeProgram)
        return false;
    return m_State.textures[unit].usesPosition != 0;
}

bool GfxDeviceGLES::TexGenUsesNormal(int unit) const
{
    if (unit < 0 || unit >= m_State.textureUnitsInUse || m_State.activeProgram)
        return false;
    return m_State.textures[unit].usesNormal != 0;
}

bool GfxDeviceGLES::AnyTexGenUsesPosition() const
{
    // The masks are not cleared when a program becomes active, hence the second test.
    return m_State.texGenPositionMask != 0 && !m_State.activeProgram;
}

bool GfxDeviceGLES::AnyTexGenUsesNormal() const
{
    return m_State.texGenNormalMask != 0 && !m_State.activeProgram;
}

NativeTexturePtr GfxDeviceGLES::GetNativeTexturePointer(int textureID)
{
    const TextureIdMap::Entry* entry = TextureIdMap::GetGlobal().Find(textureID);
    if (!entry)
        return nullptr;
    // The pointer carries the GL name as a number and must not be dereferenced. An id missing from
    // the map gives null, and so does an entry whose name is 0.
    return reinterpret_cast<NativeTexturePtr>(static_cast<uintptr_t>(entry->value));
}
