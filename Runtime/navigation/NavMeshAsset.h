#pragma once
// NavMesh: the asset holding a scene's baked navigation data, the stored tile set and the
// terrains that refine heights on it. Loading it builds the live mesh, a query object over it
// and, when needed, a height query.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/navigation/core/HeightMeshQuery.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/PPtr.h"

struct HeightmapData // 16 bytes
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMesh(int memLabel, int creationMode);
    ~NavMesh() override;

    void OnLoaded(int loadMode) override;

    // Rebuilds the live mesh from the stored bytes; a set that does not load logs "Creating
    // NavMesh failed" and leaves the asset without one.
    void Create();
    // Builds once per loaded data: the scene's settings and the asset's own load both ask.
    void CreateIfNeeded()
    {
        if (!m_Created)
            Create();
    }
    void Cleanup();

    void SetMeshData(const uint8_t* data, size_t size)
    {
        m_MeshData.assign(data, data + size);
        m_Created = false;
    }
    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    dtNavMesh* GetTiledMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }

private:
    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;

    Vector3f m_QueryExtents = Vector3f(0.0F, 0.0F, 0.0F);
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    // The height query's terrain list, taken from m_Heightmaps when the mesh was built.
    std::vector<NavMeshHeightmapEntry> m_HeightEntries;
    // Create has run on the data as it stands.
    bool m_Created = false;
};
