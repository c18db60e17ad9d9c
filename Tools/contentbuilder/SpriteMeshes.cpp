/*
 * Supplies the processor for Sprite records: it checks the fields given in a record, then has
 * Sprite::Initialize make the mesh from them. MakeSpriteMesh does all its checks before that call,
 * so a refused sprite is left as it was and `error` says why.
 */
#include "Tools/contentbuilder/SpriteMeshes.h"

#include <string>

#include "Runtime/core/strings/String.h"
#include "Runtime/sprites/Sprite.h"

namespace
{
bool MakeSpriteMesh(Object& object, std::string& error)
{
    // The cast is unchecked; it relies on the class name "Sprite" registered below.
    Sprite& sprite = static_cast<Sprite&>(object);
    SpriteRenderData& data = sprite.GetRenderData();
    const Rectf rect = sprite.GetRect();
    const Vector2f offset = sprite.GetOffset();
    const float pixelsToUnits = sprite.GetPixelsToUnits();
    const bool tight = (data.settingsRaw & kSpriteTightMesh) != 0;
    // Written as a negated comparison so that NaN is refused too, here and for the rectangle.
    if (!(pixelsToUnits > 0.0F))
    {
        error = FormatString("sprite \"%s\": m_PixelsToUnits must be above 0 (it is %g)", sprite.GetName(),
                             double(pixelsToUnits));
        return false;
    }
    if (!(rect.width > 0.0F && rect.height > 0.0F))
    {
        error = FormatString("sprite \"%s\": m_Rect must have a positive width and height (it is %g x %g)",
                             sprite.GetName(), double(rect.width), double(rect.height));
        return false;
    }
    // A copy, because the reference has to be put back after Initialize.
    const PPtr<Texture2D> reference = data.texture;
    if (reference.GetInstanceID() == 0)
    {
        error = FormatString("sprite \"%s\": m_RD.texture is null; a sprite shows a rectangle of a texture",
                             sprite.GetName());
        return false;
    }
    // A texture of another file is not in this build, and one without pixels has no size to check:
    // the quad needs only the rectangle.
    Texture2D* texture = reference;
    const int width = texture != nullptr ? texture->GetDataWidth() : 0;
    const int height = texture != nullptr ? texture->GetDataHeight() : 0;
    if (width > 0 && height > 0)
    {
        // Touching the edge is allowed: in a texture 64 wide, x = 32 with width 32 reaches 64 and
        // passes, while x = 33 reaches 65 and fails.
        if (rect.x < 0.0F || rect.y < 0.0F || rect.x + rect.width > float(width) ||
            rect.y + rect.height > float(height))
        {
            error =
                FormatString("sprite \"%s\": m_Rect (%g, %g, %g x %g) does not lie inside its texture \"%s\" "
                             "(%d x %d)",
                             sprite.GetName(), double(rect.x), double(rect.y), double(rect.width),
                             double(rect.height), texture->GetName(), width, height);
            return false;
        }
    }
    else if (tight && texture == nullptr)
    {
        error =
            FormatString("sprite \"%s\": a tight mesh is traced from its texture's pixels, so the texture "
                         "must be in the same content file",
                         sprite.GetName());
        return false;
    }
    // Turns the offset from the rectangle's centre into a fraction of its size: at width 100,
    // offset 0 gives 0.5 and offset 25 gives 0.75. The divisors were checked above.
    const Vector2f pivot(offset.x / rect.width + 0.5F, offset.y / rect.height + 0.5F);
    sprite.Initialize(texture, rect, pivot, pixelsToUnits, sprite.GetExtrude(),
                      tight ? kSpriteMeshTypeTight : kSpriteMeshTypeFullRect, sprite.GetBorder());
    // Initialize was given the resolved pointer, which may be null; this keeps the record's
    // reference even then.
    data.texture = reference;
    return true;
}
} // namespace

ContentProcessor SpriteMeshProcessor()
{
    return ContentProcessor{
        "Sprite",
        {"m_RD.vertices", "m_RD.indices", "m_RD.textureRect", "m_RD.textureRectOffset", "m_RD.uvTransform"},
        &MakeSpriteMesh};
}
