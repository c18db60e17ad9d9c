#pragma once
// The wall segments nearest to an agent, gathered from the polygons around it and kept until the
// agent has moved far enough from where they were gathered.
#include "Runtime/navigation/core/NavMeshQuery.h"

struct dtWallSegment
{
    float segment[6]; // start x, y, z, end x, y, z
    float distanceSq; // 2D, from the centre
};

class dtLocalWalls
{
public:
    static const int MaxWalls = 8;

    dtLocalWalls() { clearWalls(); }

    void clearWalls();
    void rebuildWalls(dtPolygonRef ref, const float* position, float range, dtNavMeshQuery* query,
                      const dtQueryFilter* filter);
    void insertWall(float distanceSq, const float* segment);

    const float* centre() const { return m_Centre; }
    int count() const { return m_Count; }
    const float* segment(int i) const { return m_Walls[i].segment; }
    float distanceSq(int i) const { return m_Walls[i].distanceSq; }

private:
    float m_Centre[3];
    dtWallSegment m_Walls[MaxWalls];
    int m_Count = 0;
};
