/*
 * Manages two kinds of texture: a volume that keeps its whole mip chain in one CPU block, and a
 * tiled texture whose texels live only on the device. A volume gets its block from InitTexture or
 * from a serialized stream, is edited by SetPixels and RebuildMipMap, and reaches the device
 * through UploadTexture. While m_Data is set, the size, format and mip flag must describe that
 * block, because LevelOffset turns them into addresses. A sparse texture has to pass Create before
 * it accepts tiles, since the tile checks divide by the tile size the device reported there.
 */
#include "Runtime/textures/Texture3D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
const int kMaxVolumeSize = 1024;
const int kMaxSparseSize = 16384;
// The chain and its spare pixel must stay addressable with the 32-bit sizes of the data block.
const int64_t kMaxVolumeDataSize = INT32_MAX;

// Zero and negative values are refused before the bit test, which zero would pass. For 64, 64 & 63
// is 0 and the size is accepted; for 96, 96 & 95 is 64 and it is refused.
bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Halves a side once per level and stops at 1, so a short side stays at 1 while longer ones go on
// shrinking: 8 x 4 x 2 becomes 2 x 1 x 1 at level 2. The shift is capped at 31 because shifting a
// 32-bit int by 32 or more is undefined.
int LevelSize(int size, int level)
{
    return std::max(1, size >> std::min(level, 31));
}

int FullChainCount(int width, int height, int depth)
{
    return ComputeMipCount(width, height, depth);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Texture3D

Texture3D::Texture3D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Width(0), m_Height(0), m_Depth(0), m_Format(kTexFormatARGB32),
      m_Data(nullptr), m_DataSize(0), m_MipMap(false), m_Uploaded(false)
{
}

Texture3D::~Texture3D()
{
    FreeData();
    DeleteGfxTexture();
}

// Clears m_Uploaded along with the device copy, so the destructor's own DeleteGfxTexture call then
// has nothing left to do.
bool Texture3D::ReleaseMainThreadResources()
{
    DeleteGfxTexture();
    return Super::ReleaseMainThreadResources();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Without texels there is nothing to send when loadMode has no bit besides
    // kLoadModeCreatedFromCode: such an object gets its block later, from InitTexture.
    if ((loadMode & ~kLoadModeCreatedFromCode) == 0 && !m_Data)
        return;
    UploadTexture(false);
}

// m_DataSize is left alone on purpose: TransferImageData calls this after the stream has already
// filled m_DataSize and compares that value afterwards. Callers that drop the block for good have
// to zero it themselves.
void Texture3D::FreeData()
{
    if (m_Data)
        FreeWithLabel(m_Data, kMemTexture);
    m_Data = nullptr;
}

// The device may already be gone, in which case only the flag is cleared. Clearing it makes
// repeated calls harmless and makes the next UploadTexture count as a first upload.
void Texture3D::DeleteGfxTexture()
{
    if (m_Uploaded)
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->DeleteTexture(int(m_TexID));
    m_Uploaded = false;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? FullChainCount(m_Width, m_Height, m_Depth) : 1;
}

// Adds up the levels, each with all its slices. A 4 x 4 x 2 volume of four-byte texels with three
// levels takes 128 + 16 + 4 = 148 bytes. The spare pixel is not included; callers add it to the
// allocation.
int64_t Texture3D::ComputeChainByteSize(int width, int height, int depth, int format, bool mipMaps)
{
    const int levels = mipMaps ? FullChainCount(width, height, depth) : 1;
    const int64_t bytesPerPixel = GetBytesPerPixel(format);
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
        total += bytesPerPixel * LevelSize(width, level) * LevelSize(height, level) * LevelSize(depth, level);
    return total;
}

// Sums the levels before the requested one, so level 0 starts at 0 and, in a 4 x 4 x 2 volume of
// four-byte texels, level 2 starts at 128 + 16 = 144. It must walk the sizes exactly as
// ComputeChainByteSize does. The narrowing to int holds because a block is only kept when its
// chain fits 32 bits.
int Texture3D::LevelOffset(int level) const
{
    const int64_t bytesPerPixel = GetBytesPerPixel(m_Format);
    int64_t offset = 0;
    for (int l = 0; l < level; ++l)
        offset += bytesPerPixel * LevelSize(m_Width, l) * LevelSize(m_Height, l) * LevelSize(m_Depth, l);
    return int(offset);
}

// Checks everything and allocates the new block before touching any member, so a false return
// leaves the previous volume and its device copy as they were. On success the volume has no device
// copy until the next upload.
bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMaps)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        ReportTextureError("Texture3D has non-power of two size", this);
        return false;
    }
    if (format > kTexFormatLuminanceAlpha16 || !IsValidTextureFormat(format))
    {
        ReportTextureError("Invalid texture format for Texture3D", this);
        return false;
    }
    // 1024 × 1024 × 1024 texels of four bytes are 2^32 bytes: the size is taken in 64 bits and
    // refused when the block could not be addressed.
    const int64_t dataSize = ComputeChainByteSize(width, height, depth, format, mipMaps);
    // One extra pixel is allocated behind the chain. m_DataSize does not count it, so uploads and
    // serialization see the chain alone.
    const int64_t spare = GetBytesPerPixel(format);
    if (width > kMaxVolumeSize || height > kMaxVolumeSize || depth > kMaxVolumeSize ||
        dataSize + spare > kMaxVolumeDataSize)
    {
        ReportTextureError("Texture3D has out of range width / height / depth", this);
        return false;
    }
    uint8_t* data = static_cast<uint8_t*>(
        MallocWithLabel(size_t(dataSize + spare), 32, kMemTexture, 0, __FILE__, __LINE__));
    if (!data)
        return false;
    // The texels do not start at zero: every byte holds this value until SetPixels or another
    // writer replaces it.
    std::memset(data, 0xCD, size_t(dataSize + spare));

    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipMap = mipMaps;
    // The old block and device copy go only now, when nothing can fail any more.
    FreeData();
    DeleteGfxTexture();
    m_Data = data;
    m_DataSize = int32_t(dataSize);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

// Runs as the last step of Transfer, when size, format, mip flag and m_DataSize have already been
// read. The old block is released first, so it is gone even if the new data is refused. Both the
// length in the stream and m_DataSize must equal the computed size: 4 x 4 x 4 texels of four bytes
// without mips need exactly 256.
void Texture3D::TransferImageData(BinaryReadTransfer& transfer)
{
    FreeData();
    DeleteGfxTexture();
    unsigned byteSize = 0;
    transfer.TransferTypeless(&byteSize, "image data", 0);
    // The sizes come from a file; the pixel code trusts them, so they must describe exactly the
    // bytes that follow.
    const bool sizesInRange = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height) &&
                              IsPowerOfTwoSize(m_Depth) && m_Width <= kMaxVolumeSize &&
                              m_Height <= kMaxVolumeSize && m_Depth <= kMaxVolumeSize;
    const bool formatValid = m_Format <= kTexFormatLuminanceAlpha16 && IsValidTextureFormat(m_Format);
    // The byte size is computed only for a usable size and format. The -1 is never compared with
    // anything, because the tests below report those two cases first.
    const int64_t expected = sizesInRange && formatValid
                                 ? ComputeChainByteSize(m_Width, m_Height, m_Depth, m_Format, m_MipMap)
                                 : -1;
    std::string fault;
    if (!sizesInRange)
        fault = FormatString("is %d x %d x %d, where this player reads powers of two up to %d a side",
                             m_Width, m_Height, m_Depth, kMaxVolumeSize);
    else if (!formatValid)
        fault = FormatString("has a format a volume cannot hold (%d)", m_Format);
    else if (expected + GetBytesPerPixel(m_Format) > kMaxVolumeDataSize || int64_t(byteSize) != expected ||
             int64_t(m_DataSize) != expected)
        fault = "has image data that does not match its size and format";
    if (!fault.empty())
    {
        const CacheReaderBase* cacher = transfer.GetCachedReader().GetCacher();
        const core::string file = cacher != nullptr ? cacher->GetPathName() : core::string();
        const std::string where =
            file.empty() ? std::string() : FormatString(" in the file '%s'", file.c_str());
        ReportTextureError(
            FormatString("Texture3D '%s'%s %s; the data is dropped", GetName(), where.c_str(), fault.c_str())
                .c_str(),
            this);
        transfer.TransferTypelessData(byteSize, nullptr);
        // A refused volume ends up empty: no block, zero sides and zero bytes. An unknown format
        // is replaced as well, so that later format lookups get a valid value.
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        if (!IsValidTextureFormat(m_Format))
            m_Format = kTexFormatARGB32;
        return;
    }
    m_Data = static_cast<uint8_t*>(MallocWithLabel(size_t(byteSize) + size_t(GetBytesPerPixel(m_Format)), 32,
                                                   kMemTexture, 0, __FILE__, __LINE__));
    transfer.TransferTypelessData(byteSize, m_Data);
    // After a failed allocation the sides keep their values while the block is missing, which is
    // why the pixel methods test m_Data and not the size.
    if (!m_Data)
        m_DataSize = 0;
    SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

bool Texture3D::ExtractImage(ImageRef& destination, int) const
{
    if (!m_Data)
        return false;
    // Slice 0 of level 0 begins at m_Data itself, and m_Height rows end just before slice 1.
    ImageRef slice(m_Width, m_Height, ComputeRowBytes(m_Width, m_Format), m_Format, m_Data);
    destination.BlitImage(slice, kBlitScaleBilinear);
    return true;
}

bool Texture3D::UploadTexture(bool force)
{
    if (!gGraphicsCaps.has3DTexture)
        return false;
    // The last argument is 1 for a first or forced upload and 0 when a volume that is already on
    // the device is sent again.
    GetGfxDevice().UploadTexture3D(int(m_TexID), m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format,
                                   CountMipmaps(), (force || !m_Uploaded) ? 1u : 0u);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    m_Uploaded = true;
    return true;
}

// The mip chain is rebuilt before the upload so that the device receives the new levels. Passing
// false keeps levels that were written one by one through SetPixels.
void Texture3D::Apply(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMap();
    UploadTexture(false);
}

// Changes the CPU block only; an upload has to follow before the device shows the result. Volumes
// without a mip chain or without data are skipped silently, compressed ones with an error.
void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || !m_Data)
        return;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        ReportTextureError("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    BuildMipChain(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

// The CPU block stays, so UploadToGfxDevice can restore the device copy later.
void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteGfxTexture();
}

void Texture3D::SetPixels(int colorCount, const ColorRGBAf* colors, int mipLevel)
{
    if (colorCount == 0 || !colors)
        return;
    if (!m_Data)
    {
        ReportTextureError("Texture has no data", this);
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ReportTextureError("Invalid mip level", this);
        return;
    }
    const int width = LevelSize(m_Width, mipLevel);
    // Slices lie directly behind each other, so a level is handled as one tall image: row y of
    // slice z is row z * height + y. Level 0 of an 8 x 4 x 2 volume becomes 8 wide and 8 rows
    // high, level 1 becomes 4 wide and 2 rows high.
    const int rows = LevelSize(m_Height, mipLevel) * LevelSize(m_Depth, mipLevel);
    SetImagePixels(m_Data + LevelOffset(mipLevel), width, rows, m_Format, 0, 0, width, rows, colorCount,
                   colors);
}

// A null destination counts as success and returns before the data and level checks. Otherwise the
// buffer needs room for width * height * depth colors of the chosen level.
bool Texture3D::GetPixels(ColorRGBAf* colors, int mipLevel) const
{
    if (!colors)
        return true;
    if (!m_Data)
    {
        ReportTextureError("Texture has no data", this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= CountMipmaps())
    {
        ReportTextureError("Invalid mip level", this);
        return false;
    }
    const int width = LevelSize(m_Width, mipLevel);
    const int rows = LevelSize(m_Height, mipLevel) * LevelSize(m_Depth, mipLevel);
    return GetImagePixels(m_Data + LevelOffset(mipLevel), width, rows, m_Format, 0, 0, width, rows, colors);
}

// ---------------------------------------------------------------------------------------------
// SparseTexture

SparseTexture::SparseTexture(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Width(0), m_Height(0), m_MipCount(1), m_TileWidth(1), m_TileHeight(1),
      m_Format(kTexFormatARGB32), m_Created(false)
{
}

SparseTexture::~SparseTexture()
{
    DestroyDeviceTexture();
}

bool SparseTexture::ReleaseMainThreadResources()
{
    DestroyDeviceTexture();
    return Super::ReleaseMainThreadResources();
}

void SparseTexture::DestroyDeviceTexture()
{
    if (m_Created)
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->DeleteTexture(int(m_TexID));
    m_Created = false;
}

// There is no CPU copy and UploadToGfxDevice does nothing here, so afterwards the texture needs
// Create again, followed by its tiles.
void SparseTexture::UnloadFromGfxDevice(bool)
{
    DestroyDeviceTexture();
}

IMPLEMENT_OBJECT_SERIALIZE(SparseTexture)

bool SparseTexture::Create(int width, int height, int format, int mipCount, bool linear)
{
    if (!IsValidTextureFormat(format))
    {
        ReportTextureError("Invalid texture format for SparseTexture", this);
        return false;
    }
    if (gGraphicsCaps.maxSparseTextureSize <= 0)
    {
        ReportTextureError("Sparse textures are not supported", this);
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxSparseSize || height > kMaxSparseSize)
    {
        ReportTextureError("SparseTexture has out of range width / height", this);
        return false;
    }
    // The bound is tested first because format indexes the support table right after it.
    if (format >= kGraphicsCapsTextureFormatCount || !gGraphicsCaps.supportsTextureFormat[format])
    {
        ReportTextureError("SparseTexture format is not supported on this platform", this);
        return false;
    }
    const int fullChain = ComputeMipCount(width, height, 1);
    // Any other request is clamped to 1 up to the full chain: with 11 possible levels, 20 becomes
    // 11 and 0 becomes 1.
    mipCount = mipCount == -1 ? fullChain : std::max(1, std::min(mipCount, fullChain));
    m_ColorSpace = linear ? 0 : 1;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_MipCount = mipCount;
    m_Created = true;
    const SparseTextureInfo info =
        GetGfxDevice().CreateSparseTexture(int(m_TexID), width, height, format, mipCount);
    // CheckTileArgs divides by these, so a tile size of 0 from the device is raised to 1.
    m_TileWidth = std::max(1, int(info.tileWidth));
    m_TileHeight = std::max(1, int(info.tileHeight));
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    return true;
}

// Shared gate of both tile uploads. A device without sparse support is refused without a message;
// every other refusal is reported.
bool SparseTexture::CheckTileArgs(int tileX, int tileY, int mipLevel) const
{
    if (gGraphicsCaps.maxSparseTextureSize <= 0)
        return false;
    if (!m_Created)
    {
        ReportTextureError("Uploading sparse texture tile before the texture is initialized!", this);
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_MipCount)
    {
        ReportTextureError("Invalid mip level for sparse texture tile upload", this);
        return false;
    }
    // Rounded up so that a partly covered tile at the edge counts: a width of 300 with tiles of
    // 128 gives (300 + 127) / 128 = 3, so X runs from 0 to 2.
    const int tilesX = (m_Width + m_TileWidth - 1) / m_TileWidth;
    const int tilesY = (m_Height + m_TileHeight - 1) / m_TileHeight;
    if (tileX < 0 || tileX >= tilesX)
    {
        ReportTextureError("Invalid tile X index for sparse texture tile upload", this);
        return false;
    }
    if (tileY < 0 || tileY >= tilesY)
    {
        ReportTextureError("Invalid tile Y index for sparse texture tile upload", this);
        return false;
    }
    return true;
}

void SparseTexture::UpdateTile(int tileX, int tileY, int mipLevel, const ColorRGBAByte* colors,
                               int colorCount)
{
    if (!CheckTileArgs(tileX, tileY, mipLevel))
        return;
    if (IsAnyCompressedTextureFormat(m_Format))
    {
        ReportTextureError("Can't upload color data into a compressed sparse texture", this);
        return;
    }
    if (!colors)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, nullptr, 0);
        return;
    }
    // A level smaller than a tile needs only its own texels: a 32 x 32 level with 128 x 128 tiles
    // expects 1024 colors.
    const int width = std::min(LevelSize(m_Width, mipLevel), m_TileWidth);
    const int height = std::min(LevelSize(m_Height, mipLevel), m_TileHeight);
    if (colorCount < width * height)
    {
        ReportTextureError("Not enough data passed for sparse texture tile upload", this);
        return;
    }
    if (m_Format == kTexFormatRGBA32)
    {
        UpdateTileRaw(tileX, tileY, mipLevel, reinterpret_cast<const uint8_t*>(colors), colorCount * 4);
        return;
    }
    // Other formats go through a temporary image of the same size, so the blit converts without
    // scaling. The const_cast below is needed only to build the image reference; the caller's
    // colors serve as the source.
    Image converted(width, height, m_Format);
    if (!converted.IsValid())
        return;
    ImageRef source(width, height, width * 4, kTexFormatRGBA32,
                    reinterpret_cast<uint8_t*>(const_cast<ColorRGBAByte*>(colors)));
    converted.BlitImage(source, kBlitScaleNone);
    UpdateTileRaw(tileX, tileY, mipLevel, converted.GetImageData(),
                  ComputeImageByteSize(width, height, m_Format));
}

// Takes texels already in the texture's format. Null data skips the length check, since unloading
// a tile carries no bytes.
void SparseTexture::UpdateTileRaw(int tileX, int tileY, int mipLevel, const uint8_t* data, int byteCount)
{
    if (!CheckTileArgs(tileX, tileY, mipLevel))
        return;
    const int width = std::min(LevelSize(m_Width, mipLevel), m_TileWidth);
    const int height = std::min(LevelSize(m_Height, mipLevel), m_TileHeight);
    const int tileBytes = ComputeImageByteSize(width, height, m_Format);
    if (data && byteCount < tileBytes)
    {
        ReportTextureError("Not enough data passed for sparse texture tile upload", this);
        return;
    }
    // Compressed data is stored in rows of blocks, so the row size is the tile size divided by
    // block rows. A 128 x 128 tile with 4 x 4 blocks of 16 bytes holds 16384 bytes in 32 block
    // rows, which gives 512 bytes per row.
    const int blockRows =
        std::max(1, (height + GetTextureFormatBlockEdge(m_Format) - 1) / GetTextureFormatBlockEdge(m_Format));
    GetGfxDevice().UploadSparseTextureTile(int(m_TexID), tileX, tileY, mipLevel, data, byteCount,
                                           tileBytes / blockRows);
}
