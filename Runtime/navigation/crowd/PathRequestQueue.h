#pragma once
// The agents' path searches, run a few expansions per crowd update on one shared query object.
// Each result is handed out once; one not taken within two updates after it finished is dropped.
#include "Runtime/navigation/core/NavMeshQuery.h"
#include "Runtime/navigation/crowd/SearchTreeSnapshot.h"

// Debug snapshots live on the navigation heap; null when allocation fails.
SearchTreeSnapshot* createSearchTreeSnapshot();
void destroySearchTreeSnapshot(SearchTreeSnapshot* snapshot);

class dtPathRequestQueue
{
public:
    static const int MaxSlots = 8;
    static const int KeepAlive = 2;

    dtPathRequestQueue() = default;
    ~dtPathRequestQueue() { release(); }
    dtPathRequestQueue(const dtPathRequestQueue&) = delete;
    dtPathRequestQueue& operator=(const dtPathRequestQueue&) = delete;

    bool init(int maxPath, int maxNodes, const dtNavMesh* mesh);
    void release();

    // 0 when every slot is busy.
    uint32_t queuePathRequest(dtPolygonRef startRef, dtPolygonRef endRef, const float* startPos,
                              const float* endPos, const dtQueryFilter* filter, bool debug = false);
    void updatePathRequests(int budget);
    dtResult pathRequestStatus(uint32_t handle) const;
    // With a snapshot holder, a debug request's snapshot moves into it (null without one); the
    // caller then owns it.
    dtResult takePathResult(uint32_t handle, dtPolygonRef* path, int* count, uint32_t* stamp, int maximum,
                            SearchTreeSnapshot** snapshot = nullptr);
    void invalidateRequestStamp(uint32_t handle);

    dtNavMeshQuery* query() const { return m_Query; }

private:
    struct Slot
    {
        uint32_t handle = 0;
        float startPos[3] = {0.0F, 0.0F, 0.0F};
        float endPos[3] = {0.0F, 0.0F, 0.0F};
        dtPolygonRef startRef = 0;
        dtPolygonRef endRef = 0;
        dtPolygonRef* path = nullptr;
        int count = 0;
        dtResult status = 0;
        int keepAlive = 0;
        uint32_t stamp = 0;
        dtQueryFilter filter;
        bool debug = false;
        SearchTreeSnapshot* snapshot = nullptr;
    };
    Slot* findSlot(uint32_t handle);
    const Slot* findSlot(uint32_t handle) const;

    Slot m_Slots[MaxSlots];
    uint32_t m_NextHandle = 1;
    int m_MaxPath = 0;
    int m_Head = 0;
    dtNavMeshQuery* m_Query = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
};
