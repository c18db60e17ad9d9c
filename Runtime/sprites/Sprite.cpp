/*
 * Builds a sprite's mesh from a texture rectangle, either traced tightly or as a quad, and answers
 * queries about its bounds, UVs and outline. Initialize writes positions and a position-to-texel
 * transform into m_RD and sets needsUVUpdate; UpdateUVs later turns the two into vertex UVs.
 * Loading drops a mesh with bad indices before it can be drawn. When textures are uploaded again,
 * the callback registered at the end sets the same flag on the sprites it finds. Each sprite also
 * heads a linked list of users, which its destructor unlinks and notifies.
 */
#include "Runtime/sprites/Sprite.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/sprites/SpriteOutline.h"
#include "Runtime/sprites/SpriteRenderer.h"

const char* const kSpriteNotRectanglePackedMessage =
    "Sprite is not rectangle-packed. TextureRect is invalid.";

namespace
{
bool IsPowerOfTwo(int value)
{
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. Zero
    // would pass that test, hence the first check.
    return value > 0 && (value & (value - 1)) == 0;
}

void ComputeUVSize(const Texture2D& texture, float& width, float& height)
{
    int w = texture.GetDataWidth(), h = texture.GetDataHeight();
    // A device that cannot sample the data size samples the uploaded (rescaled or padded) one.
    if (texture.GetDimension() == kTextureDimension2D && !(IsPowerOfTwo(w) && IsPowerOfTwo(h)) &&
        !texture.CanUseNonPowerOfTwoSize())
    {
        w = texture.GetGLWidth();
        h = texture.GetGLHeight();
    }
    width = float(w);
    height = float(h);
}
} // namespace

void SpriteRenderData::GenerateQuadMesh(const Rectf& r, const Vector2f& o, float p)
{
    // Maps a vertex position back to texels: x * p + centre + offset. With r.x 10, width 64, no
    // offset and p 100, the left edge lies at -0.32 and maps to -32 + 42 = 10, the rectangle's own
    // edge. The positions below must stay the inverse of this.
    uvTransform = Vector4f(p, r.x + r.width / 2.0F + o.x, p, r.y + r.height / 2.0F + o.y);
    const float left = (-r.width / 2.0F - o.x) / p, right = (r.width / 2.0F - o.x) / p;
    const float top = (r.height / 2.0F - o.y) / p, bottom = (-r.height / 2.0F - o.y) / p;
    vertices.resize(4);
    vertices[0].pos = Vector3f(left, top, 0.0F);
    vertices[1].pos = Vector3f(right, top, 0.0F);
    vertices[2].pos = Vector3f(left, bottom, 0.0F);
    vertices[3].pos = Vector3f(right, bottom, 0.0F);
    for (SpriteVertex& vertex : vertices)
        vertex.uv = Vector2f(0.0F, 0.0F);
    // Both triangles share the diagonal from vertex 1 to vertex 2 and wind clockwise with y up.
    indices = {0, 1, 2, 2, 1, 3};
}

void SpriteRenderData::UpdateUVs()
{
    if (!needsUVUpdate)
        return;
    if (settingsRaw & kSpriteUVsFromTransform)
    {
        const Texture2D* source = texture;
        // Returns with needsUVUpdate still set, so a later call tries again once the texture is
        // there.
        if (source == nullptr)
            return;
        float width, height;
        ComputeUVSize(*source, width, height);
        for (SpriteVertex& vertex : vertices)
        {
            vertex.uv.x = (uvTransform.x * vertex.pos.x + uvTransform.y) / width;
            vertex.uv.y = (uvTransform.z * vertex.pos.y + uvTransform.w) / height;
        }
    }
    // Also reached without kSpriteUVsFromTransform; the stored UVs then stay as they are.
    needsUVUpdate = false;
}

Sprite::Sprite(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_PixelsToUnits(100.0F), m_Extrude(0), m_DeviceHandle(0),
      m_HasDeviceHandle(0), m_Users(nullptr)
{
}

Sprite::~Sprite()
{
    ReleaseDeviceHandle();
    while (m_Users != nullptr)
    {
        SpriteUser& user = *m_Users;
        // Unlinked before the callback runs, so notify sees a user that is in no list. The loop
        // rereads m_Users each time, so a callback may remove further users.
        RemoveUser(user);
        if (user.notify)
            user.notify(user, 0);
    }
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", Vector2f::kTransferMetaFlags);
    transfer.Transfer(m_Border, "m_Border", Vector4f::kTransferMetaFlags);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void Sprite::CheckConsistency()
{
    Super::CheckConsistency();
    // Files may come from downloaded bundles: an index past the vertices would be read by every
    // draw, so such a mesh is dropped.
    const size_t vertexCount = m_RD.vertices.size();
    for (uint16_t index : m_RD.indices)
        if (index >= vertexCount)
        {
            const std::string message = FormatString(
                "Sprite '%s' has a mesh index (%d) past its %d vertices; the sprite will draw nothing.",
                GetName(), int(index), int(vertexCount));
            LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
            // Vertices and indices go together, leaving a consistent empty mesh. With 4 vertices,
            // index 4 is already enough to get here.
            m_RD.vertices.clear();
            m_RD.indices.clear();
            return;
        }
}

void Sprite::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // A texture reference that names no texture (a damaged or mismatched file) draws nothing.
    if (m_RD.texture.GetInstanceID() != 0 && static_cast<Texture2D*>(m_RD.texture) == nullptr)
        ReportUnresolvedReference(*this, FormatString("Sprite '%s'", GetName()).c_str(),
                                  m_RD.texture.GetInstanceID(), "texture", "the sprite will draw nothing");
    m_RD.UpdateUVs();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                        unsigned extrude, int meshType, const Vector4f& border)
{
    m_Rect = rect;
    // Distance of the pivot from the rectangle's centre, in pixels: width 64 with pivot.x 0 gives
    // -32, with 0.5 gives 0.
    m_Offset = Vector2f(rect.width * (pivot.x - 0.5F), rect.height * (pivot.y - 0.5F));
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    // Has to precede the tracing below, which reads the texture through m_RD.
    m_RD.texture = texture;

    // A rectangle that misses the texture (possible from scripts) has no pixels to trace: it keeps
    // the quad.
    bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32.0F && rect.height >= 32.0F &&
                 texture != nullptr && texture->GetRawImageData() != nullptr;
    if (tight)
    {
        const SpritePixelWindow window =
            ComputeSpritePixelWindow(rect, texture->GetDataWidth(), texture->GetDataHeight());
        tight = window.width > 0 && window.height > 0;
    }
    bool tightDone = false;
    if (tight)
    {
        Rectf bounds(0.0F, 0.0F, 0.0F, 0.0F);
        SpriteOutlineOutputs outputs;
        // The tracer fills the mesh and its transform directly in m_RD; the bounds come back
        // relative to rect.
        outputs.vertices = &m_RD.vertices;
        outputs.indices = &m_RD.indices;
        outputs.rect = &bounds;
        outputs.uvTransform = &m_RD.uvTransform;
        const SpriteOutlineResult result = GenerateSpriteOutline(m_RD.texture, pixelsToUnits, rect, m_Offset,
                                                                 -1.0F, 0, true, extrude, outputs);
        // Too many vertices is the one result that falls back to the quad, which then overwrites
        // the vertices, indices and transform.
        if (result != kSpriteOutlineTooManyVertices)
        {
            m_RD.textureRect = Rectf(bounds.x + rect.x, bounds.y + rect.y, bounds.width, bounds.height);
            m_RD.settingsRaw |= kSpriteTightMesh;
            tightDone = true;
        }
    }
    if (!tightDone)
    {
        m_RD.GenerateQuadMesh(rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
        // Cleared explicitly, since an earlier Initialize may have set the bit.
        m_RD.settingsRaw &= ~uint32_t(kSpriteTightMesh);
    }
    m_RD.settingsRaw |= kSpriteUVsFromTransform;
    // How far the texture rectangle starts inside the sprite rectangle: 0 for a quad, and 4 if
    // tight bounds start 4 pixels in.
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.needsUVUpdate = true;
}

// Uses the full sprite rectangle even for a tight mesh. The centre is the negated offset in units:
// width 64, pivot.x 0 and 100 pixels per unit give a centre and an extent of 0.32 in x.
void Sprite::GetBounds(Vector3f& center, Vector3f& extents, const Vector2f& extraOffset) const
{
    center = Vector3f(extraOffset.x - m_Offset.x / m_PixelsToUnits,
                      extraOffset.y - m_Offset.y / m_PixelsToUnits, 0.0F);
    extents = Vector3f(m_Rect.width / m_PixelsToUnits / 2.0F, m_Rect.height / m_PixelsToUnits / 2.0F, 0.1F);
}

Vector4f Sprite::GetOuterUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0F, 0.0F, 1.0F, 1.0F);
    const float w = float(texture->GetGLWidth()), h = float(texture->GetGLHeight());
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x / w, tr.y / h, (tr.x + tr.width) / w, (tr.y + tr.height) / h);
}

Vector4f Sprite::GetInnerUV() const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return Vector4f(0.0F, 0.0F, 1.0F, 1.0F);
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    const Vector4f& b = m_Border;
    const Rectf& r = m_Rect;
    // Borders are measured from the sprite rectangle, so the part already trimmed off is
    // subtracted. With a left border of 10 and o.x of 4, the inner edge lies 6 texels inside the
    // texture rectangle. The right and top edges do the same with the trim on their side.
    return Vector4f((tr.x + b.x - o.x) / w, (tr.y + b.y - o.y) / h,
                    (tr.x + tr.width - (b.z - (r.width - (o.x + tr.width)))) / w,
                    (tr.y + tr.height - (b.w - (r.height - (o.y + tr.height)))) / h);
}

Vector4f Sprite::GetPadding() const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& o = m_RD.textureRectOffset;
    // Trimmed margins as left, bottom, right, top. A width of 64 with o.x 4 and tr.width 50 gives
    // 4 on the left and 10 on the right.
    return Vector4f(o.x, o.y, m_Rect.width - (o.x + tr.width), m_Rect.height - (o.y + tr.height));
}

bool Sprite::GetTextureRect(Rectf& rect) const
{
    // The caller's rect is left untouched on failure.
    if (m_RD.IsTightlyPacked())
        return false;
    rect = m_RD.textureRect;
    return true;
}

bool Sprite::GetTextureRectOffset(Vector2f& offset) const
{
    if (m_RD.IsTightlyPacked())
        return false;
    offset = m_RD.textureRectOffset;
    return true;
}

bool Sprite::GenerateOutline(float detail, unsigned alphaTolerance, bool holeDetection,
                             std::vector<DynamicArray<Vector2f>>& paths, int extrude) const
{
    SpriteOutlineOutputs outputs;
    outputs.paths = &paths;
    // A negative extrude selects the sprite's own value; 0 is a real request for none. As paths is
    // the sole output set here, the sprite's mesh is not handed to the tracer.
    const unsigned used = extrude < 0 ? m_Extrude : unsigned(extrude);
    return GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance,
                                 holeDetection, used, outputs) != kSpriteOutlineUnreadable;
}

void Sprite::AddUser(SpriteUser& user)
{
    // Adding a user twice moves it to the front instead of linking it twice. A user heading
    // another sprite's list is not unlinked by this call, so it must be removed from that sprite
    // first.
    RemoveUser(user);
    user.previous = nullptr;
    user.next = m_Users;
    if (m_Users)
        m_Users->previous = &user;
    m_Users = &user;
}

void Sprite::RemoveUser(SpriteUser& user)
{
    // A null previous means either the head of this list or a user that is not linked, and
    // comparing with m_Users tells them apart.
    if (user.previous)
        user.previous->next = user.next;
    else if (m_Users == &user)
        m_Users = user.next;
    else
        return; // not in this list
    if (user.next)
        user.next->previous = user.previous;
    // Cleared links make a second removal do nothing.
    user.next = user.previous = nullptr;
}

void Sprite::ReleaseDeviceHandle()
{
    // The OpenGL ES devices hand out 0 and need nothing back.
    m_DeviceHandle = 0;
    m_HasDeviceHandle = 0;
}

uint32_t GetSpriteShaderChannels(uint32_t requested)
{
    // Bits 0, 2 and 3 are always on, bits 1 and 5 pass through when requested, and the rest are
    // dropped: 0x32 gives 0x2F.
    return 0xDu | (requested & (0x2u | 0x20u));
}

// The uploaded size that ComputeUVSize may divide by can differ after a new upload. This just sets
// the flag; the UVs change at each sprite's next UpdateUVs.
void MarkAllSpritesForUVUpdate()
{
    DynamicArray<int> sprites;
    Object::FindAllDerivedObjects(Sprite::GetClassIDStatic(), &sprites, false);
    for (int instanceID : sprites)
        if (Sprite* sprite = DynamicObjectCast<Sprite>(Object::IDToPointer(instanceID)))
            sprite->GetRenderData().needsUVUpdate = true;
}

void RegisterSpriteClasses()
{
    AttachBuiltClass(Sprite::GetClassIDStatic(), &DescribeBuiltClass<Sprite>);
    // Without this hook, sprites would keep UVs computed for the previous upload.
    SetTexturesReuploadedCallback(&MarkAllSpritesForUVUpdate);
    RegisterSpriteRendererClass();
}
