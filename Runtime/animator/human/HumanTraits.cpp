/*
 * Serves the fixed description of a humanoid: which bones and muscles exist, how they are named
 * and parented, and which default axis limits and masses they start with. Constant tables hold the
 * data, and the functions translate between three numberings: bone index, muscle index, and the
 * pair of bone and degree of freedom. Body bones and muscles are looked up in tables, while finger
 * ones are worked out by arithmetic from a per-hand index, so the two hands share one set of
 * finger tables. Default limits of a muscle are found by going from muscle to bone to degree of
 * freedom and then into the axes table. The name lists are the only mutable state; they stay empty
 * until BuildHumanTraitNames has run.
 */
#include "Runtime/animator/human/HumanTraits.h"

namespace tarvel
{
namespace human
{
namespace
{
// One body bone. Its position in the table is its bone index, so rows cannot be reordered without
// also changing the parent numbers, the axes table and the mass table.
struct BodyBoneRow
{
    const char* name;
    // Index of another row, or -1 for the root. In the table a parent comes before its children.
    int parent;
    // False marks a bone an avatar may lack. An optional bone can still be the parent of a
    // required one, as LeftShoulder is of LeftUpperArm.
    bool required;
    int muscle[3]; // per degree of freedom, -1 for none
};

// The muscle triples run x, y, z, and x holds the twist or turn where the bone has one.
// LeftUpperLeg {20, 19, 18} therefore means twist on x, in-out on y and front-back on z. Each body
// muscle number from 0 to 51 appears exactly once, which is what lets BoneFromMuscle give a single
// answer.
const BodyBoneRow kBodyBones[kBodyBoneCount] = {
    {"Hips", -1, true, {-1, -1, -1}},
    {"LeftUpperLeg", 0, true, {20, 19, 18}},
    {"RightUpperLeg", 0, true, {28, 27, 26}},
    {"LeftLowerLeg", 1, true, {22, -1, 21}},
    {"RightLowerLeg", 2, true, {30, -1, 29}},
    {"LeftFoot", 3, true, {-1, 24, 23}},
    {"RightFoot", 4, true, {-1, 32, 31}},
    {"Spine", 0, true, {2, 1, 0}},
    {"Chest", 7, false, {5, 4, 3}},
    {"Neck", 8, false, {8, 7, 6}},
    {"Head", 9, true, {11, 10, 9}},
    {"LeftShoulder", 8, false, {-1, 35, 34}},
    {"RightShoulder", 8, false, {-1, 44, 43}},
    {"LeftUpperArm", 11, true, {38, 37, 36}},
    {"RightUpperArm", 12, true, {47, 46, 45}},
    {"LeftLowerArm", 13, true, {40, -1, 39}},
    {"RightLowerArm", 14, true, {49, -1, 48}},
    {"LeftHand", 15, true, {-1, 42, 41}},
    {"RightHand", 16, true, {-1, 51, 50}},
    {"LeftToes", 5, false, {-1, -1, 25}},
    {"RightToes", 6, false, {-1, -1, 33}},
    {"LeftEye", 10, false, {-1, 13, 12}},
    {"RightEye", 10, false, {-1, 15, 14}},
    {"Jaw", 10, false, {-1, 17, 16}},
};

// Indexed by the muscle numbers used in kBodyBones, so a name moved here would label a different
// motion. Entry 21, for example, is the z muscle of LeftLowerLeg.
const char* const kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// One entry per body bone, in the order of kBodyBones. Entries are filled by position, so they
// depend on the field order of BoneAxesTraits. The third and fourth groups are the lower and upper
// limits, with lanes matching the muscle triples: apart from Hips, which has no muscles, a lane
// without a muscle has both limits at 0. Left and right partners share the same limits and differ,
// if at all, in the first and fifth groups.
const BoneAxesTraits kBodyAxes[kBodyBoneCount] = {
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {-1.0F, 0.0F, 0.0F, 0.0F},
     {-40.0F, -40.0F, -40.0F, 0.0F},
     {40.0F, 40.0F, 40.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{-0.268F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {-60.0F, -60.0F, -90.0F, 0.0F},
     {60.0F, 60.0F, 50.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{-0.268F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {-60.0F, -60.0F, -90.0F, 0.0F},
     {60.0F, 60.0F, 50.0F, 0.0F},
     {-1.0F, -1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.839F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {-90.0F, 0.0F, -80.0F, 0.0F},
     {90.0F, 0.0F, 80.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.839F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {-90.0F, 0.0F, -80.0F, 0.0F},
     {90.0F, 0.0F, 80.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, -30.0F, -50.0F, 0.0F},
     {0.0F, 30.0F, 50.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     -2},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, -30.0F, -50.0F, 0.0F},
     {0.0F, 30.0F, 50.0F, 0.0F},
     {1.0F, -1.0F, 1.0F, 1.0F},
     1,
     -2},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {-1.0F, 0.0F, 0.0F, 0.0F},
     {-40.0F, -40.0F, -40.0F, 0.0F},
     {40.0F, 40.0F, 40.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {-1.0F, 0.0F, 0.0F, 0.0F},
     {-40.0F, -40.0F, -40.0F, 0.0F},
     {40.0F, 40.0F, 40.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {-1.0F, 0.0F, 0.0F, 0.0F},
     {-40.0F, -40.0F, -40.0F, 0.0F},
     {40.0F, 40.0F, 40.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {-1.0F, 0.0F, 0.0F, 0.0F},
     {-40.0F, -40.0F, -40.0F, 0.0F},
     {40.0F, 40.0F, 40.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     2},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -15.0F, -15.0F, 0.0F},
     {0.0F, 15.0F, 30.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -15.0F, -15.0F, 0.0F},
     {0.0F, 15.0F, 30.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.268F, 0.364F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {-90.0F, -100.0F, -60.0F, 0.0F},
     {90.0F, 100.0F, 100.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.0F, -0.268F, -0.364F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {-90.0F, -100.0F, -60.0F, 0.0F},
     {90.0F, 100.0F, 100.0F, 0.0F},
     {-1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.839F, 0.0F, 1.0F},
     {0.0F, 1.0F, 0.0F, 0.0F},
     {-90.0F, 0.0F, -80.0F, 0.0F},
     {90.0F, 0.0F, 80.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.0F, -0.839F, 0.0F, 1.0F},
     {0.0F, 1.0F, 0.0F, 0.0F},
     {-90.0F, 0.0F, -80.0F, 0.0F},
     {90.0F, 0.0F, 80.0F, 0.0F},
     {-1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -40.0F, -80.0F, 0.0F},
     {0.0F, 40.0F, 80.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -40.0F, -80.0F, 0.0F},
     {0.0F, 40.0F, 80.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, 0.0F, -50.0F, 0.0F},
     {0.0F, 0.0F, 50.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     3},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, 0.0F, -50.0F, 0.0F},
     {0.0F, 0.0F, 50.0F, 0.0F},
     {1.0F, 1.0F, 1.0F, 1.0F},
     1,
     3},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, -20.0F, -10.0F, 0.0F},
     {0.0F, 20.0F, 15.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     3},
    {{0.0F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, -20.0F, -10.0F, 0.0F},
     {0.0F, 20.0F, 15.0F, 0.0F},
     {1.0F, -1.0F, -1.0F, 1.0F},
     1,
     3},
    {{0.09F, 0.0F, 0.0F, 1.0F},
     {1.0F, 0.0F, 0.0F, 0.0F},
     {0.0F, -10.0F, -10.0F, 0.0F},
     {0.0F, 10.0F, 10.0F, 0.0F},
     {1.0F, 1.0F, -1.0F, 1.0F},
     1,
     3},
};

// One entry per finger bone of a single hand, three phalanges per finger from thumb to little;
// both hands read it. Only the proximal phalanges have limits on y, because only they have a
// spread muscle.
const BoneAxesTraits kFingerAxes[kFingerBoneCount] = {
    {{0.0F, 0.125F, 0.125F, 1.0F},
     {0.0F, 1.0F, 0.0F, 0.0F},
     {0.0F, -25.0F, -20.0F, 0.0F},
     {0.0F, 25.0F, 20.0F, 0.0F},
     {-1.0F, -1.0F, 1.0F, -1.0F},
     1,
     0},
    {{0.0F, -0.2F, 0.0F, 1.0F},
     {0.0F, 1.0F, 0.0F, 0.0F},
     {0.0F, 0.0F, -40.0F, 0.0F},
     {0.0F, 0.0F, 35.0F, 0.0F},
     {-1.0F, 1.0F, 1.0F, -1.0F},
     1,
     0},
    {{0.0F, -0.2F, 0.0F, 1.0F},
     {0.0F, 1.0F, 0.0F, 0.0F},
     {0.0F, 0.0F, -40.0F, 0.0F},
     {0.0F, 0.0F, 35.0F, 0.0F},
     {-1.0F, 1.0F, 1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.08F, 0.3F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -20.0F, -50.0F, 0.0F},
     {0.0F, 20.0F, 50.0F, 0.0F},
     {-1.0F, -1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.04F, 0.3F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -7.5F, -50.0F, 0.0F},
     {0.0F, 7.5F, 50.0F, 0.0F},
     {-1.0F, -1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, -0.04F, 0.3F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -7.5F, -50.0F, 0.0F},
     {0.0F, 7.5F, 50.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, -0.08F, 0.3F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, -20.0F, -50.0F, 0.0F},
     {0.0F, 20.0F, 50.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
    {{0.0F, 0.0F, 0.33F, 1.0F},
     {0.0F, 0.0F, 1.0F, 0.0F},
     {0.0F, 0.0F, -45.0F, 0.0F},
     {0.0F, 0.0F, 45.0F, 0.0F},
     {-1.0F, 1.0F, -1.0F, -1.0F},
     1,
     0},
};

// Finger bones are numbered finger * 3 + phalange and finger muscles finger * 4 + muscle, so these
// three name tables are indexed by the quotient and remainder of those numbers.
const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalangeNames[3] = {"Proximal", "Intermediate", "Distal"};
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// Per phalange and degree of freedom, the finger muscle within the finger.
const int kPhalangeMuscle[3][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};
// The reverse of kPhalangeMuscle, spelled out for the whole hand. Both muscles 0 and 1 of a finger
// sit on its proximal bone, hence the doubled entries: muscles 4 and 5 (index stretch and spread)
// both give bone 3. The two tables must be changed together.
const int kFingerMuscleBone[kFingerMuscleCount] = {0, 0, 1, 2, 3,  3,  4,  5,  6,  6,
                                                   7, 8, 9, 9, 10, 11, 12, 12, 13, 14};

// Both lists are null until BuildHumanTraitNames allocates them, and nothing here frees them
// afterwards.
std::vector<std::string>* s_MuscleNames = nullptr;
std::vector<std::string>* s_BoneNames = nullptr;

// The side is expected to bring its own trailing space: finger 4 with "Left " gives "Left Index
// Intermediate".
std::string FingerBoneName(int finger, const char* side)
{
    std::string name = side;
    // An index out of range yields just the side prefix, not an empty string, so callers cannot
    // detect it by testing for empty.
    if (finger < 0 || finger >= kFingerBoneCount)
        return name;
    return name + kFingerNames[finger / 3] + " " + kPhalangeNames[finger % 3];
}

// The degree of freedom of `bone` that drives `muscle`, or -1.
int DofOfMuscle(int bone, int muscle)
{
    // The muscle must be a valid index. A value of -1 would match the first unused degree of
    // freedom, since MuscleFromBone reports those as -1 too.
    for (int dof = 0; dof < 3; ++dof)
        if (MuscleFromBone(bone, dof) == muscle)
            return dof;
    return -1;
}

float Lane(const math::float4& v, int lane)
{
    // Any lane other than 0 or 1 reads z, so callers rule out -1 beforehand.
    return lane == 0 ? v.x : lane == 1 ? v.y : v.z;
}
} // namespace

// Relative weights in body bone order, not fractions: they add up to 82.5. Where masses have to
// sum to 1 they must be divided by the total, which makes Hips 12 / 82.5, about 0.145. Eyes and
// jaw weigh nothing.
const float kBodyBoneDefaultMass[kBodyBoneCount] = {12.0F, 10.0F, 10.0F, 4.0F, 4.0F, 0.8F, 0.8F, 2.5F,
                                                    24.0F, 1.0F,  4.0F,  0.5F, 0.5F, 2.0F, 2.0F, 1.5F,
                                                    1.5F,  0.5F,  0.5F,  0.2F, 0.2F, 0.0F, 0.0F, 0.0F};

int BodyBoneCount()
{
    return kBodyBoneCount;
}
int LeftHandBoneCount()
{
    return kFingerBoneCount;
}
int RightHandBoneCount()
{
    return kFingerBoneCount;
}

std::string BodyBoneName(int bone)
{
    // Body names are written without spaces ("LeftHand"), unlike finger names ("Left Thumb
    // Proximal"). An invalid index gives an empty string.
    return bone >= 0 && bone < kBodyBoneCount ? kBodyBones[bone].name : "";
}
std::string LeftHandBoneName(int finger)
{
    return FingerBoneName(finger, "Left ");
}
std::string RightHandBoneName(int finger)
{
    return FingerBoneName(finger, "Right ");
}

std::string FingerMuscleName(int fingerMuscle, bool left)
{
    std::string name = left ? "Left " : "Right ";
    // As with finger bones, an invalid index leaves only the side prefix.
    if (fingerMuscle < 0 || fingerMuscle >= kFingerMuscleCount)
        return name;
    // Four muscles per finger: index 9 is finger 2, muscle 1, giving "Left Middle Spread" on the
    // left hand.
    return name + kFingerNames[fingerMuscle / 4] + " " + kFingerMuscleNames[fingerMuscle % 4];
}

const char* BodyMuscleName(int muscle)
{
    return muscle >= 0 && muscle < kBodyMuscleCount ? kBodyMuscleNames[muscle] : "";
}

// The parent comes straight from the fixed hierarchy, whether or not a given avatar has that bone.
// Neck reports Chest even though Chest is optional, so a caller that needs an existing bone has to
// keep climbing until it finds one or gets -1.
int GetParentBone(int bone)
{
    if (bone < 0 || bone >= kHumanBoneCount)
        return -1;
    if (bone < kBodyBoneCount)
        return kBodyBones[bone].parent;
    const bool left = bone < kFirstRightFingerBone;
    const int first = left ? kFirstLeftFingerBone : kFirstRightFingerBone;
    const int finger = bone - first;
    // The first phalange of a finger hangs on the hand; the other two follow their parent directly
    // in the numbering, so the parent is one index lower.
    if (finger % 3 == 0)
        return left ? kLeftHand : kRightHand;
    return bone - 1;
}

// Returns -1 both for arguments out of range and for a degree of freedom the bone cannot move in.
int MuscleFromBone(int bone, int dof)
{
    if (bone < 0 || bone >= kHumanBoneCount || dof < 0 || dof > 2)
        return -1;
    if (bone < kBodyBoneCount)
        return kBodyBones[bone].muscle[dof];
    const bool left = bone < kFirstRightFingerBone;
    const int finger = bone - (left ? kFirstLeftFingerBone : kFirstRightFingerBone);
    const int muscle = kPhalangeMuscle[finger % 3][dof];
    // This has to be tested before the offsets are added, or -1 would turn into the number of some
    // other muscle.
    if (muscle < 0)
        return -1;
    // Left index proximal is finger bone 3, so its z axis gives 0 + 1 * 4 +
    // kFirstLeftFingerMuscle, the muscle named "Left Index 1 Stretched".
    return muscle + (finger / 3) * 4 + (left ? kFirstLeftFingerMuscle : kFirstRightFingerMuscle);
}

// Inverse of MuscleFromBone. Body muscles are found by scanning the bone table, finger muscles by
// a direct lookup. The range check up front also keeps -1 away from DofOfMuscle.
int BoneFromMuscle(int muscle)
{
    if (muscle < 0 || muscle >= kMuscleCount)
        return -1;
    if (muscle < kBodyMuscleCount)
    {
        for (int bone = 0; bone < kBodyBoneCount; ++bone)
            if (DofOfMuscle(bone, muscle) >= 0)
                return bone;
        return -1;
    }
    const bool left = muscle < kFirstRightFingerMuscle;
    const int fingerMuscle = muscle - (left ? kFirstLeftFingerMuscle : kFirstRightFingerMuscle);
    return kFingerMuscleBone[fingerMuscle] + (left ? kFirstLeftFingerBone : kFirstRightFingerBone);
}

bool RequiredBone(int bone)
{
    // Fingers are never required, because indices past the body bones give false.
    return bone >= 0 && bone < kBodyBoneCount && kBodyBones[bone].required;
}

int RequiredBoneCount()
{
    // Counts from the table, so it follows any change to the flags; with the present rows it gives
    // 15.
    int count = 0;
    for (int bone = 0; bone < kBodyBoneCount; ++bone)
        count += kBodyBones[bone].required ? 1 : 0;
    return count;
}

float GetMuscleDefaultMin(int muscle)
{
    // Muscle 18 belongs to LeftUpperLeg on z, so its minimum is the third lane of that bone's
    // lower limits, -90. The bone is tested before the degree of freedom is looked up.
    const int bone = BoneFromMuscle(muscle);
    const int dof = bone < 0 ? -1 : DofOfMuscle(bone, muscle);
    // An unknown muscle gives 0, which is also a legal limit value, so the result does not tell
    // whether the muscle exists.
    return dof < 0 ? 0.0F : Lane(DefaultHumanBoneTraits(bone).m_Min, dof);
}

float GetMuscleDefaultMax(int muscle)
{
    // Same path as the minimum. The limits need not be symmetric: muscle 18 runs from -90 to 50.
    const int bone = BoneFromMuscle(muscle);
    const int dof = bone < 0 ? -1 : DofOfMuscle(bone, muscle);
    return dof < 0 ? 0.0F : Lane(DefaultHumanBoneTraits(bone).m_Max, dof);
}

void BuildHumanTraitNames()
{
    // Repeated calls do nothing. The check looks at the muscle list alone, which is enough because
    // both lists are created together. There is no locking, so the first call has to finish before
    // other threads ask for names.
    if (s_MuscleNames != nullptr)
        return;
    s_MuscleNames = new std::vector<std::string>();
    s_BoneNames = new std::vector<std::string>();
    for (int m = 0; m < kBodyMuscleCount; ++m)
        s_MuscleNames->push_back(kBodyMuscleNames[m]);
    // Left hand first, then right, after the body muscles. This is the order in which
    // BoneFromMuscle and MuscleFromBone split the muscle range, so a position in the list can
    // serve as a muscle index.
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < kFingerMuscleCount; ++m)
            s_MuscleNames->push_back(FingerMuscleName(m, side == 0));
    // Bones follow the same scheme: body, left fingers, right fingers.
    for (int b = 0; b < kBodyBoneCount; ++b)
        s_BoneNames->push_back(kBodyBones[b].name);
    for (int f = 0; f < kFingerBoneCount; ++f)
        s_BoneNames->push_back(LeftHandBoneName(f));
    for (int f = 0; f < kFingerBoneCount; ++f)
        s_BoneNames->push_back(RightHandBoneName(f));
}

std::vector<std::string> MuscleNames()
{
    // Hands out a copy, so callers may change it freely but should keep it rather than call this
    // in a loop. Before the lists are built the result is empty.
    return s_MuscleNames != nullptr ? *s_MuscleNames : std::vector<std::string>();
}

std::vector<std::string> BoneNames()
{
    return s_BoneNames != nullptr ? *s_BoneNames : std::vector<std::string>();
}

const BoneAxesTraits& DefaultBoneTraits(int bone)
{
    // An invalid index falls back to the Hips entry, so the reference is always valid and points
    // into a constant table.
    return kBodyAxes[bone < 0 || bone >= kBodyBoneCount ? 0 : bone];
}

const BoneAxesTraits& DefaultFingerTraits(int finger)
{
    // The fallback here is the proximal thumb.
    return kFingerAxes[finger < 0 || finger >= kFingerBoneCount ? 0 : finger];
}

const BoneAxesTraits& DefaultHumanBoneTraits(int bone)
{
    // A negative index also takes this branch and ends up at Hips.
    if (bone < kBodyBoneCount)
        return DefaultBoneTraits(bone);
    // The remainder maps both hands onto the one finger table, which relies on the right hand's
    // bones starting directly after the left's. With 15 finger bones, offset 18 becomes 3, the
    // index proximal of the right hand.
    return DefaultFingerTraits((bone - kFirstLeftFingerBone) % kFingerBoneCount);
}
} // namespace human
} // namespace tarvel
