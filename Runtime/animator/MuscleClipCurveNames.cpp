#include "Runtime/animator/MuscleClipCurveNames.h"

#include <algorithm>
#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"

namespace tarvel
{
namespace
{
const char* const kRootNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                    "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                    "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};

// The goals' end bones: left foot, right foot, left hand, right hand.
const char* const kGoalBoneNames[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};

const char* const kBodyMuscleNames[52] = {"Spine Front-Back",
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
                                          "Right Hand In-Out"};

const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

char s_Names[kMuscleClipSlotCount][kMuscleClipNameBytes];
MuscleClipCurveKey s_Keys[kMuscleClipSlotCount];
bool s_Built = false;

// Bounded by the buffer; the last byte stays 0.
void Append(char* buffer, const char* text)
{
    const size_t used = std::strlen(buffer);
    std::strncat(buffer, text, size_t(kMuscleClipNameBytes - 1) - used);
    buffer[kMuscleClipNameBytes - 1] = 0;
}

void Store(int slot, const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    char* buffer = s_Names[slot];
    buffer[0] = 0;
    Append(buffer, a);
    Append(buffer, b);
    Append(buffer, c);
    Append(buffer, d);
}
} // namespace

void BuildMuscleClipCurveNames()
{
    if (s_Built)
        return;
    int slot = 0;
    for (const char* name : kRootNames)
        Store(slot++, name);
    for (const char* bone : kGoalBoneNames)
    {
        for (const char* axis : {".x", ".y", ".z"})
            Store(slot++, bone, "T", axis);
        for (const char* axis : {".x", ".y", ".z", ".w"})
            Store(slot++, bone, "Q", axis);
    }
    for (const char* name : kBodyMuscleNames)
        Store(slot++, name);
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : kFingerNames)
            for (const char* muscle : kFingerMuscleNames)
                Store(slot++, hand, finger, ".", muscle);

    for (int k = 0; k < kMuscleClipSlotCount; ++k)
        s_Keys[k] = {uint32_t(k), AnimationCRC32(s_Names[k], std::strlen(s_Names[k]))};
    std::sort(s_Keys, s_Keys + kMuscleClipSlotCount,
              [](const MuscleClipCurveKey& a, const MuscleClipCurveKey& b) { return a.key < b.key; });
    s_Built = true;
}

const char* GetMuscleClipCurveName(int slot)
{
    return slot >= 0 && slot < kMuscleClipSlotCount ? s_Names[slot] : "";
}

const MuscleClipCurveKey* GetMuscleClipCurveKeys()
{
    return s_Keys;
}

int FindMuscleClipCurveSlot(uint32_t key)
{
    const MuscleClipCurveKey* end = s_Keys + kMuscleClipSlotCount;
    const MuscleClipCurveKey* it =
        std::lower_bound(static_cast<const MuscleClipCurveKey*>(s_Keys), end, key,
                         [](const MuscleClipCurveKey& a, uint32_t k) { return a.key < k; });
    return s_Built && it != end && it->key == key ? int(it->slot) : -1;
}
} // namespace tarvel
