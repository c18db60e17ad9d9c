/*
 * Draws a text string as a mesh placed on the screen and reports the rectangle it covers. Both
 * RenderGUIElement and GetScreenRect resolve a font and material, fetch the mesh from the text
 * cache and take the anchor offset from GetDrawOffset. m_PixelCorrect then picks one of two
 * mappings: whole pixels with m_PixelOffset and no transform scale, or a unit square where the
 * transform's scale counts and m_PixelOffset does not. A change to either mapping has to be made
 * in both methods, or hit tests will no longer match the picture.
 */
#include "Runtime/gui/GUIText.h"

#include <cmath>
#include <cstring>

#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/text/Font.h"
#include "Runtime/text/TextMeshGenerator.h"

namespace
{
// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
float RoundPixel(float v)
{
    return std::floor(v + 0.5F);
}

void PlainLog(const char* text)
{
    LogMessage(text, 0, "", __LINE__, 4);
}

// Without a game object or transform the text sits at the origin with scale 1.
void TransformOf(GUIElement& element, Vector3f& position, Vector3f& scale)
{
    position = Vector3f(0.0F, 0.0F, 0.0F);
    scale = Vector3f(1.0F, 1.0F, 1.0F);
    if (Velto::GameObject* gameObject = element.GetGameObject())
        if (Transform* transform = gameObject->GetTransform())
            position = transform->GetPosition(), scale = transform->GetLossyScale();
}
} // namespace

GUIText::GUIText(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Anchor(0), m_Alignment(0), m_PixelOffset(0.0F, 0.0F),
      m_LineSpacing(1.0F), m_TabSize(4.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255),
      m_PixelCorrect(true), m_RichText(true)
{
}

GUIText::~GUIText() {}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)

void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
    m_PixelOffset = Vector2f(0.0F, 0.0F);
}

// The material is the element's own, else the font's, else the default font's. The results are
// both set or both null, which is why GetScreenRect tests only the font. Once the default font is
// needed it must have a material, even if only the font was missing.
std::pair<Font*, Velto::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Velto::Material* material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font == nullptr || material == nullptr)
    {
        Font* fallback = GetDefaultTextFont();
        if (fallback == nullptr)
        {
            PlainLog("Couldn't load default font!");
            return std::make_pair(nullptr, nullptr);
        }
        if (fallback->GetMaterial() == nullptr)
        {
            PlainLog("Couldn't load default font material!");
            return std::make_pair(nullptr, nullptr);
        }
        if (font == nullptr)
            font = fallback;
        if (material == nullptr)
            material = fallback->GetMaterial();
    }
    return std::make_pair(font, material);
}

Velto::Material* GUIText::GetMaterial()
{
    return GetFontAndMaterial().second;
}

void GUIText::SetMaterial(Velto::Material* material)
{
    m_Material.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

void GUIText::SetFont(Font* font)
{
    m_Font.SetInstanceID(font != nullptr ? font->GetInstanceID() : 0);
}

TextMeshCacheEntry* GUIText::GetTextMesh(Font* font)
{
    // The entry is looked up on each call and not stored here, since the cache drops text that
    // goes unused. The leading :: reaches the global function, which this member hides.
    return ::GetTextMesh(UTF16String(m_Text), font, m_Anchor, m_Alignment, 0.0F, m_TabSize, m_LineSpacing,
                         m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
}

Vector2f GUIText::GetDrawOffset(const TextMeshCacheEntry& entry) const
{
    const float w = entry.GetRect().width, h = entry.GetRect().height;
    // The anchor point of the rectangle (0, 0, -w, 2h).
    const Vector2f origin = GetTextAnchorOrigin(m_Anchor, Rectf(0.0F, 0.0F, -w, 2.0F * h), h, m_PixelCorrect);
    return origin;
}

void GUIText::RenderGUIElement(const Rectf& c)
{
    if (m_Text.empty())
        return;
    const std::pair<Font*, Velto::Material*> fm = GetFontAndMaterial();
    if (fm.first == nullptr || fm.second == nullptr)
        return;
    TextMeshCacheEntry* entry = GetTextMesh(fm.first);
    if (entry == nullptr || entry->GetIndexCount() == 0)
        return;
    Vector2f offset = GetDrawOffset(*entry);
    const float w = entry->GetRect().width;
    // Moves the mesh by half its width for alignment 1 and by all of it for 2; a pixel-correct
    // width of 101 gives 50.5, rounded to 51. GetScreenRect leaves this out, because its x is the
    // left edge of the block.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundPixel(w / 2.0F) : w / 2.0F;
    else if (m_Alignment == 2)
        offset.x += w;

    GfxDevice& device = GetGfxDevice();
    // Copied by value because the device's matrices are replaced below and put back after the last
    // pass. The early returns above come before any change, so they have nothing to restore.
    float world[16], view[16], projection[16];
    std::memcpy(world, device.GetWorldMatrix(), sizeof(world));
    std::memcpy(view, device.GetViewMatrix(), sizeof(view));
    std::memcpy(projection, device.GetProjectionMatrix(), sizeof(projection));
    Vector3f p, s;
    TransformOf(*this, p, s);
    Matrix4x4f model, scale, shift;
    if (m_PixelCorrect)
    {
        LoadGUIPixelMatrix(c.width, c.height);
        // Only the sum is rounded, so a fractional pixel offset and position can't each add a
        // rounding error: 0.4 + 100.3 gives 101, not 100.
        model.SetTranslate(Vector3f(RoundPixel(m_PixelOffset.x + c.width * p.x),
                                    RoundPixel(m_PixelOffset.y + c.height * p.y), 0.0F));
        scale.SetScale(Vector3f(1.0F, -1.0F, 1.0F));
        shift.SetTranslate(Vector3f(offset.x, -offset.y, 0.0F));
        model *= scale;
        model *= shift;
    }
    else
    {
        Matrix4x4f ortho;
        // The view spans 0 to 1 on both axes, so position 0.5, 0.5 is the middle whatever the
        // resolution.
        ortho.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
        float deviceProjection[16];
        ToDeviceProjectionMatrix(deviceProjection, ortho.GetPtr(), device.GetInvertProjection());
        device.SetProjectionMatrix(deviceProjection);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity.GetPtr());
        const float k = fm.first->GetPixelScale();
        // The minus sign flips the mesh's downward y to the screen's upward y. With scale and k
        // both 1, sy is -0.05, so an offset.y of 4 raises a text at 0.5 to 0.7.
        const float sx = s.x * k * 0.05F, sy = s.y * k * -0.05F;
        model.SetTranslate(Vector3f(p.x + sx * offset.x, p.y - sy * offset.y, 0.0F));
        scale.SetScale(Vector3f(sx, sy, 1.0F));
        model *= scale;
    }
    device.SetWorldMatrix(model.GetPtr());
    Velto::Material* material = fm.second;
    // A pass that yields no bindings is skipped and the others still draw.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const VertexChannelBindings* bindings =
                material->SetPassWithShader(pass, material->GetShader(), 0))
            entry->Draw(*bindings);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const std::pair<Font*, Velto::Material*> fm = GetFontAndMaterial();
    if (fm.first == nullptr)
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    TextMeshCacheEntry* entry = GetTextMesh(fm.first);
    if (entry == nullptr)
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    const Vector2f o = GetDrawOffset(*entry);
    const float w = entry->GetRect().width, h = entry->GetRect().height;
    RenderManager* renderManager = GetRenderManager();
    const Rectf window = renderManager != nullptr ? renderManager->GetWindowRect() : Rectf();
    const float W = window.width, H = window.height;
    Vector3f p, s;
    TransformOf(*this, p, s);
    if (m_PixelCorrect)
    {
        const float x = o.x + RoundPixel(W * p.x + m_PixelOffset.x);
        const float top = o.y + RoundPixel(m_PixelOffset.y + H * p.y);
        // The rectangle starts at its bottom edge, as y points up: a top of 330 and height of 30
        // give y 300.
        return Rectf(x, top - h, w, h);
    }
    const float k = fm.first->GetPixelScale();
    const float sx = s.x * k * 0.05F, sy = s.y * k * -0.05F;
    const float x = W * (o.x * sx + p.x);
    const float width = w * sx * W;
    // Negative for an upright text, as sy is: h 2, sy -0.05 and H 600 give -60. With top at 300
    // the first return then gives y 240 and height 60, the positive height that HitTest needs. A
    // negative y scale makes b positive, and the rectangle extends up from top.
    const float b = h * sy * H;
    const float top = (p.y - o.y * sy) * H;
    if (b < 0.0F)
        return Rectf(x, top + b, width, -b);
    return Rectf(x, top, width, b);
}
