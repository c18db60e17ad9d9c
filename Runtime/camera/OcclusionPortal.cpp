#include "Runtime/camera/OcclusionPortal.h"

#include "Runtime/camera/RendererScene.h"
#include "Runtime/objects/GameObject.h"

namespace
{
OcclusionPortal* FindPortal(int instanceID)
{
    return DynamicObjectCast<OcclusionPortal>(Object::IDToPointer(instanceID));
}

bool PortalIsOpen(int instanceID, bool& open)
{
    OcclusionPortal* portal = FindPortal(instanceID);
    if (portal == nullptr)
        return false;
    open = portal->IsPortalOpen();
    return true;
}

void SetPortalIndexOf(int instanceID, int index)
{
    if (OcclusionPortal* portal = FindPortal(instanceID))
        portal->SetPortalIndex(index);
}

const OcclusionPortalHooks kPortalHooks = {&PortalIsOpen, &SetPortalIndexOf};
} // namespace

OcclusionPortal::OcclusionPortal(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Open(true), m_Center(0.0F, 0.0F, 0.0F), m_Size(1.0F, 1.0F, 1.0F),
      m_PortalIndex(-1)
{
}

OcclusionPortal::~OcclusionPortal() {}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

void InstallOcclusionPortalHooks()
{
    SetOcclusionPortalHooks(&kPortalHooks);
}

bool OcclusionPortal::IsPortalOpen()
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_Open;
}

void OcclusionPortal::UpdateGate(bool open)
{
    if (m_PortalIndex == -1)
        return;
    if (RendererScene* scene = GetRendererScene())
        scene->SetPortalOpen(m_PortalIndex, open);
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    UpdateGate(IsPortalOpen());
}

void OcclusionPortal::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateGate(IsPortalOpen());
}

void OcclusionPortal::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // A portal that is switched off no longer hides anything.
    UpdateGate(true);
}

OcclusionArea::OcclusionArea(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Size(1.0F, 1.0F, 1.0F), m_Center(0.0F, 0.0F, 0.0F),
      m_IsViewVolume(true)
{
}

OcclusionArea::~OcclusionArea() {}

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0F, 1.0F, 1.0F);
    m_Center = Vector3f(0.0F, 0.0F, 0.0F);
    m_IsViewVolume = true;
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
