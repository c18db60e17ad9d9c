/*
 * Finds the polygons of a navigation mesh whose bounds meet an axis-aligned box given as a centre
 * and half-extents. queryPolygons turns the box into a range of grid cells and runs
 * collectPolygonsInTile on the tiles it gets there. That function tests bounds, through the tile's
 * bounding tree when there is one, and hands hits to the callback through a Batch.
 * findNearestPolyInTile does this for one tile with a NearestQuery as the callback, which measures
 * distance to the surface with closestPointOnPolygonSurface. A hit means overlapping bounds, so a
 * callback that needs exact contact must test further.
 */
#include "Runtime/navigation/core/NavMeshQueries.h"

#include <cmath>

#include "Runtime/navigation/core/NavGeometry.h"

namespace
{
const int kBatchSize = 32;
// Sizes the stack array in queryPolygons and is also the capacity given to getTilesAt, so the two
// must stay equal.
const int kMaxTilesPerCell = 32;

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Float to unsigned 16 bits, truncating; values outside the range (or NaN) saturate instead of
// being undefined.
uint16_t ToU16(float v)
{
    // Written as a negated test because comparisons with NaN are false, which sends NaN to 0 along
    // with negatives.
    if (!(v > 0.0F))
        return 0;
    if (v >= 65535.0F)
        return 0xffff;
    return uint16_t(v);
}

// A grid coordinate far outside the tiles, saturated so that it still names a tile column.
float SaturatedGrid(float value)
{
    // The limit is 2^30, which leaves room in an int for the +1 and -1 steps that queryPolygons
    // takes from a cell index.
    return Clamp(value, -1073741824.0F, 1073741824.0F);
}

// Equality counts as overlap, so boxes that just touch are reported.
bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] &&
           amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

float DistanceSq3(const float* a, const float* b)
{
    const float dx = b[0] - a[0];
    const float dy = b[1] - a[1];
    const float dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

// Gathers hits from one tile so that the callback gets arrays instead of single polygons. There is
// no destructor to send the remainder, so the user must call Flush after the last Add.
class Batch
{
public:
    Batch(const dtMeshTile* tile, dtQueryCallback* callback) : m_Tile(tile), m_Callback(callback), m_Count(0)
    {
    }
    void Add(dtPolygonRef ref, dtPolygon* poly)
    {
        // A full buffer goes out before the new entry is stored: with 40 hits, the 33rd Add
        // delivers 32 and Flush delivers the other 8.
        if (m_Count == kBatchSize)
        {
            m_Callback->process(m_Tile, m_Refs, m_Polys, m_Count);
            m_Count = 0;
        }
        m_Refs[m_Count] = ref;
        m_Polys[m_Count] = poly;
        ++m_Count;
    }
    void Flush()
    {
        if (m_Count > 0)
            m_Callback->process(m_Tile, m_Refs, m_Polys, m_Count);
        m_Count = 0;
    }

private:
    const dtMeshTile* m_Tile;
    dtQueryCallback* m_Callback;
    dtPolygonRef m_Refs[kBatchSize];
    dtPolygon* m_Polys[kBatchSize];
    int m_Count;
};

// Keeps the closest polygon seen over all batches. If nothing wins, the reference stays 0 and the
// point stays at the origin, so callers should test the reference and not the point.
class NearestQuery : public dtQueryCallback
{
public:
    NearestQuery(const float* center) : m_NearestRef(0), m_NearestDistanceSq(NavFloatMax)
    {
        m_Center[0] = center[0], m_Center[1] = center[1], m_Center[2] = center[2];
        m_NearestPoint[0] = m_NearestPoint[1] = m_NearestPoint[2] = 0.0F;
    }
    void process(const dtMeshTile* tile, const dtPolygonRef* refs, dtPolygon** polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // A polygon without a surface keeps this point and never wins.
            float closest[3] = {NavFloatMax, NavFloatMax, NavFloatMax};
            closestPointOnPolygonSurface(tile, polys[i], m_Center, closest);
            const float d = DistanceSq3(m_Center, closest);
            // The strict comparison keeps the first polygon found when two are equally near.
            if (d < m_NearestDistanceSq)
            {
                m_NearestDistanceSq = d;
                m_NearestRef = refs[i];
                m_NearestPoint[0] = closest[0], m_NearestPoint[1] = closest[1],
                m_NearestPoint[2] = closest[2];
            }
        }
    }

    dtPolygonRef m_NearestRef;
    float m_NearestDistanceSq;
    float m_Center[3];
    float m_NearestPoint[3];
};

// Carries the running minimum between triangles: best and closest change together or not at all,
// so the caller must set best before the first call.
void ClosestOnTriangleIfNearer(const float* pos, const float* a, const float* b, const float* c, float& best,
                               float* closest)
{
    float pt[3];
    closestPointOnTriangle(pt, pos, a, b, c);
    const float d = DistanceSq3(pos, pt);
    if (d < best)
    {
        best = d;
        closest[0] = pt[0], closest[1] = pt[1], closest[2] = pt[2];
    }
}
} // namespace

void collectPolygonsInTile(const dtNavMesh* mesh, const dtMeshTile* tile, const float* center,
                           const float* extents, dtQueryCallback* callback)
{
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    // The base holds the tile's part of a reference; OR-ing in a polygon index completes it.
    const dtPolygonRef base = mesh->getPolyRefBase(tile);
    const dtTileHeader* header = tile->header;
    Batch batch(tile, callback);
    if (tile->bvTree != nullptr)
    {
        const float* tbmin = header->bmin;
        const float* tbmax = header->bmax;
        const float qfac = header->bvQuantFactor;
        uint16_t bmin[3], bmax[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The box is clamped to the tile and made relative to its corner, because the tree
            // stores bounds as 16-bit steps from there. The low end is rounded down to even and
            // the high end up to odd, so rounding can't lose a hit. With a factor of 10, offsets
            // 0.75 and 1.25 scale to 7.5 and 12.5 and become 6 and 13.
            const float lo = Clamp(qmin[axis], tbmin[axis], tbmax[axis]) - tbmin[axis];
            const float hi = Clamp(qmax[axis], tbmin[axis], tbmax[axis]) - tbmin[axis];
            bmin[axis] = uint16_t(ToU16(qfac * lo) & 0xfffe);
            bmax[axis] = uint16_t(ToU16(qfac * hi + 1.0F) | 1);
        }
        const int end = header->bvNodeCount;
        int i = 0;
        while (i < end)
        {
            // Nodes are stored in depth-first order, so the walk needs no stack. An index of zero
            // or more marks a leaf and names its polygon.
            const dtBoundsNode* node = &tile->bvTree[i];
            const bool overlap = node->bmin[0] <= bmax[0] && node->bmax[0] >= bmin[0] &&
                                 node->bmin[1] <= bmax[1] && node->bmax[1] >= bmin[1] &&
                                 node->bmin[2] <= bmax[2] && node->bmax[2] >= bmin[2];
            const bool leaf = node->index >= 0;
            if (leaf && overlap)
                batch.Add(base | uint32_t(node->index), &tile->polys[node->index]);
            // An inner node that misses holds a negative skip distance: an index of -5 moves i
            // forward by 5, past the whole subtree. In the other cases the next node in the array
            // is the one to visit.
            if (overlap || leaf)
                ++i;
            else
                i += -node->index;
        }
    }
    else
    {
        // Without a tree, bounds are computed from the vertices of each polygon. Off-mesh
        // connections are skipped here, as they have no area.
        for (int i = 0; i < header->polyCount; ++i)
        {
            dtPolygon* poly = &tile->polys[i];
            if (poly->GetType() == OffMeshPolygonType)
                continue;
            const float* v = &tile->verts[poly->verts[0] * 3];
            float bmin[3] = {v[0], v[1], v[2]};
            float bmax[3] = {v[0], v[1], v[2]};
            for (int j = 1; j < poly->vertCount; ++j)
            {
                v = &tile->verts[poly->verts[j] * 3];
                for (int axis = 0; axis < 3; ++axis)
                {
                    bmin[axis] = v[axis] < bmin[axis] ? v[axis] : bmin[axis];
                    bmax[axis] = v[axis] > bmax[axis] ? v[axis] : bmax[axis];
                }
            }
            if (OverlapBounds(qmin, qmax, bmin, bmax))
                batch.Add(base | uint32_t(i), poly);
        }
    }
    batch.Flush();
}

dtResult dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const
{
    if (!IsFinite3(center) || !IsFinite3(extents))
        return StatusFailure | StatusInvalidParam;
    int minx, miny, maxx, maxy;
    // The grid lies in the x and z axes, so the third component picks the row. Coordinates are
    // saturated before conversion because a huge box would otherwise not fit an integer.
    if (!TileCoordinate(SaturatedGrid((center[0] - extents[0] - m_Origin[0]) / m_TileWidth), minx) ||
        !TileCoordinate(SaturatedGrid((center[0] + extents[0] - m_Origin[0]) / m_TileWidth), maxx) ||
        !TileCoordinate(SaturatedGrid((center[2] - extents[2] - m_Origin[2]) / m_TileHeight), miny) ||
        !TileCoordinate(SaturatedGrid((center[2] + extents[2] - m_Origin[2]) / m_TileHeight), maxy))
        return StatusFailure | StatusInvalidParam;
    // A wide box visits only the cells that hold tiles.
    if ((int64_t(maxx) - minx + 1) * (int64_t(maxy) - miny + 1) > int64_t(m_MaxTiles))
    {
        // The range starts inverted, so if no tile is loaded the loops below run zero times. The
        // product above uses 64 bits because the cell count can exceed an int.
        int lox = maxx + 1, hix = minx - 1, loy = maxy + 1, hiy = miny - 1;
        for (int i = 0; i < m_MaxTiles; ++i)
        {
            const dtTileHeader* header = m_Tiles[i].header;
            if (header == nullptr)
                continue;
            lox = header->x < lox ? header->x : lox;
            hix = header->x > hix ? header->x : hix;
            loy = header->y < loy ? header->y : loy;
            hiy = header->y > hiy ? header->y : hiy;
        }
        // Intersects the requested range with the occupied one; the result may be empty.
        minx = minx > lox ? minx : lox;
        maxx = maxx < hix ? maxx : hix;
        miny = miny > loy ? miny : loy;
        maxy = maxy < hiy ? maxy : hiy;
    }
    dtMeshTile* tiles[kMaxTilesPerCell];
    for (int y = miny; y <= maxy; ++y)
    {
        for (int x = minx; x <= maxx; ++x)
        {
            const int count = getTilesAt(x, y, tiles, kMaxTilesPerCell);
            for (int i = 0; i < count; ++i)
                collectPolygonsInTile(this, tiles[i], center, extents, callback);
        }
    }
    return StatusSuccess;
}

dtPolygonRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center,
                                              const float* extents, float* nearestPoint) const
{
    // The query lives on the stack and is finished when the call below returns, since the batch is
    // flushed before that.
    NearestQuery query(center);
    collectPolygonsInTile(this, tile, center, extents, &query);
    if (nearestPoint != nullptr)
    {
        nearestPoint[0] = query.m_NearestPoint[0];
        nearestPoint[1] = query.m_NearestPoint[1];
        nearestPoint[2] = query.m_NearestPoint[2];
    }
    return query.m_NearestRef;
}

// Works in three dimensions, unlike a height lookup under a point. When the polygon has no detail
// mesh entry closest is left untouched, so the caller must fill it beforehand.
void closestPointOnPolygonSurface(const dtMeshTile* tile, const dtPolygon* poly, const float* pos,
                                  float* closest)
{
    const float* verts = tile->verts;
    if ((tile->header->flags & TileFlagDetailFromPolygon) != 0)
    {
        float best = NavFloatMax;
        closest[0] = closest[1] = closest[2] = NavFloatMax;
        // The surface is a fan around vertex 0: five vertices give triangles 0-1-2, 0-2-3 and
        // 0-3-4.
        for (int i = 1; i + 1 < poly->vertCount; ++i)
            ClosestOnTriangleIfNearer(pos, &verts[poly->verts[0] * 3], &verts[poly->verts[i] * 3],
                                      &verts[poly->verts[i + 1] * 3], best, closest);
        return;
    }
    // Detail meshes share the polygon's index, which comes from its position in the tile's array,
    // so poly must point into this tile.
    const int index = int(poly - tile->polys);
    if (index >= tile->header->detailMeshCount)
        return;
    const dtDetailSubMesh& sub = tile->detailMeshes[index];
    float best = NavFloatMax;
    for (int j = 0; j < sub.triCount; ++j)
    {
        const dtDetailTriangle& tri = tile->detailTris[sub.triBase + j];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below vertCount name the polygon's own corners and the rest name extra
            // detail vertices. With 5 corners and a vertBase of 20, index 7 reads detail vertex
            // 22.
            if (tri.verts[k] < poly->vertCount)
                v[k] = &verts[poly->verts[tri.verts[k]] * 3];
            else
                v[k] = &tile->detailVerts[(sub.vertBase + (tri.verts[k] - poly->vertCount)) * 3];
        }
        ClosestOnTriangleIfNearer(pos, v[0], v[1], v[2], best, closest);
    }
}
