/*
 * Bends an already computed human pose toward a look-at target and toward position and rotation
 * goals for the feet and hands. HumanIK runs three stages in a fixed order: spine, head and eyes
 * turn to the target, the limbs are solved for position, and last the end bones get their
 * rotations. The local pose carries the result; the global pose is a working copy brought up to
 * date along a chain before it is read, and it has to match the local pose on entry. The twist
 * helpers move roll between a bone and its child without changing the child's global rotation,
 * using the scratch pose for the intermediate rotations.
 */
#include "Runtime/animator/human/HumanIK.h"

#include <cmath>

#include "Runtime/animator/human/MuscleSpace.h"

namespace tarvel
{
namespace simd = math::simd;
using math::float4;
using math::xform;
using namespace human;

namespace
{
const float4 kIdentity{0.0F, 0.0F, 0.0F, 1.0F};

// Clears w so that dot products and lengths of positions use three components.
float4 Vec3(const float4& v)
{
    return float4{v.x, v.y, v.z, 0.0F};
}

float Length(const float4& v)
{
    const float squared = simd::dot(Vec3(v), Vec3(v));
    // Multiplying the square by its reciprocal root gives the length; zero is handled apart
    // because its reciprocal root is not finite.
    return squared > 0.0F ? squared * simd::rsqrt(squared) : 0.0F;
}

float Clamp01(float v)
{
    return v < 0.0F ? 0.0F : v > 1.0F ? 1.0F : v;
}

// The shortest rotation from a to b; none when either is zero or they are opposite.
float4 ShortestArc(const float4& a, const float4& b)
{
    const float4 c = simd::cross(Vec3(a), Vec3(b));
    // The cross product has length |a||b|sin and w is |a||b|(1 + cos), which is a scaled
    // half-angle quaternion, so the inputs need no normalizing. For a = (1,0,0) and b = (0,2,0)
    // the result is (0,0,2,2), normalized to a 90 degree turn about z.
    const float w = Length(a) * Length(b) + simd::dot(Vec3(a), Vec3(b));
    const float4 q{c.x, c.y, c.z, w};
    const float squared = simd::dot(q, q);
    // For opposite vectors the cross product and w both vanish and no axis is defined, hence the
    // identity.
    return squared > 1e-24F ? simd::mul(q, simd::rsqrt(squared)) : kIdentity;
}

// Gives -1 both for a bone number out of range and for an unmapped bone, so callers need one test.
int NodeOf(const Human& human, int bone)
{
    return bone < 0 || bone >= kBodyBoneCount ? -1 : human.m_HumanBoneIndex[bone];
}

int32_t ParentOf(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[size_t(node)].m_ParentId;
}

// Nodes without axes use the identity, so the two conversions below then leave their rotation as
// it is, apart from normalizing.
float4 PostQ(const Skeleton& skeleton, int32_t node)
{
    const Axes* axes = skeleton.GetAxes(node);
    return axes == nullptr ? kIdentity : axes->m_PostQ;
}

// Goes from a node's own rotation to the rotation of its muscle axes; NodeAxesRotationInverse goes
// back. Goal rotations are compared in the axes frame, while poses store the node's own.
float4 NodeAxesRotation(const Skeleton& skeleton, int32_t node, const float4& q)
{
    return simd::normalize(simd::qmul(q, PostQ(skeleton, node)));
}

float4 NodeAxesRotationInverse(const Skeleton& skeleton, int32_t node, const float4& q)
{
    return simd::normalize(simd::qmul(q, simd::qconj(PostQ(skeleton, node))));
}

// The half twist angle of a local rotation about its bone's muscle x axis.
float TwistHalfAngle(const Axes& axes, const float4& local)
{
    // Removing m_PreQ and m_PostQ expresses the rotation in muscle axes, where twist is the turn
    // about x. A pure 60 degree twist is (sin 30, 0, 0, cos 30) and yields 30 degrees.
    const float4 q = simd::qmul(simd::qmul(simd::qconj(axes.m_PreQ), local), axes.m_PostQ);
    return std::atan2(q.x, q.w);
}

// The local rotation with its twist set to `half` (half angle), swing kept.
float4 WithTwist(const Axes& axes, const float4& local, float half)
{
    const float4 q = simd::normalize(simd::qmul(simd::qmul(simd::qconj(axes.m_PreQ), local), axes.m_PostQ));
    // Splits q into swing times twist: the x and w parts, normalized, are the twist, and
    // multiplying by its conjugate leaves the swing. The new twist then takes the old one's place
    // on the right.
    const float4 twist = simd::normalize(float4{q.x, 0.0F, 0.0F, q.w});
    const float4 swing = simd::qmul(q, simd::qconj(twist));
    const float4 turned = simd::qmul(swing, float4{std::sin(half), 0.0F, 0.0F, std::cos(half)});
    return simd::normalize(simd::qmul(simd::qmul(axes.m_PreQ, turned), simd::qconj(axes.m_PostQ)));
}

// Gives node `a` the local rotation `local` with its main axis kept where it was, then restores
// child `b`'s global rotation through its local one.
void SetKeepingAxis(const Skeleton& skeleton, SkeletonPose& localPose, SkeletonPose& scratch, int32_t a,
                    int32_t b, const float4& local)
{
    // Both old global rotations must be read before node a changes, and a has to be an ancestor of
    // b.
    ComputeGlobalNodeRotation(skeleton, localPose, scratch, b, -1);
    const float4 oldA = scratch.m_X[size_t(a)].q;
    const float4 oldB = scratch.m_X[size_t(b)].q;
    const int32_t parent = ParentOf(skeleton, a);
    const float4 parentQ = parent < 0 ? kIdentity : scratch.m_X[size_t(parent)].q;
    float4 newA = simd::normalize(simd::qmul(parentQ, local));
    // The new local rotation may also tilt the bone; this turns newA so that the main axis points
    // where it did under oldA and the difference that remains is roll.
    AlignBoneAxis(skeleton, oldA, newA, a);
    scratch.m_X[size_t(a)].q = newA;
    localPose.m_X[size_t(a)].q = simd::normalize(simd::qmul(simd::qconj(parentQ), newA));
    // Node b gets its old global rotation back, and the last call derives its local rotation from
    // that and its refreshed parent.
    scratch.m_X[size_t(b)].q = oldB;
    // B's parent may lie between A and B.
    ComputeGlobalNodeRotation(skeleton, localPose, scratch, ParentOf(skeleton, b), a);
    ComputeLocalChainRotation(skeleton, scratch, localPose, b, b);
}

void StepToward(const Human& human, const Skeleton& skeleton, SkeletonPose& localPose,
                SkeletonPose& globalPose, int bone, float weight, const float4& target, int frameNode,
                const float4& axis, const float4& origin, int chainEnd)
{
    const int32_t node = NodeOf(human, bone);
    if (node < 0)
        return;
    // The frame belongs to frameNode, not to the bone being turned: the spine, chest and neck
    // rotate to aim the head.
    const float4 frame = NodeAxesRotation(skeleton, frameNode, globalPose.m_X[size_t(frameNode)].q);
    const float4 r = LookAtRotation(globalPose.m_X[size_t(node)], origin, frame, axis, target, weight);
    // The correction is a global rotation, so it is applied on the left of the node's current one.
    globalPose.m_X[size_t(node)].q = simd::normalize(simd::qmul(r, globalPose.m_X[size_t(node)].q));
    ComputeLocalChainRotation(skeleton, globalPose, localPose, node, node);
    // Later steps read the global pose, so the chain down to chainEnd is recomputed from the moved
    // node. Eyes pass -1, as no further chain node has to follow them.
    if (chainEnd >= 0)
        ComputeGlobalNode(skeleton, localPose, globalPose, chainEnd, node);
}

// The head must be mapped. The point between the eyes comes from the default pose and is carried
// along by the head's current transform, so turning the eyes does not move it. Without both eyes
// or a default pose, the head's position serves instead.
float4 LookOrigin(const Human& human, const SkeletonPose& globalPose)
{
    const int32_t head = NodeOf(human, kHead);
    const xform& h = globalPose.m_X[size_t(head)];
    const int32_t le = NodeOf(human, kLeftEye);
    const int32_t re = NodeOf(human, kRightEye);
    const SkeletonPose* defaults = human.m_SkeletonPose.Get();
    if (le < 0 || re < 0 || defaults == nullptr)
        return h.t;
    const float4 mid = simd::mul(simd::add(defaults->m_X[size_t(le)].t, defaults->m_X[size_t(re)].t), 0.5F);
    return simd::add(h.t, simd::qrotate(h.q, simd::mul(h.s, Vec3(mid))));
}

// Rows follow the order of m_GoalArray, with both legs before both arms; HumanIK relies on this
// when it picks the stretch value by k < 2.
const int kLimbs[4][3] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                          {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                          {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                          {kRightUpperArm, kRightLowerArm, kRightHand}};
} // namespace

// Expects G to be current from top to end. The middle joint is bent until the distance from top to
// end fits the goal, then the top joint swings the whole limb onto it. On return G is out of date
// for the nodes below top, so callers have to recompute it from L before reading them.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                      float weight, SkeletonPose& L, SkeletonPose& G)
{
    // The original local rotations are kept as the starting points of the two weighted blends
    // below.
    const float4 a0 = L.m_X[size_t(top)].q;
    const float4 b0 = L.m_X[size_t(middle)].q;
    float4 m;
    RotationToMuscles(m, skeleton, L, middle);
    // The bend starts from a cleaned joint: twist x stays, y is dropped and z shrinks to nine
    // tenths, so muscles (0.2, 0.1, 0.5) become (0.2, 0, 0.45).
    MusclesToRotation(skeleton, L, float4{m.x, 0.0F, 0.9F * m.z, 0.0F}, middle);
    ComputeGlobalNode(skeleton, L, G, end, middle);

    const float4 pt = G.m_X[size_t(top)].t;
    const float4 pm = G.m_X[size_t(middle)].t;
    const float4 pe = G.m_X[size_t(end)].t;
    const float a = Length(simd::sub(pm, pt));
    const float b = Length(simd::sub(pe, pm));
    const float c = Length(simd::sub(pe, pt));
    const float d = Length(simd::sub(goal, pt));
    const float inverse = simd::rcp(math::splat4(2.0F * a * b)).x;
    auto angle = [&](float side)
    {
        // The law of cosines gives the inner angle at the middle joint opposite the given side.
        // With a = b = 1, a side of 1.414 gives 90 degrees. A goal 3 away gives a cosine of -3.5,
        // which is clamped to -1, so an out-of-reach goal straightens the limb; unclamped, acos
        // would return NaN.
        float cosine = (a * a + b * b - side * side) * inverse;
        cosine = cosine < -1.0F ? -1.0F : cosine > 1.0F ? 1.0F : cosine;
        return std::acos(cosine);
    };
    const float thetaC = angle(c);
    const float thetaD = angle(d);
    // The normal runs from the upper segment's direction to the lower one's, so a positive turn
    // about it closes the joint.
    float4 n = simd::cross(Vec3(simd::sub(pm, pt)), Vec3(simd::sub(pe, pm)));
    const float nn = simd::dot(n, n);
    if (nn > 1e-20F)
        n = simd::mul(n, simd::rsqrt(nn));
    else // a straight limb bends about its middle joint's muscle z axis
        n = simd::qrotate(NodeAxesRotation(skeleton, middle, G.m_X[size_t(middle)].q), float4{0, 0, 1, 0});
    // The joint turns by thetaC - thetaD, and a quaternion takes half of that. Going from a
    // straight 180 to 90 degrees gives h = 45 degrees.
    const float h = (thetaC - thetaD) * 0.5F;
    const float4 bend{n.x * std::sin(h), n.y * std::sin(h), n.z * std::sin(h), std::cos(h)};
    G.m_X[size_t(middle)].q = simd::normalize(simd::qmul(bend, G.m_X[size_t(middle)].q));
    ComputeLocalChain(skeleton, G, L, middle, middle);
    {
        float4 q = L.m_X[size_t(middle)].q;
        // A quaternion and its negative are the same rotation; matching signs makes the blend take
        // the short way.
        if (simd::dot(b0, q) < 0.0F)
            q = simd::neg(q);
        L.m_X[size_t(middle)].q = simd::normalize(simd::add(b0, simd::mul(simd::sub(q, b0), weight)));
    }
    ComputeGlobalNode(skeleton, L, G, end, middle);

    // The top joint's position is not affected by bending the middle, so pt still holds here.
    const float4 e = simd::sub(G.m_X[size_t(end)].t, pt);
    const float4 g = simd::sub(goal, pt);
    const float lengths = simd::dot(Vec3(e), Vec3(e)) * simd::dot(Vec3(g), Vec3(g));
    const float product = lengths > 0.0F ? lengths * simd::rsqrt(lengths) : 0.0F;
    const float4 cr = simd::cross(Vec3(e), Vec3(g));
    // The same shortest-arc form as ShortestArc, built from the end and goal directions seen from
    // the top joint. If either has zero length the raw value is zero and the identity is used.
    const float4 swingRaw{cr.x, cr.y, cr.z, product + simd::dot(Vec3(e), Vec3(g))};
    const float4 swing = simd::dot(swingRaw, swingRaw) > 0.0F ? simd::normalize(swingRaw) : kIdentity;
    G.m_X[size_t(top)].q = simd::normalize(simd::qmul(swing, G.m_X[size_t(top)].q));
    ComputeLocalChain(skeleton, G, L, top, top);
    // The share of the old rotation falls off fast because the goal passed by HumanIK is already
    // moved by the weight: it is 1 at weight 0, 0.0625 at 0.5 and 0 at 1.
    const float k = std::pow(1.0F - weight, 4.0F);
    float4 q = L.m_X[size_t(top)].q;
    const float4 start = simd::dot(a0, q) < 0.0F ? simd::neg(a0) : a0;
    L.m_X[size_t(top)].q = simd::normalize(simd::add(q, simd::mul(simd::sub(start, q), k)));
}

// Bone a keeps the fraction factor.x of its twist, and b takes up the rest because its global
// rotation is preserved. A 60 degree twist with a factor of 0.5 leaves 30 on a and passes 30 on.
// Missing bones or axes leave the pose unchanged.
void ShareTwistWithChild(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int boneA,
                         int boneB, const float4& factor)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t a = NodeOf(human, boneA);
    const int32_t b = NodeOf(human, boneB);
    if (skeleton == nullptr || a < 0 || b < 0)
        return;
    const Axes* axes = skeleton->GetAxes(a);
    if (axes == nullptr)
        return;
    const float4 local = localPose.m_X[size_t(a)].q;
    const float half = TwistHalfAngle(*axes, local);
    SetKeepingAxis(*skeleton, localPose, scratchPose, a, b, WithTwist(*axes, local, half * factor.x));
}

void DistributeLimbTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose)
{
    // The lower segment of a limb comes before the upper one. In the other order, twist handed
    // down by the upper segment would be split again with the hand or foot.
    const struct
    {
        int a, b;
        float factor;
    } steps[8] = {{kLeftLowerArm, kLeftHand, human.m_ForeArmTwist},
                  {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
                  {kRightLowerArm, kRightHand, human.m_ForeArmTwist},
                  {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
                  {kLeftLowerLeg, kLeftFoot, human.m_LegTwist},
                  {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
                  {kRightLowerLeg, kRightFoot, human.m_LegTwist},
                  {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist}};
    for (const auto& step : steps)
        ShareTwistWithChild(human, localPose, scratchPose, step.a, step.b, math::splat4(step.factor));
}

void HandTwistToMiddleBone(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose,
                           int middleBone, int endBone)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t m = NodeOf(human, middleBone);
    const int32_t e = NodeOf(human, endBone);
    if (skeleton == nullptr || m < 0 || e < 0)
        return;
    const Axes* middleAxes = skeleton->GetAxes(m);
    const Axes* endAxes = skeleton->GetAxes(e);
    if (middleAxes == nullptr || endAxes == nullptr)
        return;
    const float endHalf = TwistHalfAngle(*endAxes, localPose.m_X[size_t(e)].q);
    const float4 local = localPose.m_X[size_t(m)].q;
    const float middleHalf = TwistHalfAngle(*middleAxes, local);
    // The half angles add up, so 10 on the middle and 20 on the end give 30 on the middle. The end
    // bone keeps its global rotation, so its local one gives up that roll.
    SetKeepingAxis(*skeleton, localPose, scratchPose, m, e,
                   WithTwist(*middleAxes, local, middleHalf + endHalf));
}

float4 LookAtRotation(const xform& pivot, const float4& origin, const float4& frame, const float4& axis,
                      const float4& target, float weight)
{
    const float d = Length(simd::sub(target, origin));
    // The viewing direction is the negative of axis in the given frame; e is the point currently
    // looked at, as far from the origin as the target is. The turn is measured from the pivot,
    // which may lie well below the origin, as for the spine.
    const float4 e = simd::sub(origin, simd::qrotate(frame, simd::mul(Vec3(axis), d)));
    const float4 r = ShortestArc(simd::sub(e, pivot.t), simd::sub(target, pivot.t));
    // Scaling just the vector part weakens the turn without slerp: weight 0 gives none and 1 the
    // full turn. For 90 degrees at weight 0.5 the half angle is atan(0.5), so the turn is about 53
    // degrees and not 45.
    return simd::normalize(float4{r.x * weight, r.y * weight, r.z * weight, r.w});
}

// The steps run from the spine outward, so each later bone corrects what its ancestors left over.
// The x weight is not used here; HumanIK applies it as the clamp. No positive weight gives an
// empty list.
std::vector<LookAtStep> LookAtSteps(const Human& human, const float4& weights)
{
    std::vector<LookAtStep> steps;
    const float body = Clamp01(weights.y);
    const float head = Clamp01(weights.z);
    const float eyes = Clamp01(weights.w);
    const bool chest = NodeOf(human, kChest) >= 0;
    if (body > 0.0F)
    {
        // With a chest the spine takes half the body weight and the chest closes the rest; without
        // one the spine takes it all.
        steps.push_back({kSpine, chest ? body * 0.5F : body});
        if (chest)
            steps.push_back({kChest, body});
    }
    if (head > 0.0F)
    {
        if (NodeOf(human, kNeck) >= 0)
            steps.push_back({kNeck, head * 0.5F});
        // The head turn is applied three times with the squared weight, each time from the updated
        // pose. A head weight of 0.5 gives the neck 0.25 and the head 0.25 three times.
        for (int i = 0; i < 3; ++i)
            steps.push_back({kHead, head * head});
    }
    if (eyes > 0.0F)
        for (int eye : {kLeftEye, kRightEye})
            if (NodeOf(human, eye) >= 0)
                steps.push_back({eye, eyes});
    return steps;
}

// Takes a global node rotation for the end bone of limb row goal and needs a current global
// rotation of its parent. The local pose alone receives the result, and part of the roll then
// moves to the middle bone.
void SetEndBoneRotation(const Human& human, const float4& rotation, int goal, SkeletonPose& localPose,
                        SkeletonPose& globalPose, SkeletonPose& scratchPose)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t end = NodeOf(human, kLimbs[goal][2]);
    if (end < 0)
        return;
    const int32_t parent = ParentOf(skeleton, end);
    const float4 parentQ = parent < 0 ? kIdentity : globalPose.m_X[size_t(parent)].q;
    localPose.m_X[size_t(end)].q = simd::normalize(simd::qmul(simd::qconj(parentQ), rotation));
    HandTwistToMiddleBone(human, localPose, scratchPose, kLimbs[goal][1], kLimbs[goal][2]);
}

void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose,
             SkeletonPose& scratchPose)
{
    const Skeleton* skeletonPointer = human.m_Skeleton.Get();
    if (skeletonPointer == nullptr || skeletonPointer->m_Count == 0)
        return;
    const Skeleton& skeleton = *skeletonPointer;
    const int32_t hips = NodeOf(human, kHips);
    const int32_t head = NodeOf(human, kHead);
    const float4 weights{Clamp01(pose.m_LookAtWeight.x), Clamp01(pose.m_LookAtWeight.y),
                         Clamp01(pose.m_LookAtWeight.z), Clamp01(pose.m_LookAtWeight.w)};
    const std::vector<LookAtStep> steps = LookAtSteps(human, weights);
    if (!steps.empty() && head >= 0)
    {
        float4 target = Vec3(pose.m_LookAtPosition);
        // The x weight narrows how far the target may lie from the head's viewing direction; 0
        // means no limit.
        const float clamp = weights.x;
        if (clamp > 0.0F)
        {
            const float4 origin = LookOrigin(human, globalPose);
            const float4 toTarget = simd::sub(target, origin);
            const float4 look =
                simd::qrotate(NodeAxesRotation(skeleton, head, globalPose.m_X[size_t(head)].q),
                              float4{0.0F, 1.0F, 0.0F, 0.0F});
            // This is the viewing direction scaled to the target's distance, so r is the turn from
            // straight ahead to the target and r.w the cosine of half its angle.
            const float4 v = simd::mul(simd::neg(look), Length(toTarget));
            float4 r = ShortestArc(v, toTarget);
            if (r.w < 0.0F)
                r = simd::neg(r);
            // The limit on the half angle is (1 - clamp) times 90 degrees: a clamp of 0.5 gives
            // 45, so targets more than 90 degrees off are pulled in.
            const float k = std::cos((1.0F - clamp) * 90.0F * 0.01745329F);
            if (r.w < k && k > 0.0F)
            {
                // t grows from 0 at the limit to 1 at a half angle of 90 degrees. The vector part
                // fades out while w rises to 1, so the adjusted target moves back toward straight
                // ahead without a jump at the limit. With k = 0.707 and r.w = 0.5, t is 0.29 and w
                // is 0.79.
                const float t = (k - r.w) / k;
                const float4 u{r.x * (1.0F - t), r.y * (1.0F - t), r.z * (1.0F - t), 0.0F};
                const float w = k + (1.0F - k) * t;
                const float4 turned = simd::add(
                    simd::add(simd::mul(v, 2.0F * w * w - 1.0F), simd::mul(u, 2.0F * simd::dot(u, Vec3(v)))),
                    simd::mul(simd::cross(u, Vec3(v)), 2.0F * w));
                target = simd::add(origin, turned);
            }
        }
        for (const LookAtStep& step : steps)
        {
            const bool eye = step.bone == kLeftEye || step.bone == kRightEye;
            const int32_t node = NodeOf(human, step.bone);
            // LookAtSteps lists just the eyes that are mapped, so node is a valid index here. An
            // eye looks along the x axis of its own frame, while the head looks along negative y.
            if (eye)
                StepToward(human, skeleton, localPose, globalPose, step.bone, step.weight, target, node,
                           float4{-1.0F, 0.0F, 0.0F, 0.0F}, globalPose.m_X[size_t(node)].t, -1);
            else
            {
                const bool body = step.bone == kSpine || step.bone == kChest;
                // The origin is read anew for each step because the previous one may have moved
                // the head.
                const float4 origin = body ? globalPose.m_X[size_t(head)].t : LookOrigin(human, globalPose);
                StepToward(human, skeleton, localPose, globalPose, step.bone, step.weight, target, head,
                           float4{0.0F, 1.0F, 0.0F, 0.0F}, origin, head);
            }
            // Turning the spine, neck or head carries the eyes along, so their global transforms
            // are refreshed before their own steps read them.
            if (!eye)
                for (int e : {kLeftEye, kRightEye})
                    if (NodeOf(human, e) >= 0)
                        ComputeGlobalNode(skeleton, localPose, globalPose, NodeOf(human, e),
                                          NodeOf(human, e));
        }
    }

    const float stretch[2] = {human.m_LegStretch, human.m_ArmStretch};
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const int32_t top = NodeOf(human, kLimbs[k][0]);
        const int32_t middle = NodeOf(human, kLimbs[k][1]);
        const int32_t end = NodeOf(human, kLimbs[k][2]);
        // The negated comparison also skips a NaN weight.
        if (!(goal.m_WeightT > 0.0F) || top < 0 || middle < 0 || end < 0)
            continue;
        // The look-at stage may have moved the spine under the arms, so the top joint is rebuilt
        // from the hips.
        ComputeGlobalNode(skeleton, localPose, globalPose, top, hips);
        ComputeGlobalNode(skeleton, localPose, globalPose, end, middle);
        const float w = Clamp01(goal.m_WeightT);
        const float4 endT = globalPose.m_X[size_t(end)].t;
        // The target moves part of the way from the current end position: at weight 0.25 and a
        // distance of 0.4 it lies 0.1 along the line.
        const float4 target = simd::add(endT, simd::mul(simd::sub(goal.m_X.t, endT), w));
        StretchLimb(top, middle, end, target, math::splat4(w * stretch[k < 2 ? 0 : 1]), localPose,
                    globalPose);
        // The solver takes its segment lengths from the global pose, so the chain is rebuilt after
        // stretching and before solving.
        ComputeGlobalNode(skeleton, localPose, globalPose, end, top);
        SolveTwoBoneLimb(skeleton, top, middle, end, target, w, localPose, globalPose);
    }
    // Rotations wait for a second pass because an end bone's local rotation depends on where its
    // solved parent ended up.
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        const HumanGoal& goal = pose.m_GoalArray[k];
        const int32_t end = NodeOf(human, kLimbs[k][2]);
        if (!(goal.m_WeightR > 0.0F) || end < 0)
            continue;
        // The solver leaves the global pose behind the local one, so the limb is rebuilt from the
        // hips.
        ComputeGlobalNode(skeleton, localPose, globalPose, end, hips);
        const float4 qa = NodeAxesRotation(skeleton, end, globalPose.m_X[size_t(end)].q);
        // The sign is matched to the current rotation so that the blend takes the short way round.
        const float4 qg = simd::dot(qa, goal.m_X.q) >= 0.0F ? goal.m_X.q : simd::neg(goal.m_X.q);
        const float w = Clamp01(goal.m_WeightR);
        const float4 q = simd::normalize(simd::add(qa, simd::mul(simd::sub(qg, qa), w)));
        SetEndBoneRotation(human, NodeAxesRotationInverse(skeleton, end, q), k, localPose, globalPose,
                           scratchPose);
    }
}
} // namespace tarvel
