/*
 * Checks tile data and loads it from a tile set into a mesh. A tile is a header followed by packed
 * sections; a set is a header followed by entries of reference, size and tile bytes.
 * dtValidateTileData first compares the length from dtTileDataSize with the buffer, then follows
 * the indexes inside the sections. Both set loaders pass through ReadSetHeader and hand tiles to
 * the mesh through AddEntry, which copies the bytes, so the caller keeps its buffer. Failures come
 * back as status bits.
 */
#include "Runtime/navigation/core/NavMeshTileData.h"

#include <cinttypes>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/navigation/core/NavGeometry.h"

namespace
{
// Declared apart from its definition because GCC does not accept the attribute on a definition. It
// makes the compiler check each message's arguments against its format.
dtResult Reject(char* reason, size_t reasonSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Returns the failure status so that a check can report and leave in one statement. The message is
// optional: with no buffer the status is the same, and a long message is cut to fit and still
// terminated.
dtResult Reject(char* reason, size_t reasonSize, const char* format, ...)
{
    if (reason != nullptr && reasonSize > 0)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, reasonSize, format, args);
        va_end(args);
    }
    return StatusFailure | StatusInvalidParam;
}

// Entry heads follow tile bytes of any length, so they may lie at odd addresses; memcpy reads them
// without an aligned pointer.
uint32_t ReadU32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
} // namespace

// Byte length of the header plus all eight sections, or -1 when a count is negative. Four
// vertices, one polygon and two links give 104 + 48 + 36 + 24 = 212. The 64-bit sum cannot
// overflow, even with every count at its 32-bit maximum.
int64_t dtTileDataSize(const dtTileHeader& h)
{
    const int32_t counts[8] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                               h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    const int64_t sizes[8] = {12, 36, 12, 12, 12, 8, 16, 40};
    int64_t total = int64_t(sizeof(dtTileHeader));
    for (int i = 0; i < 8; ++i)
    {
        if (counts[i] < 0)
            return -1;
        total += sizes[i] * counts[i];
    }
    return total;
}

dtResult dtValidateTileData(const unsigned char* data, int dataSize, uint32_t polyBits, char* reason,
                            size_t reasonSize)
{
    // The cast keeps the comparison signed. Against a plain sizeof, a negative dataSize would turn
    // into a huge unsigned value and pass.
    if (data == nullptr || dataSize < int(sizeof(dtTileHeader)))
        return Reject(reason, reasonSize, "%d bytes do not hold the 104-byte tile header", dataSize);
    // The sections are read in place through typed pointers below, so the buffer itself has to be
    // aligned.
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return Reject(reason, reasonSize, "tile data is not 4-byte aligned");
    const dtTileHeader* h = reinterpret_cast<const dtTileHeader*>(data);
    // A wrong magic or version has its own status bit and leaves reason unwritten.
    if (h->magic != NavMeshMagic)
        return StatusFailure | StatusWrongMagic;
    if (h->version != NavMeshVersion)
        return StatusFailure | StatusWrongVersion;

    char name[64];
    std::snprintf(name, sizeof(name), "tile (%d, %d) layer %d", h->x, h->y, h->layer);
    const int64_t needed = dtTileDataSize(*h);
    if (needed < 0)
        return Reject(reason, reasonSize, "%s has a negative section count", name);
    if (needed > dataSize)
        return Reject(reason, reasonSize,
                      "%s needs %" PRId64 " bytes for its header and sections, data has %d", name, needed,
                      dataSize);
    // With polyBits 10 a tile may hold up to 1024 polygons. From 32 bits on, every int32 count
    // fits, and the guard also keeps the shift in the message defined.
    if (polyBits < 32 && uint64_t(h->polyCount) > (uint64_t(1) << polyBits))
        return Reject(reason, reasonSize, "%s has %d polygons, more than the mesh's %u per tile", name,
                      h->polyCount, 1u << polyBits);

    if (!IsFinite3(h->bmin) || !IsFinite3(h->bmax) || !std::isfinite(h->bvQuantFactor))
        return Reject(reason, reasonSize, "%s has non-finite bounds or quantisation factor", name);

    // The pointer steps through the sections in the order dtTileDataSize counts them; the two must
    // change together. The length check above keeps each section inside the buffer. The link
    // section is stepped over without being examined.
    const unsigned char* d = data + sizeof(dtTileHeader) + 12 * size_t(h->vertCount);
    const dtPolygon* polys = reinterpret_cast<const dtPolygon*>(d);
    d += 36 * size_t(h->polyCount) + 12 * size_t(h->maxLinkCount);
    const dtDetailSubMesh* detailMeshes = reinterpret_cast<const dtDetailSubMesh*>(d);
    d += 12 * size_t(h->detailMeshCount);
    const float* verts = reinterpret_cast<const float*>(data + sizeof(dtTileHeader));
    const float* detailVerts = reinterpret_cast<const float*>(d);
    for (int i = 0; i < h->vertCount; ++i)
        if (!IsFinite3(&verts[i * 3]))
            return Reject(reason, reasonSize, "%s vertex %d is not finite", name, i);
    for (int i = 0; i < h->detailVertCount; ++i)
        if (!IsFinite3(&detailVerts[i * 3]))
            return Reject(reason, reasonSize, "%s detail vertex %d is not finite", name, i);
    d += 12 * size_t(h->detailVertCount);
    const dtDetailTriangle* detailTris = reinterpret_cast<const dtDetailTriangle*>(d);
    d += 8 * size_t(h->detailTriCount);
    const dtBoundsNode* nodes = reinterpret_cast<const dtBoundsNode*>(d);
    d += 16 * size_t(h->bvNodeCount);
    const dtTileOffMeshLink* links = reinterpret_cast<const dtTileOffMeshLink*>(d);

    for (int i = 0; i < h->polyCount; ++i)
    {
        const dtPolygon& poly = polys[i];
        const int type = poly.GetType();
        if (type > OffMeshPolygonType)
            return Reject(reason, reasonSize, "%s polygon %d has unknown type %d", name, i, type);
        // An off-mesh polygon is a segment with two ends; other polygons have three to six
        // corners.
        if (type == OffMeshPolygonType ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > 6))
            return Reject(reason, reasonSize, "%s polygon %d has %d vertices", name, i, poly.vertCount);
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.verts[k] >= h->vertCount)
                return Reject(reason, reasonSize, "%s polygon %d names vertex %d of %d", name, i,
                              poly.verts[k], h->vertCount);
            // Zero means no neighbour. Without the ExternalEdge bit the value is a polygon index
            // plus one, so nei equal to polyCount still names the last polygon. With the bit, the
            // rest is a border direction from 0 to 7.
            const uint16_t nei = poly.neis[k];
            if (nei != 0 && (nei & ExternalEdge) == 0 && nei > h->polyCount)
                return Reject(reason, reasonSize, "%s polygon %d edge %d names neighbour %d of %d", name, i,
                              k, nei - 1, h->polyCount);
            if ((nei & ExternalEdge) != 0 && (nei & ~ExternalEdge) > 7)
                return Reject(reason, reasonSize, "%s polygon %d edge %d has border direction %d", name, i, k,
                              nei & ~ExternalEdge);
        }
    }

    for (int i = 0; i < h->detailMeshCount; ++i)
    {
        const dtDetailSubMesh& sub = detailMeshes[i];
        // Widened to 64 bits so that a large base plus its count cannot wrap round and pass.
        if (uint64_t(sub.triBase) + sub.triCount > uint64_t(h->detailTriCount) ||
            uint64_t(sub.vertBase) + sub.vertCount > uint64_t(h->detailVertCount))
            return Reject(reason, reasonSize, "%s detail sub-mesh %d lies outside the detail sections", name,
                          i);
        if (i >= h->polyCount)
            continue;
        const int polyVerts = polys[i].vertCount;
        for (int t = 0; t < sub.triCount; ++t)
        {
            for (int k = 0; k < 3; ++k)
            {
                const int index = detailTris[sub.triBase + t].verts[k];
                // Indexes below the polygon's vertex count name its own corners, the rest detail
                // vertices. With 4 corners and 2 detail vertices, 0 to 5 are accepted.
                if (index >= polyVerts && index - polyVerts >= sub.vertCount)
                    return Reject(reason, reasonSize, "%s detail triangle %u names vertex %d of polygon %d",
                                  name, sub.triBase + t, index, i);
            }
        }
    }

    for (int i = 0; i < h->bvNodeCount; ++i)
    {
        const int32_t index = nodes[i].index;
        // A non-negative index names a polygon. A negative one is a distance to skip forward: node
        // 3 with index -4 leads to node 7, which may equal the node count, meaning the end of the
        // tree. INT32_MIN has no 32-bit negation.
        if (index >= 0 ? index >= h->polyCount : (index == INT32_MIN || int64_t(i) - index > h->bvNodeCount))
            return Reject(reason, reasonSize, "%s bounds node %d has index %d outside the tree", name, i,
                          index);
    }

    if (h->offMeshConCount > 0 &&
        (h->offMeshBase < 0 || int64_t(h->offMeshBase) + h->offMeshConCount > h->polyCount))
        return Reject(reason, reasonSize, "%s has %d off-mesh links from polygon %d of %d", name,
                      h->offMeshConCount, h->offMeshBase, h->polyCount);
    for (int i = 0; i < h->offMeshConCount; ++i)
    {
        const int poly = links[i].poly;
        // The range test comes first so that polys is not read past its end.
        if (poly >= h->polyCount || polys[poly].GetType() != OffMeshPolygonType)
            return Reject(reason, reasonSize, "%s off-mesh link %d names polygon %d, not an off-mesh polygon",
                          name, i, poly);
    }
    return StatusSuccess;
}

// Entries vary in length, so reaching one means walking all before it. The set header's contents
// are not examined here. On success entry.data points into the caller's buffer; on false entry may
// be partly filled.
bool dtReadTileSetEntry(const unsigned char* data, size_t dataSize, int index, dtTileSetEntry& entry)
{
    if (data == nullptr || dataSize < sizeof(dtTileSetHeader) || index < 0)
        return false;
    size_t offset = sizeof(dtTileSetHeader);
    for (int i = 0;; ++i)
    {
        // offset never passes dataSize, so the subtraction cannot wrap, whereas adding an entry's
        // size to offset first might.
        if (dataSize - offset < 8)
            return false;
        entry.ref = ReadU32(data + offset);
        entry.size = ReadU32(data + offset + 4);
        offset += 8;
        if (entry.size > dataSize - offset)
            return false;
        entry.data = data + offset;
        if (i == index)
            return true;
        offset += entry.size;
    }
}

static dtResult ReadSetHeader(const unsigned char* data, size_t dataSize, dtTileSetHeader& header)
{
    if (data == nullptr || dataSize < sizeof(dtTileSetHeader))
        return StatusFailure | StatusInvalidParam;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != TileSetMagic)
        return StatusFailure | StatusWrongMagic;
    if (header.version != TileSetVersion)
        return StatusFailure | StatusWrongVersion;
    if (header.tileCount < 0)
        return StatusFailure | StatusInvalidParam;
    return StatusSuccess;
}

// Callers skip empty entries beforehand. TileOwnsData hands the copy over with the tile; when
// addTile fails, the copy still belongs to this function and is freed here.
static dtResult AddEntry(dtNavMesh* mesh, const dtTileSetEntry& entry, dtPolygonRef wantedRef)
{
    if (entry.size > uint32_t(INT32_MAX))
        return StatusFailure | StatusInvalidParam;
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(entry.size));
    if (copy == nullptr)
        return StatusFailure | StatusOutOfMemory;
    std::memcpy(copy, entry.data, entry.size);
    const dtResult status = mesh->addTile(copy, int(entry.size), TileOwnsData, wantedRef, nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// Stops at the first bad entry and returns its status; tiles added before it stay in the mesh.
dtResult initFromTileSet(dtNavMesh* mesh, const unsigned char* data, size_t dataSize)
{
    dtTileSetHeader header;
    const dtResult status = ReadSetHeader(data, dataSize, header);
    if (dtStatusFailed(status))
        return status;
    if (header.tileCount == 0)
    {
        mesh->m_TileCount = 0;
        return StatusSuccess;
    }
    // Every entry takes at least its 8-byte head: a larger count cannot be real.
    if (uint64_t(header.tileCount) > (dataSize - sizeof(dtTileSetHeader)) / 8)
        return StatusFailure | StatusInvalidParam;
    const dtResult init = mesh->initTiles(header.params, header.tileCount);
    if (dtStatusFailed(init))
        return init;
    size_t offset = sizeof(dtTileSetHeader);
    for (int i = 0; i < header.tileCount; ++i)
    {
        if (dataSize - offset < 8)
            return StatusFailure | StatusInvalidParam;
        dtTileSetEntry entry;
        entry.ref = ReadU32(data + offset);
        entry.size = ReadU32(data + offset + 4);
        offset += 8;
        if (entry.size > dataSize - offset)
            return StatusFailure | StatusInvalidParam;
        entry.data = data + offset;
        offset += entry.size;
        // An entry without a tile is passed over. The offset has already moved on, so the next
        // head is still found.
        if (entry.ref == 0 || entry.size == 0)
            continue;
        const dtResult added = AddEntry(mesh, entry, entry.ref);
        if (dtStatusFailed(added))
            return added;
    }
    return StatusSuccess;
}

// tileIndex selects both the entry in the set and the tile slot in the mesh, so it must lie below
// both limits.
dtResult reloadTileFromSet(dtNavMesh* mesh, const unsigned char* data, size_t dataSize, int tileIndex)
{
    dtTileSetHeader header;
    const dtResult status = ReadSetHeader(data, dataSize, header);
    if (dtStatusFailed(status))
        return status;
    if (tileIndex < 0 || tileIndex >= header.tileCount || tileIndex >= mesh->m_MaxTiles)
        return StatusFailure;
    // A set cut short changes nothing.
    dtTileSetEntry entry;
    if (!dtReadTileSetEntry(data, dataSize, tileIndex, entry))
        return StatusFailure | StatusInvalidParam;
    dtMeshTile* current = mesh->getTileByIndex(tileIndex);
    // The old tile goes before the new one is added, so a failure from here on leaves it removed.
    if (current->header != nullptr)
        mesh->removeTile(mesh->getTileRef(current), nullptr, nullptr);
    if (entry.ref == 0 || entry.size == 0)
        return StatusFailure;
    return AddEntry(mesh, entry, 0);
}
