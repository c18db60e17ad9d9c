/*
 * Holds one avatar's constant (skeletons, human description, bone axes) together with its
 * id-to-path table, and answers bone, muscle and rotation questions from it. The constant lives in
 * m_Allocator and m_Avatar merely points into that memory, so the pointer is cleared whenever the
 * allocator is released. Data arrives either through SetAsset, which copies a flattened image, or
 * by loading, after which CheckConsistency fills in a derived index table and drops a constant
 * that fails its check. Bone queries go through GetSkeletonIndex and GetBoneAxes, and fall back to
 * neutral values when there is no human, bone or axes. Registered users are called back after a
 * change, after loading and on destruction.
 */
#include "Runtime/animator/assets/Avatar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/human/MuscleSpace.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"

namespace simd = tarvel::math::simd;
using tarvel::math::float4;

namespace
{
const float4 kIdentityRotation{0.0F, 0.0F, 0.0F, 1.0F};
constexpr float kDegreesToRadians = 0.017453292F;

// Returns a reference, so callers can write the lane as well as read it. Any k other than 0 or 1
// gives z, and w cannot be reached.
float& Lane(float4& v, int k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
} // namespace

Avatar::Avatar(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_Allocator(4096), m_Avatar(nullptr), m_AvatarSize(0)
{
}

Avatar::~Avatar()
{
    // Users are told while the constant is still allocated, so a callback can still read it; the
    // release comes last.
    NotifyObjectUsers();
    m_Users.clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Release();
}

void Avatar::AddObjectUser(Object* user, AvatarUserCallback onModified)
{
    // A user is held once: a second registration is ignored and the first callback stays.
    for (const User& existing : m_Users)
        if (existing.object == user)
            return;
    m_Users.push_back({user, onModified});
}

void Avatar::RemoveObjectUser(Object* user)
{
    m_Users.erase(
        std::remove_if(m_Users.begin(), m_Users.end(), [user](const User& u) { return u.object == user; }),
        m_Users.end());
}

void Avatar::NotifyObjectUsers()
{
    // Last user first; a user that unregisters while told shortens the walk.
    for (size_t i = m_Users.size(); i > 0; --i)
    {
        // With three users, if the last one's callback removes two, one is left: i = 2 is skipped
        // and i = 1 is still told.
        if (i > m_Users.size())
            continue;
        // Copied, not referenced, because the callback may erase entries from m_Users while it
        // runs.
        const User user = m_Users[i - 1];
        if (user.callback != nullptr)
            user.callback(user.object, this);
    }
}

// Does nothing when a constant already exists. If the allocation fails m_Avatar stays null, so
// callers have to test it.
void Avatar::EnsureConstant(uint64_t reserve)
{
    if (m_Avatar != nullptr)
        return;
    // A constant of the recorded size lands in one block.
    m_Allocator.Reserve(size_t(reserve));
    void* memory = m_Allocator.Allocate(sizeof(tarvel::AvatarConstant), alignof(tarvel::AvatarConstant));
    if (memory != nullptr)
        m_Avatar = new (memory) tarvel::AvatarConstant();
}

void Avatar::DropConstant(const char* reason)
{
    const std::string message = std::string("Avatar '") + GetName() + "': the avatar data is damaged (" +
                                reason + "); it is dropped and the avatar is not valid.";
    LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    m_Avatar = nullptr;
    m_Allocator.Release();
    m_AvatarSize = 0;
    // The names behind a damaged constant are of no use, and a read past a fault is not trusted.
    m_TOS.clear();
}

// The source constant must live outside m_Allocator, since that is released before the source is
// read. A null constant leaves the avatar empty but still takes over the names and tells the
// users.
void Avatar::SetAsset(const tarvel::AvatarConstant* constant, const TOS& tos)
{
    m_Avatar = nullptr;
    m_Allocator.Release();
    m_AvatarSize = 0;
    if (constant != nullptr)
    {
        DynamicArray<uint8_t> image;
        tarvel::WriteAvatarBlob(*constant, image);
        m_AvatarSize = image.Size();
        void* memory = m_Allocator.Allocate(image.Size(), 16);
        if (memory != nullptr)
        {
            // The image is used in place, cast straight to the constant with no pointer fix-up
            // after the copy.
            std::memcpy(memory, image.Data(), image.Size());
            m_Avatar = static_cast<tarvel::AvatarConstant*>(memory);
        }
    }
    m_TOS = tos;
    NotifyObjectUsers();
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr)
        return;
    tarvel::Human* human = m_Avatar->m_Human.Get();
    const tarvel::Skeleton* humanSkeleton = human == nullptr ? nullptr : human->m_Skeleton.Get();
    const uint32_t n = humanSkeleton == nullptr ? 0 : humanSkeleton->m_Count;
    // Rebuilds the human-to-avatar node table when its length does not match the human skeleton.
    // With 25 human nodes and a stored count of 0, it gets 25 entries, each the avatar node with
    // the same id, or -1 for all if the avatar skeleton has no ids. This runs before the check
    // below, so the check sees the completed table.
    if (n > 0 && m_Avatar->m_HumanSkeletonIndexCount != n && !humanSkeleton->m_ID.IsNull())
    {
        int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * n, 4));
        if (indices != nullptr)
        {
            const tarvel::Skeleton* avatar = m_Avatar->m_AvatarSkeleton.Get();
            for (uint32_t i = 0; i < n; ++i)
                indices[i] = avatar == nullptr || avatar->m_ID.IsNull()
                                 ? -1
                                 : tarvel::FindSkeletonNodeById(*avatar, humanSkeleton->m_ID[i]);
            m_Avatar->m_HumanSkeletonIndexCount = n;
            m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
        }
    }
    std::string problem;
    if (!tarvel::CheckAvatarConstant(*m_Avatar, problem))
        DropConstant(problem.c_str());
}

void Avatar::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Sent even when the constant was dropped, so callbacks must cope with an avatar that has
    // none.
    NotifyObjectUsers();
}

float Avatar::GetHumanScale() const
{
    return IsHuman() ? m_Avatar->m_Human->m_Scale : 1.0F;
}

float Avatar::GetLeftFeetBottomHeight() const
{
    return GetAxisLength(tarvel::human::kLeftFoot);
}

float Avatar::GetRightFeetBottomHeight() const
{
    return GetAxisLength(tarvel::human::kRightFoot);
}

// Maps a bone number to a node of the human skeleton, or -1. Body bones come first, then left and
// right fingers, whose tables start at zero: kFirstRightFingerBone + 2 reads entry 2 of the right
// hand.
int Avatar::GetSkeletonIndex(int bone) const
{
    if (m_Avatar == nullptr || bone < 0)
        return -1;
    const tarvel::Human* human = m_Avatar->m_Human.Get();
    if (human == nullptr || human->m_Skeleton.IsNull() || human->m_Skeleton->m_Count == 0)
        return -1;
    using namespace tarvel::human;
    if (bone < kBodyBoneCount)
        return human->m_HumanBoneIndex[bone];
    if (bone < kFirstRightFingerBone)
        return human->m_LeftHand.IsNull() ? -1
                                          : human->m_LeftHand->m_HandBoneIndex[bone - kFirstLeftFingerBone];
    if (bone < kHumanBoneCount)
        return human->m_RightHand.IsNull()
                   ? -1
                   : human->m_RightHand->m_HandBoneIndex[bone - kFirstRightFingerBone];
    return -1;
}

const tarvel::Axes* Avatar::GetBoneAxes(int bone) const
{
    const int node = GetSkeletonIndex(bone);
    if (node < 0)
        return nullptr;
    // A node of 0 or more proves that the avatar, human and skeleton are all present, so none is
    // tested again.
    const tarvel::Skeleton& skeleton = *m_Avatar->m_Human->m_Skeleton;
    return uint32_t(node) < skeleton.m_Count ? skeleton.GetAxes(node) : nullptr;
}

bool Avatar::HasCollider(int bone) const
{
    return bone >= 0 && bone < tarvel::human::kBodyBoneCount && IsHuman() &&
           m_Avatar->m_Human->m_ColliderIndex[bone] != -1;
}

// Changes the stored limits in place, converting to radians: -40 and 60 degrees become about
// -0.698 and 1.047. The order of min and max is not checked, and users are not notified.
void Avatar::SetMuscleMinMax(int muscle, float minDegrees, float maxDegrees)
{
    const int bone = tarvel::human::BoneFromMuscle(muscle);
    tarvel::Axes* axes = const_cast<tarvel::Axes*>(GetBoneAxes(bone));
    if (axes == nullptr)
        return;
    for (int dof = 0; dof < 3; ++dof)
        if (tarvel::human::MuscleFromBone(bone, dof) == muscle)
        {
            Lane(axes->m_Limit.m_Min, dof) = minDegrees * kDegreesToRadians;
            Lane(axes->m_Limit.m_Max, dof) = maxDegrees * kDegreesToRadians;
            return;
        }
}

void Avatar::SetParameter(int parameter, float value)
{
    tarvel::Human* human = m_Avatar == nullptr ? nullptr : m_Avatar->m_Human.Get();
    if (human == nullptr)
        return;
    // The order of this table is the parameter numbering: parameter 4 writes m_ArmStretch. Numbers
    // outside 0 to 6 are ignored and values are stored unclamped.
    float* const fields[7] = {&human->m_ArmTwist,   &human->m_ForeArmTwist, &human->m_UpperLegTwist,
                              &human->m_LegTwist,   &human->m_ArmStretch,   &human->m_LegStretch,
                              &human->m_FeetSpacing};
    if (parameter >= 0 && parameter < 7)
        *fields[parameter] = value;
}

float Avatar::GetAxisLength(int bone) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    return axes == nullptr ? 0.0F : axes->m_Length;
}

float4 Avatar::GetPreRotation(int bone) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    return axes == nullptr ? kIdentityRotation : simd::normalize(axes->m_PreQ);
}

float4 Avatar::GetPostRotation(int bone) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    return axes == nullptr ? kIdentityRotation : simd::normalize(axes->m_PostQ);
}

float4 Avatar::GetLimitSign(int bone) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    return axes == nullptr ? float4{1.0F, 1.0F, 1.0F, 0.0F}
                           : float4{axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z, 0.0F};
}

float4 Avatar::GetZYRoll(int bone, const float4& muscles) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    if (axes == nullptr)
        return simd::normalize(kIdentityRotation);
    const float4 t = tarvel::HalfAngleTangents(tarvel::MuscleAngles(muscles, axes->m_Limit), axes->m_Sgn);
    // This is the product of the swing (0, t.y, t.z, 1) and the twist (t.x, 0, 0, 1), written out.
    // For t = (0.5, 0, 1) it gives (0.5, 0.5, 1, 1) before normalizing. The w of 1 keeps the
    // length above zero.
    const float4 q = simd::normalize(float4{t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1.0F});
    return simd::normalize(q);
}

float4 Avatar::GetZYPostQ(int bone, const float4& parentRotation, const float4& rotation) const
{
    const tarvel::Axes* axes = GetBoneAxes(bone);
    if (axes == nullptr)
        return kIdentityRotation;
    // Takes the rotation out of the parent's and the pre-rotation's frame and applies the
    // post-rotation, leaving it relative to the bone's own axes. The twist is then the part about
    // x.
    const float4 a =
        simd::qmul(simd::qmul(simd::qmul(simd::qconj(axes->m_PreQ), simd::qconj(parentRotation)), rotation),
                   axes->m_PostQ);
    const float4 twist = simd::normalize(float4{a.x, 0.0F, 0.0F, a.w});
    float4 swing;
    // The Euler variant keeps the twist-last split of the built humanoid.
    if (axes->m_Type == 1 || axes->m_Type == 3)
        swing = simd::qmul(a, simd::qconj(twist));
    else if (axes->m_Type == 2)
        swing = simd::qmul(simd::qconj(twist), a);
    else
        swing = float4{0.0F, a.y, a.z, a.w};
    // A half-turn swing has no tangent: the divisor takes the smallest step instead.
    const float w = swing.w == 0.0F ? 0.000001F : swing.w;
    float4 t{0.0F, swing.y / w, swing.z / w, 0.0F};
    for (int k = 1; k < 3; ++k)
    {
        const float sign = k == 1 ? axes->m_Sgn.y : axes->m_Sgn.z;
        const float u = tarvel::math::SignBitSet(sign) ? -Lane(t, k) : Lane(t, k);
        const float hi = k == 1 ? axes->m_Limit.m_Max.y : axes->m_Limit.m_Max.z;
        const float lo = k == 1 ? axes->m_Limit.m_Min.y : axes->m_Limit.m_Min.z;
        // Only a limit of exactly zero matters here; other limits do not clamp. With t.y = 0.5 and
        // a negative sign, u is -0.5, so a minimum of 0 closes that side and t.y becomes 0.
        if ((u > 0.0F && hi == 0.0F) || (u < 0.0F && lo == 0.0F))
            Lane(t, k) = 0.0F;
    }
    const float4 result =
        simd::qmul(simd::qmul(parentRotation, axes->m_PreQ), simd::normalize(float4{0.0F, t.y, t.z, 1.0F}));
    return simd::normalize(result);
}

// The path must be a null-terminated string. The id is the checksum of its bytes without the
// terminator, and it is returned whether or not the table took a new entry.
uint32_t AddPathToTOS(Avatar::TOS& tos, const char* path)
{
    const uint32_t id = AnimationCRC32(path, std::strlen(path));
    tos.emplace(id, core::string(path));
    return id;
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)

void RegisterAvatarClasses()
{
    AttachBuiltClass(Avatar::GetClassIDStatic(), &DescribeBuiltClass<Avatar>);
    tarvel::human::BuildHumanTraitNames();
}
