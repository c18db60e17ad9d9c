#pragma once
// A view of pixels in memory in one of the engine's texture formats: what read-back writes into
// (Texture2D::ReadPixels) and what the image blitter converts between. The view does not own the
// pixels.
#include <cstdint>

// Engine texture format codes of the uncompressed formats that images keep in memory.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGB565 = 7,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
};

// Bytes per pixel of the formats above; 0 for any other code.
int GetBytesPerPixel(int format);

class ImageReference
{
public:
    ImageReference() : m_Format(0), m_Width(0), m_Height(0), m_RowBytes(0), m_Pixels(nullptr) {}
    ImageReference(int width, int height, int rowBytes, int format, uint8_t* pixels);

    int GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }
    uint8_t* GetRowPtr(int row) const { return m_Pixels + int64_t(row) * m_RowBytes; }

private:
    int32_t m_Format;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RowBytes;
    uint8_t* m_Pixels; // null for sizes below 1 and for formats that are not kept in memory
};

// Converts the source into the destination with the source's lower-left corner at (x, y); the
// part outside the destination is left out. False, with nothing written, when either image has no
// pixels or a format that cannot be converted.
bool BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source);
