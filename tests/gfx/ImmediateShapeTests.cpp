/*
 * Checks the vertices that the base device's ImmediateShape sends through the immediate calls,
 * which TestGfxDevice stores in the order they come. Shape 0 is a cube made of quads and shape 1 a
 * dodecahedron made of triangles; the unknown shape 2 is refused before drawing starts. Some
 * checks index into the vertex list, so they depend on the order of faces and corners.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/gfx/TestGfxDevice.h"

namespace
{
float Length(const TestGfxDevice::ImmediateVertexRecord& v, float cx, float cy, float cz)
{
    return std::sqrt((v.x - cx) * (v.x - cx) + (v.y - cy) * (v.y - cy) + (v.z - cz) * (v.z - cz));
}

TEST(ImmediateShape, CubeOfScaleOneSpansMinusOneToOne)
{
    TestGfxDevice device;
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 0);
    EXPECT_EQ(kPrimitiveQuads, device.immediatePrimitive);
    // Six faces with four corners each. The single normal below serves the whole cube.
    ASSERT_EQ(24u, device.immediateVertices.size());
    ASSERT_EQ(1u, device.immediateNormals.size());
    EXPECT_EQ(0.0f, device.immediateNormals[0].x);
    for (const auto& v : device.immediateVertices)
    {
        EXPECT_EQ(1.0f, std::fabs(v.x));
        EXPECT_EQ(1.0f, std::fabs(v.y));
        EXPECT_EQ(1.0f, std::fabs(v.z));
    }
    // First face, first corner (+, -, -); last face, last corner (+, +, +).
    EXPECT_EQ(1.0f, device.immediateVertices[0].x);
    EXPECT_EQ(-1.0f, device.immediateVertices[0].y);
    EXPECT_EQ(1.0f, device.immediateVertices[23].y);
    EXPECT_EQ("ImmediateEnd", device.calls.back());
}

TEST(ImmediateShape, CubeIsCentredAndScaled)
{
    TestGfxDevice device;
    // The centre and the scale are exact in binary floating point, so corners such as 9.5 and 10.5
    // can be compared without a tolerance.
    device.ImmediateShape(10.0f, -2.0f, 3.0f, 0.5f, 0);
    for (const auto& v : device.immediateVertices)
    {
        EXPECT_EQ(0.5f, std::fabs(v.x - 10.0f));
        EXPECT_EQ(0.5f, std::fabs(v.y + 2.0f));
        EXPECT_EQ(0.5f, std::fabs(v.z - 3.0f));
    }
}

TEST(ImmediateShape, SphereIsADodecahedronAroundTheUnitSphere)
{
    TestGfxDevice device;
    device.ImmediateShape(1.0f, 2.0f, 3.0f, 1.0f, 1);
    EXPECT_EQ(kPrimitiveTriangles, device.immediatePrimitive);
    // Twelve pentagons, three triangles each, three vertices each.
    ASSERT_EQ(108u, device.immediateVertices.size());
    // The corners lie outside the unit sphere: a dodecahedron with an inscribed radius of 1 has a
    // circumscribed radius of about 1.2584.
    for (const auto& v : device.immediateVertices)
        EXPECT_NEAR(1.258408f, Length(v, 1.0f, 2.0f, 3.0f), 2e-3f);
    // Each pentagon is three consecutive triangles; the centre of its five corners lies on the
    // inscribed sphere.
    for (size_t face = 0; face < 12; ++face)
    {
        const size_t base = face * 9;
        // The first triangle brings three corners, and each of the next two adds one new corner as
        // its last vertex, at offsets 5 and 8.
        const size_t corners[5] = {base + 0, base + 1, base + 2, base + 5, base + 8};
        float cx = 0, cy = 0, cz = 0;
        for (size_t c : corners)
        {
            cx += device.immediateVertices[c].x / 5.0f;
            cy += device.immediateVertices[c].y / 5.0f;
            cz += device.immediateVertices[c].z / 5.0f;
        }
        EXPECT_NEAR(1.0f, Length({cx, cy, cz}, 1.0f, 2.0f, 3.0f), 5e-3f) << face;
    }
}

TEST(ImmediateShape, UnknownShapeReportsAndDrawsNothing)
{
    TestGfxDevice device;
    LogRecorder log;
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 1.0f, 2);
    // An empty list means that not even ImmediateBegin was called.
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(device.immediateVertices.empty());
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ("Unknown ImmediateShape", log.entries[0].message);
    EXPECT_EQ(kLogTypeError, log.entries[0].logType);
}
} // namespace
