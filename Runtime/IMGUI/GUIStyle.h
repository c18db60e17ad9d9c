#pragma once
// Drawing and measuring of the native style record (the serialized GUIStyle that scripts and
// skins hold): state choice, nine-sliced backgrounds, laid-out content, text through the text-mesh
// cache and clipping through the GUI clip texture; and the native controls label, button and
// toggle. Main thread only, between the GUI state's event and the clip stack it reads.
#include <cstdint>

#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/text/TextMeshGenerator.h"

class Font;
class Texture;
class TextMeshCacheEntry;
class GUIState;

// Text, tooltip and image (a texture instance id, 0 = none).
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;
};

// Image positions of a style.
enum GUIImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// Rects a style lays its content out into.
struct GUIContentRects
{
    Rectf image;
    Rectf text;
    Vector2f total;
};

namespace IMGUI
{
// 8-bit channels: max(0, c) x 255, 255 above 1, rounded by adding 0.5 and truncating.
ColorRGBAByte ToColorByte(const ColorRGBAf& color);

Font* GetFont(const GUIStyle& style);
// The state drawn for these flags; falls back to normal (on-normal) when a state has no texture.
const GUIStyleState& GetStyleState(const GUIStyle& style, bool hover, bool active, bool on,
                                   bool keyboardFocus);

void Draw(const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active,
          bool on, bool keyboardFocus);
void DrawWithControlID(const GUIStyle& style, const Rectf& rect, const GUIContent& content, int controlID,
                       bool on);

// A text field's look: the style's background, the characters first .. last (either order)
// highlighted under the text, the text, and a one-pixel cursor before character first. A
// transparent colour draws nothing (the cursor's hidden blink phase).
struct GUITextSelection
{
    int first = 0;
    int last = 0;
    ColorRGBAf cursorColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    ColorRGBAf selectionColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    // An input-method composition is underlined rather than filled.
    bool composition = false;
};
void DrawWithTextSelection(const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover,
                           bool active, bool on, bool keyboardFocus, const GUITextSelection& selection);
// A cursor alone, before the character at index, where DrawWithTextSelection puts it.
void DrawCursor(const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& color);
// The rect after the fixed sizes and the pixel rounding of Draw.
Rectf GetDrawRect(const GUIStyle& style, const Rectf& rect);

GUIContentRects CalcContentRects(const GUIStyle& style, const Rectf& contentRect, float imageWidth,
                                 float imageHeight, float textWidth, float textHeight);

Vector2f CalcSize(const GUIStyle& style, const GUIContent& content);
float CalcHeight(const GUIStyle& style, const GUIContent& content, float width);
// (minimum, maximum).
Vector2f CalcMinMaxWidth(const GUIStyle& style, const GUIContent& content);
float GetLineHeight(const GUIStyle& style);
Vector2f GetCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                int index);
int GetCursorStringIndex(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point);
int GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const UTF16String& text, float width);

// The text mesh of a style in a rect with a text colour; null without text or font.
TextMeshCacheEntry* RequestTextMesh(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                    const ColorRGBAByte& color);

// The controls whose logic is native.
void DoLabel(const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoButton(const Rectf& rect, const GUIContent& content, const GUIStyle& style);
bool DoToggle(const Rectf& rect, int id, bool value, const GUIContent& content, const GUIStyle& style);

// Statistics of the native drawing, for the benchmark: the ticks spent inside Draw.
uint64_t GetStyleDrawTicks();
void ResetStyleDrawTicks();
} // namespace IMGUI

const int kGUIButtonHint = 0x77471352;
