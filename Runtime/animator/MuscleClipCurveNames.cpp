/*
 * Builds a table of fixed curve names, hashes each one with AnimationCRC32, and answers lookups in
 * both directions. Names are stored by slot, while the key records are sorted by hash and carry
 * their slot along. Name to slot is then a binary search, and slot to name a plain index.
 * BuildMuscleClipCurveNames has to run first, because the getters and the search only read the
 * shared static arrays.
 */
#include "Runtime/animator/MuscleClipCurveNames.h"

#include <algorithm>
#include <cstring>

#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/human/HumanTraits.h"

namespace tarvel
{
namespace
{
const char* const kRootNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                    "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                    "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};

// The goals' end bones: left foot, right foot, left hand, right hand.
const char* const kGoalBoneNames[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};

const char* const kFingerNames[5] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerMuscleNames[4] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

char s_Names[kMuscleClipSlotCount][kMuscleClipNameBytes];
MuscleClipCurveKey s_Keys[kMuscleClipSlotCount];
bool s_Built = false;

// Bounded by the buffer; the last byte stays 0.
void Append(char* buffer, const char* text)
{
    const size_t used = std::strlen(buffer);
    // strncat writes a terminator after the characters it copies, so the limit leaves one byte for
    // it: with 100 bytes used, at most 27 more are copied.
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
    // Each bone takes 3 T slots and 4 Q slots, LeftFootT.x being slot 14, so the four bones end at
    // slot 41.
    for (const char* bone : kGoalBoneNames)
    {
        for (const char* axis : {".x", ".y", ".z"})
            Store(slot++, bone, "T", axis);
        for (const char* axis : {".x", ".y", ".z", ".w"})
            Store(slot++, bone, "Q", axis);
    }
    for (int muscle = 0; muscle < human::kBodyMuscleCount; ++muscle)
        Store(slot++, human::BodyMuscleName(muscle));
    // Gives 2 * 5 * 4 = 40 names such as LeftHand.Thumb.1 Stretched; with 42 slots before the
    // muscles, the table fills exactly when there are 52 body muscles.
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
    // Unbuilt records are all zero, so without the s_Built test a search for key 0 would report
    // slot 0.
    return s_Built && it != end && it->key == key ? int(it->slot) : -1;
}
} // namespace tarvel
