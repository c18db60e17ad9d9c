#pragma once
// SphereCollider: a sphere of m_Radius about m_Center, scaled by the largest axis of the
// transform's scale.
#include "Runtime/physics/Collider.h"

class SphereCollider : public Collider
{
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    SphereCollider(int memLabel, int creationMode);
    ~SphereCollider() override {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // |radius x the largest |scale| axis|, at least 0.00001.
    float GetScaledRadius() const;

    AABB GetBounds() override;
    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    // An octahedron of the scaled radius times scale about the centre.
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    float m_Radius;
    Vector3f m_Center;
};
