/*
 * Merges the curve bindings of all clips of a controller into one list of values, and gives each
 * clip tables that say which of its curves feeds which value. Bindings are collected per clip,
 * merged by key as animated or constant, given an index in the table of their kind, and then
 * written out as clip tables, dynamic values, layer masks and parameter links. The merged map and
 * the slot lists are shared by these steps, so their order matters: tables need the indices, and
 * masks need the dynamic values. Everything built comes from one allocator and is released through
 * the matching free function.
 */
#include "Runtime/animator/ControllerClipBindings.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/animator/PlugNames.h"
#include "Runtime/animator/runtime/BlendTree.h"

namespace tarvel
{
namespace
{
constexpr uint16_t kTransformClass = 4;
constexpr uint16_t kAnimatorClass = 95;

enum BindingKind : int32_t
{
    kFloatKind = 1,
    kReferenceKind = 3,
    kPositionKind = 6,
    kRotationKind = 7,
    kScaleKind = 8,
    // Marks a binding that uses up curves in its clip but gets no value.
    kNoKind = 10,
};

// Makes the merged map iterate in BindingKeyLess order, which AssignSlots turns into the order of
// the indices.
struct KeyLess
{
    bool operator()(const GenericBindingKey& a, const GenericBindingKey& b) const
    {
        return BindingKeyLess(a, b);
    }
};

// What the clips together say about one binding. The index is its place in the table of its kind
// and stays -1 when it gets no value. The constants are those of the first clip that holds the
// binding and count only while the state is 2.
struct MergeEntry
{
    int32_t kind = kNoKind;
    int32_t index = -1;
    int32_t curveCount = -1;
    int32_t state = 0; // 0 unseen, 2 constant in every clip so far, 3 animated
    float constants[4] = {};
};

bool IsTransform(const GenericBindingKey& key)
{
    return key.classID == kTransformClass;
}

// The number of consecutive curves a binding takes up in a clip: 4 for a rotation, 3 for a
// position or scale, 1 for anything else. MergeBindings advances by it, and it must agree with the
// curveCount set in AssignSlots, or the two walks over a clip would drift apart.
int32_t CurvesOf(const GenericBindingKey& key)
{
    if (!IsTransform(key))
        return 1;
    return key.attribute == 2 ? 4 : (key.attribute == 1 || key.attribute == 3) ? 3 : 1;
}

GenericBindingKey KeyOf(const ClipGenericBinding& binding)
{
    GenericBindingKey key;
    key.path = binding.path;
    key.attribute = binding.attribute;
    key.script = binding.script.GetInstanceID();
    key.classID = binding.classID;
    key.customType = binding.customType;
    key.isPPtrCurve = binding.isPPtrCurve;
    return key;
}

// The result is -1 for a kind without a table; callers test for it before they index.
int TableOfKind(int32_t kind)
{
    switch (kind)
    {
    case kPositionKind:
        return kPositionTable;
    case kRotationKind:
        return kRotationTable;
    case kScaleKind:
        return kScaleTable;
    case kFloatKind:
        return kFloatTable;
    case kReferenceKind:
        return kIntegerTable;
    default:
        return -1;
    }
}

// Copies byte by byte, so it suits only element types without owned data. An empty list gives
// null, which goes with a stored count of 0.
template <class T> T* CopyArray(const std::vector<T>& values, memory::Allocator& allocator)
{
    if (values.empty())
        return nullptr;
    T* copy = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T) < 4 ? 4 : alignof(T)));
    std::memcpy(static_cast<void*>(copy), values.data(), values.size() * sizeof(T));
    return copy;
}

// The value type selects one of the five flag arrays. An unknown type leaves the pointer null, and
// then, as with an index past the array's count, nothing is written.
void SetMaskFlag(ValueMask& mask, uint32_t type, uint32_t index, bool value)
{
    uint32_t count = 0;
    uint8_t* flags = nullptr;
    switch (SlotOfValueType(type))
    {
    case kIntSlot:
        count = mask.m_IntCount;
        flags = mask.m_IntValues.Get();
        break;
    case kFloatSlot:
        count = mask.m_FloatCount;
        flags = mask.m_FloatValues.Get();
        break;
    case kPositionSlot:
        count = mask.m_PositionCount;
        flags = mask.m_PositionValues.Get();
        break;
    case kQuaternionSlot:
        count = mask.m_QuaternionCount;
        flags = mask.m_QuaternionValues.Get();
        break;
    case kScaleSlot:
        count = mask.m_ScaleCount;
        flags = mask.m_ScaleValues.Get();
        break;
    default:
        break;
    }
    if (flags != nullptr && index < count)
        flags[index] = value ? 1 : 0;
}

// Takes the largest leaf count of any single blend tree in the layers' state machines, not a sum
// over them, and doubles it: a largest tree of 5 leaves gives 10. If no tree reports a leaf the
// result is 2.
uint32_t MaxClipSlots(const ControllerConstant& constant)
{
    uint32_t most = 0;
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const uint32_t m = constant.m_LayerArray[l]->m_StateMachineIndex;
        // A layer may have no state machine of its own; it adds nothing here.
        if (m == kNoIndex || m >= constant.m_StateMachineCount)
            continue;
        const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
                most = std::max(most, MaxActiveLeaves(*state.m_BlendTreeConstantArray[t]));
        }
    }
    return most == 0 ? 2 : most * 2;
}
} // namespace

bool BindingKeyLess(const GenericBindingKey& a, const GenericBindingKey& b)
{
    // Transforms count as -1 and so sort before the other classes.
    const int32_t ca = IsTransform(a) ? -1 : int32_t(a.classID);
    const int32_t cb = IsTransform(b) ? -1 : int32_t(b.classID);
    if (ca != cb)
        return ca < cb;
    // Among transforms only attribute and path matter, so keys that differ in script or custom
    // type are one binding to the map. With the attribute first, positions come before rotations
    // and rotations before scales.
    if (ca == -1)
        return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script != b.script)
        return a.script < b.script;
    return a.attribute < b.attribute;
}

namespace
{
// The entries point at the binding lists inside the clips, so those lists must not change while
// the tables are built.
typedef std::vector<const std::vector<ClipGenericBinding>*> ClipBindingLists;
typedef std::map<GenericBindingKey, MergeEntry, KeyLess> MergedBindings;

// The bindings in the order of their values: floats, references, then transforms, and the
// transforms' values where no clip animates them.
struct BindingSlots
{
    int32_t counts[kBindingTableCount] = {};
    std::vector<GenericBindingKey> floatBindings;
    std::vector<GenericBindingKey> referenceBindings;
    std::vector<TransformBinding> transformBindings;
    // Packed without gaps, 4 floats for a rotation and 3 for a position or scale, in the order of
    // transformBindings from index animatedTransforms on.
    std::vector<float> defaults;
    uint32_t animatedTransforms = 0;
};

// The set with its per-layer, per-parameter and per-clip arrays, empty.
AnimationSet* NewAnimationSet(const ControllerConstant& constant, uint32_t clipCount,
                              memory::Allocator& allocator)
{
    AnimationSet* set = new (allocator.Allocate(sizeof(AnimationSet), 4)) AnimationSet();
    set->m_LayerCount = constant.m_LayerCount;
    set->m_ClipCount = clipCount;
    set->m_MaxClipSlots = MaxClipSlots(constant);
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    set->m_ParameterCount = parameters != nullptr ? parameters->m_Count : 0;
    if (set->m_ParameterCount != 0)
    {
        set->m_ParameterCurveMap =
            static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * set->m_ParameterCount, 4));
        // -1 means that no clip curve drives the parameter; MapParametersAndGravity overwrites the
        // ones that are driven.
        std::fill(set->m_ParameterCurveMap, set->m_ParameterCurveMap + set->m_ParameterCount, -1);
    }
    if (set->m_LayerCount != 0)
    {
        set->m_LayerMasks =
            static_cast<ValueMask**>(allocator.Allocate(sizeof(ValueMask*) * set->m_LayerCount, 8));
        std::fill(set->m_LayerMasks, set->m_LayerMasks + set->m_LayerCount, nullptr);
    }
    if (clipCount != 0)
    {
        set->m_Clips =
            static_cast<AnimationSetClip*>(allocator.Allocate(sizeof(AnimationSetClip) * clipCount, 8));
        // The allocator hands out plain memory, so each entry is constructed before BindClips
        // writes into it.
        for (uint32_t j = 0; j < clipCount; ++j)
            new (&set->m_Clips[j]) AnimationSetClip();
    }
    return set;
}

// Clips with compiled data, with their bindings; null for the others.
ClipBindingLists BindClips(AnimationSet& set, const std::vector<PPtr<AnimationClip>>& clips)
{
    ClipBindingLists bindingsOf(clips.size(), nullptr);
    for (uint32_t j = 0; j < uint32_t(clips.size()); ++j)
    {
        AnimationSetClip& entry = set.m_Clips[j];
        entry.m_Index = int32_t(j);
        // An id that resolves to nothing, or to an object that is not a clip, gives null here. The
        // entry then keeps its index but has no data, and later steps pass over it.
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(clips[j].GetInstanceID()));
        const ClipMuscleConstant* data = clip != nullptr ? clip->GetMuscleClip() : nullptr;
        entry.m_Clip = data;
        if (data == nullptr)
            continue;
        AnimationClipBindingConstant& binding = clip->GetBindingConstant();
        bindingsOf[j] = &binding.genericBindings;
        // Borrowed from the clip, not copied, and so not released with the set. The clip and its
        // mapping have to outlive the set.
        entry.m_ReferenceData = binding.pptrCurveMapping.empty() ? nullptr : binding.pptrCurveMapping.data();
        entry.m_ReferenceCount = uint32_t(binding.pptrCurveMapping.size());
    }
    return bindingsOf;
}

// A binding is animated in any clip that samples it, constant only when every clip holds it in
// its constant part with the same values.
MergedBindings MergeBindings(const AnimationSet& set, const ClipBindingLists& bindingsOf)
{
    MergedBindings merged;
    for (uint32_t j = 0; j < uint32_t(bindingsOf.size()); ++j)
    {
        if (bindingsOf[j] == nullptr)
            continue;
        const muscle::Clip& clip = set.m_Clips[j].m_Clip->m_Clip.data;
        // A clip numbers its curves with the streamed ones first, then the dense ones, then the
        // constants. Curves below this sum are sampled; the rest index the constant data.
        const uint32_t animated = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
        const std::vector<float>& constants = clip.m_ConstantClip.data;
        // Number of the current binding's first curve, which is the sum of the curve counts of the
        // bindings before it.
        uint32_t n = 0;
        for (const ClipGenericBinding& binding : *bindingsOf[j])
        {
            const GenericBindingKey key = KeyOf(binding);
            MergeEntry& entry = merged[key];
            const int32_t curves = CurvesOf(key);
            // Bindings that are not transforms count as animated even when their curve is
            // constant, so only transforms ever reach state 2 and have default values.
            if (!IsTransform(key) || n < animated)
                entry.state = 3;
            else
            {
                float values[4] = {};
                for (int32_t c = 0; c < curves && c < 4; ++c)
                {
                    // With 5 streamed and 2 dense curves, a position that starts at curve 10 reads
                    // constants 3, 4 and 5. A constant missing from the data reads as 0.
                    const uint32_t at = n - animated + uint32_t(c);
                    values[c] = at < constants.size() ? constants[at] : 0.0F;
                }
                if (entry.state == 0)
                {
                    entry.state = 2;
                    std::memcpy(entry.constants, values, sizeof(values));
                }
                else if (entry.state == 2 &&
                         std::memcmp(entry.constants, values, sizeof(float) * size_t(curves)) != 0)
                    entry.state = 3;
            }
            n += uint32_t(curves);
        }
    }
    return merged;
}

// Gives each merged binding its kind, curve count and index in its table, the animated ones first.
BindingSlots AssignSlots(MergedBindings& merged)
{
    // Pointers into the map stay valid because nothing is inserted or erased while the slots are
    // assigned.
    std::vector<std::pair<const GenericBindingKey*, MergeEntry*>> ordered;
    // Two passes in key order, animated first. Of three positions A, B and C with only B constant,
    // A gets index 0, C index 1 and B index 2.
    for (int state : {3, 2})
        for (auto& item : merged)
            if (item.second.state == state)
                ordered.emplace_back(&item.first, &item.second);

    BindingSlots slots;
    for (auto& item : ordered)
    {
        const GenericBindingKey& key = *item.first;
        MergeEntry& entry = *item.second;
        if (IsTransform(key) && key.attribute >= 1 && key.attribute <= 3)
        {
            entry.kind = key.attribute == 1 ? kPositionKind : key.attribute == 2 ? kRotationKind : kScaleKind;
            entry.curveCount = key.attribute == 2 ? 4 : 3;
        }
        else if (IsTransform(key))
        {
            // Neither position, rotation nor scale: no value, one curve.
            entry.kind = kNoKind;
            // The index stays -1, but the curve count is still needed so that FillClipTables can
            // step over the curve.
            entry.curveCount = 1;
            continue;
        }
        else if (key.isPPtrCurve != 0)
        {
            entry.kind = kReferenceKind;
            entry.curveCount = 1;
        }
        else if (key.classID == kAnimatorClass && key.customType == 8)
        {
            entry.kind = kNoKind;
            entry.curveCount = 1;
            continue;
        }
        else
        {
            entry.kind = kFloatKind;
            entry.curveCount = 1;
        }
        const int table = TableOfKind(entry.kind);
        if (table < 0)
            continue;
        // Positions, rotations and scales are numbered separately although they share one
        // transform list: two positions followed by a rotation get 0, 1 and 0.
        entry.index = slots.counts[table]++;
        if (entry.kind == kFloatKind)
            slots.floatBindings.push_back(key);
        else if (entry.kind == kReferenceKind)
            slots.referenceBindings.push_back(key);
        else
        {
            slots.transformBindings.push_back(TransformBinding{key.path, key.attribute});
            // Animated transforms are all appended before the constant ones, so this count also
            // marks where the constant part of the list begins.
            if (entry.state == 3)
                ++slots.animatedTransforms;
            else
                slots.defaults.insert(slots.defaults.end(), entry.constants,
                                      entry.constants + entry.curveCount);
        }
    }
    return slots;
}

// Per clip: which of its curves feeds each value.
void FillClipTables(AnimationSet& set, const ClipBindingLists& bindingsOf, MergedBindings& merged,
                    const BindingSlots& slots, memory::Allocator& allocator)
{
    for (uint32_t j = 0; j < set.m_ClipCount; ++j)
    {
        AnimationSetClip& clip = set.m_Clips[j];
        if (clip.m_Clip == nullptr)
            continue;
        for (int t = 0; t < kBindingTableCount; ++t)
        {
            if (slots.counts[t] == 0)
                continue;
            // The table has an entry for every value of this kind in the whole set; -1 stays where
            // this clip has no curve for it.
            clip.m_Tables[t] =
                static_cast<int16_t*>(allocator.Allocate(sizeof(int16_t) * size_t(slots.counts[t]), 2));
            std::fill(clip.m_Tables[t], clip.m_Tables[t] + slots.counts[t], int16_t(-1));
        }
        // Runs over the clip's curves as MergeBindings did. A clip that binds a position, a
        // rotation and a float stores the offsets 0, 3 and 7.
        int32_t s = 0;
        int32_t last = 0;
        if (bindingsOf[j] != nullptr)
            for (const ClipGenericBinding& binding : *bindingsOf[j])
            {
                // Each of these bindings was merged before, so the lookup finds its entry and
                // inserts nothing.
                const MergeEntry& entry = merged[KeyOf(binding)];
                const int table = TableOfKind(entry.kind);
                if (table >= 0 && entry.index >= 0)
                    clip.m_Tables[table][entry.index] = int16_t(s);
                s += entry.curveCount;
                // Ends the counted range after the last binding that is animated in the set, even
                // if this clip holds it constant. A rotation ending at 7 and followed by a
                // position in state 2 leaves 7, not 10.
                if (entry.state == 3)
                    last = s;
            }
        // Curves named by the clip's index array have to be inside the range too: index 9 raises
        // it to at least 10, while -1 changes nothing.
        for (int index : clip.m_Clip->m_IndexArray.data)
            last = std::max(last, index + 1);
        clip.m_CurveCount = last;
    }
}

// The dynamic values: floats, references, then transforms; their count.
uint32_t FillDynamicValues(AnimationSet& set, const BindingSlots& slots, memory::Allocator& allocator)
{
    const uint32_t valueCount = uint32_t(slots.floatBindings.size() + slots.referenceBindings.size() +
                                         slots.transformBindings.size());
    // All entries start as floats; the loops below set the id, type and index of each one.
    set.m_DynamicValues = NewUniformValueConstant(kFloatType, valueCount, allocator);
    ValueConstant* values = set.m_DynamicValues->m_ValueArray.Get();
    uint32_t v = 0;
    for (size_t i = 0; i < slots.floatBindings.size(); ++i, ++v)
    {
        values[v].m_ID = slots.floatBindings[i].attribute;
        values[v].m_Type = kFloatType;
        values[v].m_Index = uint32_t(i);
    }
    for (size_t i = 0; i < slots.referenceBindings.size(); ++i, ++v)
    {
        values[v].m_ID = slots.referenceBindings[i].attribute;
        values[v].m_Type = kIntType;
        values[v].m_Index = uint32_t(i);
    }
    // Counts per attribute in list order, which repeats the numbering of AssignSlots, so m_Index
    // matches the position in the clip tables. AssignSlots lets only attributes 1 to 3 into the
    // list, which keeps the subscript in range.
    uint32_t perKind[3] = {};
    for (const TransformBinding& transform : slots.transformBindings)
    {
        values[v].m_ID = transform.path;
        values[v].m_Type = transform.attribute == 1   ? kPositionType
                           : transform.attribute == 2 ? kQuaternionType
                                                      : kScaleType;
        values[v].m_Index = perKind[transform.attribute - 1]++;
        ++v;
    }
    return valueCount;
}

// Layer masks: a layer with a skeleton mask writes the floats and the masked transforms.
void FillLayerMasks(AnimationSet& set, const ControllerConstant& constant, uint32_t valueCount,
                    memory::Allocator& allocator)
{
    const ValueConstant* values = set.m_DynamicValues->m_ValueArray.Get();
    for (uint32_t l = 0; l < set.m_LayerCount; ++l)
    {
        // The mask is laid out from the dynamic values, so these must be complete before this
        // step.
        ValueMask* mask = NewValueMask(*set.m_DynamicValues, allocator);
        set.m_LayerMasks[l] = mask;
        const SkeletonMask* skeleton = constant.m_LayerArray[l]->m_SkeletonMask.Get();
        const uint32_t m = skeleton != nullptr ? skeleton->m_Count : 0;
        for (uint32_t i = 0; i < valueCount; ++i)
        {
            // A missing or empty skeleton mask lets everything through.
            bool allowed = m == 0 || values[i].m_Type == kFloatType;
            // A transform's value id is its path, which is what the mask elements are matched
            // against. An element with weight 0 does not allow its path.
            for (uint32_t e = 0; !allowed && e < m; ++e)
                allowed =
                    skeleton->m_Data[e].m_PathHash == values[i].m_ID && skeleton->m_Data[e].m_Weight > 0.0F;
            SetMaskFlag(*mask, values[i].m_Type, values[i].m_Index, allowed);
        }
    }
}

// Parameters animated by clips, and the gravity weight.
void MapParametersAndGravity(AnimationSet& set, const ValueArrayConstant* parameters,
                             const BindingSlots& slots)
{
    for (size_t j = 0; j < slots.floatBindings.size(); ++j)
    {
        // Only floats bound to the Animator class can drive a parameter; their attribute is looked
        // up among the parameter ids. If two of them name the same parameter, the later one is
        // kept.
        if (slots.floatBindings[j].classID != kAnimatorClass)
            continue;
        const int p = IndexOfValueId(parameters, slots.floatBindings[j].attribute);
        if (p >= 0)
            set.m_ParameterCurveMap[p] = int32_t(j);
    }
    const int gravity = IndexOfValueId(set.m_DynamicValues, PlugId(kPlugGravityWeight));
    // The lookup gives a position in the whole value list, while the set stores the index among
    // values of the same type, so it is translated through m_Index; -1 when there is no such
    // value.
    set.m_GravityWeightIndex =
        gravity >= 0 ? int32_t(set.m_DynamicValues->m_ValueArray.Get()[gravity].m_Index) : -1;
}
} // namespace

// Returns null without a controller. Otherwise the caller owns the result and hands it to
// FreeControllerClipBindings with the same allocator.
ControllerClipBindings* BuildControllerClipBindings(const ControllerConstant* constant,
                                                    const std::vector<PPtr<AnimationClip>>& clips,
                                                    memory::Allocator& allocator)
{
    if (constant == nullptr)
        return nullptr;
    AnimationSet* set = NewAnimationSet(*constant, uint32_t(clips.size()), allocator);
    const ClipBindingLists bindingsOf = BindClips(*set, clips);
    MergedBindings merged = MergeBindings(*set, bindingsOf);
    const BindingSlots slots = AssignSlots(merged);
    // Has to follow AssignSlots, which fills in the index and curve count that the tables are made
    // from.
    FillClipTables(*set, bindingsOf, merged, slots, allocator);
    const uint32_t valueCount = FillDynamicValues(*set, slots, allocator);
    FillLayerMasks(*set, *constant, valueCount, allocator);
    MapParametersAndGravity(*set, constant->m_Values.Get(), slots);

    ControllerClipBindings* result =
        new (allocator.Allocate(sizeof(ControllerClipBindings), 8)) ControllerClipBindings();
    result->m_FloatBindingCount = uint32_t(slots.floatBindings.size());
    // The slot lists are local to this call, so the result gets copies of its own.
    result->m_FloatBindings = CopyArray(slots.floatBindings, allocator);
    result->m_ReferenceBindingCount = uint32_t(slots.referenceBindings.size());
    result->m_ReferenceBindings = CopyArray(slots.referenceBindings, allocator);
    result->m_AnimatedTransformCount = slots.animatedTransforms;
    result->m_TransformBindingCount = uint32_t(slots.transformBindings.size());
    result->m_TransformBindings = CopyArray(slots.transformBindings, allocator);
    result->m_DefaultValueCount = uint32_t(slots.defaults.size());
    result->m_DefaultValues = CopyArray(slots.defaults, allocator);
    result->m_AnimationSet = set;
    return result;
}

// Takes the allocator the bindings were built with. Clip data and reference mappings are left
// alone, because the set only points at them.
void FreeControllerClipBindings(ControllerClipBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    allocator.Deallocate(bindings->m_FloatBindings);
    allocator.Deallocate(bindings->m_ReferenceBindings);
    allocator.Deallocate(bindings->m_TransformBindings);
    allocator.Deallocate(bindings->m_DefaultValues);
    if (AnimationSet* set = bindings->m_AnimationSet)
    {
        // Masks and clip tables go first, since the arrays released after them hold the only
        // pointers to them.
        for (uint32_t l = 0; l < set->m_LayerCount; ++l)
            FreeValueMask(set->m_LayerMasks[l], allocator);
        for (uint32_t j = 0; j < set->m_ClipCount; ++j)
            for (int16_t* table : set->m_Clips[j].m_Tables)
                allocator.Deallocate(table);
        allocator.Deallocate(set->m_Clips);
        allocator.Deallocate(set->m_ParameterCurveMap);
        allocator.Deallocate(set->m_LayerMasks);
        FreeValueConstant(set->m_DynamicValues, allocator);
        allocator.Deallocate(set);
    }
    allocator.Deallocate(bindings);
}
} // namespace tarvel
