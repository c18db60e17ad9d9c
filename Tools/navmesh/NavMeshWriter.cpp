/*
 * Turns a described tile into one contiguous byte block, and packs several such blocks into a set.
 * The tile writer depends on the bounds already being in the source, because border codes, link
 * sides and the quantised tree are all measured against them. It first settles polygons and
 * vertices, then derives detail triangles, the tree and the link capacity from those, and only
 * then fills the header, whose counts must match the arrays that follow it. Nothing is shared
 * between calls, and everything goes out through one raw byte append.
 */
#include "Tools/navmesh/NavMeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/navigation/core/NavGeometry.h"

namespace
{
// Absolute tolerance in world units, for border vertices whose float coordinates are slightly off
// the computed tile edge.
const float kBorderEpsilon = 0.0001F;

// Smallest number of bits whose range covers count values: 5 gives 3, 8 gives 3, and 1 or less
// gives 0. The 64-bit shift keeps counts above 2^30 from overflowing the comparison.
uint32_t BitsFor(int32_t count)
{
    uint32_t bits = 0;
    while ((int64_t(1) << bits) < count)
        ++bits;
    return bits;
}

// Copies the object's memory as it is, padding included and in host byte order, so the struct
// layout is the stored format. T must be trivially copyable.
template <class T> void Append(std::vector<unsigned char>& out, const T& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Both ends must lie on the same side; an edge that merely touches a corner with one end does not
// count. The low bits name the side: 0 for +x, 2 for +z, 4 for -x, 6 for -z. A result of 0 means
// no border, which stays distinct from +x because that carries ExternalEdge.
uint16_t BorderCode(const float* a, const float* b, const float* bmin, const float* bmax)
{
    auto same = [](float u, float v) { return std::fabs(u - v) <= kBorderEpsilon; };
    if (same(a[0], bmax[0]) && same(b[0], bmax[0]))
        return ExternalEdge | 0;
    if (same(a[2], bmax[2]) && same(b[2], bmax[2]))
        return ExternalEdge | 2;
    if (same(a[0], bmin[0]) && same(b[0], bmin[0]))
        return ExternalEdge | 4;
    if (same(a[2], bmin[2]) && same(b[2], bmin[2]))
        return ExternalEdge | 6;
    return 0;
}

// Carries the polygon index with its box, since sorting moves the items away from their polygon
// order.
struct BoundsItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int index;
};

// Lower bounds round down and upper bounds round up, so rounding never shrinks a box. The negated
// test also sends NaN to 0, and large values clamp before the cast, which would otherwise be
// undefined.
uint16_t Quantise(float v, bool up)
{
    const float q = up ? std::ceil(v) : std::floor(v);
    if (!(q > 0.0F))
        return 0;
    return q >= 65535.0F ? 0xffff : uint16_t(q);
}

// Writes the tree depth first, each parent ahead of its children. The range must hold at least one
// item: an empty one would never reach the leaf case and would recurse without end.
void Subdivide(std::vector<BoundsItem>& items, int imin, int imax, std::vector<dtBoundsNode>& nodes)
{
    const int count = imax - imin;
    // The slot is claimed before the children are added and filled by index afterwards, because
    // their push_back calls can reallocate the vector.
    const size_t current = nodes.size();
    nodes.push_back(dtBoundsNode());
    dtBoundsNode node;
    if (count == 1)
    {
        std::memcpy(node.bmin, items[imin].bmin, sizeof(node.bmin));
        std::memcpy(node.bmax, items[imin].bmax, sizeof(node.bmax));
        node.index = items[imin].index;
        nodes[current] = node;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        node.bmin[axis] = 0xffff;
        node.bmax[axis] = 0;
        for (int i = imin; i < imax; ++i)
        {
            node.bmin[axis] = std::min(node.bmin[axis], items[i].bmin[axis]);
            node.bmax[axis] = std::max(node.bmax[axis], items[i].bmax[axis]);
        }
    }
    int axis = 0;
    // The strict comparison keeps the lower axis on a tie.
    for (int a = 1; a < 3; ++a)
    {
        if (node.bmax[a] - node.bmin[a] > node.bmax[axis] - node.bmin[axis])
            axis = a;
    }
    // The index breaks ties, so equal boxes still give the same order and the same output bytes.
    std::sort(items.begin() + imin, items.begin() + imax,
              [axis](const BoundsItem& l, const BoundsItem& r)
              { return l.bmin[axis] != r.bmin[axis] ? l.bmin[axis] < r.bmin[axis] : l.index < r.index; });
    const int split = imin + count / 2;
    Subdivide(items, imin, split, nodes);
    Subdivide(items, split, imax, nodes);
    // A leaf holds a polygon index, zero or above; an inner node holds minus the size of its
    // subtree, itself included, which tells how far to jump to skip it. Three leaves make five
    // nodes, so that root stores -5.
    node.index = -int(nodes.size() - current);
    nodes[current] = node;
}
} // namespace

// With origin x -64, width 32 and tile.x 2, x runs from 0 to 32. The y range starts at the origin
// height and only widens, so it always contains that height. Links contribute their start point
// only.
void NavTileBounds(const dtMeshParams& params, NavTileSource& tile)
{
    tile.bmin[0] = params.origin[0] + float(tile.x) * params.tileWidth;
    tile.bmax[0] = tile.bmin[0] + params.tileWidth;
    tile.bmin[2] = params.origin[2] + float(tile.y) * params.tileHeight;
    tile.bmax[2] = tile.bmin[2] + params.tileHeight;
    tile.bmin[1] = params.origin[1];
    tile.bmax[1] = params.origin[1];
    for (size_t i = 0; i < tile.verts.size() / 3; ++i)
    {
        tile.bmin[1] = std::min(tile.bmin[1], tile.verts[i * 3 + 1]);
        tile.bmax[1] = std::max(tile.bmax[1], tile.verts[i * 3 + 1]);
    }
    for (const NavTileSource::OffMeshLink& link : tile.offMeshLinks)
    {
        tile.bmin[1] = std::min(tile.bmin[1], link.start[1]);
        tile.bmax[1] = std::max(tile.bmax[1], link.start[1]);
    }
}

std::vector<unsigned char> WriteNavTile(const NavTileSource& tile)
{
    const int groundCount = int(tile.polys.size());
    const int linkCount = int(tile.offMeshLinks.size());
    const int groundVerts = int(tile.verts.size() / 3);

    std::vector<dtPolygon> polys(static_cast<size_t>(groundCount + linkCount));
    // A copy, because link end points are appended later. Trailing floats that do not make a full
    // vertex are dropped.
    std::vector<float> verts(tile.verts.begin(), tile.verts.begin() + groundVerts * 3);
    int internalEdges = 0, borderEdges = 0;
    for (int i = 0; i < groundCount; ++i)
    {
        const NavTileSource::Polygon& source = tile.polys[size_t(i)];
        dtPolygon& poly = polys[size_t(i)];
        std::memset(&poly, 0, sizeof(poly));
        poly.firstLink = NullIndex;
        poly.vertCount = uint8_t(std::min<size_t>(source.verts.size(), MaxPolygonVertices));
        poly.areaAndType = uint8_t(source.area & 0x3f);
        // One flag bit per area. Areas from 32 up get no flag, as a shift that wide is undefined.
        poly.flags = source.area < 32 ? 1u << source.area : 0u;
        for (int k = 0; k < poly.vertCount; ++k)
            poly.verts[k] = source.verts[size_t(k)];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const uint16_t a = poly.verts[k];
            const uint16_t b = poly.verts[(k + 1) % poly.vertCount];
            // Neighbours with the same winding run along a shared edge in opposite directions, so
            // a-b is matched against b-a. The first match wins and is stored as index plus one,
            // leaving 0 for "none": edge 4-7 here and 7-4 in polygon 2 stores 3.
            for (int j = 0; j < groundCount && poly.neis[k] == 0; ++j)
            {
                const std::vector<uint16_t>& other = tile.polys[size_t(j)].verts;
                for (size_t m = 0; j != i && m < other.size(); ++m)
                {
                    if (other[m] == b && other[(m + 1) % other.size()] == a)
                        poly.neis[k] = uint16_t(j + 1);
                }
            }
            // Tried only when no polygon shares the edge. The index checks keep the vertex
            // pointers inside the array.
            if (poly.neis[k] == 0 && a < groundVerts && b < groundVerts)
                poly.neis[k] = BorderCode(&verts[a * 3], &verts[b * 3], tile.bmin, tile.bmax);
            if (poly.neis[k] != 0)
                ++((poly.neis[k] & ExternalEdge) != 0 ? borderEdges : internalEdges);
        }
    }

    std::vector<dtTileOffMeshLink> links(static_cast<size_t>(linkCount));
    for (int i = 0; i < linkCount; ++i)
    {
        const NavTileSource::OffMeshLink& source = tile.offMeshLinks[size_t(i)];
        dtPolygon& poly = polys[size_t(groundCount + i)];
        std::memset(&poly, 0, sizeof(poly));
        poly.firstLink = NullIndex;
        poly.vertCount = 2;
        poly.verts[0] = uint16_t(verts.size() / 3);
        verts.insert(verts.end(), source.start, source.start + 3);
        poly.verts[1] = uint16_t(verts.size() / 3);
        verts.insert(verts.end(), source.end, source.end + 3);
        // A two-vertex polygon leaves this slot free, so it carries the link type.
        poly.verts[5] = source.linkType;
        poly.areaAndType = uint8_t((source.area & 0x3f) | (OffMeshPolygonType << 6));
        poly.flags = source.area < 32 ? 1u << source.area : 0u;

        dtTileOffMeshLink& link = links[size_t(i)];
        std::memset(&link, 0, sizeof(link));
        std::memcpy(link.pos, source.start, sizeof(source.start));
        std::memcpy(link.pos + 3, source.end, sizeof(source.end));
        link.rad = source.radius;
        link.costOverride = -1.0F;
        link.poly = uint16_t(groundCount + i);
        link.flags = source.bidirectional ? OffMeshLinkBidirectional : 0;
        link.side = classifyPointOutsideBounds(source.end, tile.bmin, tile.bmax);
        link.userId = source.userId;
    }

    std::vector<dtDetailSubMesh> detailMeshes(static_cast<size_t>(groundCount));
    std::vector<dtDetailTriangle> detailTris;
    for (int i = 0; i < groundCount; ++i)
    {
        dtDetailSubMesh& sub = detailMeshes[size_t(i)];
        sub.vertBase = 0;
        sub.vertCount = 0;
        sub.triBase = uint32_t(detailTris.size());
        const int n = polys[size_t(i)].vertCount;
        // Fans out from vertex 0, giving n - 2 triangles: a quad becomes (0,1,2) and (0,2,3). With
        // detailFromPolygon set, each sub-mesh stays but has no triangles.
        for (int k = 1; !tile.detailFromPolygon && k + 1 < n; ++k)
        {
            dtDetailTriangle tri;
            tri.verts[0] = 0;
            tri.verts[1] = uint16_t(k);
            tri.verts[2] = uint16_t(k + 1);
            // Two bits per triangle edge, set where the edge is also a polygon edge. The middle
            // edge always is, the first only in the first triangle, the last only in the last. A
            // quad gives 5 and 20, a lone triangle 21.
            tri.edgeFlags = uint16_t((k == 1 ? 1 : 0) | (1 << 2) | (k + 1 == n - 1 ? 1 << 4 : 0));
            detailTris.push_back(tri);
        }
        sub.triCount = uint16_t(detailTris.size() - sub.triBase);
    }

    float quantFactor = tile.quantFactor;
    const float extent = std::max(
        {tile.bmax[0] - tile.bmin[0], tile.bmax[1] - tile.bmin[1], tile.bmax[2] - tile.bmin[2], 1.0F});
    // Replaces a factor that is zero, negative, NaN or too fine for 16 bits. An extent of 128
    // gives about 512; extents below roughly 65.5 hit the cap of 1000.
    if (!(quantFactor > 0.0F) || extent * quantFactor > 65534.0F)
        quantFactor = std::min(1000.0F, 65534.0F / extent);
    std::vector<dtBoundsNode> nodes;
    if (tile.boundsTree && groundCount > 0)
    {
        std::vector<BoundsItem> items(static_cast<size_t>(groundCount));
        for (int i = 0; i < groundCount; ++i)
        {
            const dtPolygon& poly = polys[size_t(i)];
            BoundsItem& item = items[size_t(i)];
            item.index = i;
            for (int axis = 0; axis < 3; ++axis)
            {
                float lo = verts[poly.verts[0] * 3 + axis], hi = lo;
                for (int k = 1; k < poly.vertCount; ++k)
                {
                    lo = std::min(lo, verts[poly.verts[k] * 3 + axis]);
                    hi = std::max(hi, verts[poly.verts[k] * 3 + axis]);
                }
                item.bmin[axis] = Quantise((lo - tile.bmin[axis]) * quantFactor, false);
                item.bmax[axis] = Quantise((hi - tile.bmin[axis]) * quantFactor, true);
            }
        }
        Subdivide(items, 0, groundCount, nodes);
    }

    // Internal edges were counted once from each side, so each direction gets a slot. Ten of them,
    // four border edges and one link give 10 + 16 + 4 + 8 = 38. An explicit 0 is honoured.
    const int linkCapacity =
        tile.linkCapacity >= 0 ? tile.linkCapacity : internalEdges + borderEdges * 4 + linkCount * 4 + 8;

    dtTileHeader header;
    std::memset(&header, 0, sizeof(header));
    header.magic = NavMeshMagic;
    header.version = NavMeshVersion;
    header.x = tile.x;
    header.y = tile.y;
    header.layer = tile.layer;
    header.userId = tile.userId;
    header.polyCount = int32_t(polys.size());
    header.vertCount = int32_t(verts.size() / 3);
    header.maxLinkCount = linkCapacity;
    // Covers ground polygons only, while polyCount also includes the link polygons that start at
    // offMeshBase.
    header.detailMeshCount = int32_t(detailMeshes.size());
    header.detailVertCount = 0;
    header.detailTriCount = int32_t(detailTris.size());
    header.bvNodeCount = int32_t(nodes.size());
    header.offMeshConCount = linkCount;
    header.offMeshBase = groundCount;
    header.flags = tile.detailFromPolygon ? TileFlagDetailFromPolygon : 0;
    header.walkableHeight = tile.walkableHeight;
    header.walkableRadius = tile.walkableRadius;
    header.walkableClimb = tile.walkableClimb;
    std::memcpy(header.bmin, tile.bmin, sizeof(header.bmin));
    std::memcpy(header.bmax, tile.bmax, sizeof(header.bmax));
    header.bvQuantFactor = quantFactor;

    // The fields set above give counts, not offsets, so a reader finds each array from those
    // counts and this exact order.
    std::vector<unsigned char> out;
    Append(out, header);
    for (float v : verts)
        Append(out, v);
    for (const dtPolygon& poly : polys)
        Append(out, poly);
    dtPolyLink emptyLink;
    std::memset(&emptyLink, 0, sizeof(emptyLink));
    for (int i = 0; i < linkCapacity; ++i)
        Append(out, emptyLink);
    for (const dtDetailSubMesh& sub : detailMeshes)
        Append(out, sub);
    for (const dtDetailTriangle& tri : detailTris)
        Append(out, tri);
    for (const dtBoundsNode& node : nodes)
        Append(out, node);
    for (const dtTileOffMeshLink& link : links)
        Append(out, link);
    return out;
}

// Packs salt, slot and polygon from high bits to low. With 100 tiles (7 bits), 1000 polygons (10
// bits) and slot 3 the result is 2^17 + 3 * 1024 = 134144. The slot must be below maxTiles, or it
// spills into the salt.
dtPolygonRef NavTileSetRef(const dtMeshParams& params, int slot)
{
    const uint32_t tileBits = BitsFor(params.maxTiles);
    const uint32_t polyBits = BitsFor(params.maxPolys);
    // Fewer than 10 salt bits cannot be loaded; the set is refused there.
    if (tileBits + polyBits > 22)
        return 0;
    return (1u << (tileBits + polyBits)) | (uint32_t(slot) << polyBits);
}

// Each entry is its reference, a 32-bit byte size and the data, in the order given. The size is
// what lets a reader step to the next entry.
std::vector<unsigned char> WriteNavTileSet(const dtMeshParams& params,
                                           const std::vector<NavTileSetEntry>& entries)
{
    dtTileSetHeader header;
    header.magic = TileSetMagic;
    header.version = TileSetVersion;
    header.tileCount = int32_t(entries.size());
    header.params = params;
    std::vector<unsigned char> out;
    Append(out, header);
    for (const NavTileSetEntry& entry : entries)
    {
        Append(out, entry.ref);
        Append(out, uint32_t(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}
