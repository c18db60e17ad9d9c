#pragma once
// Helpers shared by cameras, image filters and GUI drawing to move between float rectangles,
// whole-pixel device viewports and matrices.
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"

class GfxDevice;

// The origin rounded to nearest (floor of v + 0.5); the right and top edges rounded the same way
// and the origin subtracted, so adjacent rectangles share their edge pixels.
RectInt RoundRectToPixels(const Rectf& rect);

// A top-down rectangle into the device's bottom-up convention on a screen screenHeight pixels high.
// Nothing happens while a render texture is active, nor on devices with OpenGL texture coordinates
// whose projection is not inverted.
void FlipScreenRectForDevice(const GfxDevice& device, int screenHeight, RectInt& rect);

// Rounds, flips (with the render manager's window height) and sets the device viewport.
void SetDeviceViewport(const Rectf& rect);

// Left, right, bottom, top, near and far: row 3 plus or minus rows 0, 1 and 2, normalised.
void ExtractFrustumPlanes(const Matrix4x4f& matrix, Plane outPlanes[6]);
