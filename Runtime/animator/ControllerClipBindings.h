#pragma once
// The merged value layout of a controller's clips: every animated or constant property of any
// clip gets one slot in one value array, and every clip gets 16-bit tables saying which of its
// curves feeds which slot. Built once per controller from its constant and clip list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/animator/ValueArray.h"
#include "Runtime/animator/runtime/BlendTree.h"

namespace tarvel
{
struct GenericBindingKey
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    int32_t script = 0;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
};

// Transforms first (by attribute, then path), then by class, reference flag, custom type, path,
// script and attribute.
bool BindingKeyLess(const GenericBindingKey& a, const GenericBindingKey& b);

enum BindingTable
{
    kPositionTable,
    kRotationTable,
    kScaleTable,
    kFloatTable,
    kIntegerTable,
    kBindingTableCount,
};

struct AnimationSetClip
{
    // First, so that the set's clip entries serve as the state machines' clip table.
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_Index = -1;
    int32_t m_CurveCount = 0;
    int16_t* m_Tables[kBindingTableCount] = {};
    const void* m_ReferenceData = nullptr;
    uint32_t m_ReferenceCount = 0; // entries of m_ReferenceData
};

struct AnimationSet
{
    uint32_t m_MaxClipSlots = 0;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterCurveMap = nullptr;
    ValueArrayConstant* m_DynamicValues = nullptr;
    ValueMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightIndex = -1;
    uint32_t m_ReferenceStride = 4;
};

struct TransformBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

struct ControllerClipBindings
{
    uint32_t m_FloatBindingCount = 0;
    GenericBindingKey* m_FloatBindings = nullptr;
    uint32_t m_ReferenceBindingCount = 0;
    GenericBindingKey* m_ReferenceBindings = nullptr;
    uint32_t m_AnimatedTransformCount = 0;
    uint32_t m_TransformBindingCount = 0;
    TransformBinding* m_TransformBindings = nullptr;
    uint32_t m_DefaultValueCount = 0;
    float* m_DefaultValues = nullptr;
    AnimationSet* m_AnimationSet = nullptr;
};

static_assert(offsetof(AnimationSetClip, m_Clip) == 0, "the clip table reads the clip pointer first");

// The set's clip entries as the state machines' clip table.
inline ClipTable ClipTableOf(const AnimationSet& set)
{
    return ClipTable{set.m_Clips, set.m_ClipCount, uint32_t(sizeof(AnimationSetClip))};
}

// Null for a null constant. Clips that do not resolve or are not built keep empty entries.
ControllerClipBindings* BuildControllerClipBindings(const ControllerConstant* constant,
                                                    const std::vector<PPtr<AnimationClip>>& clips,
                                                    memory::Allocator& allocator);
void FreeControllerClipBindings(ControllerClipBindings* bindings, memory::Allocator& allocator);
} // namespace tarvel
