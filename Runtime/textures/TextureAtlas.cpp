/*
 * Packs several 2D textures into one atlas and returns where each one landed as a rectangle in 0
 * to 1 coordinates. PackTextures first drops null entries and merges repeated ones, then
 * PackTexturesImpl picks a format, searches for an atlas size and copies the pixels. Placement
 * uses a binary tree of AtlasNode rectangles that is rebuilt for every size tried. The places
 * found are pointers into that tree, so the root has to live until the last copy is done.
 */
#include "Runtime/textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TexturePixelCore.h"

namespace
{
// The uncompressed kind must stay 0: the packing loop passes kind != 0 to Insert as the request
// for 4-texel alignment.
enum AtlasKind
{
    kAtlasUncompressed = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

const int kMaxDownscales = 100;

// Returns 1 for zero and negative input, which keeps the later division by the atlas width
// defined. 362 gives 512. The cap at 1 << 30 stops the shift before it overflows an int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Drops the fraction first, then rounds up to a multiple of 4 if asked: 102 becomes 104, while 104
// stays.
int AlignValue(float v, bool alignTo4)
{
    int value = int(v);
    return alignTo4 ? (value + 3) / 4 * 4 : value;
}

// Copies whole 4 x 4 blocks level by level without decoding to texels. Formats differ only when a
// DXT1 input goes into a DXT5 atlas, because a DXT1 atlas is chosen only if all inputs are DXT1.
void CopyIntoCompressedAtlas(Texture2D& atlas, Texture2D& input, const AtlasNode& node, int w, int h)
{
    const int format = atlas.GetTextureFormat();
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(input.GetMipmapCount(), atlas.GetMipmapCount());
    const uint8_t* source = input.GetRawImageData();
    if (!source)
    {
        ReportTextureError(
            FormatString("Could not read texture data for texture '%s'. Make sure that Read/Write "
                         "access is enabled in the texture importer advanced settings\n",
                         input.GetName())
                .c_str(),
            &input);
        return;
    }
    uint8_t* levelBase = atlas.GetRawImageData();
    int x = int(node.x), y = int(node.y);
    int nodeWidth = int(node.width), nodeHeight = int(node.height);
    int atlasWidth = atlas.GetDataWidth(), atlasHeight = atlas.GetDataHeight();
    int inputWidth = input.GetDataWidth(), inputHeight = input.GetDataHeight();
    for (int level = 0; level < levels; ++level)
    {
        // Counts blocks, not texels: at x 64, y 32 in a 256 wide atlas this is 8 * 256 / 4 + 16 =
        // block 528, or byte 4224 with 8-byte blocks.
        uint8_t* block = levelBase + (((y / 4) * atlasWidth) / 4 + x / 4) * blockBytes;
        if (input.GetTextureFormat() == format)
            CopyCompressedImageBlocks(format, source, w, h, block, atlasWidth, atlasHeight, false);
        else
            ExpandDXT1ToDXT5(source, w, h, block, atlasWidth);
        // The next level can be copied only if its position is on a block edge and its node is at
        // least one block wide and high. From x = 24 level 1 starts at 12, but level 2 would start
        // at 6, so copying ends after level 1.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nodeWidth < 8 || nodeHeight < 8)
            break;
        source += ComputeImageByteSize(inputWidth, inputHeight, input.GetTextureFormat());
        levelBase += ComputeImageByteSize(atlasWidth, atlasHeight, format);
        x /= 2;
        y /= 2;
        nodeWidth /= 2;
        nodeHeight /= 2;
        // A level below 4 texels still occupies a full block, so the copy and atlas sizes stop at
        // 4. An atlas width of 2 would also make the block row stride above come out wrong.
        w = std::max(4, w / 2);
        h = std::max(4, h / 2);
        inputWidth = std::max(1, inputWidth / 2);
        inputHeight = std::max(1, inputHeight / 2);
        atlasWidth = std::max(4, atlasWidth / 2);
        atlasHeight = std::max(4, atlasHeight / 2);
    }
}

void CopyIntoARGBAtlas(Texture2D& atlas, Texture2D& input, const AtlasNode& node, int w, int h, int padding,
                       Image& scratch)
{
    const int levels = std::min(atlas.GetMipmapCount(), input.GetMipmapCount());
    // The node may be larger than the texture by up to twice the padding, so the copy is limited
    // to w: node 70, padding 4 and w 64 give min(66, 64) = 64.
    const int copyWidth = std::min(std::max(1, int(node.width) - padding), w);
    const int copyHeight = std::min(std::max(1, int(node.height) - padding), h);
    for (int level = 0; level < levels; ++level)
    {
        ImageRef atlasLevel;
        if (!atlas.GetImageRef(atlasLevel, 0, level))
            return;
        const ImageRef destination = ImageRef::ClipSubImage(
            atlasLevel, int(node.x) >> level, int(node.y) >> level, copyWidth >> level, copyHeight >> level);
        ImageRef source;
        // Inputs that cannot be referenced directly at this level are extracted into the scratch
        // image at the packed size. If that fails too, this level of the atlas keeps its zeros.
        if (!input.GetImageRef(source, 0, level))
        {
            scratch.Reformat(std::max(1, w >> level), std::max(1, h >> level), kTexFormatRGBA32, false);
            if (!input.ExtractImage(scratch, 0))
                continue;
            source = scratch;
        }
        // Sizes differ when packing has shrunk the texture; only then is the copy filtered.
        const bool sameSize =
            source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
        destination.BlitImage(source, sameSize ? kBlitScaleNone : kBlitScaleBilinear);
    }
}

bool PackTexturesImpl(Texture2D& atlas, int maxSize, const std::vector<Texture2D*>& textures,
                      std::vector<Rectf>& rects, int padding, int initFlags)
{
    maxSize = std::max(maxSize, 8);
    const size_t count = textures.size();
    std::vector<int> widths(count), heights(count);
    int kind = kAtlasDXT1;
    bool anyMips = false, allMips = true;
    for (size_t i = 0; i < count; ++i)
    {
        int w = textures[i]->GetDataWidth(), h = textures[i]->GetDataHeight();
        // Each side is halved on its own, so 4096 x 1024 under a limit of 2048 becomes 2048 x
        // 1024. Blocks cannot be copied at another size, hence the switch to an uncompressed
        // atlas.
        while (w > maxSize || h > maxSize)
        {
            if (w > maxSize)
                w /= 2;
            if (h > maxSize)
                h /= 2;
            kind = kAtlasUncompressed;
        }
        widths[i] = w;
        heights[i] = h;
        const int format = textures[i]->GetTextureFormat();
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            kind = kAtlasUncompressed;
        else if (format == kTexFormatDXT5 && kind == kAtlasDXT1)
            kind = kAtlasDXT5;
        const bool mips = textures[i]->HasMipMap();
        anyMips |= mips;
        allMips &= mips;
    }
    // With mixed inputs some lower levels have no source. An uncompressed atlas can have them
    // rebuilt, which PackTextures does not do for compressed ones.
    if (anyMips && !allMips)
        kind = kAtlasUncompressed;

    // Sorts indices rather than textures, so that rects keeps the caller's order. The largest
    // areas go first, while there is still unbroken space.
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b)
              { return int64_t(widths[a]) * heights[a] > int64_t(widths[b]) * heights[b]; });

    int64_t area = 0;
    for (size_t i = 0; i < count; ++i)
        area += int64_t(widths[i]) * heights[i];
    // First guess from the bare area, without padding. Two 256 x 256 textures cover 131072 texels,
    // whose root is 362, so the width is 512 and the height 131072 / 512 = 256. With a padding of
    // 2 they no longer fit in height, and the loop below grows the atlas to 512 x 512.
    int atlasWidth = std::min(maxSize, NextPowerOfTwo(int(std::floor(std::sqrt(float(area))))));
    int atlasHeight = std::min(maxSize, NextPowerOfTwo(int(std::min<int64_t>(area / atlasWidth, 1 << 30))));

    AtlasNode root;
    std::vector<AtlasNode*> places(count);
    int downscales = 0;
    for (;;)
    {
        // Deletes the nodes of the previous attempt, so pointers left in places are stale. They
        // are not read before being overwritten, because the loop is left for the copy only after
        // every texture was placed again.
        root.Reset();
        root.x = root.y = 0;
        root.width = float(atlasWidth);
        root.height = float(atlasHeight);
        bool placed = true;
        for (int index : order)
        {
            places[index] =
                root.Insert(float(widths[index]), float(heights[index]), float(padding), kind != 0);
            if (!places[index])
            {
                placed = false;
                break;
            }
        }
        if (placed)
            break;
        // The atlas cannot grow any further, so the textures shrink to three quarters instead, 100
        // to 75, and the search repeats. Those with a side below 5 keep their size. Until the
        // round limit is hit, neither atlas nor rects has been changed.
        if (atlasWidth == maxSize && atlasHeight == maxSize)
        {
            for (size_t i = 0; i < count; ++i)
                if (widths[i] >= 5 && heights[i] >= 5)
                {
                    widths[i] = widths[i] * 3 / 4;
                    heights[i] = heights[i] * 3 / 4;
                }
            kind = kAtlasUncompressed;
            if (++downscales >= kMaxDownscales)
                return false;
        }
        else if (atlasWidth == maxSize)
            atlasHeight = std::min(maxSize, atlasHeight * 2);
        else if (atlasHeight == maxSize)
            atlasWidth = std::min(maxSize, atlasWidth * 2);
        else if (atlasWidth < atlasHeight)
            atlasWidth = std::min(maxSize, atlasWidth * 2);
        else
            atlasHeight = std::min(maxSize, atlasHeight * 2);
    }

    for (size_t i = 0; i < count; ++i)
    {
        const float x = places[i]->x, y = places[i]->y;
        const float W = float(atlasWidth), H = float(atlasHeight);
        rects[i] =
            Rectf(x / W, y / H, (float(widths[i]) + x) / W - x / W, (float(heights[i]) + y) / H - y / H);
    }

    const int format =
        kind == kAtlasDXT1 ? kTexFormatDXT1 : (kind == kAtlasDXT5 ? kTexFormatDXT5 : kTexFormatARGB32);
    if (!atlas.InitTexture(atlasWidth, atlasHeight, format, (anyMips ? kTextureCreateMipMap : 0) | initFlags,
                           1, 0))
        return false;
    // Padding and unused space are not covered by the copies below, so they keep these zeros.
    std::memset(atlas.GetRawImageData(), 0, size_t(atlas.GetCompleteImageSize()));

    Image scratch;
    for (int index : order)
    {
        if (kind != kAtlasUncompressed)
            CopyIntoCompressedAtlas(atlas, *textures[index], *places[index], widths[index], heights[index]);
        else
            CopyIntoARGBAtlas(atlas, *textures[index], *places[index], widths[index], heights[index], padding,
                              scratch);
    }
    // The inputs are copied: pixels kept for an atlas that was its own input can go.
    atlas.ReleasePreviousImageData();
    return true;
}
} // namespace

// Nulling the pointers turns the node back into a leaf, since Insert tells a split node by
// child[0].
void AtlasNode::FreeChildren()
{
    for (AtlasNode*& c : child)
    {
        delete c;
        c = nullptr;
    }
}

void AtlasNode::Reset()
{
    FreeChildren();
    used = false;
}

// Finds a free leaf for w x h plus padding, splitting leaves on the way, and returns null if none
// fits. Split nodes try the first child by recursion and the second by looping. For 100 x 60 with
// padding 2 in a free 512 x 512 node, the first split cuts off a 512 x 62 strip, the second a 102
// x 62 cell, which is then taken.
AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool alignTo4)
{
    AtlasNode* node = this;
    for (;;)
    {
        if (node->child[0])
        {
            if (AtlasNode* found = node->child[0]->Insert(w, h, padding, alignTo4))
                return found;
            node = node->child[1];
            continue;
        }
        if (node->used || node->width - padding + 0.5f < w || node->height - padding + 0.5f < h)
            return nullptr;
        const float dw = node->width - w, dh = node->height - h;
        // A leaf is taken once the leftover on both sides is within twice the padding, or under
        // one block when aligned. Otherwise it is cut along the side with more leftover, which
        // keeps the remaining piece large.
        if ((dw <= 2 * padding && dh <= 2 * padding) || (alignTo4 && dw < 4 && dh < 4))
        {
            node->used = true;
            return node;
        }
        node->child[0] = new AtlasNode();
        node->child[1] = new AtlasNode();
        AtlasNode& first = *node->child[0];
        AtlasNode& second = *node->child[1];
        if (dw > dh)
        {
            first.x = node->x;
            first.y = node->y;
            first.width = w + padding;
            first.height = node->height;
            // The second part begins on a multiple of 4 when aligned, so block copies can divide
            // positions by 4 exactly; with 102 used it starts at 104 and up to 3 texels are lost.
            // Its width is measured from the node's right edge to account for that gap.
            second.x = node->x + float(AlignValue(w + padding, alignTo4));
            second.y = node->y;
            second.width = node->x + node->width - second.x;
            second.height = node->height;
        }
        else
        {
            first.x = node->x;
            first.y = node->y;
            first.width = node->width;
            first.height = h + padding;
            second.x = node->x;
            second.y = node->y + float(AlignValue(h + padding, alignTo4));
            second.width = node->width;
            second.height = node->y + node->height - second.y;
        }
        node = &first;
    }
}

bool PackTextures(Texture2D& atlas, int maxAtlasSize, int count, Texture2D* const* textures, Rectf* rects,
                  int padding, bool upload, bool makeNoLongerReadable)
{
    const int maxSize = std::min(maxAtlasSize, int(gGraphicsCaps.maxTextureSize));
    std::vector<Texture2D*> distinct;
    // Maps each input to its entry in distinct, with -1 for null. Inputs A, null, B, A give 0, -1,
    // 1, 0, so both uses of A share one rectangle.
    std::vector<int> slot(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (!textures[i])
        {
            rects[i] = Rectf(0, 0, 0, 0);
            continue;
        }
        std::vector<Texture2D*>::iterator found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // Taken before push_back, which may invalidate the iterator. For a new texture it equals
        // the current size, exactly the index it is about to get.
        slot[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> packed(distinct.size());
        if (!PackTexturesImpl(atlas, maxSize, distinct, packed, padding,
                              upload ? 0 : kTextureCreateKeepPrevious))
            return false;
        for (int i = 0; i < count; ++i)
            if (slot[size_t(i)] >= 0)
                rects[i] = packed[size_t(slot[size_t(i)])];
    }
    if (upload)
    {
        // Compressed atlases keep the levels copied from their inputs; the others get theirs
        // computed from level 0.
        if (!IsAnyCompressedTextureFormat(atlas.GetTextureFormat()))
            atlas.RebuildMipMap();
        if (makeNoLongerReadable)
        {
            // The device copy becomes the only one: a device reset must not try to read an
            // atlas back from a file it never had.
            atlas.SetIsReadable(false);
            atlas.SetIsUnreloadable(true);
        }
        // Comes last, after the pixels, mip levels and both flags are final.
        atlas.OnLoaded(kLoadModeDefault);
    }
    return true;
}
