#pragma once
// The queries scripts run on the scene's mesh without an agent: a path into a NavMeshPath, its
// corners, rays along the surface, nearest points and edges, and a triangle export.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/navigation/core/NavMeshQuery.h"

class NavMesh;

enum NavMeshPathStatus
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

struct NavMeshPath
{
    static const int kMaxPolygons = 256;

    uint32_t changeStamp = 0;
    int status = kPathInvalid;
    dtPolygonRef polygons[kMaxPolygons] = {};
    int polygonCount = 0;
    Vector3f start = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f end = Vector3f(0.0F, 0.0F, 0.0F);
};

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    uint32_t mask;
    int32_t hit;

    // What every query reports when it finds nothing.
    static NavMeshHit None();
};

struct NavMeshTriangulation
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> indices;
    std::vector<int32_t> layers;
};

// The filter of a script query: all costs 1 and the caller's include mask.
dtQueryFilter MakeScriptFilter(uint32_t includeMask);

// Each returns the failure result (0, false, untouched outputs) when the asset has no query.
int CalculatePolygonPath(const NavMesh& navMesh, NavMeshPath& path, const Vector3f& source,
                         const Vector3f& target, const dtQueryFilter& filter);
int CalculatePathCorners(const NavMesh& navMesh, Vector3f* corners, int maxCorners, const NavMeshPath& path);
bool Raycast(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source, const Vector3f& target,
             const dtQueryFilter& filter);
bool SamplePosition(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source,
                    const dtQueryFilter& filter, float maxDistance);
bool FindClosestEdge(const NavMesh& navMesh, NavMeshHit& hit, const Vector3f& source,
                     const dtQueryFilter& filter);
bool Triangulate(const NavMesh& navMesh, NavMeshTriangulation& result);
