#pragma once
// The CPU pixel core as the texture classes use it: image records, sizes, blits, pixel reads and
// writes, block copies and the block decoders.
#include <cstdint>

#include "Runtime/textures/images/Image.h"
#include "Runtime/textures/images/ImageDecompression.h"
#include "Runtime/textures/images/ImageOperations.h"

// One compressed level into RGBA32: DXT through the S3TC decoder, the rest through the block
// decoder. False, with nothing written, for a format neither decodes.
inline bool DecodeCompressedLevel(int format, int width, int height, int mipLevel, const uint8_t* source,
                                  int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return DecompressDXTImage(format, width, height, source, destinationWidth, destinationHeight,
                                  destination);
    return DecompressCompressedImageLevel(format, width, height, mipLevel, source, destinationWidth,
                                          destinationHeight, destination);
}
