/*
 * Answers single questions about a NavMesh through its dtNavMeshQuery. Path, ray and edge queries
 * first snap their points to a polygon with Nearest, because the query works from polygon
 * references, and give up when the reference is 0. The functions that fill a NavMeshHit reset it
 * to None first, so a failure leaves an infinite distance. CalculatePolygonPath stores polygons
 * and end points in a NavMeshPath, which CalculatePathCorners later turns into corner points.
 * Triangulate reads the mesh's tiles directly and uses the query only for heights.
 */
#include "Runtime/navigation/NavMeshPaths.h"

#include <cmath>

#include "Runtime/navigation/NavMeshAsset.h"
#include "Runtime/navigation/NavMeshLayers.h"

namespace
{
float Distance(const float* a, const Vector3f& b)
{
    const float dx = a[0] - b.x;
    const float dy = a[1] - b.y;
    const float dz = a[2] - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The polygon nearest to the point within the asset's extents; 0 when none.
dtPolygonRef Nearest(const NavMesh& navMesh, const Vector3f& point, const dtQueryFilter& filter,
                     float* nearest)
{
    const Vector3f& e = navMesh.GetQueryExtents();
    const float extents[3] = {e.x, e.y, e.z};
    const float p[3] = {point.x, point.y, point.z};
    dtPolygonRef ref = 0;
    navMesh.GetQuery()->findNearestPoly(p, extents, &filter, &ref, nearest);
    return ref;
}
} // namespace

// Infinity in position and distance keeps a miss from being taken for a real point at the origin.
NavMeshHit NavMeshHit::None()
{
    NavMeshHit hit;
    hit.position = Vector3f(INFINITY, INFINITY, INFINITY);
    hit.normal = Vector3f(0.0F, 0.0F, 0.0F);
    hit.distance = INFINITY;
    hit.mask = 0;
    hit.hit = 0;
    return hit;
}

// Only the mask is set; the costs stay as the dtQueryFilter constructor leaves them.
dtQueryFilter MakeScriptFilter(uint32_t includeMask)
{
    dtQueryFilter filter;
    filter.includeMask = includeMask;
    return filter;
}

// Returns the number of polygons for a complete or partial path and 0 otherwise. A return before
// the search starts leaves path as it was.
int CalculatePolygonPath(const NavMesh& navMesh, NavMeshPath& path, const Vector3f& source,
                         const Vector3f& target, const dtQueryFilter& agentFilter)
{
    dtNavMeshQuery* query = navMesh.GetQuery();
    if (query == nullptr)
        return 0;
    // Works on a copy: the caller's include mask is kept, while its costs are replaced by the
    // layer costs when the layers exist.
    dtQueryFilter filter = agentFilter;
    if (const NavMeshLayers* layers = GetNavMeshLayers())
    {
        for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
            filter.areaCost[i] = layers->GetLayerCost(i);
    }
    float end[3];
    const dtPolygonRef endRef = Nearest(navMesh, target, filter, end);
    if (endRef == 0)
        return 0;
    float start[3];
    const dtPolygonRef startRef = Nearest(navMesh, source, filter, start);
    if (startRef == 0)
        return 0;
    dtResult status = query->beginPathSearch(startRef, endRef, start, end, &filter);
    // The search must run as begin, step, end. The whole step budget is given in one call, so the
    // path is ready on return instead of being spread over frames.
    if (!dtStatusFailed(status))
        status = query->stepPathSearch(65535, nullptr);
    int count = 0;
    // Skipped after a failure, which leaves count at 0 and leads to the invalid status below.
    if (!dtStatusFailed(status))
        status = query->endPathSearch(path.polygons, &count, NavMeshPath::kMaxPolygons);
    // Polygon references belong to one state of the mesh; the stamp allows a later comparison to
    // show that the mesh has changed.
    path.changeStamp = navMesh.GetTiledMesh()->m_ChangeStamp;
    path.polygonCount = count;
    path.start = Vector3f(start);
    path.end = Vector3f(end);
    if (dtStatusSucceed(status) && count > 0)
    {
        if ((status & StatusPartialResult) == 0)
        {
            path.status = kPathComplete;
            return count;
        }
        // A partial path stops short of the target, so its end is moved to the point of the last
        // polygon nearest to the wanted end. Otherwise the corners would aim at a point outside
        // the polygon list.
        float closest[3];
        if (dtStatusSucceed(query->nearestPointOnPoly(path.polygons[count - 1], end, closest)))
        {
            path.end = Vector3f(closest);
            path.status = kPathPartial;
            return count;
        }
    }
    path.status = kPathInvalid;
    return 0;
}

int CalculatePathCorners(const NavMesh& navMesh, Vector3f* corners, int maxCorners, const NavMeshPath& path)
{
    dtNavMeshQuery* query = navMesh.GetQuery();
    if (query == nullptr || path.polygonCount <= 0 || maxCorners <= 0)
        return 0;
    const float start[3] = {path.start.x, path.start.y, path.start.z};
    const float end[3] = {path.end.x, path.end.y, path.end.z};
    // Three floats for each corner, so 4 corners need room for 12.
    std::vector<float> points(size_t(maxCorners) * 3);
    int count = 0;
    const dtResult status = query->straightenPath(start, end, path.polygons, path.polygonCount, points.data(),
                                                  nullptr, nullptr, &count, maxCorners);
    // Stricter than dtStatusSucceed: a status carrying any additional bit also returns 0 and
    // leaves corners unwritten.
    if (status != StatusSuccess)
        return 0;
    for (int i = 0; i < count; ++i)
        corners[i] = Vector3f(&points[size_t(i) * 3]);
    return count;
}

// True means the ray was blocked. False covers both a clear ray and a failed query; a clear ray
// fills in the position and distance, while a failure leaves the infinite ones.
bool Raycast(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source, const Vector3f& target,
             const dtQueryFilter& filter)
{
    hit = NavMeshHit::None();
    dtNavMeshQuery* query = navMesh.GetQuery();
    if (query == nullptr)
        return false;
    float nearest[3];
    const dtPolygonRef ref = Nearest(navMesh, source, filter, nearest);
    if (ref == 0)
        return false;
    const float to[3] = {target.x, target.y, target.z};
    float t = 0.0F;
    float normal[3] = {0.0F, 0.0F, 0.0F};
    uint32_t mask = 0;
    float height = nearest[1];
    if (dtStatusFailed(query->castRay(ref, nearest, to, &filter, &t, normal, &mask, nullptr, &height)))
        return false;
    hit.mask = mask;
    // t is the fraction of the way from the snapped start to the target: from x 0 to x 10, a t of
    // 0.25 puts the hit at x 2.5.
    const bool blocked = t < 1.0F;
    if (blocked)
        hit.position =
            Vector3f(nearest[0] + (to[0] - nearest[0]) * t, 0.0F, nearest[2] + (to[2] - nearest[2]) * t);
    else
        hit.position = target;
    hit.hit = blocked ? 1 : 0;
    // Replaces the placeholder 0 of a blocked ray and the target's own y of a clear one, and has
    // to come before the distance is measured.
    hit.position.y = height;
    const float p[3] = {hit.position.x, hit.position.y, hit.position.z};
    // Measured from the caller's source, not the snapped start, so it includes the gap between the
    // two.
    hit.distance = Distance(p, source);
    hit.normal = Vector3f(normal);
    return blocked;
}

bool SamplePosition(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source,
                    const dtQueryFilter& filter, float maxDistance)
{
    hit = NavMeshHit::None();
    dtNavMeshQuery* query = navMesh.GetQuery();
    if (query == nullptr)
        return false;
    // The search area is a box, whose corners lie farther away than maxDistance, so the true
    // distance is tested afterwards. With maxDistance 1, a point offset by (0.9, 0, 0.9) is inside
    // the box but about 1.27 away and is refused.
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    const float p[3] = {source.x, source.y, source.z};
    dtPolygonRef ref = 0;
    float point[3];
    query->findNearestPoly(p, extents, &filter, &ref, point);
    if (ref == 0)
        return false;
    const float distance = Distance(point, source);
    // Written as a negation so that a NaN distance is refused too.
    if (!(distance <= maxDistance))
        return false;
    hit.mask = query->polyFlagsOf(ref);
    hit.hit = 1;
    hit.position = Vector3f(point);
    hit.distance = distance;
    return true;
}

bool FindClosestEdge(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source,
                     const dtQueryFilter& filter)
{
    hit = NavMeshHit::None();
    dtNavMeshQuery* query = navMesh.GetQuery();
    if (query == nullptr)
        return false;
    float nearest[3];
    const dtPolygonRef ref = Nearest(navMesh, source, filter, nearest);
    if (ref == 0)
        return false;
    uint32_t mask = 0;
    float normal[3] = {0.0F, 0.0F, 0.0F};
    // Starts at the snapped point, so it holds a defined value before the query writes the edge
    // point.
    float position[3] = {nearest[0], nearest[1], nearest[2]};
    if (dtStatusFailed(query->findClosestEdge(ref, nearest, &filter, &mask, normal, position)))
        return false;
    hit.position = Vector3f(position);
    hit.normal = Vector3f(normal);
    hit.mask = mask;
    // Like the ray's distance, this runs from the caller's source and not from the snapped point.
    hit.distance = Distance(position, source);
    hit.hit = 1;
    return true;
}

bool Triangulate(const NavMesh& navMesh, NavMeshTriangulation& result)
{
    const dtNavMesh* mesh = navMesh.GetTiledMesh();
    const dtNavMeshQuery* query = navMesh.GetQuery();
    if (mesh == nullptr || query == nullptr)
        return false;
    result.vertices.clear();
    result.indices.clear();
    // Every slot: an empty one below the tile count must not hide the tiles above it.
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        if (tile->header == nullptr)
            continue;
        // The tile's base reference combined with a polygon's index gives that polygon's full
        // reference, which the height lookup below needs.
        const dtPolygonRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPolygon& poly = tile->polys[i];
            // Off-mesh links are stored as polygons but have no surface, and fewer than three
            // corners make no triangle.
            if (poly.GetType() == OffMeshPolygonType || poly.vertCount <= 2)
                continue;
            // Each polygon adds its own copies of its corners, so corners shared with a neighbour
            // appear again. Indices count from this start.
            const int first = int(result.vertices.size());
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const float* v = &tile->verts[poly.verts[k] * 3];
                // Where the polygon has no height at its corner, the stored vertex height stays.
                float height = v[1];
                query->polyHeightAt(base | dtPolygonRef(i), v, &height);
                result.vertices.push_back(Vector3f(v[0], height, v[2]));
            }
            // Cuts the polygon into a fan around its first corner: four corners give (0, 1, 2) and
            // (0, 2, 3), and n corners give n - 2 triangles.
            for (int k = 2; k < poly.vertCount; ++k)
            {
                result.indices.push_back(first);
                result.indices.push_back(first + k - 1);
                result.indices.push_back(first + k);
                result.layers.push_back(poly.GetArea());
            }
        }
    }
    return true;
}
