#pragma once
// Corners of view frustums and light volumes, frustum clipping against a box, and bounding
// spheres of frustum slices.
#include <vector>

#include "Runtime/core/geometry/AABB.h"

class Matrix4x4f;

// invViewProjection maps normalised device coordinates back to world space. Corners in order
// 0 (-1,-1,-1), 1 (1,-1,-1), 2 (1,1,-1), 3 (-1,1,-1), then 4 to 7 the same at z = +1: the near face
// and the far face, each counter-clockwise. A corner whose |w| <= 1e-7 becomes (0, 0, 0).
void ComputeFrustumCorners(const Matrix4x4f& invViewProjection, Vector3f out[8]);
// The part of the frustum between fractions f1 and f2 of the way from its near to its far face.
void SliceFrustumCorners(const Vector3f corners[8], float f1, float f2, Vector3f out[8]);
// Apex (m's translation) and the four far corners of a spot light's pyramid along m's z axis.
void ComputeSpotPyramid(float distance, float divisor, const Matrix4x4f& m, Vector3f out[5]);

// The points that bound what inside the box may cast shadows into the frustum along direction:
// the frustum clipped by the box, each clipped vertex followed by its shadow ray's far exit from
// the box. out is cleared first; it stays empty when the frustum misses the box.
void ClipFrustumByBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                      std::vector<Vector3f>& out);

void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points.
void CircumscribedSphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
