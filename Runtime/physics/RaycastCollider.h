#pragma once
// RaycastCollider: a ray down the object's negative y axis from m_Center, of m_Length scaled by
// the transform's y scale, given to the kit as a swept capsule of almost no radius. A simple
// ground probe on a rigidbody.
#include "Runtime/core/math/Vector2.h"
#include "Runtime/physics/Collider.h"

class RaycastCollider : public Collider
{
    DECLARE_OBJECT_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    RaycastCollider(int memLabel, int creationMode);
    ~RaycastCollider() override {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;

    float GetLength() const { return m_Length; }
    void SetLength(float length);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // |length x scale.y|, at least 0.00001.
    float GetScaledLength() const;

    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    Vector3f m_Center;
    float m_Length;
};

// The texture coordinate at a raycast hit: barycentric (u, v) on triangle `triangle` of a mesh
// collider's mesh, from the second set when asked and present, else the first; (0, 0) for
// other colliders, a missing mesh or a triangle out of range.
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  uint32_t triangle, int textureCoordinateSet);
