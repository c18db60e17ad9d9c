#pragma once
// Collider: the abstract base of every 3D collision component. It owns one kit shape while its
// game object is active and it is enabled. The shape hangs on the actor of the nearest Rigidbody
// (its own game object or up the hierarchy), or on a static actor of its own. The base keeps the
// shape in step with the layer, the transform, the trigger flag and the material; subclasses
// only describe their shape (Create) and push their dimensions (ScaleChanged).
#include <cstdint>

#include "Host/physicskit/PhysicsKit.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/MeshReference.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics/PhysicMaterial.h"

class Transform;
struct Ray;
struct RaycastHit;

// What a collider asks of the body it joins. The rigid body installs these with its class; until
// then no body is found and every collider is static.
struct ColliderBodyHooks
{
    // The body's kit actor, created when missing; null on failure.
    NxActor* (*ensureActor)(Velto::Component& rigidbody);
    // Centre of mass and inertia from the body's solid shapes, the mass kept.
    void (*updateMassDistribution)(Velto::Component& rigidbody);
    // 0 discrete, 1 continuous, 2 continuous dynamic.
    int (*collisionDetectionMode)(Velto::Component& rigidbody);
    float (*mass)(Velto::Component& rigidbody);
};
void SetColliderBodyHooks(const ColliderBodyHooks* hooks);

class Collider : public Velto::Component
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Collider, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kChangePosition = 1,
        kChangeRotation = 2,
        kChangeScale = 8,
        kChangeParent = 0x20,
        kChangeOwnDimensions = int(0x80000000u),
    };

    Collider(int memLabel, int creationMode);
    ~Collider() override;

    // The three message handlers.
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void MessageMaskChanged(uint32_t mask) override;

    bool GetEnabled() const { return m_Enabled; }
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual void SetIsTrigger(bool trigger);
    virtual AABB GetBounds();

    // Builds the shape descriptor and calls FinalizeCreate; `ignoredRigidbody` is never the body.
    virtual void Create(Velto::Component* ignoredRigidbody) = 0;
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    virtual void ReCreate();
    virtual bool GetRelativeToParentPose(Transform& own, Transform& body, Matrix4x4f& pose);
    virtual void TransformChanged(int mask);
    virtual void FetchPoseFromTransform();
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale);

    // Creates a missing shape when active and enabled.
    NxShape* GetShape();
    // The shape as it is, without creating one.
    NxShape* GetKitShape() const { return m_Shape; }
    void CreateIgnoring(Velto::Component* rigidbody);
    // The Rigidbody whose actor holds the shape, or null.
    Velto::Component* GetAttachedRigidbody() const;
    Velto::Component* FindNewAttachedRigidbody(Velto::Component* ignoredRigidbody);
    PhysicMaterial* GetMaterial() const;
    int GetMaterialInstanceID() const { return m_Material.GetInstanceID(); }
    void SetMaterial(PhysicMaterial* material);
    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit);

    void OnTransformChanged(int mask);
    void OnLayersChanged();
    void OnForceRecreate();

    bool IsActiveAndEnabled();

protected:
    // Places a filled descriptor on the body or a static actor (the shared part of Create).
    void FinalizeCreate(NxShapeDesc& desc, bool supportsMaterial, Velto::Component* ignoredRigidbody);
    void UpdateMassDistribution();
    void RefreshCCDSkeleton();
    // After the base's TransformChanged, for shapes with a centre: re-pose the shape on its body
    // (and update the body's mass where it matters) or place the static actor; then the scale.
    void FollowShapeTransform(int mask);
    // The world pose of the shape before the body's frame is applied (rotation, position).
    virtual void GetOwnWorldPose(Quaternionf& rotation, Vector3f& position);
    Transform* GetTransformPtr() const;
    // The transform's lossy scale.
    Vector3f GetScale() const;

    PPtr<PhysicMaterial> m_Material;
    NxShape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

// The local bounds of the mesh of the game object's MeshFilter: false without one. Colliders size
// themselves from it when they are reset.
bool GetMeshFilterLocalBounds(Velto::GameObject* gameObject, AABB& bounds);

// Rotation and translation as a kit pose, and back.
NxMat34 ToKitPose(const Matrix4x4f& m);
NxMat34 ToKitPose(const Quaternionf& rotation, const Vector3f& position);

// The kit's raycast hit as the engine's.
void ConvertKitHit(const NxRaycastHit& in, RaycastHit& out);
