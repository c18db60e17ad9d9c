/*
 * Turns a UTF-16 string with optional rich-text tags into positioned glyph quads, and keeps
 * finished layouts in a per-process cache. GenerateTextLayout hands its settings to a LayoutRun,
 * which parses the tags, has the font cache its glyphs and walks the characters once, breaking and
 * aligning lines as it goes. Character i keeps vertices 4*i to 4*i+3 even when it draws nothing,
 * so cursor lookup and line moves can index by character. GetTextMesh wraps this in the cache,
 * whose entries are stamped with s_CacheFrame and dropped by AgeTextMeshCache.
 * PopulateTextGenerator bypasses the cache, searches for a best-fit size if asked, and places the
 * result around a pivot.
 */
#include "Runtime/text/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Host/app/Utf8.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/Object.h"
#include "Runtime/text/Font.h"

namespace
{
// Halves go up, for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
float Round(float v)
{
    return std::floor(v + 0.5F);
}

void LogWarning(const char* text)
{
    LogMessage(text, 0, "", __LINE__, 0x200);
}

// ASCII letters only; other code units pass through unchanged, so tag and color names are matched
// without regard to locale.
uint16_t Lower(uint16_t c)
{
    return (c >= 'A' && c <= 'Z') ? uint16_t(c + 32) : c;
}

// Whether the characters at i spell the name (letters compared case-insensitively).
bool MatchName(const uint16_t* text, int length, int i, const char* name)
{
    // Only the text side is lowered by the comparison, so the names passed in must already be
    // lowercase ASCII.
    const int n = int(std::strlen(name));
    if (i + n > length)
        return false;
    for (int k = 0; k < n; ++k)
        if (Lower(text[i + k]) != uint16_t(name[k]))
            return false;
    return true;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; ParseColor counts such a digit as 0.
int HexDigit(uint16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

struct NamedColor
{
    const char* name;
    uint32_t rgb;
};
// Packed as red, green, blue from the high byte down, with alpha added by ParseColor. Names must
// be lowercase here, because only the text being compared is lowered.
const NamedColor kNamedColors[] = {
    {"red", 0xff0000},       {"cyan", 0x00ffff},    {"blue", 0x0000ff},   {"darkblue", 0x0000a0},
    {"lightblue", 0xadd8e6}, {"purple", 0x800080},  {"yellow", 0xffff00}, {"lime", 0x00ff00},
    {"fuchsia", 0xff00ff},   {"white", 0xffffff},   {"silver", 0xc0c0c0}, {"grey", 0x808080},
    {"black", 0x000000},     {"orange", 0xffa500},  {"brown", 0xa52a2a},  {"maroon", 0x800000},
    {"green", 0x008000},     {"olive", 0x808000},   {"navy", 0x000080},   {"teal", 0x008080},
    {"aqua", 0x00ffff},      {"magenta", 0xff00ff},
};

// Accepts '#' with 3, 4, 6 or 8 hex digits, or a name from the table. Anything else, an empty
// value included, gives opaque white, so a bad color never invalidates its tag.
ColorRGBAByte ParseColor(std::vector<uint16_t> value)
{
    ColorRGBAByte color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::vector<uint16_t> digits(value.begin() + 1, value.end());
        if (digits.size() == 3 || digits.size() == 4)
        {
            // The short form doubles each digit: "#f80" becomes "ff8800", which gives 255, 136, 0.
            std::vector<uint16_t> wide;
            for (uint16_t d : digits)
                wide.push_back(d), wide.push_back(d);
            digits = wide;
        }
        if (digits.size() == 6 || digits.size() == 8)
        {
            // Alpha starts at 255 and stays there when six digits fill just the first three bytes.
            uint8_t bytes[4] = {255, 255, 255, 255};
            for (size_t k = 0; k < digits.size() / 2; ++k)
            {
                const int hi = HexDigit(digits[2 * k]), lo = HexDigit(digits[2 * k + 1]);
                bytes[k] = uint8_t(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo));
            }
            color = ColorRGBAByte(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kNamedColors)
    {
        // The lengths are compared first, so that a name which is a prefix of a longer one cannot
        // match it.
        const size_t n = std::strlen(named.name);
        if (n != value.size())
            continue;
        bool same = true;
        for (size_t k = 0; same && k < n; ++k)
            same = Lower(value[k]) == uint16_t(named.name[k]);
        if (same)
            return ColorRGBAByte(uint8_t(named.rgb >> 16), uint8_t(named.rgb >> 8), uint8_t(named.rgb), 255);
    }
    return color;
}

// Reads leading decimal digits and stops at the first other character; no digits, or a minus sign
// in front, gives 0.
int ParseInt(const std::vector<uint16_t>& value)
{
    int v = 0;
    for (uint16_t c : value)
    {
        if (c < '0' || c > '9')
            break;
        v = v * 10 + (c - '0');
        // Stopping above 100000 keeps v from overflowing: the largest value that can come out is
        // 100000 * 10 + 9 = 1000009.
        if (v > 100000)
            break;
    }
    return v;
}

// Characters outside ASCII become '?', at which atof stops, so "1.5é" reads as 1.5 and text
// without a leading number as 0.
float ParseFloat(const std::vector<uint16_t>& value)
{
    std::string s;
    for (uint16_t c : value)
        s.push_back(c < 128 ? char(c) : '?');
    return float(std::atof(s.c_str()));
}

// Reads a value up to '>' (or a space too, for quad attributes) and drops matching quotes.
std::vector<uint16_t> ReadValue(const uint16_t* text, int length, int& i, bool stopAtSpace)
{
    std::vector<uint16_t> value;
    while (i < length && text[i] != '>' && !(stopAtSpace && text[i] == ' '))
        value.push_back(text[i++]);
    // Three characters are the least that hold a quoted value, so an empty pair of quotes is left
    // as it is.
    if (value.size() >= 3 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = std::vector<uint16_t>(value.begin() + 1, value.end() - 1);
    return value;
}

// ParseRichText refers to these by position (2 to 5 for color, size, material and quad, 6 to 9 for
// the quad's attributes) and kTagFlags runs parallel to them. Adding or reordering names means
// changing both the flags and those numbers.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const uint32_t kTagFlags[] = {RichTextTag::kBold,
                              RichTextTag::kItalic,
                              RichTextTag::kColor,
                              RichTextTag::kSize,
                              RichTextTag::kMaterial,
                              RichTextTag::kQuad,
                              0,
                              0,
                              0,
                              0};
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    const size_t n = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (n == 0)
        return;
    // Well-formed UTF-8 never needs more UTF-16 units than it has bytes, so this is enough room.
    // The text pointer is taken after the append, when the buffer has its final place.
    m_Storage.reserve(n);
    host::AppendUtf8AsUtf16(utf8, n, m_Storage);
    text = m_Storage.data();
    length = int(m_Storage.size());
    owns = true;
}

UTF16String::UTF16String(const uint16_t* source, int count)
{
    if (source == nullptr || count <= 0)
        return;
    m_Storage.assign(source, source + count);
    text = m_Storage.data();
    length = count;
    owns = true;
}

// Makes a deep copy even when the other string is a borrowed view, so the result owns its
// characters. An empty source leaves text null and owns false.
UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        // The copy is complete before the old storage is swapped out, so assigning from a view
        // into this string's own buffer works.
        std::vector<uint16_t> copy;
        if (other.text != nullptr && other.length > 0)
            copy.assign(other.text, other.text + other.length);
        m_Storage.swap(copy);
        text = m_Storage.empty() ? nullptr : m_Storage.data();
        length = int(m_Storage.size());
        owns = text != nullptr;
    }
    return *this;
}

// Points at the caller's characters without copying them; the source must outlive the view. A
// count of zero or less gives the empty string with a null pointer.
UTF16String UTF16String::Borrow(const uint16_t* source, int count)
{
    UTF16String s;
    s.text = count > 0 ? source : nullptr;
    s.length = count > 0 ? count : 0;
    return s;
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    // The lengths are equal here, so two empty strings match whatever their pointers hold, and
    // memcmp is never given null.
    if (text == nullptr || other.text == nullptr || length == 0)
        return true;
    return std::memcmp(text, other.text, size_t(length) * 2) == 0;
}

// Collects the tags in text order, then checks their nesting. Positions are in UTF-16 units and a
// tag's length includes both angle brackets. If the nesting is broken the list comes back empty,
// so the caller lays the whole string out as plain text with the tags showing.
std::vector<RichTextTag> ParseRichText(const uint16_t* text, int length, float scale)
{
    std::vector<RichTextTag> tags;
    int i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }
        const int start = i;
        int p = i + 1;
        const bool closing = p < length && text[p] == '/';
        if (closing)
            ++p;
        int matched = -1;
        for (int n = 0; n < int(sizeof(kTagNames) / sizeof(kTagNames[0])); ++n)
        {
            if (!MatchName(text, length, p, kTagNames[n]))
                continue;
            // A name that runs to the end of the text is no tag, since the character after it has
            // to be read to tell.
            const int after = p + int(std::strlen(kTagNames[n]));
            if (after >= length)
                continue;
            const uint16_t next = text[after];
            // The character after the name decides the match, so "<bold>" is not taken for "b". An
            // opening tag may go on with '=', a closing one must end at once, and quad may also be
            // followed by a space before its attributes.
            if (next == '>' || (!closing && next == '=') || (n == 5 && next == ' '))
            {
                matched = n;
                p = after;
                break;
            }
        }
        // Moves on by one character only, so in "<<b>" the second '<' still gets its turn.
        if (matched < 0)
        {
            ++i;
            continue;
        }
        RichTextTag tag;
        tag.start = start;
        tag.flags = kTagFlags[matched] | (closing ? uint32_t(RichTextTag::kClosing) : 0u);
        // A quad attribute name outside a quad is a closing record of nothing.
        if (matched >= 6)
            tag.flags = RichTextTag::kClosing;
        if (matched == 5)
        {
            // Attributes until '>'.
            while (p < length && text[p] != '>')
            {
                // Each attribute is read as name=value up to a space or the '>', so a quad's
                // values cannot contain spaces, even in quotes.
                if (text[p] == ' ')
                {
                    ++p;
                    continue;
                }
                int name = -1;
                for (int n : {2, 3, 4, 6, 7, 8, 9})
                    if (MatchName(text, length, p, kTagNames[n]) &&
                        p + int(std::strlen(kTagNames[n])) < length &&
                        text[p + int(std::strlen(kTagNames[n]))] == '=')
                    {
                        name = n;
                        break;
                    }
                if (name < 0)
                {
                    // An unknown attribute is skipped up to the next space or '>' and the rest of
                    // the quad is still read.
                    while (p < length && text[p] != ' ' && text[p] != '>')
                        ++p;
                    continue;
                }
                p += int(std::strlen(kTagNames[name])) + 1;
                const std::vector<uint16_t> value = ReadValue(text, length, p, true);
                switch (name)
                {
                case 2:
                    tag.color = ParseColor(value), tag.flags |= RichTextTag::kColor;
                    break;
                case 3:
                    tag.size = ParseInt(value), tag.flags |= RichTextTag::kSize;
                    break;
                case 4:
                    tag.material = ParseInt(value), tag.flags |= RichTextTag::kMaterial;
                    break;
                case 6:
                    tag.quad.x = ParseFloat(value);
                    break;
                case 7:
                    tag.quad.y = ParseFloat(value);
                    break;
                case 8:
                    tag.quad.width = ParseFloat(value);
                    break;
                default:
                    tag.quad.height = ParseFloat(value);
                    break;
                }
            }
        }
        else if (p < length && text[p] == '=')
        {
            ++p;
            const std::vector<uint16_t> value = ReadValue(text, length, p, false);
            // A size is scaled here by the factor that Run applies to the base size, so both end
            // in pixels: at scale 0.5, a size of 25 becomes Round(12.5) = 13. Tags without a
            // meaning for the value simply drop it.
            if (matched == 2)
                tag.color = ParseColor(value);
            else if (matched == 3)
                tag.size = int(Round(float(ParseInt(value)) * scale));
            else if (matched == 4)
                tag.material = ParseInt(value);
        }
        if (p >= length)
            break; // no closing '>': plain text
        tag.length = p - start + 1;
        tags.push_back(tag);
        // A quad has no closing tag in the text. This zero-length closing record right behind it
        // balances the nesting check and makes ApplyTag pop the format the quad pushed.
        if (matched == 5)
        {
            RichTextTag end;
            end.start = p + 1;
            end.length = 0;
            end.flags = RichTextTag::kQuad | RichTextTag::kClosing;
            tags.push_back(end);
        }
        i = p + 1;
    }
    // Nesting: every closing tag must close the innermost open one.
    std::vector<uint32_t> open;
    // In "<b><i>x</b></i>" the first closing tag meets italic on top of the stack, so every tag is
    // rejected, not just the crossed pair.
    for (const RichTextTag& tag : tags)
    {
        if ((tag.flags & RichTextTag::kClosing) == 0)
        {
            open.push_back(tag.flags);
            continue;
        }
        if (open.empty() || open.back() != (tag.flags & ~uint32_t(RichTextTag::kClosing)))
            return std::vector<RichTextTag>();
        open.pop_back();
    }
    if (!open.empty())
        return std::vector<RichTextTag>();
    return tags;
}

namespace
{
// The format in force at one nesting level. An opening tag pushes a copy of the top with its own
// change made, so inner tags inherit from outer ones.
struct FormatEntry
{
    int style;
    ColorRGBAByte color;
    int size;
    int material;
};

// One pass over one text. Run drives it; the other methods share the pen, the current line and the
// format stack. Glyphs are placed as if their line began at x = 0 and left-aligned, and FinishLine
// shifts them once the line's width and height are known. Y grows downward.
class LayoutRun
{
public:
    LayoutRun(const TextLayoutSettings& settings, Font& font, TextLayout& out)
        : s(settings), m_Font(font), o(out)
    {
    }

    bool Run();

private:
    // What a line holds so far: where it starts, its width and height, the spaces after its last
    // word, the word being laid out, and the last place it can break.
    struct LineState
    {
        int start = 0;
        // Up to the end of the last glyph or tab; spaces that follow are counted in pendingSpaces,
        // so they do not affect alignment.
        float width = 0.0F;
        float height = 0.0F;
        float pendingSpaces = 0.0F;
        float wordWidth = 0.0F;
        // The first character of the next line should the line break here, or -1 while there is no
        // such place.
        int breakIndex = -1;
        // The width left on the line when it breaks here, without the spaces before the break.
        float breakWidth = 0.0F;
        // The pen position just after the break, spaces included; Wrap moves the carried-over
        // characters left by this much.
        float breakEndX = 0.0F;
    };
    // The tags' smallest size (the line height's basis) and the materials they use.
    int PrepareTags(std::vector<RichTextTag>& tags, int sizePx);
    void CacheGlyphs(const std::vector<RichTextTag>& tags, const uint16_t* text, int count, int sizePx);
    float TabWidth(int sizePx) const;
    // Opens or closes a tag, the characters it spans laid out as nothing; `i` moves past them.
    void ApplyTag(const RichTextTag& tag, int& i, int count);
    // Finishes the line that ends at character i and starts the next after it.
    void EndLine(int i);
    // Whether a line of that height still fits below the pen; when not, the text no longer fits
    // and, unless it keeps going below the bottom, stops.
    bool RoomBelow(float height);
    void Space(int i, int size, int style);
    // A tab: true when its stop is on the line, else the line ends at it.
    bool Tab(int i, float tabWidth);
    // The glyph's quad at i; the index list it went into and the list's size before it.
    std::vector<uint16_t>& PlaceGlyph(int i, uint16_t c, const FormatEntry& top, int previous, float& advance,
                                      size_t& indexMark);
    // Breaks the line before the glyph at i where it passes the wrap width; false when the text
    // stops there, the glyph taken back.
    bool Wrap(int i, float advance, std::vector<uint16_t>& list, size_t indexMark);

    // Rounds only for pixel-correct text; other text keeps its fractions.
    float R(float v) const { return s.pixelCorrect ? Round(v) : v; }
    // Fonts that are not dynamic are asked for size and style 0, whatever the tags or settings
    // say.
    int FontSizeArg(int size) const { return m_Font.IsDynamic() ? size : 0; }
    int FontStyleArg(int style) const { return m_Font.IsDynamic() ? style : 0; }
    float LineHeightFor(int size) const { return R(m_Font.GetLineSpacing(size) * s.lineSpacing); }
    void Degenerate(int i);
    void MoveChars(int from, int to, float dx, float dy);
    void FinishLine(int from, int to, float width, float height);
    void ImageQuad(int i, const RichTextTag& tag);
    float Kerning(uint16_t previous, uint16_t c) const;

    const TextLayoutSettings& s;
    Font& m_Font;
    TextLayout& o;
    std::vector<FormatEntry> m_Stack;
    // One line height per character plus one for the end of the text. Wrap needs them to work out
    // the heights of both halves when it splits a line.
    std::vector<float> m_LineHeights;
    float m_DefaultLineHeight = 0.0F;
    float m_PenX = 0.0F, m_PenY = 0.0F;
    LineState m_Line;
    // The largest line width so far, which becomes the width of the layout's rectangle.
    float m_Widest = 0.0F;
};

// Collapses the character's quad to a point at the pen. No indices are added, so nothing is drawn,
// but the vertex numbering by character stays intact.
void LayoutRun::Degenerate(int i)
{
    for (int k = 0; k < 4; ++k)
    {
        o.vertices[size_t(4 * i + k)] = Vector3f(m_PenX, m_PenY, 0.0F);
        o.uvs[size_t(4 * i + k)] = Vector2f(0.0F, 0.0F);
        o.colors[size_t(4 * i + k)] = m_Stack.back().color;
    }
}

// Shifts quads and cursor positions together, for characters that go down to the next line. The
// end of the text has a slot of its own, hence the bound includes characterCount.
void LayoutRun::MoveChars(int from, int to, float dx, float dy)
{
    for (int i = from; i <= to && i <= o.characterCount; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            Vector3f& v = o.vertices[size_t(4 * i + k)];
            v.x += dx;
            v.y += dy;
        }
        o.cursorPositions[size_t(i)].x += dx;
        o.cursorPositions[size_t(i)].y += dy;
    }
}

// Aligns and shifts the characters [from, to] of a finished line and records it.
void LayoutRun::FinishLine(int from, int to, float width, float height)
{
    // Lines start at x = 0, so centered text ends up straddling 0 and right-aligned text ending at
    // 0. The rectangle set up at the end of Run and GetTextAnchorOrigin count on this.
    float dx = 0.0F;
    if (s.alignment == 1)
        dx = -R(width / 2.0F);
    else if (s.alignment == 2)
        dx = -width;
    float shift = 0.0F;
    if (m_Font.IsDynamic())
    {
        // Lowers the glyphs of a line that is taller than the font's own spacing. With a raw
        // spacing of 20, line spacing 1, ascent 16 and a line height of 30, the shift is 16 * (30
        // / 20 - 1) = 8.
        const float raw = m_Font.GetRawLineSpacing();
        if (raw != 0.0F && s.lineSpacing != 0.0F)
            shift = m_Font.GetAscent() * ((height / s.lineSpacing) / raw - 1.0F);
    }
    else
        shift = height - m_DefaultLineHeight;
    shift = R(shift);
    for (int i = from; i <= to && i <= o.characterCount; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            Vector3f& v = o.vertices[size_t(4 * i + k)];
            v.x += dx;
            v.y += shift;
        }
        // The cursor follows the alignment but not the downward shift: its y stays at the top of
        // the line, which GetCursorIndexAt compares against.
        o.cursorPositions[size_t(i)].x += dx;
    }
    TextLineInfo line;
    line.startCharIndex = from;
    line.height = height;
    o.lines.push_back(line);
}

void LayoutRun::ImageQuad(int i, const RichTextTag& tag)
{
    const int fontSize = m_Font.GetFontSize();
    const int size = m_Stack.back().size != 0 ? m_Stack.back().size : fontSize;
    // The image is as tall as the ascent at the current size, and its width follows from the tag's
    // width to height ratio. With ascent 16, font size 16 and text size 32 it is 32 high, and a
    // quad of 2 by 1 makes it 64 wide.
    float h = m_Font.GetAscent();
    if (fontSize != 0)
        h = m_Font.GetAscent() * float(size) / float(fontSize);
    // A quad without a height gets zero width, which avoids the division.
    const float width = tag.quad.height != 0.0F ? h * tag.quad.width / tag.quad.height : 0.0F;
    const float b = m_Font.GetAscent() + m_PenY;
    const size_t base = size_t(4 * i);
    o.vertices[base + 0] = Vector3f(m_PenX, b - h, 0.0F);
    o.vertices[base + 1] = Vector3f(m_PenX + width, b - h, 0.0F);
    o.vertices[base + 2] = Vector3f(m_PenX + width, b, 0.0F);
    o.vertices[base + 3] = Vector3f(m_PenX, b, 0.0F);
    const Rectf& q = tag.quad;
    o.uvs[base + 0] = Vector2f(q.x, q.y + q.height);
    o.uvs[base + 1] = Vector2f(q.x + q.width, q.y + q.height);
    o.uvs[base + 2] = Vector2f(q.x + q.width, q.y);
    o.uvs[base + 3] = Vector2f(q.x, q.y);
    for (int k = 0; k < 4; ++k)
        o.colors[base + size_t(k)] = m_Stack.back().color;
    std::vector<uint16_t>& list = o.indices[size_t(m_Stack.back().material)];
    const uint16_t n = uint16_t(4 * i);
    const uint16_t quad[6] = {uint16_t(n + 1), uint16_t(n + 2), n, uint16_t(n + 2), uint16_t(n + 3), n};
    list.insert(list.end(), quad, quad + 6);
    m_PenX += R(width);
}

// Searches the pairs in order and takes the first match; a pair not listed needs no adjustment.
float LayoutRun::Kerning(uint16_t previous, uint16_t c) const
{
    const std::vector<KerningEntry>& table = m_Font.GetKerningValues();
    for (const KerningEntry& entry : table)
        if (entry.first.first == previous && entry.first.second == c)
            return entry.second;
    return 0.0F;
}

// Has to run before any glyph is placed: it creates one index list per material, and PlaceGlyph
// hands out references into them. A material number out of range is set to 0 in the tag itself, so
// the format stack later indexes a list that exists.
int LayoutRun::PrepareTags(std::vector<RichTextTag>& tags, int sizePx)
{
    // The tag sizes are scaled once, when parsed.
    int basis = sizePx;
    int materials = 1;
    for (RichTextTag& tag : tags)
    {
        if ((tag.flags & RichTextTag::kClosing) != 0)
            continue;
        // A size of 0 stands for the base size here. Taking the smallest size lets a line made up
        // of small text be lower than the base size would allow.
        if ((tag.flags & RichTextTag::kSize) != 0)
            basis = std::min(basis, tag.size == 0 ? sizePx : tag.size);
        if ((tag.flags & RichTextTag::kMaterial) != 0)
        {
            if (tag.material >= kMaxTextMaterials || tag.material < 0)
            {
                char message[96];
                std::snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.",
                              int(kMaxTextMaterials));
                LogWarning(message);
                tag.material = 0;
            }
            // The count is the highest number used plus one, so using material 2 alone still
            // creates three lists.
            materials = std::max(materials, tag.material + 1);
        }
    }
    o.materialCount = materials;
    o.indices.assign(size_t(materials), std::vector<uint16_t>());
    return basis;
}

// Glyphs of the space and of the text into the font's texture.
void LayoutRun::CacheGlyphs(const std::vector<RichTextTag>& tags, const uint16_t* text, int count, int sizePx)
{
    std::vector<TextFormatRun> runs;
    for (const RichTextTag& tag : tags)
    {
        TextFormatRun run;
        run.position = tag.start;
        run.length = tag.length;
        // The low five flag bits go over unchanged; the closing mark is translated to the run's
        // own flag.
        run.flags = (tag.flags & 0x1F) |
                    ((tag.flags & RichTextTag::kClosing) != 0 ? uint32_t(TextFormatRun::kClosingTag) : 0u);
        run.size = tag.size;
        run.materialIndex = tag.material;
        runs.push_back(run);
    }
    // The space is requested separately at the base size and style, because TabWidth measures it
    // even when the text holds no space.
    const uint16_t space = ' ';
    m_Font.CacheCharactersForText(&space, 1, FontSizeArg(sizePx), FontStyleArg(s.fontStyle),
                                  std::vector<TextFormatRun>());
    if (count > 0)
        m_Font.CacheCharactersForText(text, count, FontSizeArg(sizePx), FontStyleArg(s.fontStyle), runs);
}

// The tab size times the advance of a space, cut to whole pixels: 4 spaces of 5.3 give 21. It
// falls back to 4 so that the result is always above zero, as Tab divides by it.
float LayoutRun::TabWidth(int sizePx) const
{
    float spaceAdvance = m_Font.GetGlyphAdvance(' ', FontSizeArg(sizePx), FontStyleArg(s.fontStyle));
    if (spaceAdvance == 0.0F)
        spaceAdvance = 4.0F;
    const float tabWidth = float(int(float(s.tabSize) * spaceAdvance));
    return tabWidth <= 0.0F ? 4.0F : tabWidth;
}

void LayoutRun::ApplyTag(const RichTextTag& tag, int& i, int count)
{
    const int end = std::min(tag.start + tag.length, count);
    // The tag's own characters keep their slots: each gets the pen position as its cursor and an
    // empty quad, and the pen does not move.
    while (i < end)
    {
        o.cursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
        m_LineHeights[size_t(i)] = LineHeightFor(m_Stack.back().size);
        Degenerate(i);
        ++i;
    }
    if ((tag.flags & RichTextTag::kClosing) != 0)
    {
        // The bottom entry holds the settings' own format and is never popped, so back() is always
        // valid.
        if (m_Stack.size() > 1)
            m_Stack.pop_back();
        return;
    }
    FormatEntry entry = m_Stack.back();
    if ((tag.flags & RichTextTag::kBold) != 0)
        entry.style |= kFontStyleBold;
    if ((tag.flags & RichTextTag::kItalic) != 0)
        entry.style |= kFontStyleItalic;
    if ((tag.flags & RichTextTag::kColor) != 0)
        entry.color = tag.color;
    if ((tag.flags & RichTextTag::kSize) != 0)
        entry.size = tag.size;
    if ((tag.flags & RichTextTag::kMaterial) != 0)
        entry.material = tag.material;
    m_Stack.push_back(entry);
    // The image takes the slot of the tag's last character, i - 1, replacing the empty quad just
    // written there, so it needs no character of its own.
    if ((tag.flags & RichTextTag::kQuad) != 0 && i > 0)
    {
        const float before = m_PenX;
        ImageQuad(i - 1, tag);
        m_Line.width = m_PenX;
        m_Line.height = std::max(m_Line.height, m_PenX - before);
    }
}

// Used for line breaks, for tabs that do not fit and for the end of the text. The character at i
// belongs to the line it ends, so the next line starts at i + 1.
void LayoutRun::EndLine(int i)
{
    FinishLine(m_Line.start, i, m_Line.width, m_Line.height);
    m_Widest = std::max(m_Widest, m_Line.width);
    m_PenY += m_Line.height;
    m_PenX = m_Line.width = m_Line.pendingSpaces = m_Line.wordWidth = 0.0F;
    m_Line.breakIndex = -1;
    m_Line.start = i + 1;
    m_Line.height = m_DefaultLineHeight;
}

bool LayoutRun::RoomBelow(float height)
{
    if (m_PenY + height <= s.availableHeight)
        return true;
    o.fits = false;
    return s.keepGoingBelowBottom;
}

void LayoutRun::Space(int i, int size, int style)
{
    Degenerate(i);
    const float advance = R(m_Font.GetGlyphAdvance(' ', size, style));
    o.advances[size_t(i)] = advance;
    // Only the first space of a run records the width. With glyphs and spaces 10 wide, "ab  cd"
    // gets breakWidth 20, breakIndex 4 and breakEndX 40 after its second space.
    if (m_Line.pendingSpaces == 0.0F)
        m_Line.breakWidth = m_Line.width;
    m_Line.pendingSpaces += advance;
    m_Line.breakIndex = i + 1;
    m_Line.wordWidth = 0.0F;
    m_PenX += advance;
    m_Line.breakEndX = m_PenX;
}

bool LayoutRun::Tab(int i, float tabWidth)
{
    Degenerate(i);
    m_Line.pendingSpaces = 0.0F;
    // The next stop strictly beyond the pen: with stops 32 apart, a pen at 40 goes to 64, and a
    // pen already at 32 goes to 64 as well.
    const float stop = tabWidth * (std::floor(m_PenX / tabWidth) + 1.0F);
    if (!(s.wrapWidth <= 0.0F || stop <= s.wrapWidth))
        return false;
    o.advances[size_t(i)] = stop - m_PenX;
    m_PenX = m_Line.width = stop;
    // A tab is a place to break, too. Unlike a space it counts in the line's width, so breakWidth
    // and breakEndX are the same.
    m_Line.breakIndex = i + 1;
    m_Line.breakWidth = m_Line.breakEndX = stop;
    m_Line.wordWidth = 0.0F;
    return true;
}

std::vector<uint16_t>& LayoutRun::PlaceGlyph(int i, uint16_t c, const FormatEntry& top, int previous,
                                             float& advance, size_t& indexMark)
{
    const int size = FontSizeArg(top.size), style = FontStyleArg(top.style);
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetGlyphRects(c, size, style, vert, uv, flipped);
    advance = m_Font.GetGlyphAdvance(c, size, style);
    if (s.pixelCorrect)
    {
        advance = Round(advance);
        vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    }
    // The kerning moves the pen before the quad is built, so this glyph and those after it shift
    // along. Its values refer to the font's own size: at 32 pixels in a font of size 16, a value
    // of -1 becomes -2.
    if (previous >= 0 && !m_Font.GetKerningValues().empty())
    {
        float k = Kerning(uint16_t(previous), c);
        if (m_Font.GetFontSize() != 0)
            k *= float(o.fontSizeInPixels) / float(m_Font.GetFontSize());
        m_PenX += R(k);
    }
    const size_t base = size_t(4 * i);
    // The glyph's y and height are subtracted because the pen's y grows downward.
    o.vertices[base + 0] = Vector3f(m_PenX + vert.x, m_PenY - vert.y, 0.0F);
    o.vertices[base + 1] = Vector3f(m_PenX + vert.x + vert.width, m_PenY - vert.y, 0.0F);
    o.vertices[base + 2] = Vector3f(m_PenX + vert.x + vert.width, m_PenY - vert.y - vert.height, 0.0F);
    o.vertices[base + 3] = Vector3f(m_PenX + vert.x, m_PenY - vert.y - vert.height, 0.0F);
    o.uvs[base + 0] = Vector2f(uv.x, uv.y + uv.height);
    o.uvs[base + 1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
    o.uvs[base + 2] = Vector2f(uv.x + uv.width, uv.y);
    o.uvs[base + 3] = Vector2f(uv.x, uv.y);
    // Swapping two opposite corners mirrors the image about the diagonal through the other two,
    // for a glyph that the font reports as flipped.
    if (flipped)
        std::swap(o.uvs[base + 0], o.uvs[base + 2]);
    for (int k = 0; k < 4; ++k)
        o.colors[base + size_t(k)] = top.color;
    std::vector<uint16_t>& list = o.indices[size_t(top.material)];
    // The list's size before the six indices go in, so that Wrap can take the glyph back if it
    // does not fit.
    indexMark = list.size();
    const uint16_t n = uint16_t(4 * i);
    const uint16_t quad[6] = {uint16_t(n + 1), uint16_t(n + 2), n, uint16_t(n + 2), uint16_t(n + 3), n};
    list.insert(list.end(), quad, quad + 6);
    o.advances[size_t(i)] = advance;
    // Only glyphs raise the line's height here; Space and Tab leave it alone, so a large blank
    // does not make its line taller.
    m_Line.height = std::max(m_Line.height, m_LineHeights[size_t(i)]);
    return list;
}

bool LayoutRun::Wrap(int i, float advance, std::vector<uint16_t>& list, size_t indexMark)
{
    // A wrap width of zero or less turns wrapping off. The glyph has been placed already but its
    // advance is not yet added to the pen, hence the sum.
    if (!(s.wrapWidth > 0.0F && m_PenX + advance > s.wrapWidth))
        return true;
    LineState& line = m_Line;
    if (line.breakIndex < 0 || line.breakIndex <= line.start)
    {
        // No place to break: the word is cut before this character.
        line.breakIndex = i;
        line.breakWidth = line.breakEndX = m_PenX;
        line.wordWidth = 0.0F;
    }
    // The line's running height covers both the part that stays and the word that goes down, so
    // both are measured again. If the line has text of height 20 and a carried-over word of height
    // 40, finished is 20 and next is 40.
    float finished = 0.0F;
    for (int k = line.start; k < line.breakIndex; ++k)
        finished = std::max(finished, m_LineHeights[size_t(k)]);
    // This is the case of a line's first glyph being wider than the wrap width: nothing stays
    // behind, and the empty line takes the default height.
    if (line.breakIndex == line.start)
        finished = m_DefaultLineHeight;
    float next = m_DefaultLineHeight;
    for (int k = line.breakIndex; k <= i; ++k)
        next = std::max(next, m_LineHeights[size_t(k)]);
    // Both the finished line and the one about to start must fit: heights of 20 and 40 do not go
    // into 50.
    if (m_PenY + finished + next > s.availableHeight)
    {
        o.fits = false;
        if (!s.keepGoingBelowBottom)
        {
            // Removes the glyph's indices and collapses its quad, then finishes the line with the
            // characters before it. Later characters keep the zeroed vertices from Run and have no
            // indices, so they draw nothing.
            list.resize(indexMark);
            Degenerate(i);
            FinishLine(line.start, i - 1, m_PenX - line.pendingSpaces, finished);
            m_Widest = std::max(m_Widest, m_PenX);
            m_PenY += finished;
            return false;
        }
    }
    // The characters that stay are aligned first, then the rest move to the start of the next
    // line. With breakEndX 40 and the pen at 70, the carried-over word starts at 0 and the pen
    // stands at 30. Its own alignment follows when its line ends.
    FinishLine(line.start, line.breakIndex - 1, line.breakWidth, finished);
    m_Widest = std::max(m_Widest, line.breakEndX);
    m_PenY += finished;
    MoveChars(line.breakIndex, i, -line.breakEndX, finished);
    m_PenX -= line.breakEndX;
    line.width = line.wordWidth;
    line.start = line.breakIndex;
    line.height = next;
    line.breakIndex = -1;
    line.pendingSpaces = 0.0F;
    return true;
}

bool LayoutRun::Run()
{
    const int baseSize = s.fontSize != 0 ? s.fontSize : m_Font.GetFontSize();
    // Laid out at the size the glyphs are rendered at.
    const int sizePx = m_Font.CapGlyphSize(int(Round(s.scale * float(baseSize))));
    o.fontSizeInPixels = sizePx;
    const uint16_t* text = s.text.text;
    // Indices are 16-bit and each character takes four vertices, so the limit may not go beyond
    // 16384 characters (4 * 16384 = 65536).
    const int count = std::min(s.text.length, int(kMaxLaidOutCharacters));
    o.characterCount = count;

    std::vector<RichTextTag> tags;
    if (s.richText && count > 0)
        tags = ParseRichText(text, count, s.scale);
    // The order matters from here on: the tags set the index lists and the smallest size, the
    // glyphs are cached before any are measured, and the tab width needs the cached space.
    const int basis = PrepareTags(tags, sizePx);
    o.indices[0].reserve(size_t(6 * count));
    CacheGlyphs(tags, text, count, sizePx);
    const float tabWidth = TabWidth(sizePx);
    m_DefaultLineHeight = LineHeightFor(basis);
    o.fits = s.availableHeight >= m_DefaultLineHeight;

    // One slot more than there are characters, for the cursor position after the last one.
    o.vertices.assign(size_t(4 * count + 4), Vector3f(0.0F, 0.0F, 0.0F));
    o.uvs.assign(o.vertices.size(), Vector2f(0.0F, 0.0F));
    o.colors.assign(o.vertices.size(), s.color);
    o.cursorPositions.assign(size_t(count + 1), Vector2f(0.0F, 0.0F));
    o.advances.assign(size_t(count + 1), 0.0F);
    m_LineHeights.assign(size_t(count + 1), m_DefaultLineHeight);
    m_Stack.assign(1, FormatEntry{s.fontStyle, s.color, sizePx, 0});

    m_Line = LineState();
    m_Line.height = m_DefaultLineHeight;
    m_Widest = 0.0F;
    int previous = -1;
    size_t tagIndex = 0;
    m_PenX = m_PenY = 0.0F;

    // The extra round at i == count acts as a line break. It closes the last line through the same
    // path and fills the final cursor slot, so text ending in a newline gets an empty last line.
    for (int i = 0; i <= count; ++i)
    {
        // ApplyTag moves i past the tag, so tags that follow directly are taken in the same loop.
        // i may reach count here, which the extra slot allows for.
        while (tagIndex < tags.size() && tags[tagIndex].start <= i)
            ApplyTag(tags[tagIndex++], i, count);
        m_LineHeights[size_t(i)] = LineHeightFor(m_Stack.back().size);
        o.cursorPositions[size_t(i)] = Vector2f(m_PenX, m_PenY);
        const uint16_t c = i == count ? uint16_t('\n') : text[i];
        // The reference holds for this round, because the stack changes only in ApplyTag.
        const FormatEntry& top = m_Stack.back();

        if (c == ' ')
        {
            Space(i, FontSizeArg(top.size), FontStyleArg(top.style));
            continue;
        }
        if (c == '\t')
        {
            if (!Tab(i, tabWidth))
            {
                EndLine(i);
                if (!RoomBelow(m_DefaultLineHeight))
                    break;
            }
            continue;
        }
        if (c == '\n')
        {
            Degenerate(i);
            // Read before EndLine, this is the height at the format of the break itself; it serves
            // as the estimate for the line to come. The end of the text starts no further line, so
            // it skips the check.
            const float next = m_LineHeights[size_t(i)];
            EndLine(i);
            if (i < count && !RoomBelow(next))
                break;
            continue;
        }

        float advance = 0.0F;
        size_t indexMark = 0;
        std::vector<uint16_t>& list = PlaceGlyph(i, c, top, previous, advance, indexMark);
        if (!Wrap(i, advance, list, indexMark))
            break;
        // Runs after Wrap, which may have moved the pen to a new line and reset the word's width
        // to the part carried over.
        m_Line.wordWidth += advance;
        m_PenX += advance;
        m_Line.width = m_PenX;
        m_Line.pendingSpaces = 0.0F;
        previous = c;
    }

    // The rectangle matches the alignment shift of FinishLine: a centered text 100 wide has x =
    // -50, a right-aligned one x = -100.
    const float w = R(m_Widest);
    o.rect.y = 0.0F;
    o.rect.height = m_PenY;
    o.rect.width = w;
    o.rect.x = s.alignment == 1 ? -R(w / 2.0F) : (s.alignment == 2 ? -w : 0.0F);
    return o.fits;
}
} // namespace

// Clears the result first, so nothing from an earlier layout remains. Returns whether the text
// fitted; without any font the result stays empty and counts as not fitting.
bool GenerateTextLayout(const TextLayoutSettings& settings, TextLayout& out)
{
    out = TextLayout();
    Font* font = settings.font != nullptr ? settings.font : GetDefaultTextFont();
    if (font == nullptr)
    {
        out.fits = false;
        return false;
    }
    LayoutRun run(settings, *font, out);
    return run.Run();
}

// Anchors 0 to 8 count row by row from the top left. In a rectangle of 100 by 50 at the origin,
// with text 20 high, anchor 5 is row 1, column 2 and gives (100, 15). The x is where the aligned
// lines have their zero.
Vector2f GetTextAnchorOrigin(int anchor, const Rectf& rect, float textHeight, bool pixelCorrect)
{
    const int column = anchor % 3, row = anchor / 3;
    float x = rect.x, y = rect.y;
    if (column == 1)
        x = rect.x + rect.width / 2.0F;
    else if (column == 2)
        x = rect.x + rect.width;
    if (row == 1)
        y = rect.y + (rect.height - textHeight) / 2.0F;
    else if (row == 2)
        y = rect.y + rect.height - textHeight;
    if (pixelCorrect)
        x = Round(x), y = Round(y);
    return Vector2f(x, y);
}

namespace
{
// Kept for the whole process and emptied by the engine's clean-up: a list destroyed with the
// statics would drop the entries it owns without freeing them.
std::vector<TextMeshCacheEntry*>& Cache()
{
    static std::vector<TextMeshCacheEntry*>* s_Cache = new std::vector<TextMeshCacheEntry*>();
    return *s_Cache;
}
// Counts calls of AgeTextMeshCache; entries are stamped with it when found, created or drawn.
int s_CacheFrame = 0;
Font* s_DefaultFont = nullptr;
// Kept apart from the pointer so that a null override can be installed, making GetDefaultTextFont
// report no font at all.
bool s_DefaultFontOverridden = false;
} // namespace

Font* GetDefaultTextFont()
{
    if (s_DefaultFontOverridden)
        return s_DefaultFont;
    return GetBuiltinFont();
}

void SetDefaultTextFontForTests(Font* font, bool installed)
{
    s_DefaultFont = font;
    s_DefaultFontOverridden = installed;
}

Vector2f TextMeshCacheEntry::GetOrigin(const Rectf& r) const
{
    return GetTextAnchorOrigin(anchor, r, rect.height, pixelCorrect);
}

Vector2f TextMeshCacheEntry::GetCursorPosition(const Rectf& r, int index) const
{
    const Vector2f origin = GetOrigin(r);
    if (layout.cursorPositions.empty())
        return origin;
    // Out-of-range indices go to the nearest slot. "ab" has three, so index 9 gives the position
    // after the b.
    index = std::max(0, std::min(index, int(layout.cursorPositions.size()) - 1));
    return Vector2f(origin.x + layout.cursorPositions[size_t(index)].x,
                    origin.y + layout.cursorPositions[size_t(index)].y);
}

// A binary search that relies on the cursor positions being in reading order: by line downward,
// then by x within a line. First it finds the line from y, then the slot from x.
int TextMeshCacheEntry::GetCursorIndexAt(const Rectf& r, const Vector2f& point) const
{
    const Vector2f origin = GetOrigin(r);
    const Vector2f d(point.x - origin.x, point.y - origin.y);
    Font* font = GetFont();
    float lineHeight = font != nullptr ? font->GetLineSpacing(fontSize) : 0.0F;
    if (pixelCorrect)
        lineHeight = Round(lineHeight);
    const std::vector<Vector2f>& cursor = layout.cursorPositions;
    int lo = 0, hi = int(cursor.size()) - 1, lastLeft = 0;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& c = cursor[size_t(mid)];
        // This slot's line ends above the point, so the answer lies further on; the slot is
        // remembered in case nothing matches exactly.
        if (c.y <= d.y - lineHeight)
        {
            lastLeft = mid;
            lo = mid + 1;
            continue;
        }
        if (c.y > d.y)
        {
            hi = mid - 1;
            continue;
        }
        // A slot covers the space up to halfway to its neighbours on the same line. With slots at
        // 0, 10 and 20, a point at x = 14 falls between 5 and 15 and gives index 1. At a line's
        // ends the range is left practically open.
        const float left = (mid > 0 && cursor[size_t(mid - 1)].y == c.y)
                               ? (cursor[size_t(mid - 1)].x + c.x) / 2.0F
                               : -10000.0F;
        const float right = (mid + 1 < int(cursor.size()) && cursor[size_t(mid + 1)].y == c.y)
                                ? (cursor[size_t(mid + 1)].x + c.x) / 2.0F
                                : 10000.0F;
        if (d.x < left)
            hi = mid - 1;
        else if (d.x > right)
        {
            lastLeft = mid;
            lo = mid + 1;
        }
        else
            return mid;
    }
    return std::max(0, lastLeft);
}

// Looked up by ID on each call, so the entry holds no font pointer; an ID that does not lead to a
// Font falls back to the default font.
Font* TextMeshCacheEntry::GetFont() const
{
    Font* font = dynamic_cast<Font*>(Object::IDToPointer(fontID));
    return font != nullptr ? font : GetDefaultTextFont();
}

int TextMeshCacheEntry::GetIndexCount() const
{
    int n = 0;
    for (const std::vector<uint16_t>& list : layout.indices)
        n += int(list.size());
    return n;
}

// Draws all the materials' index lists in one go with the given bindings.
void TextMeshCacheEntry::Draw(const VertexChannelBindings& bindings)
{
    // Drawing counts as use, so an entry that is held and drawn stays in the cache without another
    // lookup. The stamp comes before the early return, so empty text is kept alive as well.
    lastUsedFrame = s_CacheFrame;
    const int indexCount = GetIndexCount();
    if (indexCount == 0)
        return;
    // The member order has to agree with the channels requested below: position, color, then
    // texture coordinates.
    struct TextVertex
    {
        float x, y, z;
        ColorRGBAByte color;
        float u, v;
    };
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    void* outVertices = nullptr;
    uint16_t* outIndices = nullptr;
    const uint32_t vertexCount = uint32_t(layout.vertices.size());
    if (!vbo.GetChunk(channels, vertexCount, uint32_t(indexCount), kDrawIndexedTriangles, &outVertices,
                      &outIndices))
        return;
    TextVertex* vertices = static_cast<TextVertex*>(outVertices);
    for (uint32_t k = 0; k < vertexCount; ++k)
        vertices[k] = TextVertex{layout.vertices[k].x, layout.vertices[k].y, layout.vertices[k].z,
                                 layout.colors[k],     layout.uvs[k].x,      layout.uvs[k].y};
    // The lists share one vertex array, so they are joined without adjusting the indices.
    for (const std::vector<uint16_t>& list : layout.indices)
    {
        std::memcpy(outIndices, list.data(), list.size() * sizeof(uint16_t));
        outIndices += list.size();
    }
    vbo.ReleaseChunk(vertexCount, uint32_t(indexCount));
    vbo.DrawChunk(bindings);
}

// Returns a cached layout or makes one. The cache owns the entry: the pointer is good until the
// entry has gone unused long enough or the cache is flushed, so callers should not keep it without
// using it. Null means there is no font.
TextMeshCacheEntry* GetTextMesh(const UTF16String& text, Font* font, int anchor, int alignment,
                                float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                bool pixelCorrect, ColorRGBAByte color, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultTextFont();
    if (font == nullptr)
        return nullptr;
    // Anchor 9 accepts an existing entry with any anchor and alignment; a new entry made for it
    // gets anchor 0.
    const bool anyAnchor = anchor == 9;
    if (anyAnchor)
        anchor = 0;
    // Alignment 3 follows the anchor's column: anchor 7 gives 7 % 3 = 1, centered.
    if (alignment == 3)
        alignment = anchor % 3;
    const int fontID = font->GetInstanceID();
    const bool dynamic = font->IsDynamic();
    // A font that is not dynamic ignores size and style, so both are 0 in the key, and requests
    // that differ only in them share one entry.
    const int keySize = dynamic ? fontSize : 0, keyStyle = dynamic ? fontStyle : 0;
    for (TextMeshCacheEntry* entry : Cache())
    {
        if (entry->fontID != fontID || entry->wrapWidth != wrapWidth || entry->tabSize != tabSize ||
            entry->lineSpacing != lineSpacing || entry->richText != richText ||
            entry->pixelCorrect != pixelCorrect || entry->color.r != color.r || entry->color.g != color.g ||
            entry->color.b != color.b || entry->color.a != color.a || entry->fontSize != keySize ||
            entry->fontStyle != keyStyle)
            continue;
        if (!anyAnchor && (entry->anchor != anchor || entry->alignment != alignment))
            continue;
        // Compared last, as it is the one test whose cost grows with the text.
        if (entry->text != text)
            continue;
        entry->lastUsedFrame = s_CacheFrame;
        return entry;
    }
    // Reached only when a new entry is made, so the warning is not repeated for each lookup that
    // finds it.
    if (!dynamic && (fontSize != 0 || fontStyle != 0))
        LogWarning("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshCacheEntry* entry = new TextMeshCacheEntry();
    entry->wrapWidth = wrapWidth;
    entry->anchor = anchor;
    entry->alignment = alignment;
    entry->lineSpacing = lineSpacing;
    entry->tabSize = tabSize;
    entry->richText = richText;
    entry->fontID = fontID;
    entry->fontSize = keySize;
    entry->fontStyle = keyStyle;
    entry->color = color;
    entry->pixelCorrect = pixelCorrect;
    // A copy, because the caller's string may be a borrowed view while the entry stays for later
    // calls.
    entry->text = text;
    entry->lastUsedFrame = s_CacheFrame;
    TextLayoutSettings settings;
    settings.text = UTF16String::Borrow(entry->text.text, entry->text.length);
    settings.font = font;
    settings.color = color;
    settings.fontSize = keySize;
    settings.fontStyle = keyStyle;
    settings.alignment = alignment;
    settings.wrapWidth = wrapWidth;
    settings.availableHeight = FLT_MAX;
    settings.richText = richText;
    settings.pixelCorrect = pixelCorrect;
    settings.tabSize = int(tabSize);
    settings.lineSpacing = lineSpacing;
    settings.scale = 1.0F;
    settings.keepGoingBelowBottom = false;
    const size_t before = Cache().size();
    // The entry is added to the cache only after this call. A flush during generation deletes
    // whatever the cache holds, and would otherwise free the entry being filled.
    GenerateTextLayout(settings, entry->layout);
    // Generating may have rebuilt the font texture and flushed the cache.
    (void)before;
    entry->rect = entry->layout.rect;
    Cache().push_back(entry);
    return entry;
}

// To be called once per frame. An entry last used at frame 10 survives frame 15 and goes at frame
// 16.
VELTO_FRAME_CODE void AgeTextMeshCache()
{
    ++s_CacheFrame;
    std::vector<TextMeshCacheEntry*>& cache = Cache();
    // Walks backward so that erasing an entry does not shift those still to be visited.
    for (size_t k = cache.size(); k-- > 0;)
    {
        if (s_CacheFrame - cache[k]->lastUsedFrame > 5)
        {
            delete cache[k];
            cache.erase(cache.begin() + std::ptrdiff_t(k));
        }
    }
}

// Deletes the entries, so every pointer handed out by GetTextMesh is invalid afterwards.
void FlushTextMeshCacheEntries()
{
    for (TextMeshCacheEntry* entry : Cache())
        delete entry;
    Cache().clear();
}

int GetTextMeshCacheSize()
{
    return int(Cache().size());
}

// Hands the flush to the font code, because the cached texture coordinates no longer hold once a
// font's texture is rebuilt.
void RegisterTextMeshCache()
{
    SetFlushTextMeshCacheFunction(&FlushTextMeshCacheEntries);
}

// Lays the text out in a box, then moves it so that the pivot is the origin and y grows upward.
// The result is cleared first; without a font it is returned in that state.
void PopulateTextGenerator(const TextGeneratorSettings& in, TextGeneratorResult& out)
{
    out = TextGeneratorResult();
    Font* font = in.font != nullptr ? in.font : GetDefaultTextFont();
    if (font == nullptr)
        return;
    const int column = in.anchor % 3;
    TextLayoutSettings settings;
    settings.text = UTF16String::Borrow(in.text.text, in.text.length);
    settings.font = font;
    settings.color = in.color;
    settings.fontStyle = in.fontStyle;
    settings.alignment = column;
    // FLT_MAX on an overflowing axis means no line ever wraps, or no text is ever cut off at the
    // bottom.
    settings.availableHeight = in.verticalOverflow ? FLT_MAX : in.extents.y;
    settings.wrapWidth = in.horizontalOverflow ? FLT_MAX : in.extents.x;
    settings.richText = in.richText;
    settings.pixelCorrect = true;
    settings.tabSize = 4;
    settings.lineSpacing = in.lineSpacing;
    settings.keepGoingBelowBottom = in.keepGoingBelowBottom;
    const int fontSize = in.fontSize != 0 ? in.fontSize : font->GetFontSize();
    // The size under trial goes in as a scale on the starting size, so sizes in tags grow and
    // shrink with the text: trying 30 from a start of 20 scales them by 1.5.
    auto run = [&](int size, int start)
    {
        settings.fontSize = start;
        settings.scale = start != 0 ? float(size) / float(start) : 1.0F;
        return GenerateTextLayout(settings, out.layout);
    };
    if (!in.bestFit)
    {
        run(fontSize, fontSize);
        out.fontSizeUsedForBestFit = fontSize;
    }
    else
    {
        // A maximum below the minimum is raised to it, so the range is never empty.
        const int minimum = in.bestFitMinSize, maximum = std::max(in.bestFitMinSize, in.bestFitMaxSize);
        const int start = std::max(minimum, std::min(fontSize, maximum));
        int lo = minimum, hi = maximum, good = start;
        int size = start;
        // A binary search for the largest size that fits. From 10 to 40 with a start of 20, and
        // text that fits up to 26, it tries 20, 30, 25, 27 and 26 and settles on 26.
        for (;;)
        {
            if (run(size, start))
                lo = size, good = size;
            else
                hi = size - 1;
            // Happens when the start is the minimum and does not fit, which puts hi one below lo;
            // collapsing the range ends the search.
            if (hi < lo)
                lo = hi = minimum;
            if (lo == hi)
                break;
            // Rounds up so that the range always shrinks: with lo 25 and hi 26 it tries 26, where
            // rounding down would try 25 forever.
            size = lo + (hi - lo + 1) / 2;
        }
        // The layout still holds the last size tried, which may be one that did not fit, so the
        // chosen size is laid out again.
        run(good, start);
        out.fontSizeUsedForBestFit = good;
    }
    int anchor = in.anchor;
    const float textHeight = out.layout.rect.height;
    // A box lower than its first line uses the top row of the same column, so anchor 4 acts as 1
    // and the text begins at the box's top edge.
    if (!in.verticalOverflow && !out.layout.lines.empty() && in.extents.y < out.layout.lines[0].height)
        anchor = column;
    const int row = anchor / 3;
    Vector2f extents = in.extents;
    // On an overflowing axis the box takes the size of the text, before the anchor and pivot
    // offsets are worked out from it.
    if (in.updateExtents)
    {
        if (in.horizontalOverflow)
            extents.x = out.layout.rect.width;
        if (in.verticalOverflow)
            extents.y = textHeight;
    }
    // Offset of the anchor within the box, less the pivot's. In a box 100 high with text 40 high,
    // middle row and pivot 0.5, oy is 30 - 50 = -20; after the sign change below, the text's top
    // lies 20 above the pivot.
    float ox = column == 0 ? 0.0F : (column == 1 ? Round(extents.x / 2.0F) : extents.x);
    ox -= extents.x * in.pivot.x;
    float oy = row == 0 ? 0.0F : (row == 1 ? Round((extents.y - textHeight) / 2.0F) : extents.y - textHeight);
    oy -= extents.y * (1.0F - in.pivot.y);
    for (Vector3f& v : out.layout.vertices)
        v = Vector3f(v.x + ox, -(oy + v.y), v.z);
    // The cursor positions get the same move as the vertices, so both stay in one coordinate
    // system.
    for (Vector2f& c : out.layout.cursorPositions)
        c = Vector2f(c.x + ox, -(oy + c.y));
    // The box seen from the pivot, with y growing upward: 200 by 100 with a pivot of 0.5 on both
    // axes starts at (-100, -50).
    out.rectExtents = Rectf(-extents.x * in.pivot.x, -extents.y * in.pivot.y, extents.x, extents.y);
    out.populated = true;
}
