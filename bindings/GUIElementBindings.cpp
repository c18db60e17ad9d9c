// Bodies of VeltoEngine.GUIElement, GUILayer, GUITexture and GUIText: the screen-space GUI
// components. A body raises before it creates anything with a destructor, or as its last
// statement.
#include <mono/metadata/object.h>

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/gui/GUIElement.h"
#include "Runtime/gui/GUIText.h"
#include "Runtime/gui/GUITexture.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/Texture.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/NativePointerField.h"

namespace
{
// The camera's pixel rectangle, or the whole window for null.
Rectf ViewportOf(MonoObject* camera)
{
    // A script camera that yields no native camera is handled like null, so the window rectangle
    // is used. Without a render manager the result is a default rectangle.
    if (Camera* native = ScriptingObjectToObjectOf<Camera>(camera))
        return native->GetPixelRect();
    RenderManager* manager = GetRenderManager();
    return manager != nullptr ? manager->GetWindowRect() : Rectf();
}

// Each channel clamped to 0..1 (NaN gives 0), times 255, rounded.
uint8_t ColorByte(float value)
{
    // NaN fails the comparison and becomes 0. The 0.5 added below rounds to nearest, so 0.5 gives
    // 128 and 1.0 gives 255.
    const float positive = value > 0.0F ? value : 0.0F;
    return positive > 1.0F ? uint8_t(255) : uint8_t(positive * 255.0F + 0.5F);
}

// ---- GUIElement and GUILayer

MonoBoolean GUIElement_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* position, MonoObject* camera)
{
    // The element is resolved first, so an invalid one raises before the viewport is looked up.
    // Only x and y of the position take part in the test; z is ignored.
    GUIElement& element = *ToNativeOrThrow<GUIElement>(self);
    return element.HitTest(Vector2f(position->x, position->y), ViewportOf(camera)) ? 1 : 0;
}
Rectf GUIElement_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement& element = *ToNativeOrThrow<GUIElement>(self);
    return element.GetScreenRect(ViewportOf(camera));
}
MonoObject* GUILayer_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* position)
{
    GUILayer& layer = *ToNativeOrThrow<GUILayer>(self);
    // The layer returns the element it hit, and script receives that element's wrapper. As above,
    // z plays no part.
    return GetScriptingWrapper(layer.HitTest(Vector2f(position->x, position->y)));
}

// ---- GUITexture

GUITexture& TextureElement(MonoObject* self)
{
    return *ToNativeOrThrow<GUITexture>(self);
}
void GUITexture_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
{
    *color = TextureElement(self).GetColor();
}
void GUITexture_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
{
    // The colour is handed over as floats and is not reduced to bytes here, unlike the GUIText
    // colour further down.
    TextureElement(self).SetColor(*color);
}
MonoObject* GUITexture_get_texture(MonoObject* self)
{
    return GetScriptingWrapper(TextureElement(self).GetTexture());
}
void GUITexture_set_texture(MonoObject* self, MonoObject* texture)
{
    // The element is resolved before the texture argument, so an invalid element raises first.
    GUITexture& element = TextureElement(self);
    element.SetTexture(ScriptingObjectToObjectOf<Texture>(texture));
}
void GUITexture_INTERNAL_get_pixelInset(MonoObject* self, Rectf* inset)
{
    *inset = TextureElement(self).m_PixelInset;
}
void GUITexture_INTERNAL_set_pixelInset(MonoObject* self, const Rectf* inset)
{
    TextureElement(self).m_PixelInset = *inset;
}
// A new RectOffset made through its own constructor (which makes and tracks its native record),
// holding a copy of the four widths.
MonoObject* GUITexture_get_border(MonoObject* self)
{
    GUITexture& element = TextureElement(self);
    MonoObject* border = ScriptingObjectNew(GetCommonScriptingHandles().rectOffset);
    if (border == nullptr)
        return nullptr;
    // The constructor has to run before the pointer is read, because it creates the native record
    // behind m_Ptr. If it leaves no record, the object is still returned, but without the widths.
    RunParameterlessConstructorLogged(border);
    if (RectOffset* native = static_cast<RectOffset*>(GetNativePointerField(border, "m_Ptr")))
    {
        // The widths are copied, so changing the returned RectOffset does not alter the texture;
        // script has to assign it back through the setter.
        native->left = element.m_LeftBorder;
        native->right = element.m_RightBorder;
        native->top = element.m_TopBorder;
        native->bottom = element.m_BottomBorder;
    }
    return border;
}
void GUITexture_set_border(MonoObject* self, MonoObject* border)
{
    GUITexture& element = TextureElement(self);
    // Both objects are checked before the first width is written, so a RectOffset without a native
    // record raises and leaves the border unchanged.
    const RectOffset* native = static_cast<const RectOffset*>(GetNativePointerField(border, "m_Ptr"));
    if (native == nullptr)
        RaiseNullReferenceException("GetRef");
    // The element keeps the four numbers and no link to the RectOffset, which script may go on
    // changing or drop.
    element.m_LeftBorder = native->left;
    element.m_RightBorder = native->right;
    element.m_TopBorder = native->top;
    element.m_BottomBorder = native->bottom;
}

// ---- GUIText

GUIText& TextElement(MonoObject* self)
{
    return *ToNativeOrThrow<GUIText>(self);
}
MonoString* GUIText_get_text(MonoObject* self)
{
    return ScriptingStringNewFromEngineString(TextElement(self).m_Text);
}
void GUIText_set_text(MonoObject* self, MonoString* text)
{
    // The element is resolved before the string is converted, so the raise comes before the
    // converted string exists.
    GUIText& element = TextElement(self);
    element.m_Text = ScriptingStringToEngineString(text);
}
// The material is the GUIText's own copy once a script asks for it.
MonoObject* GUIText_get_material(MonoObject* self)
{
    GUIText& element = TextElement(self);
    Velto::Material* material = element.GetMaterial();
    // An element without a material gives null, and no copy is made.
    if (material == nullptr)
        return nullptr;
    // Reading this property can change the element: when the call returns a different material, it
    // is stored as the element's own, so that what script edits is also what the element uses. If
    // the same material comes back, nothing is assigned.
    Velto::Material* instance = Velto::Material::GetInstantiatedMaterial(material, &element, false);
    if (instance != material)
        element.SetMaterial(instance);
    return GetScriptingWrapper(instance);
}
void GUIText_set_material(MonoObject* self, MonoObject* material)
{
    GUIText& element = TextElement(self);
    element.SetMaterial(ScriptingObjectToObjectOf<Velto::Material>(material));
}
void GUIText_Internal_GetPixelOffset(MonoObject* self, Vector2f* offset)
{
    *offset = TextElement(self).m_PixelOffset;
}
void GUIText_INTERNAL_CALL_Internal_SetPixelOffset(MonoObject* self, const Vector2f* offset)
{
    TextElement(self).m_PixelOffset = *offset;
}
MonoObject* GUIText_get_font(MonoObject* self)
{
    // The font comes from the pair that GetFontAndMaterial returns; the material half is not used
    // here.
    return GetScriptingWrapper(TextElement(self).GetFontAndMaterial().first);
}
void GUIText_set_font(MonoObject* self, MonoObject* font)
{
    GUIText& element = TextElement(self);
    element.SetFont(ScriptingObjectToObjectOf<Font>(font));
}
int GUIText_get_alignment(MonoObject* self)
{
    return TextElement(self).m_Alignment;
}
void GUIText_set_alignment(MonoObject* self, int alignment)
{
    // Stored in 16 bits, so a value outside that range does not read back as it was set: 65537 is
    // kept as 1.
    TextElement(self).m_Alignment = int16_t(alignment);
}
int GUIText_get_anchor(MonoObject* self)
{
    return TextElement(self).m_Anchor;
}
void GUIText_set_anchor(MonoObject* self, int anchor)
{
    // Narrowed to 16 bits in the same way as the alignment.
    TextElement(self).m_Anchor = int16_t(anchor);
}
float GUIText_get_lineSpacing(MonoObject* self)
{
    return TextElement(self).m_LineSpacing;
}
void GUIText_set_lineSpacing(MonoObject* self, float spacing)
{
    TextElement(self).m_LineSpacing = spacing;
}
float GUIText_get_tabSize(MonoObject* self)
{
    return TextElement(self).m_TabSize;
}
void GUIText_set_tabSize(MonoObject* self, float size)
{
    TextElement(self).m_TabSize = size;
}
int GUIText_get_fontSize(MonoObject* self)
{
    return TextElement(self).m_FontSize;
}
void GUIText_set_fontSize(MonoObject* self, int size)
{
    TextElement(self).m_FontSize = size;
}
int GUIText_get_fontStyle(MonoObject* self)
{
    return TextElement(self).m_FontStyle;
}
void GUIText_set_fontStyle(MonoObject* self, int style)
{
    TextElement(self).m_FontStyle = style;
}
MonoBoolean GUIText_get_richText(MonoObject* self)
{
    return TextElement(self).m_RichText ? 1 : 0;
}
void GUIText_set_richText(MonoObject* self, MonoBoolean richText)
{
    // Any non-zero value from script counts as true, and the getter then reports exactly 1.
    TextElement(self).m_RichText = richText != 0;
}
void GUIText_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
{
    // The colour is stored as bytes, so a value may read back slightly changed: 0.5 is stored as
    // 128 and returns as 128 / 255, about 0.502.
    const ColorRGBAByte stored = TextElement(self).m_Color;
    *color = ColorRGBAf(stored.r / 255.0F, stored.g / 255.0F, stored.b / 255.0F, stored.a / 255.0F);
}
void GUIText_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
{
    // Each channel is clamped before it is stored, so a brightness above 1 is lost: 2.0 is kept as
    // 255 and reads back as 1.0.
    TextElement(self).m_Color =
        ColorRGBAByte(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a));
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(GUIElement)
