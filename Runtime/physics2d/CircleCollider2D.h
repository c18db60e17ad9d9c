#pragma once
// CircleCollider2D: Box2D cannot scale a circle unevenly, so the radius takes the larger absolute
// axis of the transform's lossy scale.
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics2d/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    CircleCollider2D(int memLabel, int creationMode);
    ~CircleCollider2D() override;

    void Reset() override;
    void ResetFromContext() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignoredRigidbody) override;

    float GetRadius() const { return m_Radius; }
    const Vector2f& GetCenter() const { return m_Center; }
    // Clamped to [0.0001, 1000000]; rebuilds only when the collider has fixtures.
    void SetRadius(float radius);
    void SetCenter(const Vector2f& center);

private:
    float m_Radius;
    Vector2f m_Center;
};
