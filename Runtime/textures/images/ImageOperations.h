#pragma once
// Image operations shared by the texture classes: single-pixel and rectangle reads and writes with
// their argument checks, bilinear sampling, mip-chain generation, edge extension and copies of
// block-compressed rows. Errors are logged and the calls answer false or a neutral colour.
#include <cstdint>

#include "Runtime/core/math/Color.h"
#include "Runtime/textures/images/Image.h"

// The clamp flag is the texture's wrap mode: non-zero clamps coordinates to the edge, zero
// repeats the image.
void GetImagePixel(ColorRGBAByte& out, const uint8_t* data, int width, int height, int format, bool clamp,
                   int x, int y);
void SetImagePixel(const ImageRef& image, int x, int y, bool clamp, const ColorRGBAf& color);
// No half-pixel offset: u = i / width samples exactly pixel i.
void GetImagePixelBilinear(ColorRGBAf& out, const uint8_t* data, int width, int height, int format,
                           bool clamp, float u, float v);
// The colour arrays hold blockHeight rows of blockWidth colours.
bool GetImagePixels(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAf* out);
bool SetImagePixels(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, int arraySize, const ColorRGBAf* colors);

// Levels 1 and up of an uncompressed chain (levels back to back) from level 0.
void BuildMipChain(uint8_t* data, int width, int height, int depth, int format);
// Fills the image outside its top-left validWidth × validHeight rectangle by edge replication.
void ExtendImageEdges(const ImageRef& image, int validWidth, int validHeight);

// Copies the blocks of a block-compressed image into a larger destination of the same format.
void CopyCompressedImageBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight,
                               uint8_t* destination, int destinationWidth, int destinationHeight,
                               bool clearRest);
// A DXT1 image written as DXT5 with an opaque alpha block.
void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination,
                      int destinationWidth);
