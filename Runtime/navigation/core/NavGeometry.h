#pragma once
// Small geometry routines shared by the mesh and its queries. "2D" is the x-z plane; y is height.

bool intersectSegmentPolygon2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin,
                               float& tmax, int& segMin, int& segMax);
float distancePointSegmentSq2D(const float* pt, const float* p, const float* q, float& t);
void closestPointOnTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
bool pointInConvexPolygon2D(const float* pt, const float* verts, int nverts);
bool distancePointPolygonEdgesSq2D(const float* pt, const float* verts, int nverts, float* ed, float* et);
bool convexPolygonsOverlap2D(const float* polya, int npolya, const float* polyb, int npolyb);
// Direction code 0..7 of the side of the bounds the point lies beyond, 0xFF when inside.
unsigned char classifyPointOutsideBounds(const float* pt, const float* bmin, const float* bmax);
