/*
 * Turns serialized tile data into a live navigation mesh with a query and, where needed, a height
 * query. Reading clears m_Created, so the next OnLoaded builds through Create, unless the settings
 * already did. The result reaches the manager from here only when the settings name this asset.
 * Cleanup undoes it all, and serves the destructor, a rebuild and the failure paths alike.
 */
#include "Runtime/navigation/NavMeshAsset.h"

#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/core/NavMeshTileData.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
const int kFlowStyle = 0x200000;
} // namespace

template <class TransferFunction> void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kFlowStyle);
    transfer.Transfer(terrainData, "terrainData");
}

NavMesh::NavMesh(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

NavMesh::~NavMesh()
{
    Cleanup();
}

template <class TransferFunction> void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsReading())
        m_Created = false;
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
IMPLEMENT_OBJECT_SERIALIZE(NavMesh)

void NavMesh::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Loaded with its scene, the settings may have woken first and built it already.
    if (m_Created)
        return;
    Create();
    const NavMeshSettings* settings = GetNavMeshSettings();
    NavMeshManager* manager = GetNavMeshManager();
    if (settings != nullptr && manager != nullptr && settings->GetNavMesh() == this)
        manager->LoadNavMesh(m_Mesh, m_HeightQuery);
}

void NavMesh::Cleanup()
{
    // The manager must let go of the mesh while it still exists, so this comes before any
    // destruction.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnloadIfCurrent(m_Mesh);
    destroyNavMesh(m_Mesh);
    m_Mesh = nullptr;
    destroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    if (m_HeightQuery != nullptr)
    {
        // Built by placement new in dtAlloc memory, so it needs an explicit destructor call and
        // dtFree; delete would not match.
        m_HeightQuery->~HeightMeshQuery();
        dtFree(m_HeightQuery);
        m_HeightQuery = nullptr;
    }
    m_HeightEntries.clear();
}

void NavMesh::Create()
{
    Cleanup();
    // Set before any early return, so empty or failed data also counts as built and OnLoaded does
    // not retry it until the next read.
    m_Created = true;
    if (m_MeshData.empty())
        return;
    m_Mesh = createNavMesh();
    if (m_Mesh == nullptr || dtStatusFailed(initFromTileSet(m_Mesh, m_MeshData.data(), m_MeshData.size())))
    {
        LogMessage("Creating NavMesh failed", 0, "", __LINE__, 1, GetInstanceID());
        Cleanup();
        return;
    }
    // A tile set without tiles ends as no mesh at all, but without an error.
    if (m_Mesh->m_TileCount == 0)
    {
        Cleanup();
        return;
    }
    m_Query = createNavMeshQuery(m_Mesh, 2048);
    if (m_Query == nullptr)
    {
        LogMessage("Creating NavMesh failed", 0, "", __LINE__, 1, GetInstanceID());
        Cleanup();
        return;
    }
    const dtTileHeader* header = m_Mesh->getTileByIndex(0)->header;
    if (header == nullptr)
    {
        m_QueryExtents = Vector3f(1.0F, 1.0F, 1.0F);
        return;
    }
    m_QueryExtents = Vector3f(header->walkableRadius, header->walkableHeight, header->walkableRadius);
    // Heights are needed if either the first tile's flag is set or there are heightmaps; otherwise
    // the query works without them.
    if ((header->flags & TileFlagDetailFromPolygon) == 0 && m_Heightmaps.empty())
        return;
    void* memory = dtAlloc(sizeof(HeightMeshQuery));
    m_HeightQuery = memory != nullptr ? new (memory) HeightMeshQuery() : nullptr;
    if (m_HeightQuery == nullptr)
        return;
    for (const HeightmapData& entry : m_Heightmaps)
        m_HeightEntries.push_back(
            {{entry.position.x, entry.position.y, entry.position.z}, entry.terrainData.GetInstanceID()});
    // The entries go in by address, so the list is filled first: a later push_back could move it.
    // The climb gets 5% slack, so 0.4 becomes 0.42.
    m_HeightQuery->setHeightData(m_HeightEntries.data(), int(m_HeightEntries.size()),
                                 header->walkableClimb * 1.05F);
    m_Query->setHeightQuery(m_HeightQuery);
}
