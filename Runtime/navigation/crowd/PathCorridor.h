#pragma once
// The path an agent follows: its position, its target and the polygons between them. Small moves
// of either end are absorbed by splicing the polygons a surface slide visited into the path, so
// the path stays valid without a new search.
#include "Runtime/navigation/core/NavMeshQuery.h"

enum : uint8_t
{
    CorridorValid = 1,
    CorridorPartial = 2,
};

// Splices on a path of n polygons with capacity m; visited[0] is where the slide started.
// Each returns the new count.
int spliceStartMoved(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v);
int spliceEndMoved(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v);
int spliceStartShortcut(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v);

class dtAgentCorridor
{
public:
    dtAgentCorridor() = default;
    ~dtAgentCorridor() { release(); }
    dtAgentCorridor(const dtAgentCorridor&) = delete;
    dtAgentCorridor& operator=(const dtAgentCorridor&) = delete;
    // Takes over the other's path; the crowd moves its agents when it grows.
    dtAgentCorridor(dtAgentCorridor&& other) noexcept;
    dtAgentCorridor& operator=(dtAgentCorridor&&) = delete;

    bool corridorInit(const dtNavMesh* mesh, int capacity = 256);
    void release();

    void resetTo(dtPolygonRef ref, const float* point);
    void snapToTarget();
    void assignPath(const float* target, const dtPolygonRef* path, int count, bool partial,
                    const dtNavMeshQuery* query);

    dtResult collectCorners(float* points, uint8_t* flags, dtPolygonRef* refs, int* count, int maximum,
                            const dtNavMeshQuery* query) const;
    void shortcutVisible(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool shortcutTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool enterOffMeshLink(dtPolygonRef ref, float* start, float* end, const dtNavMeshQuery* query);
    void advancePosition(const float* p, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void retarget(const float* p, dtNavMeshQuery* query, const dtQueryFilter* filter);

    void setCorridorValid(bool on) { setFlag(CorridorValid, on); }
    void setCorridorPartial(bool on) { setFlag(CorridorPartial, on); }
    void markStale(bool stale);
    bool isStale() const;
    void setStamp(uint32_t stamp) { m_Stamp = stamp; }
    // The mesh whose change stamp the path is checked against.
    void setMesh(const dtNavMesh* mesh) { m_Mesh = mesh; }
    void setPosition(const float* p)
    {
        m_Position[0] = p[0];
        m_Position[1] = p[1];
        m_Position[2] = p[2];
    }

    const float* position() const { return m_Position; }
    const float* target() const { return m_Target; }
    const dtPolygonRef* path() const { return m_Path; }
    int pathCount() const { return m_Count; }
    int capacity() const { return m_Capacity; }
    uint8_t flags() const { return m_Flags; }
    uint32_t stamp() const { return m_Stamp; }
    dtPolygonRef firstPoly() const { return m_Count > 0 ? m_Path[0] : 0; }
    dtPolygonRef lastPoly() const { return m_Count > 0 ? m_Path[m_Count - 1] : 0; }

private:
    void setFlag(uint8_t bit, bool on) { m_Flags = uint8_t(on ? (m_Flags | bit) : (m_Flags & ~bit)); }
    uint32_t meshStamp() const { return m_Mesh != nullptr ? m_Mesh->m_ChangeStamp : 0; }

    float m_Position[3] = {0.0F, 0.0F, 0.0F};
    float m_Target[3] = {0.0F, 0.0F, 0.0F};
    const dtNavMesh* m_Mesh = nullptr;
    dtPolygonRef* m_Path = nullptr;
    int m_Count = 0;
    int m_Capacity = 0;
    uint8_t m_Flags = 0;
    uint32_t m_Stamp = 0;
};
