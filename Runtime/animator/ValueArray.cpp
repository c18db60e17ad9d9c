/*
 * Stores and blends typed animation values held as one array per slot. A ValueArrayConstant lists
 * entries, each with a type and an index into that slot's array; a ValueArray holds the numbers,
 * and a ValueMask holds flag bytes, one per element. The constant is made first, and NewValueArray
 * and NewValueMask size their storage from it. Mapped copies go by entry, while masked copies and
 * blends go by element index and write flagged elements only. Headers and arrays are separate
 * blocks from the caller's allocator, which the matching Free function needs again.
 */
#include "Runtime/animator/ValueArray.h"

#include <algorithm>
#include <cstring>

namespace tarvel
{
using math::float4;
namespace simd = math::simd;

namespace
{
// Null stands for both an empty array and a failed allocation; callers treat the two alike and
// leave the count at zero. The memory is raw, so the caller has to fill or construct the elements.
template <class T> T* AllocateArray(memory::Allocator& allocator, uint32_t count, size_t alignment)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(size_t(count) * sizeof(T), alignment));
}

// Alignment 4 is enough for the header because OffsetPtr keeps its offset as bytes. The header
// must then stay where it is: its pointers are relative to their own address, and the arrays do
// not move with it.
ValueArrayConstant* NewConstantHeader(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueArrayConstant), 4);
    return memory == nullptr ? nullptr : new (memory) ValueArrayConstant();
}

// Entries counted per slot; bools and triggers share one counter.
void CountSlots(const ValueArrayConstant& constant, uint32_t (&counts)[kValueSlotCount])
{
    std::fill(counts, counts + kValueSlotCount, 0u);
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant.m_Count; ++i)
    {
        const ValueSlot slot = SlotOfValueType(entries[i].m_Type);
        // Entries of an unknown type have no storage, and kNoSlot must not be used as an index
        // into counts.
        if (slot != kNoSlot)
            ++counts[slot];
    }
}

// Points at the count and the pointer inside the owner, so a caller can read them or, as
// NewValueMask does, set them.
template <class T> struct SlotRef
{
    uint32_t* count;
    OffsetPtr<T>* values;
};

// Lets the mask functions loop over slot numbers instead of repeating their code per field. Any
// number without its own case ends up at the bools, so callers pass real slots only.
SlotRef<uint8_t> MaskSlot(ValueMask& mask, int slot)
{
    switch (slot)
    {
    case kIntSlot:
        return {&mask.m_IntCount, &mask.m_IntValues};
    case kFloatSlot:
        return {&mask.m_FloatCount, &mask.m_FloatValues};
    case kPositionSlot:
        return {&mask.m_PositionCount, &mask.m_PositionValues};
    case kQuaternionSlot:
        return {&mask.m_QuaternionCount, &mask.m_QuaternionValues};
    case kScaleSlot:
        return {&mask.m_ScaleCount, &mask.m_ScaleValues};
    default:
        return {&mask.m_BoolCount, &mask.m_BoolValues};
    }
}

const uint8_t* Flags(const ValueMask& mask, int slot, uint32_t& count)
{
    // The const_cast only lets MaskSlot serve both uses; nothing is written through the reference
    // here.
    SlotRef<uint8_t> ref = MaskSlot(const_cast<ValueMask&>(mask), slot);
    count = *ref.count;
    return ref.values->Get();
}

// Copies one value between two arrays of the same slot; an index outside either slot is skipped.
void CopyValue(ValueSlot slot, const ValueArray& source, uint32_t sourceIndex, ValueArray& destination,
               uint32_t destinationIndex)
{
    // GetCount gives 0 for a slot without storage, so this one test also keeps the switch from
    // indexing a null array.
    if (sourceIndex >= source.GetCount(slot) || destinationIndex >= destination.GetCount(slot))
        return;
    switch (slot)
    {
    case kBoolSlot:
        destination.m_BoolValues[destinationIndex] = source.m_BoolValues[sourceIndex];
        break;
    case kIntSlot:
        destination.m_IntValues[destinationIndex] = source.m_IntValues[sourceIndex];
        break;
    case kFloatSlot:
        destination.m_FloatValues[destinationIndex] = source.m_FloatValues[sourceIndex];
        break;
    case kPositionSlot:
        destination.m_PositionValues[destinationIndex] = source.m_PositionValues[sourceIndex];
        break;
    case kQuaternionSlot:
        destination.m_QuaternionValues[destinationIndex] = source.m_QuaternionValues[sourceIndex];
        break;
    case kScaleSlot:
        destination.m_ScaleValues[destinationIndex] = source.m_ScaleValues[sourceIndex];
        break;
    default:
        break;
    }
}

void CopyEntry(const ValueConstant& from, const ValueArray& sourceValues, const ValueConstant& to,
               ValueArray& destinationValues)
{
    // Types must be equal, not just the slots: a trigger is not copied to a bool, although both
    // live in the bool array.
    if (from.m_Type != to.m_Type)
        return;
    const ValueSlot slot = SlotOfValueType(from.m_Type);
    if (slot != kNoSlot)
        CopyValue(slot, sourceValues, from.m_Index, destinationValues, to.m_Index);
}

// Gives the number of elements that have both a value and a flag, and hands back the flags. With 5
// values and 3 flags it is 3; without flags it is 0, so the callers' loops never touch the null
// pointer.
uint32_t MaskedCount(uint32_t valueCount, const ValueMask& mask, int slot, const uint8_t*& flags)
{
    uint32_t flagCount = 0;
    flags = Flags(mask, slot, flagCount);
    return flags == nullptr ? 0 : std::min(valueCount, flagCount);
}

float4 Splat(float v)
{
    return math::splat4(v);
}
} // namespace

// The one place that ties entry types to storage. CountSlots, the copies and ValueIndicesFit all
// go through it, so a type added here also needs a case in GetCount and CopyValue.
ValueSlot SlotOfValueType(uint32_t type)
{
    switch (type)
    {
    case kFloatType:
        return kFloatSlot;
    case kIntType:
        return kIntSlot;
    case kBoolType:
    case kTriggerType:
        return kBoolSlot;
    case kPositionType:
        return kPositionSlot;
    case kQuaternionType:
        return kQuaternionSlot;
    case kScaleType:
        return kScaleSlot;
    default:
        return kNoSlot;
    }
}

// A null pointer outranks the stored count, so a slot whose storage is absent reads as empty
// whatever its count field says.
uint32_t ValueArray::GetCount(ValueSlot slot) const
{
    switch (slot)
    {
    case kBoolSlot:
        return m_BoolValues.IsNull() ? 0 : m_BoolCount;
    case kIntSlot:
        return m_IntValues.IsNull() ? 0 : m_IntCount;
    case kFloatSlot:
        return m_FloatValues.IsNull() ? 0 : m_FloatCount;
    case kPositionSlot:
        return m_PositionValues.IsNull() ? 0 : m_PositionCount;
    case kQuaternionSlot:
        return m_QuaternionValues.IsNull() ? 0 : m_QuaternionCount;
    case kScaleSlot:
        return m_ScaleValues.IsNull() ? 0 : m_ScaleCount;
    default:
        return 0;
    }
}

// Entry i refers to element i, which is right because all entries share one slot. The old entry
// pointer is overwritten without being freed, so the constant passed in should not own entries
// yet.
void FillUniformValueConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count,
                              memory::Allocator& allocator)
{
    ValueConstant* entries = AllocateArray<ValueConstant>(allocator, count, 4);
    // After a failed allocation the constant is left empty, with a count that agrees with its null
    // pointer.
    if (entries == nullptr)
        count = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&entries[i]) ValueConstant();
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant.m_Count = count;
    constant.m_ValueArray.Set(entries);
}

// Null means the header could not be allocated; a constant with a count of 0 can also mean that
// only the entries failed.
ValueArrayConstant* NewUniformValueConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewConstantHeader(allocator);
    if (constant != nullptr)
        FillUniformValueConstant(*constant, type, count, allocator);
    return constant;
}

// Numbers the entries separately within each slot, in the order of the types. Float, int, float,
// bool, trigger get the indices 0, 0, 1, 0, 1, as bool and trigger share a counter.
ValueArrayConstant* BuildValueConstantFromTypes(const uint32_t* types, uint32_t count,
                                                memory::Allocator& allocator)
{
    ValueArrayConstant* constant = NewConstantHeader(allocator);
    if (constant == nullptr)
        return nullptr;
    ValueConstant* entries = AllocateArray<ValueConstant>(allocator, count, 4);
    if (entries == nullptr)
        return constant;
    uint32_t counters[kValueSlotCount] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        new (&entries[i]) ValueConstant();
        entries[i].m_Type = types[i];
        const ValueSlot slot = SlotOfValueType(types[i]);
        // The counter has to follow the same slot rule as CountSlots; then each index lies below
        // the size NewValueArray gives that slot.
        if (slot != kNoSlot)
            entries[i].m_Index = counters[slot]++;
    }
    constant->m_Count = count;
    constant->m_ValueArray.Set(entries);
    return constant;
}

// Copies the first `count` entries at most, and fewer when the source is shorter. A source without
// entries gives an empty clone, not null.
ValueArrayConstant* CloneValueConstant(const ValueArrayConstant& constant, uint32_t count,
                                       memory::Allocator& allocator)
{
    ValueArrayConstant* clone = NewConstantHeader(allocator);
    if (clone == nullptr)
        return nullptr;
    const ValueConstant* source = constant.m_ValueArray.Get();
    count = source == nullptr ? 0 : std::min(count, constant.m_Count);
    ValueConstant* entries = AllocateArray<ValueConstant>(allocator, count, 4);
    if (entries == nullptr)
        return clone;
    // Types, indices and ids are copied unchanged, so a shortened clone still refers to the same
    // elements of a value array.
    std::memcpy(static_cast<void*>(entries), source, size_t(count) * sizeof(ValueConstant));
    clone->m_Count = count;
    clone->m_ValueArray.Set(entries);
    return clone;
}

void FreeValueConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The entries go first, because the pointer to them lies in the header and cannot be read once
    // that is released.
    if (ValueConstant* entries = constant->m_ValueArray.Get())
        allocator.Deallocate(entries);
    allocator.Deallocate(constant);
}

// A linear scan in entry order, so the first of several entries with the same id wins. The result
// is an entry position, not an index into a slot's array.
int IndexOfValueId(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; entries != nullptr && i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return int(i);
    return -1;
}

// Checks that each entry with a slot points inside the storage of `values`. It also shows up a
// NewValueArray whose storage failed in part: that slot counts 0 elements, so even index 0 does
// not fit.
bool ValueIndicesFit(const ValueArrayConstant& constant, const ValueArray& values)
{
    const ValueConstant* entries = constant.m_ValueArray.Get();
    // Without an entry table only a count of 0 is consistent.
    if (entries == nullptr)
        return constant.m_Count == 0;
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const ValueSlot slot = SlotOfValueType(entries[i].m_Type);
        if (slot != kNoSlot && entries[i].m_Index >= values.GetCount(slot))
            return false;
    }
    return true;
}

// Only a failed header gives null. If one slot's storage fails, the array is still returned and
// that slot reads as empty, so a caller that needs all values should check with ValueIndicesFit.
ValueArray* NewValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueArray), 4);
    if (memory == nullptr)
        return nullptr;
    ValueArray* values = new (memory) ValueArray();
    uint32_t counts[kValueSlotCount];
    CountSlots(constant, counts);

    // The count is set only together with the pointer, so an empty or failed slot keeps its null
    // pointer and GetCount reports 0.
    if (bool* bools = AllocateArray<bool>(allocator, counts[kBoolSlot], 1))
    {
        std::fill(bools, bools + counts[kBoolSlot], false);
        values->m_BoolCount = counts[kBoolSlot];
        values->m_BoolValues.Set(bools);
    }
    if (int32_t* ints = AllocateArray<int32_t>(allocator, counts[kIntSlot], 4))
    {
        std::fill(ints, ints + counts[kIntSlot], 0);
        values->m_IntCount = counts[kIntSlot];
        values->m_IntValues.Set(ints);
    }
    if (float* floats = AllocateArray<float>(allocator, counts[kFloatSlot], 4))
    {
        std::fill(floats, floats + counts[kFloatSlot], 0.0F);
        values->m_FloatCount = counts[kFloatSlot];
        values->m_FloatValues.Set(floats);
    }
    // Pointers to members let one loop set up the three float4 arrays, which differ only in their
    // fields and starting value.
    struct VectorSlot
    {
        ValueSlot slot;
        uint32_t ValueArray::*count;
        OffsetPtr<float4> ValueArray::*storage;
        float4 value;
    };
    // The starting values form a neutral transform: no offset, the identity rotation (0, 0, 0, 1)
    // and a scale of 1. A zero quaternion would not be a rotation, and a zero scale would collapse
    // what it is applied to.
    const VectorSlot vectors[] = {
        {kPositionSlot, &ValueArray::m_PositionCount, &ValueArray::m_PositionValues, math::make4(0, 0, 0, 0)},
        {kQuaternionSlot, &ValueArray::m_QuaternionCount, &ValueArray::m_QuaternionValues,
         math::make4(0, 0, 0, 1)},
        {kScaleSlot, &ValueArray::m_ScaleCount, &ValueArray::m_ScaleValues, math::make4(1, 1, 1, 1)},
    };
    for (const VectorSlot& vector : vectors)
        if (float4* storage = AllocateArray<float4>(allocator, counts[vector.slot], 16))
        {
            std::fill(storage, storage + counts[vector.slot], vector.value);
            values->*vector.count = counts[vector.slot];
            (values->*vector.storage).Set(storage);
        }
    return values;
}

// Takes null and skips slots without storage, so it also cleans up an array that was only partly
// allocated.
void FreeValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    // All pointers are read out before anything is released, while the header is still valid.
    void* storages[] = {values->m_BoolValues.Get(),       values->m_IntValues.Get(),
                        values->m_FloatValues.Get(),      values->m_PositionValues.Get(),
                        values->m_QuaternionValues.Get(), values->m_ScaleValues.Get()};
    for (void* storage : storages)
        if (storage != nullptr)
            allocator.Deallocate(storage);
    allocator.Deallocate(values);
}

// Copies by element index within each slot, without looking at entries, so both arrays should have
// the same layout. With 5 source floats and 3 destination floats, the first 3 are copied.
void AssignValueArray(const ValueArray& source, ValueArray& destination)
{
    for (int slot = 0; slot < kValueSlotCount; ++slot)
    {
        const uint32_t count =
            std::min(source.GetCount(ValueSlot(slot)), destination.GetCount(ValueSlot(slot)));
        for (uint32_t i = 0; i < count; ++i)
            CopyValue(ValueSlot(slot), source, i, destination, i);
    }
}

// The map has one element per destination entry and names the source entry to read. With map {2,
// -1}, destination entry 0 takes source entry 2 and destination entry 1 keeps its value.
void GatherValues(const ValueArrayConstant& sourceConstant, const ValueArray& sourceValues,
                  const ValueArrayConstant& destinationConstant, ValueArray& destinationValues,
                  const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    if (from == nullptr || to == nullptr || map == nullptr)
        return;
    for (uint32_t i = 0; i < destinationConstant.m_Count; ++i)
    {
        const int32_t s = map[i];
        // The sign is tested first, because a negative number cast to uint32_t would turn into a
        // large index.
        if (s < 0 || uint32_t(s) >= sourceConstant.m_Count)
            continue;
        CopyEntry(from[s], sourceValues, to[i], destinationValues);
    }
}

// The reverse of GatherValues: the map has one element per source entry and names the destination
// entry to write. If two source entries name the same destination, the later one stays.
void ScatterValues(const ValueArrayConstant& sourceConstant, const ValueArray& sourceValues,
                   const ValueArrayConstant& destinationConstant, ValueArray& destinationValues,
                   const int32_t* map)
{
    const ValueConstant* from = sourceConstant.m_ValueArray.Get();
    const ValueConstant* to = destinationConstant.m_ValueArray.Get();
    if (from == nullptr || to == nullptr || map == nullptr)
        return;
    for (uint32_t i = 0; i < sourceConstant.m_Count; ++i)
    {
        const int32_t d = map[i];
        if (d < 0 || uint32_t(d) >= destinationConstant.m_Count)
            continue;
        CopyEntry(from[i], sourceValues, to[d], destinationValues);
    }
}

// The length comes from the destination and the mask; a shorter source needs no test here, since
// CopyValue skips indices beyond it.
void AssignMaskedValues(const ValueArray& source, ValueArray& destination, const ValueMask& mask)
{
    // The loop starts at kIntSlot, so a slot numbered below it is left alone, as in the other
    // loops over mask slots.
    for (int slot = kIntSlot; slot < kValueSlotCount; ++slot)
    {
        const uint8_t* flags = nullptr;
        const uint32_t count = MaskedCount(destination.GetCount(ValueSlot(slot)), mask, slot, flags);
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i] != 0)
                CopyValue(ValueSlot(slot), source, i, destination, i);
    }
}

// Flags start at 0, which selects nothing until a caller sets them. As with NewValueArray, a slot
// whose flags cannot be allocated keeps its null pointer, and MaskedCount then treats it as
// unselected.
ValueMask* NewValueMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueMask), 4);
    if (memory == nullptr)
        return nullptr;
    ValueMask* mask = new (memory) ValueMask();
    uint32_t counts[kValueSlotCount];
    CountSlots(constant, counts);
    for (int slot = kIntSlot; slot < kValueSlotCount; ++slot)
        if (uint8_t* flags = AllocateArray<uint8_t>(allocator, counts[slot], 1))
        {
            std::memset(flags, 0, counts[slot]);
            SlotRef<uint8_t> ref = MaskSlot(*mask, slot);
            *ref.count = counts[slot];
            ref.values->Set(flags);
        }
    return mask;
}

void FreeValueMask(ValueMask* mask, memory::Allocator& allocator)
{
    if (mask == nullptr)
        return;
    // Walks the same slots as NewValueMask, so each flag array allocated there is released here.
    for (int slot = kIntSlot; slot < kValueSlotCount; ++slot)
        if (uint8_t* flags = MaskSlot(*mask, slot).values->Get())
            allocator.Deallocate(flags);
    allocator.Deallocate(mask);
}

namespace
{
// The three vector arrays of a value array, by slot.
struct VectorStorage
{
    ValueSlot slot;
    OffsetPtr<float4> ValueArray::*storage;
};
const VectorStorage kVectorStorages[] = {{kPositionSlot, &ValueArray::m_PositionValues},
                                         {kQuaternionSlot, &ValueArray::m_QuaternionValues},
                                         {kScaleSlot, &ValueArray::m_ScaleValues}};

// Runs `op` on each flag of `mask`, paired with the flag of `other` at the same place, or with 0
// if no other mask is given. Flags with no partner in `other` keep their value.
template <class Op> void ForEachFlag(ValueMask& mask, const ValueMask* other, Op op)
{
    for (int slot = kIntSlot; slot < kValueSlotCount; ++slot)
    {
        SlotRef<uint8_t> ref = MaskSlot(mask, slot);
        uint8_t* flags = ref.values->Get();
        if (flags == nullptr)
            continue;
        uint32_t count = *ref.count;
        const uint8_t* others = nullptr;
        if (other != nullptr)
        {
            uint32_t otherCount = 0;
            others = Flags(*other, slot, otherCount);
            // A slot that `other` lacks sets the count to 0, so `op` is not run with made-up zeros
            // for it.
            count = others == nullptr ? 0 : std::min(count, otherCount);
        }
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = op(flags[i], others == nullptr ? uint8_t(0) : others[i]);
    }
}
} // namespace

void FillValueMask(ValueMask& mask, uint8_t value)
{
    ForEachFlag(mask, nullptr, [value](uint8_t, uint8_t) { return value; });
}

// Flags past the end of the other mask stay as they were; they are not cleared.
void AssignValueMask(ValueMask& mask, const ValueMask& other)
{
    ForEachFlag(mask, &other, [](uint8_t, uint8_t o) { return o; });
}

// A flag that is already set keeps its own value, and a zero flag takes the other one.
void UniteValueMask(ValueMask& mask, const ValueMask& other)
{
    ForEachFlag(mask, &other, [](uint8_t f, uint8_t o) { return f != 0 ? f : o; });
}

// A set flag takes the other mask's value and a zero flag stays zero, so both have to be set for
// the result to be set.
void IntersectValueMask(ValueMask& mask, const ValueMask& other)
{
    ForEachFlag(mask, &other, [](uint8_t f, uint8_t o) { return f != 0 ? o : uint8_t(0); });
}

// Only the lowest bit changes, which swaps 0 and 1; a second call restores the flags.
void FlipValueMask(ValueMask& mask)
{
    ForEachFlag(mask, nullptr, [](uint8_t f, uint8_t) { return uint8_t(f ^ 1); });
}

// Scales a rotation by shrinking its vector part and normalising. Weight 1 keeps a unit
// quaternion, and weight 0 leaves only w, which is no rotation. For (0, 0, 0.6, 0.8) and 0.5 the
// result is (0, 0, 0.3, 0.8) / 0.854, or about (0, 0, 0.351, 0.936).
math::float4 WeightedQuaternion(const math::float4& q, float w)
{
    return simd::normalize(math::make4(q.x * w, q.y * w, q.z * w, q.w));
}

// Blends `count` inputs by weight into the flagged elements. Inputs and defaults are indexed
// without a range test, so each must be at least as long as the output in the slots the mask
// selects. With no inputs, defaults are used at full weight, except for ints, which stay
// unchanged.
void WeightedSumValues(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                       const float* weights, uint32_t count, const ValueMask& mask)
{
    float sum = 0.0F;
    for (uint32_t k = 0; k < count; ++k)
        sum += weights[k];
    // Defaults only fill a shortfall: weights 0.5 and 0.25 leave 0.25 for them. A sum above 1 is
    // not scaled back, so weights 0.75 and 0.75 make a position 1.5 times as large when both
    // inputs agree.
    const bool useDefaults = defaults != nullptr && sum < 1.0F;
    const float rest = 1.0F - sum;

    // Positions, scales: a weighted sum of all four lanes.
    const struct
    {
        ValueSlot slot;
        OffsetPtr<float4> ValueArray::*storage;
    } vectors[] = {{kPositionSlot, &ValueArray::m_PositionValues}, {kScaleSlot, &ValueArray::m_ScaleValues}};
    for (const auto& vector : vectors)
    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(vector.slot), mask, vector.slot, flags);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            float4 v = math::splat4(0.0F);
            for (uint32_t k = 0; k < count; ++k)
                v = simd::madd(v, Splat(weights[k]), (inputs[k]->*vector.storage)[i]);
            if (useDefaults)
                v = simd::madd(v, Splat(rest), (defaults->*vector.storage)[i]);
            (output.*vector.storage)[i] = v;
        }
    }

    {
        // Quaternions: each input joins on the side of the running sum.
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(kQuaternionSlot), mask, kQuaternionSlot, flags);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            float4 acc = math::splat4(0.0F);
            // q and -q are the same rotation, and adding them with opposite signs would cancel
            // them out. The first input meets a zero sum, whose dot product is 0, so it is added
            // as it stands.
            auto join = [&acc](const float4& q, float w)
            {
                const float4 scaled = simd::mul(q, w);
                acc = simd::dot(acc, q) < 0.0F ? simd::sub(acc, scaled) : simd::add(acc, scaled);
            };
            for (uint32_t k = 0; k < count; ++k)
                join(inputs[k]->m_QuaternionValues[i], weights[k]);
            // Defaults join last, after the inputs have settled which side the sum is on.
            if (useDefaults)
                join(defaults->m_QuaternionValues[i], rest);
            // Normalising removes the length left by the weights, so unlike positions, rotations
            // do not grow when the weights exceed 1.
            output.m_QuaternionValues[i] = simd::normalize(acc);
        }
    }

    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(kFloatSlot), mask, kFloatSlot, flags);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            float v = 0.0F;
            for (uint32_t k = 0; k < count; ++k)
                v += weights[k] * inputs[k]->m_FloatValues[i];
            if (useDefaults)
                v += rest * defaults->m_FloatValues[i];
            output.m_FloatValues[i] = v;
        }
    }

    {
        // Ints are not blended: the heaviest input wins, the first among equals.
        const uint8_t* flags = nullptr;
        // With no inputs there is no inputs[0] to read, so the count is forced to 0.
        const uint32_t n = count == 0 ? 0 : MaskedCount(output.GetCount(kIntSlot), mask, kIntSlot, flags);
        uint32_t heaviest = 0;
        for (uint32_t k = 1; k < count; ++k)
            if (weights[k] > weights[heaviest])
                heaviest = k;
        for (uint32_t i = 0; i < n; ++i)
            if (flags[i] != 0)
                output.m_IntValues[i] = inputs[heaviest]->m_IntValues[i];
    }
}

// Applies one layer on top of the output. Layers are run in order with the same `output` and
// `unwritten`, since each one starts from what the last left behind. A set flag in `unwritten`
// means the element holds no layer result yet, so the default serves as the base; flags still set
// at the end mark elements no layer reached.
void LayerValues(const ValueArray& defaults, const ValueArray& layerValues, const ValueMask& layerMask,
                 float weight, int32_t blendingMode, ValueArray& output, ValueMask& unwritten)
{
    const bool additive = blendingMode == kLayerAdditive;
    const float4 w4 = Splat(weight);

    for (const VectorStorage& pass : kVectorStorages)
    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(pass.slot), layerMask, pass.slot, flags);
        uint32_t unwrittenCount = 0;
        uint8_t* fresh = MaskSlot(unwritten, pass.slot).values->Get();
        // A missing or short `unwritten` array counts as already written, so the output itself is
        // the base there.
        unwrittenCount = fresh == nullptr ? 0 : *MaskSlot(unwritten, pass.slot).count;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            const float4 L = (layerValues.*pass.storage)[i];
            const bool useDefault = i < unwrittenCount && fresh[i] != 0;
            // With default 2, layer value 6 and weight 0.25, an override gives 2 + (6 - 2) * 0.25
            // = 3 and an additive layer 2 + 6 * 0.25 = 3.5. The next layer then starts from that
            // result instead of 2.
            const float4 base = useDefault ? (defaults.*pass.storage)[i] : (output.*pass.storage)[i];
            float4 result;
            if (pass.slot == kQuaternionSlot)
            {
                // An additive rotation is applied on the right of the base, which matches the way
                // SubtractReferenceValues forms its difference.
                if (additive)
                    result = simd::qmul(base, WeightedQuaternion(L, weight));
                else if (weight < 1.0F)
                {
                    // The layer rotation is flipped to the base's side, so the blend takes the
                    // shorter way round.
                    const float4 near = math::SignBitSet(simd::dot(base, L)) ? simd::neg(L) : L;
                    result = simd::normalize(simd::madd(base, simd::sub(near, base), w4));
                }
                else
                    result = L;
            }
            else if (additive)
                result = simd::madd(base, L, w4);
            else if (weight < 1.0F)
                result = simd::madd(base, simd::sub(L, base), w4);
            else
                result = L;
            (output.*pass.storage)[i] = result;
            // Cleared only after the base has been read; the next layer now builds on this result.
            if (i < unwrittenCount)
                fresh[i] = 0;
        }
    }

    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(kFloatSlot), layerMask, kFloatSlot, flags);
        uint8_t* fresh = unwritten.m_FloatValues.Get();
        const uint32_t unwrittenCount = fresh == nullptr ? 0 : unwritten.m_FloatCount;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            const float L = layerValues.m_FloatValues[i];
            const bool useDefault = i < unwrittenCount && fresh[i] != 0;
            const float base = useDefault ? defaults.m_FloatValues[i] : output.m_FloatValues[i];
            float result;
            // The same three cases as for vectors. From weight 1 upwards an override takes the
            // layer value itself, so larger weights do not overshoot.
            if (additive)
                result = base + L * weight;
            else if (weight < 1.0F)
                result = base * (1.0F - weight) + L * weight;
            else
                result = L;
            output.m_FloatValues[i] = result;
            if (i < unwrittenCount)
                fresh[i] = 0;
        }
    }

    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(output.GetCount(kIntSlot), layerMask, kIntSlot, flags);
        uint8_t* fresh = unwritten.m_IntValues.Get();
        const uint32_t unwrittenCount = fresh == nullptr ? 0 : unwritten.m_IntCount;
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            const bool useDefault = i < unwrittenCount && fresh[i] != 0;
            // Ints cannot be mixed, so the layer wins only above one half, in additive mode too.
            // At 0.5 or less an unwritten element takes its default, and a written one keeps the
            // earlier layer's value.
            if (weight > 0.5F)
                output.m_IntValues[i] = layerValues.m_IntValues[i];
            else if (useDefault)
                output.m_IntValues[i] = defaults.m_IntValues[i];
            if (i < unwrittenCount)
                fresh[i] = 0;
        }
    }
}

// Turns values into differences from a reference pose, in the form the additive mode of
// LayerValues expects. A scale of 1.5 against a reference of 1 becomes 0.5. Ints are left alone,
// and the reference must cover the elements selected by the mask.
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueMask& mask)
{
    for (const VectorStorage& vector : kVectorStorages)
    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(values.GetCount(vector.slot), mask, vector.slot, flags);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            float4& v = (values.*vector.storage)[i];
            const float4& r = (reference.*vector.storage)[i];
            // With v' = conj(r) * v, the product r * v' gives v back for a unit r; swapping the
            // factors would break that.
            v = vector.slot == kQuaternionSlot ? simd::normalize(simd::qmul(simd::qconj(r), v))
                                               : simd::sub(v, r);
        }
    }
    const uint8_t* flags = nullptr;
    const uint32_t n = MaskedCount(values.GetCount(kFloatSlot), mask, kFloatSlot, flags);
    for (uint32_t i = 0; i < n; ++i)
        if (flags[i] != 0)
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

// Adds the change from `b` to `a`, scaled by the weight, to the target. For floats, target 10, a =
// 5, b = 3 and weight 0.5 give 10 + (5 - 3) * 0.5 = 11. Ints are not changed.
void AddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, float weight,
                           const ValueMask& mask)
{
    const float4 w4 = Splat(weight);
    for (const VectorStorage& vector : kVectorStorages)
    {
        const uint8_t* flags = nullptr;
        const uint32_t n = MaskedCount(target.GetCount(vector.slot), mask, vector.slot, flags);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            float4& t = (target.*vector.storage)[i];
            const float4& va = (a.*vector.storage)[i];
            const float4& vb = (b.*vector.storage)[i];
            // The rotation from `b` to `a` is conj(b) * a. It is weighted first and then applied
            // on the right of the target, like an additive layer.
            if (vector.slot == kQuaternionSlot)
                t = simd::normalize(
                    simd::qmul(t, WeightedQuaternion(simd::qmul(simd::qconj(vb), va), weight)));
            else
                AddScaledDifferenceVector4(t, t, va, vb, w4);
        }
    }
    const uint8_t* flags = nullptr;
    const uint32_t n = MaskedCount(target.GetCount(kFloatSlot), mask, kFloatSlot, flags);
    for (uint32_t i = 0; i < n; ++i)
        if (flags[i] != 0)
            target.m_FloatValues[i] += (a.m_FloatValues[i] - b.m_FloatValues[i]) * weight;
}

void ZeroVector4(float4& out)
{
    out = math::splat4(0.0F);
}

// The addend comes first: out = a + b * c in each lane, whereas std::fma takes it last.
void MultiplyAddVector4(float4& out, const float4& a, const float4& b, const float4& c)
{
    out = simd::madd(a, b, c);
}

void SubtractVector4(float4& out, const float4& a, const float4& b)
{
    out = simd::sub(a, b);
}

// AddWeightedDifference passes the same vector as `out` and `a`; the sum is worked out before it
// is assigned.
void AddScaledDifferenceVector4(float4& out, const float4& a, const float4& b, const float4& c,
                                const float4& d)
{
    out = simd::madd(a, simd::sub(b, c), d);
}

// Each lane has its own weight, and t is not clamped: a = 2, b = 6 and t = 0.25 give 3, while t =
// 1.5 goes on to 8.
void LerpVector4(float4& out, const float4& a, const float4& b, const float4& t)
{
    out = simd::madd(a, simd::sub(b, a), t);
}

// Fades a transform towards the identity. The translation uses each lane of w but the rotation
// only w.z, so w should hold the same weight in every lane.
void WeightXform(math::xform& out, const math::xform& x, const float4& w)
{
    out.t = simd::mul(x.t, w);
    out.q = simd::normalize(math::make4(x.q.x * w.z, x.q.y * w.z, x.q.z * w.z, x.q.w));
    // The scale of x is not weighted but replaced by 1, whatever the weight.
    out.s = math::splat4(1.0F);
}

// Blends from a at weight 0 to b at weight 1, lane by lane. Each field of `out` is written after
// the last read of that field, so `out` may be the same object as a or b.
void NlerpXform(math::xform& out, const math::xform& a, const math::xform& b, const float4& w)
{
    out.t = simd::madd(a.t, simd::sub(b.t, a.t), w);
    out.s = simd::madd(a.s, simd::sub(b.s, a.s), w);
    // Negates b's rotation when it lies on the far side of a's, so that the straight blend does
    // not pass close to zero before it is normalised.
    const float4 near = math::SignBitSet(simd::dot(a.q, b.q)) ? simd::neg(b.q) : b.q;
    out.q = simd::normalize(simd::madd(a.q, simd::sub(near, a.q), w));
}
} // namespace tarvel
