/*
 * Declares a cloth component that holds its settings itself and treats the kit cloth as something
 * that may be missing. Getters answer from the stored fields, so they work without a kit cloth,
 * and setters pass changes on when there is one. Attaching and detaching act on the live cloth
 * alone and leave the stored attachment list untouched.
 */
#pragma once
// InteractiveCloth: a free cloth simulated in world space in the main scene. Bodies push it and
// are pushed back; it can be pinned to colliders, inflated, torn and pushed by scripts.
#include <vector>

#include "Runtime/physics/Cloth.h"

class Collider;

// One stored pin, turned into a kit attachment each time Create succeeds.
struct ClothAttachment
{
    PPtr<Collider> m_Collider;
    bool m_TwoWayInteraction = false;
    bool m_Tearable = false;

    static const char* GetTypeString() { return "ClothAttachment"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class InteractiveCloth : public Cloth
{
    DECLARE_OBJECT_CLASS(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    InteractiveCloth(int memLabel, int creationMode);
    ~InteractiveCloth() override;

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void FixedUpdate() override;
    void UpdateRenderMesh() override;
    void PauseSimulation() override;
    void ResumeSimulation() override;
    void Create() override;

    Mesh* GetSharedMesh() const { return GetMesh(); }
    void SetSharedMesh(Mesh* mesh);
    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetDensity() const { return m_Density; }
    void SetDensity(float value);
    float GetPressure() const { return m_Pressure; }
    void SetPressure(float value);
    float GetCollisionResponse() const { return m_CollisionResponse; }
    void SetCollisionResponse(float value);
    float GetTearFactor() const { return m_TearFactor; }
    void SetTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_AttachmentTearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentResponse() const { return m_AttachmentResponse; }
    void SetAttachmentResponse(float value);
    bool GetIsTeared() const { return m_Torn; }

    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode);
    bool AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction);
    void DetachFromCollider(Collider* collider);

    const std::vector<ClothAttachment>& GetAttachedColliders() const { return m_AttachedColliders; }
    // Edits made through this reference are not noticed by the cloth; they reach the kit at the
    // next Create.
    std::vector<ClothAttachment>& GetAttachedColliders() { return m_AttachedColliders; }

private:
    void CheckTorn();

    float m_Friction;
    float m_Density;
    float m_Pressure;
    float m_CollisionResponse;
    // 0 means the cloth can't tear; positive values reach the kit with 1 added.
    float m_TearFactor;
    float m_AttachmentTearFactor;
    float m_AttachmentResponse;
    std::vector<ClothAttachment> m_AttachedColliders;
    // The mesh of the latest Create, whether or not it produced a cloth. A difference from m_Mesh
    // tells OnLoaded to rebuild.
    PPtr<Mesh> m_BuiltMesh;
    // Set once tearing is seen and cleared by Create, never by the setters directly.
    bool m_Torn;
};

// 0 gives none; otherwise the instance-id map, else the persistent manager.
Collider* InstanceIDToCollider(int instanceID);
