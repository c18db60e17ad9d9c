/*
 * Keeps a font's glyph records and answers layout queries about them: presence, rectangles,
 * advance and line spacing. Records sit in m_CharacterRects and are copied into two lookup tables,
 * one indexed directly for indices below 256 at the default size and style, the other sorted for
 * the remaining keys. A query normalizes size and style, maps the character to an index, then
 * picks the table. Loading converts the metrics if needed, fills the tables and, for a dynamic
 * font, opens faces and rebuilds the texture before text meshes are refreshed.
 */
#include "Runtime/text/Font.h"

#include <algorithm>
#include <cmath>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/textures/Texture.h"

namespace
{
const int kAsciiTableSize = 256;

// Strict order by index, size, then style, which m_GlyphTable must keep for its binary searches to
// work. Search and insertion both have to use it. Style is compared as unsigned, so negative
// values sort last.
bool LessKey(const CharacterInfo& a, uint32_t index, int size, int style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return uint32_t(a.style) < uint32_t(style);
}

void (*s_RebuildAllTextMeshes)() = nullptr;
void (*s_FlushTextMeshCache)() = nullptr;
Font::TextureRebuildCallback s_TextureRebuildCallback = nullptr;
} // namespace

int& FontFrameCounter()
{
    static int s_Counter = 0;
    return s_Counter;
}

void RebuildAllTextMeshes()
{
    if (s_RebuildAllTextMeshes != nullptr)
        s_RebuildAllTextMeshes();
}

void SetRebuildAllTextMeshesFunction(void (*function)())
{
    s_RebuildAllTextMeshes = function;
}

void FlushTextMeshCache()
{
    if (s_FlushTextMeshCache != nullptr)
        s_FlushTextMeshCache();
}

void SetFlushTextMeshCacheFunction(void (*function)())
{
    s_FlushTextMeshCache = function;
}

void Font::SetTextureRebuildCallback(TextureRebuildCallback callback)
{
    s_TextureRebuildCallback = callback;
}

Font* GetBuiltinFont()
{
    if (!AreBuiltinResourcesRegistered())
        return nullptr;
    return DynamicObjectCast<Font>(GetBuiltinResourceTable().GetResource(kClassIDFont, "Arial.ttf"));
}

Font::Font(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Kerning(1.0F), m_LineSpacing(0.1F), m_CharacterSpacing(1),
      m_CharacterPadding(0), m_AsciiStartOffset(0), m_FontSize(0), m_ConvertCase(0), m_PixelScale(0.1F),
      m_AsciiTable(kAsciiTableSize), m_TexWidth(256), m_TexHeight(256), m_BlockSize(1), m_BlockIndex(0),
      m_DefaultStyle(0), m_Ascent(0.0F), m_FontRenderingMode(0)
{
    for (CharacterInfo& entry : m_AsciiTable)
        entry = CharacterInfo();
    ResetPacking();
}

Font::~Font()
{
    CloseFaces();
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0F;
    m_LineSpacing = 0.1F;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Has to precede the character rectangles: IsDynamic() below tests the value just read, and so
    // decides whether the incoming array is kept.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (IsDynamic() && !transfer.IsTypeTreeTransfer())
    {
        // A dynamic font's glyphs are rendered at run time: an empty array goes out and what
        // comes in is dropped.
        std::vector<CharacterInfo> discarded;
        transfer.Transfer(discarded, "m_CharacterRects");
    }
    else
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    }
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    // The stream holds the size as a float. On reading, 16.9 becomes 16, while NaN, infinities and
    // magnitudes from 1e9 up become 0, because converting a float outside the int range is
    // undefined.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if (transfer.IsReading())
        m_FontSize = std::isfinite(fontSize) && std::fabs(fontSize) < 1e9F ? int32_t(fontSize) : 0;
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)

Texture* Font::GetTexture() const
{
    return m_Texture;
}

void Font::SetTexture(Texture* texture)
{
    m_Texture = texture;
}

Velto::Material* Font::GetMaterial() const
{
    return m_DefaultMaterial;
}

void Font::SetMaterial(Velto::Material* material)
{
    m_DefaultMaterial = material;
}

// With lower-case conversion and a start offset of 32, 'A' (65) becomes 97 and then index 65. A
// dynamic font matches neither conversion mode, so just the offset is subtracted. A negative
// result turns into a large unsigned index in the callers, which bypasses the ASCII table.
int Font::CharacterToIndex(int code) const
{
    if (m_ConvertCase == kFontConvertLowerCase)
    {
        if (uint8_t(code - 'A') <= 25)
            code = (code & 0xDF) | 0x20;
        code = int8_t(uint8_t(code));
    }
    else if (m_ConvertCase == kFontConvertUpperCase)
    {
        if (uint8_t(code - 'a') < 26)
            code = code & 0xDF;
        code = int8_t(uint8_t(code));
    }
    return code - m_AsciiStartOffset;
}

// Brings a request into the form records are keyed by, where size 0 stands for the font's own
// size. At font size 16 a request for 16 becomes 0 and shares the default entry, while 24 stays
// 24. Capping comes first so that a size reduced to the font size is folded too.
void Font::ApplyOverrideRule(int& size, int& style) const
{
    size = CapGlyphSize(size);
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        VELTO_LOG_ERROR("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// The 0 passed to lower_bound is a dummy, since the lambda compares with the captured key. The
// search yields the first entry not less than the key, hence the equality test. Inserting into or
// clearing the table invalidates the returned pointer.
const CharacterInfo* Font::FindCharacter(uint32_t index, int size, int style) const
{
    auto it =
        std::lower_bound(m_GlyphTable.begin(), m_GlyphTable.end(), 0,
                         [&](const CharacterInfo& entry, int) { return LessKey(entry, index, size, style); });
    if (it != m_GlyphTable.end() && it->index == index && it->size == size && it->style == style)
        return &*it;
    return nullptr;
}

CharacterInfo* Font::FindCharacterMutable(uint32_t index, int size, int style)
{
    return const_cast<CharacterInfo*>(FindCharacter(index, size, style));
}

bool Font::HasCharacterInfo(int codeUnit, int size, int style)
{
    ApplyOverrideRule(size, style);
    const uint32_t index = uint32_t(CharacterToIndex(codeUnit));
    CharacterInfo* found = nullptr;
    // Zero width marks an empty ASCII slot. The fallback search then misses too, because
    // AddCharacterToLookup never puts such a key in the sorted table.
    if (index < uint32_t(kAsciiTableSize) && size == 0 && style == 0 && m_AsciiTable[index].width != 0.0F)
        found = &m_AsciiTable[index];
    else
        found = FindCharacterMutable(index, size, style);
    if (found == nullptr)
        return false;
    found->lastUsedInFrame = FontFrameCounter();
    return true;
}

bool Font::HasCharacter(int codeUnit)
{
    // A dynamic font accepts each code from 32 up without looking for a face that has it.
    if (IsDynamic())
        return codeUnit >= 32;
    return HasCharacterInfo(codeUnit, 0, 0);
}

void Font::GetGlyphRects(int codeUnit, int size, int style, Rectf& vert, Rectf& uv, bool& flipped)
{
    ApplyOverrideRule(size, style);
    const uint32_t index = uint32_t(CharacterToIndex(codeUnit));
    const CharacterInfo* found = nullptr;
    if (index < uint32_t(kAsciiTableSize) && size == 0 && style == 0)
        found = &m_AsciiTable[index];
    else
        found = FindCharacter(index, size, style);
    if (found == nullptr)
    {
        vert = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
        uv = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
        flipped = false;
        return;
    }
    vert = found->vert;
    uv = found->uv;
    flipped = found->flipped;
}

float Font::GetGlyphAdvance(int codeUnit, int size, int style)
{
    ApplyOverrideRule(size, style);
    const uint32_t index = uint32_t(CharacterToIndex(codeUnit));
    // An empty ASCII slot has width 0, so a missing glyph yields advance 0 without a separate
    // test.
    if (index < uint32_t(kAsciiTableSize) && size == 0 && style == 0)
        return m_Kerning * m_AsciiTable[index].width;
    const CharacterInfo* found = FindCharacter(index, size, style);
    return found != nullptr ? m_Kerning * found->width : 0.0F;
}

float Font::GetLineSpacing(int size) const
{
    // Spacing 20 at font size 16 gives 40 for size 32. A zero on either side means no scaling,
    // which also avoids dividing by zero.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

void Font::AddCharacterToLookup(const CharacterInfo& info)
{
    // Duplicates are treated differently: the sorted table keeps the first record for a key, while
    // an ASCII slot is overwritten by the last.
    if (info.index > 255u || info.size != 0 || info.style != 0)
    {
        auto it = std::lower_bound(m_GlyphTable.begin(), m_GlyphTable.end(), 0,
                                   [&](const CharacterInfo& entry, int)
                                   { return LessKey(entry, info.index, info.size, info.style); });
        if (it != m_GlyphTable.end() && it->index == info.index && it->size == info.size &&
            it->style == info.style)
            return;
        m_GlyphTable.insert(it, info);
    }
    else
    {
        m_AsciiTable[info.index] = info;
    }
}

void Font::RebuildCharacterLookup()
{
    m_AsciiTable.assign(kAsciiTableSize, CharacterInfo());
    m_GlyphTable.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        // A record without an index takes its array position, so an unnumbered third record
        // becomes index 2.
        if (m_CharacterRects[i].index == 0xFFFFFFFFu)
            m_CharacterRects[i].index = uint32_t(i);
        AddCharacterToLookup(m_CharacterRects[i]);
    }
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int codeUnit, bool flipped,
                            int size, int style)
{
    CharacterInfo info;
    info.index = uint32_t(codeUnit - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Must fold the size the way ApplyOverrideRule does, or a glyph added at the font size would
    // not be found by later lookups.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = FontFrameCounter();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    AddCharacterToLookup(info);
}

void Font::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A negative pixel scale marks metrics still to be converted. With -25.6 and a texture 256
    // wide the scale is 0.1: each rectangle becomes 10 by -10 and a width of 0.5 becomes 5. The
    // stored scale ends up positive, so a later load does not convert again.
    if (m_PixelScale < 0.0F)
    {
        Texture* texture = m_Texture;
        if (texture == nullptr)
        {
            Velto::Material* material = m_DefaultMaterial;
            if (material != nullptr)
                texture = material->GetTexture(ShaderLab::FastPropertyName("_MainTex"));
        }
        float scale = 1.0F;
        if (texture != nullptr && texture->GetDataWidth() > 0)
            scale = -m_PixelScale / float(texture->GetDataWidth());
        // A zero scale would divide every rectangle by zero.
        if (!(scale > 0.0F) || !std::isfinite(scale))
            scale = 1.0F;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0F, 0.0F, 1.0F / scale, -1.0F / scale);
            info.width = info.width / scale;
        }
        m_LineSpacing = m_LineSpacing / scale;
    }
    // Follows the conversion because the tables hold copies of the records.
    RebuildCharacterLookup();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            VELTO_LOG_ERROR("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        // Puts the embedded family in front of the names, so an Arial added above ends up behind
        // it.
        LoadFacesFromFontData();
        RebuildDynamicFontTexture();
    }
    // Bit 0 of loadMode suppresses the text mesh refresh.
    if ((loadMode & 1) == 0)
        RebuildAllTextMeshes();
}

void Font::SetFontNames(const std::vector<core::string>& names)
{
    if (!IsDynamic())
    {
        VELTO_LOG_ERROR("Font.names can only be set for dynamic fonts.");
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    RebuildDynamicFontTexture();
}

void Font::InvokeTextureRebuildCallback()
{
    if (s_TextureRebuildCallback != nullptr)
        s_TextureRebuildCallback(*this);
}
