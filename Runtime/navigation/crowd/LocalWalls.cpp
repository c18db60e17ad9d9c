/*
 * Keeps the wall segments around an agent in a small array sorted by 2D distance, nearest first. A
 * rebuild takes the agent's position as the centre, goes through the polygons gathered within
 * range and hands their blocking edges to insertWall, which lets the farthest go once the array is
 * full.
 */
#include "Runtime/navigation/crowd/LocalWalls.h"

#include <cfloat>
#include <cstring>

#include "Runtime/navigation/core/NavGeometry.h"

void dtLocalWalls::clearWalls()
{
    m_Count = 0;
    // No real position is near FLT_MAX, so a cleared set does not pass for one gathered where the
    // agent stands.
    m_Centre[0] = m_Centre[1] = m_Centre[2] = FLT_MAX;
}

void dtLocalWalls::insertWall(float distanceSq, const float* segment)
{
    int at = m_Count;
    if (m_Count > 0 && distanceSq >= m_Walls[m_Count - 1].distanceSq)
    {
        if (m_Count >= MaxWalls)
            return;
    }
    else
    {
        // Before the first entry at least as far; ties with an inner entry go in front of it.
        for (at = 0; at < m_Count; ++at)
        {
            if (m_Walls[at].distanceSq >= distanceSq)
                break;
        }
        // A full array gives up its last entry: with 8 held and at = 2, five entries move up and
        // the old eighth is overwritten.
        const int moved = (m_Count < MaxWalls ? m_Count : MaxWalls - 1) - at;
        if (moved > 0)
            std::memmove(&m_Walls[at + 1], &m_Walls[at], sizeof(dtWallSegment) * size_t(moved));
    }
    std::memcpy(m_Walls[at].segment, segment, sizeof(float) * 6);
    m_Walls[at].distanceSq = distanceSq;
    if (m_Count < MaxWalls)
        ++m_Count;
}

void dtLocalWalls::rebuildWalls(dtPolygonRef ref, const float* position, float range, dtNavMeshQuery* query,
                                const dtQueryFilter* filter)
{
    if (ref == 0)
    {
        clearWalls();
        return;
    }
    m_Centre[0] = position[0];
    m_Centre[1] = position[1];
    m_Centre[2] = position[2];
    m_Count = 0;

    const int kMaxPolys = 16;
    const int kMaxSegments = 18;
    dtPolygonRef polys[kMaxPolys];
    int polyCount = 0;
    query->gatherLocalPolys(ref, position, range, filter, polys, nullptr, &polyCount, kMaxPolys);
    float segments[kMaxSegments * 6];
    dtPolygonRef segmentRefs[kMaxSegments];
    for (int i = 0; i < polyCount; ++i)
    {
        int segmentCount = 0;
        query->collectPolyEdges(polys[i], filter, segments, segmentRefs, &segmentCount, kMaxSegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            const dtPolygonRef behind = segmentRefs[k];
            // An edge is a wall unless the filter accepts the polygon behind it, so two filters
            // can see different walls at one spot.
            if (behind != 0 && query->passesFilter(behind, filter))
                continue;
            const float* s = &segments[k * 6];
            float t = 0.0F;
            const float d = distancePointSegmentSq2D(position, s, s + 3, t);
            if (d <= range * range)
                insertWall(d, s);
        }
    }
}
