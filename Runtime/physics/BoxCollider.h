#pragma once
// BoxCollider: a box of m_Size edge lengths about m_Center, scaled by the transform.
#include "Runtime/physics/Collider.h"

class BoxCollider : public Collider
{
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider(int memLabel, int creationMode);
    ~BoxCollider() override {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void ResetFromContext() override;

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // |size x scale x 0.5| per axis.
    Vector3f GetKitHalfExtents() const;

    void Create(Velto::Component* ignoredRigidbody) override;
    void ScaleChanged() override;
    void TransformChanged(int mask) override;
    NxCCDSkeleton* CreateCCDSkeleton(float scale) override;

protected:
    void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position) override;

private:
    Vector3f m_Size;
    Vector3f m_Center;
};
