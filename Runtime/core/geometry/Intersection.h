#pragma once
// Overlap and hit tests of boxes, spheres, planes, rays, segments and triangles.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/geometry/Sphere.h"

// Strict: boxes that only touch do not overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching counts.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

// False when the box lies entirely on the negative side of one of the planes; true for count 0.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
// The first 6 planes of a view frustum.
bool IntersectAABBFrustumFull(const AABB& box, const Plane planes[6]);
// Only the planes whose bit is set (bit i = plane i).
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);
bool IntersectAABBPlaneArray(const Plane* planes, int count, const AABB& box);

// How far p is outside: among the planes it lies behind, the largest signed distance, negated;
// 0 when it lies behind none of them.
float DistanceOutsidePlanes(const Vector3f& p, const Plane* planes, int count);

// t is written whenever the ray is not parallel to the plane; the answer is t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);

// Slab test; tNear is negative when the origin is inside the box.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar);
bool IntersectRayAABBNear(const Ray& ray, const AABB& box, float& tNear);

// Two-sided: back faces are hit too.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangleAny(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// The box spanned by the segment's end points against each box, touching counts.
bool SegmentBoxOverlapsAny(const RaycastSegment& segment, const AABB* boxes, size_t count);
