// Texture upload of the OpenGL ES devices: mip chains of 2D, cube and 3D textures and sub-image
// updates, with the per-level fallbacks for formats the GPU cannot sample (block formats decoded
// on the CPU into RGBA32, a few uncompressed formats converted to a neighbour).
//
// Every upload stops at the caller's data size: a level that would read past it is reported and
// neither it nor the levels after it go up. A block level the CPU decoders cannot decode goes up
// as opaque magenta, with one warning per texture (and on OpenGL ES 3 an error per level or
// sub-image), never black in silence nor as stale memory.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/ExternalAllocations.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/TextureIdMap.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES20.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/TextureUnitsGLES.h"
#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// Not finite on purpose: SetTexture then leaves the recorded mip bias alone, so binding a texture
// for an upload does not change how it is sampled.
const float kMipBiasUnchanged = std::numeric_limits<float>::infinity();

// Textures whose format notice was printed: once per texture, not at every update of it.
std::unordered_set<int>& NoticedTextures()
{
    // A local static is built at the first call, so it does not depend on the order in which
    // globals of other files are initialised.
    static std::unordered_set<int> s_Noticed;
    return s_Noticed;
}

bool FirstFormatNotice(int textureID)
{
    // insert reports true only for an id that was not in the set. The set does not store the
    // format, so a texture uploaded again in another format prints nothing new until
    // ForgetTextureFormatNotice drops its id.
    return NoticedTextures().insert(textureID).second;
}

// Textures warned about a format no CPU decoder reads: once per texture as well.
std::unordered_set<int>& UndecodableTextures()
{
    static std::unordered_set<int> s_Warned;
    return s_Warned;
}

void ReportUploadError(const std::string& message)
{
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, 1);
}

// ---- Format tables.

struct FormatGLES20
{
    GLenum format;     // internal format = pixel format; 0 none
    GLenum srgbFormat; // 0 none
    GLenum type;       // 0 for compressed rows
    // Read by ChoosePathGLES20 for uncompressed formats; a compressed format that the GPU lacks
    // goes to RGBA32 whatever stands here.
    int fallback;      // 0: fall back to RGBA32
};

// The row number is the engine's format code, so rows must keep their places and unused codes need
// filler rows. ES 2.0 wants the internal format equal to the pixel format, which is why one column
// serves both. Code 8 has no GL format and falls back to 3.
const FormatGLES20 kFormatsGLES20[] = {
    {0, 0, 0, 4},                                                                     // 0
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4},                                        // 1
    {0, 0, 0, 13},                                                                    // 2: as RGBA4444
    {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 4},                                       // 3
    {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 4},                                // 4
    {0, 0, 0, 4},                                                                     // 5
    {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4},                               // 6
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},                                     // 7
    {0, 0, 0, 3},                                                                     // 8
    {0, 0, 0, 1},                                                                     // 9
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 4},        // 10
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 0, 4}, // 11
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 0, 4}, // 12
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4},                                 // 13
    {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4},                                  // 14
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4}, // 15-19
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4}, // 20-24
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},
    {0, 0, 0, 4},                                   // 25-29
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 4},  // 30
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 4}, // 31
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 4},  // 32
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4}, // 33
    {GL_ETC1_RGB8_OES, 0, 0, 4},                    // 34
    {GL_ATC_RGB_AMD, 0, 0, 4},                      // 35
    {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 4},  // 36
};
const int kFormatsGLES20Count = int(sizeof(kFormatsGLES20) / sizeof(kFormatsGLES20[0]));

const FormatGLES20& RowGLES20(int format)
{
    // Codes outside the table, negative ones included, get a row without a GL format that falls
    // back to code 4. The table ends at 36, so code 47 lands here.
    static const FormatGLES20 s_None = {0, 0, 0, 4};
    return format >= 0 && format < kFormatsGLES20Count ? kFormatsGLES20[format] : s_None;
}

// Tells ChoosePathGLES30 how a format goes up: as it is, converted on the CPU first, or as blocks.
// None has internal format 0, which the upload functions report as unsupported.
enum FormatKindGLES30
{
    kKindNone = 0,
    kKindNative = 1,
    kKindConverted = 2,
    kKindCompressed = 3,
};

struct FormatGLES30
{
    int kind;
    GLenum internalFormat;
    GLenum srgbFormat; // 0 none
    // Stays 0 for compressed rows, because the compressed GL calls take no pixel format or type.
    GLenum format;
    GLenum type;
    // The code to convert into, set only for kKindConverted. Its own row must be native, since the
    // upload functions look it up once and do not convert again.
    int convertTo;
};

// Built anew at each call because the row of code 14 depends on the capabilities found at run
// time.
FormatGLES30 RowGLES30(int code)
{
    switch (code)
    {
    case 1:
        // ES 3.0 has no sized alpha format; the unsized one is legal when internal format and
        // pixel format are equal.
        return {kKindNative, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 2:
        // GL has no ARGB layout: the alpha would be read as red.
        return {kKindConverted, 0, 0, 0, 0, 13};
    case 3:
        return {kKindNative, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0};
    case 4:
        return {kKindNative, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0};
    case 5:
        return {kKindConverted, 0, 0, 0, 0, 4};
    case 6:
        return {kKindNative, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, 0};
    case 7:
        return {kKindNative, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8:
        return {kKindConverted, 0, 0, 0, 0, 3};
    case 9:
        return {kKindNative, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 10:
        return {kKindCompressed, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, 0, 0, 0};
    case 11:
        return {kKindCompressed,
                GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT,
                0,
                0,
                0};
    case 12:
        return {kKindCompressed,
                GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
                GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT,
                0,
                0,
                0};
    case 13:
        return {kKindNative, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 14:
        // Camera frames: native under the BGRA extension, else swizzled into RGBA.
        if (gGraphicsCaps.supportsTextureFormat[14])
            return {kKindNative, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
        return {kKindConverted, 0, 0, 0, 0, 4};
    case 30:
        return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case 31:
        return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case 32:
        return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    case 33:
        return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    case 34:
        // ETC2 decoders read ETC1 blocks unchanged, so the ETC2 format serves this code too.
        return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 35:
        return {kKindCompressed, GL_ATC_RGB_AMD, 0, 0, 0, 0};
    case 36:
        return {kKindCompressed, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0, 0};
    case 37:
        return {kKindNative, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case 41:
        return {kKindCompressed, GL_COMPRESSED_R11_EAC, 0, 0, 0, 0};
    case 42:
        return {kKindCompressed, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0, 0};
    case 43:
        return {kKindCompressed, GL_COMPRESSED_RG11_EAC, 0, 0, 0, 0};
    case 44:
        return {kKindCompressed, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, 0};
    case 45:
        return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 46:
        return {kKindCompressed, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, 0};
    case 47:
        return {kKindCompressed, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, 0};
    default:
        break;
    }
    // Twelve codes share six block sizes: 48 to 53 and 54 to 59 run through the same list. Code 55
    // gives (55 - 48) % 6 = 1, the 5x5 blocks.
    if (code >= 48 && code <= 59)
    {
        static const GLenum kASTC[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                                        GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                                        GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
        return {kKindCompressed, kASTC[(code - 48) % 6], 0, 0, 0, 0};
    }
    return {kKindNone, 0, 0, 0, 0, 0};
}

// Used for the wording of the decompression notice only. The ASTC codes have no branch and read as
// UNKNOWN.
const char* FamilyNameGLES30(int code)
{
    if (code >= 30 && code <= 33)
        return "PVRTC";
    if (code >= 10 && code <= 12)
        return "DXT";
    if (code == 34)
        return "ETC1";
    if (code == 35 || code == 36)
        return "ATC";
    if (code >= 45 && code <= 47)
        return "ETC2";
    if (code >= 41 && code <= 44)
        return "EAC";
    return "UNKNOWN";
}

bool IsSRGBColorSpace(int colorSpace)
{
    // Two of the colour space values ask for sRGB sampling; any other value uploads with the
    // linear format.
    return colorSpace == 1 || colorSpace == 2;
}

bool IsNativeFormat(int format)
{
    // The range test comes first because the code is used as an index into the capability table.
    return format >= 0 && format < kGraphicsCapsTextureFormatCount &&
           gGraphicsCaps.supportsTextureFormat[format];
}

int HalveSize(int size, int levels)
{
    // A side never drops below 1: a width of 5 gives 5, 2, 1 and then 1 again, as GL expects of a
    // chain whose other side is longer.
    return std::max(1, size >> levels);
}

// ---- CPU fallbacks.

// A block level into RGBA32, w × h pixels packed. Without data the level is zero; a format no
// decoder reads is opaque magenta, with one warning for the texture, and the answer is false.
bool DecodeBlockLevel(int textureID, int format, int width, int height, const uint8_t* source, uint8_t* rgba)
{
    const size_t pixels = size_t(width) * size_t(height);
    // Besides covering a null source, this clear matters to the magenta fill below, which writes
    // red, blue and alpha but not green.
    std::memset(rgba, 0, pixels * 4);
    // A null source counts as success: the caller wants storage, and the cleared pixels go up as
    // they are.
    if (source == nullptr || DecodeDeviceFallbackLevel(format, width, height, source, width, height, rgba))
        return true;
    for (size_t i = 0; i < pixels; ++i)
    {
        rgba[i * 4 + 0] = 255;
        rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = 255;
    }
    // The set keeps a chain of many levels, or a texture updated each frame, from repeating the
    // warning.
    if (UndecodableTextures().insert(textureID).second)
        LogMessage(FormatString("Texture %d: compressed format %d has no native support and no decoder "
                                "here; it is drawn magenta",
                                textureID, format)
                       .c_str(),
                   0, __FILE__, __LINE__, 0x200);
    return false;
}

// Converts one image into the target code; false (buffer zeroed) when the pixel core has no
// layout for either side.
void ConvertLevel(int sourceFormat, int targetFormat, int width, int height, const uint8_t* source,
                  uint8_t* destination)
{
    const size_t targetBytes = size_t(ComputeImageByteSize(width, height, targetFormat));
    // Cleared first, so a blit that writes nothing leaves zeros in a buffer that is reused between
    // levels.
    std::memset(destination, 0, targetBytes);
    if (source == nullptr)
        return;
    // Handled before the blit. Two source bytes make one target byte: pixel 3 takes its alpha from
    // byte 7, and the luminance in byte 6 is dropped.
    if (sourceFormat == kTexFormatLuminanceAlpha16 && targetFormat == kTexFormatAlpha8)
    {
        // Luminance-alpha has no CPU layout of its own: alpha is its second byte.
        for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
            destination[i] = source[i * 2 + 1];
        return;
    }
    // Both images are packed without row padding, which matches the unpack alignment of 1 set
    // before the upload. The cast is there because ImageRef takes a writable pointer even for the
    // image that is read.
    ImageRef target(width, height, ComputeRowBytes(width, targetFormat), targetFormat, destination);
    target.BlitImage(ImageRef(width, height, ComputeRowBytes(width, sourceFormat), sourceFormat,
                              const_cast<uint8_t*>(source)));
}

// Bytes of one source level; false (reported) when it would read past the caller's data.
bool LevelFits(const uint8_t* data, int64_t offset, int levelSize, int64_t dataSize, int level)
{
    // Without data GL just allocates the level, so there is nothing to read past.
    if (data == nullptr)
        return true;
    // The sum is made in 64 bits so that it cannot wrap. With 79 bytes of data, a level of 16
    // bytes at offset 64 would end at 80 and is refused. A negative size, as from an overflowed
    // computation, is refused as well.
    if (levelSize >= 0 && offset >= 0 && offset + int64_t(levelSize) <= dataSize)
        return true;
    ReportUploadError(FormatString("Texture data too short: mip level %d needs %lld bytes at offset %lld, "
                                   "the data holds %lld",
                                   level, static_cast<long long>(levelSize), static_cast<long long>(offset),
                                   static_cast<long long>(dataSize)));
    return false;
}

const void* LevelData(const uint8_t* data, int64_t offset)
{
    // Null has to stay null: adding the offset would give GL a bogus address to read from instead
    // of the request for bare storage.
    return data != nullptr ? data + offset : nullptr;
}

void RegisterTextureAllocation(int textureID, int64_t size)
{
    // The id itself, cast to a pointer, is the key of the memory account. DeleteTexture builds the
    // same key, so the two must stay alike.
    const void* key = reinterpret_cast<const void*>(static_cast<uintptr_t>(textureID));
    // A negative size would turn into a huge unsigned one, hence the clamp to 0.
    RegisterExternalAllocation(key, size_t(std::max<int64_t>(0, size)), key, __FILE__, __LINE__);
}

void UnregisterTextureAllocation(int textureID)
{
    // Goes before each new registration of the same id, so that an upload over an existing texture
    // replaces its entry.
    UnregisterExternalAllocation(reinterpret_cast<const void*>(static_cast<uintptr_t>(textureID)));
}

// Binds the texture on unit 0 for the storage calls that follow, which work on the active unit:
// on ES 3.0 SetTexture neither binds nor selects unit 0 when its record already holds the texture.
void BindForUpload(GfxDeviceGLES& device, int textureID, int dimension)
{
    device.SetTexture(kShaderFragment, 0, 0, textureID, dimension, kMipBiasUnchanged);
    device.SetActiveTextureUnitGLES(0);
}

// ---- OpenGL ES 2.0.

struct PathGLES20
{
    // The format code that reaches GL, which differs from the source format after a fallback.
    int uploadFormat;
    bool compressedSource;
    bool decompress; // compressed source that the GPU cannot sample
};

// Picks direct upload, conversion or decompression for one texture. Code 12 goes up as blocks
// where the GPU has DXT5 and is otherwise decoded into RGBA32; code 8 is not compressed and is
// converted to 3.
PathGLES20 ChoosePathGLES20(int textureID, int format)
{
    PathGLES20 path;
    path.compressedSource = IsAnyCompressedTextureFormat(format);
    path.decompress = false;
    // Both are needed: a GL format in the table and the capability found on this GPU.
    if (RowGLES20(format).format > 0 && IsNativeFormat(format))
    {
        path.uploadFormat = format;
        return path;
    }
    path.uploadFormat = RowGLES20(format).fallback > 0 ? RowGLES20(format).fallback : kTexFormatRGBA32;
    if (path.compressedSource)
    {
        path.decompress = true;
        // Replaces the fallback from the table, since the block decoder writes RGBA32 only.
        path.uploadFormat = kTexFormatRGBA32;
        // The path is complete at this point; what follows is just the notice for the first upload
        // of the texture.
        if (!FirstFormatNotice(textureID))
            return path;
        if (format >= 30 && format <= 33)
            ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (format >= 10 && format <= 12)
            ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (format == 34)
            ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (format == 35 || format == 36)
            ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
        else if (format >= 41 && format <= 44)
            ConsolePrintf("WARNING: EAC texture format is not supported, decompressing texture\n");
    }
    return path;
}

void FinishBeforeUpdateGLES20(GfxDeviceGLES& device, int textureID)
{
    // A texture without a GL name cannot be in use by the GPU yet, so a first upload needs no
    // wait.
    if (!gGraphicsCaps.adrenoES2ReleaseQuirk || TextureIdMap::GetGlobal().QueryNativeTexture(textureID) == 0)
        return;
    // The cast holds because the ES 2.0 functions alone call this.
    GfxDeviceGLES20& device20 = static_cast<GfxDeviceGLES20&>(device);
    if (device20.GetTextureUploadFinishedThisFrame())
        return;
    // glFinish blocks until the GPU is done, which is costly, so the flag limits it to one wait
    // per frame however many textures are updated.
    GetGLDispatch().Finish();
    device20.SetTextureUploadFinishedThisFrame(true);
}

// The per-call state of a level loop: the fallback buffer is sized once for the first level that
// needs it (the largest) and reused.
struct LevelUploaderGLES20
{
    int textureID;
    int sourceFormat;
    PathGLES20 path;
    bool srgb;
    // Grows but is never shrunk, so its size can exceed the level in hand; only the start is then
    // used.
    std::vector<uint8_t> buffer;

    // False when the rest of the chain must not go up.
    bool Upload(GLenum target, int glLevel, int width, int height, const uint8_t* source)
    {
        GLDispatch& gl = GetGLDispatch();
        const void* pixels = source;
        if (path.decompress)
        {
            // Sides below 4 are raised to 4 because a block covers 4 by 4 pixels: a 1 by 1 level
            // gets 4 * 4 * 4 = 64 bytes.
            const size_t bytes = size_t(std::max(width, 4)) * size_t(std::max(height, 4)) * 4;
            if (buffer.size() < bytes)
                buffer.resize(bytes);
            // The result is not tested: after a failure the buffer holds magenta, which goes up
            // like a decoded level, and the chain continues.
            DecodeBlockLevel(textureID, sourceFormat, width, height, source, buffer.data());
            pixels = buffer.data();
        }
        else if (path.uploadFormat != sourceFormat && source != nullptr)
        {
            const size_t bytes = size_t(ComputeImageByteSize(width, height, path.uploadFormat));
            if (buffer.size() < bytes)
                buffer.resize(bytes);
            ConvertLevel(sourceFormat, path.uploadFormat, width, height, source, buffer.data());
            pixels = buffer.data();
        }

        // The row is that of the upload format, not of the source, so after a fallback the GL
        // names fit the converted pixels.
        const FormatGLES20& row = RowGLES20(path.uploadFormat);
        const GLenum internalFormat = srgb ? row.srgbFormat : row.format;
        // A row without an sRGB format ends here when sRGB is asked for, as the PVRTC rows do.
        // Returning false makes the caller drop the remaining levels.
        if (int(internalFormat) < 1)
        {
            ReportUploadError(FormatString("Format not supported: %u!", unsigned(path.uploadFormat)));
            return false;
        }
        if (IsAnyCompressedTextureFormat(path.uploadFormat))
        {
            // The byte count is computed from the level's size, and GL rejects a call whose count
            // does not fit the format and size.
            gl.CompressedTexImage2D(target, glLevel, internalFormat, width, height, 0,
                                    ComputeImageByteSize(width, height, path.uploadFormat), pixels);
        }
        else if (path.uploadFormat == kTexFormatBGRA32)
        {
            gl.TexImage2D(target, glLevel, GL_RGBA, width, height, 0, GL_BGRA_EXT, row.type, pixels);
        }
        else
        {
            gl.TexImage2D(target, glLevel, GLint(internalFormat), width, height, 0, internalFormat, row.type,
                          pixels);
        }
        return true;
    }
};

void UploadTexture2DGLES20(GfxDeviceGLES& device, int textureID, int dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace)
{
    // Tested before a name is made or anything is bound, so a wrong call leaves GL and the memory
    // account as they were.
    if (dimension != kTexDim2D)
    {
        ReportUploadError(FormatString("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    FinishBeforeUpdateGLES20(device, textureID);
    LevelUploaderGLES20 uploader;
    uploader.textureID = textureID;
    uploader.sourceFormat = format;
    uploader.path = ChoosePathGLES20(textureID, format);
    uploader.srgb = IsSRGBColorSpace(colorSpace);
    // The old entry goes now, and each way out below registers a new one, even if it is 0 bytes.
    UnregisterTextureAllocation(textureID);
    // Has to precede SetTexture, which looks the name up in the map and would bind name 0 for an
    // id that has none.
    GetOrCreateGLTexture(textureID);
    device.SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, kMipBiasUnchanged);
    GLDispatch& gl = GetGLDispatch();
    // Rows are packed. With GL's default of 4, a row of three RGB pixels would be read as 12 bytes
    // instead of 9, and the image would shear.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gGraphicsCaps.hasMipMaxLevel)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    if (mipCount < 1)
    {
        RegisterTextureAllocation(textureID, 0);
        return;
    }

    // At least the smallest level stays: 5 levels with 9 to skip give 4, so the last one still
    // goes up.
    const int skip = std::max(0, std::min(skipLevels, mipCount - 1));
    int tooLarge = 0;
    int64_t offset = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = HalveSize(width, level), h = HalveSize(height, level);
        const int levelSize = ComputeImageByteSize(w, h, format);
        // The data holds the whole chain from level 0, so a skipped level still moves the offset.
        if (level < skip)
        {
            offset += levelSize;
            continue;
        }
        // Levels above the GPU limit are dropped and the next one that fits becomes GL level 0.
        // With a limit of 4096, an 8192 texture starts at its 4096 level.
        if (w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize)
        {
            ++tooLarge;
            offset += levelSize;
            continue;
        }
        if (!LevelFits(data, offset, levelSize, dataSize, level))
            break;
        // GL levels must start at 0 without gaps. With one level skipped and one too large, source
        // level 2 becomes 2 - 1 - 1 = 0.
        if (!uploader.Upload(GL_TEXTURE_2D, level - skip - tooLarge, w, h,
                             static_cast<const uint8_t*>(LevelData(data, offset))))
            break;
        offset += levelSize;
    }
    // The account is kept in source bytes here and includes the levels that were passed over.
    RegisterTextureAllocation(textureID, offset);
}

void UploadTextureCubeGLES20(GfxDeviceGLES& device, int textureID, const uint8_t* data, int faceDataSize,
                             int size, int format, int mipCount, int colorSpace)
{
    FinishBeforeUpdateGLES20(device, textureID);
    LevelUploaderGLES20 uploader;
    uploader.textureID = textureID;
    uploader.sourceFormat = format;
    uploader.path = ChoosePathGLES20(textureID, format);
    uploader.srgb = IsSRGBColorSpace(colorSpace);
    UnregisterTextureAllocation(textureID);
    GetOrCreateGLTexture(textureID);
    device.SetTexture(kShaderFragment, 0, 0, textureID, kTexDimCUBE, kMipBiasUnchanged);
    GetGLDispatch().PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    int64_t total = 0;
    bool stopped = false;
    // The flag ends the outer loop too: after one level that does not fit or cannot go up, the
    // later faces are not tried.
    for (int face = 0; face < 6 && !stopped; ++face)
    {
        // Faces lie one after another, each faceDataSize bytes long. The product is made in 64
        // bits because six large faces can exceed an int.
        const uint8_t* faceData = data != nullptr ? data + int64_t(face) * faceDataSize : nullptr;
        int64_t offset = 0;
        for (int level = 0; level < mipCount; ++level)
        {
            const int s = HalveSize(size, level);
            const int levelSize = ComputeImageByteSize(s, s, format);
            // The order matters: Upload runs only once the level is known to lie within this
            // face's data. The six face targets have consecutive values, starting with positive X.
            if (!LevelFits(faceData, offset, levelSize, faceDataSize, level) ||
                !uploader.Upload(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, s, s,
                                 static_cast<const uint8_t*>(LevelData(faceData, offset))))
            {
                stopped = true;
                break;
            }
            offset += levelSize;
        }
        total += offset;
    }
    RegisterTextureAllocation(textureID, total);
}

void UploadTextureSubData2DGLES20(GfxDeviceGLES& device, int textureID, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format,
                                  int colorSpace)
{
    FinishBeforeUpdateGLES20(device, textureID);
    // Chosen from the format again, since the texture does not remember its path. An update must
    // therefore come in the same source format as the full upload, or the GL formats may not
    // match.
    const PathGLES20 path = ChoosePathGLES20(textureID, format);
    // Without a name there is no storage to update, so the call is dropped without a message.
    if (TextureIdMap::GetGlobal().QueryNativeTexture(textureID) == 0)
        return;
    if (!LevelFits(data, 0, ComputeImageByteSize(width, height, format), dataSize, mipLevel))
        return;
    device.SetTexture(kShaderFragment, 0, 0, textureID, kTexDim2D, kMipBiasUnchanged);
    device.SetActiveTextureUnitGLES(0);
    GLDispatch& gl = GetGLDispatch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const FormatGLES20& row = RowGLES20(path.uploadFormat);
    // Blocks go up untouched here. GL wants such a rectangle aligned to the block grid; that is up
    // to the caller, as nothing here checks it.
    if (path.compressedSource && !path.decompress)
    {
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format,
                                   ComputeImageByteSize(width, height, format), data);
        return;
    }
    std::vector<uint8_t> buffer;
    const void* pixels = data;
    if (path.decompress)
    {
        // Sized for the rectangle rather than the whole texture, with the same minimum of one 4 by
        // 4 block as in the level upload.
        buffer.resize(size_t(std::max(width, 4)) * size_t(std::max(height, 4)) * 4);
        DecodeBlockLevel(textureID, format, width, height, data, buffer.data());
        pixels = buffer.data();
    }
    else if (path.uploadFormat != format && data != nullptr)
    {
        buffer.resize(size_t(ComputeImageByteSize(width, height, path.uploadFormat)));
        ConvertLevel(format, path.uploadFormat, width, height, data, buffer.data());
        pixels = buffer.data();
    }
    const GLenum pixelFormat = IsSRGBColorSpace(colorSpace) ? row.srgbFormat : row.format;
    // The same format test as in the full upload, so a combination refused there is refused here
    // before GL sees it.
    if (int(pixelFormat) < 1)
    {
        ReportUploadError(FormatString("Format not supported: %u!", unsigned(path.uploadFormat)));
        return;
    }
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, pixelFormat, row.type, pixels);
}

// ---- OpenGL ES 3.0.

enum PathKindGLES30
{
    kPathPlain = 0,
    kPathCompressed,
    kPathDecompress,
    kPathConvert,
};

// Maps the kind of a format to a path. Converted formats take the conversion whatever the GPU
// offers, while compressed ones depend on the capability table.
int ChoosePathGLES30(int textureID, int format)
{
    const FormatGLES30 row = RowGLES30(format);
    if (row.kind == kKindCompressed)
    {
        if (IsNativeFormat(format))
            return kPathCompressed;
        if (FirstFormatNotice(textureID))
            ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n",
                          FamilyNameGLES30(format));
        return kPathDecompress;
    }
    if (row.kind == kKindConverted)
    {
        if (FirstFormatNotice(textureID))
            ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                          row.convertTo);
        return kPathConvert;
    }
    // Also reached by unknown codes. The functions that use the path find the 0 in the row and
    // report it, so no separate error path is needed.
    return kPathPlain;
}

// Uploads levels of one target and returns the bytes that went up; *consumed receives the source
// bytes read. Stops at the data size.
int64_t UploadLevelsGLES30(int textureID, GLenum target, int path, int format, bool srgb, int width,
                           int height, int levels, const uint8_t* data, int64_t dataSize,
                           int firstSourceLevel, int64_t* consumed)
{
    GLDispatch& gl = GetGLDispatch();
    const FormatGLES30 row = RowGLES30(format);
    // One buffer serves the whole chain. Levels shrink, so it normally gets its final size at the
    // first one.
    std::vector<uint8_t> buffer;
    int64_t uploaded = 0;
    int64_t offset = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = HalveSize(width, level), h = HalveSize(height, level);
        const int levelSize = ComputeImageByteSize(w, h, format);
        // The message should name the level as the caller counts it, so the skipped levels are
        // added back: GL level 0 after a skip of 2 is reported as 2.
        if (!LevelFits(data, offset, levelSize, dataSize, firstSourceLevel + level))
            break;
        const uint8_t* source = static_cast<const uint8_t*>(LevelData(data, offset));
        switch (path)
        {
        case kPathCompressed:
        {
            // Where no sRGB variant exists the linear format is used and the upload goes on,
            // whereas ES 2.0 reports an error.
            const GLenum internal = srgb && row.srgbFormat != 0 ? row.srgbFormat : row.internalFormat;
            gl.CompressedTexImage2D(target, level, internal, w, h, 0, levelSize, source);
            uploaded += levelSize;
            break;
        }
        case kPathDecompress:
        {
            // Rounds up to whole blocks of 4: 5 becomes 8, 8 stays 8 and 1 becomes 4. The decoded
            // pixels are still packed at the true width, so GL gets w and h.
            const int roundedW = (w + 3) & ~3, roundedH = (h + 3) & ~3;
            const size_t bytes = size_t(roundedW) * size_t(roundedH) * 4;
            if (buffer.size() < bytes)
                buffer.resize(bytes);
            // A failure is reported for each level but does not stop the chain; the magenta pixels
            // go up below. A null source gives zeroed pixels here, not bare storage.
            if (!DecodeBlockLevel(textureID, format, w, h, source, buffer.data()))
                ReportUploadError(FormatString("Decompressing level %d failed!", level));
            gl.TexImage2D(target, level, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, buffer.data());
            uploaded += int64_t(bytes);
            break;
        }
        case kPathConvert:
        {
            // The row of the target format supplies the GL names; the source row has none.
            const FormatGLES30 to = RowGLES30(row.convertTo);
            const int bytes = ComputeImageByteSize(w, h, row.convertTo);
            const void* pixels = nullptr;
            // Without a source the pointer stays null and GL allocates the level in the target
            // format.
            if (source != nullptr)
            {
                if (buffer.size() < size_t(bytes))
                    buffer.resize(size_t(bytes));
                ConvertLevel(format, row.convertTo, w, h, source, buffer.data());
                pixels = buffer.data();
            }
            const GLenum internal = srgb && to.srgbFormat != 0 ? to.srgbFormat : to.internalFormat;
            gl.TexImage2D(target, level, GLint(internal), w, h, 0, to.format, to.type, pixels);
            uploaded += bytes;
            break;
        }
        default:
        {
            // Not a matter of one level: the format is unknown, so the whole call ends. The source
            // count is still written, because the caller's variable must be set on every way out.
            if (row.internalFormat == 0)
            {
                ReportUploadError(FormatString("Format not supported: %u!", unsigned(format)));
                *consumed = offset;
                return uploaded;
            }
            const GLenum internal = srgb && row.srgbFormat != 0 ? row.srgbFormat : row.internalFormat;
            gl.TexImage2D(target, level, GLint(internal), w, h, 0, row.format, row.type, source);
            uploaded += levelSize;
            break;
        }
        }
        // Moves by the source size even when more bytes went up after decoding or conversion,
        // because the next level is read from the source.
        offset += levelSize;
    }
    *consumed = offset;
    return uploaded;
}

void UploadTexture2DGLES30(GfxDeviceGLES& device, int textureID, int dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipLevels,
                           int colorSpace)
{
    if (dimension != kTexDim2D)
    {
        // Nothing is bound for another dimension: the levels would replace whatever unit 0 holds.
        ReportUploadError(FormatString("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    // Comes before the binding and needs no GL state; it may print the notice.
    const int path = ChoosePathGLES30(textureID, format);
    GetOrCreateGLTexture(textureID);
    BindForUpload(device, textureID, dimension);
    GLDispatch& gl = GetGLDispatch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // With a mip count of 0 the inner value is -1 and the clamp gives 0, so no level is skipped
    // and none is uploaded.
    const int skip = std::max(0, std::min(skipLevels, mipCount - 1));
    int64_t offset = 0;
    // Finds where the first wanted level starts. For 4 by 4 RGBA32 with one level skipped that is
    // 4 * 4 * 4 = 64 bytes.
    for (int level = 0; level < skip; ++level)
        offset += ComputeImageByteSize(HalveSize(width, level), HalveSize(height, level), format);
    const int levels = mipCount - skip;
    int64_t uploaded = 0;
    // Tested before the pointer is moved, so no address beyond the caller's data is formed.
    if (levels > 0 && (data == nullptr || offset <= int64_t(dataSize)))
    {
        int64_t consumed = 0;
        // Size, pointer and remaining bytes all start at the first level kept, so it becomes GL
        // level 0. With 84 bytes and an offset of 64, the two levels left of a 4 by 4 RGBA32 chain
        // have 20 bytes.
        uploaded = UploadLevelsGLES30(textureID, GL_TEXTURE_2D, path, format, IsSRGBColorSpace(colorSpace),
                                      HalveSize(width, skip), HalveSize(height, skip), levels,
                                      data != nullptr ? data + offset : nullptr, int64_t(dataSize) - offset,
                                      skip, &consumed);
    }
    else if (levels > 0)
    {
        // Called for its message only: the offset is already past the end, so even a level of 0
        // bytes fails the test.
        LevelFits(data, offset, 0, dataSize, skip);
    }
    // GL's default maximum is far higher, and a mipmapped texture whose chain stops early would be
    // incomplete and sample as black. With 3 levels left the last index is 2.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(0, levels - 1));
    // The old entry is replaced after the upload, with the bytes that went up instead of the
    // source bytes.
    UnregisterTextureAllocation(textureID);
    RegisterTextureAllocation(textureID, uploaded);
}

void UploadTextureCubeGLES30(GfxDeviceGLES& device, int textureID, const uint8_t* data, int faceDataSize,
                             int size, int format, int mipCount, int colorSpace)
{
    const int path = ChoosePathGLES30(textureID, format);
    GetOrCreateGLTexture(textureID);
    BindForUpload(device, textureID, kTexDimCUBE);
    GLDispatch& gl = GetGLDispatch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int64_t uploaded = 0;
    // Each face is read on its own: if one is too short, the others are still uploaded, unlike on
    // ES 2.0.
    for (int face = 0; face < 6; ++face)
    {
        int64_t consumed = 0;
        uploaded += UploadLevelsGLES30(textureID, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), path, format,
                                       IsSRGBColorSpace(colorSpace), size, size, mipCount,
                                       data != nullptr ? data + int64_t(face) * faceDataSize : nullptr,
                                       faceDataSize, 0, &consumed);
    }
    // Set once for the cube map target, because the parameter belongs to the texture and not to a
    // face.
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, std::max(0, mipCount - 1));
    UnregisterTextureAllocation(textureID);
    RegisterTextureAllocation(textureID, uploaded);
}

void UploadTexture3DGLES30(GfxDeviceGLES& device, int textureID, const uint8_t* data, int dataSize, int width,
                           int height, int depth, int format, int mipCount)
{
    const FormatGLES30 row = RowGLES30(format);
    GetOrCreateGLTexture(textureID);
    BindForUpload(device, textureID, kTexDim3D);
    GLDispatch& gl = GetGLDispatch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UnregisterTextureAllocation(textureID);
    // Refused after the name was made and bound, so the id has a GL texture without storage and is
    // registered with 0 bytes.
    if (row.kind == kKindCompressed)
    {
        ReportUploadError("Compressed 3D textures are not supported!");
        RegisterTextureAllocation(textureID, 0);
        return;
    }
    const bool convert = row.kind == kKindConverted;
    // The notice is printed here because 3D uploads do not go through ChoosePathGLES30.
    if (convert && FirstFormatNotice(textureID))
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      row.convertTo);
    const FormatGLES30 to = convert ? RowGLES30(row.convertTo) : row;
    // Catches unknown codes before the loop, so no level is touched.
    if (to.internalFormat == 0)
    {
        ReportUploadError(FormatString("Format not supported: %u!", unsigned(format)));
        RegisterTextureAllocation(textureID, 0);
        return;
    }
    std::vector<uint8_t> buffer;
    int64_t offset = 0, uploaded = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Depth halves along with the sides, as 3D textures require: 8 by 8 by 4 is followed by 4
        // by 4 by 2, then 2 by 2 by 1.
        const int w = HalveSize(width, level), h = HalveSize(height, level), d = HalveSize(depth, level);
        const int sliceSize = ComputeImageByteSize(w, h, format);
        // Made in 64 bits: 512 slices of 1024 by 1024 RGBA32 are 2147483648 bytes, one more than
        // an int can hold.
        const int64_t levelSize = int64_t(sliceSize) * d;
        // The size test comes first, so the cast to int runs only on values that fit.
        if (levelSize > std::numeric_limits<int>::max() ||
            !LevelFits(data, offset, int(levelSize), dataSize, level))
        {
            // LevelFits did not run in this case and so printed nothing; when it did run, it has
            // reported the error itself.
            if (levelSize > std::numeric_limits<int>::max())
                ReportUploadError(FormatString("Texture data too short: mip level %d is too large", level));
            break;
        }
        const uint8_t* source = static_cast<const uint8_t*>(LevelData(data, offset));
        const void* pixels = source;
        int64_t bytes = levelSize;
        if (convert && source != nullptr)
        {
            const int targetSlice = ComputeImageByteSize(w, h, row.convertTo);
            buffer.resize(size_t(targetSlice) * size_t(d));
            // The converter knows flat images only, so it runs slice by slice. Source and target
            // advance by different slice sizes because the formats differ in bytes per pixel.
            for (int z = 0; z < d; ++z)
                ConvertLevel(format, row.convertTo, w, h, source + int64_t(z) * sliceSize,
                             buffer.data() + int64_t(z) * targetSlice);
            pixels = buffer.data();
            bytes = int64_t(targetSlice) * d;
        }
        gl.TexImage3D(GL_TEXTURE_3D, level, GLint(to.internalFormat), w, h, d, 0, to.format, to.type, pixels);
        uploaded += bytes;
        // The source offset and the uploaded count differ after a conversion, so they are kept
        // apart.
        offset += levelSize;
    }
    gl.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, std::max(0, mipCount - 1));
    RegisterTextureAllocation(textureID, uploaded);
}

void UploadTextureSubData2DGLES30(GfxDeviceGLES& device, int textureID, const uint8_t* data, int dataSize,
                                  int mipLevel, int x, int y, int width, int height, int format,
                                  int colorSpace)
{
    (void)colorSpace;
    const FormatGLES30 row = RowGLES30(format);
    const int path = ChoosePathGLES30(textureID, format);
    // Checked before any GL work, so data that is too short neither creates a name nor changes a
    // binding.
    if (!LevelFits(data, 0, ComputeImageByteSize(width, height, format), dataSize, mipLevel))
        return;
    GetOrCreateGLTexture(textureID);
    // The sub-image calls work on the texture of the active unit, so unit 0 must be both bound and
    // selected.
    BindForUpload(device, textureID, kTexDim2D);
    GLDispatch& gl = GetGLDispatch();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> buffer;
    // Repeats the choice of the full upload. Storage was defined in the converted or decoded
    // format there, so the pixels sent here must be in that format too.
    switch (path)
    {
    case kPathCompressed:
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                   ComputeImageByteSize(width, height, format), data);
        break;
    case kPathDecompress:
        // Rounded up to whole blocks: a 6 by 2 rectangle needs 8 * 4 * 4 = 128 bytes.
        buffer.resize(size_t((width + 3) & ~3) * size_t((height + 3) & ~3) * 4);
        if (!DecodeBlockLevel(textureID, format, width, height, data, buffer.data()))
            ReportUploadError("Decompressing texture data failed!");
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                         buffer.data());
        break;
    case kPathConvert:
    {
        const FormatGLES30 to = RowGLES30(row.convertTo);
        buffer.resize(size_t(ComputeImageByteSize(width, height, row.convertTo)));
        ConvertLevel(format, row.convertTo, width, height, data, buffer.data());
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, to.format, to.type,
                         data != nullptr ? buffer.data() : nullptr);
        break;
    }
    default:
        // An unknown code has no pixel format; it is reported and the texture keeps its contents.
        if (row.format == 0)
        {
            ReportUploadError(FormatString("Format not supported: %u!", unsigned(format)));
            break;
        }
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, data);
        break;
    }
}
} // namespace

// Clears both sets, so after a delete the id can be used for another texture and gets its own
// notice and its own magenta warning.
void ForgetTextureFormatNotice(int textureID)
{
    if (textureID == -1)
    {
        NoticedTextures().clear();
        UndecodableTextures().clear();
    }
    else
    {
        NoticedTextures().erase(textureID);
        UndecodableTextures().erase(textureID);
    }
}

// Chooses the implementation by API level on each call. The unnamed parameters are accepted and
// ignored on both levels.
void GfxDeviceGLES::UploadTexture2D(int textureID, int dimension, const uint8_t* srcData, int srcSize,
                                    int width, int height, int format, int mipCount, uint32_t,
                                    int skipMipLevels, int, int colorSpace)
{
    if (GetAPILevelGLES() >= 3)
        UploadTexture2DGLES30(*this, textureID, dimension, srcData, srcSize, width, height, format, mipCount,
                              skipMipLevels, colorSpace);
    else
        UploadTexture2DGLES20(*this, textureID, dimension, srcData, srcSize, width, height, format, mipCount,
                              skipMipLevels, colorSpace);
}

void GfxDeviceGLES::UploadTextureSubData2D(int textureID, const uint8_t* srcData, int srcSize, int mipLevel,
                                           int x, int y, int width, int height, int format, int colorSpace)
{
    // The two versions treat an id without a GL name differently: ES 3.0 makes a name, ES 2.0
    // returns without doing anything.
    if (GetAPILevelGLES() >= 3)
        UploadTextureSubData2DGLES30(*this, textureID, srcData, srcSize, mipLevel, x, y, width, height,
                                     format, colorSpace);
    else
        UploadTextureSubData2DGLES20(*this, textureID, srcData, srcSize, mipLevel, x, y, width, height,
                                     format, colorSpace);
}

// The size is that of one face with its whole mip chain; the source must hold six such runs in a
// row.
void GfxDeviceGLES::UploadTextureCube(int textureID, const uint8_t* srcData, int faceDataSize, int size,
                                      int format, int mipCount, uint32_t, int colorSpace)
{
    if (GetAPILevelGLES() >= 3)
        UploadTextureCubeGLES30(*this, textureID, srcData, faceDataSize, size, format, mipCount, colorSpace);
    else
        UploadTextureCubeGLES20(*this, textureID, srcData, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(int textureID, const uint8_t* srcData, int srcSize, int width, int height,
                                    int depth, int format, int mipCount, uint32_t)
{
    // The ES 2.0 path has no 3D target, so the call ends before a name is made or an allocation is
    // registered.
    if (GetAPILevelGLES() < 3)
    {
        ReportUploadError("3D textures are not supported by OpenGLES!");
        return;
    }
    UploadTexture3DGLES30(*this, textureID, srcData, srcSize, width, height, depth, format, mipCount);
}
