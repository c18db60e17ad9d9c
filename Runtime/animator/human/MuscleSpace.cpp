/*
 * Converts between a bone's muscle values and its node's local rotation, and works out the axes
 * that both directions read. Forwards, muscles become angles through the limits, then signed
 * half-angle tangents, then a quaternion placed between the node's pre- and post-rotation;
 * backwards, those steps are undone in reverse order. SetupBoneAxes writes the Axes record held in
 * the skeleton from a global pose, so axes meant to follow a new pose have to be set up before
 * converting. Nodes without axes take a shorter path with plain half-angle tangents.
 */
#include "Runtime/animator/human/MuscleSpace.h"

#include <cmath>

namespace tarvel
{
namespace simd = math::simd;
using math::float4;

namespace
{
constexpr float kDegreesToRadians = 0.017453292F;

// An index other than 0 or 1 falls through to z, so callers keep k within 0 to 2; w is out of
// reach here.
float& Lane(float4& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
float Lane(const float4& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// Tangent of half the angle, as a ratio of two polynomials in the half angle. For an angle of
// pi/2, h is 0.7854 and numerator and denominator both come to about 0.739, which gives 1.
float HalfAngleTangent(float angle)
{
    // Adding and taking away pi/2 snaps the half angle to the float spacing near pi/2.
    const float magnitude = (std::fabs(angle) * 0.5F + 1.5707964F) - 1.5707964F;
    float h = angle > 0.0F ? magnitude : angle < 0.0F ? -magnitude : 0.0F;
    // The tangent has its pole at pi/2. Holding h here keeps the denominator just above zero, so
    // angles past a half turn give a huge value of the right sign instead of flipping over.
    h = h < -1.5707954F ? -1.5707954F : h > 1.5707973F ? 1.5707973F : h;
    const float h2 = h * h;
    const float numerator = h * (1.0F - 0.0957823F * h2);
    const float denominator = 1.0F + h2 * (-0.42911619F + 0.009709937F * h2);
    return numerator * simd::rcp(math::splat4(denominator)).x;
}

// Takes half-angle tangents: normalising keeps the ratios x/w, y/w and z/w, which
// RotationToMuscles divides out again.
float4 Rotation(float x, float y, float z)
{
    return simd::normalize(float4{x, y, z, 1.0F});
}

float4 AxisRotation(int axis, float angle)
{
    float4 q{0.0F, 0.0F, 0.0F, std::cos(angle * 0.5F)};
    Lane(q, axis) = std::sin(angle * 0.5F);
    return q;
}

float Ratio(float a, float b)
{
    return a * simd::rcp(math::splat4(b)).x;
}
} // namespace

// Nothing is clamped, so a muscle of 2 gives twice the limit. A muscle of -0.5 with a minimum of
// -0.6 gives 0.5 * -0.6 = -0.3 radians.
float4 MuscleAngles(const float4& muscles, const Limit& limit)
{
    float4 angles{0.0F, 0.0F, 0.0F, 0.0F};
    for (int k = 0; k < 3; ++k)
    {
        const float m = Lane(muscles, k);
        const float lo = Lane(limit.m_Min, k);
        const float hi = Lane(limit.m_Max, k);
        float a = 0.0F;
        // A minimum above 0 or a maximum below 0, as in a default Limit, turns scaling off and the
        // muscle passes through as radians. A limit of 0 locks that side at 0.
        if (m < 0.0F)
            a = lo < 0.0F ? -m * lo : lo > 0.0F ? m : 0.0F;
        else
            a = hi > 0.0F ? m * hi : hi < 0.0F ? m : 0.0F;
        Lane(angles, k) = a;
    }
    return angles;
}

float4 AngleMuscles(const float4& angles, const Limit& limit)
{
    float4 muscles{0.0F, 0.0F, 0.0F, 0.0F};
    for (int k = 0; k < 3; ++k)
    {
        const float a = Lane(angles, k);
        const float lo = Lane(limit.m_Min, k);
        const float hi = Lane(limit.m_Max, k);
        float m = 0.0F;
        // The cases mirror MuscleAngles: -0.3 against a minimum of -0.6 gives 0.3 / -0.6 = -0.5. A
        // zero limit yields 0 and never reaches the division.
        if (a < 0.0F)
            m = lo < 0.0F ? Ratio(-a, lo) : lo > 0.0F ? a : 0.0F;
        else
            m = hi > 0.0F ? Ratio(a, hi) : hi < 0.0F ? a : 0.0F;
        Lane(muscles, k) = m;
    }
    return muscles;
}

float4 HalfAngleTangents(const float4& angles, const float4& sign)
{
    float4 t{0.0F, 0.0F, 0.0F, 0.0F};
    for (int k = 0; k < 3; ++k)
    {
        const float tangent = HalfAngleTangent(Lane(angles, k));
        // The sign is applied after the limits, so a mirrored bone keeps its limits in the
        // muscle's own direction.
        Lane(t, k) = math::SignBitSet(Lane(sign, k)) ? -tangent : tangent;
    }
    return t;
}

float4 AxesRotation(const Axes& axes, const float4& muscles)
{
    // Here the muscles are Euler angles in radians, used without limits or signs; x turns first,
    // then y, then z.
    if (axes.m_Type == 3)
        return simd::qmul(AxisRotation(2, muscles.z),
                          simd::qmul(AxisRotation(1, muscles.y), AxisRotation(0, muscles.x)));
    const float4 t = HalfAngleTangents(MuscleAngles(muscles, axes.m_Limit), axes.m_Sgn);
    // The right-hand factor acts first. RotationToMuscles has to remove the twist on the same
    // side, so the two must change together.
    if (axes.m_Type == 1)
        return simd::qmul(Rotation(0.0F, t.y, t.z), Rotation(t.x, 0.0F, 0.0F));
    if (axes.m_Type == 2)
        return simd::qmul(Rotation(t.x, 0.0F, 0.0F), Rotation(0.0F, t.y, t.z));
    return Rotation(t.x, t.y, t.z);
}

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    float4& q = pose.m_X[size_t(node)].q;
    const Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
    {
        q = Rotation(muscles.x, muscles.y, muscles.z);
        return;
    }
    // Only the rotation is written; the translation stays. With zero muscles the middle factor is
    // the identity (for type 3 too), which leaves m_PreQ * conj(m_PostQ).
    q = simd::normalize(
        simd::qmul(simd::qmul(axes->m_PreQ, AxesRotation(*axes, muscles)), simd::qconj(axes->m_PostQ)));
}

void RotationToMuscles(float4& out, const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4 r = pose.m_X[size_t(node)].q;
    const Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
    {
        // A half turn has w 0; the small divisor keeps the quotients finite.
        const float w = r.w == 0.0F ? 0.000001F : r.w;
        out = float4{r.x / w, r.y / w, r.z / w, 0.0F};
        return;
    }
    const float4 q = simd::normalize(simd::qmul(simd::qmul(simd::qconj(axes->m_PreQ), r), axes->m_PostQ));
    float4 a{0.0F, 0.0F, 0.0F, 0.0F};
    if (axes->m_Type == 3)
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        // s is minus half the sine of the y angle: for y = 30 degrees it is -0.25. Near +-0.5 x
        // and z turn about the same line, so the whole turn goes into x and z is set to 0.
        const float s = x * z - w * y;
        const float halfPi = 1.5707964F;
        if (s >= 0.49999899F)
            a = float4{std::atan2(w * x - y * z, -(x * z + w * y)), -halfPi, 0.0F, 0.0F};
        else if (s <= -0.49999899F)
            a = float4{std::atan2(x * y - w * z, y * y + w * w - 0.5F), halfPi, 0.0F, 0.0F};
        else
            a = float4{std::atan2(w * x + y * z, w * w + z * z - 0.5F), -float(std::asin(2.0 * double(s))),
                       std::atan2(x * y + w * z, w * w + x * x - 0.5F), 0.0F};
    }
    else
    {
        float4 t;
        if (axes->m_Type == 1 || axes->m_Type == 2)
        {
            // The twist can stay unnormalised, because its length only scales the swing, which is
            // normalised next.
            const float4 twist{q.x, 0.0F, 0.0F, q.w};
            const float4 swing = axes->m_Type == 1 ? simd::normalize(simd::qmul(q, simd::qconj(twist)))
                                                   : simd::normalize(simd::qmul(simd::qconj(twist), q));
            t = float4{Ratio(q.x, q.w), Ratio(swing.y, swing.w), Ratio(swing.z, swing.w), 0.0F};
        }
        else
            t = float4{Ratio(q.x, q.w), Ratio(q.y, q.w), Ratio(q.z, q.w), 0.0F};
        for (int k = 0; k < 3; ++k)
        {
            const float tk = math::SignBitSet(Lane(axes->m_Sgn, k)) ? -Lane(t, k) : Lane(t, k);
            // This arctangent is the library's while the forward tangent is an approximation, so a
            // round trip is close but not bit-exact.
            Lane(a, k) = 2.0F * std::atan(tk);
        }
    }
    out = AngleMuscles(a, axes->m_Limit);
}

namespace
{
// The rotation whose matrix has the columns x, y, z.
float4 FrameRotation(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    // Each branch solves for the largest quaternion component first, so the divisor stays well
    // away from zero. The identity has trace 3, s = 0.25 and w = 1. The columns must be
    // orthonormal and right-handed.
    if (trace >= m00 && trace >= m11 && trace >= m22)
    {
        const float s = 0.5F * simd::rsqrt(trace + 1.0F);
        return float4{(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25F / s};
    }
    if (m00 >= m11 && m00 >= m22)
    {
        const float s = 2.0F * std::sqrt(1.0F + m00 - m11 - m22);
        return float4{0.25F * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 >= m22)
    {
        const float s = 2.0F * std::sqrt(1.0F + m11 - m00 - m22);
        return float4{(m01 + m10) / s, 0.25F * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = 2.0F * std::sqrt(1.0F + m22 - m00 - m11);
    return float4{(m02 + m20) / s, (m12 + m21) / s, 0.25F * s, (m10 - m01) / s};
}

float4 Vector3(const float4& v)
{
    return float4{v.x, v.y, v.z, 0.0F};
}
} // namespace

void SetupBoneAxes(Skeleton& skeleton, const SkeletonPose& global, const human::BoneAxesTraits& traits,
                   int32_t node, int32_t child, int side, float lengthFactor)
{
    Axes* axes = skeleton.GetAxes(node);
    if (axes == nullptr)
        return;
    axes->m_Limit.m_Min = float4{traits.m_Min.x * kDegreesToRadians, traits.m_Min.y * kDegreesToRadians,
                                 traits.m_Min.z * kDegreesToRadians, 0.0F};
    axes->m_Limit.m_Max = float4{traits.m_Max.x * kDegreesToRadians, traits.m_Max.y * kDegreesToRadians,
                                 traits.m_Max.z * kDegreesToRadians, 0.0F};
    float4 pre = traits.m_PreQ;
    if (side != 0)
        axes->m_Sgn = float4{traits.m_Sgn.x, traits.m_Sgn.y, traits.m_Sgn.z, 1.0F};
    else
    {
        // Negating w alone gives the inverse rotation, so the mirrored side turns the opposite way
        // before its axes are built.
        axes->m_Sgn = float4{-traits.m_Sgn.x, traits.m_Sgn.y, -traits.m_Sgn.z, -1.0F};
        pre.w = -pre.w;
    }
    axes->m_Type = uint32_t(traits.m_Type);

    const math::xform& x = global.m_X[size_t(node)];
    float4 bone{0.0F, 0.0F, 0.0F, 0.0F};
    // Without a measured node the factor is the length itself (1 for most bones; a foot's
    // height above the ground).
    axes->m_Length = std::fabs(lengthFactor);
    if (child >= 0)
    {
        bone = Vector3(simd::sub(global.m_X[size_t(child)].t, x.t));
        const float squared = simd::dot(bone, bone);
        const float length = squared > 0.0F ? squared * simd::rsqrt(squared) : 0.0F;
        axes->m_Length = length * std::fabs(lengthFactor);
    }

    float4 frame{0.0F, 0.0F, 0.0F, 1.0F};
    if (traits.m_Code != 0 || child >= 0)
    {
        float4 main;
        switch (traits.m_Code)
        {
        case 0:
            // A negative factor points the main axis against the bone, while m_Length uses only
            // its magnitude.
            main = simd::mul(bone, lengthFactor);
            break;
        case 1:
            main = float4{1.0F, 0.0F, 0.0F, 0.0F};
            break;
        case 2:
            main = float4{0.0F, 1.0F, 0.0F, 0.0F};
            break;
        case 3:
            main = float4{0.0F, 0.0F, 1.0F, 0.0F};
            break;
        case -1:
            main = float4{-1.0F, 0.0F, 0.0F, 0.0F};
            break;
        case -2:
            main = float4{0.0F, -1.0F, 0.0F, 0.0F};
            break;
        default:
            main = float4{0.0F, 0.0F, -1.0F, 0.0F};
            break;
        }
        // A zero bone or a direction along the main axis leaves the frame undefined: no rotation.
        const float mainSquared = simd::dot(main, main);
        if (mainSquared > 1e-20F)
        {
            main = simd::mul(main, simd::rsqrt(mainSquared));
            const float4 direction = Vector3(traits.m_Direction);
            // Drops the part of the direction that lies along main, so z is perpendicular to it.
            // Main (0, -1, 0) with direction (0, 0, 1) gives y = (1, 0, 0).
            const float4 across = simd::sub(direction, simd::mul(main, simd::dot(direction, main)));
            const float acrossSquared = simd::dot(across, across);
            if (acrossSquared > 1e-12F)
            {
                const float4 z = simd::mul(across, simd::rsqrt(acrossSquared));
                frame = FrameRotation(main, simd::cross(z, main), z);
            }
        }
    }
    axes->m_PostQ = simd::normalize(simd::qmul(simd::qconj(x.q), frame));
    const int32_t parent = skeleton.m_Node[size_t(node)].m_ParentId;
    const float4 parentRotation = parent < 0 ? float4{0.0F, 0.0F, 0.0F, 1.0F} : global.m_X[size_t(parent)].q;
    // The frame cancels at zero muscles: with an identity pre the node gets conj(parent) * its
    // global rotation, which is its local rotation in the setup pose.
    axes->m_PreQ = simd::normalize(simd::qmul(simd::qmul(simd::qconj(parentRotation), pre), frame));
}
} // namespace tarvel
