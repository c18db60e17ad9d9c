// Rounding to pixels, flipping top-down rectangles for the device, and frustum planes.
#include <gtest/gtest.h>

#include "Runtime/camera/CameraUtil.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
TEST(CameraUtilTest, RoundRectToPixelsRoundsTheEdgesAndFloorsTheOrigin)
{
    struct Case
    {
        Rectf rect;
        RectInt expected;
    };
    const Case cases[] = {
        {Rectf(10.4F, 20.6F, 100.2F, 50.5F), {10, 21, 101, 50}},
        {Rectf(-0.7F, 0.0F, 10.0F, 10.0F), {-1, 0, 10, 10}},
        {Rectf(0.5F, 1.5F, 0.0F, 0.0F), {1, 2, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rect.x);
        const RectInt r = RoundRectToPixels(c.rect);
        EXPECT_EQ(c.expected.x, r.x);
        EXPECT_EQ(c.expected.y, r.y);
        EXPECT_EQ(c.expected.width, r.width);
        EXPECT_EQ(c.expected.height, r.height);
    }
}

TEST(CameraUtilTest, FlipScreenRectForDeviceOnA768PixelScreen)
{
    // A device with top-down texture coordinates flips; one with OpenGL coordinates does not.
    TestGfxDevice flipping(true, false);
    RectInt rect{0, 0, 100, 100};
    FlipScreenRectForDevice(flipping, 768, rect);
    EXPECT_EQ((RectInt{0, 668, 100, 100}), rect);
    rect = {0, 700, 100, 100};
    FlipScreenRectForDevice(flipping, 768, rect);
    EXPECT_EQ((RectInt{0, 0, 100, 68}), rect);

    TestGfxDevice openGL(true, true);
    rect = {0, 0, 100, 100};
    FlipScreenRectForDevice(openGL, 768, rect);
    EXPECT_EQ((RectInt{0, 0, 100, 100}), rect);
}

TEST(CameraUtilTest, FrustumPlanesOfTheIdentityAreTheUnitCube)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    Plane planes[6];
    ExtractFrustumPlanes(identity, planes);
    // Left, right, bottom, top, near, far: each at distance 1 from the origin, facing inwards.
    const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(normals[i][0], planes[i].m_Normal.x);
        EXPECT_FLOAT_EQ(normals[i][1], planes[i].m_Normal.y);
        EXPECT_FLOAT_EQ(normals[i][2], planes[i].m_Normal.z);
        EXPECT_FLOAT_EQ(1.0F, planes[i].m_Distance);
    }
}
} // namespace
