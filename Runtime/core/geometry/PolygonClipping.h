#pragma once
// Clipping of convex polygons against planes, and the projected bounds of clipped polygons.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"

class Matrix4x4f;

// Sutherland-Hodgman clip of one polygon, keeping the side where the plane's distance is >= 0.
// outVertices needs room for 2 * count points. Every crossing point emitted is also appended at
// cutPoints[cutCount], and cutCount grows by one for each (it accumulates across calls).
// A polygon of fewer than 3 vertices gives 0. Returns true when at least one vertex was emitted.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* outVertices,
                        uint8_t& outCount, int& cutCount, Vector3f* cutPoints);

// Clips each polygon (counts[i] vertices each, one after another in vertices) by plane, projects
// the vertices left by m with division by w and grows bounds (not reset first) with them; then
// x and y of the bounds are limited to -1..1.
void ProjectClippedPolygonsBounds(const Vector3f* vertices, const uint8_t* counts, int polygonCount,
                                  const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds);

// One slab of a parametric segment clip. Returns false when the segment misses the slab.
bool LiangBarskyStep(float& tNear, float& tFar, float denominator, float numerator);
