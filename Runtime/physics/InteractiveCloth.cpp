/*
 * Builds a kit cloth from a mesh and the stored settings, then keeps the two in step. The numeric
 * setters correct and store their value first, so it is kept even without a kit cloth, and then
 * either write it to the live cloth or rebuild through Create. A load goes through the same
 * setters. Tearing is noticed by a growing vertex count, and once noticed it holds pressure off
 * until a later Create clears the mark.
 */
#include "Runtime/physics/InteractiveCloth.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"

namespace
{
// The logged line number is this helper's own, so the instance ID is what leads back to the cloth
// that was set.
void LogValueError(const char* message, int instanceID)
{
    LogMessage(message, 0, "", __LINE__, 1, instanceID);
}

// At least 0, with the message of the cloth setters.
float NotNegative(float value, int instanceID)
{
    if (value < 0.0F)
    {
        LogValueError("value must be greater than or equal to 0", instanceID);
        return 0.0F;
    }
    return value;
}

// Clamps to [0, 1] with an error when it has to: 1.5 gives 1 and -0.2 gives 0.
float UnitRange(float value, int instanceID)
{
    if (value < 0.0F)
    {
        LogValueError("value must be greater than or equal to 0", instanceID);
        return 0.0F;
    }
    if (value > 1.0F)
    {
        LogValueError("value must be smaller than or equal to 1", instanceID);
        return 1.0F;
    }
    return value;
}
} // namespace

Collider* InstanceIDToCollider(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return PPtr<Collider>::FromInstanceID(instanceID);
}

template <class TransferFunction> void ClothAttachment::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Collider, "m_Collider");
    transfer.Transfer(m_TwoWayInteraction, "m_TwoWayInteraction");
    transfer.Transfer(m_Tearable, "m_Tearable");
}

InteractiveCloth::InteractiveCloth(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Friction(0.5F), m_Density(1.0F), m_Pressure(0.0F),
      m_CollisionResponse(0.0F), m_TearFactor(0.0F), m_AttachmentTearFactor(0.5F), m_AttachmentResponse(0.2F),
      m_Torn(false)
{
}

InteractiveCloth::~InteractiveCloth()
{
    Release();
}

// Restores the constructor's tuning values. The mesh, the attachments and m_Torn are left alone
// here, and nothing is pushed to the kit by this override.
void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5F;
    m_Density = 1.0F;
    m_Pressure = 0.0F;
    m_CollisionResponse = 0.0F;
    m_TearFactor = 0.0F;
    m_AttachmentTearFactor = 0.5F;
    m_AttachmentResponse = 0.2F;
}

// A load can overwrite the fields while a kit cloth is alive. Passing each field to its own setter
// clamps it, pushes it to the kit and reports a change to MarkDirty only when clamping altered it.
void InteractiveCloth::OnLoaded(int loadMode)
{
    if (m_Cloth != nullptr)
    {
        // Runs before the setters so that they work on the cloth of the new mesh. Create can end
        // without a cloth, which the setters check for themselves.
        if (m_Mesh != m_BuiltMesh)
            Create();
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::OnLoaded(loadMode);
}

void InteractiveCloth::Create()
{
    Release();
    // Recorded before the early exits, so a mesh that could not be built still counts as tried and
    // SetSharedMesh does not build it again.
    m_BuiltMesh = m_Mesh;
    if (GetMesh() == nullptr || GetPhysicsScene() == nullptr)
        return;
    // A new cloth starts whole, which lets SetPressure switch pressure on again.
    m_Torn = false;
    if (!SetupMeshData(true, false, m_TearFactor > 0.0F ? 2 : 1))
        return;
    NxClothDesc desc;
    FillClothDesc(desc, true);
    if (desc.clothMesh == nullptr)
        return;
    desc.density = m_Density;
    desc.pressure = m_Pressure;
    desc.friction = m_Friction;
    // The kit's factor is the stored one plus 1: a stored 0.5 is passed as 1.5. A stored 0 means
    // not tearable, so the descriptor keeps its default and the flag below is cleared.
    if (m_TearFactor > 0.0F)
        desc.tearFactor = m_TearFactor + 1.0F;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0F;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // Clears as well as sets, so a bit already present in the descriptor can't outlive a setting
    // of 0.
    const auto flag = [&](uint32_t bit, bool on)
    { desc.flags = on ? (desc.flags | bit) : (desc.flags & ~bit); };
    flag(NX_CLF_PRESSURE, m_Pressure > 0.0F);
    flag(NX_CLF_COLLISION_TWOWAY, m_CollisionResponse > 0.0F);
    flag(NX_CLF_TEARABLE, m_TearFactor > 0.0F);
    m_ClothScene = GetPhysicsScene();
    m_Cloth = m_ClothScene->createCloth(desc);
    if (m_Cloth == nullptr)
    {
        // No cloth took over the cloth mesh, so it has to be released here or it would leak.
        GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
        m_ClothScene = nullptr;
        return;
    }
    AddPendingData();
    // Pins need the live cloth, so they come last. References that resolve to no collider are
    // skipped. A pin made only by a direct AttachToCollider call is not in this list and is not
    // restored by a rebuild.
    for (const ClothAttachment& attachment : m_AttachedColliders)
        if (Collider* collider = InstanceIDToCollider(attachment.m_Collider.GetInstanceID()))
            AttachToCollider(collider, attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

// Tearing splits vertices, so a count above the prepared one, say 101 against 100, means the cloth
// has torn. Only the kit flag is cleared; m_Pressure keeps its value for the next build.
void InteractiveCloth::CheckTorn()
{
    if (m_Cloth == nullptr || m_NumVertices <= m_NumVerticesPrepared)
        return;
    m_Torn = true;
    SetClothFlag(NX_CLF_PRESSURE, false);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    if (m_Cloth != nullptr)
    {
        CheckTorn();
        // The kit wrote new positions in the last step.
        AddPendingData();
    }
}

void InteractiveCloth::UpdateRenderMesh()
{
    CheckTorn();
    Super::UpdateRenderMesh();
}

// While paused, the kit cloth is held static and takes no part in collisions. ResumeSimulation
// clears both flags together.
void InteractiveCloth::PauseSimulation()
{
    Super::PauseSimulation();
    SetClothFlag(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, true);
}

void InteractiveCloth::ResumeSimulation()
{
    Super::ResumeSimulation();
    SetClothFlag(NX_CLF_STATIC | NX_CLF_DISABLE_COLLISION, false);
}

void InteractiveCloth::SetSharedMesh(Mesh* mesh)
{
    // Both comparisons are needed: a load may have put this mesh in m_Mesh while the kit cloth
    // still comes from the previous one, and then a build is due.
    if (PPtr<Mesh>(mesh) == m_BuiltMesh && PPtr<Mesh>(mesh) == m_Mesh)
        return;
    m_Mesh = mesh;
    Create();
}

void InteractiveCloth::SetFriction(float value)
{
    value = UnitRange(value, GetInstanceID());
    MarkDirty(value != m_Friction);
    m_Friction = value;
    if (m_Cloth != nullptr)
        m_Cloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    if (value <= 0.0F)
    {
        LogValueError("value must be greater than 0", GetInstanceID());
        value = 0.0F;
    }
    MarkDirty(value != m_Density);
    m_Density = value;
    // A new density is applied by rebuilding. Comparing with the kit cloth's own value spares the
    // rebuild when OnLoaded passes an unchanged one.
    if (m_Cloth != nullptr && m_Cloth->getDensity() != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = NotNegative(value, GetInstanceID());
    MarkDirty(value != m_Pressure);
    m_Pressure = value;
    if (m_Cloth == nullptr)
        return;
    // On a torn cloth the value is stored but pressure stays off; it takes effect with the next
    // build.
    if (value > 0.0F && !m_Torn)
    {
        m_Cloth->setPressure(value);
        SetClothFlag(NX_CLF_PRESSURE, true);
    }
    else
        SetClothFlag(NX_CLF_PRESSURE, false);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = NotNegative(value, GetInstanceID());
    MarkDirty(value != m_CollisionResponse);
    m_CollisionResponse = value;
    if (m_Cloth == nullptr)
        return;
    // At 0 the coefficient is not sent, since clearing the flag already stops the two-way effect.
    if (value > 0.0F)
        m_Cloth->setCollisionResponseCoefficient(value);
    SetClothFlag(NX_CLF_COLLISION_TWOWAY, value > 0.0F);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = NotNegative(value, GetInstanceID());
    MarkDirty(value != m_TearFactor);
    m_TearFactor = value;
    if (m_Cloth == nullptr)
        return;
    // Crossing 0 in either direction rebuilds, because Create prepares the mesh data differently
    // for a tearable cloth. Going from 0 to 0.3 rebuilds, while 0.3 to 0.5 just sends 1.5 to the
    // live cloth.
    if (((m_Cloth->getFlags() & NX_CLF_TEARABLE) != 0) != (value > 0.0F))
        Create();
    else if (value > 0.0F)
        m_Cloth->setTearFactor(value + 1.0F);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = NotNegative(value, GetInstanceID());
    MarkDirty(value != m_AttachmentTearFactor);
    m_AttachmentTearFactor = value;
    if (m_Cloth != nullptr && value > 0.0F)
        m_Cloth->setAttachmentTearFactor(value + 1.0F);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = UnitRange(value, GetInstanceID());
    MarkDirty(value != m_AttachmentResponse);
    m_AttachmentResponse = value;
    if (m_Cloth != nullptr)
        m_Cloth->setAttachmentResponseCoefficient(value);
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius,
                                          int mode)
{
    if (m_Cloth == nullptr)
        return;
    // A sleeping cloth is woken so that the push shows; a paused one is left as it is. Note that
    // the kit call takes the position before the force.
    if (!m_Paused)
        m_Cloth->wakeUp(0.4F);
    m_Cloth->addDirectedForceAtPos(ToNxVec(position), ToNxVec(force), radius, mode);
}

// Returns false when there is no collider, no kit shape or no kit cloth, and then changes nothing.
bool InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWayInteraction)
{
    if (collider == nullptr)
        return false;
    NxShape* shape = collider->GetShape();
    if (shape == nullptr || m_Cloth == nullptr)
        return false;
    m_Cloth->attachToShape(shape, (twoWayInteraction ? NX_CLOTH_ATTACHMENT_TWOWAY : 0) |
                                      (tearable ? NX_CLOTH_ATTACHMENT_TEARABLE : 0));
    m_Dirty = true;
    return true;
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_Cloth == nullptr)
        return;
    Velto::GameObject* gameObject = collider->GetGameObject();
    // Colliders on inactive objects are passed over, so no detach reaches the kit for them.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    m_Cloth->detachFromShape(collider->GetKitShape());
    m_Dirty = true;
}

// m_BuiltMesh and m_Torn describe the current kit cloth and are not stored. Reading fills the
// fields directly; OnLoaded then brings a live cloth in line.
template <class TransferFunction> void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Friction, "m_Friction");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_Pressure, "m_Pressure");
    transfer.Transfer(m_CollisionResponse, "m_CollisionResponse");
    transfer.Transfer(m_AttachmentTearFactor, "m_AttachmentTearFactor");
    transfer.Transfer(m_AttachmentResponse, "m_AttachmentResponse");
    transfer.Transfer(m_TearFactor, "m_TearFactor");
    transfer.Transfer(m_AttachedColliders, "m_AttachedColliders");
}
IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)
