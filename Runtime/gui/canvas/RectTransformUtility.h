#pragma once
// The script class RectTransformUtility's natives: whether a screen point falls inside a rect
// transform (pointer hits), and the pixel snapping of a point or rectangle of a UI element onto
// whole screen pixels of its canvas (pixel-perfect canvases). Main thread only.
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"

class Camera;
class Canvas;
class RectTransform;
class Transform;

namespace RectTransformUtility
{
// No rect transform: true. No camera: the overlay test in world units (edges count as inside).
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// No rect transform: (0, 0, 0, 0).
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
// The rounding of the ancestors between the element and the canvas rect transform, over s.
Vector3f GetParentRoundingOffset(Transform* element, Transform* canvasRect, float scaleFactor);
} // namespace RectTransformUtility
