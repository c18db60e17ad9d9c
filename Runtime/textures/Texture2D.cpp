/*
 * Holds the pixels of a texture, or of several equally sized images such as a cubemap's faces, in
 * one memory block and copies them to the graphics device. Pixels arrive through InitTexture or
 * TransferImageData; the pixel functions work on that block, and UploadTexture sends it, rescaled
 * or padded when the device cannot take its size. The loader thread queues textures in a
 * mutex-guarded list that UploadPendingTextures empties. A texture that is not readable loses its
 * pixels after an upload, so pixel access then fails and a later upload has to read the file
 * again.
 */
#include "Runtime/textures/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
// In bytes: 524288. UploadPendingTextures keeps the queue locked while it uploads a batch larger
// than this.
const int kPendingUploadBudget = 512 * 1024;

Mutex& PendingMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// Raw pointers without ownership, guarded by PendingMutex. The texture's destructor takes itself
// out of the list.
std::vector<Texture2D*>& PendingList()
{
    static std::vector<Texture2D*> s_List;
    return s_List;
}

bool s_LastUploadHeldLock = false;
void (*s_TextureQueuedHook)(Texture2D& texture) = nullptr;

bool IsPowerOfTwoSize(int value)
{
    // A power of two has a single bit set, so clearing its lowest bit leaves 0: 64 & 63 is 0,
    // while 96 & 95 is 64. Zero and negative sizes do not count.
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    // 300 gives 512, and 0 gives 1. The loop stops at 1 << 30 because one more shift would
    // overflow an int.
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Exponent of the smallest power of two that is at least x.
int CeilLog2(int x)
{
    // 256 gives 8 and 300 gives 9; values of 1 or less give 0.
    int level = 0;
    while ((1 << level) < x && level < 30)
        ++level;
    return level;
}

int LevelSize(int size, int level)
{
    // Sizes halve rounding down and stop at 1: 300 is 37 at level 3. The shift is capped at 31
    // because shifting an int by 32 or more is undefined.
    return std::max(1, size >> std::min(level, 31));
}

// Smallest edge a level of the format is decoded in (PVRTC needs whole words).
int MinimumDecodeEdge(int format)
{
    switch (format)
    {
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        return 16;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        return 8;
    default:
        return GetTextureFormatBlockEdge(format);
    }
}

int RoundUp(int value, int multiple)
{
    // Integer division drops the remainder: 13 with a multiple of 4 becomes 16 / 4 * 4 = 16, and
    // 12 stays 12. The multiple must be above zero.
    return (value + multiple - 1) / multiple * multiple;
}

std::string TextureMessage(const char* format, const Object& texture)
{
    return FormatString(format, texture.GetName());
}

const ColorRGBAf kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Byte offset of a mip level inside one image.
int MipLevelOffset(int width, int height, int format, int level)
{
    // The size of a chain of that many levels is where the next level starts: level 0 is at 0, and
    // level 1 of a 4 x 4 image with 4 bytes a pixel is at 64.
    return ComputeMipChainByteSize(width, height, format, level);
}
} // namespace

// The two images one upload hands to the device, and who owns them.
struct Texture2DUploadImages
{
    // The scaled image goes up under the main id, the padded one under the unscaled id. Either
    // pointer may be the texture's own pixel block, in which case its owns flag must be false.
    // Each size is that of one image, so image n starts at n times the size.
    uint8_t* scaled = nullptr;
    int scaledSize = 0;
    int scaledWidth = 0, scaledHeight = 0, scaledFormat = 0;
    uint8_t* padded = nullptr;
    int paddedSize = 0;
    int paddedWidth = 0, paddedHeight = 0, paddedFormat = 0;
    bool ownsScaled = false, ownsPadded = false;

    ~Texture2DUploadImages()
    {
        // Runs on each way out of UploadTexture, including a failed preparation. The comparison
        // below keeps a buffer shared by both pointers from being freed twice.
        if (ownsScaled)
            FreeWithLabel(scaled, kMemTexture);
        if (ownsPadded && padded != scaled)
            FreeWithLabel(padded, kMemTexture);
    }
};

Texture2D::Texture2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_TexData(nullptr), m_Width(0), m_Height(0),
      m_TextureFormat(kTexFormatARGB32), m_CompleteImageSize(0), m_UnscaledTexID(0), m_ImageCount(0),
      m_TextureDimension(0), m_GLWidth(0), m_GLHeight(0), m_CreationFlags(0), m_DataLabel(kMemTexture),
      m_PreviousData(nullptr), m_PreviousDataLabel(kMemTexture), m_MipMap(false), m_PowerOfTwo(true),
      m_TextureUploaded(false), m_UnscaledUploaded(false), m_IsReadable(true), m_ReadAllowed(true),
      m_IsUnreloadable(false)
{
    // The second id serves textures whose data size differs from their device size; it stays 0
    // without a device.
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        m_UnscaledTexID = TextureID(device->AllocateTextureId());
    // Objects kept under the texture-cache label keep their pixels there too.
    m_DataLabel = memLabel == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

Texture2D::~Texture2D()
{
    {
        // A texture queued on the loading thread must not be uploaded after it is gone.
        Mutex::AutoLock lock(PendingMutex());
        std::vector<Texture2D*>& list = PendingList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Both pixel blocks go here, then the device side. The qualified call names the version that
    // runs during destruction; it leaves both ids at 0, so the base destructor does not release
    // them again.
    FreeImageData();
    ReleasePreviousImageData();
    Texture2D::ReleaseMainThreadResources();
}

bool Texture2D::ReleaseMainThreadResources()
{
    // The device textures are deleted while their ids are still valid; the base call at the end
    // gives up the main id.
    DeleteGfxTextures();
    if (m_UnscaledTexID != 0)
    {
        UnregisterTextureID(m_UnscaledTexID);
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->ReleaseTextureId(int(m_UnscaledTexID));
        m_UnscaledTexID = 0;
    }
    return Super::ReleaseMainThreadResources();
}

void Texture2D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::FreeImageData()
{
    // The block must be freed under the label it was allocated with. The stored sizes stay as they
    // are, so callers that drop the pixels for good reset those themselves.
    if (m_TexData)
        FreeWithLabel(m_TexData, m_DataLabel);
    m_TexData = nullptr;
}

void Texture2D::ReleasePreviousImageData()
{
    // The old block keeps its own label, because it was moved here from m_TexData together with
    // the label in use then.
    if (m_PreviousData)
        FreeWithLabel(m_PreviousData, m_PreviousDataLabel);
    m_PreviousData = nullptr;
}

// Deletes what was uploaded but keeps both ids, so the next upload fills the same ids again and
// whoever stored them need not be told. The flags are cleared even without a device, which makes
// that upload count as a first one.
void Texture2D::DeleteGfxTextures()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (m_TextureUploaded && device)
        device->DeleteTexture(int(m_TexID));
    if (m_UnscaledUploaded && device)
        device->DeleteTexture(int(m_UnscaledTexID));
    m_TextureUploaded = false;
    m_UnscaledUploaded = false;
}

uint8_t* Texture2D::GetRawImageData(int imageIndex)
{
    // Images lie one after another, m_CompleteImageSize bytes apart, each with its whole mip
    // chain. The index is not checked here; the 64-bit product keeps the offset of a late image
    // from overflowing.
    return m_TexData ? m_TexData + int64_t(imageIndex) * m_CompleteImageSize : nullptr;
}

const uint8_t* Texture2D::GetRawImageData(int imageIndex) const
{
    return m_TexData ? m_TexData + int64_t(imageIndex) * m_CompleteImageSize : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sizes

int Texture2D::ComputeTextureGLSize(int size, bool mipMaps, int format)
{
    const int edge = GetTextureFormatBlockEdge(format);
    // The size is rounded to whole blocks before the power of two is taken: 301 in a format with
    // 4-pixel blocks becomes 304, and then 512 where other sizes are not allowed.
    size = RoundUp(size, edge);
    if (!Texture::IsNonPowerOfTwoAllowed(mipMaps))
        size = NextPowerOfTwo(size);
    return size;
}

bool Texture2D::CanUseNonPowerOfTwoSize() const
{
    if (gGraphicsCaps.npotSupport == kNPOTNone)
        return false;
    return Texture::IsNonPowerOfTwoAllowed(m_MipMap);
}

int Texture2D::CountMipmaps() const
{
    // Counts the levels of the device size, while GetMipmapCount counts those of the stored data.
    // The two can differ: 300 pixels halve to 1 in nine levels, the 512 they are rescaled to in
    // ten.
    return m_MipMap ? ComputeMipCount(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::GetMipmapCount() const
{
    return m_MipMap ? ComputeMipCount(m_Width, m_Height, 1) : 1;
}

void Texture2D::ApplyPowerOfTwoAndWrapRule()
{
    // With restricted support, a texture of another size and without mip maps is held to wrap mode
    // 1. Only the stored setting changes; it reaches the device with the next upload or
    // ApplySettings.
    m_PowerOfTwo = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height);
    if (!m_PowerOfTwo && !m_MipMap && gGraphicsCaps.npotSupport == kNPOTRestricted)
        m_TextureSettings.m_WrapMode = 1;
}

// ---------------------------------------------------------------------------------------------
// Creation

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount,
                            intptr_t nativeTexture)
{
    // All checks and the allocation come before anything is changed, so a false return leaves the
    // old pixels, sizes and device textures in place.
    if (width < 0 || height < 0 || width > kTextureMaxDataSize || height > kTextureMaxDataSize)
    {
        ReportTextureError("Texture has out of range width / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ReportTextureError("TextureFormat is invalid!", this);
        return false;
    }
    const bool mipMap = (flags & kTextureCreateMipMap) != 0;
    const int64_t imageSize = mipMap ? int64_t(ComputeFullMipChainByteSize(width, height, format))
                                     : int64_t(ComputeImageByteSize(width, height, format));
    // Multiplied in 64 bits: six images of 400000000 bytes are 2400000000, which would wrap in an
    // int and slip past the limit below.
    const int64_t total = imageSize * int64_t(imageCount);
    // One pixel more than the images need is allocated behind the last one; it is not part of
    // m_CompleteImageSize.
    const int64_t spare = GetBytesPerPixel(format);
    if (imageCount < 1)
    {
        ReportTextureError(
            FormatString("Texture '%s' needs at least one image (image count %d)", GetName(), imageCount)
                .c_str(),
            this);
        return false;
    }
    if (imageSize >= INT32_MAX || total + spare > INT32_MAX)
    {
        ReportTextureError(
            FormatString("Texture '%s' of %d x %d with %d images needs %lld bytes, more than a "
                         "texture can hold (2 GB)",
                         GetName(), width, height, imageCount, static_cast<long long>(total + spare))
                .c_str(),
            this);
        return false;
    }

    uint8_t* data = nullptr;
    // A texture made around a native one gets no pixel block, so m_TexData becomes null and pixel
    // access on it fails.
    if (nativeTexture == 0)
    {
        data = static_cast<uint8_t*>(
            MallocWithLabel(size_t(total + spare), 32, m_DataLabel, 0, __FILE__, __LINE__));
        // The allocator reported it; the texture keeps what it had.
        if (!data)
            return false;
        // New pixels are not cleared to zero: each byte reads 0xCD until the caller writes it.
        std::memset(data, 0xCD, size_t(total + spare));
    }

    if (flags & kTextureCreateKeepPrevious)
    {
        // The caller still reads the old pixels (an atlas may be one of its own inputs); they are
        // owned here until it releases them. The device textures keep their ids and are replaced
        // by the next upload.
        ReleasePreviousImageData();
        // The block changes hands without a copy, and an older kept block has just been freed, so
        // at most one previous block exists.
        m_PreviousData = m_TexData;
        m_PreviousDataLabel = m_DataLabel;
        m_TexData = nullptr;
    }
    else
    {
        FreeImageData();
        DeleteGfxTextures();
    }

    // Comes after the old device textures were deleted, since the native texture is registered
    // under the same main id.
    if (nativeTexture != 0)
        GetGfxDevice().RegisterNativeTexture(int(m_TexID), reinterpret_cast<NativeTexturePtr>(nativeTexture));

    m_TextureDimension = kTextureDimension2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(imageSize);
    m_TexData = data;
    m_MipMap = mipMap;
    m_CreationFlags = flags;
    m_ImageCount = imageCount;
    // Needs the new width, height and mip flag, so it follows the assignments above.
    ApplyPowerOfTwoAndWrapRule();
    m_GLWidth = ComputeTextureGLSize(width, mipMap, format);
    m_GLHeight = ComputeTextureGLSize(height, mipMap, format);
    // Texel size follows the device size, not the data size: a 300-wide texture stored as 512 gets
    // 1/512.
    SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    return true;
}

// Returns an empty string when the stored fields describe the data exactly, otherwise the end of a
// sentence that starts with the texture's name. Range and format are checked first because the
// size computations below rely on them.
std::string Texture2D::SerializedLayoutFault(int64_t byteSize) const
{
    if (m_Width < 0 || m_Height < 0)
        return FormatString("has a negative size (%d x %d)", m_Width, m_Height);
    if (m_Width > kTextureMaxDataSize || m_Height > kTextureMaxDataSize)
        return FormatString("is %d x %d, more than the %d pixels a side this player reads", m_Width, m_Height,
                            int(kTextureMaxDataSize));
    if (!IsValidTextureFormat(m_TextureFormat))
        return FormatString("has an unknown texture format (%d)", m_TextureFormat);
    const std::string mismatch = "has image data that does not match its size and format";
    if (m_ImageCount < 0 || m_ImageCount > 6)
        return mismatch;
    // A plain texture is two-dimensional (1 in files of older builds); a cubemap has its own. One with
    // no image at all may carry none.
    const bool imageless = m_Width == 0 && m_Height == 0 && m_ImageCount == 0;
    if (GetClassID() == kClassIDTexture2D && m_TextureDimension != 1 &&
        m_TextureDimension != kTextureDimension2D && !(m_TextureDimension == 0 && imageless))
        return mismatch;
    const int expected = m_MipMap ? ComputeFullMipChainByteSize(m_Width, m_Height, m_TextureFormat)
                                  : ComputeImageByteSize(m_Width, m_Height, m_TextureFormat);
    // Both sizes must match exactly, not just fit. A 4 x 4 image with 4 bytes a pixel and no mip
    // maps needs an image size of 64, and six such images need 384 bytes.
    if (m_CompleteImageSize != expected || byteSize != int64_t(m_CompleteImageSize) * int64_t(m_ImageCount))
        return mismatch;
    return std::string();
}

void Texture2D::TransferImageData(BinaryReadTransfer& transfer)
{
    // The old pixels and device textures go first, so a repeated read, as in UploadToGfxDevice,
    // does not leak them. Size, format, mip flag and image count must already have been read,
    // because the byte count is checked against them.
    FreeImageData();
    DeleteGfxTextures();
    unsigned byteSize = 0;
    transfer.TransferTypeless(&byteSize, "image data", 0);
    // The stored sizes come from files and downloads: pixel code trusts them, so they must
    // describe exactly the bytes that follow.
    const std::string fault = SerializedLayoutFault(int64_t(byteSize));
    if (!fault.empty())
    {
        const CacheReaderBase* cacher = transfer.GetCachedReader().GetCacher();
        const core::string file = cacher != nullptr ? cacher->GetPathName() : core::string();
        const std::string where =
            file.empty() ? std::string() : FormatString(" in the file '%s'", file.c_str());
        ReportTextureError(
            FormatString("Texture '%s'%s %s; the data is dropped", GetName(), where.c_str(), fault.c_str())
                .c_str(),
            this);
        // The bytes are still read past, though nothing keeps them; otherwise the next field would
        // be read from the middle of the image data.
        transfer.TransferTypelessData(byteSize, nullptr);
        // What is left is an empty texture of its own kind: nothing assigned it complains again.
        m_TextureDimension = kTextureDimension2D;
        m_Width = m_Height = 0;
        m_CompleteImageSize = 0;
        m_ImageCount = 0;
        if (!IsValidTextureFormat(m_TextureFormat))
            m_TextureFormat = kTexFormatARGB32;
        m_GLWidth = m_GLHeight = 0;
        return;
    }
    if (m_TextureDimension == 0)
        m_TextureDimension = kTextureDimension2D;
    const size_t spare = size_t(GetBytesPerPixel(m_TextureFormat));
    if (byteSize != 0)
        m_TexData =
            static_cast<uint8_t*>(MallocWithLabel(byteSize + spare, 32, m_DataLabel, 0, __FILE__, __LINE__));
    transfer.TransferTypelessData(m_TexData ? byteSize : 0, m_TexData);
    // The allocation failed, so the data is skipped to keep the stream in step. The texture keeps
    // its sizes but has no pixels.
    if (!m_TexData && byteSize != 0)
        transfer.TransferTypelessData(byteSize, nullptr);
    m_GLWidth = ComputeTextureGLSize(m_Width, m_MipMap, m_TextureFormat);
    m_GLHeight = ComputeTextureGLSize(m_Height, m_MipMap, m_TextureFormat);
    // An empty texture may have a device size of 0; the lower bound of 1 avoids dividing by zero.
    SetTexelSize(1.0f / float(std::max(m_GLWidth, 1)), 1.0f / float(std::max(m_GLHeight, 1)));
    ApplyPowerOfTwoAndWrapRule();
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

// ---------------------------------------------------------------------------------------------
// Image access

bool Texture2D::GetImageRef(ImageRef& image, int imageIndex, int mipLevel) const
{
    // Compressed formats are refused because their blocks cannot be addressed as rows of pixels.
    // Callers take false as a sign to decode or to report.
    if (!m_TexData || IsAnyCompressedTextureFormat(m_TextureFormat) || imageIndex < 0 ||
        imageIndex >= m_ImageCount)
        return false;
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
        return false;
    const int width = LevelSize(m_Width, mipLevel);
    const int height = LevelSize(m_Height, mipLevel);
    // The reference points into the texture's own block, even for a const texture: writing through
    // it changes the pixels, and it dangles once the block is freed or replaced.
    uint8_t* data = const_cast<uint8_t*>(GetRawImageData(imageIndex)) +
                    MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    image = ImageRef(width, height, ComputeRowBytes(width, m_TextureFormat), m_TextureFormat, data);
    return true;
}

bool Texture2D::ExtractImage(ImageRef& destination, int imageIndex) const
{
    return ExtractImageMode(destination, true, imageIndex);
}

// Fills the destination from the stored level closest to its size. With rescale the level is
// stretched over the whole destination; without it the pixels are copied one to one and the rest
// is filled from the edges, which is how padded images are made.
bool Texture2D::ExtractImageMode(ImageRef& destination, bool rescale, int imageIndex) const
{
    if (!m_TexData)
    {
        ReportTextureError("Texture is not accessible.", this);
        return false;
    }
    const int dataLevels = GetMipmapCount();
    // The level is how many halvings separate the two sizes. For 300 x 200 data and a 256 x 128
    // destination both differences are 9 - 8 and 8 - 7, so level 1, 150 x 100, is the source. A
    // larger destination gives 0, and a chain that ends early gives its last level.
    const int wanted = std::max(0, std::max(CeilLog2(m_Width) - CeilLog2(destination.GetWidth()),
                                            CeilLog2(m_Height) - CeilLog2(destination.GetHeight())));
    const int level = std::min(dataLevels - 1, wanted);
    const int width = LevelSize(m_Width, level);
    const int height = LevelSize(m_Height, level);
    const uint8_t* levelData =
        GetRawImageData(imageIndex) + MipLevelOffset(m_Width, m_Height, m_TextureFormat, level);

    Image decoded;
    ImageRef source;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        const int edge = MinimumDecodeEdge(m_TextureFormat);
        // Small levels are decoded into a larger scratch image: a 2 x 2 level of a 4-bit PVRTC
        // format needs 8 x 8. The clip below cuts the real level out again.
        const int decodedWidth = RoundUp(std::max(width, edge), 4);
        const int decodedHeight = RoundUp(std::max(height, edge), 4);
        decoded.Create(decodedWidth, decodedHeight, kTexFormatRGBA32);
        if (!decoded.IsValid() || !DecodeCompressedLevel(m_TextureFormat, width, height, levelData,
                                                         decodedWidth, decodedHeight, decoded.GetImageData()))
            return false;
        source = ImageRef::ClipSubImage(decoded, 0, 0, width, height);
    }
    else
        source = ImageRef(width, height, ComputeRowBytes(width, m_TextureFormat), m_TextureFormat,
                          const_cast<uint8_t*>(levelData));

    if (rescale)
    {
        destination.BlitImage(source, kBlitScaleBilinear);
        return true;
    }
    destination.BlitImage(source, kBlitScaleNone);
    // The used part is the overlap of source and destination. Filling the remainder from its
    // border keeps filtering at the edge from mixing in unset pixels.
    ExtendImageEdges(destination, std::min(width, destination.GetWidth()),
                     std::min(height, destination.GetHeight()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Upload

static bool PrepareUploadImages(Texture2D& texture, Texture2DUploadImages& images)
{
    // Data that is made of whole blocks and has an accepted size is sent as it is. Otherwise new
    // buffers hold a rescaled version, a padded version or both: 300 x 200 with mip maps and
    // restricted support becomes 512 x 256.
    const int format = texture.GetTextureFormat();
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int edge = GetTextureFormatBlockEdge(format);
    const int imageCount = texture.GetImageCount();
    const bool mipMap = texture.HasMipMap();
    if (width % edge == 0 && height % edge == 0 &&
        (texture.IsPowerOfTwo() || texture.CanUseNonPowerOfTwoSize()))
    {
        images.scaled = images.padded = texture.GetRawImageData();
        images.scaledSize = images.paddedSize = texture.GetCompleteImageSize();
        images.scaledWidth = images.paddedWidth = width;
        images.scaledHeight = images.paddedHeight = height;
        images.scaledFormat = images.paddedFormat = format;
        return true;
    }

    const bool compressed = IsAnyCompressedTextureFormat(format);
    const bool padOnly = texture.GetUsageMode() == kTextureUsagePadded;
    const int mipCount = texture.CountMipmaps();
    auto allocate = [&](int w, int h, int fmt, int& size) -> uint8_t*
    {
        // The size of one image goes back through size, while the block holds all of them plus 16
        // spare bytes. Null means the size is zero, too large for an int or could not be
        // allocated.
        const int64_t one = mipMap ? int64_t(ComputeMipChainByteSize(w, h, fmt, mipCount))
                                   : int64_t(ComputeImageByteSize(w, h, fmt));
        const int64_t all = one * imageCount;
        if (one <= 0 || all + 16 > INT32_MAX)
            return nullptr;
        size = int(one);
        return static_cast<uint8_t*>(
            MallocWithLabel(size_t(all + 16), 32, kMemTexture, 0, __FILE__, __LINE__));
    };

    images.paddedFormat = format;
    images.paddedWidth = Texture2D::ComputeTextureGLSize(width, mipMap, format);
    images.paddedHeight = Texture2D::ComputeTextureGLSize(height, mipMap, format);
    images.padded = allocate(images.paddedWidth, images.paddedHeight, format, images.paddedSize);
    // Ownership is noted at once, so that the destructor of images frees this buffer if the next
    // allocation fails.
    images.ownsPadded = true;
    if (!padOnly)
    {
        // Compressed blocks cannot be rescaled, so the scaled image is decoded to RGBA32. The
        // padded image keeps the format, since whole blocks can be copied.
        images.scaledFormat = compressed ? kTexFormatRGBA32 : format;
        // Computed again for the new format: RGBA32 has no blocks, so its size may differ from the
        // padded one where sizes need not be powers of two.
        images.scaledWidth = Texture2D::ComputeTextureGLSize(width, mipMap, images.scaledFormat);
        images.scaledHeight = Texture2D::ComputeTextureGLSize(height, mipMap, images.scaledFormat);
        images.scaled =
            allocate(images.scaledWidth, images.scaledHeight, images.scaledFormat, images.scaledSize);
        images.ownsScaled = true;
    }
    if (!images.padded || (!padOnly && !images.scaled))
        return false;

    const int dataLevels = texture.GetMipmapCount();
    for (int image = 0; image < imageCount; ++image)
    {
        // Counts the levels of the device size, so the last ones may have no stored counterpart.
        // ExtractImageMode then falls back to the last stored level.
        for (int level = 0; level < mipCount; ++level)
        {
            if (!padOnly)
            {
                const int w = LevelSize(images.scaledWidth, level), h = LevelSize(images.scaledHeight, level);
                uint8_t* dst =
                    images.scaled + int64_t(image) * images.scaledSize +
                    MipLevelOffset(images.scaledWidth, images.scaledHeight, images.scaledFormat, level);
                ImageRef destination(w, h, ComputeRowBytes(w, images.scaledFormat), images.scaledFormat, dst);
                // Each level is taken from the stored level nearest to it, not from the level just
                // written, so rescaling errors do not add up along the chain.
                texture.ExtractImageMode(destination, true, image);
            }
            const int w = LevelSize(images.paddedWidth, level), h = LevelSize(images.paddedHeight, level);
            uint8_t* dst = images.padded + int64_t(image) * images.paddedSize +
                           MipLevelOffset(images.paddedWidth, images.paddedHeight, format, level);
            if (!compressed)
            {
                ImageRef destination(w, h, ComputeRowBytes(w, format), format, dst);
                texture.ExtractImageMode(destination, false, image);
            }
            else if (level < dataLevels)
            {
                // Blocks are copied without decoding. Levels beyond the stored chain have no
                // blocks to copy and are zeroed in the branch below, so no uninitialised memory
                // reaches the device.
                const uint8_t* src =
                    texture.GetRawImageData(image) + MipLevelOffset(width, height, format, level);
                CopyCompressedImageBlocks(format, src, LevelSize(width, level), LevelSize(height, level), dst,
                                          w, h, true);
            }
            else
                std::memset(dst, 0, size_t(ComputeImageByteSize(w, h, format)));
        }
    }
    if (padOnly)
    {
        // The padded image goes up under the main id, the texture's own data counts as padded.
        images.scaled = images.padded;
        images.scaledSize = images.paddedSize;
        images.scaledWidth = images.paddedWidth;
        images.scaledHeight = images.paddedHeight;
        images.scaledFormat = images.paddedFormat;
        images.ownsScaled = true;
        images.ownsPadded = false;
        // Put back to the texture's own block and therefore not owned. UploadTexture skips the
        // second upload for padded usage, so this pointer is not sent.
        images.padded = texture.GetRawImageData();
    }
    return true;
}

// Sends the pixels under the main id and, if the device size differs from the data size, a padded
// copy under the unscaled id. Without pixels, size or device it returns and leaves the device
// textures alone. May free the pixels at the end, so pointers from GetRawImageData must not be
// kept across it.
void Texture2D::UploadTexture(bool force)
{
    if (!m_TexData)
    {
        // An empty texture (one whose data was dropped when read) has nothing to upload.
        if (m_Width != 0 && m_Height != 0)
            ReportTextureError("No Texture memory available to upload", this);
        return;
    }
    if (m_Width == 0 || m_Height == 0)
        return;
    // A start-up without graphics loads textures too; they go up once a device exists.
    if (GetGfxDeviceUnchecked() == nullptr)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTextureDimension2D;

    Texture2DUploadImages images;
    if (!PrepareUploadImages(*this, images))
    {
        ReportTextureError("No Texture memory available to upload", this);
        return;
    }
    // The stored data went up unchanged, so one texel is one stored pixel.
    if (images.scaled == m_TexData)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    if (m_UsageMode == kTextureUsagePadded && images.scaled != m_TexData)
    {
        // For padded usage the main id holds the padded image, so device size and texel size must
        // describe that one.
        m_GLWidth = images.scaledWidth;
        m_GLHeight = images.scaledHeight;
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }

    GfxDevice& device = GetGfxDevice();
    const int mipCount = CountMipmaps();
    // The master limit skips that many of the largest levels, but at least one level has to
    // remain: a limit of 3 on a texture with a single level gives 0.
    const int baseLevel = std::min(GetMasterTextureLimit(), mipCount - 1);
    const uint32_t flag2 = (m_CreationFlags & kTextureCreateUploadFlag2) ? 2u : 0u;
    const int colorSpace = GetActiveTextureColorSpace();
    // The lowest bit marks a forced upload or the first one since the device texture was deleted;
    // later updates leave it clear.
    const uint32_t mainFlags = ((force || !m_TextureUploaded) ? 1u : 0u) | flag2;
    device.UploadTexture2D(int(m_TexID), GetDimension(), images.scaled, images.scaledSize * m_ImageCount,
                           images.scaledWidth, images.scaledHeight, images.scaledFormat, mipCount, mainFlags,
                           baseLevel, m_UsageMode, colorSpace);
    RegisterTextureID(m_TexID, this);
    // Sampler settings are applied after the upload, when the device texture exists.
    m_TextureSettings.Apply(int(m_TexID), GetDimension(), m_MipMap, colorSpace);
    m_TextureUploaded = true;

    // False when the stored size was accepted as it is, so such textures use a single device
    // texture.
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_UsageMode != kTextureUsagePadded)
    {
        const uint32_t flags = ((force || !m_UnscaledUploaded) ? 1u : 0u) | flag2;
        device.UploadTexture2D(int(m_UnscaledTexID), GetDimension(), images.padded,
                               images.paddedSize * m_ImageCount, images.paddedWidth, images.paddedHeight,
                               images.paddedFormat, mipCount, flags, baseLevel, m_UsageMode, colorSpace);
        m_UnscaledUploaded = true;
        RegisterTextureID(m_UnscaledTexID, this);
        m_TextureSettings.Apply(int(m_UnscaledTexID), GetDimension(), m_MipMap, colorSpace);
    }

    // The texture's own block must not be freed by the destructor of images. These comparisons
    // need m_TexData, so they come before the block below, which may free it and set it to null.
    if (images.scaled == m_TexData)
        images.ownsScaled = false;
    if (images.padded == m_TexData)
        images.ownsPadded = false;
    // From here the device holds the only copy in memory. The zero image size also makes the
    // texture count as 0 bytes in the pending total.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
}

void Texture2D::UpdateImageData()
{
    // Mip maps are rebuilt from level 0 before the upload, so edits made to smaller levels are
    // overwritten; UpdateImageDataDontTouchMipmap keeps them.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (!m_TexData || !m_MipMap)
        return;
    if (IsAnyCompressedTextureFormat(m_TextureFormat))
    {
        ReportTextureError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    // Works on the pixels in memory only, one image after another; the device sees the new levels
    // at the next upload.
    for (int image = 0; image < m_ImageCount; ++image)
        BuildMipChain(GetRawImageData(image), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::ApplySettings()
{
    Super::ApplySettings();
    // The second texture shows the same pixels and must filter alike. Before its first upload
    // there is nothing to set, and UploadTexture applies the settings itself.
    if (m_UnscaledUploaded)
        m_TextureSettings.Apply(int(m_UnscaledTexID), GetDimension(), m_MipMap, GetActiveTextureColorSpace());
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    if (HoldsOnlyDeviceCopy() && !force)
        return;
    DeleteGfxTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (HoldsOnlyDeviceCopy())
        return;
    // Pixels in memory go straight up. A readable texture without pixels takes this way too, so
    // that UploadTexture can report the loss.
    if (m_TexData || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    // Reading the object again replaces its settings with the stored ones. The copy brings back
    // filter, wrap and other values changed since loading, and ApplySettings passes them to the
    // device.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

void Texture2D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Textures loaded or created in these two modes may have no pixels yet; returning here avoids
    // a false error about missing memory.
    if ((loadMode == kLoadModeDefault || loadMode == kLoadModeCreatedFromCode) && !m_TexData)
        return;
    if ((loadMode & 2) && m_TextureUploaded)
        return;
    UploadTexture(false);
}

void Texture2D::OnLoadedOnLoaderThread()
{
    {
        Mutex::AutoLock lock(PendingMutex());
        // Runs on the loader thread, so the texture is only queued; the upload happens in
        // UploadPendingTextures. The lock ends with the inner block, so neither the hook nor the
        // sleep below holds up a thread that wants the list.
        PendingList().push_back(this);
    }
    if (s_TextureQueuedHook != nullptr)
        s_TextureQueuedHook(*this);
    Thread::Sleep(0.001);
}

void UploadPendingTextures()
{
    Mutex& mutex = PendingMutex();
    mutex.Lock();
    std::vector<Texture2D*> taken;
    // Swapping takes the whole queue in one step and leaves it empty; textures queued later wait
    // for the next call.
    taken.swap(PendingList());
    int64_t total = 0;
    for (Texture2D* texture : taken)
        total += int64_t(texture->GetCompleteImageSize()) * texture->GetImageCount();
    // A large batch keeps the lock, so the loader thread waits at its next push instead of adding
    // more. One 512 x 512 image at 4 bytes a pixel is 1048576 bytes and holds it; a 256 x 256 one
    // is 262144 and does not.
    const bool holdLock = total > kPendingUploadBudget;
    s_LastUploadHeldLock = holdLock;
    if (!holdLock)
        mutex.Unlock();
    // Textures without pixels are passed over, as UploadTexture would report an error for them.
    for (Texture2D* texture : taken)
        if (texture->GetRawImageData())
            texture->UploadTexture(false);
    if (holdLock)
        mutex.Unlock();
}

bool DidLastPendingUploadHoldLock()
{
    return s_LastUploadHeldLock;
}

int GetPendingUploadCount()
{
    Mutex::AutoLock lock(PendingMutex());
    return int(PendingList().size());
}

void SetTextureQueuedHookForTests(void (*hook)(Texture2D& texture))
{
    s_TextureQueuedHook = hook;
}

// ---------------------------------------------------------------------------------------------
// Pixel access

bool Texture2D::CheckReadable() const
{
    // Tells apart why pixels are missing: a readable texture has lost or not yet received them,
    // while one that is not readable gave them up at its upload.
    if (m_TexData)
        return true;
    if (m_IsReadable)
        ReportTextureError(TextureMessage("Texture '%s' has no data", *this).c_str(), this);
    else
        ReportTextureError(
            TextureMessage("Texture '%s' is not readable, the texture memory can not be accessed from "
                           "scripts. You can make the texture readable in the Texture Import Settings.",
                           *this)
                .c_str(),
            this);
    return false;
}

static bool CheckImageIndex(const Texture2D& texture, int image, const char* operation)
{
    if (image >= 0 && image < texture.GetImageCount())
        return true;
    ReportTextureError(FormatString("%s called on an undefined image (valid values are 0 - %d", operation,
                                    texture.GetImageCount() - 1)
                           .c_str(),
                       &texture);
    return false;
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    // A failed check is logged and reads as opaque white, so callers cannot tell it from a white
    // pixel by the result.
    if (!CheckReadable() || !CheckImageIndex(*this, image, "GetPixel"))
        return kOpaqueWhite;
    // Level 0 of any format: the pixel read decodes DXT blocks and reports the formats it cannot read.
    ColorRGBAByte color;
    GetImagePixel(color, GetRawImageData(image), m_Width, m_Height, m_TextureFormat,
                  m_TextureSettings.m_WrapMode, x, y);
    // Bytes are mapped to 0 to 1, with 255 giving exactly 1.
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckReadable() || !CheckImageIndex(*this, image, "GetPixelBilinear"))
        return kOpaqueWhite;
    ColorRGBAf color;
    GetImagePixelBilinear(color, GetRawImageData(image), m_Width, m_Height, m_TextureFormat,
                          m_TextureSettings.m_WrapMode, u, v);
    return color;
}

void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckReadable() || !CheckImageIndex(*this, image, "SetPixel"))
        return;
    ImageRef level;
    // GetImageRef fails here for compressed formats, which can be read through GetPixel but not
    // written.
    if (!GetImageRef(level, image, 0))
    {
        if (IsAnyCompressedTextureFormat(m_TextureFormat))
            ReportTextureError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8",
                               this);
        else
            ReportTextureError("Unable to retrieve image reference", this);
        return;
    }
    // Changes level 0 in memory; Apply is needed to rebuild the smaller levels and show the change
    // on the device.
    SetImagePixel(level, x, y, m_TextureSettings.m_WrapMode, color);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors,
                          int image) const
{
    // An empty rectangle succeeds before any check, even on a texture that is not readable.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ReportTextureError("Invalid mip level", this);
        return false;
    }
    if (!CheckImageIndex(*this, image, "GetPixels"))
        return false;
    // Offset and size both come from the chosen level, so x and y count in pixels of that level,
    // not of level 0.
    const uint8_t* data =
        GetRawImageData(image) + MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    return GetImagePixels(data, LevelSize(m_Width, mipLevel), LevelSize(m_Height, mipLevel), m_TextureFormat,
                          x, y, width, height, colors);
}

void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors,
                          int mipLevel, int image)
{
    if (width == 0 || height == 0)
        return;
    if (!CheckReadable())
        return;
    if (mipLevel < 0 || mipLevel >= GetMipmapCount())
    {
        ReportTextureError("Invalid mip level", this);
        return;
    }
    if (!CheckImageIndex(*this, image, "SetPixels"))
        return;
    // Writes one level and leaves the others alone. Rebuilding the mip maps afterwards would
    // replace anything written to a level above 0.
    uint8_t* data = GetRawImageData(image) + MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    SetImagePixels(data, LevelSize(m_Width, mipLevel), LevelSize(m_Height, mipLevel), m_TextureFormat, x, y,
                   width, height, colorCount, colors);
}

// Writes the whole level as RGBA32, so the destination must hold width times height pixels of that
// level, 4 bytes each. Only the first image is read.
bool Texture2D::GetPixels32(int mipLevel, ColorRGBAByte* destination) const
{
    const int width = LevelSize(m_Width, mipLevel);
    const int height = LevelSize(m_Height, mipLevel);
    ImageRef out(width, height, width * 4, kTexFormatRGBA32, reinterpret_cast<uint8_t*>(destination));
    ImageRef level;
    if (GetImageRef(level, 0, mipLevel))
    {
        out.BlitImage(level, kBlitScaleNone);
        return true;
    }
    if (!m_TexData || !IsAnyCompressedTextureFormat(m_TextureFormat) || mipLevel < 0 ||
        mipLevel >= GetMipmapCount())
        return false;

    const uint8_t* data = GetRawImageData(0) + MipLevelOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    const int edge = MinimumDecodeEdge(m_TextureFormat);
    bool decoded;
    // Sizes made of whole decode edges are decoded straight into the caller's memory. Others go
    // through a scratch image: a 4 x 4 level of a 4-bit PVRTC format is decoded as 8 x 8 and its
    // first 4 x 4 pixels are copied.
    if (width % edge == 0 && height % edge == 0)
        decoded = DecodeCompressedLevel(m_TextureFormat, width, height, data, width, height,
                                        reinterpret_cast<uint8_t*>(destination));
    else
    {
        const int scratchWidth = RoundUp(std::max(edge, width), edge);
        const int scratchHeight = RoundUp(std::max(edge, height), edge);
        Image scratch(scratchWidth, scratchHeight, kTexFormatRGBA32);
        decoded =
            scratch.IsValid() && DecodeCompressedLevel(m_TextureFormat, width, height, data, scratchWidth,
                                                       scratchHeight, scratch.GetImageData());
        if (decoded)
            out.BlitImage(ImageRef::ClipSubImage(scratch, 0, 0, width, height), kBlitScaleNone);
    }
    if (!decoded)
    {
        // Nothing undecoded reaches the caller: the level reads as opaque white.
        out.ClearImage(ColorRGBAByte(255, 255, 255, 255), kClearColor | kClearAlpha);
        ReportTextureError("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", this);
        return false;
    }
    return true;
}

void Texture2D::SetPixels32(int mipLevel, const ColorRGBAByte* colors, int colorCount)
{
    ImageRef level;
    // The count must match the level exactly, 32 colours for an 8 x 4 level; otherwise, or when
    // the level cannot be referenced, nothing is written and nothing is logged.
    if (!GetImageRef(level, 0, mipLevel) || colorCount != level.GetWidth() * level.GetHeight())
        return;
    ImageRef source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                    reinterpret_cast<uint8_t*>(const_cast<ColorRGBAByte*>(colors)));
    level.BlitImage(source, kBlitScaleNone);
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipMaps)
{
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ReportTextureError("Trying to read pixels out of bounds", this);
        return;
    }
    if (width < 0 || height < 0)
    {
        ReportTextureError("Negative read pixels rectangle width|height", this);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // Logged but not fatal: the read goes on with whatever the device has bound.
    if (!device.IsInsideFrame() && device.GetActiveRenderTexture() == nullptr)
        ReportTextureError(
            "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
            this);
    if (image < 0 || image >= m_ImageCount)
    {
        ReportTextureError(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d",
                                        image, m_ImageCount - 1)
                               .c_str(),
                           this);
        return;
    }
    const int renderer = device.GetRenderer();
    const bool gles = renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES30;
    if (m_TextureFormat != kTexFormatRGB24 && m_TextureFormat != kTexFormatARGB32 &&
        !(m_TextureFormat == kTexFormatAlpha8 && gles))
    {
        ReportTextureError("Unsupported image format - the texture needs to be ARGB32 or RGB24", this);
        return;
    }
    ImageRef level;
    if (!GetImageRef(level, image, 0))
    {
        ReportTextureError("Unable to retrieve image reference", this);
        return;
    }
    // A start left of or below zero is cut off the rectangle: x = -10 with a width of 100 becomes
    // x = 0 with a width of 90.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Clipped to what fits between the destination corner and the texture's edge. The lower bound
    // of 0 covers rectangles the step above made negative.
    width = std::max(0, std::min(width, m_Width - destX));
    height = std::max(0, std::min(height, m_Height - destY));
    device.ReadbackImage(level, x, y, width, height, destX, destY);
    // Only the rectangle just read is turned over; the rest of the level keeps its rows.
    if (flip)
        ImageRef::ClipSubImage(level, destX, destY, width, height).FlipImageY();
    // The pixels and levels change in memory only; nothing is uploaded until Apply or another
    // update.
    if (rebuildMipMaps && m_MipMap)
        RebuildMipMap();
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Set before the upload, because UploadTexture looks at m_IsReadable at its end and frees
        // the pixels in that same call.
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // The levels of compressed textures cannot be rebuilt, so they are uploaded as stored,
    // whatever updateMipMaps says.
    if (IsAnyCompressedTextureFormat(m_TextureFormat) || !updateMipMaps)
        UpdateImageDataDontTouchMipmap();
    else
        UpdateImageData();
}

bool Texture2D::Resize(int width, int height, int format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ReportTextureError("Texture is not readable.", this);
        return false;
    }
    if (IsAnyCompressedTextureFormat(format))
    {
        ReportTextureError("Can't resize to a compressed texture format", this);
        return false;
    }
    // Makes a single image whose old contents are not carried over; the caller has to fill it and
    // call Apply. If InitTexture refuses the size, the old texture stays as it was.
    return InitTexture(width, height, format, mipMaps ? kTextureCreateMipMap : 0, 1, 0);
}

void Texture2D::Compress(bool)
{
    if (!m_IsReadable)
        ReportTextureError(
            TextureMessage("Texture '%s' is not readable, Compress will not work. You can make the "
                           "texture readable in the Texture Import Settings.",
                           *this)
                .c_str(),
            this);
}
