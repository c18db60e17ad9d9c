#pragma once
// BoxCollider2D: a box of m_Size around m_Center, mapped through the collider-to-body matrix.
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics2d/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider2D(int memLabel, int creationMode);
    ~BoxCollider2D() override;

    void Reset() override;
    void ResetFromContext() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* ignoredRigidbody) override;

    const Vector2f& GetSize() const { return m_Size; }
    const Vector2f& GetCenter() const { return m_Center; }
    // Each axis at least 0.0001; rebuilds keeping contacts.
    void SetSize(const Vector2f& size);
    void SetCenter(const Vector2f& center);

private:
    Vector2f m_Size;
    Vector2f m_Center;
};
