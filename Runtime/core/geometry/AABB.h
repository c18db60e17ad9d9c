#pragma once
// Axis-aligned boxes: AABB (center and half extents, the serialized form) and MinMaxAABB
// (corner form, used while growing bounds), with their corners and transformations.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/core/math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent; // half sizes, non-negative for a valid box

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    static const AABB zero;

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

inline constexpr AABB AABB::zero{Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)};

struct MinMaxAABB
{
    // Empty: min +inf, max -inf, so that the first point encapsulated becomes the box.
    Vector3f m_Min = Vector3f::infinityVec;
    Vector3f m_Max = -Vector3f::infinityVec;

    MinMaxAABB() = default;
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    void Encapsulate(const Vector3f& p);
    bool IsEmpty() const { return m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec; }

    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5F; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5F; }
};

// Corner i has +extent on x when bit 0 of i is set, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f out[8]);
// Corners 0-3 the min-z face, 4-7 the max-z face, each counter-clockwise from (min x, min y).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);

// The faces count as inside.
bool AABBContainsPoint(const AABB& box, const Vector3f& p);
void EncapsulatePoint(AABB& box, const Vector3f& p);
// out may be a or b. An empty input is skipped.
void CombineMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);

// Transform of center and extents by m (translation included); out may be box.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Bounds of the 8 transformed corners (no division by w); exact for any affine matrix.
void TransformAABBCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out);
// The box in the frame placed at position with rotation.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);

// 0 inside the box.
float SqrDistancePointAABB(const Vector3f& p, const AABB& box);
void ClosestPointOnAABB(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance);

// One entry of a raycast batch: 28 bytes.
struct RaycastSegment
{
    int32_t m_UserData;
    Vector3f m_Start;
    Vector3f m_End;
};
static_assert(sizeof(RaycastSegment) == 28, "RaycastSegment is a packed 28-byte record");

// out is reset, then grown by both end points of every segment.
void MinMaxAABBOfSegments(const RaycastSegment* segments, size_t count, MinMaxAABB& out);
