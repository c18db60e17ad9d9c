/*
 * Draws and measures styled GUI content, and runs the label, toggle and button built on it. A draw
 * picks the look for the control's state, paints the background, then places text and image by
 * padding, alignment and image position. Measuring goes through the same text mesh request as
 * drawing, so sizes and cursor positions agree with what appears. Colours, the enabled flag, the
 * clip and the hot control come from the shared GUI state, so the result depends on what was set
 * before the call. Code that narrows the clip puts the visible rect back when it has drawn.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"

namespace
{
// Time spent in Draw only; the text selection and cursor paths do not add to it.
uint64_t s_DrawTicks = 0;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, so edges round the same way
// on both sides of zero.
float Round(float v)
{
    return std::floor(v + 0.5F);
}

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

bool InsideRect(const InputEvent& event, const Rectf& r)
{
    const float x = event.mousePosition.x, y = event.mousePosition.y;
    // The right and bottom edges are outside, so two controls that touch never both contain the
    // mouse.
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Loads the object when it is not in memory yet (a skin's textures are read on first use).
Texture* ResolveTexture(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

Font* ResolveFont(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    PPtr<Font> font;
    font.SetInstanceID(instanceID);
    return font;
}

// A state counts only when its background texture resolves; setting just a text colour does not
// make it selectable.
bool Usable(const GUIStyleState& state)
{
    return state.background.instanceID != 0 && ResolveTexture(state.background.instanceID) != nullptr;
}

// Alignments 0 to 8 run in rows of three. For 5, the column is 5 % 3 = 2, giving 1.0 (right), and
// the row is 5 / 3 = 1, giving 0.5 (middle). Other values fall back to the top left.
float AlignmentX(int alignment)
{
    return (alignment < 0 || alignment > 8) ? 0.0F : float(alignment % 3) / 2.0F;
}

float AlignmentY(int alignment)
{
    return (alignment < 0 || alignment > 8) ? 0.0F : float(alignment / 3) / 2.0F;
}

Rectf Padded(const GUIStyle& style, const Rectf& r)
{
    const RectOffset& p = style.padding;
    return Rectf(r.x + float(p.left), r.y + float(p.top), r.width - float(p.left + p.right),
                 r.height - float(p.top + p.bottom));
}

// Pass a colour that has not been through here yet, or a disabled control's alpha is halved twice.
ColorRGBAf Tint(const ColorRGBAf& color, const GUIState& state)
{
    ColorRGBAf c = color;
    if (state.enabled == 0)
        c.a *= 0.5F;
    return c;
}

// The result is already tinted, so it goes straight into the mesh request. contentColor applies
// here and to the image, while backgroundColor applies only to the background.
ColorRGBAf TextColor(const GUIStyleState& chosen, const GUIState& state)
{
    return Tint(Multiply(Multiply(state.color, state.contentColor), chosen.textColor), state);
}

const ShaderLab::FastPropertyName& MainTexName()
{
    static const ShaderLab::FastPropertyName s_Name("_MainTex");
    return s_Name;
}

const ShaderLab::FastPropertyName& ColorName()
{
    static const ShaderLab::FastPropertyName s_Name("_Color");
    return s_Name;
}

// Rects that merely touch do not count as overlapping, and out is left unwritten when the result
// is false.
bool Intersect(const Rectf& a, const Rectf& b, Rectf& out)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    out = Rectf(x0, y0, x1 - x0, y1 - y0);
    return true;
}

void DrawTexture(const Rectf& rect, Texture* texture, const ColorRGBAf& tint, const RectOffset& border)
{
    Velto::Material* material = GetGUIBlendMaterial();
    // A missing texture draws nothing, so callers can pass the result of FillTexture or
    // ResolveTexture without testing it.
    if (material == nullptr || texture == nullptr)
        return;
    DrawGUITexture(rect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), border.left, border.right, border.top,
                   border.bottom, IMGUI::ToColorByte(tint), material);
}

void DrawText(const Rectf& textRect, TextMeshCacheEntry& mesh)
{
    Velto::Material* material = GetGUITextMaterial();
    Font* font = mesh.GetFont();
    if (material == nullptr || font == nullptr)
        return;
    // The text colour went into the mesh request, so the material stays white to avoid applying a
    // colour twice.
    material->SetColor(ColorName(), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    Texture* texture = font->GetTexture();
    // A font without a texture of its own uses the main texture of its material.
    if (texture == nullptr && font->GetMaterial() != nullptr)
        texture = font->GetMaterial()->GetTexture(MainTexName());
    material->SetTexture(MainTexName(), texture);
    GfxDevice& device = GetGfxDevice();
    float world[16], view[16];
    // Saved by value so that the exact matrices can be put back after the text has been drawn with
    // its own world matrix.
    std::memcpy(world, device.GetWorldMatrix(), sizeof(world));
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    // The position goes into the world matrix rather than the mesh, so one cached mesh can be
    // drawn at different places.
    const Vector2f origin = mesh.GetOrigin(textRect);
    Matrix4x4f model;
    model.SetTranslate(Vector3f(origin.x, origin.y, 0.0F));
    device.SetWorldMatrix(model.GetPtr());
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const VertexChannelBindings* bindings =
                material->SetPassWithShader(pass, material->GetShader(), 0))
            mesh.Draw(*bindings);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
}

void DrawBackground(const GUIStyle& style, const Rectf& rect, const GUIStyleState& state)
{
    GUIState& gui = GetGUIState();
    SetGUIClipTextureMatrix(gui.clipStack.GetVisibleRect());
    Texture* background = ResolveTexture(state.background.instanceID);
    if (background == nullptr)
        return;
    const RectOffset& o = style.overflow;
    // Overflow enlarges only the painted area, not the control. With x 10, width 100, left 2 and
    // right 3, the background is drawn at x 8 with width 105.
    const Rectf grown(rect.x - float(o.left), rect.y - float(o.top), rect.width + float(o.left + o.right),
                      rect.height + float(o.top + o.bottom));
    DrawTexture(grown, background, Tint(Multiply(gui.color, gui.backgroundColor), gui), style.border);
}

void DrawContent(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                 const GUIStyleState& state)
{
    GUIState& gui = GetGUIState();
    const Rectf contentRect = Padded(style, rect);
    TextMeshCacheEntry* mesh = nullptr;
    float tw = 0.0F, th = 0.0F;
    if (style.imagePosition != kImageOnly && content.text.length != 0)
    {
        // Takes the unpadded rect, because RequestTextMesh subtracts the padding itself.
        mesh = IMGUI::RequestTextMesh(style, rect, content, IMGUI::ToColorByte(TextColor(state, gui)));
        if (mesh != nullptr)
        {
            tw = mesh->GetRect().width;
            th = mesh->GetRect().height;
        }
    }
    // The image is drawn at a size worked out below from its full size and the text's, so both
    // must be known before CalcContentRects.
    Texture* image = style.imagePosition != kTextOnly ? ResolveTexture(content.image) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0F;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0F;
    const GUIContentRects rects = IMGUI::CalcContentRects(style, contentRect, iw, ih, tw, th);

    const Rectf& visible = gui.clipStack.GetVisibleRect();
    bool clipped = false;
    // The narrower clip is needed only when the content is larger than the padded area; content of
    // exactly that size fits.
    if (style.textClipping != 0 && (rects.total.x > contentRect.width || rects.total.y > contentRect.height))
    {
        const Rectf moved(contentRect.x + style.contentOffset.x, contentRect.y + style.contentOffset.y,
                          contentRect.width, contentRect.height);
        Rectf clip;
        // Nothing has changed the clip at this point, so leaving early keeps the visible rect that
        // DrawBackground set.
        if (!Intersect(moved, visible, clip))
            return;
        SetGUIClipTextureMatrix(clip);
        clipped = true;
    }
    else
        SetGUIClipTextureMatrix(visible);
    if (rects.text.width > 0.0F && mesh != nullptr)
        DrawText(rects.text, *mesh);
    if (rects.image.width > 0.0F)
        DrawTexture(rects.image, image, Tint(Multiply(gui.color, gui.contentColor), gui), RectOffset());
    // What is drawn next expects the visible rect, not this control's text area.
    if (clipped)
        SetGUIClipTextureMatrix(visible);
}

// The plain white texel the cursor and the selection are filled with; made on first use and
// made again when the object was destroyed.
Texture* FillTexture()
{
    // An id is kept instead of a pointer, so a destroyed texture resolves to null and is replaced
    // rather than used.
    static int s_FillTextureID = 0;
    if (Texture* kept = ResolveTexture(s_FillTextureID))
        return kept;
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::GetClassIDStatic()));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(13);
    if (!texture->InitTexture(2, 2, kTexFormatRGBA32, 0))
    {
        DestroyObjectChecked(texture);
        return nullptr;
    }
    const ColorRGBAByte white[4] = {ColorRGBAByte(255, 255, 255, 255), ColorRGBAByte(255, 255, 255, 255),
                                    ColorRGBAByte(255, 255, 255, 255), ColorRGBAByte(255, 255, 255, 255)};
    texture->SetPixels32(0, white, 4);
    texture->GetSettings().m_FilterMode = 0;
    texture->Apply(false, false);
    // Stored only after everything succeeded, so a failed attempt is tried again on the next call.
    s_FillTextureID = texture->GetInstanceID();
    return texture;
}

void FillRect(const Rectf& rect, const ColorRGBAf& color)
{
    if (rect.width <= 0.0F || rect.height <= 0.0F || color.a <= 0.0F)
        return;
    // Tint makes the cursor and selection fade with the text when the GUI is disabled.
    DrawTexture(rect, FillTexture(), Tint(color, GetGUIState()), RectOffset());
}

// The cursor and the selection stay inside the text area when the style clips its text, as the
// text itself does; false when nothing of it is visible. The caller puts the visible rect back.
bool ClipToTextArea(const GUIStyle& style, const Rectf& rect)
{
    const Rectf& visible = GetGUIState().clipStack.GetVisibleRect();
    // Starts as the visible rect, which is what remains when the style does not clip its text.
    Rectf clip = visible;
    if (style.textClipping != 0 && !Intersect(Padded(style, rect), visible, clip))
        return false;
    SetGUIClipTextureMatrix(clip);
    return true;
}

// Positions in the same frame GetCursorPixelPosition reports them in.
struct TextGeometry
{
    // Null when there is no text or no font; the methods below then give positions and sizes for
    // an empty text.
    TextMeshCacheEntry* mesh = nullptr;
    Rectf padded;
    Vector2f offset;
    float lineHeight = 0.0F;

    // The colour only picks the cached mesh: the one the text is drawn with is shared.
    TextGeometry(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                 const ColorRGBAByte& color)
        : padded(Padded(style, rect)), offset(style.contentOffset)
    {
        mesh = IMGUI::RequestTextMesh(style, rect, content, color);
        // Taken from the style's font and not from the mesh, so the cursor has a height in an
        // empty field too.
        lineHeight = IMGUI::GetLineHeight(style);
    }
    Vector2f At(int index) const
    {
        // With no mesh the cursor goes to the top left of the padded area.
        if (mesh == nullptr)
            return Vector2f(padded.x + offset.x, padded.y + offset.y);
        const Vector2f p = mesh->GetCursorPosition(padded, index);
        return Vector2f(p.x + offset.x, p.y + offset.y);
    }
    float Advance(int index) const
    {
        if (mesh == nullptr)
            return 0.0F;
        const std::vector<float>& advances = mesh->GetLayout().advances;
        // The position after the last character has no advance, so an index outside the list gives
        // 0.
        return index >= 0 && size_t(index) < advances.size() ? advances[size_t(index)] : 0.0F;
    }
    int CharacterCount() const
    {
        // There is one cursor position more than there are characters: the one after the last.
        return mesh != nullptr ? std::max(0, int(mesh->GetLayout().cursorPositions.size()) - 1) : 0;
    }
};

Rectf CursorRect(const TextGeometry& geometry, int index)
{
    const Vector2f p = geometry.At(index);
    // Only x is rounded, which puts the one-pixel cursor on a whole pixel column.
    return Rectf(Round(p.x), p.y, 1.0F, geometry.lineHeight);
}

// One filled rect per line of the characters first .. last (either order); a composition gets a
// one-pixel underline instead.
void DrawSelection(const TextGeometry& geometry, int first, int last, const ColorRGBAf& color,
                   bool composition)
{
    const int count = geometry.CharacterCount();
    // Handles either order and indexes beyond the text: first 7 and last 2 in a text of 5
    // characters give 2 to 5.
    const int from = std::max(0, std::min(std::min(first, last), count));
    const int to = std::max(0, std::min(std::max(first, last), count));
    int i = from;
    while (i < to)
    {
        const Vector2f start = geometry.At(i);
        float right = start.x + geometry.Advance(i);
        int j = i + 1;
        for (; j < to; ++j)
        {
            const Vector2f next = geometry.At(j);
            // A different y means the text went on to another line, whether by wrapping or a line
            // break; the rest becomes the next rect.
            if (next.y != start.y)
                break;
            right = std::max(right, next.x + geometry.Advance(j));
        }
        // Both edges are rounded, not the width: 10.4 to 20.6 becomes left 10 and width 11.
        const float left = Round(start.x), width = Round(right) - left;
        if (composition)
            FillRect(Rectf(left, start.y + geometry.lineHeight - 1.0F, width, 1.0F), color);
        else
            FillRect(Rectf(left, start.y, width, geometry.lineHeight), color);
        // j is at least i + 1, so the loop moves on even for a line with a single character.
        i = j;
    }
}
} // namespace

namespace IMGUI
{
ColorRGBAByte ToColorByte(const ColorRGBAf& color)
{
    auto channel = [](float c) -> uint8_t
    {
        // The clamp keeps the value in range before the cast, since converting an out-of-range
        // float to an integer is undefined. 0.5 gives 127.5 + 0.5 = 128, and anything above 1
        // gives 255.
        const float scaled = std::max(0.0F, c) * 255.0F;
        return scaled > 255.0F ? uint8_t(255) : uint8_t(scaled + 0.5F);
    };
    return ColorRGBAByte(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

// Tries the style's font, then the GUI default, then the built-in one. The result can still be
// null, which callers must test for.
Font* GetFont(const GUIStyle& style)
{
    if (Font* font = ResolveFont(style.font.instanceID))
        return font;
    if (Font* font = GetGUIDefaultFont())
        return font;
    return GetBuiltinDefaultFont();
}

// Later checks override earlier ones: hover is weakest, then keyboard focus, then a press with the
// mouse over the control. The chosen state also supplies the text colour. The reference points
// into the style, so it must not outlive it.
const GUIStyleState& GetStyleState(const GUIStyle& style, bool hover, bool active, bool on,
                                   bool keyboardFocus)
{
    const GUIStyleState* states = style.states;
    // normal, hover, active, focused; the "on" four follow.
    const int base = on ? 4 : 0;
    const GUIStyleState* chosen = nullptr;
    if (hover && Usable(states[base + 1]))
        chosen = &states[base + 1];
    if (keyboardFocus)
    {
        if (Usable(states[base + 3]))
            chosen = &states[base + 3];
        else if (Usable(states[base + 1]))
            chosen = &states[base + 1];
    }
    // A pressed control looks pressed only while the mouse is over it.
    if (hover && active && Usable(states[base + 2]))
        chosen = &states[base + 2];
    const bool disabled = GetGUIState().enabled == 0;
    if (!on)
    {
        if (disabled || chosen == nullptr || !Usable(*chosen))
            chosen = &states[0];
        return *chosen;
    }
    if (disabled || chosen == nullptr || !Usable(*chosen))
        chosen = Usable(states[4]) ? &states[4] : &states[0];
    return *chosen;
}

Rectf GetDrawRect(const GUIStyle& style, const Rectf& rect)
{
    const float width = style.fixedWidth != 0.0F ? style.fixedWidth : rect.width;
    const float height = style.fixedHeight != 0.0F ? style.fixedHeight : rect.height;
    const float left = Round(rect.x), top = Round(rect.y);
    // Edges are rounded, not the size, so neighbours meet without a gap. x 10.4 and width 20.4
    // give left 10 and right 31, and a rect starting at 30.8 also begins at 31.
    return Rectf(left, top, Round(rect.x + width) - left, Round(rect.y + height) - top);
}

void Draw(const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover, bool active,
          bool on, bool keyboardFocus)
{
    const uint64_t start = GetAbsoluteTime();
    const Rectf r = GetDrawRect(style, rect);
    GUIState& gui = GetGUIState();
    const Rectf& visible = gui.clipStack.GetVisibleRect();
    // Only the vertical extent is tested, which skips rows scrolled out of a list before any state
    // lookup or text request.
    if (!(r.y + r.height < visible.y || r.y > visible.y + visible.height))
    {
        const GUIStyleState& state =
            GetStyleState(style, hover && gui.IsHoverAllowed(), active, on, keyboardFocus);
        DrawBackground(style, r, state);
        DrawContent(style, r, content, state);
    }
    s_DrawTicks += GetAbsoluteTime() - start;
}

// Paints from back to front: background, selection, text, cursor. The selection therefore lies
// under the text and the cursor on top.
void DrawWithTextSelection(const GUIStyle& style, const Rectf& rect, const GUIContent& content, bool hover,
                           bool active, bool on, bool keyboardFocus, const GUITextSelection& selection)
{
    const Rectf r = GetDrawRect(style, rect);
    GUIState& gui = GetGUIState();
    const Rectf& visible = gui.clipStack.GetVisibleRect();
    if (r.y + r.height < visible.y || r.y > visible.y + visible.height)
        return;
    const GUIStyleState& state =
        GetStyleState(style, hover && gui.IsHoverAllowed(), active, on, keyboardFocus);
    DrawBackground(style, r, state);
    // The text's own request below may replace cached meshes: the geometry is not used after it.
    const TextGeometry geometry(style, r, content, ToColorByte(TextColor(state, gui)));
    // Worked out before DrawContent, because the mesh behind the geometry may be gone afterwards.
    const Rectf cursor = CursorRect(geometry, selection.first);
    if (ClipToTextArea(style, r))
        DrawSelection(geometry, selection.first, selection.last, selection.selectionColor,
                      selection.composition);
    DrawContent(style, r, content, state);
    // DrawContent set a clip of its own, so the text area has to be set again for the cursor.
    if (ClipToTextArea(style, r))
        FillRect(cursor, selection.cursorColor);
    SetGUIClipTextureMatrix(visible);
}

void DrawCursor(const GUIStyle& style, const Rectf& rect, const GUIContent& content, int index,
                const ColorRGBAf& color)
{
    const Rectf r = GetDrawRect(style, rect);
    GUIState& gui = GetGUIState();
    // The normal state's text colour is used because this call knows nothing of hover or focus; it
    // affects which mesh is asked for, not where the cursor goes.
    const TextGeometry geometry(style, r, content, ToColorByte(TextColor(style.states[0], gui)));
    if (ClipToTextArea(style, r))
        FillRect(CursorRect(geometry, index), color);
    SetGUIClipTextureMatrix(gui.clipStack.GetVisibleRect());
}

void DrawWithControlID(const GUIStyle& style, const Rectf& rect, const GUIContent& content, int id, bool on)
{
    GUIState& gui = GetGUIState();
    const InputEvent& event = gui.GetEvent();
    const int hot = gui.GetHotControl();
    const bool inside = InsideRect(event, rect);
    bool hover = false;
    if (inside && gui.clipStack.IsEnabled())
    {
        gui.mouseUsed = 1;
        // While another control holds the mouse, this one does not light up: dragging a slider
        // across a button leaves the button plain.
        hover = id == hot || hot == 0;
    }
    const bool enabled = gui.enabled != 0;
    const bool keyboardFocus = enabled && id == gui.keyboardControl && gui.keyboardFocusVisible != 0;
    // Becomes false when the mouse leaves a pressed button, though the button stays hot until
    // release.
    const bool active = id == hot && inside && enabled;
    Draw(style, rect, content, hover, active, on, keyboardFocus);
    if (content.tooltip.length != 0)
    {
        // The hot control keeps its tooltip even when the mouse has moved off it.
        if ((inside && gui.clipStack.IsEnabled()) || active || id == hot)
            gui.SetMouseTooltip(content.tooltip);
        if (keyboardFocus)
            gui.SetKeyboardTooltip(content.tooltip);
    }
}

// Scales the image, adds up the total size, aligns that total as one block and then splits it into
// image and text. Text is never scaled; the image gives way.
GUIContentRects CalcContentRects(const GUIStyle& style, const Rectf& R, float iw, float ih, float tw,
                                 float th)
{
    GUIContentRects out;
    const int P = style.imagePosition;
    if (iw > 0.0F)
    {
        float s = 1.0F;
        if (P == kImageLeft)
            s = std::max(0.0F, std::min(1.0F, std::min((R.width - tw) / iw, R.height / ih)));
        else if (P == kImageAbove)
            s = std::max(0.0F, std::min(1.0F, std::min(R.width / iw, (R.height - th) / ih)));
        else if (P == kImageOnly)
            s = std::min(1.0F, std::min(R.width / iw, R.height / ih));
        if (P != kTextOnly)
        {
            iw = Round(iw * s);
            ih = Round(ih * s);
        }
    }
    float totalWidth = 0.0F, totalHeight = 0.0F;
    switch (P)
    {
    case kImageLeft:
        totalWidth = tw + iw;
        totalHeight = std::max(ih, th);
        break;
    case kImageAbove:
        totalWidth = std::max(iw, tw);
        totalHeight = th + ih;
        break;
    case kImageOnly:
        totalWidth = iw;
        totalHeight = ih;
        break;
    // Text only, and also values outside the known image positions.
    default:
        totalWidth = tw;
        totalHeight = th;
        break;
    }
    out.total = Vector2f(totalWidth, totalHeight);
    // The factor splits the free space: centring 60 in a width of 100 moves the block 0.5 * 40 =
    // 20 to the right. If the content is wider than the area the free space is negative, so
    // centred content sticks out on both sides.
    const float x0 =
        Round(R.x + style.contentOffset.x + AlignmentX(style.alignment) * (R.width - totalWidth));
    const float y0 =
        Round(R.y + style.contentOffset.y + AlignmentY(style.alignment) * (R.height - totalHeight));
    Rectf image, text;
    switch (P)
    {
    case kImageLeft:
        image = Rectf(x0, y0 + (totalHeight - ih) / 2.0F, iw, ih);
        // With an image present the text starts one pixel further right; a missing image leaves no
        // such gap.
        text = iw > 0.0F ? Rectf(x0 + iw + 1.0F, y0 + (totalHeight - th) / 2.0F, tw, th)
                         : Rectf(x0, y0 + (totalHeight - th) / 2.0F, tw, th);
        break;
    case kImageAbove:
        // Image and text are centred on each other whatever the alignment, which only places the
        // block as a whole.
        image = Rectf(Round(x0 + (totalWidth - iw) / 2.0F), y0, iw, ih);
        text = Rectf(Round(x0 + (totalWidth - tw) / 2.0F), y0 + ih, tw, th);
        break;
    case kImageOnly:
        image = Rectf(x0, y0, iw, ih);
        break;
    default:
        text = Rectf(x0, y0, tw, th);
        break;
    }
    // A part without width becomes an empty rect, and DrawContent skips it by testing the width.
    out.image = image.width > 0.0F ? image : Rectf();
    out.text = text.width > 0.0F ? text : Rectf();
    return out;
}

// Gives null when there is no font or no text, and for an image-only style with word wrap. The
// mesh belongs to the cache, and a later request may replace it.
TextMeshCacheEntry* RequestTextMesh(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                    const ColorRGBAByte& color)
{
    Font* font = GetFont(style);
    if (font == nullptr || content.text.length == 0)
        return nullptr;
    const Rectf R = Padded(style, rect);
    // Stays 0 when the style does not wrap; CalcSize passes the same value to measure unwrapped
    // text.
    float wrapWidth = 0.0F;
    if (style.wordWrap)
    {
        if (style.imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = R.width;
        Texture* image = ResolveTexture(content.image);
        if (style.imagePosition == kImageLeft && image != nullptr)
        {
            const float iw = float(image->GetDataWidth()), ih = float(image->GetDataHeight());
            // The text's width is not known yet, so the image is fitted to the area alone. In a
            // 200 x 20 area a 40 x 40 image scales by 0.5 to 20 wide, leaving 180 for the text.
            const float s = std::max(0.0F, std::min(1.0F, std::min(R.height / ih, R.width / iw)));
            wrapWidth -= Round(iw * s);
        }
    }
    // MeasureText passes the same settings apart from wrap width and colour. Change both together,
    // or measured sizes stop matching the drawn text.
    return GetTextMesh(content.text, font, style.alignment, 3, wrapWidth, 16.0F, 1.0F, style.richText, true,
                       color, style.fontSize, style.fontStyle);
}

namespace
{
// Measuring has no control state to go by, so it asks with the normal one; a draw in that state
// then requests the same colour.
ColorRGBAByte MeasureColor(const GUIStyle& style)
{
    GUIState& gui = GetGUIState();
    return ToColorByte(TextColor(style.states[0], gui));
}

// Missing text, font or mesh all measure as zero, so callers need no separate check.
Vector2f MeasureText(const GUIStyle& style, const GUIContent& content, float wrapWidth)
{
    if (content.text.length == 0 || style.imagePosition == kImageOnly)
        return Vector2f(0.0F, 0.0F);
    Font* font = GetFont(style);
    if (font == nullptr)
        return Vector2f(0.0F, 0.0F);
    TextMeshCacheEntry* mesh =
        GetTextMesh(content.text, font, style.alignment, 3, wrapWidth, 16.0F, 1.0F, style.richText, true,
                    MeasureColor(style), style.fontSize, style.fontStyle);
    return mesh != nullptr ? Vector2f(mesh->GetRect().width, mesh->GetRect().height) : Vector2f(0.0F, 0.0F);
}

// The full texture size; the shrinking done in CalcContentRects is not considered here.
Vector2f ImageSize(const GUIStyle& style, const GUIContent& content)
{
    Texture* image = style.imagePosition != kTextOnly ? ResolveTexture(content.image) : nullptr;
    return image != nullptr ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()))
                            : Vector2f(0.0F, 0.0F);
}
} // namespace

Vector2f CalcSize(const GUIStyle& style, const GUIContent& content)
{
    // With both sides fixed the content cannot matter, so no text is laid out.
    if (style.fixedWidth != 0.0F && style.fixedHeight != 0.0F)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    // Measured without wrapping even for a word-wrapping style; CalcHeight is the call that takes
    // a width into account.
    const Vector2f text = MeasureText(style, content, 0.0F);
    const Vector2f image = ImageSize(style, content);
    Vector2f size;
    switch (style.imagePosition)
    {
    case kImageLeft:
        size = Vector2f(text.x + image.x, std::max(text.y, image.y));
        break;
    case kImageAbove:
        size = Vector2f(std::max(text.x, image.x), text.y + image.y);
        break;
    case kImageOnly:
        size = image;
        break;
    default:
        size = text;
        break;
    }
    // Empty content still gets one line of height, so an empty text field does not collapse to its
    // padding.
    if (style.imagePosition != kImageOnly && content.text.length == 0 &&
        ResolveTexture(content.image) == nullptr)
        size.y = GetLineHeight(style);
    // A fixed size already includes the padding. Text 50 wide with padding 4 and 4 gives 58, but
    // fixedWidth 40 gives exactly 40.
    const float width = style.fixedWidth != 0.0F ? style.fixedWidth
                                                 : size.x + float(style.padding.left + style.padding.right);
    const float height = style.fixedHeight != 0.0F ? style.fixedHeight
                                                   : size.y + float(style.padding.top + style.padding.bottom);
    return Vector2f(width, height);
}

float CalcHeight(const GUIStyle& style, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0.0F)
        return style.fixedHeight;
    float textHeight = 0.0F;
    if (content.text.length != 0 && style.imagePosition != kImageOnly)
    {
        // The height is what is being looked for, so a tall rect takes its place. It matters only
        // for scaling an image on the left while the wrap width is worked out.
        const Rectf rect(0.0F, 0.0F, width, 1000.0F);
        GUIContent measured = content;
        TextMeshCacheEntry* mesh = RequestTextMesh(style, rect, measured, MeasureColor(style));
        textHeight = mesh != nullptr ? mesh->GetRect().height : 0.0F;
    }
    const float imageHeight = ImageSize(style, content).y;
    float height = 0.0F;
    switch (style.imagePosition)
    {
    case kImageLeft:
        height = std::max(textHeight, imageHeight);
        break;
    case kImageAbove:
        height = textHeight + imageHeight;
        break;
    case kImageOnly:
        height = imageHeight;
        break;
    case kTextOnly:
        height = textHeight;
        break;
    // An image position outside the known ones contributes nothing, which leaves only the padding.
    default:
        height = 0.0F;
        break;
    }
    return height + float(style.padding.top + style.padding.bottom);
}

// Returns the minimum in x and the maximum in y. A fixed width makes the two equal.
Vector2f CalcMinMaxWidth(const GUIStyle& style, const GUIContent& content)
{
    if (style.fixedWidth != 0.0F)
        return Vector2f(style.fixedWidth, style.fixedWidth);
    float w = 0.0F;
    if (content.text.length != 0 && style.imagePosition != kImageOnly)
    {
        Font* font = GetFont(style);
        const bool own = ResolveFont(style.font.instanceID) != nullptr;
        if (font != nullptr)
            if (TextMeshCacheEntry* mesh = GetTextMesh(
                    content.text, font, style.alignment, 3, 0.0F, 16.0F, 1.0F, style.richText, true,
                    ColorRGBAByte(255, 255, 255, 255), own ? style.fontSize : 0, own ? style.fontStyle : 0))
                w = mesh->GetRect().width;
    }
    // Wrapping text may be squeezed down to 32, but text narrower than that keeps its own width:
    // 120 gives 32 and 120, while 20 gives 20 and 20.
    float minimum = (style.wordWrap && w >= 32.0F) ? 32.0F : w;
    float maximum = w;
    const float iw = ImageSize(style, content).x;
    if (iw > 0.0F)
    {
        if (style.imagePosition == kImageOnly)
            minimum = maximum = iw;
        else if (style.imagePosition == kImageAbove)
        {
            // Image and text share one column here, so the wider one decides.
            minimum = std::max(minimum, iw);
            maximum = std::max(maximum, iw);
        }
        else if (style.imagePosition == kImageLeft)
        {
            // The image sits beside the text, so its width comes on top of both limits.
            minimum += iw;
            maximum += iw;
        }
    }
    const float padding = float(style.padding.left + style.padding.right);
    return Vector2f(minimum + padding, maximum + padding);
}

float GetLineHeight(const GUIStyle& style)
{
    Font* font = GetFont(style);
    // Without a font the height is 0, and so is that of a cursor drawn with it.
    return font != nullptr ? font->GetLineSpacing(style.fontSize) : 0.0F;
}

Vector2f GetCursorPixelPosition(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                int index)
{
    TextMeshCacheEntry* mesh = RequestTextMesh(style, rect, content, MeasureColor(style));
    if (mesh == nullptr)
        return Vector2f(0.0F, 0.0F);
    const Vector2f p = mesh->GetCursorPosition(Padded(style, rect), index);
    // The content offset is added here and subtracted in GetCursorStringIndex, so a position from
    // one can be fed to the other.
    return Vector2f(p.x + style.contentOffset.x, p.y + style.contentOffset.y);
}

int GetCursorStringIndex(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                         const Vector2f& point)
{
    TextMeshCacheEntry* mesh = RequestTextMesh(style, rect, content, MeasureColor(style));
    if (mesh == nullptr)
        return 0;
    // Takes the content offset back out, because the mesh knows only the padded area.
    const Vector2f p(point.x - style.contentOffset.x, point.y - style.contentOffset.y);
    return mesh->GetCursorIndexAt(Padded(style, rect), p);
}

// Adds up single advances without wrapping or reading rich text tags, so tag characters count like
// any others. -1 means the width could not be measured, either for lack of a font or because a
// character has no advance.
int GetNumCharactersThatFitWithinWidth(const GUIStyle& style, const UTF16String& text, float width)
{
    Font* font = GetFont(style);
    if (font == nullptr)
        return -1;
    const float available = width - float(style.padding.left + style.padding.right);
    float sum = 0.0F;
    for (int i = 0; i < text.length; ++i)
    {
        font->HasCharacterInfo(text.text[i], style.fontSize, style.fontStyle);
        const float advance = font->GetGlyphAdvance(text.text[i], style.fontSize, style.fontStyle);
        if (advance == 0.0F)
            return -1;
        // Returns the count before the character that goes over: with 25 available and advances of
        // 10, the third would reach 30, so the result is 2. An exact fit still counts.
        if (sum + advance > available)
            return i;
        sum += advance;
    }
    return text.length;
}

// A label takes no control id and reacts only to repaint, so it cannot disturb the id sequence or
// hold the mouse.
void DoLabel(const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    GUIState& gui = GetGUIState();
    const InputEvent& event = gui.GetEvent();
    if (event.type != kInputEventRepaint)
        return;
    Draw(style, rect, content, false, false, false, false);
    if (content.tooltip.length != 0 && InsideRect(event, rect))
    {
        const Rectf& visible = gui.clipStack.GetVisibleRect();
        // A label partly scrolled out of view must not show its tooltip for the hidden part.
        if (InsideRect(event, visible))
            gui.SetMouseTooltip(content.tooltip);
    }
}

// The value flips on release, not on press: mouse-down makes the control hot, and mouse-up flips
// it only if the mouse is still inside. Pressing and then moving off therefore cancels the click.
bool DoToggle(const Rectf& rect, int id, bool value, const GUIContent& content, const GUIStyle& style)
{
    GUIState& gui = GetGUIState();
    InputEvent& event = gui.GetEvent();
    switch (GetTypeForControl(gui, event, id))
    {
    case kInputEventMouseDown:
        if (InsideRect(event, rect))
        {
            gui.SetHotControl(id);
            // Marking the event used keeps controls that come later from acting on the same click.
            event.type = kInputEventUsed;
        }
        return value;
    case kInputEventMouseUp:
        if (gui.GetHotControl() == id)
        {
            // Let go even when the mouse is outside; otherwise this id would keep the mouse and
            // other controls would go on ignoring it.
            gui.SetHotControl(0);
            event.type = kInputEventUsed;
            if (InsideRect(event, rect))
            {
                gui.changed = 1;
                return !value;
            }
        }
        return value;
    case kInputEventMouseDrag:
        if (gui.GetHotControl() == id)
            event.type = kInputEventUsed;
        return value;
    case kInputEventKeyDown:
        // The key path needs keyboard focus only, and flips on key-down without making the control
        // hot.
        if (event.character == 32 && id == gui.keyboardControl)
        {
            event.type = kInputEventUsed;
            gui.changed = 1;
            return !value;
        }
        return value;
    case kInputEventRepaint:
        // Draws the value as passed in, so a flip becomes visible at the repaint after the caller
        // has stored the result.
        DrawWithControlID(style, rect, content, id, value);
        return value;
    default:
        return value;
    }
}

bool DoButton(const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Requested on every event, not just on clicks, so that the owner's id sequence stays the same
    // between mouse-down and mouse-up.
    const int id = GetGUIState().GetControlID(kGUIButtonHint, kGUIFocusNative, rect);
    // With the value fixed at false, the flipped result is true only for the event that completes
    // a click.
    return DoToggle(rect, id, false, content, style);
}

// In the units of GetAbsoluteTime, summed since the last reset; skipped draws add their short time
// too.
uint64_t GetStyleDrawTicks()
{
    return s_DrawTicks;
}

void ResetStyleDrawTicks()
{
    s_DrawTicks = 0;
}
} // namespace IMGUI
