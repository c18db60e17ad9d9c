#pragma once
// Path-based colliders: any outline (concave, several paths, holes) is decomposed with the GLU
// tessellator (odd winding) and merged into convex pieces of at most 8 vertices, one fixture each.
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Polygon2D.h"

class PolygonColliderBase2D : public Collider2D
{
    DECLARE_ABSTRACT_OBJECT_CLASS(PolygonColliderBase2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonColliderBase2D(int memLabel, int creationMode);
    ~PolygonColliderBase2D() override;

    void CreateShapes(Rigidbody2D* ignoredRigidbody) override;
    virtual const Polygon2D& GetPolygon() const = 0;
};

template <class TransferFunction> void PolygonColliderBase2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

class PolygonCollider2D : public PolygonColliderBase2D
{
    DECLARE_OBJECT_CLASS(PolygonCollider2D, PolygonColliderBase2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonCollider2D(int memLabel, int creationMode);
    ~PolygonCollider2D() override;

    void Reset() override;
    void ResetFromContext() override;
    const Polygon2D& GetPolygon() const override { return m_Poly; }
    Polygon2D& GetPolygonForEditing() { return m_Poly; }
    // Rebuilds after an edit of the paths, keeping contacts.
    void RefreshShapes();
    // Replaces all paths by one regular polygon and rebuilds. Refuses fewer than three sides and
    // a scale axis of zero or below, logging why.
    bool CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);
    static void MakePrimitivePath(int sides, const Vector2f& scale, const Vector2f& offset,
                                  DynamicArray<Vector2f>& path);

private:
    Polygon2D m_Poly;
};
