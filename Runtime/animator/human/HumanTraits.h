#pragma once
// The fixed humanoid model: 54 human bones (24 body bones, then 15 finger bones per hand) and 92
// muscles (52 body muscles, then 20 finger muscles per hand), their names, the bone hierarchy, the
// required set, the default masses, the bone/muscle maps and the default axes of every bone.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/animator/math/Simd.h"

namespace tarvel
{
namespace human
{
enum
{
    kBodyBoneCount = 24,
    kFingerBoneCount = 15,
    kHumanBoneCount = 54,
    kBodyMuscleCount = 52,
    kFingerMuscleCount = 20,
    kMuscleCount = 92,
    kFirstLeftFingerBone = 24,
    kFirstRightFingerBone = 39,
    kFirstLeftFingerMuscle = 52,
    kFirstRightFingerMuscle = 72,
};

enum BodyBone
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

constexpr uint32_t kRequiredBoneMask = 0x7E4FF;
constexpr float kDefaultMassSum = 82.5F;
extern const float kBodyBoneDefaultMass[kBodyBoneCount];

// One bone's default axes: pre-rotation (not normalised), reference direction, limits in degrees,
// signs, axes type and the code that picks the bone frame's main axis.
struct alignas(16) BoneAxesTraits
{
    math::float4 m_PreQ;
    math::float4 m_Direction;
    math::float4 m_Min;
    math::float4 m_Max;
    math::float4 m_Sgn;
    int32_t m_Type;
    int32_t m_Code;
};

int BodyBoneCount();
int LeftHandBoneCount();
int RightHandBoneCount();
std::string BodyBoneName(int bone);
std::string LeftHandBoneName(int finger);
std::string RightHandBoneName(int finger);
// "Left "/"Right " alone for an index above 19.
std::string FingerMuscleName(int fingerMuscle, bool left);
const char* BodyMuscleName(int muscle);

int GetParentBone(int bone);
int MuscleFromBone(int bone, int dof);
int BoneFromMuscle(int muscle);
bool RequiredBone(int bone);
int RequiredBoneCount();
float GetMuscleDefaultMin(int muscle);
float GetMuscleDefaultMax(int muscle);

// Built when the animation classes start; both exist until cleanup.
void BuildHumanTraitNames();
std::vector<std::string> MuscleNames();
std::vector<std::string> BoneNames();

const BoneAxesTraits& DefaultBoneTraits(int bone);
const BoneAxesTraits& DefaultFingerTraits(int finger);
// A body bone's record, or a finger bone's through its finger index.
const BoneAxesTraits& DefaultHumanBoneTraits(int bone);
} // namespace human
} // namespace tarvel
