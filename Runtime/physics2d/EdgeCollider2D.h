#pragma once
// EdgeCollider2D: an open line through m_Points. This host's Box2D chains collide on one side
// only, so each segment becomes a two-sided edge fixture; the collider still reports its line as
// one shape, with the bounds of the whole line.
#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics2d/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    EdgeCollider2D(int memLabel, int creationMode);
    ~EdgeCollider2D() override;

    void Reset() override;
    void ResetFromContext() override;
    void CreateShapes(Rigidbody2D* ignoredRigidbody) override;
    int GetShapeCount() const override;

    const DynamicArray<Vector2f>& GetPoints() const { return m_Points; }
    int GetPointCount() const { return int(m_Points.Size()); }
    int GetEdgeCount() const { return m_Points.Size() > 0 ? int(m_Points.Size()) - 1 : 0; }
    // False, changing nothing, for fewer than 2 points; else replaces them and rebuilds.
    bool SetPoints(const Vector2f* points, int count);

    // The points mapped by the matrix, close ones dropped; the kept count.
    int TransformPoints(const Matrix4x4f& matrix, DynamicArray<Vector2f>& output) const;

private:
    DynamicArray<Vector2f> m_Points;
};
