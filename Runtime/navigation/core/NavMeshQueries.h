#pragma once
// Polygon searches inside tiles: polygons overlapping a box, handed to a callback in batches of
// 32, the nearest polygon of a tile and the closest point on a polygon's surface.
#include "Runtime/navigation/core/NavMesh.h"

void collectPolygonsInTile(const dtNavMesh* mesh, const dtMeshTile* tile, const float* center,
                           const float* extents, dtQueryCallback* callback);
void closestPointOnPolygonSurface(const dtMeshTile* tile, const dtPolygon* poly, const float* pos,
                                  float* closest);
