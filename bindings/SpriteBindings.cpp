// Bodies of VeltoEngine.Sprite, SpriteRenderer and Sprites.DataUtility: creation from a texture
// region, the sprite's geometry and packing data, the renderer's sprite and tint, and the values
// sliced drawing needs. A body raises before it creates anything with a destructor, or as its last
// statement.
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/sprites/SpriteRenderer.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"

namespace
{
// The dereference relies on ToNativeOrThrow not returning null, so the bodies below, the
// DataUtility ones included, use the reference without a test of their own.
Sprite& SpriteOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<Sprite>(self);
}

// Tests the packed bit alone, so tight and rectangle packing both count.
bool IsPacked(const Sprite& sprite)
{
    return (sprite.GetRenderData().settingsRaw & kSpritePacked) != 0;
}

// One comparison checks two bits: packed must be set and rectangle must be clear. An unpacked
// sprite gives false, so it passes the guards in the textureRect and offset bodies.
bool IsTightlyPacked(const Sprite& sprite)
{
    return (sprite.GetRenderData().settingsRaw & (kSpritePacked | kSpritePackingRectangle)) == kSpritePacked;
}

// Failure is reported as a null result, not as an exception: a missing texture and a failed object
// creation both end that way.
MonoObject* Sprite_INTERNAL_CALL_Create(MonoObject* texture, const Rectf* rect, const Vector2f* pivot,
                                        float pixelsToUnits, uint32_t extrude, int meshType,
                                        const Vector4f* border)
{
    // This test comes before the native sprite is created, so leaving here has nothing to undo.
    if (texture == nullptr || ScriptingObjectInstanceID(texture) == 0)
        return nullptr;
    Sprite* sprite = static_cast<Sprite*>(Object::CreateByClassID(kClassIDSprite));
    if (sprite == nullptr)
        return nullptr;
    sprite->Reset();
    sprite->OnLoaded(kLoadModeCreatedFromCode);
    sprite->Initialize(ScriptingObjectToObjectOf<Texture2D>(texture), *rect, *pivot, pixelsToUnits, extrude,
                       meshType, *border);
    // The load step runs a second time because the first call saw only the reset state; this one
    // sees the texture, rectangle, pivot and border that Initialize was given.
    sprite->OnLoaded(kLoadModeCreatedFromCode);
    return GetOrCreateScriptingWrapper(sprite);
}
AABB Sprite_get_bounds(MonoObject* self)
{
    const Sprite& sprite = SpriteOrThrow(self);
    Vector3f center;
    Vector3f extents;
    sprite.GetBounds(center, extents);
    return AABB(center, extents);
}
Rectf Sprite_get_rect(MonoObject* self)
{
    return SpriteOrThrow(self).GetRect();
}
float Sprite_get_pixelsPerUnit(MonoObject* self)
{
    return SpriteOrThrow(self).GetPixelsToUnits();
}
MonoObject* Sprite_get_texture(MonoObject* self)
{
    Texture2D* texture = SpriteOrThrow(self).GetRenderData().texture;
    return GetOrCreateScriptingWrapper(static_cast<Object*>(texture));
}
Rectf Sprite_get_textureRect(MonoObject* self)
{
    const Sprite& sprite = SpriteOrThrow(self);
    // Only tight packing is refused. Unpacked and rectangle-packed sprites both go on to the
    // stored rectangle.
    if (IsTightlyPacked(sprite))
        RaiseVeltoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return sprite.GetRenderData().textureRect;
}
MonoBoolean Sprite_get_packed(MonoObject* self)
{
    return IsPacked(SpriteOrThrow(self)) ? 1 : 0;
}
int Sprite_get_packingMode(MonoObject* self)
{
    const Sprite& sprite = SpriteOrThrow(self);
    // The mode has no value for an unpacked sprite. Without this guard such a sprite could return
    // 0, which means tight here, while 1 means rectangle.
    if (!IsPacked(sprite))
        RaiseVeltoException("Sprite is not packed.");
    return (sprite.GetRenderData().settingsRaw & kSpritePackingRectangle) != 0 ? 1 : 0;
}
int Sprite_get_packingRotation(MonoObject* self)
{
    const Sprite& sprite = SpriteOrThrow(self);
    if (!IsPacked(sprite))
        RaiseVeltoException("Sprite is not packed.");
    // The shift moves the rotation to the low bits and the mask keeps four of them, so the result
    // lies in 0 to 15 whatever flags are stored above it.
    return int((sprite.GetRenderData().settingsRaw >> kSpritePackingRotationShift) & 0xFU);
}
void Sprite_Internal_GetTextureRectOffset(MonoObject* self, Vector2f* offset)
{
    const Sprite& sprite = SpriteOrThrow(self);
    // Raises before the write, so the caller's offset stays as it was when the sprite is tightly
    // packed.
    if (IsTightlyPacked(sprite))
        RaiseVeltoException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    *offset = sprite.GetRenderData().textureRectOffset;
}
Vector4f Sprite_get_border(MonoObject* self)
{
    return SpriteOrThrow(self).GetBorder();
}

// ---- SpriteRenderer

SpriteRenderer& RendererOrThrow(MonoObject* self)
{
    return *ToNativeOrThrow<SpriteRenderer>(self);
}
MonoObject* SpriteRenderer_GetSprite_INTERNAL(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(static_cast<Object*>(RendererOrThrow(self).GetSprite()));
}
void SpriteRenderer_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
{
    SpriteRenderer& renderer = RendererOrThrow(self);
    // The sprite is handed over as an instance ID reference; this body does not convert the
    // wrapper to a native sprite first.
    renderer.SetSprite(PPtr<Sprite>::FromInstanceID(ScriptingObjectInstanceID(sprite)));
}
void SpriteRenderer_INTERNAL_get_color(MonoObject* self, ColorRGBAf* color)
{
    *color = RendererOrThrow(self).GetColor();
}
void SpriteRenderer_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* color)
{
    RendererOrThrow(self).SetColor(*color);
}

// ---- Sprites.DataUtility

Vector4f DataUtility_GetInnerUV(MonoObject* sprite)
{
    return SpriteOrThrow(sprite).GetInnerUV();
}
Vector4f DataUtility_GetOuterUV(MonoObject* sprite)
{
    return SpriteOrThrow(sprite).GetOuterUV();
}
Vector4f DataUtility_GetPadding(MonoObject* sprite)
{
    return SpriteOrThrow(sprite).GetPadding();
}
void DataUtility_Internal_GetMinSize(MonoObject* sprite, Vector2f* size)
{
    // Opposite borders are added: x and z give the width, y and w the height. A border of (4, 6,
    // 8, 2) gives a minimum size of 12 by 8. The sums stay in the border's own units, with no
    // division by pixels per unit.
    const Vector4f& border = SpriteOrThrow(sprite).GetBorder();
    *size = Vector2f(border.x + border.z, border.y + border.w);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Sprite)
