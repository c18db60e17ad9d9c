#pragma once
// The checks and conversions between collider geometry and Box2D polygons. This host's Box2D
// aborts the process on a polygon it cannot take, so every polygon is checked here first, with
// the same welding, hull and area rules Box2D applies.
#include <vector>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector2.h"

// The largest number of vertices of one Box2D polygon.
const int kMaxPolygonVertices2D = 8;

// True when Box2D can build a polygon from the points. The hull, when asked for, receives the
// convex hull in Box2D's order (at most kMaxPolygonVertices2D points): what the shape is set from.
bool IsValidPolygon2D(const Vector2f* points, int count, Vector2f* hull = nullptr, int* hullCount = nullptr);

// Maps a path by the matrix into `output`, dropping a point within squared distance 2.5e-5 of the
// last kept one. A non-finite or far-away point (squared length above 1e12) rejects the whole
// path: the kept count is then 0.
int TransformPath2D(const Vector2f* points, int count, const Matrix4x4f& matrix,
                    std::vector<Vector2f>& output);

// Decomposes contours (odd winding) into convex pieces of at most kMaxPolygonVertices2D vertices
// through the GLU tessellator: its triangles, merged along shared edges while the result stays
// convex. False when the tessellator fails; the pieces are then empty.
bool DecomposeContours2D(const std::vector<std::vector<Vector2f>>& contours,
                         std::vector<std::vector<Vector2f>>& pieces);
