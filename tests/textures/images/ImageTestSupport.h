#pragma once
// Helpers of the image tests: one-row conversions and small byte images.
#include <cstdint>
#include <vector>

#include "Runtime/textures/images/Image.h"

// The pixels of a width × height image of the format, converted (and rescaled as the mode says)
// from the source bytes.
inline std::vector<uint8_t> BlitBytes(int dstFormat, int dstWidth, int dstHeight, int srcFormat, int srcWidth,
                                      int srcHeight, std::vector<uint8_t> source, int mode = kBlitScaleNone,
                                      uint8_t fill = 0xEE)
{
    std::vector<uint8_t> out(size_t(ComputeImageByteSize(dstWidth, dstHeight, dstFormat)), fill);
    const ImageRef dst(dstWidth, dstHeight, ComputeRowBytes(dstWidth, dstFormat), dstFormat, out.data());
    const ImageRef src(srcWidth, srcHeight, ComputeRowBytes(srcWidth, srcFormat), srcFormat, source.data());
    dst.BlitImage(src, mode);
    return out;
}

// One row of pixels converted between formats.
inline std::vector<uint8_t> ConvertRow(int dstFormat, int srcFormat, const std::vector<uint8_t>& source)
{
    const int width = int(source.size()) / GetBytesPerPixel(srcFormat);
    return BlitBytes(dstFormat, width, 1, srcFormat, width, 1, source);
}

typedef std::vector<uint8_t> Bytes;
