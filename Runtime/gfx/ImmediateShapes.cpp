/*
 * Draws simple solid shapes through the device's immediate-mode calls, from constant tables of
 * corners. Each shape is one begin/end pair in which every table corner is moved to the center and
 * scaled; no vertex buffer or state is kept between calls.
 */
#include "Runtime/gfx/GfxDevice.h"

#include "Runtime/core/log/Log.h"

namespace
{
// Corner signs of the cube's six faces, four corners each.
const signed char kCubeCorners[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1}, {-1, -1, +1}, {+1, -1, +1},
    {+1, +1, +1}, {-1, +1, +1}, {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1},
    {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1}, {-1, -1, -1}, {+1, -1, -1},
    {+1, -1, +1}, {-1, -1, +1}, {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1},
};

// Unit directions of a regular dodecahedron's corners.
const float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},      {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f},  {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},
    {0.795f, 0.577f, -0.188f},   {0.304f, 0.934f, 0.188f},   {-0.304f, 0.934f, -0.188f},
    {-0.795f, 0.577f, 0.188f},   {-0.982f, 0.0f, -0.188f},   {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f},  {0.795f, -0.577f, -0.188f},
    {0.491f, 0.357f, -0.795f},   {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
    {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

// Each pentagon as three triangles sharing its first corner.
const unsigned char kDodecahedronTriangles[36][3] = {
    {0, 1, 2},    {0, 2, 3},    {0, 3, 4},    {0, 5, 6},    {0, 6, 7},    {0, 7, 1},
    {1, 7, 8},    {1, 8, 9},    {1, 9, 2},    {2, 9, 10},   {2, 10, 11},  {2, 11, 3},
    {3, 11, 12},  {3, 12, 13},  {3, 13, 4},   {4, 13, 14},  {4, 14, 5},   {4, 5, 0},
    {15, 16, 8},  {15, 8, 7},   {15, 7, 6},   {16, 17, 10}, {16, 10, 9},  {16, 9, 8},
    {17, 18, 12}, {17, 12, 11}, {17, 11, 10}, {18, 19, 14}, {18, 14, 13}, {18, 13, 12},
    {19, 15, 6},  {19, 6, 5},   {19, 5, 14},  {15, 19, 18}, {15, 18, 17}, {15, 17, 16},
};

// Circumradius over inradius of a regular dodecahedron: the sphere of radius scale is inscribed.
const float kDodecahedronRadiusScale = 1.258408f;
} // namespace

// Draws a cube for shape 0 and a dodecahedron for shape 1, centered at (x, y, z). In both, scale
// is the distance from the center to a face, so the two enclose the same sphere.
void GfxDevice::ImmediateShape(float x, float y, float z, float scale, int shape)
{
    if (shape == 0)
    {
        ImmediateBegin(kPrimitiveQuads);
        // Set once before the vertices, so the whole shape shares this one normal.
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // The signs make scale half the edge length: x = 5 with scale 2 spans 3 to 7. Each run of
        // four table entries forms one quad, so their order matters.
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + corner[0] * scale, y + corner[1] * scale, z + corner[2] * scale);
        ImmediateEnd();
    }
    else if (shape == 1)
    {
        // The table's corners lie on a unit sphere, so they are pushed out until the faces, not
        // the corners, reach scale. With scale 1, corners 0 to 4 get z = 0.795 * 1.258408, about
        // 1.0, which is the plane of their face.
        const float r = scale * kDodecahedronRadiusScale;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // Twelve pentagons of three triangles each send 108 vertices; shared corners are sent
        // again for every triangle.
        for (const unsigned char* triangle : kDodecahedronTriangles)
        {
            for (int i = 0; i < 3; ++i)
            {
                const float* k = kDodecahedronCorners[triangle[i]];
                ImmediateVertex(x + r * k[0], y + r * k[1], z + r * k[2]);
            }
        }
        ImmediateEnd();
    }
    else
    {
        // Reached before any begin call, so an unknown shape draws nothing and leaves no primitive
        // open.
        LogMessage("Unknown ImmediateShape", 0, "", __LINE__, 1);
    }
}
