#pragma once
// Off-mesh links: the per-slot dynamic data that holds runtime links beside their tile, and the
// accessors of runtime and stored links. Every change of connectivity bumps the mesh's
// changeStamp, which agents compare to notice stale paths.
#include "Runtime/navigation/core/NavMesh.h"

// Called by addTile with the polygon head array it allocated (null when the tile has no polygons).
void prepareTileDynamicData(dtNavMesh* mesh, int slot, int polyCount, uint32_t* heads);
// Called by removeTile first: drops the extra links of neighbouring tiles that lead into this tile.
void clearTileDynamicData(dtNavMesh* mesh, int slot);
void resetDynamicData(dtNavMesh* mesh);

dtPolygonRef addDynamicOffMeshLink(dtNavMesh* mesh, const float* startPos, const float* endPos,
                                   uint32_t userId, int bidirectional, int area);
void removeDynamicOffMeshLink(dtNavMesh* mesh, dtPolygonRef ref);
const dtDynamicOffMeshLink* getDynamicOffMeshLink(const dtNavMesh* mesh, dtPolygonRef ref);
const dtPolyLink* firstDynamicLink(const dtNavMesh* mesh, const dtMeshTile* tile, dtPolygonRef ref);
const dtPolyLink* nextDynamicLink(const dtNavMesh* mesh, const dtMeshTile* tile, const dtPolyLink* link);
bool isConnectedToDynamicLink(const dtNavMesh* mesh, dtPolygonRef polyRef, dtPolygonRef linkRef);

int getStoredOffMeshLink(const dtNavMesh* mesh, dtPolygonRef ref, const dtTileOffMeshLink** link,
                         const dtPolygon** poly);
int getStoredOffMeshLinkIndex(const dtNavMesh* mesh, dtPolygonRef ref);
// 0 when the slot is out of range or empty.
dtPolygonRef storedOffMeshLinkRef(const dtNavMesh* mesh, int slot, int index);
dtResult setOffMeshLinkUserId(dtNavMesh* mesh, dtPolygonRef ref, uint32_t userId);
dtResult setOffMeshLinkActive(dtNavMesh* mesh, dtPolygonRef ref, int active);
dtResult setOffMeshLinkCostOverride(dtNavMesh* mesh, dtPolygonRef ref, float cost);
dtResult getOffMeshLinkUserId(const dtNavMesh* mesh, dtPolygonRef ref, uint32_t* userId);
int getOffMeshLinkInfo(const dtNavMesh* mesh, dtPolygonRef ref, uint32_t* userId, uint16_t* linkType,
                       int* active);
