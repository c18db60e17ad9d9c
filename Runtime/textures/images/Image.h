#pragma once
// The CPU view of one image (ImageRef) and its owning form (Image), with the byte-size rules
// that every texture, the graphics device's uploads and the image codecs size their buffers by.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/textures/images/ImageBlit.h"
#include "Runtime/textures/images/TextureFormat.h"

// Bytes of one image of the format. Block formats count whole blocks (ETC and EAC included, as
// their decoders and the GL read them); PVRTC counts bits over the image clamped to its minimum
// size. Sizes that do not fit an int come back as INT32_MAX, which no allocation can serve.
int ComputeImageByteSize(int width, int height, int format);
// 1 + floor(log2(max(width, height, depth))).
int ComputeMipCount(int width, int height, int depth);
int ComputeMipChainByteSize(int width, int height, int format, int levelCount);
int ComputeFullMipChainByteSize(int width, int height, int format);

// True for the ten uncompressed formats with a CPU pixel layout (1-8, 13, 14).
bool IsCPUPixelFormat(int format);

// A view of an image in memory that somebody else owns; copied freely. Row 0 comes first in
// memory (the bottom row of a texture).
class ImageRef
{
public:
    ImageRef() = default;
    // The data pointer is kept only for a CPU pixel format and a size of at least 1 × 1.
    ImageRef(int width, int height, int rowBytes, int format, uint8_t* data);
    static ImageRef Create(int width, int height, int rowBytes, int format, uint8_t* data)
    {
        return ImageRef(width, height, rowBytes, format, data);
    }

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Data; }
    uint8_t* GetRowPtr(int row) const { return m_Data + int64_t(row) * m_RowBytes; }
    bool IsValid() const { return m_Data != nullptr; }

    // A view of a rectangle of the source, clipped to it.
    static ImageRef ClipSubImage(const ImageRef& source, int x, int y, int width, int height);

    // This image from the source, converted and, as the mode says, rescaled.
    void BlitImage(const ImageRef& source, int scaleMode = kBlitScaleNone) const;
    // The source with its row 0, column 0 at (x, y) of the destination, clipped, not rescaled.
    static void BlitImageAt(const ImageRef& destination, int x, int y, const ImageRef& source);
    // Replaces the channels that the flags (kClearColor, kClearAlpha) pick.
    void ClearImage(const ColorRGBAByte& color, int flags) const;
    void FlipImageY() const;

    PixelSurface GetPixelSurface() const;

protected:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Data = nullptr;
};

// An image that owns its pixels: row bytes × height plus a 16-byte tail pad, 16-byte aligned.
// Pixels are not initialised.
class Image : public ImageRef
{
public:
    Image() = default;
    Image(int width, int height, int format) { Create(width, height, format); }
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Frees the old storage; no storage for a format outside the CPU pixel formats or an empty size.
    void Create(int width, int height, int format);
    // A new layout without converting pixels; the storage is kept when it is large enough (or,
    // with exactSize, exactly as large).
    void Reformat(int width, int height, int format, bool exactSize = false);
    // A converted and rescaled copy of the source, which may be this image.
    void ReformatFrom(const ImageRef& source, int width, int height, int format, int scaleMode);
    void ReformatImage(int width, int height, int format, int scaleMode = kBlitScaleBilinear);

private:
    void Free();
    static uint8_t* Allocate(int width, int height, int format);
};
