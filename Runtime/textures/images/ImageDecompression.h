#pragma once
// Software decoders of block-compressed images into RGBA32 pixels (bytes R, G, B, A), rows packed
// at destination width × 4 bytes, in the order of the source rows. The texture pixel reads use
// them on compressed levels and the graphics device falls back to them for formats it cannot
// sample.
#include <cstdint>

// ETC2 RGB8, ETC2 RGB8 with punch-through alpha, ETC2 RGBA8 and the four PVRTC formats. True for
// those, also when the height is 0 or less (nothing is written); false, with nothing written, for
// any other format. ETC2 writes only the pixels inside destination width × destination height;
// PVRTC writes width × height pixels with destination width as the row pitch.
bool DecompressCompressedImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                               int destinationHeight, uint8_t* destination);
// The same; the mip level is not needed.
bool DecompressCompressedImageLevel(int format, int width, int height, int mipLevel, const uint8_t* source,
                                    int destinationWidth, int destinationHeight, uint8_t* destination);

void DecodeETC2RGBImage(int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination);
void DecodeETC2RGBA1Image(int width, int height, const uint8_t* source, int destinationWidth,
                          int destinationHeight, uint8_t* destination);
void DecodeETC2RGBA8Image(int width, int height, const uint8_t* source, int destinationWidth,
                          int destinationHeight, uint8_t* destination);
// One ETC2 colour block (the 8 bytes read as a big-endian word) into 16 RGB triples, row by row;
// alpha (optional) receives the punch-through alpha.
void DecodeETC2ColorBlock(uint64_t block, uint8_t rgb[16][3], uint8_t* alpha, bool punchThrough);

// The compressed levels texture pixel reads decode: DXT through the S3TC decoder, ETC1 as the
// ETC2 RGB8 data it is, the rest as above. False, with nothing written, for a format no decoder
// takes.
bool DecodeCompressedLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination);
// The graphics device's fallback for formats it cannot sample: the above, and ATC (RGB and
// interpolated alpha) and EAC R11 and RG11 (red, or red and green, as the GL samples them; a
// signed channel's negative values as 0). False, with nothing written, for ASTC.
bool DecodeDeviceFallbackLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                               int destinationHeight, uint8_t* destination);

// S3TC: DXT1 (opaque RGB), DXT3 and DXT5 with the layout and rounding of the common decoders.
// One 4×4 block into 16 RGBA32 pixels, row by row; false for any other format.
bool DecodeDXTBlock(int format, const uint8_t* block, uint8_t rgba[16 * 4]);
// A DXT image, written like the ETC2 images (only inside destination width × height). False for
// any other format, with nothing written.
bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination);
