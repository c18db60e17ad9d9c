#pragma once
// Small geometry routines shared by the mesh and its queries. "2D" is the x-z plane; y is height.
#include <cmath>

inline bool IsFinite3(const float* v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

inline void Copy3(float* out, const float* a)
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}

inline void Sub3(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The tile column or row of a grid coordinate; false for NaN and for values beyond +-2^30.
bool TileCoordinate(float value, int& out);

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
