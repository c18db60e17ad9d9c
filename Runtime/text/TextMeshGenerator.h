#pragma once
// The one text layout of the engine: a UTF-16 text, a font and layout settings become quads (four
// vertices per character, up to eight submeshes by material), the cursor position of every
// character, the lines and the text rectangle. TextMesh, GUIText and the immediate-mode GUI reach
// it through the text-mesh cache; the canvas through PopulateTextGenerator (best fit, overflow).
// Pixel space, y growing downward. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/strings/String.h"

class Font;
class VertexChannelBindings;

// Characters of a text: owned, or pointing at characters someone else keeps alive.
class UTF16String
{
public:
    UTF16String() {}
    explicit UTF16String(const char* utf8);
    explicit UTF16String(const core::string& utf8) : UTF16String(utf8.c_str()) {}
    UTF16String(const uint16_t* text, int length);
    UTF16String(const UTF16String& other) : UTF16String(other.text, other.length) {}
    UTF16String& operator=(const UTF16String& other);
    // Points at the characters without copying them.
    static UTF16String Borrow(const uint16_t* text, int length);

    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

    const uint16_t* text = nullptr;
    int length = 0;
    bool owns = false;

private:
    std::vector<uint16_t> m_Storage;
};

enum
{
    kMaxTextMaterials = 8,
    // 4 x count + 4 vertices stay below 65536.
    kMaxLaidOutCharacters = 16382,
};

struct TextLayoutSettings
{
    UTF16String text;
    Font* font = nullptr; // null: the built-in font
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    int fontSize = 0; // 0: the font's own size
    int fontStyle = 0;
    int alignment = 0;      // 0 left, 1 centre, 2 right
    float wrapWidth = 0.0F; // 0 or less: no wrapping
    float availableHeight = 3.402823466e+38F;
    bool richText = true;
    bool pixelCorrect = true;
    int tabSize = 4;
    float lineSpacing = 1.0F;
    float scale = 1.0F;
    bool keepGoingBelowBottom = false;
};

struct TextLineInfo
{
    int startCharIndex = 0;
    float height = 0.0F;
};

struct TextLayout
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBAByte> colors;
    std::vector<std::vector<uint16_t>> indices; // one list per material
    std::vector<Vector2f> cursorPositions;      // laid-out characters + 1
    std::vector<float> advances;
    std::vector<TextLineInfo> lines;
    Rectf rect;
    int characterCount = 0;
    int fontSizeInPixels = 0;
    int materialCount = 1;
    bool fits = true;
};

// One rich-text tag as the parser records it.
struct RichTextTag
{
    enum Flags
    {
        kBold = 1,
        kItalic = 2,
        kColor = 4,
        kSize = 8,
        kMaterial = 0x10,
        kQuad = 0x20,
        kClosing = 0x8000,
    };
    int start = 0;
    int length = 0;
    uint32_t flags = 0;
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    int size = 0;
    int material = 0;
    Rectf quad = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
};

// The tags of a text; empty when the tags do not nest (the text is then shown literally).
std::vector<RichTextTag> ParseRichText(const uint16_t* text, int length, float scale);

// Lays the text out; returns whether it fitted the available height.
bool GenerateTextLayout(const TextLayoutSettings& settings, TextLayout& out);

// The point at which a rectangle puts a text block of height textHeight for an anchor (0 to 8).
Vector2f GetTextAnchorOrigin(int anchor, const Rectf& rect, float textHeight, bool pixelCorrect);

// One cached generation.
class TextMeshCacheEntry
{
public:
    Vector2f GetOrigin(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAt(const Rectf& rect, const Vector2f& point) const;
    // Draws the geometry with the current matrices and the pass set up with these bindings, from
    // the dynamic vertex buffer.
    void Draw(const VertexChannelBindings& bindings);
    Font* GetFont() const;
    const Rectf& GetRect() const { return rect; }
    const TextLayout& GetLayout() const { return layout; }
    int GetIndexCount() const;

    float wrapWidth = 0.0F;
    int anchor = 0;
    int alignment = 0;
    float lineSpacing = 1.0F;
    float tabSize = 4.0F;
    bool richText = true;
    int fontID = 0;
    int fontSize = 0;
    int fontStyle = 0;
    ColorRGBAByte color;
    bool pixelCorrect = true;
    Rectf rect;
    UTF16String text;
    TextLayout layout;
    int lastUsedFrame = 0;
};

// The cached mesh for these settings, generated when missing. Alignment 3 takes the anchor's
// column; anchor 9 matches an entry of any anchor and alignment.
TextMeshCacheEntry* GetTextMesh(const UTF16String& text, Font* font, int anchor, int alignment,
                                float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                bool pixelCorrect, ColorRGBAByte color, int fontSize = 0, int fontStyle = 0);
// Once a frame: entries unused for more than 5 frames go.
void AgeTextMeshCache();
void FlushTextMeshCacheEntries();
int GetTextMeshCacheSize();
// Installs the cache flush for the fonts.
void RegisterTextMeshCache();

// The built-in "Arial.ttf", fetched once and kept; a test may replace it (null forgets it).
Font* GetDefaultTextFont();
void SetDefaultTextFontForTests(Font* font, bool installed);

// What the canvas text generator asks for.
struct TextGeneratorSettings
{
    UTF16String text;
    Font* font = nullptr;
    ColorRGBAByte color = ColorRGBAByte(255, 255, 255, 255);
    int fontSize = 0;
    float lineSpacing = 1.0F;
    int fontStyle = 0;
    bool richText = true;
    bool bestFit = false;
    int bestFitMinSize = 10;
    int bestFitMaxSize = 40;
    bool verticalOverflow = false;
    bool horizontalOverflow = false;
    bool updateExtents = false;
    int anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool keepGoingBelowBottom = false;
};

struct TextGeneratorResult
{
    TextLayout layout; // vertices placed in the extents, y up
    Rectf rectExtents;
    int fontSizeUsedForBestFit = 0;
    bool populated = false;
};

void PopulateTextGenerator(const TextGeneratorSettings& settings, TextGeneratorResult& out);
