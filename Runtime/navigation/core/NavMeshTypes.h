#pragma once
// Status words, polygon references and the stored tile records of the navigation core. The
// records are used in place inside tile data (little-endian, 4-byte aligned, no padding beyond
// what is written here), so their sizes are fixed.
#include <cstdint>

typedef uint32_t dtResult;
typedef uint32_t dtPolygonRef;

enum : uint32_t
{
    StatusFailure = 0x80000000u,
    StatusSuccess = 0x40000000u,
    StatusInProgress = 0x20000000u,
    StatusWrongMagic = 0x1u,
    StatusWrongVersion = 0x2u,
    StatusOutOfMemory = 0x4u,
    StatusInvalidParam = 0x8u,
    StatusBufferTooSmall = 0x10u,
    StatusOutOfNodes = 0x20u,
    StatusPartialResult = 0x40u,
};

inline bool dtStatusFailed(dtResult status)
{
    return (status & StatusFailure) != 0;
}
inline bool dtStatusSucceed(dtResult status)
{
    return (status & StatusSuccess) != 0;
}

const uint32_t NullIndex = 0xFFFFFFFFu;
const uint16_t ExternalEdge = 0x8000;
const uint8_t OffMeshPolygonType = 1;
const uint32_t TileSetMagic = 0x4d534554u; // "MSET"
const int32_t TileSetVersion = 1;
const uint32_t NavMeshMagic = 0x444e4156u; // "DNAV"
const int32_t NavMeshVersion = 13;
const int MaxPolygonVertices = 6;
const uint32_t TileFlagDetailFromPolygon = 1;
const uint8_t OffMeshLinkBidirectional = 1;
const float NavFloatMax = 3.4028235e38F;

struct dtMeshParams
{
    float origin[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

// 40 bytes, then the entries: (tile reference, data size, data) back to back.
struct dtTileSetHeader
{
    uint32_t magic;
    int32_t version;
    int32_t tileCount;
    dtMeshParams params;
};

struct dtTileHeader // 104 bytes
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    int32_t offMeshConCount;
    int32_t offMeshBase;
    uint32_t flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtPolygon // 36 bytes
{
    uint32_t firstLink;
    uint16_t verts[MaxPolygonVertices];
    // 0 wall, 1..0x7FFF internal neighbour + 1, ExternalEdge | direction on the tile border.
    uint16_t neis[MaxPolygonVertices];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType;
    uint8_t padding[2];

    uint8_t GetArea() const { return areaAndType & 0x3f; }
    uint8_t GetType() const { return areaAndType >> 6; }
};

struct dtPolyLink // 12 bytes
{
    dtPolygonRef ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct dtDetailSubMesh // 12 bytes
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

struct dtDetailTriangle // 8 bytes
{
    uint16_t verts[3];
    uint16_t edgeFlags;
};

struct dtBoundsNode // 16 bytes
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    // >= 0: leaf with this polygon index; < 0: inner node whose subtree spans -index nodes.
    int32_t index;
};

struct dtTileOffMeshLink // 40 bytes
{
    float pos[6];
    float rad;
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    uint32_t userId;
};

static_assert(sizeof(dtTileSetHeader) == 40, "tile set header is 40 bytes");
static_assert(sizeof(dtTileHeader) == 104, "tile header is 104 bytes");
static_assert(sizeof(dtPolygon) == 36, "polygon record is 36 bytes");
static_assert(sizeof(dtPolyLink) == 12, "link record is 12 bytes");
static_assert(sizeof(dtDetailSubMesh) == 12, "detail sub-mesh record is 12 bytes");
static_assert(sizeof(dtDetailTriangle) == 8, "detail triangle record is 8 bytes");
static_assert(sizeof(dtBoundsNode) == 16, "bounds node record is 16 bytes");
static_assert(sizeof(dtTileOffMeshLink) == 40, "off-mesh link record is 40 bytes");
