#pragma once
// The stored forms: one tile's data block and the tile set that carries the mesh parameters and
// every tile. Both come from assets and downloaded bundles, so every count, size and index is
// checked before the mesh uses a block in place.
#include <cstddef>

#include "Runtime/navigation/core/NavMesh.h"

// Section sizes of a tile, from its header; -1 when a count is negative or the total overflows.
int64_t dtTileDataSize(const dtTileHeader& header);

// StatusSuccess when the block can be used in place: magic and version, a size covering the
// header and all eight sections, polygons of at most six vertices naming existing vertices and
// neighbours, detail and bounds-tree indexes inside their sections, off-mesh links naming
// off-mesh polygons, and a polygon count that fits the given polygon bits. Otherwise
// StatusFailure with StatusWrongMagic, StatusWrongVersion or StatusInvalidParam; the reason is
// written to the buffer when one is given.
dtResult dtValidateTileData(const unsigned char* data, int dataSize, uint32_t polyBits, char* reason,
                            size_t reasonSize);

dtResult initFromTileSet(dtNavMesh* mesh, const unsigned char* data, size_t dataSize);
dtResult reloadTileFromSet(dtNavMesh* mesh, const unsigned char* data, size_t dataSize, int tileIndex);

// One entry of a tile set, found by walking the entries; false when the set is cut short.
struct dtTileSetEntry
{
    dtPolygonRef ref;
    uint32_t size;
    const unsigned char* data;
};
bool dtReadTileSetEntry(const unsigned char* data, size_t dataSize, int index, dtTileSetEntry& entry);
