// Bodies of VeltoEngine.Texture, Texture2D, Cubemap, Texture3D, SparseTexture and RenderTexture.
// Pixel bodies of the 2D and cube textures refuse unreadable textures with an exception. Sizes a
// script passes are checked before a managed array is sized from them. A body raises before it
// creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstring>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/RenderTexture.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/Texture3D.h"
#include "Runtime/textures/TextureAtlas.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/DisplayBindings.h"
#include "bindings/TextureBindings.h"

namespace
{
// One flag for the whole process, not per texture. It starts out allowing reads, is changed
// through SetScreenReadAllowed, and is consulted by the ReadPixels body on each call.
bool s_ScreenReadAllowed = true;

// The %s is filled with the texture's name by CheckReadableOrRaise, so a rewording must keep
// exactly one string placeholder.
const char kNotReadable[] =
    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
    "You can make the texture readable in the Texture Import Settings.";

// Element class of the float colour arrays. The bodies fill those arrays through a ColorRGBAf
// pointer, so the managed struct must have the same layout as ColorRGBAf.
MonoClass* ColorClass()
{
    return GetCommonScriptingHandles().color;
}

// Raises for a texture whose pixels scripts may not touch.
void CheckReadableOrRaise(const Texture2D& texture)
{
    // Takes a Texture2D, yet serves cubemaps too, since ReadableCubemap passes its Cubemap to this
    // same check.
    if (!texture.IsReadable())
        RaiseVeltoException(kNotReadable, texture.GetName());
}

// Front door for the 2D pixel bodies. An object without a live native texture raises first, then
// an unreadable one, so the caller gets a reference whose pixels it may use.
Texture2D& ReadableTexture2D(MonoObject* self)
{
    Texture2D& texture = *ToNativeOrThrow<Texture2D>(self);
    CheckReadableOrRaise(texture);
    return texture;
}

// Side length of a mip level: it halves per level, rounds down, and stops at 1. A side of 5 gives
// 2 at level 1, and a side of 4 at level 3 shifts to 0 and is raised to 1.
int LevelSize(int size, int mipLevel)
{
    // The shift is defined for levels 0 to 31 only. Callers pass the level through ValidMipLevel
    // or an equal range test before they get here.
    const int shifted = size >> mipLevel;
    return shifted < 1 ? 1 : shifted;
}

bool ValidMipLevel(const Texture& texture, int mipLevel)
{
    // The bound of 32 is separate from the mip count: it keeps the shift in LevelSize within the
    // width of an int whatever count the texture reports.
    return mipLevel >= 0 && mipLevel < texture.CountMipmaps() && mipLevel < 32;
}

// A block a script asks for, checked before an array is sized from it: no negative side, and no
// more pixels than the mip level holds (64-bit product, so nothing wraps).
bool CheckPixelBlock(const Texture& texture, int width, int height, int mipLevel)
{
    // The level has to be tested before the size calculation below, which shifts by it.
    if (!ValidMipLevel(texture, mipLevel))
    {
        ReportTextureError("Invalid mip level", &texture);
        return false;
    }
    // Negative sides need their own test because two of them multiply to a positive area: -4 by -4
    // is 16 and would pass the comparison below. Zero is accepted and leads to an empty array.
    if (width < 0 || height < 0)
    {
        ReportTextureError("Width and height must be positive", &texture);
        return false;
    }
    // A 256 by 128 texture at level 2 is 64 by 32, so 2048 pixels is the most a script may ask
    // for. In 32 bits a request of 65536 by 65536 would wrap to 0 and pass. The test covers the
    // area alone; the block's position is not a parameter here.
    const int64_t levelPixels = int64_t(LevelSize(texture.GetDataWidth(), mipLevel)) *
                                int64_t(LevelSize(texture.GetDataHeight(), mipLevel));
    if (int64_t(width) * int64_t(height) > levelPixels)
    {
        ReportTextureError("Texture rectangle is out of bounds", &texture);
        return false;
    }
    return true;
}

// Gives a typed pointer to the first element of a managed array, or null when there are no
// elements, since index 0 doesn't exist then. T must match the array's element type, because
// sizeof(T) is used as the stride and nothing here compares the two.
template <class T> T* ArrayData(MonoArray* array)
{
    return ScriptingArrayLength(array) > 0
               ? static_cast<T*>(ScriptingArrayElementAddress(array, 0, sizeof(T)))
               : nullptr;
}

MonoArray* BytesToScriptArray(const DynamicArray<uint8_t>& bytes)
{
    // An empty buffer still yields an array, of length zero. The copy is skipped in that case
    // because there is no element 0 whose address could be taken.
    MonoArray* result = NewScriptingArray(mono_get_byte_class(), int(bytes.Size()));
    if (bytes.Size() > 0)
        std::memcpy(ScriptingArrayElementAddress(result, 0, 1), bytes.Data(), bytes.Size());
    return result;
}

// Runs the class's initialisation on a new object of the class; the wrapper is bound on
// success. On failure the object is gone and false is returned, for the caller to raise. Before
// graphics start there is nothing to make a texture on: that raises here, before any object exists.
template <class T, class Init>
bool CreateBoundTexture(MonoObject* wrapper, int classID, Init init, bool loadBeforeDelete)
{
    // Raised ahead of the object's creation, so there is nothing to delete. Callers therefore see
    // false only for a failed creation or a failed initialisation.
    if (!GfxDeviceExists())
        RaiseVeltoException("Failed to create %s: there is no graphics device yet.",
                            Object::GetClassNameByID(classID));
    T* texture = static_cast<T*>(Object::CreateByClassID(classID));
    if (texture == nullptr)
        return false;
    // Reset comes before init, so the values that init sets are not overwritten by defaults
    // afterwards.
    texture->Reset();
    if (!init(*texture))
    {
        // Some classes need the load step even when they are about to be thrown away. Of the
        // callers here, just the sparse texture asks for it.
        if (loadBeforeDelete)
            texture->OnLoaded(kLoadModeCreatedFromCode);
        // The wrapper has not been bound yet, so deleting the texture leaves no script object
        // pointing at freed memory.
        DeleteObject(texture);
        return false;
    }
    // Binding waits until init has succeeded and comes before OnLoaded, so the script object is
    // already attached when the load step runs.
    BindScriptingWrapper(wrapper, texture);
    texture->OnLoaded(kLoadModeCreatedFromCode);
    return true;
}

// ---- Texture

Texture& TextureOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Texture>(self);
}
int Texture_get_masterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}
void Texture_set_masterTextureLimit(int limit)
{
    Texture::SetMasterTextureLimit(limit, true);
}
int Texture_get_anisotropicFiltering()
{
    return Texture::GetAnisotropicFiltering();
}
void Texture_set_anisotropicFiltering(int mode)
{
    Texture::SetAnisotropicFiltering(mode);
}
void Texture_SetGlobalAnisotropicFilteringLimits(int forcedMin, int globalMax)
{
    Texture::SetGlobalAnisotropicFilteringLimits(forcedMin, globalMax);
}
int Texture_Internal_GetWidth(MonoObject* texture)
{
    return TextureOrThrow(texture).GetDataWidth();
}
int Texture_Internal_GetHeight(MonoObject* texture)
{
    return TextureOrThrow(texture).GetDataHeight();
}
int Texture_get_filterMode(MonoObject* self)
{
    return TextureOrThrow(self).GetFilterMode();
}
void Texture_set_filterMode(MonoObject* self, int mode)
{
    TextureOrThrow(self).SetFilterMode(mode);
}
int Texture_get_anisoLevel(MonoObject* self)
{
    return TextureOrThrow(self).GetAnisoLevel();
}
void Texture_set_anisoLevel(MonoObject* self, int level)
{
    TextureOrThrow(self).SetAnisoLevel(level);
}
int Texture_get_wrapMode(MonoObject* self)
{
    return TextureOrThrow(self).GetWrapMode();
}
void Texture_set_wrapMode(MonoObject* self, int mode)
{
    TextureOrThrow(self).SetWrapMode(mode);
}
float Texture_get_mipMapBias(MonoObject* self)
{
    return TextureOrThrow(self).GetMipMapBias();
}
void Texture_set_mipMapBias(MonoObject* self, float bias)
{
    TextureOrThrow(self).SetMipMapBias(bias);
}
void Texture_Internal_GetTexelSize(MonoObject* texture, Vector2f* output)
{
    // The texture is resolved before the output is written, so on a raise the caller's vector is
    // left as it was.
    const Texture& native = TextureOrThrow(texture);
    *output = Vector2f(native.GetTexelSizeX(), native.GetTexelSizeY());
}
intptr_t Texture_GetNativeTexturePtr(MonoObject* self)
{
    return TextureOrThrow(self).GetNativeTexturePtr();
}
int Texture_GetNativeTextureID(MonoObject* self)
{
    return TextureOrThrow(self).GetNativeTextureID();
}

// ---- Texture2D

void Texture2D_Internal_Create(MonoObject* self, int width, int height, int format, MonoBoolean mipmap,
                               MonoBoolean linear, intptr_t nativeTexture)
{
    // The lambda holds the steps particular to Texture2D and runs inside the helper before this
    // call returns, which is why capturing the parameters by reference is fine. The 1 is the image
    // count, where a cubemap passes 6.
    const bool created = CreateBoundTexture<Texture2D>(
        self, kClassIDTexture2D,
        [&](Texture2D& texture)
        {
            if (!texture.InitTexture(width, height, format, mipmap != 0 ? kTextureCreateMipMap : 0, 1,
                                     nativeTexture))
                return false;
            // The flag is turned round: linear gives colour space 0 and non-linear gives 1. It is
            // set only once InitTexture has succeeded.
            texture.SetColorSpace(linear != 0 ? 0 : 1);
            return true;
        },
        false);
    // The helper has already deleted the failed texture by now, so the raise leaves nothing
    // behind. The wrapper stays unbound.
    if (!created)
        RaiseVeltoException("Failed to create texture because of invalid parameters.");
}
int Texture2D_get_mipmapCount(MonoObject* self)
{
    return ToNativeOrThrow<Texture2D>(self)->GetMipmapCount();
}
void Texture2D_UpdateExternalTexture(MonoObject* self, intptr_t nativeTexture)
{
    Texture2D& texture = *ToNativeOrThrow<Texture2D>(self);
    // The texture keeps its own ID and only the native object registered under that ID changes, so
    // script references and materials that use the texture need no update.
    GetGfxDevice().RegisterNativeTexture(int(texture.GetTextureID()),
                                         reinterpret_cast<NativeTexturePtr>(nativeTexture));
}
int Texture2D_get_format(MonoObject* self)
{
    return ToNativeOrThrow<Texture2D>(self)->GetTextureFormat();
}
MonoObject* Texture2D_get_whiteTexture()
{
    return GetScriptingWrapper(Texture2D::GetWhiteTexture());
}
MonoObject* Texture2D_get_blackTexture()
{
    return GetScriptingWrapper(Texture2D::GetBlackTexture());
}
void Texture2D_INTERNAL_CALL_SetPixel(MonoObject* self, int x, int y, const ColorRGBAf* color)
{
    ReadableTexture2D(self).SetPixel(0, x, y, *color);
}
ColorRGBAf Texture2D_GetPixel(MonoObject* self, int x, int y)
{
    return ReadableTexture2D(self).GetPixel(0, x, y);
}
ColorRGBAf Texture2D_GetPixelBilinear(MonoObject* self, float u, float v)
{
    return ReadableTexture2D(self).GetPixelBilinear(0, u, v);
}
void Texture2D_SetPixels(MonoObject* self, int x, int y, int width, int height, MonoArray* colors,
                         int mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    // The array length travels with the pointer so that the native side can compare it with the
    // requested block. No block check is made first, as in GetPixels, because nothing is allocated
    // from width and height here. An empty array arrives as length 0 with a null pointer.
    texture.SetPixels(x, y, width, height, ScriptingArrayLength(colors), ArrayData<ColorRGBAf>(colors),
                      mipLevel, 0);
}
void Texture2D_SetPixels32(MonoObject* self, MonoArray* colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int mipCount = texture.GetMipmapCount();
    // A bad level is logged and the call returns with the texture unchanged. It doesn't raise,
    // unlike an unreadable texture one step earlier.
    if (mipLevel < 0 || mipLevel >= mipCount)
    {
        VELTO_LOG_ERROR(
            FormatString("SetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str());
        return;
    }
    texture.SetPixels32(mipLevel, ArrayData<ColorRGBAByte>(colors), ScriptingArrayLength(colors));
}
MonoBoolean Texture2D_LoadImage(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = *ToNativeOrThrow<Texture2D>(self);
    // The present format decides whether the loaded image is compressed again, so it is read
    // before the loader is given the texture. A texture in DXT1, DXT3 or DXT5 asks for
    // compression, and other formats don't.
    const int format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadImageIntoTexture(texture, ArrayData<uint8_t>(data), size_t(ScriptingArrayLength(data)),
                                compress, false)
               ? 1
               : 0;
}
void Texture2D_LoadRawTextureData(MonoObject* self, MonoArray* data)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int needed = texture.GetCompleteImageSize();
    // Both the length and the destination are checked before the copy. Longer input is accepted
    // and its tail ignored: if 1024 bytes are needed and 1500 are given, the first 1024 are
    // copied.
    if (ScriptingArrayLength(data) < needed || texture.GetRawImageData() == nullptr)
        RaiseVeltoException("LoadRawTextureData: not enough data provided (will result in overread).");
    // With nothing needed the array may be empty, and taking the address of its element 0 would be
    // out of range.
    if (needed > 0)
        std::memcpy(texture.GetRawImageData(), ScriptingArrayElementAddress(data, 0, 1), size_t(needed));
}
MonoArray* Texture2D_GetPixels(MonoObject* self, int x, int y, int width, int height, int mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    // A rejected block is reported as a texture error and returns an empty array, not null, so
    // script can read the length without a null test.
    if (!CheckPixelBlock(texture, width, height, mipLevel))
        return NewScriptingArray(ColorClass(), 0);
    // The check above has bounded this product by the pixel count of the mip level, so a script
    // can't make it allocate more than the texture could fill.
    MonoArray* colors = NewScriptingArray(ColorClass(), width * height);
    texture.GetPixels(x, y, width, height, mipLevel, ArrayData<ColorRGBAf>(colors), 0);
    return colors;
}
MonoArray* Texture2D_GetPixels32(MonoObject* self, int mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    const int mipCount = texture.GetMipmapCount();
    // Here a bad level returns null, where GetPixels returns an empty array. Script code may
    // depend on either result, so keep the two apart.
    if (mipLevel < 0 || mipLevel >= mipCount)
    {
        VELTO_LOG_ERROR(
            FormatString("GetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str());
        return nullptr;
    }
    // The complete level is read, so the count comes from the texture and not from the script. A
    // 64 by 16 texture at level 5 is 2 by 1, since 16 shifted by 5 is 0 and is raised to 1, which
    // makes 2 pixels.
    const int count =
        LevelSize(texture.GetDataWidth(), mipLevel) * LevelSize(texture.GetDataHeight(), mipLevel);
    MonoArray* colors = NewScriptingArray(GetCommonScriptingHandles().color32, count);
    // No length is passed along, so the array must already have room for the full level.
    texture.GetPixels32(mipLevel, ArrayData<ColorRGBAByte>(colors));
    return colors;
}
void Texture2D_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    ReadableTexture2D(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
MonoBoolean Texture2D_Resize(MonoObject* self, int width, int height, int format, MonoBoolean hasMipMap)
{
    return ToNativeOrThrow<Texture2D>(self)->Resize(width, height, format, hasMipMap != 0) ? 1 : 0;
}
MonoBoolean Texture2D_Internal_ResizeWH(MonoObject* self, int width, int height)
{
    Texture2D& texture = ReadableTexture2D(self);
    // Changes the size alone by handing back the texture's present format and mipmap setting. The
    // other Resize body takes both from the script.
    return texture.Resize(width, height, texture.GetTextureFormat(), texture.HasMipMap()) ? 1 : 0;
}
void Texture2D_INTERNAL_CALL_Compress(MonoObject* self, MonoBoolean highQuality)
{
    ToNativeOrThrow<Texture2D>(self)->Compress(highQuality != 0);
}
MonoArray* Texture2D_PackTextures(MonoObject* self, MonoArray* textures, int padding, int maximumAtlasSize,
                                  MonoBoolean makeNoLongerReadable)
{
    Texture2D& atlas = *ToNativeOrThrow<Texture2D>(self);
    const int count = ScriptingArrayLength(textures);
    DynamicArray<Texture2D*> list;
    // Slots start as null and keep the script's order, so the rectangle at index i belongs to the
    // texture at index i.
    list.ResizeFill(uint32_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture =
            ScriptingObjectToObjectOf<Texture2D>(GetScriptingArrayObjectElement(textures, i));
        // An unreadable source is logged and dropped, not raised on: the list already owns memory,
        // and a raise at this point would break the rule at the top of the file. The slot stays as
        // null, so the later rectangles don't move up.
        if (texture != nullptr && !texture->IsReadable())
        {
            VELTO_LOG_ERROR("Texture atlas needs textures to have Readable flag set!");
            texture = nullptr;
        }
        list[i] = texture;
    }
    MonoArray* rects = NewScriptingArray(GetCommonScriptingHandles().rect, count);
    // The packer writes the rectangles straight into the managed array, whose element type must
    // match Rectf. If it fails, the array is discarded and script gets null.
    const bool packed = PackTextures(atlas, maximumAtlasSize, count, list.Data(), ArrayData<Rectf>(rects),
                                     padding, true, makeNoLongerReadable != 0);
    return packed ? rects : nullptr;
}
void Texture2D_INTERNAL_CALL_ReadPixels(MonoObject* self, const Rectf* source, int destX, int destY,
                                        MonoBoolean recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2D(self);
    // Tested after the readability check, so an unreadable texture gives its own exception first.
    // Nothing has been read from the screen when this one is raised.
    if (!s_ScreenReadAllowed)
        RaiseSecurityException(
            "Reading from the screen is not allowed when you have used a downloaded texture "
            "without proper crossdomain.xml authorization");
    // The rectangle's floats are cut toward zero, so an x of 10.9 reads from column 10. The
    // device's projection setting is passed along with the block.
    texture.ReadPixels(0, int(source->x), int(source->y), int(source->width), int(source->height), destX,
                       destY, GetGfxDevice().GetInvertProjection(), recalculateMipMaps != 0);
}
MonoArray* Texture2D_EncodeToPNG(MonoObject* self)
{
    Texture2D& texture = ReadableTexture2D(self);
    // Created after the checks that can raise, because the buffer has a destructor. An encoder
    // that reports failure gives script null and not an empty array.
    DynamicArray<uint8_t> bytes;
    return texture.EncodeToPNG(bytes) ? BytesToScriptArray(bytes) : nullptr;
}
MonoArray* Texture2D_EncodeToJPG(MonoObject* self, int quality)
{
    Texture2D& texture = ReadableTexture2D(self);
    // Out-of-range quality is pulled to the nearer end without an error: -5 becomes 0 and 150
    // becomes 100.
    const int clamped = quality < 0 ? 0 : quality > 100 ? 100 : quality;
    DynamicArray<uint8_t> bytes;
    return texture.EncodeToJPG(bytes, clamped) ? BytesToScriptArray(bytes) : nullptr;
}

// ---- Cubemap

Cubemap& ReadableCubemap(MonoObject* self)
{
    // Same two steps as ReadableTexture2D, but resolved as a Cubemap, so the face-based overloads
    // are the ones called.
    Cubemap& cubemap = *ToNativeOrThrow<Cubemap>(self);
    CheckReadableOrRaise(cubemap);
    return cubemap;
}
void Cubemap_INTERNAL_CALL_SetPixel(MonoObject* self, int face, int x, int y, const ColorRGBAf* color)
{
    ReadableCubemap(self).SetPixel(face, x, y, *color);
}
ColorRGBAf Cubemap_GetPixel(MonoObject* self, int face, int x, int y)
{
    return ReadableCubemap(self).GetPixel(face, x, y);
}
MonoArray* Cubemap_GetPixels(MonoObject* self, int face, int mipLevel)
{
    Cubemap& cubemap = ReadableCubemap(self);
    if (!ValidMipLevel(cubemap, mipLevel))
    {
        ReportTextureError("Invalid mip level", &cubemap);
        return NewScriptingArray(ColorClass(), 0);
    }
    // Faces are square, so the width serves for both sides. A 128 cubemap at level 3 has 16 by 16
    // faces, and the array below gets 256 colours.
    const int size = LevelSize(cubemap.GetDataWidth(), mipLevel);
    MonoArray* colors = NewScriptingArray(ColorClass(), size * size);
    cubemap.GetPixels(0, 0, size, size, mipLevel, ArrayData<ColorRGBAf>(colors), face);
    return colors;
}
void Cubemap_SetPixels(MonoObject* self, MonoArray* colors, int face, int mipLevel)
{
    Cubemap& cubemap = ReadableCubemap(self);
    // For an invalid level the size falls back to 1, which keeps LevelSize from shifting by it.
    // The level itself is passed on unchanged for SetPixels to deal with.
    const int size = ValidMipLevel(cubemap, mipLevel) ? LevelSize(cubemap.GetDataWidth(), mipLevel) : 1;
    cubemap.SetPixels(0, 0, size, size, ScriptingArrayLength(colors), ArrayData<ColorRGBAf>(colors), mipLevel,
                      face);
}
void Cubemap_Apply(MonoObject* self, MonoBoolean updateMipmaps, MonoBoolean makeNoLongerReadable)
{
    Cubemap& cubemap = ReadableCubemap(self);
    // The readability check above has to come first, because this step clears the very flag it
    // tests. Afterwards the cubemap's pixel bodies raise, a second Apply included.
    if (makeNoLongerReadable != 0)
    {
        cubemap.SetIsReadable(false);
        cubemap.SetIsUnreloadable(true);
    }
    // Both flags are already set when the upload runs. A script that has filled the smaller levels
    // itself through SetPixels passes false here to take the second path.
    if (updateMipmaps != 0)
        cubemap.UpdateImageData();
    else
        cubemap.UpdateImageDataDontTouchMipmap();
}
int Cubemap_get_format(MonoObject* self)
{
    return ToNativeOrThrow<Cubemap>(self)->GetTextureFormat();
}
void Cubemap_Internal_Create(MonoObject* self, int size, int format, MonoBoolean mipmap)
{
    // One size is used for both sides, 6 is the image count, one per face, and the last 0 means no
    // existing native texture is supplied.
    const bool created = CreateBoundTexture<Cubemap>(
        self, kClassIDCubemap,
        [&](Cubemap& cubemap)
        { return cubemap.InitTexture(size, size, format, mipmap != 0 ? kTextureCreateMipMap : 0, 6, 0); },
        false);
    if (!created)
        RaiseVeltoException("Failed to create texture because of invalid parameters.");
}
void Cubemap_SmoothEdges(MonoObject* self, int width)
{
    ToNativeOrThrow<Cubemap>(self)->SmoothEdges(width);
}

// ---- Texture3D

Texture3D& Texture3DOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Texture3D>(self);
}
int Texture3D_get_depth(MonoObject* self)
{
    return Texture3DOrThrow(self).GetDepth();
}
MonoArray* Texture3D_GetPixels(MonoObject* self, int mipLevel)
{
    Texture3D& texture = Texture3DOrThrow(self);
    // Volume textures have no readability check in this body, only the level test. As with
    // cubemaps, a bad level is reported and gives an empty array.
    if (!ValidMipLevel(texture, mipLevel))
    {
        ReportTextureError("Invalid mip level", &texture);
        return NewScriptingArray(ColorClass(), 0);
    }
    // Each side is at most 1024, so the product fits.
    const int count = LevelSize(texture.GetDataWidth(), mipLevel) *
                      LevelSize(texture.GetDataHeight(), mipLevel) * LevelSize(texture.GetDepth(), mipLevel);
    // Depth shrinks with the level like the other two sides: 32 by 32 by 8 at level 4 is 2 by 2 by
    // 1, since 8 shifted by 4 is 0 and is raised to 1, so 4 colours.
    MonoArray* colors = NewScriptingArray(ColorClass(), count);
    texture.GetPixels(ArrayData<ColorRGBAf>(colors), mipLevel);
    return colors;
}
void Texture3D_SetPixels(MonoObject* self, MonoArray* colors, int mipLevel)
{
    Texture3DOrThrow(self).SetPixels(ScriptingArrayLength(colors), ArrayData<ColorRGBAf>(colors), mipLevel);
}
void Texture3D_Apply(MonoObject* self, MonoBoolean updateMipmaps)
{
    Texture3DOrThrow(self).Apply(updateMipmaps != 0);
}
int Texture3D_get_format(MonoObject* self)
{
    return Texture3DOrThrow(self).GetFormat();
}
void Texture3D_Internal_Create(MonoObject* self, int width, int height, int depth, int format,
                               MonoBoolean mipmap)
{
    const bool created = CreateBoundTexture<Texture3D>(
        self, kClassIDTexture3D,
        [&](Texture3D& texture) { return texture.InitTexture(width, height, depth, format, mipmap != 0); },
        false);
    if (!created)
        RaiseVeltoException("Failed to create texture because of invalid parameters.");
}

// ---- SparseTexture

SparseTexture& SparseOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<SparseTexture>(self);
}
int SparseTexture_get_tileWidth(MonoObject* self)
{
    return SparseOrThrow(self).GetTileWidth();
}
int SparseTexture_get_tileHeight(MonoObject* self)
{
    return SparseOrThrow(self).GetTileHeight();
}
MonoBoolean SparseTexture_get_isCreated(MonoObject* self)
{
    return SparseOrThrow(self).IsCreated() ? 1 : 0;
}
void SparseTexture_Internal_Create(MonoObject* self, int width, int height, int format, int mipCount,
                                   MonoBoolean linear)
{
    // Passes true as the last argument, so a sparse texture whose Create fails still goes through
    // OnLoaded before it is deleted.
    const bool created = CreateBoundTexture<SparseTexture>(
        self, kClassIDSparseTexture,
        [&](SparseTexture& texture) { return texture.Create(width, height, format, mipCount, linear != 0); },
        true);
    if (!created)
        RaiseVeltoException("Failed to create sparse texture because of invalid parameters.");
}
void SparseTexture_UpdateTile(MonoObject* self, int tileX, int tileY, int mipLevel, MonoArray* data)
{
    // The length counts colours here, while UpdateTileRaw below takes a count of bytes.
    SparseOrThrow(self).UpdateTile(tileX, tileY, mipLevel, ArrayData<ColorRGBAByte>(data),
                                   ScriptingArrayLength(data));
}
void SparseTexture_UpdateTileRaw(MonoObject* self, int tileX, int tileY, int mipLevel, MonoArray* data)
{
    SparseOrThrow(self).UpdateTileRaw(tileX, tileY, mipLevel, ArrayData<uint8_t>(data),
                                      ScriptingArrayLength(data));
}
void SparseTexture_UnloadTile(MonoObject* self, int tileX, int tileY, int mipLevel)
{
    // Unloading is a raw update with no data: a null pointer and length 0. An empty array given to
    // SparseTexture_UpdateTileRaw produces the same call.
    SparseOrThrow(self).UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
}

// ---- RenderTexture

RenderTexture& RenderTextureOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<RenderTexture>(self);
}
void RenderTexture_Internal_CreateRenderTexture(MonoObject* self)
{
    // Doesn't use CreateBoundTexture: there is no size or format to initialise from yet, and no
    // graphics device is asked for. Script sets those through the properties, and the surfaces
    // come later with Create.
    RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateByClassID(kClassIDRenderTexture));
    if (texture == nullptr)
        return;
    texture->SetCreatedFromScript(true);
    texture->Reset();
    BindScriptingWrapper(self, texture);
    texture->OnLoaded(kLoadModeCreatedFromCode);
}
MonoObject* RenderTexture_GetTemporary(int width, int height, int depthBits, int format, int readWrite,
                                       int antiAliasing)
{
    // The texture comes from the shared pool and is marked as requested by script.
    // RenderTexture_ReleaseTemporary is the matching call that hands it back.
    RenderTexture* texture =
        GetTempBufferPool().GetTempBuffer(width, height, DepthFormatFromBits(depthBits), format,
                                          kTempBufferCreatedByScript, readWrite, antiAliasing);
    return GetScriptingWrapper(texture);
}
void RenderTexture_ReleaseTemporary(MonoObject* texture)
{
    GetTempBufferPool().ReleaseTempBuffer(ScriptingObjectToObjectOf<RenderTexture>(texture));
}
int RenderTexture_Internal_GetWidth(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetWidth();
}
void RenderTexture_Internal_SetWidth(MonoObject* self, int width)
{
    RenderTextureOrThrow(self).SetWidth(width);
}
int RenderTexture_Internal_GetHeight(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetHeight();
}
void RenderTexture_Internal_SetHeight(MonoObject* self, int height)
{
    RenderTextureOrThrow(self).SetHeight(height);
}
void RenderTexture_Internal_SetSRGBReadWrite(MonoObject* self, MonoBoolean sRGB)
{
    RenderTextureOrThrow(self).SetSRGBReadWrite(sRGB != 0);
}
int RenderTexture_get_depth(MonoObject* self)
{
    // Reverse of DepthFormatFromBits, indexed by depth format. The round trip is not exact:
    // setting 32 bits stores format 2, which reads back as 24, and setting 8 reads back as 16. A
    // format outside the table reads as 0.
    static const int kBits[] = {0, 16, 24};
    const int format = RenderTextureOrThrow(self).GetDepthFormat();
    return format >= 0 && format <= 2 ? kBits[format] : 0;
}
void RenderTexture_set_depth(MonoObject* self, int bits)
{
    RenderTextureOrThrow(self).SetDepthFormat(DepthFormatFromBits(bits));
}
MonoBoolean RenderTexture_get_isPowerOfTwo(MonoObject* self)
{
    const RenderTexture& texture = RenderTextureOrThrow(self);
    const uint32_t width = uint32_t(texture.GetWidth());
    const uint32_t height = uint32_t(texture.GetHeight());
    // A power of two shares no bits with the number just below it: 256 & 255 is 0, while 300 & 299
    // is 296. Both sides must pass, so 256 by 300 gives false.
    return (width & (width - 1)) == 0 && (height & (height - 1)) == 0 ? 1 : 0;
}
// The value is ignored because the getter works it out from the width and height. The setter still
// raises for a dead texture.
void RenderTexture_set_isPowerOfTwo(MonoObject* self, MonoBoolean)
{
    RenderTextureOrThrow(self);
}
MonoBoolean RenderTexture_get_sRGB(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetSRGBReadWrite() ? 1 : 0;
}
int RenderTexture_get_format(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetColorFormat();
}
void RenderTexture_set_format(MonoObject* self, int format)
{
    RenderTextureOrThrow(self).SetColorFormat(format);
}
MonoBoolean RenderTexture_get_useMipMap(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetMipMap() ? 1 : 0;
}
void RenderTexture_set_useMipMap(MonoObject* self, MonoBoolean value)
{
    RenderTextureOrThrow(self).SetMipMap(value != 0);
}
MonoBoolean RenderTexture_get_generateMips(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetGenerateMips() ? 1 : 0;
}
void RenderTexture_set_generateMips(MonoObject* self, MonoBoolean value)
{
    RenderTextureOrThrow(self).SetGenerateMips(value != 0);
}
MonoBoolean RenderTexture_get_isCubemap(MonoObject* self)
{
    // Cubemap and volume are two views of one dimension value, so at most one of them reads as
    // true.
    return RenderTextureOrThrow(self).GetDimension() == kTextureDimensionCube ? 1 : 0;
}
void RenderTexture_set_isCubemap(MonoObject* self, MonoBoolean value)
{
    // Clearing the flag always sets the plain 2D dimension, even on a texture that was a volume.
    // The same holds for isVolume on a cubemap, so the last setter called decides.
    RenderTextureOrThrow(self).SetDimension(value != 0 ? kTextureDimensionCube : kTextureDimension2D);
}
MonoBoolean RenderTexture_get_isVolume(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetDimension() == kTextureDimension3D ? 1 : 0;
}
void RenderTexture_set_isVolume(MonoObject* self, MonoBoolean value)
{
    RenderTextureOrThrow(self).SetDimension(value != 0 ? kTextureDimension3D : kTextureDimension2D);
}
int RenderTexture_get_volumeDepth(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetVolumeDepth();
}
void RenderTexture_set_volumeDepth(MonoObject* self, int depth)
{
    RenderTextureOrThrow(self).SetVolumeDepth(depth);
}
int RenderTexture_get_antiAliasing(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetAntiAliasing();
}
void RenderTexture_set_antiAliasing(MonoObject* self, int samples)
{
    RenderTextureOrThrow(self).SetAntiAliasing(samples);
}
MonoBoolean RenderTexture_get_enableRandomWrite(MonoObject* self)
{
    return RenderTextureOrThrow(self).GetEnableRandomWrite() ? 1 : 0;
}
void RenderTexture_set_enableRandomWrite(MonoObject* self, MonoBoolean value)
{
    RenderTextureOrThrow(self).SetEnableRandomWrite(value != 0);
}
MonoBoolean RenderTexture_INTERNAL_CALL_Create(MonoObject* self)
{
    return RenderTextureOrThrow(self).Create() ? 1 : 0;
}
void RenderTexture_INTERNAL_CALL_Release(MonoObject* self)
{
    RenderTextureOrThrow(self).Release();
}
MonoBoolean RenderTexture_INTERNAL_CALL_IsCreated(MonoObject* self)
{
    return RenderTextureOrThrow(self).IsCreated() ? 1 : 0;
}
void RenderTexture_INTERNAL_CALL_DiscardContents(MonoObject* self)
{
    // Discards colour and depth together, the same as calling the overload below with both flags
    // set.
    RenderTextureOrThrow(self).DiscardContents(true, true);
}
void RenderTexture_DiscardContents(MonoObject* self, MonoBoolean color, MonoBoolean depth)
{
    RenderTextureOrThrow(self).DiscardContents(color != 0, depth != 0);
}
void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(MonoObject* self)
{
    RenderTextureOrThrow(self).MarkRestoreExpected();
}
// Shared by the colour and depth buffer getters, which differ only in the flag that picks the
// surface.
void WriteBuffer(MonoObject* self, ScriptingRenderBuffer* out, bool color)
{
    // Resolved without raising: a reference that gives no texture produces an empty buffer
    // description.
    RenderTexture* texture = ScriptingObjectToObjectOf<RenderTexture>(self);
    // Both fields are cleared before the early return, so script never reads leftover values from
    // its struct.
    out->m_RenderTextureInstanceID = 0;
    out->m_BufferPtr = nullptr;
    if (texture == nullptr)
        return;
    out->m_RenderTextureInstanceID = texture->GetInstanceID();
    // The surface handles are read just below, so a texture that script has set up but not yet
    // created is created at this point. Reading a buffer can therefore allocate graphics memory.
    if (!texture->IsCreated())
        texture->Create();
    out->m_BufferPtr = color ? static_cast<void*>(texture->GetColorSurfaceHandle())
                             : static_cast<void*>(texture->GetDepthSurfaceHandle());
}
void RenderTexture_GetColorBuffer(MonoObject* self, ScriptingRenderBuffer* out)
{
    WriteBuffer(self, out, true);
}
void RenderTexture_GetDepthBuffer(MonoObject* self, ScriptingRenderBuffer* out)
{
    WriteBuffer(self, out, false);
}
void RenderTexture_SetGlobalShaderProperty(MonoObject* self, MonoString* name)
{
    // The texture is resolved on its own line so that a raise comes before the temporary string
    // exists. That string lives until the call below ends, so the name pointer must not be kept
    // beyond it.
    RenderTexture& texture = RenderTextureOrThrow(self);
    texture.SetGlobalShaderProperty(ScriptingStringToStdString(name).c_str());
}
MonoObject* RenderTexture_get_active()
{
    return GetScriptingWrapper(RenderTexture::GetActive());
}
void RenderTexture_set_active(MonoObject* texture)
{
    RenderTexture* native = ScriptingObjectToObjectOf<RenderTexture>(texture);
    // A null target is passed along and not raised on, so script can assign null to the active
    // texture.
    RenderTexture::SetActive(native, 0, -1, 0);
    // Runs after the switch and with the same target, so the sRGB write state belongs to the
    // texture that has just become active.
    ApplySRGBWriteForTarget(native);
}
MonoBoolean RenderTexture_get_enabled()
{
    return RenderTexture::IsEnabled() ? 1 : 0;
}
void RenderTexture_set_enabled(MonoBoolean enabled)
{
    RenderTexture::SetEnabled(enabled != 0);
}
// The OpenGL ES devices sample at texel centres: no half-texel offset.
void RenderTexture_Internal_GetTexelOffset(MonoObject* texture, Vector2f* output)
{
    // Called only so that a dead texture raises. The offset written below doesn't depend on the
    // texture.
    RenderTextureOrThrow(texture);
    *output = Vector2f(0.0F, 0.0F);
}
MonoBoolean RenderTexture_SupportsStencil(MonoObject* texture)
{
    return RenderTexture::SupportsStencil(ScriptingObjectToObjectOf<RenderTexture>(texture)) ? 1 : 0;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Texture)

int DepthFormatFromBits(int bits)
{
    // Zero or less means no depth buffer, 1 to 16 bits give format 1, and anything above gives
    // format 2, so 24 and 32 end up the same. The table in RenderTexture_get_depth must be kept in
    // step with these numbers.
    return bits <= 0 ? 0 : bits <= 16 ? 1 : 2;
}

// Lives outside the unnamed namespace, like its setter, so that other code can reach the flag,
// which is itself private to this file.
bool IsScreenReadAllowed()
{
    return s_ScreenReadAllowed;
}

void SetScreenReadAllowed(bool allowed)
{
    // Takes effect from the next ReadPixels call. Pixels already copied into a texture stay there.
    s_ScreenReadAllowed = allowed;
}
