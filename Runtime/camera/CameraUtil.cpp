/*
 * Turns float rectangles into whole device pixels and a clip matrix into frustum planes.
 * SetDeviceViewport rounds origin and size separately, passes the result through
 * FlipScreenRectForDevice and hands it to the device; RoundRectToPixels rounds edges instead of
 * sizes.
 */
#include "Runtime/camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/RenderManager.h"
#include "Runtime/gfx/GfxDevice.h"

RectInt RoundRectToPixels(const Rectf& rect)
{
    RectInt out;
    out.x = int(std::floor(rect.x + 0.5F));
    out.y = int(std::floor(rect.y + 0.5F));
    // With x 0.4 and width 10.2 the right edge 10.6 rounds to 11, so the width is 11; a neighbour
    // starting at 10.6 also begins at 11.
    out.width = int(rect.x + rect.width + 0.5F) - out.x;
    out.height = int(rect.y + rect.height + 0.5F) - out.y;
    return out;
}

void FlipScreenRectForDevice(const GfxDevice& device, int screenHeight, RectInt& rect)
{
    if (device.GetActiveRenderTexture() != nullptr)
        return;
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjection())
        return;
    const int top = screenHeight - rect.y;
    const int bottom = top - rect.height;
    // On a 600 pixel screen, y 500 with height 200 gives top 100 and bottom -100: y is clamped to
    // 0 and the height becomes 100.
    rect.y = std::max(0, std::min(bottom, top));
    rect.height = std::max(bottom, top) - rect.y;
}

void SetDeviceViewport(const Rectf& rect)
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    RectInt pixels;
    pixels.x = int(std::floor(rect.x + 0.5F));
    pixels.y = int(std::floor(rect.y + 0.5F));
    pixels.width = int(rect.width + 0.5F);
    pixels.height = int(rect.height + 0.5F);
    FlipScreenRectForDevice(*device, int(GetScreenHeightForDevice()), pixels);
    device->SetViewport(pixels.x, pixels.y, pixels.width, pixels.height);
}

void ExtractFrustumPlanes(const Matrix4x4f& m, Plane outPlanes[6])
{
    // Plane i combines row 3 with row i / 2, added for even i and subtracted for odd i.
    for (int i = 0; i < 6; ++i)
    {
        const int row = i / 2;
        const float sign = (i % 2 == 0) ? 1.0F : -1.0F;
        Plane& plane = outPlanes[i];
        Vector3f& n = plane.m_Normal;
        n.x = m.Get(3, 0) + sign * m.Get(row, 0);
        n.y = m.Get(3, 1) + sign * m.Get(row, 1);
        n.z = m.Get(3, 2) + sign * m.Get(row, 2);
        plane.m_Distance = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The distance is scaled together with the normal so that both describe the same plane; a
        // zero normal is left as it is, which avoids a division by zero.
        if (length > 0.0F)
        {
            const float inverse = 1.0F / length;
            n.x *= inverse;
            n.y *= inverse;
            n.z *= inverse;
            plane.m_Distance *= inverse;
        }
    }
}
