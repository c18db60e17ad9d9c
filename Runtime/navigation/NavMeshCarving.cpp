/*
 * Turns obstacle changes into rebuilt tiles, in a fixed order. Update refreshes the records and
 * queues in m_Restore the bounds that obstacles have left; RecarveTiles then puts each touched
 * tile back to its stored form and hands it to CarveTile. There the tile becomes a CarveMesh
 * around its own centre, each obstacle becomes a hull of planes, and the cut result is written as
 * a new block of tile data. Cutting starts from the stored tile, so cuts do not pile up from pass
 * to pass.
 */
#include "Runtime/navigation/NavMeshCarving.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/core/log/Log.h"
#include "Runtime/navigation/NavMeshAsset.h"
#include "Runtime/navigation/NavMeshObstacle.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/navigation/core/NavMesh.h"
#include "Runtime/navigation/core/NavMeshTileData.h"

namespace
{
// Cosine of 10 degrees: unit vectors with a larger dot product are less than 10 degrees apart.
const float kWithinTenDegrees = 0.9848077F;

float Dot3(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Encloses all eight transformed corners, so rotation and scale are covered. Half extents of 1
// turned 45 degrees about y give bounds reaching 1.414 in x and z, still 1 in y.
NavMeshCarveBox TransformedBounds(const Matrix4x4f& transform, const Vector3f& extents)
{
    Vector3f lo(NavFloatMax, NavFloatMax, NavFloatMax);
    Vector3f hi(-NavFloatMax, -NavFloatMax, -NavFloatMax);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f local((corner & 1) != 0 ? extents.x : -extents.x,
                             (corner & 2) != 0 ? extents.y : -extents.y,
                             (corner & 4) != 0 ? extents.z : -extents.z);
        const Vector3f p = transform.MultiplyPoint3(local);
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    const Vector3f c = (lo + hi) * 0.5F;
    const Vector3f e = (hi - lo) * 0.5F;
    return NavMeshCarveBox{c - e, c + e};
}

// Strict overlap of the two boxes as centre and extents.
bool Overlap(const NavMeshCarveBox& a, const NavMeshCarveBox& b)
{
    // Boxes that only touch do not overlap: spans 0 to 1 and 1 to 2 have centres 1 apart and
    // extents adding up to 1, and 1 < 1 fails.
    const Vector3f ca = (a.min + a.max) * 0.5F;
    const Vector3f ea = (a.max - a.min) * 0.5F;
    const Vector3f cb = (b.min + b.max) * 0.5F;
    const Vector3f eb = (b.max - b.min) * 0.5F;
    return std::fabs(ca.x - cb.x) < ea.x + eb.x && std::fabs(ca.y - cb.y) < ea.y + eb.y &&
           std::fabs(ca.z - cb.z) < ea.z + eb.z;
}

// The plane through the point pushed outward by the agent's size.
CarvePlane PushedPlane(const Vector3f& normal, Vector3f point, float radius, float height)
{
    // Shifting per axis moves the plane out by radius * (|x| + |z|) of its normal: by radius for a
    // normal along x, by 1.414 * radius for one halfway between x and z.
    point.x += normal.x >= 0.0F ? radius : -radius;
    point.z += normal.z >= 0.0F ? radius : -radius;
    // Mesh points are where the agent's feet go, so a downward face drops by its height to block
    // ground where its head would hit the obstacle.
    if (normal.y < 0.0F)
        point.y -= height;
    return CarvePlane{normal.x, normal.y, normal.z, -Dot3(normal, point)};
}

bool NearSide(float a, float b, float side)
{
    return std::fabs(a - side) <= 0.01F && std::fabs(b - side) <= 0.01F;
}

bool IsGround(const dtPolygon& polygon)
{
    return polygon.GetType() == 0;
}

bool Restore(dtNavMesh& mesh, int slot, const unsigned char* tileSet, size_t tileSetSize)
{
    return dtStatusSucceed(reloadTileFromSet(&mesh, tileSet, tileSetSize, slot));
}
} // namespace

// The index holds until a removal moves the last record; RemoveObstacle then writes the new index
// to the moved obstacle. The record stays out of the overlap tests until UpdateObstacleRecords has
// filled its bounds and set carved.
int NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle)
{
    Record record;
    record.obstacle = &obstacle;
    m_Records.push_back(record);
    return int(m_Records.size()) - 1;
}

void NavMeshCarving::RemoveObstacle(int& index)
{
    if (index < 0 || index >= int(m_Records.size()))
    {
        index = -1;
        return;
    }
    // Only a carved obstacle leaves a hole; queuing its last bounds makes the next pass restore
    // the tiles there.
    if (m_Records[size_t(index)].carved)
        m_Restore.push_back(m_Records[size_t(index)].bounds);
    // The last record fills the gap: removing index 1 of 5 moves record 4 to index 1. If the
    // removed record is the last, index equals the new size and nothing is renumbered.
    m_Records[size_t(index)] = m_Records.back();
    m_Records.pop_back();
    if (index < int(m_Records.size()) && m_Records[size_t(index)].obstacle != nullptr)
        m_Records[size_t(index)].obstacle->CarvingIndex() = index;
    index = -1;
}

bool NavMeshCarving::UpdateObstacleRecords()
{
    bool changed = false;
    for (Record& record : m_Records)
    {
        if (record.obstacle == nullptr || !record.obstacle->NeedsRecarve())
            continue;
        // Queue the old bounds before they are overwritten below, or the hole would stay in tiles
        // the obstacle has left.
        if (record.carved)
            m_Restore.push_back(record.bounds);
        NavMeshCarveShape shape;
        record.obstacle->CaptureCarveShape(shape);
        record.transform = shape.localToWorld;
        record.extents = shape.extents;
        record.bounds = TransformedBounds(record.transform, record.extents);
        record.carved = true;
        changed = true;
    }
    return changed;
}

bool NavMeshCarving::Update()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMesh* navMesh = settings != nullptr ? settings->GetNavMesh() : nullptr;
    if (navMesh == nullptr)
        return false;
    const bool changed = UpdateObstacleRecords();
    if (!changed && m_Restore.empty())
        return false;
    return RecarveTiles(*navMesh);
}

bool NavMeshCarving::RecarveTiles(NavMesh& navMesh)
{
    dtNavMesh* mesh = navMesh.GetTiledMesh();
    const std::vector<uint8_t>& tileSet = navMesh.GetMeshData();
    bool restored = false;
    std::vector<const Record*> overlapping;
    // Every slot: an empty one below the tile count must not hide the tiles above it.
    for (int slot = 0; mesh != nullptr && slot < mesh->m_MaxTiles; ++slot)
    {
        const dtMeshTile* tile = mesh->getTileByIndex(slot);
        if (tile->header == nullptr)
            continue;
        const float r = tile->header->walkableRadius;
        // Hulls reach out sideways by the agent's radius, so an obstacle just outside the tile can
        // still cut it.
        const NavMeshCarveBox box = {
            Vector3f(tile->header->bmin[0] - r, tile->header->bmin[1], tile->header->bmin[2] - r),
            Vector3f(tile->header->bmax[0] + r, tile->header->bmax[1] + r, tile->header->bmax[2] + r)};
        overlapping.clear();
        // Unchanged obstacles count too: restoring a tile removes every cut in it, so each one
        // overlapping it must be cut again. A tile that no record overlaps is restored only if a
        // queued box touches it.
        for (const Record& record : m_Records)
        {
            if (record.carved && Overlap(record.bounds, box))
                overlapping.push_back(&record);
        }
        bool restore = !overlapping.empty();
        for (size_t i = 0; !restore && i < m_Restore.size(); ++i)
            restore = Overlap(m_Restore[i], box);
        if (!restore)
            continue;
        // Removals shuffle the records, so their list order is no stable cutting order; position
        // is.
        std::sort(overlapping.begin(), overlapping.end(),
                  [](const Record* a, const Record* b) { return CarvesBefore(*a, *b); });
        // Without the stored tile there is no cutting, since the slot may still hold polygons cut
        // in an earlier pass.
        if (!Restore(*mesh, slot, tileSet.data(), tileSet.size()))
            continue;
        restored = true;
        if (!overlapping.empty())
            CarveTile(*mesh, slot, overlapping, tileSet.data(), tileSet.size());
    }
    m_Restore.clear();
    return restored;
}

bool CarvesBefore(const NavMeshCarving::Record& a, const NavMeshCarving::Record& b)
{
    const Vector3f pa = a.transform.GetPosition();
    const Vector3f pb = b.transform.GetPosition();
    if (pa.x != pb.x)
        return pa.x < pb.x;
    if (pa.z != pb.z)
        return pa.z < pb.z;
    if (pa.y != pb.y)
        return pa.y < pb.y;
    return Dot3(a.extents, a.extents) > Dot3(b.extents, b.extents);
}

CarveHull BuildCarveHull(const Matrix4x4f& transform, const Vector3f& extents, const NavMeshCarveBox& bounds,
                         const Vector3f& origin, float radius, float height)
{
    CarveHull hull;
    const Vector3f axes[3] = {transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ()};
    const float halves[3] = {extents.x, extents.y, extents.z};
    Vector3f normals[3];
    for (int i = 0; i < 3; ++i)
    {
        // An axis shorter than 0.0001 gives no usable normal; CarveTile skips an obstacle whose
        // hull is empty.
        const float lengthSquared = Dot3(axes[i], axes[i]);
        if (lengthSquared < 1e-8F)
            return CarveHull();
        normals[i] = axes[i] * (1.0F / std::sqrt(lengthSquared));
    }
    const Vector3f t = transform.GetPosition() - origin;
    for (int i = 0; i < 3; ++i)
    {
        // The axis keeps its scale here: length 2 and half extent 0.5 put the faces 1 from the
        // centre.
        const Vector3f offset = axes[i] * halves[i];
        hull.push_back(PushedPlane(-normals[i], t - offset, radius, height));
        hull.push_back(PushedPlane(normals[i], t + offset, radius, height));
    }
    // Pushed slanted planes meet far outside the box corner, so planes of the world bounds trim
    // them. With a box turned 45 degrees about y, the side planes meet 2 * radius beyond the
    // corner and the bounds plane cuts that back to radius. A world axis that a face normal
    // already follows within 10 degrees needs no such pair.
    const Vector3f world[3] = {Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F),
                               Vector3f(0.0F, 0.0F, 1.0F)};
    for (const Vector3f& axis : world)
    {
        bool aligned = false;
        for (const Vector3f& normal : normals)
            aligned = aligned || std::fabs(Dot3(normal, axis)) > kWithinTenDegrees;
        if (aligned)
            continue;
        hull.push_back(PushedPlane(-axis, bounds.min - origin, radius, height));
        hull.push_back(PushedPlane(axis, bounds.max - origin, radius, height));
    }
    return hull;
}

bool TileToCarveMesh(const dtMeshTile* tile, const Vector3f& origin, CarveMesh& mesh)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtTileHeader& header = *tile->header;
    mesh.vertices.reserve(size_t(header.vertCount));
    mesh.polygons.reserve(size_t(header.polyCount));
    for (int i = 0; i < header.vertCount; ++i)
    {
        const float* v = &tile->verts[i * 3];
        addCarveVertex(mesh, CarvePoint{v[0] - origin.x, v[1] - origin.y, v[2] - origin.z});
    }
    for (int i = 0; i < header.polyCount; ++i)
    {
        // Off-mesh link polygons are not cut; BuildCarvedTileData copies them. Index i is kept as
        // the source index, which later finds the area and detail mesh of each piece.
        const dtPolygon& polygon = tile->polys[i];
        if (IsGround(polygon))
            addCarvePolygon(mesh, polygon.verts, polygon.vertCount, i);
    }
    return true;
}

// Lays out one zeroed block with its sections in fixed order. The first loop only counts, and must
// choose its branches exactly as the detail loop further down does, or sections would overrun each
// other. The source tile must stay in place until this returns, because area, detail and link data
// are read from it.
unsigned char* BuildCarvedTileData(const CarveMesh& mesh, const dtMeshTile& tile, const Vector3f& origin,
                                   int& size)
{
    size = 0;
    const dtTileHeader& header = *tile.header;
    const int P = int(mesh.polygons.size());
    const int V = int(mesh.vertices.size());
    const int C = header.offMeshConCount;
    const bool fromPolygon = (header.flags & TileFlagDetailFromPolygon) != 0;
    int E = 0;
    int DV = 0;
    int DT = 0;
    for (int i = 0; i < P; ++i)
    {
        const CarvePolygon& polygon = mesh.polygons[size_t(i)];
        const dtDetailSubMesh& source = tile.detailMeshes[mesh.sourceIndexes[size_t(i)]];
        E += polygon.vertCount;
        // Such a polygon gets a plain fan over its corners: n - 2 triangles and no detail
        // vertices.
        if (!fromPolygon && polygon.carved != 0)
        {
            DT += polygon.vertCount - 2;
            continue;
        }
        DV += source.vertCount;
        DT += source.triCount;
    }
    // Record sizes in bytes. One carved quad with a fan and no links takes 104 + 4 * 12 + 36 + 4 *
    // 12 + 12 + 2 * 8 = 264.
    const size_t total = 104 + size_t(V + 2 * C) * 12 + size_t(P + C) * 36 + size_t(E + 4 * C) * 12 +
                         size_t(P) * 12 + size_t(DV) * 12 + size_t(DT) * 8 + size_t(C) * 40;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(total));
    if (data == nullptr)
        return nullptr;
    std::memset(data, 0, total);
    unsigned char* at = data;
    dtTileHeader* outHeader = reinterpret_cast<dtTileHeader*>(at);
    at += 104;
    float* verts = reinterpret_cast<float*>(at);
    at += size_t(V + 2 * C) * 12;
    dtPolygon* polys = reinterpret_cast<dtPolygon*>(at);
    at += size_t(P + C) * 36;
    at += size_t(E + 4 * C) * 12; // links: rebuilt when the tile is added
    dtDetailSubMesh* details = reinterpret_cast<dtDetailSubMesh*>(at);
    at += size_t(P) * 12;
    float* detailVerts = reinterpret_cast<float*>(at);
    at += size_t(DV) * 12;
    dtDetailTriangle* detailTris = reinterpret_cast<dtDetailTriangle*>(at);
    at += size_t(DT) * 8;
    dtTileOffMeshLink* links = reinterpret_cast<dtTileOffMeshLink*>(at);

    for (int i = 0; i < V; ++i)
    {
        const CarvePoint& p = mesh.vertices[size_t(i)];
        verts[i * 3 + 0] = p.x + origin.x;
        verts[i * 3 + 1] = p.y + origin.y;
        verts[i * 3 + 2] = p.z + origin.z;
    }
    // Link end points are the last 2 * C vertices of the source tile and again follow the ground
    // vertices here.
    if (C > 0)
        std::memcpy(&verts[V * 3], &tile.verts[(header.vertCount - 2 * C) * 3], size_t(2 * C) * 12);

    const float* bmin = header.bmin;
    const float* bmax = header.bmax;
    for (int i = 0; i < P; ++i)
    {
        const CarvePolygon& carved = mesh.polygons[size_t(i)];
        const dtPolygon& source = tile.polys[mesh.sourceIndexes[size_t(i)]];
        dtPolygon& polygon = polys[i];
        polygon.vertCount = uint8_t(carved.vertCount);
        const uint8_t area = source.GetArea();
        // One bit per area: area 2 gives flags 4, and an area of 32 or more gets none.
        polygon.flags = area < 32 ? (1u << area) : 0u;
        polygon.areaAndType = area;
        for (int k = 0; k < carved.vertCount; ++k)
        {
            polygon.verts[k] = carved.verts[k];
            polygon.neis[k] = carved.neighbours[k];
            // An edge without a neighbour is a wall or lies on the tile border. A border edge,
            // with both ends within 0.01 of one side, gets 0x8000 plus 0, 2, 4 or 6 for x max, z
            // max, x min or z min, so that it can be linked to the next tile. An edge made by a
            // cut inside the tile stays 0.
            if (carved.neighbours[k] != 0)
                continue;
            const float* a = &verts[carved.verts[k] * 3];
            const float* b = &verts[carved.verts[(k + 1) % carved.vertCount] * 3];
            if (NearSide(a[0], b[0], bmax[0]))
                polygon.neis[k] = 0x8000;
            else if (NearSide(a[2], b[2], bmax[2]))
                polygon.neis[k] = 0x8002;
            else if (NearSide(a[0], b[0], bmin[0]))
                polygon.neis[k] = 0x8004;
            else if (NearSide(a[2], b[2], bmin[2]))
                polygon.neis[k] = 0x8006;
        }
    }
    for (int k = 0; k < C; ++k)
    {
        // Link polygons come after the P ground polygons, so carving changes their indices. With V
        // = 50 the second link uses vertices 52 and 53.
        polys[P + k] = tile.polys[header.offMeshBase + k];
        polys[P + k].verts[0] = uint16_t(V + 2 * k);
        polys[P + k].verts[1] = uint16_t(V + 2 * k + 1);
    }

    uint32_t vertBase = 0;
    uint32_t triBase = 0;
    for (int i = 0; i < P; ++i)
    {
        const CarvePolygon& carved = mesh.polygons[size_t(i)];
        const int sourceIndex = mesh.sourceIndexes[size_t(i)];
        const dtDetailSubMesh& source = tile.detailMeshes[sourceIndex];
        dtDetailSubMesh& detail = details[i];
        detail.vertBase = vertBase;
        detail.triBase = triBase;
        if (!fromPolygon && carved.carved != 0)
        {
            const int count = carved.vertCount - 2;
            for (int j = 0; j < count; ++j)
            {
                dtDetailTriangle& triangle = detailTris[triBase + uint32_t(j)];
                triangle.verts[0] = 0;
                triangle.verts[1] = uint16_t(j + 1);
                triangle.verts[2] = uint16_t(j + 2);
                // Two bits per edge; 1, 4 and 16 mark edges on the polygon's outline. The middle
                // edge is on it in every fan triangle, the first only at j = 0, the last only in
                // the final one: a quad gets 5 and 20, a lone triangle 21.
                triangle.edgeFlags = uint16_t(4 | (j == 0 ? 1 : 0) | (j == count - 1 ? 16 : 0));
            }
            detail.triCount = uint16_t(count);
            triBase += uint32_t(count);
            continue;
        }
        std::memcpy(&detailVerts[vertBase * 3], &tile.detailVerts[source.vertBase * 3],
                    size_t(source.vertCount) * 12);
        std::memcpy(&detailTris[triBase], &tile.detailTris[source.triBase], size_t(source.triCount) * 8);
        if (fromPolygon)
        {
            // Detail vertices are numbered after the polygon's corners, so a new corner count
            // moves them: from 4 corners to 6, index 4 becomes 6 and still names the first detail
            // vertex.
            const int shift = carved.vertCount - tile.polys[sourceIndex].vertCount;
            for (int j = 0; j < source.triCount; ++j)
            {
                dtDetailTriangle& triangle = detailTris[triBase + uint32_t(j)];
                for (uint16_t& index : triangle.verts)
                    index = uint16_t(index + shift);
                triangle.edgeFlags = 0;
            }
        }
        detail.vertCount = source.vertCount;
        detail.triCount = source.triCount;
        vertBase += source.vertCount;
        triBase += source.triCount;
    }
    for (int k = 0; k < C; ++k)
    {
        links[k] = tile.offMeshCons[k];
        links[k].poly = uint16_t(P + k);
    }

    *outHeader = header;
    // The copied header keeps bounds, tile position and agent size; the counts must fit the new
    // sections. No bounding volume nodes are written, hence their count of 0.
    outHeader->polyCount = P + C;
    outHeader->vertCount = V + 2 * C;
    outHeader->maxLinkCount = E + 4 * C;
    outHeader->detailMeshCount = P;
    outHeader->detailVertCount = DV;
    outHeader->detailTriCount = DT;
    outHeader->bvNodeCount = 0;
    outHeader->offMeshConCount = C;
    outHeader->offMeshBase = P;
    size = int(total);
    return data;
}

void CarveTile(dtNavMesh& mesh, int slot, const std::vector<const NavMeshCarving::Record*>& obstacles,
               const unsigned char* tileSet, size_t tileSetSize)
{
    const dtMeshTile* tile = mesh.getTileByIndex(slot);
    if (obstacles.empty() || tile->header == nullptr)
        return;
    const dtTileHeader& header = *tile->header;
    // Coordinates near 0 keep more float precision than distant world positions. Hulls and
    // vertices must share this origin, and BuildCarvedTileData adds it back.
    const Vector3f origin((header.bmin[0] + header.bmax[0]) * 0.5F, (header.bmin[1] + header.bmax[1]) * 0.5F,
                          (header.bmin[2] + header.bmax[2]) * 0.5F);
    std::vector<CarveHull> hulls;
    for (const NavMeshCarving::Record* record : obstacles)
    {
        CarveHull hull = BuildCarveHull(record->transform, record->extents, record->bounds, origin,
                                        header.walkableRadius, header.walkableHeight);
        if (!hull.empty())
            hulls.push_back(hull);
    }
    CarveMesh carve;
    if (!TileToCarveMesh(tile, origin, carve) || !carvePolygons(carve, hulls))
        return;
    cleanCarveMesh(carve);
    const int polygonCount = int(carve.polygons.size()) + header.offMeshConCount;
    // Link polygons count as well. With 10 polygon bits, 1023 polygons pass and 1024 do not.
    // Vertices are limited because polygons store them as 16-bit indices.
    if (polygonCount >= (1 << mesh.m_PolyBits) ||
        carve.vertices.size() + size_t(2 * header.offMeshConCount) > 0xFFFF)
    {
        // More polygons than the references can name: the tile stays uncarved.
        const NavMeshObstacle* first = obstacles.front()->obstacle;
        char message[256];
        std::snprintf(
            message, sizeof(message),
            "Carving navigation tile (%d, %d) layer %d with obstacle '%s'%s needs more polygons than a "
            "tile may hold; the tile is left uncut",
            header.x, header.y, header.layer, first != nullptr ? first->GetName() : "",
            obstacles.size() > 1 ? " and others" : "");
        LogMessage(message, 0, "", __LINE__, 1, first != nullptr ? first->GetInstanceID() : 0);
        return;
    }
    int size = 0;
    // Built before the removal: the old tile is the source, and it stays in use if the allocation
    // fails.
    unsigned char* data = BuildCarvedTileData(carve, *tile, origin, size);
    if (data == nullptr)
        return;
    // Read before the tile is removed; addTile takes it so that references to the tile keep their
    // base.
    const dtPolygonRef ref = mesh.getPolyRefBase(tile);
    mesh.removeTile(ref, nullptr, nullptr);
    if (dtStatusFailed(mesh.addTile(data, size, TileOwnsData, ref, nullptr)))
    {
        // The mesh takes ownership of the block only when addTile succeeds.
        dtFree(data);
        // A failed carve must not lose the tile.
        Restore(mesh, slot, tileSet, tileSetSize);
    }
}
