/*
 * Turns a set of 2D outlines into Box2D fixtures and keeps the default and primitive outlines that
 * feed them. CreateShapes is the one pipeline: it takes the paths from GetPolygon, maps them into
 * the space of the body, has them cut into convex pieces, checks each piece and hands the
 * surviving shapes to CreateFixtures together. The concrete collider owns the outline in m_Poly.
 * Changing m_Poly alone leaves the fixtures as they were, so an edit has to be followed by
 * RefreshShapes, while CreatePrimitive does both steps itself.
 */
#include "Runtime/physics2d/PolygonCollider2D.h"

#include <cmath>
#include <vector>

#include "Runtime/core/log/Log.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/PolygonShapes2D.h"

namespace
{
// Squared, so vertices up to 0.005 units apart count as one.
const float kPieceWeldSquared = 2.5e-5F;
const float kTwoPi = 6.2831855F;

void SetDefaultPentagon(Polygon2D& polygon)
{
    DynamicArray<Vector2f> path(kMemTempAlloc);
    PolygonCollider2D::MakePrimitivePath(5, Vector2f(1.0F, 1.0F), Vector2f(0.0F, 0.0F), path);
    polygon.Clear();
    polygon.SetPath(0, path.Data(), int(path.Size()));
}
} // namespace

PolygonColliderBase2D::PolygonColliderBase2D(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
}

PolygonColliderBase2D::~PolygonColliderBase2D() {}

void PolygonColliderBase2D::CreateShapes(Rigidbody2D* ignoredRigidbody)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    const Polygon2D& polygon = GetPolygon();
    // Only the first path decides here, and an empty outline returns without an error state. Later
    // paths that are too short are skipped one by one in the loop below.
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).Size() < 3)
        return;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeTransform(ignoredRigidbody, matrix);

    std::vector<std::vector<Vector2f>> contours;
    for (int i = 0; i < polygon.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = polygon.GetPath(i);
        if (path.Size() <= 2)
            continue;
        std::vector<Vector2f> mapped;
        // A path with a non-finite or far-away point comes back as 0 and is left out, while the
        // other paths still count.
        if (TransformPath2D(path.Data(), int(path.Size()), matrix, mapped) > 0)
            contours.push_back(mapped);
    }
    std::vector<std::vector<Vector2f>> pieces;
    if (!contours.empty())
        DecomposeContours2D(contours, pieces);

    const float radius = GetPhysics2DTuning().polygonRadius;
    std::vector<b2PolygonShape> shapes;
    bool dropped = false;
    for (const std::vector<Vector2f>& piece : pieces)
    {
        Vector2f collected[kMaxPolygonVertices2D];
        int count = 0;
        // Each vertex is compared with the last one kept, not with its direct predecessor. With x
        // at 0, 0.004 and 0.008 the second is dropped and the third stays, being 0.008 from the
        // first.
        for (size_t i = 0; i < piece.size() && count < kMaxPolygonVertices2D; ++i)
        {
            if (count > 0)
            {
                const float dx = piece[i].x - collected[count - 1].x;
                const float dy = piece[i].y - collected[count - 1].y;
                if (dx * dx + dy * dy <= kPieceWeldSquared)
                    continue;
            }
            collected[count++] = piece[i];
        }
        Vector2f hull[kMaxPolygonVertices2D];
        int hullCount = 0;
        if (count <= 2 || !IsValidPolygon2D(collected, count, hull, &hullCount))
        {
            dropped = true;
            continue;
        }
        shapes.emplace_back();
        // The shape is set from the checked hull and not from the collected points, so Box2D sees
        // the vertices that passed the test. The cast relies on Vector2f and b2Vec2 both being two
        // floats, x then y.
        shapes.back().Set(reinterpret_cast<const b2Vec2*>(hull), hullCount);
        shapes.back().m_radius = radius;
    }
    if (shapes.empty())
    {
        SetErrorState(kNoShapes);
        return;
    }
    // The pointers are taken only once shapes has stopped growing, since emplace_back may move its
    // elements.
    std::vector<const b2Shape*> list(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
        list[i] = &shapes[i];
    b2FixtureDef definition;
    CreateFixtures(definition, body, list.data(), int(list.size()));
    if (dropped)
        SetErrorState(kSomePiecesDropped);
}

IMPLEMENT_OBJECT_SERIALIZE(PolygonColliderBase2D)

PolygonCollider2D::PolygonCollider2D(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

PolygonCollider2D::~PolygonCollider2D() {}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    SetDefaultPentagon(m_Poly);
}

// Sprite outlines and renderer bounds come with their subsystems; until then the default pentagon.
void PolygonCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
    SetDefaultPentagon(m_Poly);
}

void PolygonCollider2D::RefreshShapes()
{
    RecreateShapes(true, nullptr);
}

// Walks an ellipse clockwise from its top, with scale as the radius on each axis. Four sides with
// scale (1, 1) and no offset give about (0, 1), (1, 0), (0, -1), (-1, 0). Zero or negative sides
// leave the path empty.
void PolygonCollider2D::MakePrimitivePath(int sides, const Vector2f& scale, const Vector2f& offset,
                                          DynamicArray<Vector2f>& path)
{
    path.Clear();
    float angle = 0.0F;
    for (int i = 0; i < sides; ++i)
    {
        path.PushBack(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += kTwoPi / float(sides);
    }
}

bool PolygonCollider2D::CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset)
{
    if (sides <= 2)
    {
        VELTO_LOG_ERROR("Cannot create a 2D polygon primitive collider with less than two sides.");
        return false;
    }
    // Written as a negated comparison so that a NaN scale is refused as well.
    if (!(scale.x > 0.0F) || !(scale.y > 0.0F))
    {
        VELTO_LOG_ERROR(
            "Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return false;
    }
    DynamicArray<Vector2f> path(kMemTempAlloc);
    MakePrimitivePath(sides, scale, offset, path);
    m_Poly.Clear();
    m_Poly.SetPath(0, path.Data(), int(path.Size()));
    RecreateShapes(true, nullptr);
    return true;
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}
IMPLEMENT_OBJECT_SERIALIZE(PolygonCollider2D)
