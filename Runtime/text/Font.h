#pragma once
// Font (128): a bitmap font (a texture of pre-rendered glyphs and their rectangles) or a dynamic
// font (m_ConvertCase -2) whose glyphs FreeType renders on demand into an Alpha8 texture that the
// font owns and repacks. Every glyph request is keyed by (character, size, style); size and style
// overrides are honoured by dynamic fonts only.
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/core/math/Rect.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

namespace Velto
{
class Material;
}
class Texture;
struct FT_FaceRec_;
typedef struct FT_FaceRec_* FT_Face;

enum FontStyleBits
{
    kFontStyleNormal = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleBoldAndItalic = 3,
};

enum
{
    kDynamicFontConvertCase = -2,
    kFontConvertUpperCase = 1,
    kFontConvertLowerCase = 2,
};

struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv;
    Rectf vert;
    float width = 0.0F;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedInFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// Kerning pair (first, second) -> offset in pixels at the font size, stored as a sorted array.
struct KerningCharacters
{
    uint16_t first = 0;
    uint16_t second = 0;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct KerningEntry
{
    KerningCharacters first;
    float second = 0.0F;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// (family name, FontStyle bits) -> face; a null face marks a family that failed to open.
typedef std::pair<core::string, int> FontFaceKey;
typedef std::map<FontFaceKey, FT_Face> FontFaceTable;

// One rich-text tag as the text layout reports it.
struct TextFormatRun
{
    enum Flags
    {
        kBold = 1 << 0,
        kItalic = 1 << 1,
        kColor = 1 << 2,
        kSize = 1 << 3,
        kMaterial = 1 << 4,
        kClosingTag = 1 << 15,
    };
    int32_t position = 0;
    int32_t length = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t materialIndex = 0;
    uint32_t flags = 0;
};

struct TextFormatState
{
    int32_t style = 0;
    uint32_t color = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t materialIndex = 0;
    Rectf rect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
};

// Pushes a format state for an opening tag and pops for a closing one; the base entry is never
// popped, so unmatched closing tags in typed text are ignored.
void ApplyFormatRun(std::vector<TextFormatState>& stack, const TextFormatRun& run);

// Advanced once a frame by the player loop; glyphs stamped with the current value count as used.
int& FontFrameCounter();

class Font : public NamedObject
{
    DECLARE_OBJECT_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Font(int memLabel, int creationMode);
    ~Font() override;

    // Start and stop of the font system (FreeType and the OS font containers).
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Reset() override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }

    int CharacterToIndex(int codeUnit) const;
    bool HasCharacterInfo(int codeUnit, int size, int style);
    bool HasCharacter(int codeUnit);
    void GetGlyphRects(int codeUnit, int size, int style, Rectf& vert, Rectf& uv, bool& flipped);
    float GetGlyphAdvance(int codeUnit, int size, int style);
    float GetLineSpacing(int size) const;
    float GetFontSizeForLineHeight(float height) const { return height * float(m_FontSize) / m_LineSpacing; }
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, int codeUnit, bool flipped,
                          int size, int style);
    void RebuildCharacterLookup();
    void SetFontNames(const std::vector<core::string>& names);

    // Dynamic texture and glyph cache.
    bool CacheCharactersForText(const uint16_t* text, int count, int size, int style,
                                const std::vector<TextFormatRun>& runs);
    bool RebuildDynamicFontTexture();
    bool AddCharacterToTexture(int codeUnit, int size, int style);
    // A glyph size (0 or less: the font size) of a dynamic font, capped at what one block of the
    // largest font texture holds; the first cap warns once for the font.
    int CapGlyphSize(int size) const;
    static int GetMaxGlyphSize();
    struct PackRect
    {
        int x, y, width, height;
    };
    bool IsRectFree(const PackRect& rect) const;
    void ResetPacking();
    void GrowTexture(int largestSize);
    void InvokeTextureRebuildCallback();

    // FreeType.
    void LoadFacesFromFontData();
    const uint8_t* RenderGlyph(unsigned& width, unsigned& rows, int& pitch, Rectf& vert, float& advance,
                               int codeUnit, int size, int style);

    // Accessors.
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetConvertCase(int mode) { m_ConvertCase = mode; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    float GetRawLineSpacing() const { return m_LineSpacing; }
    void SetRawLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetAscent() const { return m_Ascent; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    std::vector<CharacterInfo>& GetCharacterRects() { return m_CharacterRects; }
    std::vector<uint8_t>& GetFontData() { return m_FontData; }
    const std::vector<core::string>& GetFontNames() const { return m_FontNames; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    std::vector<KerningEntry>& GetKerningValues() { return m_KerningValues; }
    FontFaceTable& GetFaceTable() { return m_FaceTable; }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    Velto::Material* GetMaterial() const;
    void SetMaterial(Velto::Material* material);
    int GetTextureWidth() const { return m_TexWidth; }
    int GetTextureHeight() const { return m_TexHeight; }
    int GetBlockSize() const { return m_BlockSize; }

    // The script notification run after a rebuild of the dynamic texture (installed by the
    // scripting side; tests observe it).
    typedef void (*TextureRebuildCallback)(Font& font);
    static void SetTextureRebuildCallback(TextureRebuildCallback callback);

private:
    const CharacterInfo* FindCharacter(uint32_t index, int size, int style) const;
    CharacterInfo* FindCharacterMutable(uint32_t index, int size, int style);
    void ApplyOverrideRule(int& size, int& style) const;
    void AddCharacterToLookup(const CharacterInfo& info);
    void CloseFaces();
    // Collected text for a rebuild: the request plus every glyph used in this frame.
    void CollectUsedCharacters(std::vector<uint16_t>& text, std::vector<int>& sizes,
                               std::vector<int>& styles);

    std::vector<KerningEntry> m_KerningValues;
    float m_Kerning;
    float m_LineSpacing;
    int32_t m_CharacterSpacing;
    int32_t m_CharacterPadding;
    int32_t m_AsciiStartOffset;
    int32_t m_FontSize;
    int32_t m_ConvertCase;
    PPtr<Velto::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_GlyphTable; // sorted by (index, size, style)
    std::vector<CharacterInfo> m_AsciiTable; // 256 entries
    std::vector<uint8_t> m_FontData;
    std::vector<core::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    // Packing state of the dynamic texture.
    int32_t m_TexWidth;
    int32_t m_TexHeight;
    int32_t m_BlockSize;
    int32_t m_BlockIndex;
    std::vector<PackRect> m_UsedRects;
    struct FreePositionLess
    {
        bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const
        {
            const int sa = a.first + a.second, sb = b.first + b.second;
            return sa != sb ? sa < sb : a.first < b.first;
        }
    };
    typedef std::set<std::pair<int, int>, FreePositionLess> FreePositions;
    FreePositions m_FreePositions;
    FreePositions::iterator m_SearchPosition;
    uint32_t m_DefaultStyle;
    float m_Ascent;
    int32_t m_FontRenderingMode;
    FontFaceTable m_FaceTable;
    mutable bool m_WarnedGlyphSizeCap = false;
};

// Re-applies every loaded TextMesh (installed by the text mesh class; a dynamic texture rebuild
// and font loads call it).
void RebuildAllTextMeshes();
void SetRebuildAllTextMeshesFunction(void (*function)());
// The GUI's cached text meshes, flushed after a dynamic texture rebuild (installed by the GUI).
void FlushTextMeshCache();
void SetFlushTextMeshCacheFunction(void (*function)());
// The built-in "Arial.ttf" of the built-in resources, or null.
Font* GetBuiltinFont();
