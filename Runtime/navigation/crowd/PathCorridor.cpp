/*
 * Maintains an agent's path as a list of polygons from the one under its position to the one under
 * its target. Small moves of either end slide along the mesh surface, and the polygons crossed are
 * spliced into the list, so no new path search is needed. Visibility and topology shortcuts
 * replace the front of the list in the same way. Steering reads the corners derived from the list,
 * and a stamp taken from the mesh tells when the path may be out of date.
 */
#include "Runtime/navigation/crowd/PathCorridor.h"

#include <algorithm>
#include <cstring>

namespace
{
void copy3(float* dst, const float* src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

float dist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

// The largest path index whose polygon was visited, and the first visited index of it.
bool lastCommon(const dtPolygonRef* path, int n, const dtPolygonRef* visited, int v, int* pi, int* vi)
{
    for (int i = n - 1; i >= 0; --i)
    {
        for (int j = 0; j < v; ++j)
        {
            if (path[i] == visited[j])
            {
                *pi = i;
                *vi = j;
                return true;
            }
        }
    }
    return false;
}
} // namespace

// Repairs the front after the start has moved. The visited list runs from the old start to the new
// one, so it is written in reverse: path A B C D with visited A B X shares B and becomes X B C D.
// Without a shared polygon the path stays as it was.
int spliceStartMoved(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v)
{
    int i = -1;
    int j = -1;
    if (!lastCommon(path, n, visited, v, &i, &j))
        return n;
    const int req = std::min(v - j, m);
    const int orig = std::min(i + 1, n);
    int size = std::max(0, n - orig);
    // When the array is too small the far end of the path is cut, never the part under the agent.
    size = std::min(size, m - req);
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(dtPolygonRef) * size_t(size));
    for (int k = 0; k < req; ++k)
        path[k] = visited[v - 1 - k];
    return req + size;
}

// Repairs the back after the target has moved. The first path polygon that was visited becomes the
// joint, so stepping back shortens the path: A B C D with visited D C Y becomes A B C Y.
int spliceEndMoved(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v)
{
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < v; ++j)
        {
            if (path[i] != visited[j])
                continue;
            const int count = std::max(0, std::min(v - j - 1, m - i - 1));
            for (int k = 0; k < count; ++k)
                path[i + 1 + k] = visited[j + 1 + k];
            return i + 1 + count;
        }
    }
    return n;
}

// Here visited already runs forward from the start, so it is copied in order up to the shared
// polygon: A B C D with visited A X D becomes A X D. If only the first visited polygon is shared
// there is nothing to replace.
int spliceStartShortcut(dtPolygonRef* path, int n, int m, const dtPolygonRef* visited, int v)
{
    int i = -1;
    int j = -1;
    if (!lastCommon(path, n, visited, v, &i, &j) || j <= 0)
        return n;
    j = std::min(j, m);
    const int size = std::min(std::max(0, n - i), m - j);
    if (size > 0)
        std::memmove(path + j, path + i, sizeof(dtPolygonRef) * size_t(size));
    for (int k = 0; k < j; ++k)
        path[k] = visited[k];
    return j + size;
}

dtAgentCorridor::dtAgentCorridor(dtAgentCorridor&& other) noexcept
    : m_Mesh(other.m_Mesh), m_Path(other.m_Path), m_Count(other.m_Count), m_Capacity(other.m_Capacity),
      m_Flags(other.m_Flags), m_Stamp(other.m_Stamp)
{
    copy3(m_Position, other.m_Position);
    copy3(m_Target, other.m_Target);
    // The buffer now belongs to this corridor; clearing the source keeps its release from freeing
    // it.
    other.m_Path = nullptr;
    other.m_Count = 0;
    other.m_Capacity = 0;
}

bool dtAgentCorridor::corridorInit(const dtNavMesh* mesh, int capacity)
{
    release();
    if (capacity <= 0)
        return false;
    m_Path = static_cast<dtPolygonRef*>(dtAlloc(sizeof(dtPolygonRef) * size_t(capacity)));
    if (m_Path == nullptr)
        return false;
    m_Mesh = mesh;
    m_Capacity = capacity;
    m_Count = 0;
    m_Flags = CorridorValid;
    m_Stamp = meshStamp();
    return true;
}

void dtAgentCorridor::release()
{
    if (m_Path != nullptr)
        dtFree(m_Path);
    m_Path = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void dtAgentCorridor::resetTo(dtPolygonRef ref, const float* point)
{
    copy3(m_Position, point);
    copy3(m_Target, point);
    m_Count = 0;
    // Without a buffer the corridor stays empty, and the other methods treat a zero count as
    // nothing to do.
    if (m_Capacity > 0)
    {
        m_Path[0] = ref;
        m_Count = 1;
    }
    m_Flags = CorridorValid;
    m_Stamp = meshStamp();
}

void dtAgentCorridor::snapToTarget()
{
    copy3(m_Position, m_Target);
    if (m_Count > 0)
    {
        // The first polygon must be the one under the position, so after the jump only the last
        // one is kept.
        m_Path[0] = m_Path[m_Count - 1];
        m_Count = 1;
    }
}

// Replaces target and path but not the position, so the path has to begin at the polygon the agent
// stands on. Whatever exceeds the capacity is lost from the target's end, and an empty path leaves
// the corridor without its valid flag.
void dtAgentCorridor::assignPath(const float* target, const dtPolygonRef* path, int count, bool partial,
                                 const dtNavMeshQuery* query)
{
    copy3(m_Target, target);
    count = std::max(0, std::min(count, m_Capacity));
    if (count > 0)
        std::memcpy(m_Path, path, sizeof(dtPolygonRef) * size_t(count));
    m_Count = count;
    m_Flags = 0;
    if (count > 0)
        m_Flags = CorridorValid;
    if (partial)
        m_Flags |= CorridorPartial;
    if (count > 0 && query != nullptr)
    {
        float h = m_Target[1];
        if (dtStatusSucceed(query->polyHeightAt(m_Path[count - 1], m_Target, &h)))
            m_Target[1] = h;
    }
}

dtResult dtAgentCorridor::collectCorners(float* points, uint8_t* flags, dtPolygonRef* refs, int* count,
                                         int maximum, const dtNavMeshQuery* query) const
{
    *count = 0;
    if (m_Count == 0 || maximum <= 0)
        return StatusSuccess;
    int n = 0;
    const dtResult status =
        query->straightenPath(m_Position, m_Target, m_Path, m_Count, points, flags, refs, &n, maximum);
    if (n == 0)
        return StatusSuccess;
    // Corners the agent already stands on are of no use to steer to.
    int skip = 0;
    // Link entries are kept even when the agent stands on them, since their reference is what
    // starts the crossing.
    while (skip < n && (flags[skip] & StraightOffMesh) == 0 &&
           dist2DSqr(&points[skip * 3], m_Position) <= 0.0001F)
        ++skip;
    if (skip > 0)
    {
        n -= skip;
        std::memmove(points, points + skip * 3, sizeof(float) * 3 * size_t(n));
        std::memmove(flags, flags + skip, size_t(n));
        std::memmove(refs, refs + skip, sizeof(dtPolygonRef) * size_t(n));
    }
    for (int i = 0; i < n; ++i)
    {
        if ((flags[i] & StraightOffMesh) != 0)
        {
            // Corners beyond a link can only be reached by crossing it, so the list ends at its
            // entry: corner, link, corner is returned as two.
            n = i + 1;
            break;
        }
    }
    *count = n;
    // Only the partial bit of the straightening status is passed on, so callers have to look at
    // the count.
    return StatusSuccess | (status & StatusPartialResult);
}

void dtAgentCorridor::shortcutVisible(const float* next, const dtNavMeshQuery* query,
                                      const dtQueryFilter* filter)
{
    if (m_Count == 0)
        return;
    const int kMaxRes = 32;
    dtPolygonRef res[kMaxRes];
    int n = 0;
    float t = 0.0F;
    float hit[3];
    float normal[3];
    query->castRayCollect(m_Path[0], m_Position, next, filter, &t, hit, normal, res, &n, kMaxRes);
    // The ray must get practically all the way to the corner and cross at least two polygons; a
    // blocked ray says nothing about a straight way through.
    if (n > 1 && t > 0.99F)
        m_Count = spliceStartShortcut(m_Path, m_Count, m_Capacity, res, n);
}

// Runs a short search from the current start to the path's end and splices in what it finds. The
// search state lives in the query, which therefore must not be in the middle of another search.
// True means that a search completed, not that the path changed.
bool dtAgentCorridor::shortcutTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_Count <= 2)
        return false;
    const int kMaxRes = 8;
    dtPolygonRef res[kMaxRes];
    int n = 0;
    dtResult status = query->beginPathSearch(m_Path[0], m_Path[m_Count - 1], m_Position, m_Target, filter);
    if (dtStatusFailed(status))
        return false;
    status = query->stepPathSearch(kMaxRes, nullptr);
    if (!dtStatusSucceed(status))
        return false;
    status = query->endPathSearchPartial(m_Path, m_Count, res, &n, kMaxRes);
    if (dtStatusSucceed(status) && n > 0)
        m_Count = spliceStartShortcut(m_Path, m_Count, m_Capacity, res, n);
    return true;
}

bool dtAgentCorridor::enterOffMeshLink(dtPolygonRef ref, float* start, float* end,
                                       const dtNavMeshQuery* query)
{
    (void)query;
    if (m_Count == 0)
        return false;
    dtPolygonRef prev = 0;
    int found = 0;
    int index = 0;
    if (m_Path[0] != ref)
    {
        found = -1;
        for (int i = 1; i < m_Count; ++i)
        {
            if (m_Path[i] == ref)
            {
                prev = m_Path[i - 1];
                found = i;
                // Drops everything up to and including the link: A B L C with link L leaves C, and
                // prev = B tells from which side the link is entered.
                index = i + 1;
                break;
            }
        }
    }
    // A link at the path end leads nowhere the path knows.
    if (found < 0 || found == m_Count - 1)
        return false;
    if (index > 0)
    {
        m_Count -= index;
        std::memmove(m_Path, m_Path + index, sizeof(dtPolygonRef) * size_t(m_Count));
    }
    if (m_Mesh == nullptr || dtStatusFailed(m_Mesh->getOffMeshLinkEndPoints(prev, ref, start, end)))
        return false;
    // The corridor jumps to the far side at once, while the caller gets both end points to move
    // the agent between them.
    copy3(m_Position, end);
    return true;
}

void dtAgentCorridor::advancePosition(const float* p, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_Count == 0 || dist2DSqr(m_Position, p) == 0.0F)
        return;
    const int kMaxVisited = 16;
    dtPolygonRef visited[kMaxVisited];
    int v = 0;
    float result[3];
    if (dtStatusFailed(
            query->slideAlongSurface(m_Path[0], m_Position, p, filter, result, visited, &v, kMaxVisited)))
    {
        // The position stays where it was; only the valid flag reports the failure.
        setCorridorValid(false);
        return;
    }
    // The splice comes before the height lookup because the lookup needs the new position's
    // polygon at the front. If it finds no height, the old one is kept.
    m_Count = spliceStartMoved(m_Path, m_Count, m_Capacity, visited, v);
    float h = m_Position[1];
    float found = h;
    if (dtStatusSucceed(query->polyHeightAt(m_Path[0], result, &found)))
        h = found;
    m_Position[0] = result[0];
    m_Position[1] = h;
    m_Position[2] = result[2];
}

void dtAgentCorridor::retarget(const float* p, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_Count == 0)
        return;
    const int kMaxVisited = 16;
    dtPolygonRef visited[kMaxVisited];
    int v = 0;
    float result[3];
    if (dtStatusFailed(query->slideAlongSurface(m_Path[m_Count - 1], m_Target, p, filter, result, visited, &v,
                                                kMaxVisited)))
    {
        setCorridorValid(false);
        return;
    }
    // As with the start, the path is repaired first so that its last polygon is the one under the
    // new target when the height is read.
    m_Count = spliceEndMoved(m_Path, m_Count, m_Capacity, visited, v);
    float h = m_Target[1];
    float found = h;
    if (dtStatusSucceed(query->polyHeightAt(m_Path[m_Count - 1], result, &found)))
        h = found;
    m_Target[0] = result[0];
    m_Target[1] = h;
    m_Target[2] = result[2];
}

void dtAgentCorridor::markStale(bool stale)
{
    // Zero is reserved for a forced stale state, which isStale reports whatever stamp the mesh
    // has; otherwise the corridor counts as current until the mesh stamp changes.
    m_Stamp = stale ? 0 : meshStamp();
}

bool dtAgentCorridor::isStale() const
{
    return m_Stamp == 0 || m_Stamp != meshStamp();
}
