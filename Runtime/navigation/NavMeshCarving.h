#pragma once
// NavMeshCarving: cuts the shapes of carving obstacles out of the scene's mesh. It keeps one
// record per carving obstacle and, in a frame where one moved, came or went, rebuilds only the
// tiles concerned: each is restored from the asset's stored tile set and, when obstacles overlap
// it, cut by their hulls and replaced by a new tile under the same reference.
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/navigation/core/CarveMesh.h"

class NavMesh;
class NavMeshObstacle;
class dtNavMesh;
struct dtMeshTile;

struct NavMeshCarveBox
{
    Vector3f min;
    Vector3f max;
};

class NavMeshCarving
{
public:
    struct Record
    {
        Matrix4x4f transform;
        Vector3f extents = Vector3f(0.0F, 0.0F, 0.0F);
        NavMeshCarveBox bounds = {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)};
        bool carved = false; // false until the first carve: nothing to restore before it
        NavMeshObstacle* obstacle = nullptr;
    };

    int AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(int& index);
    // True when tiles were restored or rebuilt.
    bool Update();
    bool RecarveTiles(NavMesh& navMesh);

    const std::vector<Record>& GetRecords() const { return m_Records; }

private:
    bool UpdateObstacleRecords();

    std::vector<Record> m_Records;
    std::vector<NavMeshCarveBox> m_Restore;
};

// The order obstacles are cut in within a tile: by position x, then z, then y; at one position the
// larger box first.
bool CarvesBefore(const NavMeshCarving::Record& a, const NavMeshCarving::Record& b);
// The hull of an obstacle box (transform and half extents) around the agent's size, relative to
// origin; empty for a box with a zero axis.
CarveHull BuildCarveHull(const Matrix4x4f& transform, const Vector3f& extents, const NavMeshCarveBox& bounds,
                         const Vector3f& origin, float radius, float height);
bool TileToCarveMesh(const dtMeshTile* tile, const Vector3f& origin, CarveMesh& mesh);
// Tile data in the stored layout, from the navigation allocator; null (size 0) when it fails.
unsigned char* BuildCarvedTileData(const CarveMesh& mesh, const dtMeshTile& tile, const Vector3f& origin,
                                   int& size);
// Cuts the obstacles, in order, out of the restored tile in the slot; the stored tile stays when
// the carved one cannot be added.
void CarveTile(dtNavMesh& mesh, int slot, const std::vector<const NavMeshCarving::Record*>& obstacles,
               const unsigned char* tileSet, size_t tileSetSize);
