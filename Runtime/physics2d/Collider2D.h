#pragma once
// Collider2D: the abstract component that gives a game object 2D collision shapes. Each kind turns
// its own fields into Box2D shapes (CreateShapes); everything shared lives here: finding the body
// the shapes belong to and the collider-to-body matrix, creating the fixtures with material,
// trigger flag and user data, rebuilding them when something they depend on changes, the error
// state, the bounds and the point test. A collider never owns a body: its fixtures go onto the
// nearest Rigidbody2D's body, or onto the world's static ground body.
#include <cstdint>

#include <box2d/box2d.h>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/physics2d/PhysicsMaterial2D.h"

class Rigidbody2D;

class Collider2D : public Behaviour
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum ErrorState
    {
        kNoError = 0,
        kNoShapes = 1,
        kSomePiecesDropped = 2,
    };

    Collider2D(int memLabel, int creationMode);
    ~Collider2D() override;

    // The two message handlers, shared by every kind.
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void BeforeComponentDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the kind's shapes; `ignoredRigidbody` must not be used as the body.
    virtual void CreateShapes(Rigidbody2D* ignoredRigidbody) = 0;
    void RecreateShapes(bool keepContacts, Rigidbody2D* ignoredRigidbody);
    void DestroyShapes(bool keepContacts);
    void RefilterShapes();

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PhysicsMaterial2D* GetMaterial() const;
    void SetMaterial(PhysicsMaterial2D* material);
    Rigidbody2D* GetAttachedRigidbody() const;
    // The number of fixtures (an edge collider reports its chain as one shape).
    virtual int GetShapeCount() const { return int(m_Fixtures.Size()); }
    int GetErrorState() const { return m_ErrorState; }
    bool OverlapPoint(const Vector2f& point);
    // Without fixtures, centred on the transform with zero extents.
    AABB GetBounds();

    const DynamicArray<b2Fixture*>& GetFixtures() const { return m_Fixtures; }

    void OnTransformChanged(int mask);
    void OnLayersChanged();

protected:
    // The body the shapes go on and the matrix from collider space into body space.
    b2Body* GetBodyAndRelativeTransform(Rigidbody2D* ignoredRigidbody, Matrix4x4f& colliderToBody);
    // One fixture from the shape in the definition, or one per shape of the list.
    void CreateFixtures(b2FixtureDef& definition, b2Body* body, const b2Shape* const* shapes = nullptr,
                        int shapeCount = 0);
    bool IsActiveAndEnabled();
    void SetErrorState(int state) { m_ErrorState = state; }

private:
    void RecalculateBodyMass(b2Body* body);
    // The contact listener erases the collider's pair records.
    void ForgetPairs();

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    // Made inactive: its pair records stay until the next report (it may be made active again
    // before it and go on in them).
    bool m_PairsMayNameIt;
    int32_t m_ErrorState;
    DynamicArray<b2Fixture*> m_Fixtures;
};

// Box2D recomputes a body's mass data itself in CreateFixture, DestroyFixture, SetType and
// SetFixedRotation, and aborts when rounding leaves the inertia about the centre of mass at or below
// 0, as colliders far from their body do (the inertia about the origin grows with the distance
// squared). Around such a call the body's fixtures weigh nothing, so Box2D sums none; their density
// (always 1) comes back after it, but for `going`, the fixture the call destroys, and the engine's
// own mass rule follows.
template <class Call> void WithMasslessFixtures(b2Body* body, b2Fixture* going, Call call)
{
    DynamicArray<b2Fixture*> weighed(kMemTempAlloc);
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (fixture != going && fixture->GetDensity() != 0.0F)
        {
            weighed.PushBack(fixture);
            fixture->SetDensity(0.0F);
        }
    if (going != nullptr)
        going->SetDensity(0.0F);
    call();
    for (b2Fixture* fixture : weighed)
        fixture->SetDensity(1.0F);
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Align();
}
