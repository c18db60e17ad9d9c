#pragma once
// CapsuleCollider: a capsule of m_Radius and full m_Height along the m_Direction axis (0 X,
// 1 Y, 2 Z) about m_Center. The height scales with Y and the radius with the larger of X and Z,
// whatever the direction.
#include "Runtime/physics/Collider.h"

class CapsuleCollider : public Collider
{
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    CapsuleCollider(int memLabel, int creationMode);
    ~CapsuleCollider() override {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);

    float GetKitRadius() const;
    // The cylinder between the cap centres.
    float GetKitHeight() const;
    // The transform's rotation turned so that the kit's Y axis lies along the direction.
    Quaternionf GetCapsuleWorldRotation() const;

    AABB GetBounds() override;
    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    void FetchPoseFromTransform() override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
