#pragma once
// The runtime navigation mesh: a fixed table of tile slots, each holding one stored tile used in
// place, the links joining polygons within and across tiles, and the per-slot dynamic data of
// runtime off-mesh links. Polygons are addressed by 32-bit references (salt, slot, polygon).
#include <cstddef>

#include "Runtime/navigation/core/NavMeshTypes.h"

enum
{
    TileOwnsData = 1,
};

struct dtMeshTile
{
    uint32_t salt;
    uint32_t linksFreeList;
    dtTileHeader* header;
    dtPolygon* polys;
    float* verts;
    dtPolyLink* links;
    dtDetailSubMesh* detailMeshes;
    float* detailVerts;
    dtDetailTriangle* detailTris;
    dtBoundsNode* bvTree; // null when the tile has no bounds nodes
    dtTileOffMeshLink* offMeshCons;
    unsigned char* data;
    int32_t dataSize;
    int32_t flags;
    dtMeshTile* next; // hash chain while used, free list while free
};

// A pool of records chained through their next field; grows by doubling.
template <class T> struct dtIndexPool
{
    uint32_t freeHead = NullIndex;
    int32_t capacity = 0;
    T* storage = nullptr;

    uint32_t Allocate();
    void Release(uint32_t index);
    // All entries free and value-initialised; storage and capacity are kept.
    void Reset();
    void FreeStorage();
    // The index Allocate would hand out next (capacity when the pool must grow first).
    uint32_t NextIndex() const { return freeHead != NullIndex ? freeHead : uint32_t(capacity); }
};

struct dtDynamicOffMeshLink
{
    float startPos[3];
    float endPos[3];
    float radius;
    float costOverride;
    uint16_t reserved;
    uint8_t bidirectional;
    uint8_t side;
    uint32_t userId;
    uint32_t firstLink;
    float snappedStart[3];
    float snappedEnd[3];
    uint16_t linkType;
    uint32_t flags;
    uint8_t area;
    uint32_t next;
    // Pooled records stay addressable after removal; only records in use are runtime links.
    uint8_t inUse;
};

struct dtTileDynamicData
{
    int32_t polyCount = 0;
    uint32_t* heads = nullptr; // first extra link of each stored polygon
    dtIndexPool<dtPolyLink> links;
    dtIndexPool<dtDynamicOffMeshLink> offMeshLinks;
    uint32_t activeList = NullIndex;
};

// Receives up to 32 polygons of one tile at a time. Lives on the caller's stack.
class dtQueryCallback
{
public:
    virtual void process(const dtMeshTile* tile, const dtPolygonRef* refs, dtPolygon** polys, int count) = 0;

protected:
    ~dtQueryCallback() = default;
};

struct dtNavMesh
{
    dtTileDynamicData* m_DynamicData = nullptr;
    float m_Origin[3] = {0.0F, 0.0F, 0.0F};
    float m_TileWidth = 0.0F;
    float m_TileHeight = 0.0F;
    int32_t m_MaxTiles = 0;
    int32_t m_TileLutSize = 0;
    int32_t m_TileLutMask = 0;
    int32_t m_TileCount = 0;
    dtMeshTile** m_PosLookup = nullptr;
    dtMeshTile* m_NextFree = nullptr;
    dtMeshTile* m_Tiles = nullptr;
    uint32_t m_SaltBits = 0;
    uint32_t m_TileBits = 0;
    uint32_t m_PolyBits = 0;
    uint32_t m_ChangeStamp = 1;

    dtResult initTiles(const dtMeshParams& params, int slotCount);
    dtResult addTile(unsigned char* data, int dataSize, int flags, dtPolygonRef wantedRef,
                     dtPolygonRef* result);
    dtResult removeTile(dtPolygonRef ref, unsigned char** data, int* dataSize);

    dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int capacity) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int capacity) const;
    dtMeshTile* getTileByRef(dtPolygonRef ref) const;
    dtResult getTileAndPolyByRef(dtPolygonRef ref, const dtMeshTile** tile, const dtPolygon** poly) const;
    void getTileAndPolyByRefUnchecked(dtPolygonRef ref, const dtMeshTile** tile,
                                      const dtPolygon** poly) const;
    bool isValidPolyRef(dtPolygonRef ref) const;
    dtPolygonRef getPolyRefBase(const dtMeshTile* tile) const;
    dtPolygonRef getTileRef(const dtMeshTile* tile) const { return getPolyRefBase(tile); }
    dtMeshTile* getTileByIndex(int index) const { return &m_Tiles[index]; }

    dtResult queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    dtPolygonRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                       float* nearestPoint) const;
    dtResult getOffMeshLinkEndPoints(dtPolygonRef prevRef, dtPolygonRef ref, float* startPos,
                                     float* endPos) const;

    dtPolygonRef encodePolyId(uint32_t salt, uint32_t slot, uint32_t poly) const
    {
        return (salt << (m_PolyBits + m_TileBits)) | (slot << m_PolyBits) | poly;
    }
    uint32_t decodePolyIdSalt(dtPolygonRef ref) const
    {
        return (ref >> (m_PolyBits + m_TileBits)) & ((1u << m_SaltBits) - 1);
    }
    uint32_t decodePolyIdTile(dtPolygonRef ref) const
    {
        return (ref >> m_PolyBits) & ((1u << m_TileBits) - 1);
    }
    uint32_t decodePolyIdPoly(dtPolygonRef ref) const { return ref & ((1u << m_PolyBits) - 1); }
    void bumpChangeStamp()
    {
        if (++m_ChangeStamp == 0)
            m_ChangeStamp = 1;
    }

    // Link helpers shared with the off-mesh code.
    void connectIntLinks(dtMeshTile* tile);
    void connectOwnOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, const dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side,
                            dtPolygonRef* refs, float* ranges, int capacity) const;
    int getTileSlot(const dtMeshTile* tile) const { return int(tile - m_Tiles); }
};

dtNavMesh* createNavMesh();
void destroyNavMesh(dtNavMesh* mesh);

// Navigation memory: alignment 16 under the "Navigation" label.
void* dtAlloc(size_t size);
void* dtRealloc(void* pointer, size_t size);
void dtFree(void* pointer);

// Offset of a neighbouring tile coordinate for direction code 0..7 (x along world x, y along z).
void dtSideOffset(int side, int& dx, int& dy);
inline int dtOppositeSide(int side)
{
    return (side + 4) & 7;
}
