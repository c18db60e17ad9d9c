// The dynamic font texture: glyphs rendered on demand, packed into square blocks of one Alpha8
// texture and uploaded one rectangle at a time; a full texture is rebuilt with the glyphs used in
// this frame and grown when even those do not fit.
#include <algorithm>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// Texture edges stop at this value even on devices that report a larger maximum; the rebuild
// refuses to go past the smaller of the two.
const int kMaxFontTextureSize = 4096;
const int kLogModeWarning = 0x200;
int s_RebuildNesting = 0;

// Smallest power of two that is not below n: 100 gives 128, 128 stays 128, and zero or a negative
// n gives 1. The second test stops at 1 << 30, so the shift cannot overflow an int.
int NextPowerOfTwo(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}
} // namespace

// An opening run pushes a copy of the current state with its changes, so a closing run only has to
// pop to bring back everything that held before the tag. Closing runs are not matched by kind:
// each one undoes the latest opening run.
void ApplyFormatRun(std::vector<TextFormatState>& stack, const TextFormatRun& run)
{
    if ((run.flags & TextFormatRun::kClosingTag) != 0)
    {
        // The base entry stays: typed text may close more tags than it opened.
        if (stack.size() > 1)
            stack.pop_back();
        return;
    }
    TextFormatState state = stack.empty() ? TextFormatState() : stack.back();
    // Styles are added to those inherited, so italic inside bold gives both, while colour, size
    // and material replace the inherited value.
    if ((run.flags & TextFormatRun::kBold) != 0)
        state.style |= kFontStyleBold;
    if ((run.flags & TextFormatRun::kItalic) != 0)
        state.style |= kFontStyleItalic;
    if ((run.flags & TextFormatRun::kColor) != 0)
        state.color = run.color;
    if ((run.flags & TextFormatRun::kSize) != 0)
        state.size = run.size;
    if ((run.flags & TextFormatRun::kMaterial) != 0)
        state.materialIndex = run.materialIndex;
    stack.push_back(state);
}

// Starts an empty block whose single candidate is its origin. The search position has to be set
// again because clearing the free positions invalidates the old iterator. The block index is left
// alone; callers set it themselves.
void Font::ResetPacking()
{
    m_UsedRects.clear();
    m_FreePositions.clear();
    m_FreePositions.insert(std::make_pair(0, 0));
    m_SearchPosition = m_FreePositions.begin();
}

// Coordinates are relative to the current block, and m_UsedRects holds the cells of that block
// alone. The comparisons are strict, so cells may touch: a used cell at x 0 with width 13 leaves x
// 13 free.
bool Font::IsRectFree(const PackRect& r) const
{
    if (r.x < 0 || r.y < 0 || r.x + r.width > m_BlockSize || r.y + r.height > m_BlockSize)
        return false;
    for (const PackRect& u : m_UsedRects)
    {
        if (u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width && u.y < r.y + r.height)
            return false;
    }
    return true;
}

// A device maximum of 2048 gives 1024. While the maximum is still zero the 4096 limit stands in
// for it and the result is 2048.
int Font::GetMaxGlyphSize()
{
    // Half the largest texture edge: tall glyphs (accents, descenders) still fit one block.
    const int edge = gGraphicsCaps.maxTextureSize > 0
                         ? std::min(gGraphicsCaps.maxTextureSize, kMaxFontTextureSize)
                         : kMaxFontTextureSize;
    return std::max(1, edge / 2);
}

// A size of zero or less means the font's own size, and that is what gets compared with the cap. A
// size that fits is returned as it came, so 0 stays 0. With a cap of 2048, a request for 3000
// returns 2048 and logs a warning, once per font object.
int Font::CapGlyphSize(int size) const
{
    if (!IsDynamic())
        return size;
    const int requested = size > 0 ? size : m_FontSize;
    const int cap = GetMaxGlyphSize();
    if (requested <= cap)
        return size;
    if (!m_WarnedGlyphSizeCap)
    {
        m_WarnedGlyphSizeCap = true;
        const std::string message = FormatString(
            "Font size %d of font '%s' is larger than its glyph texture can hold; it renders at %d",
            requested, GetName(), cap);
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID());
    }
    return cap;
}

// Doubles the shorter edge, or the height when both are equal: 256x256 becomes 256x512, then
// 512x512. Only the numbers change here; RebuildDynamicFontTexture must follow to check them
// against the limit and resize the texture.
void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    // Blocks must hold the largest glyph with room to spare: size 40 asks for 160, rounded up to
    // 256. A block is not made smaller here unless the texture width forces it.
    m_BlockSize = std::min(m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(std::max(1, 4 * largestSize))));
}

// Forgets every glyph, blanks the texture and restarts packing at block 0. It does not render
// anything again: CacheCharactersForText repeats its pass afterwards for that. False means the
// texture is missing, could not be created or would exceed the size limit. A font that is not
// dynamic has nothing to rebuild and succeeds.
bool Font::RebuildDynamicFontTexture()
{
    if (!IsDynamic())
        return true;
    // The records point at places about to be blanked, so they go first, and the lookup is then
    // rebuilt from the emptied list.
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const int cap = std::min(gGraphicsCaps.maxTextureSize, kMaxFontTextureSize);
    if (m_TexWidth > cap || m_TexHeight > cap)
    {
        VELTO_LOG_ERROR(
            "Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
            "single texture. Try using less text or a smaller font size.");
        // The size stays at what the texture really has, so glyphs packed later keep matching
        // texture rectangles; the next rebuild starts again from there.
        Texture2D* current = DynamicObjectCast<Texture2D>(GetTexture());
        if (current != nullptr && current->GetDataWidth() > 0 && current->GetDataHeight() > 0)
        {
            m_TexWidth = current->GetDataWidth();
            m_TexHeight = current->GetDataHeight();
        }
        else
        {
            m_TexWidth = m_TexHeight = std::min(256, cap);
        }
        ResetPacking();
        m_BlockIndex = 0;
        return false;
    }
    Texture2D* texture = DynamicObjectCast<Texture2D>(GetTexture());
    if (texture == nullptr)
        return false;
    texture->SetIsUnreloadable(true);
    // Storage is created again only when the size changed or nothing was uploaded yet. A rebuild
    // at the same size just overwrites the pixels below.
    if (texture->GetDataWidth() != m_TexWidth || texture->GetDataHeight() != m_TexHeight ||
        !texture->IsUploaded())
    {
        if (!texture->InitTexture(m_TexWidth, m_TexHeight, kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->UpdateImageData();
    }
    const int colorSpace = texture->GetActiveTextureColorSpace();
    // Alpha8 takes one byte per texel, hence width times height zeros. Without this, remains of
    // old glyphs would show in the padding around new ones, since only the glyph's own pixels are
    // uploaded later.
    std::vector<uint8_t> zeros(size_t(m_TexWidth) * size_t(m_TexHeight), 0);
    if (GfxDevice* device = GetGfxDeviceUnchecked())
        device->UploadTextureSubData2D(int(texture->GetTextureID()), zeros.data(), int(zeros.size()), 0, 0, 0,
                                       m_TexWidth, m_TexHeight, kTexFormatAlpha8, colorSpace);
    ResetPacking();
    m_BlockIndex = 0;
    // A font size of 16 asks for blocks of 128, so a texture 256 wide has two blocks in a row. A
    // larger block left by GrowTexture is kept, up to the texture width.
    if (m_FontSize > 0)
        m_BlockSize = std::min(
            m_TexWidth, std::max(m_BlockSize, NextPowerOfTwo(8 * std::min(m_FontSize, GetMaxGlyphSize()))));
    else
        m_BlockSize = std::min(m_TexWidth, m_BlockSize);
    return true;
}

// Renders one glyph, finds it a cell in the current block or a later one, uploads it and records
// it. False means that no remaining block has room; the caller then rebuilds the texture and
// starts over. Earlier blocks are not searched again.
bool Font::AddCharacterToTexture(int codeUnit, int size, int style)
{
    unsigned width = 0, rows = 0;
    int pitch = 0;
    Rectf vert(0.0F, 0.0F, 0.0F, 0.0F);
    float advance = 0.0F;
    const uint8_t* bitmap =
        RenderGlyph(width, rows, pitch, vert, advance, codeUnit, size, style | int(m_DefaultStyle));
    // A glyph with an area but no pixels is recorded as empty with no advance, so it is found next
    // time instead of being rendered again. A glyph with no area, such as a space, keeps its
    // advance.
    if (bitmap == nullptr && width * rows != 0)
    {
        width = rows = 0;
        advance = 0.0F;
    }
    int w = int(width), h = int(rows);
    bool flipped = false;
    std::vector<uint8_t> shaped;
    // Glyphs wider than tall are stored mirrored across a diagonal, so cells are never wider than
    // tall before padding. For a 3x2 bitmap, source pixel (0, 0) lands at index 5, the last one,
    // and pixel (2, 1) at index 0. The flipped flag is recorded so that the texture coordinates
    // can be read accordingly.
    if (bitmap != nullptr && w > h)
    {
        shaped.resize(size_t(w) * size_t(h));
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                shaped[size_t(w - 1 - i) * size_t(h) + size_t(h - 1 - j)] =
                    bitmap[size_t(j) * size_t(pitch) + size_t(i)];
        std::swap(w, h);
        pitch = w;
        flipped = true;
        bitmap = shaped.data();
    }
    else if (bitmap != nullptr && pitch > w)
    {
        // Drops the bytes that pad each bitmap row, because the upload below passes the pitch as
        // the rectangle's width and would otherwise write them over neighbouring cells.
        shaped.resize(size_t(w) * size_t(h));
        for (int j = 0; j < h; ++j)
            std::copy(bitmap + size_t(j) * size_t(pitch), bitmap + size_t(j) * size_t(pitch) + size_t(w),
                      shaped.begin() + long(j) * w);
        pitch = w;
        bitmap = shaped.data();
    }
    else if (bitmap == nullptr && w > h)
    {
        // An empty glyph wider than tall is stored like a rotated one.
        std::swap(w, h);
        flipped = true;
    }
    const int p = m_CharacterPadding, s = m_CharacterSpacing;
    // Grows the quad by the padding on all sides. Its height is negative, so subtracting enlarges
    // it: with padding 1, (2, 10, 8, -12) becomes (1, 11, 10, -14).
    vert = Rectf(vert.x - float(p), vert.y + float(p), vert.width + float(2 * p), vert.height - float(2 * p));
    // Spacing is added once per axis and padding twice: a 10x14 glyph with both set to 1 takes a
    // 13x17 cell.
    PackRect cell = {0, 0, w + s + 2 * p, h + s + 2 * p};

    FreePositions::iterator found = m_FreePositions.end();
    for (;;)
    {
        for (FreePositions::iterator it = m_SearchPosition; it != m_FreePositions.end(); ++it)
        {
            cell.x = it->first;
            cell.y = it->second;
            if (IsRectFree(cell))
            {
                found = it;
                break;
            }
        }
        if (found == m_FreePositions.end() && m_SearchPosition != m_FreePositions.begin())
        {
            for (FreePositions::iterator it = m_FreePositions.begin(); it != m_FreePositions.end(); ++it)
            {
                cell.x = it->first;
                cell.y = it->second;
                if (IsRectFree(cell))
                {
                    found = it;
                    break;
                }
            }
        }
        if (found != m_FreePositions.end())
            break;
        // A 512x256 texture with blocks of 128 has 4 * 2 = 8 blocks, indices 0 to 7. The first
        // test also prevents a division by zero.
        if (m_BlockSize <= 0 || m_BlockIndex + 1 >= (m_TexWidth / m_BlockSize) * (m_TexHeight / m_BlockSize))
            return false;
        // Moving on gives up whatever room was left in the old block, as its used cells are
        // forgotten.
        ++m_BlockIndex;
        ResetPacking();
    }
    // Slide towards the block's origin, never onto its first row or column.
    for (;;)
    {
        // A cell found at x 5 with nothing to its left stops at 1, while one found at 0 stays
        // there. The upward loop treats y the same way.
        PackRect left = cell;
        left.x -= 1;
        if (left.x < 1 || !IsRectFree(left))
            break;
        cell = left;
    }
    for (;;)
    {
        PackRect up = cell;
        up.y -= 1;
        if (up.y < 1 || !IsRectFree(up))
            break;
        cell = up;
    }
    // Added only after sliding; otherwise the cell would collide with itself in IsRectFree.
    m_UsedRects.push_back(cell);
    FreePositions::iterator next = found;
    // The successor is taken before the erase, which makes the found iterator unusable.
    ++next;
    m_SearchPosition = next;
    m_FreePositions.erase(found);
    // The corners right of and below the cell become the new candidates: a 13x17 cell at the
    // origin adds (13, 0) and (0, 17).
    m_FreePositions.insert(std::make_pair(cell.x + cell.width, cell.y));
    m_FreePositions.insert(std::make_pair(cell.x, cell.y + cell.height));
    // An insertion before the search position is found again when the search wraps around.

    const int blockStart = m_BlockSize * m_BlockIndex;
    // Blocks are numbered along rows. With blocks of 128 in a texture 512 wide, block 5 starts at
    // 640, which gives x 640 % 512 = 128 and y 128 * 1 = 128.
    const int tx = cell.x + blockStart % m_TexWidth;
    const int ty = cell.y + m_BlockSize * (blockStart / m_TexWidth);
    Texture2D* texture = DynamicObjectCast<Texture2D>(GetTexture());
    if (bitmap != nullptr && texture != nullptr)
    {
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            device->UploadTextureSubData2D(int(texture->GetTextureID()), bitmap, h * pitch, 0, tx + p, ty + p,
                                           pitch, h, kTexFormatAlpha8, texture->GetActiveTextureColorSpace());
    }
    // The rectangle covers glyph and padding but not the spacing. It starts at the bottom edge
    // with a negative height: a cell at y 0 with h 14 and padding 1 in a texture 256 high runs
    // from 16/256 back to 0.
    const Rectf uv(float(tx) / float(m_TexWidth), float(ty + h + 2 * p) / float(m_TexHeight),
                   float(w + 2 * p) / float(m_TexWidth), -float(h + 2 * p) / float(m_TexHeight));
    AddCharacterInfo(uv, vert, advance, codeUnit, flipped, size, style);
    return true;
}

// Appends the glyphs already used in this frame to the text, so the next pass puts them back after
// a rebuild. It must run before the rebuild clears m_CharacterRects. The three arrays stay
// parallel; -1 marks the caller's own characters, whose size and style come from the format runs.
void Font::CollectUsedCharacters(std::vector<uint16_t>& text, std::vector<int>& sizes,
                                 std::vector<int>& styles)
{
    const int frame = FontFrameCounter();
    const size_t requested = text.size();
    sizes.assign(requested, -1);
    styles.assign(requested, -1);
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedInFrame != frame)
            continue;
        // The stored index has the start offset taken off; the code unit puts it back.
        text.push_back(uint16_t(info.index + uint32_t(m_AsciiStartOffset)));
        sizes.push_back(info.size == 0 ? m_FontSize : info.size);
        styles.push_back(info.style);
    }
}

// Makes sure the glyphs of the text are in the texture. When one does not fit, the texture is
// rebuilt and the whole text is tried again, until a pass succeeds or the rebuild fails at the
// size limit. The runs must be sorted by position, since they are consumed in one forward walk.
bool Font::CacheCharactersForText(const uint16_t* input, int count, int size, int style,
                                  const std::vector<TextFormatRun>& runs)
{
    if (!IsDynamic())
        return true;
    if (GetTexture() == nullptr && !RebuildDynamicFontTexture())
        return false;
    std::vector<uint16_t> text(input, input + std::max(0, count));
    std::vector<int> overrideSizes, overrideStyles;
    bool hasOverrides = false;
    bool rebuilt = false;
    int largestSize = 0;
    for (bool again = true; again;)
    {
        again = false;
        // Each pass replays the runs from the start, so the format stack starts fresh too.
        std::vector<TextFormatState> stack(1);
        stack[0].style = style;
        stack[0].size = size;
        size_t nextRun = 0;
        const int length = int(text.size());
        for (int c = 0; c < length; ++c)
        {
            // Steps over the tag's own characters: in "abc<b>d" the run at position 3 has length
            // 3, so c goes from 3 to 6, the "d". The loop handles tags that follow each other
            // directly.
            while (nextRun < runs.size() && runs[nextRun].position <= c && c < length)
            {
                ApplyFormatRun(stack, runs[nextRun]);
                c += std::max(0, runs[nextRun].length);
                ++nextRun;
            }
            // A tag at the very end moves c to the length, where there is no character to read.
            if (c >= length)
                break;
            int charSize = stack.back().size;
            int charStyle = stack.back().style;
            if (hasOverrides && overrideSizes[size_t(c)] != -1)
            {
                charSize = overrideSizes[size_t(c)];
                charStyle = overrideStyles[size_t(c)];
            }
            if (charSize <= 0)
                charSize = m_FontSize;
            charSize = CapGlyphSize(charSize);
            largestSize = std::max(largestSize, charSize);
            const int code = text[size_t(c)];
            if (code < 32)
                continue;
            if (HasCharacterInfo(code, charSize, charStyle) ||
                AddCharacterToTexture(code, charSize, charStyle))
                continue;
            // The first failure keeps the texture size and only drops glyphs not used in this
            // frame. Later failures mean that the needed glyphs do not fit, so the texture grows.
            if (!hasOverrides)
            {
                CollectUsedCharacters(text, overrideSizes, overrideStyles);
                hasOverrides = true;
            }
            else
            {
                GrowTexture(largestSize);
            }
            rebuilt = true;
            if (!RebuildDynamicFontTexture())
                return false;
            // The rebuild also dropped the glyphs this pass had already placed, so it starts again
            // from the first character.
            again = true;
            break;
        }
    }
    if (!rebuilt)
        return true;
    // Glyphs have moved, so texture coordinates handed out earlier are stale: the cache is flushed
    // before the meshes are generated again. If that work comes back into this method and rebuilds
    // once more, the counter leaves the callback to the outermost call.
    ++s_RebuildNesting;
    FlushTextMeshCache();
    RebuildAllTextMeshes();
    --s_RebuildNesting;
    if (s_RebuildNesting == 0)
        InvokeTextureRebuildCallback();
    return true;
}
