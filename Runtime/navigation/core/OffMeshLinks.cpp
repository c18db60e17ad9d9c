/*
 * Keeps the off-mesh links added at run time and gives access to those stored in tiles. Each tile
 * slot owns a pool of links, a pool of link records and one list head per stored polygon; a record
 * is addressed like a polygon, with an index counted on from the tile's polyCount. Adding a link
 * snaps both ends to polygons, fills a record and connects record and polygons through pool links,
 * which firstDynamicLink and nextDynamicLink then walk. prepareTileDynamicData has to set up a
 * slot before links can be hung on its polygons. Getters that accept both kinds try the runtime
 * record first, then the stored link.
 */
#include "Runtime/navigation/core/OffMeshLinks.h"

#include <cmath>
#include <new>

#include "Runtime/navigation/core/NavGeometry.h"

// Takes the first free element and grows the pool when none is left; NullIndex when it cannot
// grow. Growing may move the storage, so callers keep indexes across a call, not pointers or
// references to elements.
template <class T> uint32_t dtIndexPool<T>::Allocate()
{
    if (freeHead == NullIndex)
    {
        const int32_t grown = capacity == 0 ? 4 : capacity * 2;
        // Capacity goes 4, 8, 16 and so on. The byte limit also keeps the doubling within int32_t:
        // 12-byte links stop below 178,956,971 elements.
        if (grown > capacity && size_t(grown) <= size_t(0x7fffffff) / sizeof(T))
        {
            T* bigger = static_cast<T*>(dtRealloc(storage, sizeof(T) * size_t(grown)));
            if (bigger != nullptr)
            {
                storage = bigger;
                // The free list is empty here, so the new elements become the whole list. Growing
                // from 4 to 8 chains 4, 5, 6, 7 and makes 4 the head.
                for (int32_t i = capacity; i < grown; ++i)
                {
                    new (&storage[i]) T();
                    storage[i].next = i + 1 < grown ? uint32_t(i + 1) : NullIndex;
                }
                freeHead = uint32_t(capacity);
                capacity = grown;
            }
        }
        if (freeHead == NullIndex)
            return NullIndex;
    }
    const uint32_t index = freeHead;
    freeHead = storage[index].next;
    // Zero is a valid index, not an end mark. The caller must set next before a list walk reaches
    // the element, since walks stop at NullIndex.
    storage[index].next = 0;
    return index;
}

// The element goes to the front of the free list and is the next one allocated. Its next field is
// overwritten, so a caller walking a list reads next first. Releasing an index twice would turn
// the free list into a loop.
template <class T> void dtIndexPool<T>::Release(uint32_t index)
{
    storage[index].next = freeHead;
    freeHead = index;
}

// Frees every element at once but keeps the storage. Indexes held elsewhere, such as list heads,
// become stale and must be reset along with the pool.
template <class T> void dtIndexPool<T>::Reset()
{
    // With no elements the head has to stay NullIndex; setting it to 0 would offer an element that
    // does not exist.
    if (capacity == 0)
        return;
    for (int32_t i = 0; i < capacity; ++i)
    {
        new (&storage[i]) T();
        storage[i].next = i + 1 < capacity ? uint32_t(i + 1) : NullIndex;
    }
    freeHead = 0;
}

template <class T> void dtIndexPool<T>::FreeStorage()
{
    dtFree(storage);
    storage = nullptr;
    capacity = 0;
    freeHead = NullIndex;
}

// The member bodies live in this source file, so the two element types used by other files are
// instantiated here.
template struct dtIndexPool<dtPolyLink>;
template struct dtIndexPool<dtDynamicOffMeshLink>;

namespace
{
const int kMaxNeighbourTiles = 32;

// Pushes a link onto a list held in a slot's link pool; false when the pool cannot grow.
bool PushPoolLink(dtTileDynamicData& dynamic, uint32_t& head, dtPolygonRef target, uint8_t edge, uint8_t side)
{
    // Allocate may move the link storage, so the element is looked up afterwards, and head must
    // live outside this pool: in a heads array or in a link record.
    const uint32_t index = dynamic.links.Allocate();
    if (index == NullIndex)
        return false;
    dtPolyLink& link = dynamic.links.storage[index];
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
    link.next = head;
    head = index;
    return true;
}

// Unlinks and releases every link the predicate accepts. previous moves on only past links that
// stay, so neighbouring removals work: dropping B and C from A, B, C, D first points A at C, then
// at D.
template <class Predicate> void RemovePoolLinks(dtTileDynamicData& dynamic, uint32_t& head, Predicate drop)
{
    uint32_t previous = NullIndex;
    uint32_t index = head;
    while (index != NullIndex)
    {
        dtPolyLink& link = dynamic.links.storage[index];
        // Read before Release, which reuses the field for the free list.
        const uint32_t next = link.next;
        if (drop(link))
        {
            if (previous == NullIndex)
                head = next;
            else
                dynamic.links.storage[previous].next = next;
            dynamic.links.Release(index);
        }
        else
            previous = index;
        index = next;
    }
}

// One bit per area, so area 3 gives 8. Areas outside 0 to 31 give 0, which also avoids an
// undefined shift.
uint32_t AreaFlags(int area)
{
    return area >= 0 && area < 32 ? 1u << area : 0u;
}

// The slot's live tile and the polygon index of a reference, salt compared.
const dtMeshTile* LiveTile(const dtNavMesh* mesh, dtPolygonRef ref)
{
    const dtMeshTile* tile = mesh->getTileByRef(ref);
    return tile != nullptr && tile->header != nullptr ? tile : nullptr;
}

// Resolves a reference to a runtime record, or null when it names a stored polygon, a tile that is
// gone or a record not in use. With 120 stored polygons, polygon index 123 is record 3.
dtDynamicOffMeshLink* FindRuntimeLink(const dtNavMesh* mesh, dtPolygonRef ref)
{
    if (mesh->m_DynamicData == nullptr)
        return nullptr;
    const dtMeshTile* tile = LiveTile(mesh, ref);
    if (tile == nullptr)
        return nullptr;
    const dtTileDynamicData& dynamic = mesh->m_DynamicData[mesh->getTileSlot(tile)];
    const uint32_t poly = mesh->decodePolyIdPoly(ref);
    if (poly < uint32_t(tile->header->polyCount))
        return nullptr;
    const uint32_t record = poly - uint32_t(tile->header->polyCount);
    if (record >= uint32_t(dynamic.offMeshLinks.capacity) || !dynamic.offMeshLinks.storage[record].inUse)
        return nullptr;
    return &dynamic.offMeshLinks.storage[record];
}

// A stored polygon of a live tile whose extra-link list exists.
uint32_t* ExtraHead(dtNavMesh* mesh, dtPolygonRef ref)
{
    const dtMeshTile* tile = LiveTile(mesh, ref);
    if (tile == nullptr || mesh->m_DynamicData == nullptr)
        return nullptr;
    dtTileDynamicData& dynamic = mesh->m_DynamicData[mesh->getTileSlot(tile)];
    const uint32_t poly = mesh->decodePolyIdPoly(ref);
    // clearTileDynamicData sets polyCount to 0, so a cleared slot refuses every index here.
    if (poly >= uint32_t(dynamic.polyCount) || dynamic.heads == nullptr)
        return nullptr;
    return &dynamic.heads[poly];
}
} // namespace

// Readies a slot for a tile with polyCount stored polygons. The slot takes ownership of heads,
// which must have room for polyCount entries and is later given to dtFree. Both pools are reset
// because links left from an earlier tile would carry indexes of its polygons.
void prepareTileDynamicData(dtNavMesh* mesh, int slot, int polyCount, uint32_t* heads)
{
    dtTileDynamicData& dynamic = mesh->m_DynamicData[slot];
    dtFree(dynamic.heads);
    dynamic.polyCount = polyCount;
    dynamic.heads = heads;
    for (int i = 0; i < polyCount; ++i)
        heads[i] = NullIndex;
    dynamic.links.Reset();
    dynamic.offMeshLinks.Reset();
    dynamic.activeList = NullIndex;
}

// Detaches a tile that is leaving. It must run while the tile's header is still set, since the
// neighbours are found from its coordinates.
void clearTileDynamicData(dtNavMesh* mesh, int slot)
{
    const dtMeshTile* tile = &mesh->m_Tiles[slot];
    dtMeshTile* neighbours[kMaxNeighbourTiles];
    for (int side = 0; side < 8; ++side)
    {
        const int count =
            mesh->getNeighbourTilesAt(tile->header->x, tile->header->y, side, neighbours, kMaxNeighbourTiles);
        // A landing polygon in a neighbour carries the side that faces the link's start tile,
        // which seen from there is the opposite one. Links tagged 0xff stay.
        const uint8_t back = uint8_t(dtOppositeSide(side));
        for (int i = 0; i < count; ++i)
        {
            dtTileDynamicData& other = mesh->m_DynamicData[mesh->getTileSlot(neighbours[i])];
            for (int p = 0; p < other.polyCount && other.heads != nullptr; ++p)
                RemovePoolLinks(other, other.heads[p],
                                [back](const dtPolyLink& link) { return link.side == back; });
        }
    }
    dtTileDynamicData& dynamic = mesh->m_DynamicData[slot];
    dynamic.polyCount = 0;
    dtFree(dynamic.heads);
    dynamic.heads = nullptr;
    dynamic.activeList = NullIndex;
    // Makes FindRuntimeLink refuse the old references. The pools themselves are rebuilt by
    // prepareTileDynamicData when the slot is filled again.
    for (int32_t i = 0; i < dynamic.offMeshLinks.capacity; ++i)
        dynamic.offMeshLinks.storage[i].inUse = 0;
}

// Drops the runtime links of every slot while the tiles stay in place. The heads arrays are kept,
// but each head must be emptied because its index would point into the rebuilt free list.
void resetDynamicData(dtNavMesh* mesh)
{
    if (mesh->m_DynamicData == nullptr)
        return;
    for (int slot = 0; slot < mesh->m_MaxTiles; ++slot)
    {
        dtTileDynamicData& dynamic = mesh->m_DynamicData[slot];
        dynamic.links.Reset();
        dynamic.offMeshLinks.Reset();
        dynamic.activeList = NullIndex;
        for (int p = 0; p < dynamic.polyCount && dynamic.heads != nullptr; ++p)
            dynamic.heads[p] = NullIndex;
    }
}

// Returns the new link's reference, or 0 when it is refused. Tiles, polygons, distances and the
// index range are all checked before a record is taken, so those refusals leave the mesh
// unchanged.
dtPolygonRef addDynamicOffMeshLink(dtNavMesh* mesh, const float* startPos, const float* endPos,
                                   uint32_t userId, int bidirectional, int area)
{
    if (mesh->m_TileCount == 0 || mesh->m_DynamicData == nullptr)
        return 0;
    int tx, ty;
    if (!TileCoordinate((startPos[0] - mesh->m_Origin[0]) / mesh->m_TileWidth, tx) ||
        !TileCoordinate((startPos[2] - mesh->m_Origin[2]) / mesh->m_TileHeight, ty))
        return 0;
    // Only layer 0 is considered, here for the start and below for a neighbour holding the end.
    dtMeshTile* startTile = mesh->getTileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    const dtTileHeader* header = startTile->header;
    // 0xff means the end lies within the start tile's bounds. Any other value is the side on which
    // the end tile is searched, and only the direct neighbours on that side are tried.
    const unsigned char direction = classifyPointOutsideBounds(endPos, header->bmin, header->bmax);
    dtMeshTile* endTile = nullptr;
    if (direction == 0xff)
        endTile = startTile;
    else
    {
        dtMeshTile* neighbours[kMaxNeighbourTiles];
        const int count = mesh->getNeighbourTilesAt(tx, ty, direction, neighbours, kMaxNeighbourTiles);
        for (int i = 0; i < count && endTile == nullptr; ++i)
        {
            if (neighbours[i]->header->layer == 0)
                endTile = neighbours[i];
        }
        if (endTile == nullptr)
            return 0;
    }

    // The start tile's radius and climb apply to both ends, even when the end lies in another
    // tile.
    const float radius = header->walkableRadius;
    const float climb = header->walkableClimb;
    const float extents[3] = {radius, climb, radius};
    float startNearest[3], endNearest[3];
    const dtPolygonRef startPoly = mesh->findNearestPolyInTile(startTile, startPos, extents, startNearest);
    const dtPolygonRef endPoly = mesh->findNearestPolyInTile(endTile, endPos, extents, endNearest);
    if (startPoly == 0 || endPoly == 0)
        return 0;
    const float* points[2][2] = {{startPos, startNearest}, {endPos, endNearest}};
    // The search limits each axis separately; this test is a circle on the ground plus a height
    // limit. With radius 0.5, an offset of 0.4 on both x and z is within each limit, but 0.32
    // exceeds 0.25 and the link is refused.
    for (int i = 0; i < 2; ++i)
    {
        const float dx = points[i][1][0] - points[i][0][0];
        const float dz = points[i][1][2] - points[i][0][2];
        if (dx * dx + dz * dz > radius * radius || std::fabs(points[i][1][1] - points[i][0][1]) > climb)
            return 0;
    }

    const int startSlot = mesh->getTileSlot(startTile);
    dtTileDynamicData& dynamic = mesh->m_DynamicData[startSlot];
    // The record's polygon index shares the polygon bits with the tile's own polygons; past them
    // it would spill into the slot field and name a polygon of another tile.
    const uint64_t polyIndex = uint64_t(header->polyCount) + dynamic.offMeshLinks.NextIndex();
    // With 8 polygon bits and 250 stored polygons, records 0 to 5 take indexes 250 to 255; record
    // 6 would be 256 and is refused.
    if (polyIndex >= (uint64_t(1) << mesh->m_PolyBits))
        return 0;
    const uint32_t record = dynamic.offMeshLinks.Allocate();
    if (record == NullIndex)
        return 0;
    // This reference stays valid below because the pushes allocate from the link pool, not from
    // the record pool.
    dtDynamicOffMeshLink& link = dynamic.offMeshLinks.storage[record];
    for (int i = 0; i < 3; ++i)
    {
        link.startPos[i] = startPos[i];
        link.endPos[i] = endPos[i];
        link.snappedStart[i] = startNearest[i];
        link.snappedEnd[i] = endNearest[i];
    }
    link.radius = radius;
    link.costOverride = -1.0F;
    link.reserved = 0;
    // Only the exact value 1 makes the link two-way; other non-zero values give a one-way link.
    link.bidirectional = bidirectional == 1 ? 1 : 0;
    link.side = direction;
    link.userId = userId;
    link.firstLink = NullIndex;
    link.linkType = 0;
    link.flags = AreaFlags(area);
    link.area = uint8_t(area);
    link.inUse = 1;
    // The active list runs through the same next field as the free list, so a record can be in
    // only one of them at a time.
    link.next = dynamic.activeList;
    dynamic.activeList = record;

    // The range check above guarantees that the combined value touches only the polygon bits.
    const dtPolygonRef ref = mesh->getPolyRefBase(startTile) | uint32_t(header->polyCount + int(record));
    // The record's own links name its two landing polygons: edge 0 for the start, edge 1 for the
    // end. getOffMeshLinkEndPoints tells the direction of travel from this number.
    PushPoolLink(dynamic, link.firstLink, startPoly, 0, 0xff);
    PushPoolLink(dynamic, link.firstLink, endPoly, 1, 0xff);
    PushPoolLink(dynamic, dynamic.heads[mesh->decodePolyIdPoly(startPoly)], ref, 0, 0xff);
    // A one-way link is not hung on the end polygon, so a walk of that polygon's links never meets
    // it.
    if (link.bidirectional)
    {
        // The end polygon's list belongs to the end tile's slot. The side stored with it lets
        // clearTileDynamicData find the link when the start tile leaves.
        dtTileDynamicData& endDynamic = mesh->m_DynamicData[mesh->getTileSlot(endTile)];
        const uint8_t side = direction == 0xff ? uint8_t(0xff) : uint8_t(dtOppositeSide(direction));
        PushPoolLink(endDynamic, endDynamic.heads[mesh->decodePolyIdPoly(endPoly)], ref, 1, side);
    }
    mesh->bumpChangeStamp();
    return ref;
}

// Undoes addDynamicOffMeshLink; a reference that names no live record is ignored. The record's own
// links are needed to find the landing polygons, so they are released only after those polygons
// have been cleaned.
void removeDynamicOffMeshLink(dtNavMesh* mesh, dtPolygonRef ref)
{
    dtDynamicOffMeshLink* record = FindRuntimeLink(mesh, ref);
    if (record == nullptr)
        return;
    const int slot = int(mesh->decodePolyIdTile(ref));
    dtTileDynamicData& dynamic = mesh->m_DynamicData[slot];
    for (uint32_t index = record->firstLink; index != NullIndex; index = dynamic.links.storage[index].next)
    {
        // A landing tile that has left since holds none of our links any more.
        uint32_t* head = ExtraHead(mesh, dynamic.links.storage[index].ref);
        if (head == nullptr)
            continue;
        dtTileDynamicData& target =
            mesh->m_DynamicData[mesh->decodePolyIdTile(dynamic.links.storage[index].ref)];
        // Matching by reference leaves other links on the same polygon alone. The record's own
        // links point at polygons rather than at the record, and they are in a separate list, so
        // the walk around this call is not disturbed.
        RemovePoolLinks(target, *head, [ref](const dtPolyLink& link) { return link.ref == ref; });
    }
    for (uint32_t index = record->firstLink; index != NullIndex;)
    {
        const uint32_t next = dynamic.links.storage[index].next;
        dynamic.links.Release(index);
        index = next;
    }
    record->firstLink = NullIndex;
    const uint32_t recordIndex = uint32_t(record - dynamic.offMeshLinks.storage);
    // Walking the address of each index lets the first record and later ones be unlinked by the
    // same assignment.
    uint32_t* link = &dynamic.activeList;
    while (*link != NullIndex && *link != recordIndex)
        link = &dynamic.offMeshLinks.storage[*link].next;
    if (*link == recordIndex)
        *link = record->next;
    // The record must be out of the active list by now, because Release overwrites its next field.
    record->inUse = 0;
    dynamic.offMeshLinks.Release(recordIndex);
    mesh->bumpChangeStamp();
}

const dtDynamicOffMeshLink* getDynamicOffMeshLink(const dtNavMesh* mesh, dtPolygonRef ref)
{
    return FindRuntimeLink(mesh, ref);
}

// Starts a walk over the runtime links of a stored polygon, or over the two landing links of a
// runtime record. The pointer leads into the slot's link pool and may dangle once a link is added,
// as the pool can move.
const dtPolyLink* firstDynamicLink(const dtNavMesh* mesh, const dtMeshTile* tile, dtPolygonRef ref)
{
    if (mesh->m_DynamicData == nullptr || tile == nullptr || tile->header == nullptr)
        return nullptr;
    const dtTileDynamicData& dynamic = mesh->m_DynamicData[mesh->getTileSlot(tile)];
    const uint32_t poly = mesh->decodePolyIdPoly(ref);
    uint32_t head = NullIndex;
    if (poly < uint32_t(dynamic.polyCount))
        head = dynamic.heads != nullptr ? dynamic.heads[poly] : NullIndex;
    else
    {
        const dtDynamicOffMeshLink* record = FindRuntimeLink(mesh, ref);
        // The head is an index into one slot's pool, so the tile passed in must be the one the
        // reference names.
        if (record != nullptr && mesh->decodePolyIdTile(ref) == uint32_t(mesh->getTileSlot(tile)))
            head = record->firstLink;
    }
    return head != NullIndex ? &dynamic.links.storage[head] : nullptr;
}

// The tile must be the one given to firstDynamicLink, since next is an index into that slot's
// pool.
const dtPolyLink* nextDynamicLink(const dtNavMesh* mesh, const dtMeshTile* tile, const dtPolyLink* link)
{
    if (link == nullptr || link->next == NullIndex)
        return nullptr;
    return &mesh->m_DynamicData[mesh->getTileSlot(tile)].links.storage[link->next];
}

// Does real work only for a stored polygon and a runtime link; when linkRef is no live runtime
// index or polyRef is itself one, the answer is true. The polygon's own links are walked, so the
// end polygon of a one-way link gives false.
bool isConnectedToDynamicLink(const dtNavMesh* mesh, dtPolygonRef polyRef, dtPolygonRef linkRef)
{
    const dtMeshTile* linkTile = LiveTile(mesh, linkRef);
    const bool linkIsRuntime =
        linkTile != nullptr && mesh->decodePolyIdPoly(linkRef) >= uint32_t(linkTile->header->polyCount);
    if (!linkIsRuntime)
        return true;
    const dtMeshTile* polyTile = LiveTile(mesh, polyRef);
    if (polyTile != nullptr && mesh->decodePolyIdPoly(polyRef) >= uint32_t(polyTile->header->polyCount))
        return true;
    for (const dtPolyLink* link = firstDynamicLink(mesh, polyTile, polyRef); link != nullptr;
         link = nextDynamicLink(mesh, polyTile, link))
    {
        if (link->ref == linkRef)
            return true;
    }
    return false;
}

// Writes the two ends in the order of travel, entering from prevRef. The outputs are untouched on
// failure.
dtResult dtNavMesh::getOffMeshLinkEndPoints(dtPolygonRef prevRef, dtPolygonRef ref, float* startPos,
                                            float* endPos) const
{
    if (const dtDynamicOffMeshLink* record = FindRuntimeLink(this, ref))
    {
        const dtTileDynamicData& dynamic = m_DynamicData[decodePolyIdTile(ref)];
        for (uint32_t index = record->firstLink; index != NullIndex;
             index = dynamic.links.storage[index].next)
        {
            const dtPolyLink& link = dynamic.links.storage[index];
            if (link.ref != prevRef)
                continue;
            if (link.edge > 1)
                return StatusFailure;
            // A link with edge 0 leads to the start polygon, so arriving from there runs start to
            // end; edge 1 reverses it. The snapped positions are returned, not the requested ones.
            const float* a = link.edge == 0 ? record->snappedStart : record->snappedEnd;
            const float* b = link.edge == 0 ? record->snappedEnd : record->snappedStart;
            for (int i = 0; i < 3; ++i)
            {
                startPos[i] = a[i];
                endPos[i] = b[i];
            }
            return StatusSuccess;
        }
        return StatusFailure;
    }
    const dtMeshTile* tile;
    const dtPolygon* poly;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) || poly->GetType() != OffMeshPolygonType)
        return StatusFailure;
    // Vertices 0 and 1 of a stored link are its two ends. The order is swapped when the edge 0
    // link leads somewhere other than prevRef; with no such link the stored order stands.
    int first = 0, second = 1;
    for (uint32_t index = poly->firstLink; index != NullIndex; index = tile->links[index].next)
    {
        if (tile->links[index].edge == 0)
        {
            if (tile->links[index].ref != prevRef)
                first = 1, second = 0;
            break;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        startPos[i] = tile->verts[poly->verts[first] * 3 + i];
        endPos[i] = tile->verts[poly->verts[second] * 3 + i];
    }
    return StatusSuccess;
}

// Finds the stored record behind an off-mesh polygon. With offMeshBase 100 and four links,
// polygons 100 to 103 map to records 0 to 3. Either output may be null, and both are written only
// on success, pointing into the tile's own data.
int getStoredOffMeshLink(const dtNavMesh* mesh, dtPolygonRef ref, const dtTileOffMeshLink** link,
                         const dtPolygon** poly)
{
    const dtMeshTile* tile;
    const dtPolygon* found;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &found)) ||
        found->GetType() != OffMeshPolygonType)
        return 0;
    const int index = int(mesh->decodePolyIdPoly(ref)) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return 0;
    if (link != nullptr)
        *link = &tile->offMeshCons[index];
    if (poly != nullptr)
        *poly = found;
    return 1;
}

int getStoredOffMeshLinkIndex(const dtNavMesh* mesh, dtPolygonRef ref)
{
    if (!getStoredOffMeshLink(mesh, ref, nullptr, nullptr))
        return -1;
    const dtMeshTile* tile = mesh->getTileByRef(ref);
    return int(mesh->decodePolyIdPoly(ref)) - tile->header->offMeshBase;
}

// The reverse mapping, from record number to reference. Only the slot is checked; the caller keeps
// index below the tile's offMeshConCount.
dtPolygonRef storedOffMeshLinkRef(const dtNavMesh* mesh, int slot, int index)
{
    if (slot < 0 || slot >= mesh->m_MaxTiles || mesh->m_Tiles[slot].header == nullptr)
        return 0;
    return mesh->getPolyRefBase(&mesh->m_Tiles[slot]) |
           uint32_t(index + mesh->m_Tiles[slot].header->offMeshBase);
}

dtResult setOffMeshLinkUserId(dtNavMesh* mesh, dtPolygonRef ref, uint32_t userId)
{
    const dtTileOffMeshLink* link;
    if (!getStoredOffMeshLink(mesh, ref, &link, nullptr))
        return StatusFailure;
    // The record is part of the tile's data block, so the new value is written into that block in
    // place.
    const_cast<dtTileOffMeshLink*>(link)->userId = userId;
    return StatusSuccess;
}

dtResult setOffMeshLinkActive(dtNavMesh* mesh, dtPolygonRef ref, int active)
{
    const dtPolygon* poly;
    if (!getStoredOffMeshLink(mesh, ref, nullptr, &poly))
        return StatusFailure;
    // Replaces the whole flag word: area 5 gives 32 when active is exactly 1, and any other value
    // clears it. getOffMeshLinkInfo reports the link as active while the word is not zero.
    const_cast<dtPolygon*>(poly)->flags = active == 1 ? AreaFlags(poly->GetArea()) : 0;
    mesh->bumpChangeStamp();
    return StatusSuccess;
}

dtResult setOffMeshLinkCostOverride(dtNavMesh* mesh, dtPolygonRef ref, float cost)
{
    // Every negative cost is stored as -1, the value a new runtime link starts with; a NaN fails
    // the comparison and ends up there too. Zero is kept as a real override.
    const float value = cost >= 0.0F ? cost : -1.0F;
    const dtTileOffMeshLink* link;
    if (dtDynamicOffMeshLink* record = FindRuntimeLink(mesh, ref))
        record->costOverride = value;
    else if (getStoredOffMeshLink(mesh, ref, &link, nullptr))
        const_cast<dtTileOffMeshLink*>(link)->costOverride = value;
    else
        return StatusFailure;
    mesh->bumpChangeStamp();
    return StatusSuccess;
}

// Works for both kinds of link; userId is written only on success.
dtResult getOffMeshLinkUserId(const dtNavMesh* mesh, dtPolygonRef ref, uint32_t* userId)
{
    const dtTileOffMeshLink* link;
    if (const dtDynamicOffMeshLink* record = FindRuntimeLink(mesh, ref))
        *userId = record->userId;
    else if (getStoredOffMeshLink(mesh, ref, &link, nullptr))
        *userId = link->userId;
    else
        return StatusFailure;
    return StatusSuccess;
}

// Returns 1 with all three outputs filled, or 0 with none touched. A runtime link is reported as
// active for as long as its record exists.
int getOffMeshLinkInfo(const dtNavMesh* mesh, dtPolygonRef ref, uint32_t* userId, uint16_t* linkType,
                       int* active)
{
    const dtTileOffMeshLink* link;
    const dtPolygon* poly;
    if (const dtDynamicOffMeshLink* record = FindRuntimeLink(mesh, ref))
    {
        *userId = record->userId;
        *linkType = record->linkType;
        *active = 1;
        return 1;
    }
    // A stored link keeps its type in the polygon's last vertex slot, which is free because only
    // the first two name end points.
    if (!getStoredOffMeshLink(mesh, ref, &link, &poly))
        return 0;
    *userId = link->userId;
    *linkType = poly->verts[5];
    *active = poly->flags != 0 ? 1 : 0;
    return 1;
}
