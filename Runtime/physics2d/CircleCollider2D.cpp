/*
 * Turns a radius and a centre into one Box2D circle on the body chosen by the base class. Changes
 * to the fields lead to RecreateShapes, which removes the old fixture and calls CreateShapes to
 * build from the current values. The centre passes through the whole collider-to-body matrix,
 * while the radius is scaled separately by a single factor.
 */
#include "Runtime/physics2d/CircleCollider2D.h"

#include <cmath>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/Physics2DModule.h"

namespace
{
float ClampRadius(float radius)
{
    return ClampPhysics2D(radius, 0.0001F, 1000000.0F);
}
} // namespace

CircleCollider2D::CircleCollider2D(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Radius(0.5F), m_Center(0.0F, 0.0F)
{
}

CircleCollider2D::~CircleCollider2D() {}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector2f(0.0F, 0.0F);
}

// The game object's local bounds come with the renderers; until then a circle starts at its default.
void CircleCollider2D::ResetFromContext()
{
    Super::ResetFromContext();
    m_Radius = 0.5F;
    m_Center = Vector2f(0.0F, 0.0F);
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampRadius(m_Radius);
    if (!std::isfinite(m_Center.x) || !std::isfinite(m_Center.y))
        m_Center = Vector2f(0.0F, 0.0F);
}

void CircleCollider2D::SetRadius(float radius)
{
    // Compared with the stored, already clamped radius, so setting the current value again costs
    // no rebuild.
    if (radius == m_Radius)
        return;
    m_Radius = ClampRadius(radius);
    // Without fixtures the radius is just kept, and CreateShapes reads it whenever it next runs.
    if (GetFixtures().Size() != 0)
        RecreateShapes(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center.x == m_Center.x && center.y == m_Center.y)
        return;
    m_Center = center;
    RecreateShapes(true, nullptr);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* ignoredRigidbody)
{
    Velto::GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    Matrix4x4f matrix;
    b2Body* body = GetBodyAndRelativeTransform(ignoredRigidbody, matrix);
    const Vector3f center = matrix.MultiplyPoint3(Vector3f(m_Center.x, m_Center.y, 0.0F));
    Transform* transform = gameObject->GetTransform();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0F, 1.0F, 1.0F);
    // With lossy scale (-3, 2) the factor is 3, so a radius of 0.5 becomes 1.5; the absolute
    // values keep a mirrored transform from giving a negative radius.
    const float s = std::fabs(scale.x) > std::fabs(scale.y) ? std::fabs(scale.x) : std::fabs(scale.y);
    // Box2D cannot take a non-finite circle; such a transform builds nothing.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(s))
    {
        // The old fixtures are already gone when RecreateShapes leads here, so the collider stays
        // without any.
        SetErrorState(kNoShapes);
        return;
    }
    b2CircleShape shape;
    shape.m_p.Set(center.x, center.y);
    // Clamped again because scaling can leave the range: a scale of 0 would give radius 0, and the
    // clamp makes it 0.0001.
    shape.m_radius = ClampRadius(m_Radius * s);
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(definition, body);
}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CircleCollider2D)
