/*
 * Turns a list of local points into Box2D edge fixtures. SetPoints replaces m_Points and has the
 * shapes rebuilt; CreateShapes maps the points into the body's space with TransformPoints, checks
 * the survivors and hands one edge per neighbouring pair to CreateFixtures. m_Points keeps the
 * points as given, since merging happens only in the temporary mapped copy, so a later build under
 * another matrix starts from the full list.
 */
#include "Runtime/physics2d/EdgeCollider2D.h"

#include <cmath>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/Physics2DSettings.h"

namespace
{
// A squared distance: its root is about 0.0071, so neighbours no further apart than that count as
// one point.
const float kMinSegmentSquared = 5.025e-5F;

float DistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

void SetDefaultPoints(DynamicArray<Vector2f>& points)
{
    points.Clear();
    points.PushBack(Vector2f(-0.5F, 0.0F));
    points.PushBack(Vector2f(0.5F, 0.0F));
}
} // namespace

EdgeCollider2D::EdgeCollider2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Points(kMemDynamicArray)
{
    SetDefaultPoints(m_Points);
}

EdgeCollider2D::~EdgeCollider2D() {}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    SetDefaultPoints(m_Points);
}

// The game object's local bounds come with the renderers; until then the points stay.
void EdgeCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
}

int EdgeCollider2D::GetShapeCount() const
{
    return GetFixtures().Size() != 0 ? 1 : 0;
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.Clear();
    for (int i = 0; i < count; ++i)
        m_Points.PushBack(points[i]);
    RecreateShapes(true, nullptr);
    return true;
}

int EdgeCollider2D::TransformPoints(const Matrix4x4f& matrix, DynamicArray<Vector2f>& output) const
{
    output.Clear();
    for (const Vector2f& point : m_Points)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0F));
        const Vector2f mapped(p.x, p.y);
        // Compared with the last kept point, not the last input one, so a run of small steps isn't
        // lost: of x = 0, 0.005 and 0.01, the second is dropped (0.000025) and the third kept
        // (0.0001). A NaN distance fails the test, so such a point is kept for CreateShapes to
        // reject.
        if (output.Size() != 0 && DistanceSquared(mapped, output[output.Size() - 1]) <= kMinSegmentSquared)
            continue;
        output.PushBack(mapped);
    }
    return int(output.Size());
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* ignoredRigidbody)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (m_Points.Size() < 2)
    {
        SetErrorState(kNoShapes);
        return;
    }
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeTransform(ignoredRigidbody, matrix);
    DynamicArray<Vector2f> kept(kMemTempAlloc);
    TransformPoints(matrix, kept);
    bool usable = kept.Size() >= 2;
    for (uint32_t i = 0; usable && i < kept.Size(); ++i)
    {
        usable = std::isfinite(kept[i].x) && std::isfinite(kept[i].y) &&
                 (i == 0 || DistanceSquared(kept[i], kept[i - 1]) > kMinSegmentSquared);
    }
    if (!usable)
    {
        SetErrorState(kNoShapes);
        return;
    }
    // One two-sided edge per segment: this host's chains collide on one side only.
    const float radius = GetPhysics2DTuning().polygonRadius;
    // Sized once before the loop, since shapes holds pointers into this vector; growing it later
    // would leave them dangling. Four kept points give three edges.
    std::vector<b2EdgeShape> edges(kept.Size() - 1);
    std::vector<const b2Shape*> shapes(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
    {
        edges[i].SetTwoSided(b2Vec2(kept[i].x, kept[i].y), b2Vec2(kept[i + 1].x, kept[i + 1].y));
        edges[i].m_radius = radius;
        shapes[i] = &edges[i];
    }
    b2FixtureDef definition;
    CreateFixtures(definition, body, shapes.data(), int(shapes.size()));
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
IMPLEMENT_OBJECT_SERIALIZE(EdgeCollider2D)
