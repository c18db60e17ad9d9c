/*
 * Tests screen points against a rect transform's quadrilateral, and rounds an element's points and
 * rectangles to a pixel grid laid over its canvas. The hit test takes the local corners to world
 * space, then compares them with the point directly or casts a camera ray at two triangles.
 * Snapping first builds a SnapSpace, which also decides whether snapping applies. It then adds the
 * rounding of the element's ancestors, goes to canvas space, rounds x and y there and comes back
 * to element space. Nothing is kept here between calls, though GetRect may refresh a rect
 * transform's cached rectangle.
 */
#include "Runtime/gui/canvas/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/gui/canvas/Canvas.h"
#include "Runtime/gui/canvas/RectTransform.h"
#include "Runtime/objects/GameObject.h"

namespace
{
// Möller-Trumbore, hits in front of the origin only.
bool RayHitsTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    // A determinant near 0 means the ray runs parallel to the triangle or the triangle has no
    // area; both count as a miss and avoid the division. Taking the absolute value lets triangles
    // be hit from either side.
    if (std::fabs(det) < 1e-12F)
        return false;
    const float inverse = 1.0F / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * inverse;
    if (u < 0.0F || u > 1.0F)
        return false;
    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) * inverse;
    if (v < 0.0F || u + v > 1.0F)
        return false;
    return Dot(e2, q) * inverse >= 0.0F;
}

float SqrDistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float length = Dot(ab, ab);
    // A segment whose ends coincide has length 0; t = 0 then makes the distance the one to a.
    const float t = length > 0.0F ? Dot(p - a, ab) / length : 0.0F;
    const Vector3f closest = t > 1.0F ? b : (t >= 0.0F ? a + ab * t : a);
    const Vector3f d = p - closest;
    return Dot(d, d);
}

// Even-odd crossings of the point's horizontal ray with the quadrilateral's edges.
bool InsideQuad(const Vector3f* corners, float x, float y)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[j];
        // The first test holds only when the edge's ends lie on different sides of y, so b.y - a.y
        // is not 0 in the division. Counting an end with a.y == y as below makes a ray through a
        // shared corner meet the two edges consistently.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// M applied to (p, 1), divided by w when |w| is above 0.0000001, else 0.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Written as a negated comparison so that a NaN w also gives the zero vector.
    if (!(std::fabs(w) > 0.0000001F))
        return Vector3f(0.0F, 0.0F, 0.0F);
    return Vector3f(x / w, y / w, z / w);
}

struct SnapSpace
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Rectf canvasRect;
    float scale;
};

// False when nothing is to be snapped (see PixelAdjustPoint).
bool MakeSnapSpace(Transform* element, Canvas* canvas, SnapSpace& space)
{
    if (element == nullptr || canvas == nullptr || canvas->GetEffectiveRenderMode() == kCanvasWorldSpace)
        return false;
    // The scale comes from the root canvas, while the rectangle and the matrices come from the
    // canvas passed in. A scale of 0 is refused because the snapping divides by it.
    space.scale = canvas->GetRootCanvas()->GetScaleFactor();
    RectTransform* canvasRect = canvas->GetRectTransform();
    if (space.scale == 0.0F || canvasRect == nullptr)
        return false;
    space.toCanvas = canvasRect->GetWorldToLocalMatrix();
    // The product takes element space to world space, then to canvas space; the order of the
    // factors matters.
    space.toCanvas *= element->GetLocalToWorldMatrix();
    InvertMatrix4x4Full(space.toCanvas, space.fromCanvas);
    space.canvasRect = canvasRect->GetRect();
    return true;
}

Vector3f SnapThroughCanvas(const SnapSpace& space, const Vector3f& q)
{
    Vector3f c = ProjectPoint(space.toCanvas, q);
    const float s = space.scale;
    const Rectf& r = space.canvasRect;
    // The grid starts at the canvas rectangle's corner and has steps of 1 / s canvas units. With s
    // = 2, r.x = -50 and c.x = 10.3: floor(20.6 + 50 + 0.5) = 71, -50 + 71 = 21, and 21 / 2 gives
    // 10.5. z is left alone for the way back.
    c.x = (r.x + std::floor(s * c.x - r.x + 0.5F)) / s;
    c.y = (r.y + std::floor(s * c.y - r.y + 0.5F)) / s;
    return ProjectPoint(space.fromCanvas, c);
}
} // namespace

namespace RectTransformUtility
{
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    // The corners go round the outline, so neighbours in the array share an edge. InsideQuad, the
    // segment loop and the split into two triangles depend on this order.
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0F), Vector3f(r.x, r.y + r.height, 0.0F),
                           Vector3f(r.x + r.width, r.y + r.height, 0.0F), Vector3f(r.x + r.width, r.y, 0.0F)};
    for (Vector3f& corner : corners)
        corner = rect->TransformPoint(corner);
    if (camera == nullptr)
    {
        if (InsideQuad(corners, screenPoint.x, screenPoint.y))
            return true;
        const Vector3f p(screenPoint.x, screenPoint.y, 0.0F);
        float nearest = SqrDistanceToSegment(p, corners[0], corners[1]);
        for (int i = 1; i < 4; ++i)
            nearest = std::min(nearest, SqrDistanceToSegment(p, corners[i], corners[(i + 1) % 4]));
        // The even-odd test leaves out points on some edges; a distance of exactly 0 brings them
        // back in, with no tolerance.
        return nearest == 0.0F;
    }
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    return RayHitsTriangle(ray, corners[0], corners[1], corners[2]) ||
           RayHitsTriangle(ray, corners[0], corners[2], corners[3]);
}

Vector3f GetParentRoundingOffset(Transform* element, Transform* canvasRect, float s)
{
    Vector3f offset(0.0F, 0.0F, 0.0F);
    if (element == nullptr || s == 0.0F)
        return offset;
    // The walk starts at the parent, so the element's own position is not rounded here. If
    // canvasRect is not among the ancestors, it runs up to the root.
    for (Transform* t = element->GetParent(); t != nullptr && t != canvasRect; t = t->GetParent())
    {
        const Vector3f& local = t->GetLocalPosition();
        // Adding 0.4999 instead of 0.5 sends exact halves down: with s = 1, a local x of 10.5
        // becomes 10 and adds -0.5, while 10.6 becomes 11 and adds 0.4.
        offset.x += std::floor(s * local.x + 0.4999F) - s * local.x;
        offset.y += std::floor(s * local.y + 0.4999F) - s * local.y;
    }
    return Vector3f(offset.x / s, offset.y / s, 0.0F);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    SnapSpace space;
    if (!MakeSnapSpace(element, canvas, space))
        return point;
    // canvas may be used from here on because MakeSnapSpace has refused a null one.
    const Vector3f offset = GetParentRoundingOffset(element, canvas->GetRectTransform(), space.scale);
    const Vector3f snapped = SnapThroughCanvas(space, Vector3f(point.x, point.y, 0.0F) + offset);
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    SnapSpace space;
    const Rectf r = rect->GetRect();
    if (!MakeSnapSpace(rect, canvas, space))
        return r;
    const Vector3f o = GetParentRoundingOffset(rect, canvas->GetRectTransform(), space.scale);
    // Each side is snapped on its own through its midpoint, and the size is the difference, so it
    // can change as the element moves. On a grid of whole units, sides at 0 and 10.4 give a width
    // of 10, but 0.3 and 10.7 give 11.
    const Vector3f left = SnapThroughCanvas(space, Vector3f(r.x, r.y + r.height / 2.0F, 0.0F) + o);
    const Vector3f bottom = SnapThroughCanvas(space, Vector3f(r.x + r.width / 2.0F, r.y, 0.0F) + o);
    const Vector3f right = SnapThroughCanvas(space, Vector3f(r.x + r.width, r.y + r.height / 2.0F, 0.0F) + o);
    const Vector3f top = SnapThroughCanvas(space, Vector3f(r.x + r.width / 2.0F, r.y + r.height, 0.0F) + o);
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace RectTransformUtility
