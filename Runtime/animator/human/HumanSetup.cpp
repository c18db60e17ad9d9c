/*
 * Measures a humanoid skeleton in a reference pose and later turns muscle poses into joint
 * transforms for it. SetupHumanFromPose records the body frame, the scale and the bone axes that
 * other functions read, so it has to run before BuildHumanColliders and HumanPoseToSkeletonPose.
 * RedistributeHumanMasses belongs ahead of it, as masses on unmapped bones do not enter the centre
 * of mass. Body bones are looked up in the human's index table, where a negative entry means the
 * skeleton lacks the bone.
 */
#include "Runtime/animator/human/HumanSetup.h"

#include <new>

#include "Runtime/animator/human/MuscleSpace.h"

namespace tarvel
{
namespace simd = math::simd;
using math::float4;
using math::xform;
using namespace human;

namespace
{
int NodeOf(const Human& human, int bone)
{
    return bone < 0 || bone >= kBodyBoneCount ? -1 : human.m_HumanBoneIndex[bone];
}

bool Has(const Human& human, int bone)
{
    return NodeOf(human, bone) >= 0;
}

// A missing bone reads as the origin, which would drag an average toward it. BoneMassCenter
// therefore tests chest, neck and shoulders with Has before averaging them into another bone's
// centre.
float4 Position(const Human& human, const SkeletonPose& pose, int bone)
{
    const int node = NodeOf(human, bone);
    return node < 0 ? float4{0.0F, 0.0F, 0.0F, 0.0F} : pose.m_X[size_t(node)].t;
}

float4 Mid(const float4& a, const float4& b)
{
    return simd::mul(simd::add(a, b), 0.5F);
}

float Distance(const float4& a, const float4& b)
{
    const float4 d = simd::sub(a, b);
    const float4 v{d.x, d.y, d.z, 0.0F};
    const float squared = simd::dot(v, v);
    // x * rsqrt(x) is the square root: 9 * 1/3 = 3. Zero needs its own branch, since 1/sqrt(0) is
    // not finite.
    return squared > 0.0F ? squared * simd::rsqrt(squared) : 0.0F;
}

// Acts when `from` is unmapped. Clearing the source keeps the total unchanged and makes a second
// call add nothing.
void MoveMass(Human& human, int from, int to)
{
    if (Has(human, from))
        return;
    human.m_HumanBoneMass[to] += human.m_HumanBoneMass[from];
    human.m_HumanBoneMass[from] = 0.0F;
}

float4 Normalized3(const float4& v)
{
    return simd::normalize(float4{v.x, v.y, v.z, 0.0F});
}
} // namespace

void InitHuman(Human& human)
{
    new (&human) Human();
}

// Returns null when the human itself cannot be allocated. A failed handle or collider array does
// not stop the call: the human comes back with that count and pointer left as constructed, so
// callers must look at the counts before using the arrays.
Human* NewHuman(Skeleton* skeleton, SkeletonPose* pose, uint32_t handleCount, uint32_t colliderCount,
                memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Human), 16);
    if (memory == nullptr)
        return nullptr;
    Human* human = new (memory) Human();
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(pose);
    if (handleCount != 0)
    {
        Handle* handles = static_cast<Handle*>(allocator.Allocate(sizeof(Handle) * handleCount, 16));
        if (handles != nullptr)
        {
            for (uint32_t i = 0; i < handleCount; ++i)
                new (&handles[i]) Handle();
            human->m_HandlesCount = handleCount;
            human->m_Handles.Set(handles);
        }
    }
    if (colliderCount != 0)
    {
        Collider* colliders =
            static_cast<Collider*>(allocator.Allocate(sizeof(Collider) * colliderCount, 16));
        if (colliders != nullptr)
        {
            for (uint32_t i = 0; i < colliderCount; ++i)
                new (&colliders[i]) Collider();
            human->m_ColliderCount = colliderCount;
            human->m_ColliderArray.Set(colliders);
        }
    }
    return human;
}

// Order matters: neck and shoulders go to the chest first, so a missing chest can then pass the
// lot to the spine. With spine 2, chest 4, neck 1 and shoulders 0.5 each, and all but the spine
// missing, the chest reaches 6 and the spine 8.
void RedistributeHumanMasses(Human& human)
{
    MoveMass(human, kNeck, kChest);
    MoveMass(human, kLeftShoulder, kChest);
    MoveMass(human, kRightShoulder, kChest);
    if (!Has(human, kChest))
    {
        // Without a chest the spine stands for the whole upper torso, neck and shoulders included.
        for (int bone : {kChest, kNeck, kLeftShoulder, kRightShoulder})
        {
            human.m_HumanBoneMass[kSpine] += human.m_HumanBoneMass[bone];
            human.m_HumanBoneMass[bone] = 0.0F;
        }
    }
    MoveMass(human, kLeftToes, kLeftFoot);
    MoveMass(human, kRightToes, kRightFoot);
}

float4 BoneMassCenter(const Human& human, const SkeletonPose& pose, int bone)
{
    auto P = [&](int b) { return Position(human, pose, b); };
    const float third = 1.0F / 3.0F;
    switch (bone)
    {
    case kHips:
        return simd::mul(simd::add(simd::add(P(kLeftUpperLeg), P(kRightUpperLeg)), P(kSpine)), third);
    case kLeftUpperLeg:
        return Mid(P(kLeftUpperLeg), P(kLeftLowerLeg));
    case kRightUpperLeg:
        return Mid(P(kRightUpperLeg), P(kRightLowerLeg));
    case kLeftLowerLeg:
        return Mid(P(kLeftLowerLeg), P(kLeftFoot));
    case kRightLowerLeg:
        return Mid(P(kRightLowerLeg), P(kRightFoot));
    case kSpine:
        if (Has(human, kChest))
            return Mid(P(kSpine), P(kChest));
        // Without a chest the spine's mass stretches up to the shoulders, so the upper arms weigh
        // 0.45 each and the spine joint 0.1, adding up to 1.
        return simd::add(simd::mul(P(kSpine), 0.1F),
                         simd::mul(simd::add(P(kLeftUpperArm), P(kRightUpperArm)), 0.45F));
    case kChest:
        // All three must be mapped for the four-point mean. If one is missing, the chest and the
        // two upper arms give the centre.
        if (Has(human, kNeck) && Has(human, kLeftShoulder) && Has(human, kRightShoulder))
            return simd::mul(
                simd::add(simd::add(P(kNeck), P(kChest)), simd::add(P(kLeftShoulder), P(kRightShoulder))),
                0.25F);
        return simd::mul(simd::add(simd::add(P(kChest), P(kLeftUpperArm)), P(kRightUpperArm)), third);
    case kNeck:
        return Mid(P(kNeck), P(kHead));
    case kLeftShoulder:
        return Mid(P(kLeftShoulder), P(kLeftUpperArm));
    case kRightShoulder:
        return Mid(P(kRightShoulder), P(kRightUpperArm));
    case kLeftUpperArm:
        return Mid(P(kLeftUpperArm), P(kLeftLowerArm));
    case kRightUpperArm:
        return Mid(P(kRightUpperArm), P(kRightLowerArm));
    // The two sides differ here: the left centre spans upper arm to hand.
    case kLeftLowerArm:
        return Mid(P(kLeftUpperArm), P(kLeftHand));
    case kRightLowerArm:
        return Mid(P(kRightLowerArm), P(kRightHand));
    default:
        return P(bone);
    }
}

// Mass-weighted mean over the mapped bones. Dividing by the summed mass means the masses need not
// add up to 1, but their sum has to be above zero.
float4 HumanCenterOfMass(const Human& human, const SkeletonPose& pose)
{
    float4 sum{0.0F, 0.0F, 0.0F, 0.0F};
    float mass = 0.0F;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        if (!Has(human, bone))
            continue;
        sum = simd::madd(sum, math::splat4(human.m_HumanBoneMass[bone]), BoneMassCenter(human, pose, bone));
        mass += human.m_HumanBoneMass[bone];
    }
    return simd::mul(sum, simd::rcp(math::splat4(mass)));
}

// Builds a body frame from the four limb roots. Right adds the hip and shoulder directions, so a
// twisted torso averages the two; up runs from the midpoint of the legs to the midpoint of the
// arms.
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& pose)
{
    const float4 lul = Position(human, pose, kLeftUpperLeg);
    const float4 rul = Position(human, pose, kRightUpperLeg);
    const float4 lua = Position(human, pose, kLeftUpperArm);
    const float4 rua = Position(human, pose, kRightUpperArm);
    const float4 right = Normalized3(simd::add(simd::sub(rul, lul), simd::sub(rua, lua)));
    const float4 up = Normalized3(simd::sub(Mid(lua, rua), Mid(lul, rul)));
    const float4 z = simd::cross(right, up);
    // Right and up need not be perpendicular in a bent pose, so x is rebuilt from up and z; up
    // keeps its direction.
    const float4 x = simd::cross(up, z);
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float4 q;
    // Each branch is chosen so that its diagonal sum is at least 1, which keeps the vector away
    // from zero before it is normalized. An upright body has m00 = 1 and m11 + m22 = 2, giving (0,
    // 0, 0, 4) and so the identity.
    if (m00 >= 0.0F)
        q = m11 + m22 >= 0.0F ? float4{m21 - m12, m02 - m20, m10 - m01, 1.0F + m00 + m11 + m22}
                              : float4{1.0F + m00 - m11 - m22, m10 + m01, m02 + m20, m21 - m12};
    else
        q = m11 - m22 >= 0.0F ? float4{m10 + m01, 1.0F - m00 + m11 - m22, m21 + m12, m02 - m20}
                              : float4{m02 + m20, m21 + m12, 1.0F - m00 - m11 + m22, m10 - m01};
    q = simd::normalize(q);
    // The result is relative to the stored reference frame: the reference pose itself comes out as
    // identity once m_RootX is set.
    return simd::normalize(simd::qmul(q, simd::qconj(human.m_RootX.q)));
}

void SetupHumanFromPose(Human& human, const SkeletonPose& globalPose)
{
    // The reset has to come first, because HumanBodyOrientation divides out m_RootX.q; a value
    // left from an earlier setup would skew the new one.
    human.m_RootX = math::IdentityXform();
    const float4 center = HumanCenterOfMass(human, globalPose);
    const float4 orientation = HumanBodyOrientation(human, globalPose);
    human.m_RootX.t = center;
    human.m_RootX.q = orientation;
    // The height of the centre of mass becomes the unit of length for root and goal translations,
    // which assumes a reference pose standing on y = 0.
    human.m_Scale = center.y;
    Skeleton* skeleton = human.m_Skeleton.Get();
    SkeletonPose* local = human.m_SkeletonPose.Get();
    if (skeleton == nullptr)
        return;
    if (local != nullptr)
        ComputeLocalPose(*skeleton, globalPose, *local);

    auto node = [&](int bone) { return NodeOf(human, bone); };
    // Takes the first mapped bone in the order given, so a spine without a chest measures to the
    // neck, or to the head if that is missing too.
    auto firstOf = [&](std::initializer_list<int> bones)
    {
        for (int bone : bones)
            if (node(bone) >= 0)
                return node(bone);
        return -1;
    };
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        const int n = node(bone);
        if (n < 0)
            continue;
        int reference = -1;
        float factor = 1.0F;
        switch (bone)
        {
        case kHips:
            reference = node(kSpine);
            break;
        case kLeftUpperLeg:
            reference = node(kLeftLowerLeg);
            break;
        case kRightUpperLeg:
            reference = node(kRightLowerLeg);
            break;
        case kLeftLowerLeg:
            reference = node(kLeftFoot);
            break;
        case kRightLowerLeg:
            reference = node(kRightFoot);
            break;
        // Feet have no reference node and hand over their negated height: a foot joint at y = 0.1
        // gives -0.1. GetFeetBottomHeight later reads the length from the same node's axes.
        case kLeftFoot:
        case kRightFoot:
            factor = -globalPose.m_X[size_t(n)].t.y;
            break;
        case kSpine:
            reference = firstOf({kChest, kNeck, kHead});
            break;
        case kChest:
            reference = firstOf({kNeck, kHead});
            break;
        case kNeck:
            reference = node(kHead);
            break;
        // No joint lies beyond the head here, so it refers backward with a negative factor. The
        // factor shrinks as the reference gets farther away: -1 from the neck, -0.5 from the
        // chest, -0.25 from the spine.
        case kHead:
            if (node(kNeck) >= 0)
                reference = node(kNeck), factor = -1.0F;
            else if (node(kChest) >= 0)
                reference = node(kChest), factor = -0.5F;
            else
                reference = node(kSpine), factor = -0.25F;
            break;
        case kLeftShoulder:
            reference = node(kLeftUpperArm);
            break;
        case kRightShoulder:
            reference = node(kRightUpperArm);
            break;
        case kLeftUpperArm:
            reference = node(kLeftLowerArm);
            break;
        case kRightUpperArm:
            reference = node(kRightLowerArm);
            break;
        case kLeftLowerArm:
            reference = node(kLeftHand);
            break;
        case kRightLowerArm:
            reference = node(kRightHand);
            break;
        case kLeftHand:
            reference = node(kLeftLowerArm), factor = -0.5F;
            break;
        case kRightHand:
            reference = node(kRightLowerArm), factor = -0.5F;
            break;
        case kLeftToes:
            reference = node(kLeftFoot), factor = 0.5F;
            break;
        case kRightToes:
            reference = node(kRightFoot), factor = 0.5F;
            break;
        default:
            factor = 0.1F;
            break; // eyes and jaw
        }
        SetupBoneAxes(*skeleton, globalPose, DefaultBoneTraits(bone), n, reference, 1, factor);
    }
}

float4 GoalAxisRotation(int goal)
{
    static const float4 kGoals[4] = {{0.5F, -0.5F, 0.5F, 0.5F},
                                     {0.5F, -0.5F, 0.5F, 0.5F},
                                     {0.70710677F, 0.0F, 0.70710677F, 0.0F},
                                     {0.0F, 0.70710677F, 0.0F, 0.70710677F}};
    return kGoals[goal < 0 || goal > 3 ? 0 : goal];
}

// A missing bone, a missing skeleton or a node without axes gives default axes, so the caller
// cannot tell those cases apart.
Axes GetHumanBoneAxes(const Human& human, int bone)
{
    const int node = NodeOf(human, bone);
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (node < 0 || skeleton == nullptr || uint32_t(node) >= skeleton->m_Count)
        return Axes();
    const Axes* axes = skeleton->GetAxes(node);
    return axes == nullptr ? Axes() : *axes;
}

float GetFeetBottomHeight(const Human& human, bool left)
{
    const int node = NodeOf(human, left ? kLeftFoot : kRightFoot);
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (node < 0 || skeleton == nullptr || uint32_t(node) >= skeleton->m_Count)
        return 0.0F;
    const Axes* axes = skeleton->GetAxes(node);
    return axes == nullptr ? 0.0F : axes->m_Length;
}

void BuildHumanColliders(Human& human, const SkeletonPose& globalPose)
{
    const float a =
        Distance(Position(human, globalPose, kLeftUpperArm), Position(human, globalPose, kRightUpperArm));
    const float l =
        Distance(Position(human, globalPose, kLeftUpperLeg), Position(human, globalPose, kRightUpperLeg));
    uint32_t n = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
    {
        if (!Has(human, bone))
            continue;
        // Records are packed in bone order over the mapped bones. When they run out, the remaining
        // bones keep the index they had.
        if (n >= human.m_ColliderCount)
            return; // no record left for the bone
        human.m_ColliderIndex[bone] = int32_t(n);
        Collider& c = human.m_ColliderArray[n++];
        const float L = GetHumanBoneAxes(human, bone).m_Length;
        float4 t{0.5F * L, 0.0F, 0.0F, 0.0F};
        float4 s{L, 1.0F, 1.0F, 1.0F};
        auto set = [&c](uint32_t type, uint32_t mx, uint32_t my, uint32_t mz, float minX, float maxX,
                        float maxY, float maxZ)
        {
            c.m_Type = type;
            c.m_XMotionType = mx;
            c.m_YMotionType = my;
            c.m_ZMotionType = mz;
            c.m_MinLimitX = minX;
            c.m_MaxLimitX = maxX;
            c.m_MaxLimitY = maxY;
            c.m_MaxLimitZ = maxZ;
        };
        switch (bone)
        {
        // No limits are set here, so the record keeps those it held. The shape is centred on the
        // joint instead of halfway along the bone.
        case kHips:
            t = float4{0.0F, 0.0F, 0.0F, 0.0F};
            s = float4{L, l, 1.5F * l, 1.0F};
            break;
        case kLeftUpperLeg:
        case kRightUpperLeg:
            set(4, 2, 2, 2, -70, 10, 45, 60);
            s = float4{L, 0.175F * L, 0.175F * L, 1.0F};
            break;
        case kLeftLowerLeg:
        case kRightLowerLeg:
            set(4, 2, 1, 2, 0, 130, 0, 10);
            s = float4{L, 0.175F * L, 0.175F * L, 1.0F};
            break;
        case kLeftFoot:
        case kRightFoot:
            set(1, 2, 2, 2, -45, 20, 30, 50);
            t.y = -0.2125F * a;
            s = float4{L, 0.85F * a, 0.4F * a, 1.0F};
            break;
        case kSpine:
            set(2, 2, 2, 2, -7, 7, 7, 7);
            s = float4{L, 0.8F * l, 1.2F * l, 1.0F};
            break;
        case kChest:
            set(1, 2, 2, 2, -11, 11, 11, 11);
            s = float4{L, 0.6F * a, a, 1.0F};
            break;
        case kNeck:
            set(2, 2, 2, 2, -10, 10, 20, 5);
            t.y = 0.1F * L;
            s = float4{L, 0.33F * L, 0.33F * L, 1.0F};
            break;
        case kHead:
            set(2, 2, 2, 2, -5, 8, 20, 10);
            t.y = 0.12F * a;
            s = float4{0.6F * a, 0.45F * a, 0.4F * a, 1.0F};
            break;
        case kLeftShoulder:
        case kRightShoulder:
            set(0, 0, 0, 0, 0, 0, 0, 0);
            s = float4{L, 0.2F * a, 0.1F * a, 1.0F};
            break;
        case kLeftUpperArm:
        case kRightUpperArm:
            set(4, 2, 2, 2, -100, 100, 20, 45);
            s = float4{L, 0.25F * L, 0.25F * L, 1.0F};
            break;
        // The elbows bend with opposite signs on the two sides, -130..0 here and 0..130 on the
        // right, which is why the lower arms have separate cases.
        case kLeftLowerArm:
            set(4, 2, 1, 2, -130, 0, 5, 20);
            s = float4{L, 0.25F * L, 0.25F * L, 1.0F};
            break;
        case kRightLowerArm:
            set(4, 2, 1, 2, 0, 130, 5, 20);
            s = float4{L, 0.25F * L, 0.25F * L, 1.0F};
            break;
        case kLeftHand:
        case kRightHand:
            set(1, 2, 2, 2, -30, 30, 40, 25);
            s = float4{L, 0.2F * L, 0.5F * L, 1.0F};
            break;
        case kLeftToes:
        case kRightToes:
            set(0, 0, 0, 0, 0, 0, 0, 0);
            t.y = -0.1F * a;
            s = float4{L, 0.2F * a, 0.4F * a, 1.0F};
            break;
        default:
            set(0, 0, 0, 0, 0, 0, 0, 0);
            break;
        }
        c.m_X.t = t;
        c.m_X.q = float4{0.0F, 0.0F, 0.0F, 1.0F};
        c.m_X.s = s;
    }
}

void SetupHandAxes(const Hand& hand, const SkeletonPose& globalPose, Skeleton& skeleton, int left)
{
    for (int finger = 0; finger < 5; ++finger)
    {
        const int32_t* nodes = &hand.m_HandBoneIndex[finger * 3];
        for (int phalange = 0; phalange < 3; ++phalange)
        {
            const int32_t c = nodes[phalange];
            if (c < 0)
                continue;
            // For nodes 10, 11 and -1 the first phalange measures to 11 with factor 1, the second
            // back to 10 with -0.75, and the third is skipped. A phalange with no neighbour
            // present keeps d = -1 and factor 1.
            int32_t d = -1;
            float factor = 1.0F;
            if (phalange < 2 && nodes[phalange + 1] >= 0)
                d = nodes[phalange + 1];
            else if (phalange >= 1 && nodes[phalange - 1] >= 0)
            {
                // The last present phalange measures back to the one before it.
                d = nodes[phalange - 1];
                factor = -0.75F;
            }
            SetupBoneAxes(skeleton, globalPose, DefaultFingerTraits(finger * 3 + phalange), c, d, left,
                          factor);
        }
    }
}

void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose,
                        SkeletonPose& localPose)
{
    // Stretch slots inside a finger's four muscles; slot 1 is the spread, which the first phalange
    // alone uses. Finger 2, phalange 1 reads node entry 7 and muscle 2 * 4 + 2 = 10.
    static const int kStretch[3] = {0, 2, 3};
    for (int finger = 0; finger < 5; ++finger)
        for (int phalange = 0; phalange < 3; ++phalange)
        {
            const int32_t node = hand.m_HandBoneIndex[finger * 3 + phalange];
            if (node < 0)
                continue;
            const float spread = phalange == 0 ? pose.m_DoFArray[finger * 4 + 1] : 0.0F;
            const float stretch = pose.m_DoFArray[finger * 4 + kStretch[phalange]];
            MusclesToRotation(skeleton, localPose, float4{0.0F, spread, stretch, 0.0F}, node);
        }
}

// Motion meant for a missing bone goes to a neighbour. The source is zeroed, so a second call adds
// nothing. The pose is modified, which is why HumanPoseToSkeletonPose passes its output copy.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    auto fold = [m](int to, int from, float factor)
    {
        m[to] += factor * m[from];
        m[from] = 0.0F;
    };
    if (!Has(human, kNeck))
        for (int k = 0; k < 3; ++k)
            fold(9 + k, 6 + k, 1.0F);
    if (!Has(human, kChest))
        for (int k = 0; k < 3; ++k)
            fold(0 + k, 3 + k, 1.0F);
    // The arm takes a fraction of the shoulder's motion: muscle 34 at 1 adds 0.15 to muscle 36.
    // The right side uses the same factors nine indices higher.
    if (!Has(human, kLeftShoulder))
    {
        fold(36, 34, 0.15F);
        fold(37, 35, 0.28125F);
    }
    if (!Has(human, kRightShoulder))
    {
        fold(45, 43, 0.15F);
        fold(46, 44, 0.28125F);
    }
}

void ApplyBoneMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose, int bone)
{
    const int node = NodeOf(human, bone);
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (node < 0 || skeleton == nullptr)
        return;
    float4 muscles{0.0F, 0.0F, 0.0F, 0.0F};
    float* lanes[3] = {&muscles.x, &muscles.y, &muscles.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A negative result means the bone has no muscle on that axis; its lane stays zero.
        const int muscle = MuscleFromBone(bone, axis);
        if (muscle >= 0)
            *lanes[axis] = pose.m_DoFArray[muscle];
    }
    MusclesToRotation(*skeleton, localPose, muscles, node);
}

void ApplyHumanMuscles(const Human& human, const HumanPose& pose, SkeletonPose& localPose)
{
    for (int bone = 1; bone < kBodyBoneCount; ++bone)
        ApplyBoneMuscles(human, pose, localPose, bone);
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        ApplyFingerMuscles(*human.m_LeftHand, *skeleton, pose.m_LeftHandPose, localPose);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        ApplyFingerMuscles(*human.m_RightHand, *skeleton, pose.m_RightHandPose, localPose);
}

// Measures the body with the muscles applied and re-roots the hips on its centre of mass, so that
// the root transform moves that centre and not the hip joint. globalPose serves as a working
// buffer: on return it predates the changes to hips, limbs and root, so a caller who needs
// matching globals must compute them again.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& poseIn, const HumanPose* poseLimbs,
                             const xform& avatarX, HumanPose& poseOut, SkeletonPose& localPose,
                             SkeletonPose& globalPose)
{
    CopyHumanPose(poseOut, poseIn, false);
    const float4 scale = math::splat4(human.m_Scale);
    xform root = poseOut.m_RootX;
    // Scaling comes before avatarX, so the avatar's own position is not multiplied by the human's
    // scale.
    root.t = simd::mul(root.t, scale);
    poseOut.m_RootX = simd::xmul(avatarX, root);
    const HumanPose& goals = poseLimbs != nullptr ? *poseLimbs : poseIn;
    for (int k = 0; k < kHumanGoalCount; ++k)
    {
        xform goal = goals.m_GoalArray[k].m_X;
        goal.t = simd::mul(goal.t, scale);
        goal = simd::xmul(avatarX, goal);
        if (k < 2)
        {
            // Foot goals aim at the sole: the foot length is not scaled.
            const float length = GetFeetBottomHeight(human, k == 0);
            // The shift follows the goal's own x axis: with no rotation, unit scale and length 0.1
            // the target moves by -0.1 in x.
            goal.t = simd::add(goal.t,
                               simd::qrotate(goal.q, simd::mul(goal.s, float4{-length, 0.0F, 0.0F, 0.0F})));
        }
        poseOut.m_GoalArray[k].m_X = goal;
    }
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const SkeletonPose* defaults = human.m_SkeletonPose.Get();
    // poseOut already holds the root and goals at this point; on this exit the two skeleton poses
    // are left untouched.
    if (skeleton == nullptr || defaults == nullptr || skeleton->m_Count == 0)
        return;
    // Nodes that no muscle drives keep the default pose, so the whole skeleton has to be loaded
    // first.
    CopySkeletonPose(*defaults, localPose);
    FoldMissingBoneMuscles(human, poseOut);
    ApplyHumanMuscles(human, poseOut, localPose);
    ComputeGlobalPose(*skeleton, localPose, globalPose);
    const float4 center = HumanCenterOfMass(human, globalPose);
    const float4 orientation = HumanBodyOrientation(human, globalPose);
    const int hips = NodeOf(human, kHips);
    if (hips >= 0)
    {
        // The hips are re-expressed in the body frame. With the centre at y = 1, the hips at y =
        // 0.9 and an upright body, the local offset is -0.1 in y.
        const xform& g = globalPose.m_X[size_t(hips)];
        const float4 inverse = simd::qconj(orientation);
        localPose.m_X[size_t(hips)].t = simd::qrotate(inverse, simd::sub(g.t, center));
        localPose.m_X[size_t(hips)].q = simd::normalize(simd::qmul(inverse, g.q));
        localPose.m_X[size_t(hips)].s = g.s;
    }
    // These muscles go in after the centre was measured, so they do not shift the hips. The copy
    // is muscles only, to keep the root and goals worked out above, and it refills the entries the
    // first fold zeroed before folding again.
    if (poseLimbs != nullptr)
    {
        CopyHumanPose(poseOut, *poseLimbs, true);
        FoldMissingBoneMuscles(human, poseOut);
        ApplyHumanMuscles(human, poseOut, localPose);
    }
    // Written last: the measurement above ran with node 0 at its default, and an earlier write
    // would have put the root motion into the hips.
    localPose.m_X[0] = poseOut.m_RootX;
}
} // namespace tarvel
