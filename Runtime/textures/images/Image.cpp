/*
 * Computes the byte sizes of images and mip chains, and implements ImageRef, a view of pixel
 * memory, and Image, which owns its memory. ImageRef's operations wrap the view in a PixelSurface
 * and pass it to the surface functions; with a null m_Data they do nothing. Image obtains its
 * pixels from Allocate and releases them in Free. When Allocate refuses, the size and format are
 * still recorded, so m_Data alone tells whether there are pixels.
 */
#include "Runtime/textures/images/Image.h"

#include <algorithm>
#include <climits>

#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// Partial blocks count as whole ones: 5×3 pixels in 4×4 blocks need 2 * 1 = 2 blocks.
int64_t Blocks(int64_t w, int64_t h, int64_t n)
{
    return ((w + n - 1) / n) * ((h + n - 1) / n);
}

// Sizes are computed in 64 bits and capped here, so an oversized image reports INT_MAX instead of
// a wrapped, possibly negative number.
int SaturateToInt(int64_t bytes)
{
    return bytes > INT_MAX ? INT_MAX : int(bytes);
}

// Allocation and release must name the same label, hence one constant for both.
const int kImageLabel = kMemTexture;
} // namespace

// The first test is a range over the enum, so it depends on the order of the values between
// kTexFormatAlpha8 and kTexFormatBGR24.
bool IsCPUPixelFormat(int format)
{
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32;
}

int ComputeImageByteSize(int width, int height, int format)
{
    const int64_t w = width, h = height;
    int64_t bytes = 0;
    switch (format)
    {
    // 8-byte 4×4 blocks.
    case kTexFormatDXT1:
    case kTexFormatATC_RGB:
    case kTexFormatETC1_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_SIGNED:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1:
        bytes = 8 * Blocks(w, h, 4);
        break;
    // 16-byte 4×4 blocks.
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA:
    case kTexFormatEAC_RG11:
    case kTexFormatEAC_RG11_SIGNED:
    case kTexFormatETC2_RGBA8:
    case kTexFormatASTC_4X4:
    case kTexFormatASTC2_4X4:
        bytes = 16 * Blocks(w, h, 4);
        break;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        // Width and height count as at least 8 pixels here: a 4×4 level takes 8 * 4 * 8 = 256
        // bits, or 32 bytes.
        bytes = (std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8) + 7) / 8;
        break;
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        bytes = (std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8) + 7) / 8;
        break;
    case kTexFormatCompressed38:
    case kTexFormatCompressed39:
    case kTexFormatCompressed40:
        bytes = 0;
        break;
    case kTexFormatASTC_5X5:
    case kTexFormatASTC2_5X5:
        bytes = 16 * Blocks(w, h, 5);
        break;
    case kTexFormatASTC_6X6:
    case kTexFormatASTC2_6X6:
        bytes = 16 * Blocks(w, h, 6);
        break;
    case kTexFormatASTC_8X8:
    case kTexFormatASTC2_8X8:
        bytes = 16 * Blocks(w, h, 8);
        break;
    case kTexFormatASTC_10X10:
    case kTexFormatASTC2_10X10:
        bytes = 16 * Blocks(w, h, 10);
        break;
    case kTexFormatASTC_12X12:
    case kTexFormatASTC2_12X12:
        bytes = 16 * Blocks(w, h, 12);
        break;
    default:
        bytes = h * w * GetBytesPerPixel(format);
        break;
    }
    return SaturateToInt(bytes);
}

int ComputeMipCount(int width, int height, int depth)
{
    // The largest side decides. A side of 100 halves to 50, 25, 12, 6, 3 and 1, which makes 7
    // levels; a size of 1 or less gives 1.
    int size = std::max(width, std::max(height, depth));
    int count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

int ComputeMipChainByteSize(int width, int height, int format, int levelCount)
{
    if (width == 0 || height == 0 || levelCount < 1)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < levelCount; ++i)
    {
        // Shifting an int by 32 or more is undefined, hence the cap at 31. Sides stop at 1, so
        // small levels still cost a block: 8×8 DXT1 with 4 levels takes 32 + 8 + 8 + 8 = 56 bytes.
        const int s = std::min(i, 31);
        total += ComputeImageByteSize(std::max(1, width >> s), std::max(1, height >> s), format);
    }
    return SaturateToInt(total);
}

int ComputeFullMipChainByteSize(int width, int height, int format)
{
    return ComputeMipChainByteSize(width, height, format, ComputeMipCount(width, height, 1));
}

// ---- ImageRef

ImageRef::ImageRef(int width, int height, int rowBytes, int format, uint8_t* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Data(nullptr)
{
    // An unusable size or format leaves m_Data null while the other fields keep what was passed.
    if (data && width >= 1 && height >= 1 && IsCPUPixelFormat(format))
        m_Data = data;
}

PixelSurface ImageRef::GetPixelSurface() const
{
    PixelSurface surface;
    surface.Init(m_Width, m_Height, m_RowBytes, PixelFormatForTextureFormat(m_Format), m_Data);
    return surface;
}

ImageRef ImageRef::ClipSubImage(const ImageRef& source, int x, int y, int width, int height)
{
    if (!source.m_Data)
        return ImageRef(0, 0, 0, source.m_Format, nullptr);
    const int64_t x0 = x < 0 ? 0 : std::min(x, source.m_Width);
    const int64_t y0 = y < 0 ? 0 : std::min(y, source.m_Height);
    // The sum is formed in 64 bits so that a huge width cannot overflow. In a source 100 wide, x
    // 90 with width 20 leaves 10 columns.
    const int64_t w = std::max<int64_t>(0, std::min<int64_t>(int64_t(width) + x0, source.m_Width) - x0);
    const int64_t h = std::max<int64_t>(0, std::min<int64_t>(int64_t(height) + y0, source.m_Height) - y0);
    // The result points into the source's pixels and keeps its row stride, so it is valid only as
    // long as that memory. An empty clip loses its pointer in the constructor.
    uint8_t* data = source.m_Data + x0 * GetBytesPerPixel(source.m_Format) + y0 * source.m_RowBytes;
    return ImageRef(int(w), int(h), source.m_RowBytes, source.m_Format, data);
}

void ImageRef::BlitImage(const ImageRef& source, int scaleMode) const
{
    if (!m_Data || !source.m_Data)
        return;
    BlitPixelSurface(GetPixelSurface(), source.GetPixelSurface(), scaleMode);
}

void ImageRef::BlitImageAt(const ImageRef& destination, int x, int y, const ImageRef& source)
{
    if (!destination.m_Data || !source.m_Data)
        return;
    BlitPixelSurfaceAt(destination.GetPixelSurface(), x, y, source.GetPixelSurface());
}

void ImageRef::ClearImage(const ColorRGBAByte& color, int flags) const
{
    if (!m_Data)
        return;
    // Packs the colour with blue in the lowest byte: opaque red becomes 0xFFFF0000.
    const uint32_t bgra =
        uint32_t(color.b) | (uint32_t(color.g) << 8) | (uint32_t(color.r) << 16) | (uint32_t(color.a) << 24);
    ClearPixelSurface(GetPixelSurface(), bgra, flags);
}

void ImageRef::FlipImageY() const
{
    if (!m_Data)
        return;
    FlipPixelSurfaceVertically(GetPixelSurface());
}

// ---- Image

Image::~Image()
{
    Free();
}

Image::Image(Image&& other) noexcept : ImageRef(other)
{
    // Both images would otherwise free the same block. The moved-from image keeps its size and
    // format but has no pixels.
    other.m_Data = nullptr;
}

Image& Image::operator=(Image&& other) noexcept
{
    // Without this test, moving an image onto itself would free its pixels and lose the pointer.
    if (this != &other)
    {
        Free();
        static_cast<ImageRef&>(*this) = other;
        other.m_Data = nullptr;
    }
    return *this;
}

void Image::Free()
{
    if (m_Data)
        FreeWithLabel(m_Data, kImageLabel);
    // Clearing the pointer makes a second Free harmless; size and format stay as they were.
    m_Data = nullptr;
}

uint8_t* Image::Allocate(int width, int height, int format)
{
    if (width < 1 || height < 1 || !IsCPUPixelFormat(format))
        return nullptr;
    // The 64-bit product cannot wrap for large sizes. The block is 16 bytes longer than the pixels
    // themselves.
    const int64_t bytes = int64_t(width) * GetBytesPerPixel(format) * height + 16;
    // Row bytes are 32-bit; a larger image cannot be addressed.
    if (int64_t(width) * GetBytesPerPixel(format) > INT_MAX)
        return nullptr;
    return static_cast<uint8_t*>(MallocWithLabel(size_t(bytes), 16, kImageLabel, 0, __FILE__, __LINE__));
}

void Image::Create(int width, int height, int format)
{
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = ComputeRowBytes(width, format);
    m_Data = Allocate(width, height, format);
}

void Image::Reformat(int width, int height, int format, bool exactSize)
{
    // Must be taken before the fields change. It reflects the current size, not the block's real
    // one, so after shrinking in place, growing back allocates anew.
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + GetBytesPerPixel(m_Format);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = ComputeRowBytes(width, format);
    const int64_t newSize = int64_t(height) * m_RowBytes + GetBytesPerPixel(format);
    const bool allowed = width >= 1 && height >= 1 && IsCPUPixelFormat(format);
    // With exactSize the block is reused only for an equal size, otherwise also for a smaller one.
    // Reused bytes are not converted to the new format.
    const bool keep = exactSize ? oldSize == newSize : oldSize >= newSize;
    if (m_Data && keep && allowed)
        return;
    Free();
    m_Data = Allocate(width, height, format);
}

void Image::ReformatFrom(const ImageRef& source, int width, int height, int format, int scaleMode)
{
    // If this fails, the blit below does nothing and the image ends up without pixels.
    uint8_t* storage = Allocate(width, height, format);
    const int rowBytes = ComputeRowBytes(width, format);
    ImageRef(width, height, rowBytes, format, storage).BlitImage(source, scaleMode);
    // Freed only now: the source may be this image.
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Data = storage;
}

void Image::ReformatImage(int width, int height, int format, int scaleMode)
{
    // Passes the image as its own source, which works because ReformatFrom frees the old pixels
    // after the blit. An unchanged size and format costs nothing.
    if (width != m_Width || height != m_Height || format != m_Format)
        ReformatFrom(*this, width, height, format, scaleMode);
}
