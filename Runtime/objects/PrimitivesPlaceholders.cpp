#include "Runtime/objects/PrimitivesPlaceholders.h"

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// Only the pointer is kept, so the installed structure must stay alive for as long as it is set
// here.
const RendererComponentHooks* s_RendererComponentHooks = nullptr;
}

void SetRendererComponentHooks(const RendererComponentHooks* hooks)
{
    s_RendererComponentHooks = hooks;
}

const RendererComponentHooks* GetRendererComponentHooks()
{
    return s_RendererComponentHooks;
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
}
IMPLEMENT_OBJECT_SERIALIZE(Collider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5F;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    // These values repeat the member initialisers in the class; change both together, or a reset
    // capsule will differ from a new one.
    m_Radius = 0.5F;
    m_Height = 1.0F;
    m_Direction = 1;
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

void MeshCollider::Reset()
{
    Super::Reset();
    Velto::GameObject* gameObject = GetGameObject();
    Velto::Component* filter =
        gameObject != nullptr ? gameObject->FindComponentOfClass(kClassIDMeshFilter) : nullptr;
    // With no game object, no mesh filter or no hooks the id is 0, so a reset clears an earlier
    // mesh instead of keeping it. The id is copied once: a later change of the filter's mesh does
    // not reach the collider.
    const int meshID = filter != nullptr && s_RendererComponentHooks != nullptr
                           ? s_RendererComponentHooks->getSharedMesh(*filter)
                           : 0;
    m_Mesh = PPtr<Mesh>::FromInstanceID(meshID);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
