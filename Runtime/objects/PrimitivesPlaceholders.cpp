#include "Runtime/objects/PrimitivesPlaceholders.h"

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/SerializeMacros.h"

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void Renderer::SetMaterialSlot(const PPtr<Object>& material, int index)
{
    if (index < 0)
        return;
    if (m_Materials.size() <= size_t(index))
        m_Materials.resize(size_t(index) + 1);
    m_Materials[size_t(index)] = material;
}

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

namespace standin
{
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
    MeshFilter* filter =
        gameObject != nullptr
            ? DynamicObjectCast<MeshFilter>(gameObject->FindComponentOfClass(kClassIDMeshFilter))
            : nullptr;
    m_Mesh = PPtr<Mesh>::FromInstanceID(filter != nullptr ? filter->GetSharedMeshInstanceID() : 0);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
} // namespace standin

namespace
{
void SetStandInCapsuleHeight(Object& capsule, float height)
{
    if (standin::CapsuleCollider* collider = DynamicObjectCast<standin::CapsuleCollider>(&capsule))
        collider->SetHeight(height);
}
SetPrimitiveCapsuleHeightFunction s_SetCapsuleHeight = &SetStandInCapsuleHeight;
} // namespace

void SetPrimitiveCapsuleHeightHook(SetPrimitiveCapsuleHeightFunction function)
{
    s_SetCapsuleHeight = function != nullptr ? function : &SetStandInCapsuleHeight;
}

void SetPrimitiveCapsuleHeight(Object& capsule, float height)
{
    s_SetCapsuleHeight(capsule, height);
}
