/*
 * Samples a muscle clip and splits its movement into a motion frame, which carries the character,
 * and a human pose relative to that frame. The frame comes from the clip's own motion curves or,
 * without them, is derived from the body root by the clip's flags. ComputeClipLoopFrames prepares
 * the start, stop and delta data of a cycle. For each evaluation StoreClipPreviousRootAndFeet puts
 * the previous samples into the record, and EvaluateClipMotionAndPose then uses and rewrites them.
 * EvaluateGenericRootMotion needs only the motion curves and produces no pose.
 */
#include "Runtime/animator/runtime/ClipMotion.h"

#include <cmath>

#include "Runtime/animator/ValueArray.h"

namespace tarvel
{
using math::float4;
using math::xform;
namespace simd = math::simd;

namespace
{
// First slots in the clip's index array. A transform takes seven slots, three for translation and
// four for rotation, so the range from 14 to 41 holds four goals.
const int kMotionSlot = 0;
const int kRootSlot = 7;
const int kGoalSlot = 14;
const int kBodyMuscleSlot = 42;
const int kLeftFingerSlot = 94;
const int kRightFingerSlot = 114;

xform Mul(const xform& a, const xform& b)
{
    return simd::xmul(a, b);
}

xform Inverse(const xform& a)
{
    return simd::xinvmul(a, math::IdentityXform());
}

xform WeightOf(const xform& x, float w)
{
    xform out;
    WeightXform(out, x, math::splat4(w));
    return out;
}

// Reflects in the plane x = 0: the translation's x and the rotation's y and z change sign.
// Applying it twice restores the input.
void Mirror(xform& x)
{
    x.t.x = -x.t.x;
    x.q = math::make4(x.q.x, -x.q.y, -x.q.z, x.q.w);
}

// Normalized time and its whole cycles, as a leaf samples it.
float Normalized(const ClipMuscleConstant& clip, const ClipMotionArgs& args, float time, float* cycles)
{
    float n = 0.0F;
    NormalizedClipTime(time, clip.m_StartTime, clip.m_StopTime, clip.m_CycleOffset + args.m_CycleOffset,
                       clip.m_LoopTime, args.m_Reverse, &n, cycles);
    return n;
}

float ClipTimeOf(const ClipMuscleConstant& clip, float n)
{
    return clip.m_StartTime + (clip.m_StopTime - clip.m_StartTime) * n;
}

// The seven slots from `first` as one xform; `read(index)` gives a curve's value.
template <class Read> xform XformFromSlots(const ClipMuscleConstant& clip, int first, Read read)
{
    // An unbound channel keeps its identity value, so a transform without curves comes out as
    // identity. The rotation is normalized at the end because its four components are read
    // separately and need not have unit length together.
    xform x = math::IdentityXform();
    float* t = &x.t.x;
    float* q = &x.q.x;
    for (int k = 0; k < 7; ++k)
    {
        const int index = clip.m_IndexArray.data[first + k];
        if (index == -1)
            continue;
        if (k < 3)
            t[k] = read(index);
        else
            q[k - 3] = read(index);
    }
    x.q = simd::normalize(x.q);
    return x;
}

float Height(const xform& frame, const xform* leftFoot, const xform* rightFoot, bool fromFeet)
{
    float h = frame.t.y;
    // The feet are relative to the frame, so they are multiplied by it before their heights
    // compare with its own. The lowest of the three wins.
    if (fromFeet && leftFoot != nullptr && rightFoot != nullptr)
    {
        h = std::fmin(h, Mul(frame, *leftFoot).t.y);
        h = std::fmin(h, Mul(frame, *rightFoot).t.y);
    }
    return h;
}

float4 TwistY(const float4& q)
{
    // With y and w both 0 nothing is left to normalize, so there is no heading to extract and
    // identity is returned.
    if (q.y == 0.0F && q.w == 0.0F)
        return math::make4(0.0F, 0.0F, 0.0F, 1.0F);
    return simd::normalize(math::make4(0.0F, q.y, 0.0F, q.w));
}

float4 OffsetRotation(float degrees)
{
    const float halfPi = 1.5707964F;
    const float a = degrees * 0.017453292F;
    const float sign = a > 0.0F ? 1.0F : (a < 0.0F ? -1.0F : 0.0F);
    // beta is half the angle, and normalizing (0, tan(beta), 0, 1) yields the rotation about Y.
    // For 90 degrees tan(beta) is 1 and the result is about (0, 0.707, 0, 0.707). The clamp keeps
    // the tangent finite, so angles beyond 180 degrees are held near 180 and do not wrap.
    float beta = sign * ((0.5F * std::fabs(a) + halfPi) - halfPi);
    beta = std::fmax(-1.5707954F, std::fmin(1.5707954F, beta));
    return simd::normalize(math::make4(0.0F, std::tan(beta), 0.0F, 1.0F));
}

// The motion frame of body root X (height hX) against the start frame S (height hS).
xform Derive(const ClipMuscleConstant& clip, const xform& x, float hX, const xform& s, float hS)
{
    // Each loop-blend flag takes its part from the start frame, which keeps that part constant
    // over the cycle and leaves the movement in the pose. The keep-original flags then subtract
    // the start frame's share. With hS = 1.0, hX = 1.3 and m_Level = 0 the height is 1.3, or 0.3
    // with m_KeepOriginalPositionY; with m_LoopBlendPositionY it is 1.0 or 0.
    const float4 sourceQ = clip.m_LoopBlendOrientation ? s.q : x.q;
    float height = clip.m_LoopBlendPositionY ? hS : hX;
    float groundX = clip.m_LoopBlendPositionXZ ? s.t.x : x.t.x;
    float groundZ = clip.m_LoopBlendPositionXZ ? s.t.z : x.t.z;
    float4 q = TwistY(sourceQ);
    if (clip.m_KeepOriginalOrientation)
        q = simd::qmul(q, simd::qconj(TwistY(s.q)));
    q = simd::normalize(simd::qmul(q, OffsetRotation(clip.m_OrientationOffsetY)));
    if (clip.m_KeepOriginalPositionXZ)
    {
        groundX -= s.t.x;
        groundZ -= s.t.z;
    }
    if (clip.m_KeepOriginalPositionY)
        height -= hS;
    height += clip.m_Level;
    return xform{math::make4(groundX, height, groundZ, 0.0F), q, math::splat4(1.0F)};
}

xform ToXform(const muscle::xform& x)
{
    return xform{math::make4(x.t.x, x.t.y, x.t.z, x.t.w), math::make4(x.q.x, x.q.y, x.q.z, x.q.w),
                 math::make4(x.s.x, x.s.y, x.s.z, x.s.w)};
}

// Delta of the motion frame through the loop seam when the time wrapped.
void DeltaThroughSeam(RootMotionRecord& motion, bool loop, float n, float nPrev, bool sameTime,
                      const xform& mPrev, const xform& mCur, const xform& a, const xform& b)
{
    motion.m_DX = math::IdentityXform();
    if (loop)
    {
        // A jump of more than half a cycle counts as a wrap, so a step is expected to cover less
        // than that. From 0.9 to 0.1 the delta runs from the previous frame to the stop frame b,
        // then from the start frame a to the current one. At a steady 1 m per cycle that is 0.1 +
        // 0.1 = 0.2 m. The last branch is the same path backwards.
        const float d = n - nPrev;
        if (std::fabs(d) <= 0.5F)
        {
            if (n != nPrev)
                motion.m_DX = Mul(Inverse(mPrev), mCur);
        }
        else if (n < nPrev)
            motion.m_DX = Mul(Mul(Mul(Inverse(mPrev), b), Inverse(a)), mCur);
        else
            motion.m_DX = Mul(Mul(Mul(Inverse(mPrev), a), Inverse(b)), mCur);
    }
    else if (!sameTime)
        motion.m_DX = Mul(Inverse(mPrev), mCur);
    motion.m_DX.s = math::splat4(1.0F);
}
} // namespace

// One bound channel is enough to make the evaluators use the motion curves.
bool ClipHasMotionCurves(const ClipMuscleConstant& clip)
{
    for (int k = 0; k < 7; ++k)
        if (clip.m_IndexArray.data[kMotionSlot + k] != -1)
            return true;
    return false;
}

xform EvaluateClipMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    return XformFromSlots(clip, kMotionSlot,
                          [&](int index)
                          { return SampleClipCurve(clip.m_Clip.data, clipTime, memory, uint32_t(index)); });
}

xform EvaluateClipRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime)
{
    return XformFromSlots(clip, kRootSlot,
                          [&](int index)
                          { return SampleClipCurve(clip.m_Clip.data, clipTime, memory, uint32_t(index)); });
}

xform EvaluateClipGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, float clipTime, int goal)
{
    return XformFromSlots(clip, kGoalSlot + 7 * goal,
                          [&](int index)
                          { return SampleClipCurve(clip.m_Clip.data, clipTime, memory, uint32_t(index)); });
}

namespace
{
// The goals stay relative to the body root, as the curves store them. `read` is called only for
// bound curves; an unbound muscle is 0.
template <class Read> void FillHumanPose(const ClipMuscleConstant& clip, Read read, HumanPose& pose)
{
    pose.m_RootX = XformFromSlots(clip, kRootSlot, read);
    for (int g = 0; g < kHumanGoalCount; ++g)
        pose.m_GoalArray[g].m_X = XformFromSlots(clip, kGoalSlot + 7 * g, read);
    auto muscle = [&](int slot)
    {
        const int index = clip.m_IndexArray.data[slot];
        return index == -1 ? 0.0F : read(index);
    };
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        pose.m_DoFArray[k] = muscle(kBodyMuscleSlot + k);
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        pose.m_LeftHandPose.m_DoFArray[k] = muscle(kLeftFingerSlot + k);
        pose.m_RightHandPose.m_DoFArray[k] = muscle(kRightFingerSlot + k);
    }
}
} // namespace

// `values` is indexed by curve index without a bounds check, so it must cover every index the clip
// binds.
void ClipValuesToHumanPose(const ClipMuscleConstant& clip, const float* values, HumanPose& pose)
{
    FillHumanPose(
        clip, [values](int index) { return values[index]; }, pose);
}

namespace
{
// Reads each curve's start (or stop) value from the clip's value deltas, 0 past them.
struct DeltaReader
{
    const std::vector<muscle::ValueDelta>& deltas;
    bool stop;
    float operator()(int index) const
    {
        if (index < 0 || size_t(index) >= deltas.size())
            return 0.0F;
        return stop ? deltas[size_t(index)].m_Stop : deltas[size_t(index)].m_Start;
    }
};

muscle::xform ToStoredXform(const xform& x)
{
    muscle::xform out;
    out.t = muscle::float4{x.t.x, x.t.y, x.t.z, 0.0F};
    out.q = muscle::float4{x.q.x, x.q.y, x.q.z, x.q.w};
    out.s = muscle::float4{1.0F, 1.0F, 1.0F, 1.0F};
    return out;
}
} // namespace

void ClipStartValuesToHumanPose(const ClipMuscleConstant& clip, HumanPose& pose)
{
    FillHumanPose(clip, DeltaReader{clip.m_ValueArrayDelta, false}, pose);
}

// m_ValueArrayDelta must be filled first, since all frames here are read from it.
// EvaluateClipMotionAndPose later recovers the stop frames from the start frames and the delta
// pose. A muscle going from 0.2 to 0.5 stores the delta -0.3.
void ComputeClipLoopFrames(ClipMuscleConstant& clip)
{
    const DeltaReader start{clip.m_ValueArrayDelta, false};
    const DeltaReader stop{clip.m_ValueArrayDelta, true};
    clip.m_MotionStartX = ToStoredXform(XformFromSlots(clip, kMotionSlot, start));
    clip.m_MotionStopX = ToStoredXform(XformFromSlots(clip, kMotionSlot, stop));
    HumanPose first, last;
    FillHumanPose(clip, start, first);
    FillHumanPose(clip, stop, last);
    clip.m_StartX = ToStoredXform(first.m_RootX);
    clip.m_LeftFootStartX = ToStoredXform(first.m_GoalArray[0].m_X);
    clip.m_RightFootStartX = ToStoredXform(first.m_GoalArray[1].m_X);
    // Applied at the end of a cycle, the delta takes the stop frames back onto the start ones.
    muscle::HumanPose& delta = clip.m_DeltaPose;
    delta.m_RootX = ToStoredXform(Mul(Inverse(last.m_RootX), first.m_RootX));
    for (int g = 0; g < kHumanGoalCount; ++g)
        delta.m_GoalArray.data[g].m_X =
            ToStoredXform(Mul(Inverse(last.m_GoalArray[g].m_X), first.m_GoalArray[g].m_X));
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        delta.m_DoFArray.data[k] = first.m_DoFArray[k] - last.m_DoFArray[k];
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        delta.m_LeftHandPose.m_DoFArray.data[k] =
            first.m_LeftHandPose.m_DoFArray[k] - last.m_LeftHandPose.m_DoFArray[k];
        delta.m_RightHandPose.m_DoFArray.data[k] =
            first.m_RightHandPose.m_DoFArray[k] - last.m_RightHandPose.m_DoFArray[k];
    }
}

// Gives the transform x for which Mul(x, b) is a.
xform XformMulInverse(const xform& a, const xform& b)
{
    return Mul(a, Inverse(b));
}

// `values` are the clip's curve values at args.m_Time. The record must hold the untouched previous
// root and feet from StoreClipPreviousRootAndFeet: the feet are rewritten in place, so a second
// call needs them stored again.
void EvaluateClipMotionAndPose(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                               const float* values, RootMotionRecord& motion, HumanPose& pose,
                               ClipMemory& memory)
{
    HumanPose delta;
    InitHumanPose(delta);
    delta.m_RootX = ToXform(clip.m_DeltaPose.m_RootX);
    for (int g = 0; g < kHumanGoalCount; ++g)
        delta.m_GoalArray[g].m_X = ToXform(clip.m_DeltaPose.m_GoalArray.data[g].m_X);
    for (int k = 0; k < human::kBodyMuscleCount; ++k)
        delta.m_DoFArray[k] = clip.m_DeltaPose.m_DoFArray.data[k];
    for (int k = 0; k < human::kFingerMuscleCount; ++k)
    {
        delta.m_LeftHandPose.m_DoFArray[k] = clip.m_DeltaPose.m_LeftHandPose.m_DoFArray.data[k];
        delta.m_RightHandPose.m_DoFArray[k] = clip.m_DeltaPose.m_RightHandPose.m_DoFArray.data[k];
    }
    const xform s = ToXform(clip.m_StartX);
    const xform leftStart = ToXform(clip.m_LeftFootStartX);
    const xform rightStart = ToXform(clip.m_RightFootStartX);
    // The delta is inverse(stop) * start, so start * inverse(delta) gives back the stop frame: y
    // for the root, and likewise for both feet.
    const xform y = Mul(s, Inverse(delta.m_RootX));
    const xform leftEnd = Mul(leftStart, Inverse(delta.m_GoalArray[0].m_X));
    const xform rightEnd = Mul(rightStart, Inverse(delta.m_GoalArray[1].m_X));
    const bool feet = clip.m_HeightFromFeet;
    const float hS = Height(s, &leftStart, &rightStart, feet);
    const bool hasMotion = ClipHasMotionCurves(clip);
    auto derive = [&](const xform& x, const xform* lf, const xform* rf)
    { return Derive(clip, x, Height(x, lf, rf, feet), s, hS); };

    // 1, 2: times and mirror.
    float cycles = 0.0F, cyclesPrev = 0.0F, cyclesTarget = 0.0F;
    const float n = Normalized(clip, args, args.m_Time, &cycles);
    const float nPrev = Normalized(clip, args, args.m_PreviousTime, &cyclesPrev);
    const float c = ClipTimeOf(clip, n);
    const float cPrev = ClipTimeOf(clip, nPrev);
    // A mirrored leaf on a clip that is itself mirrored cancels out.
    const bool mirror = args.m_Mirror != clip.m_Mirror;

    // 3, 4: pose and motion frames.
    ClipValuesToHumanPose(clip, values, pose);
    // Kept apart because the pose's root is overwritten in step 7; its loop correction is l, not
    // the delta pose's root.
    xform root = pose.m_RootX;
    const xform a = hasMotion ? ToXform(clip.m_MotionStartX) : derive(s, &leftStart, &rightStart);
    const xform b = hasMotion ? ToXform(clip.m_MotionStopX) : derive(y, &leftEnd, &rightEnd);
    xform mCur, mPrev;
    if (hasMotion)
    {
        mCur = EvaluateClipMotionX(clip, memory, c);
        mPrev = EvaluateClipMotionX(clip, memory, cPrev);
    }
    else
    {
        mCur = derive(root, &pose.m_GoalArray[0].m_X, &pose.m_GoalArray[1].m_X);
        mPrev = derive(motion.m_PrevRootX, &motion.m_PrevLeftFootX, &motion.m_PrevRightFootX);
    }

    // 5: target sample.
    const float nT = Normalized(clip, args, args.m_TargetTime, &cyclesTarget);
    const float cT = ClipTimeOf(clip, nT);
    const xform rT = EvaluateClipRootX(clip, memory, cT);
    xform mT;
    if (hasMotion)
        mT = EvaluateClipMotionX(clip, memory, cT);
    else
    {
        const xform lT = EvaluateClipGoalX(clip, memory, cT, 0);
        const xform rTFoot = EvaluateClipGoalX(clip, memory, cT, 1);
        mT = derive(rT, &lT, &rTFoot);
    }
    int targetGoal = -1;
    xform gT = math::IdentityXform();
    if (args.m_TargetIndex >= 2)
    {
        // Indices from 2 on name goals. Flipping the lowest bit swaps the goals within a pair, so
        // a mirrored index 2 samples goal 1, which the reflection in step 11 carries to the other
        // side.
        targetGoal = args.m_TargetIndex - 2;
        if (mirror)
            targetGoal ^= 1;
        gT = EvaluateClipGoalX(clip, memory, cT, targetGoal);
    }

    // 6: loop correction.
    const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
    xform l = math::IdentityXform();
    if (loopBlend)
    {
        // l is chosen so that Mul(y, l) sits in the stop motion frame b exactly as s sits in the
        // start frame a. Weighted by the normalized time, the correction grows over the cycle and
        // closes the gap at the seam.
        l = Mul(Mul(Mul(Inverse(y), b), Inverse(a)), s);
        HumanPose correction;
        InitHumanPose(correction);
        WeightHumanPose(correction, delta, n);
        AddHumanPoses(pose, pose, correction);
        root = Mul(root, WeightOf(l, n));
        // The root's correction goes in front of the foot because prevFrame, which ends in the
        // uncorrected previous root, is multiplied in front of it later.
        motion.m_PrevLeftFootX =
            Mul(Mul(WeightOf(l, nPrev), motion.m_PrevLeftFootX), WeightOf(delta.m_GoalArray[0].m_X, nPrev));
        motion.m_PrevRightFootX =
            Mul(Mul(WeightOf(l, nPrev), motion.m_PrevRightFootX), WeightOf(delta.m_GoalArray[1].m_X, nPrev));
    }

    // 7, 8: pose and previous feet into their motion frames.
    pose.m_RootX = Mul(Inverse(mCur), root);
    // Turns the goals from root-relative into motion-frame-relative, which needs the root to be in
    // that frame already.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = Mul(pose.m_RootX, goal.m_X);
    const xform prevFrame = Mul(Inverse(mPrev), motion.m_PrevRootX);
    motion.m_PrevLeftFootX = Mul(prevFrame, motion.m_PrevLeftFootX);
    motion.m_PrevRightFootX = Mul(prevFrame, motion.m_PrevRightFootX);

    // 9: the delta, through the seam when the time wrapped.
    motion.m_MotionX = math::IdentityXform();
    DeltaThroughSeam(motion, clip.m_LoopTime, n, nPrev, args.m_Time == args.m_PreviousTime, mPrev, mCur, a,
                     b);

    // 10: mirror.
    if (mirror)
    {
        MirrorHumanPose(pose);
        Mirror(motion.m_DX);
        // The reflection of one foot is the other foot, so the two are swapped before each is
        // mirrored and given a half turn about Y.
        const xform left = motion.m_PrevLeftFootX;
        motion.m_PrevLeftFootX = motion.m_PrevRightFootX;
        motion.m_PrevRightFootX = left;
        for (xform* foot : {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX})
        {
            Mirror(*foot);
            foot->q = simd::qmul(foot->q, math::make4(0.0F, 1.0F, 0.0F, 0.0F));
        }
    }

    // 11: target.
    const xform inverseCur = Inverse(mCur);
    xform target;
    if (!loopBlend)
    {
        target = Mul(inverseCur, mT);
        if (args.m_TargetIndex >= 1)
            target = Mul(inverseCur, rT);
        if (args.m_TargetIndex >= 2)
            target = Mul(Mul(inverseCur, rT), gT);
    }
    else
    {
        // k is the number of whole cycles from the current time to the target, and each adds one
        // cycle of motion to the target's frame. With the current time in cycle 1 and the target
        // in cycle 3, two are added; a negative k adds none.
        const int k = int(cyclesTarget) - int(cycles);
        xform mTk = mT;
        const xform cycle = Mul(Inverse(a), b);
        for (int i = 0; i < k && i < 1024; ++i)
            mTk = Mul(mTk, cycle);
        target = Mul(inverseCur, mTk);
        // The target's root is taken relative to its own motion frame, reattached to the advanced
        // frame and given the loop correction for the target's time.
        if (args.m_TargetIndex >= 1)
            target = Mul(Mul(Mul(inverseCur, mTk), Mul(Inverse(mT), rT)), WeightOf(l, nT));
        if (args.m_TargetIndex >= 2)
            target = Mul(Mul(target, gT), WeightOf(delta.m_GoalArray[targetGoal].m_X, nT));
    }
    if (mirror)
    {
        Mirror(target);
        // The first two goals get the same half turn about Y as the previous feet; goals 2 and 3
        // get one about Z.
        if (args.m_TargetIndex >= 2)
            target.q = simd::qmul(target.q, args.m_TargetIndex > 3 ? math::make4(0.0F, 0.0F, 1.0F, 0.0F)
                                                                   : math::make4(0.0F, 1.0F, 0.0F, 0.0F));
    }
    motion.m_TargetX = target;

    // 12.
    motion.m_MotionX = mCur;
}

// The motion curves themselves pass through Derive here, so the clip's flags and offsets apply to
// them, while EvaluateClipMotionAndPose uses such curves as sampled. Start and stop go through it
// too, so that the seam joins frames of one kind. Without motion curves m_MotionStartX and
// m_MotionStopX are left as they were.
void EvaluateGenericRootMotion(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                               RootMotionRecord& motion, ClipMemory& memory)
{
    motion.m_DX = math::IdentityXform();
    motion.m_MotionX = math::IdentityXform();
    if (!ClipHasMotionCurves(clip))
        return;
    const float n = Normalized(clip, args, args.m_Time, nullptr);
    const float nPrev = Normalized(clip, args, args.m_PreviousTime, nullptr);
    const xform start = ToXform(clip.m_MotionStartX);
    const float hS = start.t.y;
    auto g = [&](const xform& x) { return Derive(clip, x, x.t.y, start, hS); };
    const xform mCur = g(EvaluateClipMotionX(clip, memory, ClipTimeOf(clip, n)));
    const xform mPrev = g(EvaluateClipMotionX(clip, memory, ClipTimeOf(clip, nPrev)));
    const xform a = g(start);
    const xform b = g(ToXform(clip.m_MotionStopX));
    motion.m_MotionStartX = a;
    motion.m_MotionStopX = b;
    motion.m_MotionX = mCur;
    DeltaThroughSeam(motion, clip.m_LoopTime, n, nPrev, args.m_Time == args.m_PreviousTime, mPrev, mCur, a,
                     b);
}

// Stores plain samples at the previous time, with the feet relative to the root. Mirroring and
// loop correction are left to EvaluateClipMotionAndPose, so this must run before it.
void StoreClipPreviousRootAndFeet(const ClipMuscleConstant& clip, const ClipMotionArgs& args,
                                  RootMotionRecord& motion, ClipMemory& memory)
{
    const float cPrev = ClipTimeOf(clip, Normalized(clip, args, args.m_PreviousTime, nullptr));
    motion.m_PrevRootX = EvaluateClipRootX(clip, memory, cPrev);
    motion.m_PrevLeftFootX = EvaluateClipGoalX(clip, memory, cPrev, 0);
    motion.m_PrevRightFootX = EvaluateClipGoalX(clip, memory, cPrev, 1);
}
} // namespace tarvel
