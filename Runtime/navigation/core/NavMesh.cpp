/*
 * Keeps navigation tiles in a fixed array of slots and joins their polygons with links,
 * identifying them by references that pack a salt, a tile slot and a polygon index. initTiles must
 * succeed before addTile accepts data. addTile points a slot straight into the caller's buffer,
 * then links polygons inside the tile, its off-mesh connections, and the stacked and adjacent
 * tiles in both directions; removeTile empties the slot and changes its salt. A slot sits either
 * in the free list or in one bucket of the position hash, and both chains run through the same
 * next field.
 */
#include "Runtime/navigation/core/NavMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/navigation/core/NavMeshTileData.h"
#include "Runtime/navigation/core/OffMeshLinks.h"

// Blocks are 16-byte aligned and charged to the navigation label. dtFree passes the same label
// back, so memory from here has to be released through it.
void* dtAlloc(size_t size)
{
    return MallocWithLabel(size, 16, kMemNavigation, 0, __FILE__, __LINE__);
}

void* dtRealloc(void* pointer, size_t size)
{
    return ReallocWithLabel(pointer, size, 16, kMemNavigation, 0, __FILE__, __LINE__);
}

// Accepts null, which lets the cleanup paths below free tables that were never allocated.
void dtFree(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, kMemNavigation);
}

// Even codes are the four straight neighbours and odd codes the diagonals, in steps around the
// tile from 0 at +x. Codes four apart are exact opposites: 1 gives (1, 1) and 5 gives (-1, -1).
// The mask keeps the table index within 0..7.
void dtSideOffset(int side, int& dx, int& dy)
{
    static const int kOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    dx = kOffsets[side & 7][0];
    dy = kOffsets[side & 7][1];
}

namespace
{
const int kMaxNeighbourTiles = 32;
const int kMaxEdgeNeighbours = 4;

// Smears the highest set bit of v - 1 downwards and adds one, so exact powers stay put: 25 gives
// 32 and 32 gives 32. Zero wraps round and gives 0, a result initTiles has to handle.
uint32_t NextPow2(uint32_t v)
{
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

// Rounds down, so it is exact only for powers of two; callers pass it the result of NextPow2. Both
// 0 and 1 give 0.
uint32_t Log2(uint32_t v)
{
    uint32_t r = 0;
    while (v > 1)
    {
        v >>= 1;
        ++r;
    }
    return r;
}

// The bucket is cut out with an AND, so mask must be a power of two minus one. Unsigned arithmetic
// gives negative coordinates a well-defined bucket as well.
uint32_t TileHash(int x, int y, int mask)
{
    return (uint32_t(x) * 0x8da6b343u + uint32_t(y) * 0xd8163841u) & uint32_t(mask);
}

// Neighbouring coordinates wrap like the hash does instead of overflowing.
int OffsetCoordinate(int value, int delta)
{
    return int(uint32_t(value) + uint32_t(delta));
}

// Takes the head of the tile's free chain, which is threaded through the next fields of the unused
// links. The returned link still holds old contents, so the caller must fill in all its fields.
uint32_t AllocLink(dtMeshTile* tile)
{
    if (tile->linksFreeList == NullIndex)
        return NullIndex;
    uint32_t link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

// Overwrites the link's next field, so the caller must have read that field and unhooked the link
// from its polygon first.
void FreeLink(dtMeshTile* tile, uint32_t link)
{
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}

// Pushes a link at the front of a polygon's list; false when the tile's link storage is used up.
// An off-mesh link end lands on the polygon found for it only within its radius across and the
// climb height up or down: the search box is clamped into the tile, so a floor far below counts.
bool LandsWithinReach(const float* point, const float* nearest, float radius, float climb)
{
    // The reach is a circle, while the search extents are equal in x and z. With radius 1, a hit
    // offset by 0.9 on both axes gives 1.62 and is refused.
    const float dx = nearest[0] - point[0];
    const float dz = nearest[2] - point[2];
    return dx * dx + dz * dz <= radius * radius && std::fabs(nearest[1] - point[1]) <= climb;
}

// On success the new link is poly->firstLink, which connectExtLinks relies on to fill in the
// portal range afterwards. The range starts as 0..0. On failure the polygon's list is unchanged.
bool PushLink(dtMeshTile* tile, dtPolygon* poly, dtPolygonRef target, uint8_t edge, uint8_t side)
{
    uint32_t index = AllocLink(tile);
    if (index == NullIndex)
        return false;
    dtPolyLink& link = tile->links[index];
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
    link.next = poly->firstLink;
    poly->firstLink = index;
    return true;
}

// Packs a fraction along an edge into a byte, rounding down: 0.5 gives 127. The negated comparison
// also sends NaN to 0, since converting NaN or an out-of-range float to an integer is undefined.
uint8_t PortalByte(float t)
{
    if (!(t >= 0.0F))
        return 0;
    if (t > 1.0F)
        return 255;
    return uint8_t(t * 255.0F);
}

// Reduces a border edge to two points of (position along the border, height), ordered by position.
// Sides 0 and 4 run along z, sides 2 and 6 along x. Diagonal sides give an all-zero slab, which
// OverlapSlabs refuses for any positive px.
void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    if (side == 0 || side == 4)
    {
        if (va[2] < vb[2])
        {
            bmin[0] = va[2], bmin[1] = va[1], bmax[0] = vb[2], bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[2], bmin[1] = vb[1], bmax[0] = va[2], bmax[1] = va[1];
        }
    }
    else if (side == 2 || side == 6)
    {
        if (va[0] < vb[0])
        {
            bmin[0] = va[0], bmin[1] = va[1], bmax[0] = vb[0], bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[0], bmin[1] = vb[1], bmax[0] = va[0], bmax[1] = va[1];
        }
    }
    else
    {
        bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0.0F;
    }
}

// Gives the coordinate that is constant along a border: x for sides 0 and 4, z for sides 2 and 6.
// Two edges can only meet when these values agree.
float SlabCoord(const float* v, int side)
{
    if (side == 0 || side == 4)
        return v[0];
    if (side == 2 || side == 6)
        return v[2];
    return 0.0F;
}

// Tells whether two edges on the same border share a stretch and come close enough in height
// there. px trims the shared stretch at both ends, and py is the climb height.
bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px,
                  float py)
{
    // Trimming drops edges that merely touch at a corner: spans 0..4 and 4..8 with px 0.01 give
    // 4.01 and 3.99, which is no overlap.
    const float minx = std::fmax(amin[0] + px, bmin[0] + px);
    const float maxx = std::fmin(amax[0] - px, bmax[0] - px);
    if (!(minx <= maxx))
        return false;
    // Each edge becomes a line, height = slope * position + offset, so both heights can be
    // compared at the two ends of the shared stretch.
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak;
    const float amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk;
    const float bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy;
    const float dmax = bmaxy - amaxy;
    // Opposite signs mean one edge is above at one end and below at the other, so they cross and
    // no height limit applies.
    if (dmin * dmax < 0.0F)
        return true;
    // Compared as squares to spare the absolute values. The gap may be up to twice py at either
    // end: a climb of 0.5 allows a difference of 1.0.
    const float thr = (py * 2.0F) * (py * 2.0F);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Walks the whole chain in the worst case. A hit proves that the slot holds no tile, and that
// addTile's later walk to the same slot will end.
bool IsOnFreeList(const dtMeshTile* head, const dtMeshTile* tile)
{
    for (; head != nullptr; head = head->next)
    {
        if (head == tile)
            return true;
    }
    return false;
}

const float* Vertex(const dtMeshTile* tile, uint16_t index)
{
    return &tile->verts[index * 3];
}
} // namespace

// The object is built in memory from dtAlloc, so it has to go back through destroyNavMesh and not
// through delete. Returns null when the allocation fails.
dtNavMesh* createNavMesh()
{
    void* storage = dtAlloc(sizeof(dtNavMesh));
    if (storage == nullptr)
        return nullptr;
    return new (storage) dtNavMesh();
}

// Returns the mesh to its empty state and may be called repeatedly, as each table is checked and
// then cleared. Tile buffers are freed only when flagged TileOwnsData; the others stay with
// whoever supplied them.
static void ReleaseTables(dtNavMesh* mesh)
{
    if (mesh->m_DynamicData != nullptr)
    {
        // Both loops need m_MaxTiles, so it is reset only at the end. The per-slot storage must go
        // before the array that holds its pointers.
        for (int i = 0; i < mesh->m_MaxTiles; ++i)
        {
            dtTileDynamicData& dynamic = mesh->m_DynamicData[i];
            dtFree(dynamic.heads);
            dynamic.links.FreeStorage();
            dynamic.offMeshLinks.FreeStorage();
        }
        dtFree(mesh->m_DynamicData);
        mesh->m_DynamicData = nullptr;
    }
    if (mesh->m_Tiles != nullptr)
    {
        for (int i = 0; i < mesh->m_MaxTiles; ++i)
        {
            if ((mesh->m_Tiles[i].flags & TileOwnsData) != 0)
                dtFree(mesh->m_Tiles[i].data);
        }
    }
    dtFree(mesh->m_PosLookup);
    dtFree(mesh->m_Tiles);
    mesh->m_PosLookup = nullptr;
    mesh->m_Tiles = nullptr;
    mesh->m_NextFree = nullptr;
    mesh->m_MaxTiles = 0;
    mesh->m_TileCount = 0;
}

void destroyNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    ReleaseTables(mesh);
    mesh->~dtNavMesh();
    dtFree(mesh);
}

// Drops whatever the mesh held before looking at the parameters, so a failed call leaves it empty
// rather than as it was. maxTiles and maxPolys size the reference fields, while slotCount sets how
// many slots really exist.
dtResult dtNavMesh::initTiles(const dtMeshParams& params, int slotCount)
{
    ReleaseTables(this);
    // The tile sizes are tested as !(x > 0), which also refuses NaN; infinity passes that test and
    // is caught by isfinite.
    if (params.maxTiles < 1 || params.maxPolys < 1 || slotCount < 1 || !std::isfinite(params.origin[0]) ||
        !std::isfinite(params.origin[1]) || !std::isfinite(params.origin[2]) || !(params.tileWidth > 0.0F) ||
        !(params.tileHeight > 0.0F) || !std::isfinite(params.tileWidth) || !std::isfinite(params.tileHeight))
        return StatusFailure | StatusInvalidParam;

    // A reference has 32 bits, and the salt gets what the other two fields leave. With 1000 tiles
    // and 4000 polygons the fields take 10 and 12 bits, leaving 10 for the salt, the least
    // accepted. The cap of 31 keeps later shifts by the salt width below the width of the type.
    const uint32_t tileBits = Log2(NextPow2(uint32_t(params.maxTiles)));
    const uint32_t polyBits = Log2(NextPow2(uint32_t(params.maxPolys)));
    const int saltBits = int(32 - tileBits - polyBits) < 31 ? int(32 - tileBits - polyBits) : 31;
    if (tileBits + polyBits > 32 || saltBits < 10)
        return StatusFailure | StatusInvalidParam;
    // Slots beyond the tile field would alias the salt of the references they hand out.
    if (uint32_t(slotCount) > (1u << tileBits))
        return StatusFailure | StatusInvalidParam;

    std::memcpy(m_Origin, params.origin, sizeof(m_Origin));
    m_TileWidth = params.tileWidth;
    m_TileHeight = params.tileHeight;
    m_MaxTiles = slotCount;
    // Aims at about four slots per bucket: 100 slots give 25, rounded up to 32 buckets. Fewer than
    // four slots make NextPow2 return 0, hence the minimum of one bucket, whose mask is 0.
    m_TileLutSize = int(NextPow2(uint32_t(slotCount / 4)));
    if (m_TileLutSize == 0)
        m_TileLutSize = 1;
    m_TileLutMask = m_TileLutSize - 1;

    m_DynamicData = static_cast<dtTileDynamicData*>(dtAlloc(sizeof(dtTileDynamicData) * size_t(slotCount)));
    m_Tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * size_t(slotCount)));
    m_PosLookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * size_t(m_TileLutSize)));
    // Nothing has been constructed in the tables yet, so freeing the raw blocks is enough.
    // Clearing the pointers and m_MaxTiles keeps a later ReleaseTables from touching them.
    if (m_DynamicData == nullptr || m_Tiles == nullptr || m_PosLookup == nullptr)
    {
        dtFree(m_DynamicData);
        dtFree(m_Tiles);
        dtFree(m_PosLookup);
        m_DynamicData = nullptr;
        m_Tiles = nullptr;
        m_PosLookup = nullptr;
        m_MaxTiles = 0;
        return StatusFailure | StatusOutOfMemory;
    }
    for (int i = 0; i < slotCount; ++i)
        new (&m_DynamicData[i]) dtTileDynamicData();
    std::memset(m_Tiles, 0, sizeof(dtMeshTile) * size_t(slotCount));
    std::memset(m_PosLookup, 0, sizeof(dtMeshTile*) * size_t(m_TileLutSize));
    m_NextFree = nullptr;
    // Runs backwards so that slot 0 ends up at the head and slots are first handed out in
    // ascending order. Salts start at 1 because salt 0 is reserved to keep reference 0 invalid.
    for (int i = slotCount - 1; i >= 0; --i)
    {
        m_Tiles[i].salt = 1;
        m_Tiles[i].next = m_NextFree;
        m_NextFree = &m_Tiles[i];
    }
    m_TileBits = tileBits;
    m_PolyBits = polyBits;
    m_SaltBits = uint32_t(saltBits);
    m_TileCount = 0;
    return StatusSuccess;
}

// Installs a tile in place, without copying: the slot points into data, and linking writes to its
// vertices and links, so the buffer must outlive the tile. A nonzero wantedRef asks for that exact
// slot and salt, so references made with them resolve again. On failure the buffer is not freed
// here, even with TileOwnsData set.
dtResult dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtPolygonRef wantedRef,
                            dtPolygonRef* result)
{
    if (m_Tiles == nullptr || data == nullptr)
        return StatusFailure | StatusInvalidParam;
    char reason[160];
    // Comes before any header field is used, because the counts in the header decide where the
    // section pointers below will point.
    const dtResult valid = dtValidateTileData(data, dataSize, m_PolyBits, reason, sizeof(reason));
    if (dtStatusFailed(valid))
    {
        if ((valid & StatusInvalidParam) != 0)
        {
            char message[256];
            std::snprintf(message, sizeof(message), "Navigation tile data rejected: %s", reason);
            VELTO_LOG_ERROR(message);
        }
        return valid;
    }
    dtTileHeader* header = reinterpret_cast<dtTileHeader*>(data);
    // Position and layer together identify a tile, so a second one with the same three values is
    // refused.
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return StatusFailure;

    dtMeshTile* tile = nullptr;
    if (wantedRef == 0)
    {
        if (m_NextFree == nullptr)
            return StatusFailure | StatusOutOfMemory;
    }
    else
    {
        const uint32_t slot = decodePolyIdTile(wantedRef);
        // The range test must come first, since the slot number indexes m_Tiles. A slot that is
        // not on the free list is already occupied.
        if (slot >= uint32_t(m_MaxTiles) || !IsOnFreeList(m_NextFree, &m_Tiles[slot]))
            return StatusFailure | StatusOutOfMemory;
    }
    // Taken before anything changes, so a failed allocation leaves the mesh as it was.
    uint32_t* heads = nullptr;
    if (header->polyCount > 0)
    {
        heads = static_cast<uint32_t*>(dtAlloc(sizeof(uint32_t) * size_t(header->polyCount)));
        if (heads == nullptr)
            return StatusFailure | StatusOutOfMemory;
    }

    if (wantedRef == 0)
    {
        tile = m_NextFree;
        m_NextFree = tile->next;
        tile->next = nullptr;
    }
    else
    {
        dtMeshTile* target = &m_Tiles[decodePolyIdTile(wantedRef)];
        dtMeshTile* previous = nullptr;
        // The chain is singly linked, so removing a slot from its middle takes a walk to find the
        // one before it. IsOnFreeList has already shown that target is there.
        for (dtMeshTile* walk = m_NextFree; walk != target; walk = walk->next)
            previous = walk;
        if (previous == nullptr)
            m_NextFree = target->next;
        else
            previous->next = target->next;
        const uint32_t salt = decodePolyIdSalt(wantedRef);
        // A salt of 0 would make reference 0 valid.
        target->salt = salt != 0 ? salt : 1;
        tile = target;
        tile->next = nullptr;
    }

    // From here next belongs to the bucket chain instead of the free list. The newest tile goes to
    // the front.
    const uint32_t bucket = TileHash(header->x, header->y, m_TileLutMask);
    tile->next = m_PosLookup[bucket];
    m_PosLookup[bucket] = tile;

    // The sections lie back to back in this fixed order, each starting where the previous one
    // ends: 4 vertices take 48 bytes. Changing the order here means changing it in whatever writes
    // the data.
    unsigned char* d = data + sizeof(dtTileHeader);
    tile->verts = reinterpret_cast<float*>(d);
    d += sizeof(float) * 3 * size_t(header->vertCount);
    tile->polys = reinterpret_cast<dtPolygon*>(d);
    d += sizeof(dtPolygon) * size_t(header->polyCount);
    tile->links = reinterpret_cast<dtPolyLink*>(d);
    d += sizeof(dtPolyLink) * size_t(header->maxLinkCount);
    tile->detailMeshes = reinterpret_cast<dtDetailSubMesh*>(d);
    d += sizeof(dtDetailSubMesh) * size_t(header->detailMeshCount);
    tile->detailVerts = reinterpret_cast<float*>(d);
    d += sizeof(float) * 3 * size_t(header->detailVertCount);
    tile->detailTris = reinterpret_cast<dtDetailTriangle*>(d);
    d += sizeof(dtDetailTriangle) * size_t(header->detailTriCount);
    // Null tells users there is no tree. The other sections may be empty too, but then their
    // pointers simply equal the start of the next section and only the count tells.
    tile->bvTree = header->bvNodeCount != 0 ? reinterpret_cast<dtBoundsNode*>(d) : nullptr;
    d += sizeof(dtBoundsNode) * size_t(header->bvNodeCount);
    tile->offMeshCons = reinterpret_cast<dtTileOffMeshLink*>(d);

    // Chains all links into one free list, 0 to 1 to 2 and so on, ending in NullIndex. Whatever
    // next values the buffer brought along are discarded.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : NullIndex;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? uint32_t(i + 1) : NullIndex;

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // Must run before the other connect steps, because it resets every polygon's firstLink and
    // would lose links added earlier. It also needs the header and section pointers set above.
    connectIntLinks(tile);
    connectOwnOffMeshLinks(tile);

    dtMeshTile* neighbours[kMaxNeighbourTiles];
    // The tile is already in its bucket with its header set, so this list includes the tile
    // itself, which the loop has to skip.
    int count = getTilesAt(header->x, header->y, neighbours, kMaxNeighbourTiles);
    for (int i = 0; i < count; ++i)
    {
        if (neighbours[i] == tile)
            continue;
        connectExtLinks(tile, neighbours[i], -1);
        connectExtLinks(neighbours[i], tile, -1);
        connectExtOffMeshLinks(tile, neighbours[i], -1);
        connectExtOffMeshLinks(neighbours[i], tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = getNeighbourTilesAt(header->x, header->y, side, neighbours, kMaxNeighbourTiles);
        for (int i = 0; i < count; ++i)
        {
            // Links are one-way records stored in the tile they start from, so each pair of tiles
            // is processed twice with the roles swapped and the side reversed.
            connectExtLinks(tile, neighbours[i], side);
            connectExtLinks(neighbours[i], tile, dtOppositeSide(side));
            connectExtOffMeshLinks(tile, neighbours[i], side);
            connectExtOffMeshLinks(neighbours[i], tile, dtOppositeSide(side));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);
    prepareTileDynamicData(this, getTileSlot(tile), header->polyCount, heads);
    ++m_TileCount;
    return StatusSuccess;
}

// Links polygons that share an edge within the tile. Off-mesh polygons get an empty list here and
// are linked by the off-mesh steps.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolygonRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPolygon* poly = &tile->polys[i];
        poly->firstLink = NullIndex;
        if (poly->GetType() == OffMeshPolygonType)
            continue;
        // Since PushLink adds at the front, going from the last edge to the first leaves the list
        // in ascending edge order.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const uint16_t nei = poly->neis[j];
            if (nei == 0 || (nei & ExternalEdge) != 0)
                continue;
            // Neighbour numbers are stored one higher than the index, with 0 meaning no neighbour:
            // 5 stands for polygon 4. The base reference has polygon index 0, so OR is enough to
            // insert it.
            PushLink(tile, poly, base | uint32_t(nei - 1), uint8_t(j), 0xff);
        }
    }
}

// Attaches the ends of this tile's off-mesh connections that lie in the tile itself. With side
// 0xff that is both ends; otherwise only the start, and connectExtOffMeshLinks handles the far
// end.
void dtNavMesh::connectOwnOffMeshLinks(dtMeshTile* tile)
{
    const dtPolygonRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtTileOffMeshLink* con = &tile->offMeshCons[i];
        dtPolygon* offPoly = &tile->polys[con->poly];
        const float extents[3] = {con->rad, tile->header->walkableClimb, con->rad};
        const int ends = con->side == 0xff ? 2 : 1;
        for (int end = 0; end < ends; ++end)
        {
            const float* point = &con->pos[end * 3];
            float nearest[3];
            const dtPolygonRef ref = findNearestPolyInTile(tile, point, extents, nearest);
            if (ref == 0)
                continue;
            if (!LandsWithinReach(point, nearest, con->rad, tile->header->walkableClimb))
                continue;
            // Moves the connection's vertex onto the surface found, so a path over it starts or
            // ends exactly on the polygon. con->pos keeps the original point.
            float* v = &tile->verts[offPoly->verts[end] * 3];
            v[0] = nearest[0], v[1] = nearest[1], v[2] = nearest[2];
            if (!PushLink(tile, offPoly, ref, uint8_t(end), 0xff))
                continue;
            // The link from the ground polygon onto the connection is what lets it be entered. A
            // one-way connection gets none at its far end, so it can be left there but not
            // entered.
            if (end == 1 && (con->flags & OffMeshLinkBidirectional) == 0)
                continue;
            dtPolygon* landPoly = &tile->polys[decodePolyIdPoly(ref)];
            PushLink(tile, landPoly, base | con->poly, 0xff, 0xff);
        }
    }
}

// Collects the polygons of tile that have a border edge on the given side matching the edge va-vb,
// and returns how many it stored. For each it writes the shared stretch to ranges as two world
// positions, in z for sides 0 and 4 and in x for 2 and 6. Matches beyond capacity are not
// recorded.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side,
                                   dtPolygonRef* refs, float* ranges, int capacity) const
{
    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = SlabCoord(va, side);
    const uint16_t code = uint16_t(ExternalEdge | side);
    const dtPolygonRef base = getPolyRefBase(tile);
    int found = 0;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPolygon* poly = &tile->polys[i];
        for (int j = 0; j < poly->vertCount; ++j)
        {
            if (poly->neis[j] != code)
                continue;
            const float* vc = Vertex(tile, poly->verts[j]);
            const float* vd = Vertex(tile, poly->verts[(j + 1) % poly->vertCount]);
            // Both edges must lie on the same border line within 0.01, otherwise comparing their
            // stretches would mean nothing.
            if (std::fabs(apos - SlabCoord(vc, side)) > 0.01F)
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01F, tile->header->walkableClimb))
                continue;
            if (found < capacity)
            {
                refs[found] = base | uint32_t(i);
                ranges[found * 2 + 0] = std::fmax(amin[0], bmin[0]);
                ranges[found * 2 + 1] = std::fmin(amax[0], bmax[0]);
                ++found;
            }
            // One match per polygon is enough, so its remaining edges are not examined.
            break;
        }
    }
    return found;
}

// Adds links from tile's border edges to matching polygons in target, stored in tile only. A side
// of -1 takes border edges of every direction, which is how stacked tiles are joined.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPolygon* poly = &tile->polys[i];
        for (int j = 0; j < poly->vertCount; ++j)
        {
            if ((poly->neis[j] & ExternalEdge) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = Vertex(tile, poly->verts[j]);
            const float* vb = Vertex(tile, poly->verts[(j + 1) % poly->vertCount]);
            dtPolygonRef refs[kMaxEdgeNeighbours];
            float ranges[kMaxEdgeNeighbours * 2];
            const int count =
                findConnectingPolys(va, vb, target, dtOppositeSide(dir), refs, ranges, kMaxEdgeNeighbours);
            for (int k = 0; k < count; ++k)
            {
                // When the link storage is used up, firstLink is still an older link, so the range
                // code below must not run.
                if (!PushLink(tile, poly, refs[k], uint8_t(j), uint8_t(dir)))
                    continue;
                dtPolyLink& link = tile->links[poly->firstLink];
                float tmin, tmax;
                if (dir == 0 || dir == 4)
                {
                    // Turns the shared stretch into fractions from va to vb. For an edge from z 10
                    // to z 0 and a stretch 2.5..5, this gives 0.75 and 0.5; the swap below orders
                    // them, and they are stored as 127 and 191.
                    tmin = (ranges[k * 2 + 0] - va[2]) / (vb[2] - va[2]);
                    tmax = (ranges[k * 2 + 1] - va[2]) / (vb[2] - va[2]);
                }
                else if (dir == 2 || dir == 6)
                {
                    tmin = (ranges[k * 2 + 0] - va[0]) / (vb[0] - va[0]);
                    tmax = (ranges[k * 2 + 1] - va[0]) / (vb[0] - va[0]);
                }
                else
                    continue;
                if (tmin > tmax)
                {
                    const float t = tmin;
                    tmin = tmax;
                    tmax = t;
                }
                link.bmin = PortalByte(tmin);
                link.bmax = PortalByte(tmax);
            }
        }
    }
}

// Lands the far ends of target's connections on polygons of tile; side is the direction from tile
// to target. Unlike in connectExtLinks, the connections scanned belong to target, and so does the
// vertex that gets moved.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    // Stacked tiles share their bounds, so a link of the other layer whose end lies inside
    // (side 0xFF) may land on this layer.
    const uint8_t matchSide = side == -1 ? uint8_t(0xff) : uint8_t(dtOppositeSide(side));
    const uint8_t backSide = side == -1 ? uint8_t(0xff) : uint8_t(side);
    const dtPolygonRef targetBase = getPolyRefBase(target);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtTileOffMeshLink* con = &target->offMeshCons[i];
        if (con->side != matchSide)
            continue;
        const float extents[3] = {con->rad, target->header->walkableClimb, con->rad};
        const float* point = &con->pos[3];
        float nearest[3];
        const dtPolygonRef ref = findNearestPolyInTile(tile, point, extents, nearest);
        if (ref == 0)
            continue;
        if (!LandsWithinReach(point, nearest, con->rad, target->header->walkableClimb))
            continue;
        dtPolygon* offPoly = &target->polys[con->poly];
        float* v = &target->verts[offPoly->verts[1] * 3];
        v[0] = nearest[0], v[1] = nearest[1], v[2] = nearest[2];
        // The forward link goes into target's storage, and the return link of a bidirectional
        // connection into tile's, because a link must live in the same tile as the polygon that
        // lists it.
        PushLink(target, offPoly, ref, 1, matchSide);
        if ((con->flags & OffMeshLinkBidirectional) != 0)
        {
            dtPolygon* landPoly = &tile->polys[decodePolyIdPoly(ref)];
            PushLink(tile, landPoly, targetBase | con->poly, 0xff, backSide);
        }
    }
}

void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, const dtMeshTile* target)
{
    const uint32_t targetSlot = uint32_t(getTileSlot(target));
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPolygon* poly = &tile->polys[i];
        uint32_t previous = NullIndex;
        uint32_t index = poly->firstLink;
        while (index != NullIndex)
        {
            dtPolyLink& link = tile->links[index];
            // Read before FreeLink, which reuses the field for the free chain. previous stays
            // where it is after a removal, since it still precedes the next link.
            const uint32_t next = link.next;
            if (link.side != 0xff && decodePolyIdTile(link.ref) == targetSlot)
            {
                if (previous == NullIndex)
                    poly->firstLink = next;
                else
                    tile->links[previous].next = next;
                FreeLink(tile, index);
            }
            else
                previous = index;
            index = next;
        }
    }
}

// Empties the slot that ref names; a stale salt or an empty slot is refused. A buffer owned by the
// mesh is freed and reported as null with size 0, while any other is handed back through data and
// dataSize, either of which may be null.
dtResult dtNavMesh::removeTile(dtPolygonRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0 || m_Tiles == nullptr)
        return StatusFailure | StatusInvalidParam;
    const uint32_t slot = decodePolyIdTile(ref);
    if (slot >= uint32_t(m_MaxTiles))
        return StatusFailure | StatusInvalidParam;
    dtMeshTile* tile = &m_Tiles[slot];
    if (tile->salt != decodePolyIdSalt(ref) || tile->header == nullptr)
        return StatusFailure | StatusInvalidParam;

    clearTileDynamicData(this, int(slot));

    // The bucket is computed from the header, which lies inside the tile's buffer. Every step that
    // reads the header therefore has to come before dtFree below.
    const uint32_t bucket = TileHash(tile->header->x, tile->header->y, m_TileLutMask);
    dtMeshTile* previous = nullptr;
    for (dtMeshTile* walk = m_PosLookup[bucket]; walk != nullptr; previous = walk, walk = walk->next)
    {
        if (walk == tile)
        {
            if (previous == nullptr)
                m_PosLookup[bucket] = tile->next;
            else
                previous->next = tile->next;
            break;
        }
    }

    dtMeshTile* neighbours[kMaxNeighbourTiles];
    int count = getTilesAt(tile->header->x, tile->header->y, neighbours, kMaxNeighbourTiles);
    for (int i = 0; i < count; ++i)
    {
        if (neighbours[i] != tile)
            unconnectExtLinks(neighbours[i], tile);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = getNeighbourTilesAt(tile->header->x, tile->header->y, side, neighbours, kMaxNeighbourTiles);
        for (int i = 0; i < count; ++i)
            unconnectExtLinks(neighbours[i], tile);
    }

    if ((tile->flags & TileOwnsData) != 0)
    {
        dtFree(tile->data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }

    tile->header = nullptr;
    tile->flags = 0;
    tile->linksFreeList = 0;
    tile->data = nullptr;
    tile->dataSize = 0;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    tile->offMeshCons = nullptr;
    // Changing the salt makes references to the removed tile fail the salt comparison. It wraps
    // within its field and skips 0: with 10 bits, 1023 is followed by 1.
    tile->salt = (tile->salt + 1) & ((1u << m_SaltBits) - 1);
    if (tile->salt == 0)
        tile->salt = 1;
    // Only now, out of its bucket, may the slot reuse next for the free list. It goes to the
    // front, so the next addTile without a wanted reference takes it.
    tile->next = m_NextFree;
    m_NextFree = tile;
    --m_TileCount;
    return StatusSuccess;
}

// Tiles with other coordinates can share the bucket, so the position and layer are compared in
// full. Returns null when nothing matches or before initTiles.
dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_PosLookup == nullptr)
        return nullptr;
    for (dtMeshTile* tile = m_PosLookup[TileHash(x, y, m_TileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y &&
            tile->header->layer == layer)
            return tile;
    }
    return nullptr;
}

// Gathers the tiles of all layers at one position, most recently added first, and stores at most
// capacity of them.
int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int capacity) const
{
    if (m_PosLookup == nullptr)
        return 0;
    int count = 0;
    for (dtMeshTile* tile = m_PosLookup[TileHash(x, y, m_TileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && count < capacity)
            tiles[count++] = tile;
    }
    return count;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int capacity) const
{
    int dx, dy;
    dtSideOffset(side, dx, dy);
    return getTilesAt(OffsetCoordinate(x, dx), OffsetCoordinate(y, dy), tiles, capacity);
}

// Checks slot and salt but not whether the slot holds a tile, so the header of the result may be
// null. getTileAndPolyByRef makes that check too.
dtMeshTile* dtNavMesh::getTileByRef(dtPolygonRef ref) const
{
    if (ref == 0 || m_Tiles == nullptr)
        return nullptr;
    const uint32_t slot = decodePolyIdTile(ref);
    if (slot >= uint32_t(m_MaxTiles))
        return nullptr;
    dtMeshTile* tile = &m_Tiles[slot];
    if (tile->salt != decodePolyIdSalt(ref))
        return nullptr;
    return tile;
}

// Resolves a reference with every check: slot range, salt, occupied slot and polygon index. The
// outputs are written only on success. Reference 0 returns plain failure, which sets it apart from
// a malformed or outdated reference.
dtResult dtNavMesh::getTileAndPolyByRef(dtPolygonRef ref, const dtMeshTile** tile,
                                        const dtPolygon** poly) const
{
    if (ref == 0)
        return StatusFailure;
    if (m_Tiles == nullptr)
        return StatusFailure | StatusInvalidParam;
    const uint32_t slot = decodePolyIdTile(ref);
    const uint32_t index = decodePolyIdPoly(ref);
    if (slot >= uint32_t(m_MaxTiles))
        return StatusFailure | StatusInvalidParam;
    const dtMeshTile* found = &m_Tiles[slot];
    if (found->salt != decodePolyIdSalt(ref) || found->header == nullptr)
        return StatusFailure | StatusInvalidParam;
    if (index >= uint32_t(found->header->polyCount))
        return StatusFailure | StatusInvalidParam;
    *tile = found;
    *poly = &found->polys[index];
    return StatusSuccess;
}

// Skips all checks, so the reference must already be known to be valid; otherwise the array
// accesses go out of bounds or through a null polygon pointer.
void dtNavMesh::getTileAndPolyByRefUnchecked(dtPolygonRef ref, const dtMeshTile** tile,
                                             const dtPolygon** poly) const
{
    const dtMeshTile* found = &m_Tiles[decodePolyIdTile(ref)];
    *tile = found;
    *poly = &found->polys[decodePolyIdPoly(ref)];
}

bool dtNavMesh::isValidPolyRef(dtPolygonRef ref) const
{
    const dtMeshTile* tile;
    const dtPolygon* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// The reference of the tile's polygon 0. Callers OR a polygon index into it, which works because
// those low bits are zero. It holds the current salt, so it must not be kept across a removal.
dtPolygonRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return encodePolyId(tile->salt, uint32_t(getTileSlot(tile)), 0);
}
