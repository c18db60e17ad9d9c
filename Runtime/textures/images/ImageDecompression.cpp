/*
 * Decodes block-compressed images on the CPU into tightly packed 8-bit RGBA. The entry points
 * choose a decoder by format and return false for a format they do not handle. ETC2, EAC, DXT and
 * ATC share one walker, which calls a block decoder and copies the part of its 4x4 result that
 * fits the destination. PVRTC has its own loop, because each of its pixels blends the colours of
 * four neighbouring words. The decoders keep no state between calls, and the caller supplies
 * buffers large enough for the given sizes.
 */
#include "Runtime/textures/images/ImageDecompression.h"

#include <algorithm>
#include <cstring>

#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// Walks an image of 4x4 blocks of blockBytes each: decode(block, rgba) gives a block's 16 RGBA
// pixels, which are copied where they fall inside the destination.
template <class DecodeBlock>
void DecodeBlockImage(int width, int height, int blockBytes, const uint8_t* source, int destinationWidth,
                      int destinationHeight, uint8_t* destination, DecodeBlock&& decode)
{
    if (width <= 0 || height <= 0)
        return;
    // Partial blocks at the right and bottom edges are stored whole, so the counts round up: a
    // width of 5 takes 2 blocks.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t pitch = size_t(destinationWidth) * 4;
    for (int i = 0; i < blocksY; ++i)
    {
        // The image may be larger than the destination, for example when its size was padded to
        // whole blocks. The count then falls to zero or below for blocks entirely outside.
        const int rows = std::min(4, destinationHeight - 4 * i);
        for (int j = 0; j < blocksX; ++j, source += blockBytes)
        {
            const int columns = std::min(4, destinationWidth - 4 * j);
            // The loop header advances the source, so a skipped block is still stepped over and
            // the following ones stay in place.
            if (rows <= 0 || columns <= 0)
                continue;
            uint8_t rgba[16 * 4];
            decode(source, rgba);
            for (int row = 0; row < rows; ++row)
                std::memcpy(destination + size_t(4 * i + row) * pitch + size_t(4 * j) * 4, rgba + row * 16,
                            size_t(columns) * 4);
        }
    }
}

// ---- ETC2 and EAC, as the OpenGL ES 3.0 definition of the formats gives them

const int kETCModifierTable[8][4] = {{2, 8, -2, -8},       {5, 17, -5, -17},    {9, 29, -9, -29},
                                     {13, 42, -13, -42},   {18, 60, -18, -60},  {24, 80, -24, -80},
                                     {33, 106, -33, -106}, {47, 183, -47, -183}};

// Offsets for the T and H modes, picked by a 3-bit index and added to or subtracted from a base
// colour.
const int kETCDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};

// A row is chosen by a block's 4-bit table number and a column by a pixel's 3-bit index. Columns 0
// to 3 lower the base value, columns 4 to 7 raise it or leave it. Alpha blocks and R11 blocks
// share the table.
const int kEACModifierTable[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Byte 0 lands in bits 63 to 56, which makes the bit numbers used by the ETC and EAC decoders
// independent of the machine's byte order.
inline uint64_t ReadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Both ends are included, so Bits(block, 63, 60) is the high half of byte 0. The range must be
// shorter than 64 bits, or the mask's shift would be undefined.
inline int Bits(uint64_t word, int high, int low)
{
    return int((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

inline int Bit(uint64_t word, int bit)
{
    return int((word >> bit) & 1);
}

// Modifiers and extrapolated colours can leave the byte range, and a plain cast would wrap them
// around instead of saturating.
inline uint8_t Clamp255(int v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Reads three bits as two's complement: 0 to 3 stay, 4 to 7 become -4 to -1.
inline int Signed3(int v)
{
    return v >= 4 ? v - 8 : v;
}

// Repeating the top bits in the low ones spreads 0..31 over the full 0..255: 31 gives 255, where a
// plain shift would stop at 248.
inline int Expand5(int c)
{
    return (c << 3) | (c >> 2);
}

// The 2-bit index of pixel i (numbered column by column): msb at bit 16 + i, lsb at bit i.
inline int PixelIndex(uint64_t block, int i)
{
    return (Bit(block, 16 + i) << 1) | Bit(block, i);
}

// ETC and EAC number pixels down the columns, while the output runs along the rows. Pixel 6 is
// column 1, row 2 and goes to position 9.
inline int RowMajor(int i)
{
    return (i % 4) * 4 + i / 4;
}

// Alpha may be null, in which case the pixel just turns black.
void SetTransparent(uint8_t rgb[3], uint8_t* alpha, int at)
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (alpha)
        alpha[at] = 0;
}

// Individual and differential modes: two sub-blocks with a base colour and a modifier table each.
void DecodeSubBlocks(uint64_t block, const int base[2][3], const int table[2], uint8_t rgb[16][3],
                     uint8_t* alpha, bool transparentIndices)
{
    // With the flip bit set the halves lie one above the other (4x2 each), otherwise side by side
    // (2x4 each).
    const bool flip = Bit(block, 32) != 0;
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        const int sub = flip ? (y >= 2) : (x >= 2);
        const int index = PixelIndex(block, i);
        const int at = RowMajor(i);
        // Index 2 gives up its modifier to mean a transparent pixel, and index 0 then yields the
        // plain base colour.
        if (transparentIndices && index == 2)
        {
            SetTransparent(rgb[at], alpha, at);
            continue;
        }
        // Without the opaque bit the indices with lsb 0 carry no modifier.
        const int modifier =
            (transparentIndices && (index & 1) == 0) ? 0 : kETCModifierTable[table[sub]][index];
        // One modifier moves the three channels together, so it changes brightness rather than
        // hue. A base of 100 with table 1 and index 3 gives 100 - 17 = 83.
        for (int c = 0; c < 3; ++c)
            rgb[at][c] = Clamp255(base[sub][c] + modifier);
    }
}

// Shared last step of the T and H modes: each pixel picks one of four finished colours. SetPaint
// has already clamped them, so the cast to a byte loses nothing.
void DecodePaintColors(uint64_t block, const int paint[4][3], uint8_t rgb[16][3], uint8_t* alpha,
                       bool transparentIndices)
{
    for (int i = 0; i < 16; ++i)
    {
        const int index = PixelIndex(block, i);
        const int at = RowMajor(i);
        if (transparentIndices && index == 2)
        {
            SetTransparent(rgb[at], alpha, at);
            continue;
        }
        for (int c = 0; c < 3; ++c)
            rgb[at][c] = uint8_t(paint[index][c]);
    }
}

void SetPaint(int paint[3], const int base[3], int offset)
{
    for (int c = 0; c < 3; ++c)
        paint[c] = Clamp255(base[c] + offset);
}

void DecodeTMode(uint64_t block, uint8_t rgb[16][3], uint8_t* alpha, bool transparentIndices)
{
    // The bits of red are split around bit 58 because the block signals this mode through an
    // overflowing red sum, and the bits that force the overflow carry no colour. Multiplying by 17
    // widens 4 bits to 8: 15 gives 255.
    const int base1[3] = {((Bits(block, 60, 59) << 2) | Bits(block, 57, 56)) * 17, Bits(block, 55, 52) * 17,
                          Bits(block, 51, 48) * 17};
    const int base2[3] = {Bits(block, 47, 44) * 17, Bits(block, 43, 40) * 17, Bits(block, 39, 36) * 17};
    // Bit 33 is left out of the distance index, since it is the differential or opaque bit that
    // DecodeETC2ColorBlock has already used.
    const int d = kETCDistanceTable[(Bits(block, 35, 34) << 1) | Bit(block, 32)];
    int paint[4][3];
    // The first base colour is used as it is, while the second one also appears brighter and
    // darker by the distance. In a punch-through block without the opaque bit, the plain second
    // colour (index 2) is the transparent one.
    SetPaint(paint[0], base1, 0);
    SetPaint(paint[1], base2, d);
    SetPaint(paint[2], base2, 0);
    SetPaint(paint[3], base2, -d);
    DecodePaintColors(block, paint, rgb, alpha, transparentIndices);
}

void DecodeHMode(uint64_t block, uint8_t rgb[16][3], uint8_t* alpha, bool transparentIndices)
{
    // Here the green sum is the one that overflows, so the fields step around the bits that force
    // it, such as bit 50 in the middle of blue.
    const int base1[3] = {Bits(block, 62, 59) * 17, ((Bits(block, 58, 56) << 1) | Bit(block, 52)) * 17,
                          ((Bit(block, 51) << 3) | Bits(block, 49, 47)) * 17};
    const int base2[3] = {Bits(block, 46, 43) * 17, Bits(block, 42, 39) * 17, Bits(block, 38, 35) * 17};
    // The lowest bit of the distance index is not stored but follows from the order of the two
    // base colours. With bit 34 set, bit 32 clear and the first colour not smaller, the index is 5
    // and the distance 32. Swapping the bases would therefore change the decoded distance.
    const int value1 = (base1[0] << 16) | (base1[1] << 8) | base1[2];
    const int value2 = (base2[0] << 16) | (base2[1] << 8) | base2[2];
    const int d =
        kETCDistanceTable[(Bit(block, 34) << 2) | (Bit(block, 32) << 1) | (value1 >= value2 ? 1 : 0)];
    int paint[4][3];
    SetPaint(paint[0], base1, d);
    SetPaint(paint[1], base1, -d);
    SetPaint(paint[2], base2, d);
    SetPaint(paint[3], base2, -d);
    DecodePaintColors(block, paint, rgb, alpha, transparentIndices);
}

// Bit repetition as in Expand5, for 6 bits: 63 gives 255.
inline int Expand6(int c)
{
    return (c << 2) | (c >> 4);
}

// Bit repetition for 7 bits, used by green in planar mode: 127 gives 255.
inline int Expand7(int c)
{
    return (c << 1) | (c >> 6);
}

void DecodePlanarMode(uint64_t block, uint8_t rgb[16][3])
{
    // Planar blocks hold three colours and no pixel indices: one at pixel (0, 0), one four pixels
    // to the right and one four pixels down. The widths are 6, 7 and 6 bits, and the fields are
    // scattered around the bits that force the blue overflow.
    const int origin[3] = {Expand6(Bits(block, 62, 57)), Expand7((Bit(block, 56) << 6) | Bits(block, 54, 49)),
                           Expand6((Bit(block, 48) << 5) | (Bits(block, 44, 43) << 3) | Bits(block, 41, 39))};
    const int horizontal[3] = {Expand6((Bits(block, 38, 34) << 1) | Bit(block, 32)),
                               Expand7(Bits(block, 31, 25)), Expand6(Bits(block, 24, 19))};
    const int vertical[3] = {Expand6(Bits(block, 18, 13)), Expand7(Bits(block, 12, 6)),
                             Expand6(Bits(block, 5, 0))};
    // The colour is a plane through those three points; adding 2 before the shift rounds to
    // nearest. With origin 0 and horizontal 255, row 0 reads 0, 64, 128, 191. The far corner lies
    // beyond the three points: with vertical 255 as well it comes to 383, which the clamp cuts to
    // 255.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[y * 4 + x][c] = Clamp255(
                    (x * (horizontal[c] - origin[c]) + y * (vertical[c] - origin[c]) + 4 * origin[c] + 2) >>
                    2);
}

void DecodeEACAlphaBlock(uint64_t block, uint8_t alpha[16])
{
    // The word holds an 8-bit base, a 4-bit multiplier, a 4-bit table number and sixteen 3-bit
    // indices from bit 47 down. A base of 128, multiplier 2, table 0 and index 7 give 128 + 2 * 14
    // = 156. A multiplier of 0 makes the whole block the base value.
    const int base = int(block >> 56);
    const int multiplier = int((block >> 52) & 0xF);
    const int* table = kEACModifierTable[(block >> 48) & 0xF];
    for (int i = 0; i < 16; ++i)
    {
        const int index = int((block >> (45 - 3 * i)) & 7);
        alpha[RowMajor(i)] = Clamp255(base + multiplier * table[index]);
    }
}

enum ETC2ImageKind
{
    kETC2RGB,
    kETC2RGBA1,
    kETC2RGBA8,
};

void DecodeETC2Image(ETC2ImageKind kind, int width, int height, const uint8_t* source, int destinationWidth,
                     int destinationHeight, uint8_t* destination)
{
    // An RGBA8 block is 16 bytes, with the alpha half before the colour half; the other two kinds
    // take 8 bytes.
    DecodeBlockImage(width, height, kind == kETC2RGBA8 ? 16 : 8, source, destinationWidth, destinationHeight,
                     destination,
                     [kind](const uint8_t* block, uint8_t rgba[16 * 4])
                     {
                         uint8_t rgb[16][3];
                         uint8_t alpha[16];
                         std::memset(alpha, 255, sizeof(alpha));
                         if (kind == kETC2RGBA8)
                         {
                             DecodeEACAlphaBlock(ReadBigEndian64(block), alpha);
                             // Null is passed for alpha because the colour decoder starts by
                             // filling a given alpha array with 255, which would wipe out the
                             // values just decoded.
                             DecodeETC2ColorBlock(ReadBigEndian64(block + 8), rgb, nullptr, false);
                         }
                         else
                             DecodeETC2ColorBlock(ReadBigEndian64(block), rgb, alpha, kind == kETC2RGBA1);
                         for (int at = 0; at < 16; ++at)
                         {
                             rgba[at * 4 + 0] = rgb[at][0];
                             rgba[at * 4 + 1] = rgb[at][1];
                             rgba[at * 4 + 2] = rgb[at][2];
                             rgba[at * 4 + 3] = alpha[at];
                         }
                     });
}

// ---- PVRTC

struct PVRTCColor
{
    int r, g, b, a; // 5, 5, 5 and 4 bits
};

// One 8-byte word: the modulation bits of its pixels, then two 16-bit colours, A in the low half
// and B in the high half. Bit 0 of the colour part is the modulation mode rather than colour.
struct PVRTCWord
{
    uint32_t modulation;
    uint32_t color;
};

void UnpackPVRTCColor(uint32_t c, bool colorA, PVRTCColor& out)
{
    // A set top bit marks an opaque colour with 5 bits a channel. Colour A has just 4 bits of
    // blue, because the mode bit takes the lowest place, so its top bit is repeated there: 30
    // becomes 31.
    if (c & 0x8000)
    {
        out.r = (c >> 10) & 31;
        out.g = (c >> 5) & 31;
        out.b = c & 31;
        if (colorA)
            out.b |= out.b >> 4;
        out.a = 15;
        return;
    }
    // Translucent colours have 4 bits a channel, or 3 for the blue of colour A, widened to 5 by
    // repeating the top bits. Alpha has 3 bits and is moved up by one, so it reaches 14 at most.
    out.r = (c >> 7) & 0x1E;
    out.r |= out.r >> 4;
    out.g = (c >> 3) & 0x1E;
    out.g |= out.g >> 4;
    out.b = (c & 0xF) << 1;
    out.b |= colorA ? out.b >> 3 : out.b >> 4;
    out.a = (c >> 11) & 0xE;
}

void UnpackPVRTCColors(const PVRTCWord& word, PVRTCColor& a, PVRTCColor& b)
{
    // The mode bit is cleared before unpacking so that it cannot leak into the blue of colour A.
    UnpackPVRTCColor(word.color & 0xFFFE, true, a);
    UnpackPVRTCColor(word.color >> 16, false, b);
}

inline uint32_t ReadLittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t PVRTCTwiddleRowBits(uint32_t row, int blocksX, int blocksY)
{
    // Words are stored in Morton order: row bits go to the even places and column bits to the odd
    // ones, as far as the shorter side reaches. In a 4x4 grid, row 2 and column 1 give 4 + 2 = 6.
    const int smaller = std::min(blocksX, blocksY);
    uint32_t index = 0;
    int k = 0;
    for (; (1 << k) < smaller; ++k)
        index |= ((row >> k) & 1) << (2 * k);
    // The remaining bits of the longer side follow above the interleaved ones. The column function
    // does the same when the grid is wider than tall, so the two results share no bits and can be
    // added.
    if (blocksY >= blocksX)
        index |= (row >> k) << (2 * k);
    return index;
}

uint32_t PVRTCTwiddleColumnBits(uint32_t column, int blocksX, int blocksY)
{
    const int smaller = std::min(blocksX, blocksY);
    uint32_t index = 0;
    int k = 0;
    for (; (1 << k) < smaller; ++k)
        index |= ((column >> k) & 1) << (2 * k + 1);
    // With 4 columns and 2 rows, column 3 gives 2 from its low bit and 4 from the rest; adding row
    // 1 makes index 7.
    if (blocksY < blocksX)
        index |= (column >> k) << (2 * k);
    return index;
}

// Shares of colour B in eighths, picked by a 2-bit modulation value.
const int kPVRTCWeights[4] = {0, 3, 5, 8};
// In punch-through mode the values 1 and 2 both mean an even mix, and value 2 also sets alpha to
// 0.
const int kPVRTCPunchWeights[4] = {0, 4, 4, 8};

// The four words around a pixel, unpacked: two colours each and the modulation of 2W × 8 pixels.
struct PVRTCNeighbourhood
{
    // P is the word at the upper left, Q the one to its right, R the one in the next row and S the
    // one diagonal to P. The arrays below have room for the 16 columns of the 2-bit form; the
    // 4-bit form fills 8.
    PVRTCColor a[4], b[4]; // P, Q, R, S
    uint8_t value[8][16];
    uint8_t mode[8][16];
};

void UnpackPVRTCModulation(const PVRTCWord& word, bool twoBit, int column0, int row0, PVRTCNeighbourhood& n)
{
    const int w = twoBit ? 8 : 4;
    const uint8_t mode = uint8_t(word.color & 1);
    uint32_t bits = word.modulation;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t& value = n.value[row0 + y][column0 + x];
            n.mode[row0 + y][column0 + x] = mode;
            // The 4-bit form spends two bits on each of 16 pixels. The 2-bit form has 32 pixels
            // for the same 32 bits: mode 0 gives each a single bit, stretched to the extremes 0
            // and 3, and mode 1 gives two bits to every second pixel in a checkerboard.
            if (!twoBit)
                value = uint8_t((bits >> (2 * (y * 4 + x))) & 3);
            else if (mode == 0)
                value = ((bits >> (y * 8 + x)) & 1) ? 3 : 0;
            else if (((x + y) & 1) == 0)
            {
                value = uint8_t(bits & 3);
                bits >>= 2;
            }
            else
                value = 0; // filled in from its neighbours
        }
    }
}

void DecodePVRTCImage(bool twoBit, int width, int height, const uint8_t* source, int destinationWidth,
                      uint8_t* destination)
{
    // The loops below write width x height pixels without clipping; destinationWidth just sets the
    // distance between rows. The destination must therefore have room for the whole image.
    if (width <= 0 || height <= 0)
        return;
    const int w = twoBit ? 8 : 4;
    // The stored grid has at least 2 x 2 words, however small the image is, so that every pixel
    // has neighbours to blend.
    const int blocksX = std::max(2, width / w);
    const int blocksY = std::max(2, height / 4);
    const uint32_t wordCount = uint32_t(blocksX) * uint32_t(blocksY);
    // Sizes that are not powers of two do not occur in valid data; a word the addressing puts
    // outside the grid reads as zero instead of past the buffer.
    auto wordAddress = [&](int column, int row)
    {
        const uint32_t index = PVRTCTwiddleRowBits(uint32_t(row), blocksX, blocksY) +
                               PVRTCTwiddleColumnBits(uint32_t(column), blocksX, blocksY);
        return index < wordCount ? int64_t(index) : int64_t(-1);
    };
    auto readWord = [&](int64_t address)
    {
        PVRTCWord word = {0, 0};
        if (address >= 0)
        {
            word.modulation = ReadLittleEndian32(source + address * 8);
            word.color = ReadLittleEndian32(source + address * 8 + 4);
        }
        return word;
    };

    PVRTCNeighbourhood n;
    // Pixels next to each other often share the same four words, so these are unpacked again just
    // when an address changes. The start value -2 is one that wordAddress cannot return, which
    // forces the first load.
    int64_t cached[4] = {-2, -2, -2, -2};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // A word's colours belong to its centre, so the pixel is moved back by half a block to
            // find the word to its upper left. The masks wrap around the edges, as the format
            // tiles: at width 16 in the 4-bit form, pixel 0 falls in block 3 and its right
            // neighbour is block 0. Masking by size - 1 works for powers of two.
            const int bx = ((x - w / 2) & (width - 1)) / w;
            const int by = ((y - 2) & (height - 1)) / 4;
            const int bx1 = (bx + 1) & (blocksX - 1);
            const int by1 = (by + 1) & (blocksY - 1);
            const int64_t addresses[4] = {wordAddress(bx, by), wordAddress(bx1, by), wordAddress(bx, by1),
                                          wordAddress(bx1, by1)};
            if (std::memcmp(addresses, cached, sizeof(addresses)) != 0)
            {
                std::memcpy(cached, addresses, sizeof(addresses));
                for (int k = 0; k < 4; ++k)
                {
                    const PVRTCWord word = readWord(addresses[k]);
                    UnpackPVRTCColors(word, n.a[k], n.b[k]);
                    UnpackPVRTCModulation(word, twoBit, (k & 1) * w, (k >> 1) * 4, n);
                }
            }

            // Places the pixel inside the 2 x 2 group of words, in the middle area between the
            // four centres: y & 3 of 0, 1, 2, 3 becomes row 4, 5, 2, 3. Columns run from 2 to 5 in
            // the 4-bit form and from 4 to 11 in the 2-bit form. That leaves a neighbour on each
            // side inside the arrays, which the averaging below depends on.
            const int ly = (y & 3) | ((~y & 2) << 1);
            const int lx = (x & (w - 1)) | ((~x & (w / 2)) << 1);
            const int u = lx - w / 2, v = ly - 2;

            int colorA[4], colorB[4];
            for (int side = 0; side < 2; ++side)
            {
                const PVRTCColor* c = side == 0 ? n.a : n.b;
                int* out = side == 0 ? colorA : colorB;
                const int p[4] = {c[0].r, c[0].g, c[0].b, c[0].a};
                const int q[4] = {c[1].r, c[1].g, c[1].b, c[1].a};
                const int r[4] = {c[2].r, c[2].g, c[2].b, c[2].a};
                const int s[4] = {c[3].r, c[3].g, c[3].b, c[3].a};
                for (int k = 0; k < 4; ++k)
                {
                    // Bilinear blend without division: the sum ends up scaled by 4 * w, that is 16
                    // or 32.
                    const int t1 = p[k] * w + u * (q[k] - p[k]);
                    const int t2 = r[k] * w + u * (s[k] - r[k]);
                    int t = 4 * t1 + v * (t2 - t1);
                    if (k < 3)
                    {
                        // The shift leaves a 5-bit channel times 8, and adding the top bits
                        // stretches it to a byte: 31 gives 248 + 7 = 255.
                        t = twoBit ? t >> 2 : t >> 1;
                        t += t >> 5;
                    }
                    else
                    {
                        // Alpha has 4 bits and needs a factor of 16, so the 2-bit form halves its
                        // factor of 32 first. Then 15 gives 240 + 15 = 255.
                        if (twoBit)
                            t >>= 1;
                        t += t >> 4;
                    }
                    out[k] = t;
                }
            }

            int weight;
            bool punchThrough = false;
            const int value = n.value[ly][lx];
            if (n.mode[ly][lx] == 0)
                weight = kPVRTCWeights[value];
            else if (twoBit)
            {
                // Pixels on the checkerboard have their own value, the others take the rounded
                // mean of the four weights around them: 0, 3, 5 and 8 give 18 / 4 = 4. Those four
                // always lie on the checkerboard or in a mode 0 word, so each has a stored value.
                if (((lx + ly) & 1) == 0)
                    weight = kPVRTCWeights[value];
                else
                    weight = (kPVRTCWeights[n.value[ly - 1][lx]] + kPVRTCWeights[n.value[ly + 1][lx]] +
                              kPVRTCWeights[n.value[ly][lx - 1]] + kPVRTCWeights[n.value[ly][lx + 1]] + 2) /
                             4;
            }
            else
            {
                weight = kPVRTCPunchWeights[value];
                punchThrough = value == 2;
            }

            uint8_t* out = destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4;
            // A weight of 0 gives colour A unchanged and a weight of 8 colour B.
            for (int k = 0; k < 4; ++k)
                out[k] = uint8_t((colorA[k] * 8 + weight * (colorB[k] - colorA[k])) >> 3);
            if (punchThrough)
                out[3] = 0;
        }
    }
}

// ---- S3TC

inline uint32_t ReadLittleEndian16(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

void Expand565(uint32_t c, int out[3])
{
    // Green has 6 bits and the others 5, each widened by repeating its top bits: 0xF800 becomes
    // 255, 0, 0.
    const int r = int(c >> 11) & 31, g = int(c >> 5) & 63, b = int(c) & 31;
    out[0] = (r << 3) | (r >> 2);
    out[1] = (g << 2) | (g >> 4);
    out[2] = (b << 3) | (b >> 2);
}

void DecodeDXTColorBlock(const uint8_t* block, bool alwaysFourColors, uint8_t rgba[16 * 4])
{
    const uint32_t c0 = ReadLittleEndian16(block), c1 = ReadLittleEndian16(block + 2);
    int palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
    for (int c = 0; c < 3; ++c)
    {
        // The order of the two raw 16-bit colours selects the palette in DXT1, whereas DXT3 and
        // DXT5 pass alwaysFourColors and ignore it. Channel values 255 and 0 give 170 and 85 in
        // the four-colour form, and 127 and 0 in the other.
        if (alwaysFourColors || c0 > c1)
        {
            palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
            palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
        }
        else
        {
            palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
            palette[3][c] = 0; // opaque black in the RGB form of DXT1
        }
    }
    // Pixel 0 sits in the lowest two bits and the pixels run row by row, so no reordering is
    // needed as it is for ETC.
    const uint32_t indices = ReadLittleEndian32(block + 4);
    for (int i = 0; i < 16; ++i)
    {
        const int* color = palette[(indices >> (2 * i)) & 3];
        for (int c = 0; c < 4; ++c)
            rgba[i * 4 + c] = uint8_t(color[c]);
    }
}

void DecodeDXT5AlphaBlock(const uint8_t* block, uint8_t rgba[16 * 4])
{
    const int a0 = block[0], a1 = block[1];
    // Entries 6 and 7 start out as 0 and 255, which remain in the form with four blended values;
    // the form with six overwrites them.
    int palette[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    // The order of the end values selects the form. With 255 and 0, entry 2 is 6 * 255 / 7 = 218.
    if (a0 > a1)
    {
        for (int i = 2; i < 8; ++i)
            palette[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
    }
    else
    {
        for (int i = 2; i < 6; ++i)
            palette[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
    }
    // Bytes 2 to 7 form a 48-bit little-endian number with 3 bits per pixel. The loop touches the
    // alpha bytes alone, so it has to run after the colour decoder, which sets them to 255.
    uint64_t bits = 0;
    for (int i = 7; i >= 2; --i)
        bits = (bits << 8) | block[i];
    for (int i = 0; i < 16; ++i)
        rgba[i * 4 + 3] = uint8_t(palette[(bits >> (3 * i)) & 7]);
}

// ---- EAC R11 and RG11

// One EAC R11 block (the 8 bytes as a big-endian word) into 16 bytes, row by row: the 11-bit value
// as the GL samples it, scaled to 0..255. Negative values of a signed block give 0, all a colour
// buffer keeps of them.
void DecodeEACR11Block(uint64_t block, bool isSigned, uint8_t out[16])
{
    const int multiplier = int((block >> 52) & 0xF);
    const int* table = kEACModifierTable[(block >> 48) & 0xF];
    int base = int(block >> 56);
    // Signed bases run from -127 to 127, so -128 is read as -127.
    if (isSigned)
        base = std::max(-127, int(int8_t(uint8_t(base))));
    for (int i = 0; i < 16; ++i)
    {
        const int modifier = table[(block >> (45 - 3 * i)) & 7];
        // The multiplier works in steps of 8, on the scale of the 8-bit base. At 0 it does not
        // cancel the modifier but applies it in single 11-bit steps, which allows fine gradients.
        const int step = multiplier != 0 ? modifier * multiplier * 8 : modifier;
        uint8_t value;
        if (isSigned)
        {
            const int v = std::min(1023, base * 8 + step);
            value = v <= 0 ? 0 : uint8_t((v * 255 + 511) / 1023);
        }
        else
        {
            // The 4 centres the base within its step of 8. Base 128, multiplier 1 and modifier 5
            // give 1024 + 4 + 40 = 1068, which scales to 133; with multiplier 0 the sum is 1033
            // and the result 129.
            const int v = std::max(0, std::min(2047, base * 8 + 4 + step));
            value = uint8_t((v * 255 + 1023) / 2047);
        }
        out[RowMajor(i)] = value;
    }
}

// R11 gives red (green and blue 0), RG11 red and green; alpha is 255.
void DecodeEACImage(bool twoChannels, bool isSigned, int width, int height, const uint8_t* source,
                    int destinationWidth, int destinationHeight, uint8_t* destination)
{
    DecodeBlockImage(width, height, twoChannels ? 16 : 8, source, destinationWidth, destinationHeight,
                     destination,
                     [twoChannels, isSigned](const uint8_t* block, uint8_t rgba[16 * 4])
                     {
                         // Green starts at zero because a one-channel block never fills it.
                         uint8_t red[16], green[16] = {};
                         DecodeEACR11Block(ReadBigEndian64(block), isSigned, red);
                         if (twoChannels)
                             DecodeEACR11Block(ReadBigEndian64(block + 8), isSigned, green);
                         for (int at = 0; at < 16; ++at)
                         {
                             rgba[at * 4 + 0] = red[at];
                             rgba[at * 4 + 1] = green[at];
                             rgba[at * 4 + 2] = 0;
                             rgba[at * 4 + 3] = 255;
                         }
                     });
}

// ---- ATC

// The colour half of an ATC block: colour 0 is RGB 5-5-5 under a mode bit (bit 15), colour 1 RGB
// 5-6-5, then 2-bit indices as in DXT1. Mode 0 interpolates at 3/8 and 5/8 between the two; mode 1
// has black, colour 0 less a quarter of colour 1, colour 0 and colour 1. Alpha is 255.
void DecodeATCColorBlock(const uint8_t* block, uint8_t rgba[16 * 4])
{
    const uint32_t c0 = ReadLittleEndian16(block), c1 = ReadLittleEndian16(block + 2);
    const int first[3] = {Expand5(int(c0 >> 10) & 31), Expand5(int(c0 >> 5) & 31), Expand5(int(c0) & 31)};
    int second[3];
    Expand565(c1, second);
    int palette[4][3];
    for (int c = 0; c < 3; ++c)
    {
        // The mode comes from the top bit of colour 0, not from comparing the two colours as in
        // DXT1. For channel values 255 and 0, mode 0 gives 159 and 95 in between.
        if ((c0 & 0x8000) == 0)
        {
            palette[0][c] = first[c];
            palette[1][c] = (5 * first[c] + 3 * second[c]) / 8;
            palette[2][c] = (3 * first[c] + 5 * second[c]) / 8;
        }
        else
        {
            palette[0][c] = 0;
            // The difference can fall below zero: 41 less 255 / 4 = 63 is clamped to 0.
            palette[1][c] = std::max(0, first[c] - second[c] / 4);
            palette[2][c] = first[c];
        }
        palette[3][c] = second[c];
    }
    const uint32_t indices = ReadLittleEndian32(block + 4);
    for (int i = 0; i < 16; ++i)
    {
        const int* color = palette[(indices >> (2 * i)) & 3];
        rgba[i * 4 + 0] = uint8_t(color[0]);
        rgba[i * 4 + 1] = uint8_t(color[1]);
        rgba[i * 4 + 2] = uint8_t(color[2]);
        rgba[i * 4 + 3] = 255;
    }
}

// ATC RGB (8 bytes a block) or ATC RGBA with interpolated alpha (the DXT5 alpha half, then the
// colour half).
void DecodeATCImage(bool withAlpha, int width, int height, const uint8_t* source, int destinationWidth,
                    int destinationHeight, uint8_t* destination)
{
    const int blockBytes = withAlpha ? 16 : 8;
    DecodeBlockImage(width, height, blockBytes, source, destinationWidth, destinationHeight, destination,
                     [withAlpha, blockBytes](const uint8_t* block, uint8_t rgba[16 * 4])
                     {
                         // The colour half is the last 8 bytes in both layouts. It is decoded
                         // first because it writes alpha 255, which the alpha half then replaces.
                         DecodeATCColorBlock(block + blockBytes - 8, rgba);
                         if (withAlpha)
                             DecodeDXT5AlphaBlock(block, rgba);
                     });
}
} // namespace

void DecodeETC2ColorBlock(uint64_t block, uint8_t rgb[16][3], uint8_t* alpha, bool punchThrough)
{
    // Opaque is the starting point: planar blocks never write alpha, and the other modes touch it
    // just for transparent pixels.
    if (alpha)
        std::memset(alpha, 255, 16);
    // In plain blocks this bit separates the individual from the differential mode. In
    // punch-through blocks it says whether the block is opaque, and the individual mode does not
    // exist.
    const bool differentialBit = Bit(block, 33) != 0;
    // Without the opaque bit, punch-through blocks have transparent pixels (planar ones excepted).
    const bool transparentIndices = punchThrough && !differentialBit;
    if (!punchThrough && !differentialBit)
    {
        // Individual mode stores two separate colours with 4 bits a channel, so they can differ
        // freely but coarsely.
        const int base[2][3] = {
            {Bits(block, 63, 60) * 17, Bits(block, 55, 52) * 17, Bits(block, 47, 44) * 17},
            {Bits(block, 59, 56) * 17, Bits(block, 51, 48) * 17, Bits(block, 43, 40) * 17}};
        const int table[2] = {Bits(block, 39, 37), Bits(block, 36, 34)};
        DecodeSubBlocks(block, base, table, rgb, alpha, false);
        return;
    }
    // The second colour is the first plus a signed 3-bit difference per channel. A sum outside
    // 0..31 is no colour but selects another mode: red 31 with +1 makes 32 and means T mode. Red
    // is tested before green and green before blue, so a later overflow counts just when the
    // earlier channels are in range.
    const int r = Bits(block, 63, 59), g = Bits(block, 55, 51), b = Bits(block, 47, 43);
    const int r2 = r + Signed3(Bits(block, 58, 56));
    const int g2 = g + Signed3(Bits(block, 50, 48));
    const int b2 = b + Signed3(Bits(block, 42, 40));
    if (r2 < 0 || r2 > 31)
        DecodeTMode(block, rgb, alpha, transparentIndices);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(block, rgb, alpha, transparentIndices);
    else if (b2 < 0 || b2 > 31)
        DecodePlanarMode(block, rgb);
    else
    {
        // The differences were added in 5 bits, so widening to 8 bits comes last.
        const int base[2][3] = {{Expand5(r), Expand5(g), Expand5(b)},
                                {Expand5(r2), Expand5(g2), Expand5(b2)}};
        const int table[2] = {Bits(block, 39, 37), Bits(block, 36, 34)};
        DecodeSubBlocks(block, base, table, rgb, alpha, transparentIndices);
    }
}

void DecodeETC2RGBImage(int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination)
{
    DecodeETC2Image(kETC2RGB, width, height, source, destinationWidth, destinationHeight, destination);
}

void DecodeETC2RGBA1Image(int width, int height, const uint8_t* source, int destinationWidth,
                          int destinationHeight, uint8_t* destination)
{
    DecodeETC2Image(kETC2RGBA1, width, height, source, destinationWidth, destinationHeight, destination);
}

void DecodeETC2RGBA8Image(int width, int height, const uint8_t* source, int destinationWidth,
                          int destinationHeight, uint8_t* destination)
{
    DecodeETC2Image(kETC2RGBA8, width, height, source, destinationWidth, destinationHeight, destination);
}

bool DecompressCompressedImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                               int destinationHeight, uint8_t* destination)
{
    // The RGB and RGBA forms of PVRTC decode alike, as each colour in the data says for itself
    // whether it is opaque. An unknown format leaves the destination untouched.
    switch (format)
    {
    case kTexFormatPVRTC_RGB_2BPP:
    case kTexFormatPVRTC_RGBA_2BPP:
        DecodePVRTCImage(true, width, height, source, destinationWidth, destination);
        return true;
    case kTexFormatPVRTC_RGB_4BPP:
    case kTexFormatPVRTC_RGBA_4BPP:
        DecodePVRTCImage(false, width, height, source, destinationWidth, destination);
        return true;
    case kTexFormatETC2_RGB8:
        DecodeETC2RGBImage(width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatETC2_RGB8_A1:
        DecodeETC2RGBA1Image(width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    case kTexFormatETC2_RGBA8:
        DecodeETC2RGBA8Image(width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    default:
        return false;
    }
}

bool DecompressCompressedImageLevel(int format, int width, int height, int /*mipLevel*/,
                                    const uint8_t* source, int destinationWidth, int destinationHeight,
                                    uint8_t* destination)
{
    // The level number plays no part: width and height are taken as the size of the level itself.
    return DecompressCompressedImage(format, width, height, source, destinationWidth, destinationHeight,
                                     destination);
}

bool DecodeDXTBlock(int format, const uint8_t* block, uint8_t rgba[16 * 4])
{
    switch (format)
    {
    case kTexFormatDXT1:
        DecodeDXTColorBlock(block, false, rgba);
        return true;
    case kTexFormatDXT3:
        // The colour half follows 8 bytes of alpha. It also writes alpha 255, so the real alpha
        // has to be stored after it.
        DecodeDXTColorBlock(block + 8, true, rgba);
        for (int i = 0; i < 16; ++i)
        {
            // Each byte holds two 4-bit alphas, the low half first: pixel 3 is the high half of
            // byte 1. Multiplying by 17 maps 15 to 255.
            const int a = (block[i / 2] >> (4 * (i & 1))) & 0xF;
            rgba[i * 4 + 3] = uint8_t(a * 17);
        }
        return true;
    case kTexFormatDXT5:
        DecodeDXTColorBlock(block + 8, true, rgba);
        DecodeDXT5AlphaBlock(block, rgba);
        return true;
    default:
        return false;
    }
}

bool DecompressDXTImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination)
{
    // The format is checked before the walk, since the block callback drops the result of
    // DecodeDXTBlock.
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    DecodeBlockImage(width, height, format == kTexFormatDXT1 ? 8 : 16, source, destinationWidth,
                     destinationHeight, destination,
                     [format](const uint8_t* block, uint8_t rgba[16 * 4])
                     { DecodeDXTBlock(format, block, rgba); });
    return true;
}

bool DecodeCompressedLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination)
{
    if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
        return DecompressDXTImage(format, width, height, source, destinationWidth, destinationHeight,
                                  destination);
    // An ETC1 block is also a valid ETC2 RGB block with the same meaning, so the ETC2 decoder
    // serves both.
    if (format == kTexFormatETC1_RGB)
        format = kTexFormatETC2_RGB8;
    return DecompressCompressedImage(format, width, height, source, destinationWidth, destinationHeight,
                                     destination);
}

bool DecodeDeviceFallbackLevel(int format, int width, int height, const uint8_t* source, int destinationWidth,
                               int destinationHeight, uint8_t* destination)
{
    // ATC, R11 and RG11 are handled here alone; DecodeCompressedLevel returns false for them.
    // Other formats are passed on to it, so this function covers everything that one does.
    switch (format)
    {
    case kTexFormatATC_RGB:
    case kTexFormatATC_RGBA:
        DecodeATCImage(format == kTexFormatATC_RGBA, width, height, source, destinationWidth,
                       destinationHeight, destination);
        return true;
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_SIGNED:
    case kTexFormatEAC_RG11:
    case kTexFormatEAC_RG11_SIGNED:
        DecodeEACImage(format == kTexFormatEAC_RG11 || format == kTexFormatEAC_RG11_SIGNED,
                       format == kTexFormatEAC_R11_SIGNED || format == kTexFormatEAC_RG11_SIGNED, width,
                       height, source, destinationWidth, destinationHeight, destination);
        return true;
    default:
        return DecodeCompressedLevel(format, width, height, source, destinationWidth, destinationHeight,
                                     destination);
    }
}
