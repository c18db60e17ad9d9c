#pragma once
// The 134 humanoid curve slots of a muscle clip (the order of ClipMuscleConstant::m_IndexArray)
// with their curve attribute names, and the names' CRC-32 keys sorted for lookup. Built once at
// start-up, read-only afterwards.
#include <cstdint>

namespace tarvel
{
constexpr int kMuscleClipSlotCount = 134;
constexpr int kMuscleClipNameBytes = 128;

struct MuscleClipCurveKey
{
    uint32_t slot;
    uint32_t key;
};

void BuildMuscleClipCurveNames();
// "" before the build and for a slot outside 0..133.
const char* GetMuscleClipCurveName(int slot);
// kMuscleClipSlotCount records in ascending key order.
const MuscleClipCurveKey* GetMuscleClipCurveKeys();
// The slot whose name has this key; -1 for none.
int FindMuscleClipCurveSlot(uint32_t key);
} // namespace tarvel
