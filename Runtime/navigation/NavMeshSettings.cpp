/*
 * Ties the navigation manager to the scene's mesh asset: class initialisation creates the manager,
 * loading passes it the asset's mesh and height query, and destruction unloads them. The off-mesh
 * setters change the asset's live mesh in place.
 */
#include "Runtime/navigation/NavMeshSettings.h"

#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/core/OffMeshLinks.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"

NavMeshSettings::NavMeshSettings(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

NavMeshSettings::~NavMeshSettings()
{
    // The manager may already be gone if the class clean-up ran first.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadNavMesh();
}

void NavMeshSettings::InitializeClass()
{
    CreateNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    DestroyNavMeshManager();
}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

void NavMeshSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    if (NavMesh* navMesh = m_NavMesh)
    {
        // Has to come before the two getters below, which hand over what it may have just built.
        navMesh->CreateIfNeeded();
        manager->LoadNavMesh(navMesh->GetTiledMesh(), navMesh->GetHeightMeshQuery());
        return;
    }
    manager->UnloadNavMesh();
    manager->LoadNavMesh(nullptr, nullptr);
}

dtNavMesh* NavMeshSettings::GetTiledMesh() const
{
    NavMesh* navMesh = m_NavMesh;
    return navMesh != nullptr ? navMesh->GetTiledMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshConnectionUserID(dtPolygonRef ref, int instanceID)
{
    dtNavMesh* mesh = GetTiledMesh();
    // Instance IDs are signed; the cast keeps their bits, so -2 is stored as 4294967294. Only a
    // plain StatusSuccess counts here.
    return mesh != nullptr && setOffMeshLinkUserId(mesh, ref, uint32_t(instanceID)) == StatusSuccess;
}

bool NavMeshSettings::SetOffMeshConnectionCostModifier(dtPolygonRef ref, float cost)
{
    dtNavMesh* mesh = GetTiledMesh();
    return mesh != nullptr && dtStatusSucceed(setOffMeshLinkCostOverride(mesh, ref, cost));
}

bool NavMeshSettings::SetOffMeshConnectionActivated(dtPolygonRef ref, bool activated)
{
    dtNavMesh* mesh = GetTiledMesh();
    return mesh != nullptr && dtStatusSucceed(setOffMeshLinkActive(mesh, ref, activated ? 1 : 0));
}

// Null when the slot is empty or holds an object of another class, so callers must test the
// result.
NavMeshSettings* GetNavMeshSettings()
{
    return DynamicObjectCast<NavMeshSettings>(GetGameManagerIfExists(kNavMeshSettingsSlot));
}
