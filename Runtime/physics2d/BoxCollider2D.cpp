/*
 * Turns a size and a centre into a single convex Box2D polygon on the body chosen by the base
 * class. The setters store a new value and call RecreateShapes, which drops the old fixtures and
 * comes back through CreateShapes. There the four corners are mapped into body space, checked as a
 * polygon and handed to CreateFixtures. Position, rotation and scale end up baked into the
 * vertices, so a changed field reaches the world only through a rebuild.
 */
#include "Runtime/physics2d/BoxCollider2D.h"

#include <cmath>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/PolygonShapes2D.h"

BoxCollider2D::BoxCollider2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Size(1.0F, 1.0F), m_Center(0.0F, 0.0F)
{
}

BoxCollider2D::~BoxCollider2D() {}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0F, 1.0F);
    m_Center = Vector2f(0.0F, 0.0F);
}

// The game object's local bounds come with the renderers; until then a box starts at its default.
void BoxCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
    m_Size = Vector2f(1.0F, 1.0F);
    m_Center = Vector2f(0.0F, 0.0F);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One non-finite axis resets both, while a small or negative one is raised alone: (-2, 3)
    // becomes (0.0001, 3).
    if (!std::isfinite(m_Size.x) || !std::isfinite(m_Size.y))
        m_Size = Vector2f(1.0F, 1.0F);
    else
        m_Size = Vector2f(m_Size.x < 0.0001F ? 0.0001F : m_Size.x, m_Size.y < 0.0001F ? 0.0001F : m_Size.y);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0F, 0.0F);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size.x == m_Size.x && size.y == m_Size.y)
        return;
    // NaN is stored as the smallest size.
    m_Size = Vector2f(size.x >= 0.0001F ? size.x : 0.0001F, size.y >= 0.0001F ? size.y : 0.0001F);
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    // Stored as given; only CheckConsistency replaces a non-finite centre.
    m_Center = center;
    RecreateShapes(true, nullptr);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* ignoredRigidbody)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeTransform(ignoredRigidbody, matrix);
    const Vector2f h(0.5F * m_Size.x, 0.5F * m_Size.y);
    // Listed counter-clockwise from the lower left: size (2, 1) around (3, 0) runs from (2, -0.5)
    // to (4, 0.5).
    const Vector2f corners[4] = {
        Vector2f(m_Center.x - h.x, m_Center.y - h.y), Vector2f(m_Center.x + h.x, m_Center.y - h.y),
        Vector2f(m_Center.x + h.x, m_Center.y + h.y), Vector2f(m_Center.x - h.x, m_Center.y + h.y)};
    Vector2f mapped[4];
    for (int i = 0; i < 4; ++i)
    {
        // Corners are mapped one by one because the matrix may hold uneven scale under a rotation,
        // which makes the box a parallelogram.
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(corners[i].x, corners[i].y, 0.0F));
        mapped[i] = Vector2f(p.x, p.y);
    }
    Vector2f hull[kMaxPolygonVertices2D];
    int hullCount = 0;
    if (!IsValidPolygon2D(mapped, 4, hull, &hullCount))
    {
        // DestroyShapes resets this state on the next rebuild, so it describes the latest attempt
        // only.
        SetErrorState(kNoShapes);
        return;
    }
    b2PolygonShape shape;
    shape.Set(reinterpret_cast<const b2Vec2*>(hull), hullCount);
    shape.m_radius = GetPhysics2DTuning().polygonRadius;
    b2FixtureDef definition;
    // The definition only points at this local shape; Box2D clones it when the fixture is created.
    definition.shape = &shape;
    CreateFixtures(definition, body);
}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider2D)
