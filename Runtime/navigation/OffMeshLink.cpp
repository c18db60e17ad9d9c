/*
 * Keeps a link's connection in the navigation mesh in step with the component. A nonzero
 * m_DtPolyRef names a connection stored in the mesh, which is reached through the settings; a
 * connection the link adds itself is held in m_ConnectionRef. Rebuilds go through UpdatePositions,
 * either at once or from UpdateMovedPositions when m_NeedsUpdate is set or an end has moved.
 * Registration with the manager is tracked by m_ManagerIndex, where -1 stands for not registered.
 */
#include "Runtime/navigation/OffMeshLink.h"

#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"

namespace
{
// The mesh is looked up anew on each call and can be null, so callers test it before use.
dtNavMesh* LiveMesh()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    return settings != nullptr ? settings->GetTiledMesh() : nullptr;
}

float DistanceSq(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0];
    const float dy = a.y - b[1];
    const float dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

OffMeshLink::OffMeshLink(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

void OffMeshLink::Reset()
{
    Super::Reset();
    // Added from a script it starts enabled, as every behaviour does.
    m_Enabled = 1;
}

OffMeshLink::~OffMeshLink()
{
    RemoveConnection(true);
}

template <class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", 1);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

void OffMeshLink::Register()
{
    // AddConnection calls this every time, so a link that is already registered must not be
    // entered twice.
    if (m_ManagerIndex != -1)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterOffMeshLink(*this);
}

void OffMeshLink::OnLoaded(int loadMode)
{
    // A link with no stored connection, or one that follows its Transforms, is handled as dynamic.
    // The others only hand their owner ID, cost and activation to the stored connection.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        // Marked first: an enabled link on an active object builds its connection in the base
        // class's step, which then must not be rebuilt at the next frame.
        m_NeedsUpdate = 1;
        Register();
        Super::OnLoaded(loadMode);
        return;
    }
    Super::OnLoaded(loadMode);
    RemoveConnection(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    // The cost and activation are written here only if the connection accepted this object's
    // instance ID.
    if (settings != nullptr && settings->SetOffMeshConnectionUserID(m_DtPolyRef, GetInstanceID()))
    {
        settings->SetOffMeshConnectionCostModifier(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshConnectionActivated(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    // A stored connection is merely switched. Going on to UpdatePositions would turn it off and
    // add a dynamic one in its place.
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshConnectionActivated(m_DtPolyRef, m_Activated);
        return;
    }
    UpdatePositions();
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshConnectionActivated(m_DtPolyRef, m_Activated);
    }
    RemoveConnection(true);
}

void OffMeshLink::UpdatePositions()
{
    Velto::GameObject* gameObject = GetGameObject();
    // Returning here leaves m_NeedsUpdate as it was, so a pending rebuild waits until the object
    // is active.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshConnectionActivated(m_DtPolyRef, false);
    // The old connection has to go first, because AddConnection returns an existing reference
    // unchanged. Passing false keeps the link registered meanwhile.
    RemoveConnection(false);
    AddConnection();
    m_NeedsUpdate = 0;
}

dtPolygonRef OffMeshLink::AddConnection()
{
    // Registering comes before the checks, so a link that cannot connect yet is still known to the
    // manager.
    Register();
    if (m_ConnectionRef != 0)
        return m_ConnectionRef;
    Transform* start = m_Start;
    Transform* end = m_End;
    dtNavMesh* mesh = LiveMesh();
    if (!m_Activated || start == nullptr || end == nullptr ||
        m_NavMeshLayer == unsigned(NavMeshLayers::kNotWalkable) || mesh == nullptr)
        return 0;
    const Vector3f a = start->GetPosition();
    const Vector3f b = end->GetPosition();
    const float p0[3] = {a.x, a.y, a.z};
    const float p1[3] = {b.x, b.y, b.z};
    // Only the low eight bits of the layer are passed on, so 257 would arrive as 1.
    m_ConnectionRef = addDynamicOffMeshLink(mesh, p0, p1, uint32_t(GetInstanceID()), m_BiDirectional ? 1 : 0,
                                            int(m_NavMeshLayer & 0xff));
    if (m_ConnectionRef != 0)
        setOffMeshLinkCostOverride(mesh, m_ConnectionRef, m_CostOverride);
    return m_ConnectionRef;
}

void OffMeshLink::RemoveConnection(bool unregister)
{
    if (unregister && m_ManagerIndex != -1)
    {
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterOffMeshLink(*this);
    }
    if (m_ConnectionRef != 0)
    {
        if (dtNavMesh* mesh = LiveMesh())
            removeDynamicOffMeshLink(mesh, m_ConnectionRef);
    }
    // Cleared even when there was no mesh to remove the connection from, since the reference means
    // nothing without that mesh.
    m_ConnectionRef = 0;
}

void OffMeshLink::DropConnection(bool rebuild)
{
    // Unlike RemoveConnection, this makes no call into the mesh: a reference into the old data
    // must not be applied to the new.
    m_ConnectionRef = 0;
    if (rebuild)
        m_NeedsUpdate = 1;
}

bool OffMeshLink::EndPointsMoved() const
{
    Transform* start = m_Start;
    Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    // A missing connection counts as moved, so an auto-updating link keeps trying until one can be
    // made.
    if (m_ConnectionRef == 0)
        return true;
    dtNavMesh* mesh = LiveMesh();
    if (mesh == nullptr)
        return false;
    const dtDynamicOffMeshLink* link = getDynamicOffMeshLink(mesh, m_ConnectionRef);
    if (link == nullptr)
        return true;
    // The tolerance is the link's own radius, compared squared to avoid a root. With a radius of
    // 0.5, an end shifted by 0.5 gives 0.25 >= 0.25 and counts as moved.
    const float r2 = link->radius * link->radius;
    return DistanceSq(start->GetPosition(), link->startPos) >= r2 ||
           DistanceSq(end->GetPosition(), link->endPos) >= r2;
}

void OffMeshLink::UpdateMovedPositions()
{
    // A pending request is carried out whether or not auto-update is on; movement is tested only
    // when nothing is pending.
    if (m_NeedsUpdate == 0)
    {
        if (!m_AutoUpdatePositions)
            return;
        m_NeedsUpdate = EndPointsMoved() ? 1 : 0;
        if (m_NeedsUpdate == 0)
            return;
    }
    UpdatePositions();
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    // Stored before the work below, because AddConnection reads it and refuses an inactive link.
    m_Activated = activated;
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshConnectionActivated(m_DtPolyRef, activated);
        return;
    }
    if (activated && m_ConnectionRef == 0)
        AddConnection();
    else if (!activated && m_ConnectionRef != 0)
        RemoveConnection(true);
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshConnectionCostModifier(GetConnectionRef(), cost);
    // Kept for later as well: AddConnection applies it again to each new connection.
    m_CostOverride = cost;
}

void OffMeshLink::SetNavMeshLayer(unsigned layer)
{
    if (layer == m_NavMeshLayer)
        return;
    m_NavMeshLayer = layer;
    // The layer is handed over when a connection is added, so changing it takes a rebuild.
    UpdatePositions();
}

void OffMeshLink::SetStartTransform(Transform* start)
{
    // Nothing is rebuilt here. The connection keeps its old start until the next UpdatePositions.
    m_Start = start;
}

void OffMeshLink::SetEndTransform(Transform* end)
{
    m_End = end;
}

Transform* OffMeshLink::GetStartTransform() const
{
    return m_Start;
}

Transform* OffMeshLink::GetEndTransform() const
{
    return m_End;
}

bool OffMeshLink::GetOccupied() const
{
    NavMeshManager* manager = GetNavMeshManager();
    const dtCrowdSimulation* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    return crowd != nullptr && crowd->isLinkOccupied(GetConnectionRef());
}
