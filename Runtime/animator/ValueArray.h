#pragma once
// Value arrays: how every computed or read value other than the skeleton pose travels. The
// constant half lists one ValueConstant (id, type id, type, index) per value; the ValueArray holds
// the values in six typed slots; a ValueMask of the same shape selects what masked operations touch.
#include <cstddef>
#include <cstdint>

#include "Runtime/animator/BlobTransfer.h"
#include "Runtime/animator/OffsetPtr.h"
#include "Runtime/animator/math/Simd.h"

namespace tarvel
{
enum ValueType : uint32_t
{
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
    kPositionType = 6,
    kQuaternionType = 7,
    kScaleType = 8,
    kTriggerType = 9,
    kNoValueType = 10,
};

// The six slots of a value array in their order.
enum ValueSlot
{
    kBoolSlot,
    kIntSlot,
    kFloatSlot,
    kPositionSlot,
    kQuaternionSlot,
    kScaleSlot,
    kValueSlotCount,
    kNoSlot = -1,
};

// The slot a value type is stored in; kNoSlot for types without storage.
ValueSlot SlotOfValueType(uint32_t type);

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = kNoValueType;
    uint32_t m_Index = 0;

    static constexpr size_t kMinStreamBytes = 16;
    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_TypeID, "m_TypeID");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Index, "m_Index");
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static constexpr size_t kMinStreamBytes = 4;
    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_Count, m_ValueArray, "m_ValueArray");
    }
};

struct ValueArray
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<math::float4> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<math::float4> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<math::float4> m_ScaleValues;

    uint32_t GetCount(ValueSlot slot) const;

    static constexpr size_t kMinStreamBytes = 24;
    static const char* GetTypeString() { return "ValueArray"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        blob::TransferArray(transfer, m_BoolCount, m_BoolValues, "m_BoolValues", true);
        blob::TransferArray(transfer, m_IntCount, m_IntValues, "m_IntValues");
        blob::TransferArray(transfer, m_FloatCount, m_FloatValues, "m_FloatValues");
        blob::TransferArray(transfer, m_PositionCount, m_PositionValues, "m_PositionValues");
        blob::TransferArray(transfer, m_QuaternionCount, m_QuaternionValues, "m_QuaternionValues");
        blob::TransferArray(transfer, m_ScaleCount, m_ScaleValues, "m_ScaleValues");
    }
};

// One flag byte per value (nonzero = selected). The bool slot is always empty.
struct ValueMask
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<uint8_t> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<uint8_t> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<uint8_t> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<uint8_t> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<uint8_t> m_ScaleValues;
};

static_assert(sizeof(ValueConstant) == 16 && sizeof(ValueArrayConstant) == 12, "value constant layout");
static_assert(sizeof(ValueArray) == 72 && sizeof(ValueMask) == 72, "value array layout");
static_assert(offsetof(ValueArray, m_PositionCount) == 36 && offsetof(ValueArray, m_ScaleValues) == 64,
              "value array layout");

// Constants.
void FillUniformValueConstant(ValueArrayConstant& constant, uint32_t type, uint32_t count,
                              memory::Allocator& allocator);
ValueArrayConstant* NewUniformValueConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* BuildValueConstantFromTypes(const uint32_t* types, uint32_t count,
                                                memory::Allocator& allocator);
// The first `count` entries (at most the source's) copied byte for byte.
ValueArrayConstant* CloneValueConstant(const ValueArrayConstant& constant, uint32_t count,
                                       memory::Allocator& allocator);
void FreeValueConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// Position of the first entry with that id; -1 for none or a null constant.
int IndexOfValueId(const ValueArrayConstant* constant, uint32_t id);
// True when every entry of a stored type has its index inside `values`' slot of that type.
bool ValueIndicesFit(const ValueArrayConstant& constant, const ValueArray& values);

// Value arrays.
ValueArray* NewValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
void FreeValueArray(ValueArray* values, memory::Allocator& allocator);
void AssignValueArray(const ValueArray& source, ValueArray& destination);
// map: one entry per destination entry, a source entry position or -1.
void GatherValues(const ValueArrayConstant& sourceConstant, const ValueArray& sourceValues,
                  const ValueArrayConstant& destinationConstant, ValueArray& destinationValues,
                  const int32_t* map);
// map: one entry per source entry, a destination entry position or -1.
void ScatterValues(const ValueArrayConstant& sourceConstant, const ValueArray& sourceValues,
                   const ValueArrayConstant& destinationConstant, ValueArray& destinationValues,
                   const int32_t* map);
void AssignMaskedValues(const ValueArray& source, ValueArray& destination, const ValueMask& mask);

// Masks.
ValueMask* NewValueMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
void FreeValueMask(ValueMask* mask, memory::Allocator& allocator);
void FillValueMask(ValueMask& mask, uint8_t value);
void AssignValueMask(ValueMask& mask, const ValueMask& other);
void UniteValueMask(ValueMask& mask, const ValueMask& other);
void IntersectValueMask(ValueMask& mask, const ValueMask& other);
void FlipValueMask(ValueMask& mask);

// Blends; each writes masked values only.
void WeightedSumValues(const ValueArray* defaults, ValueArray& output, const ValueArray* const* inputs,
                       const float* weights, uint32_t count, const ValueMask& mask);
enum LayerBlendingMode
{
    kLayerOverride = 0,
    kLayerAdditive = 1,
};
void LayerValues(const ValueArray& defaults, const ValueArray& layerValues, const ValueMask& layerMask,
                 float weight, int32_t blendingMode, ValueArray& output, ValueMask& unwritten);
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueMask& mask);
void AddWeightedDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, float weight,
                           const ValueMask& mask);

// Vector and transform helpers, lane by lane.
void ZeroVector4(math::float4& out);
void MultiplyAddVector4(math::float4& out, const math::float4& a, const math::float4& b,
                        const math::float4& c);
void SubtractVector4(math::float4& out, const math::float4& a, const math::float4& b);
void AddScaledDifferenceVector4(math::float4& out, const math::float4& a, const math::float4& b,
                                const math::float4& c, const math::float4& d);
void LerpVector4(math::float4& out, const math::float4& a, const math::float4& b, const math::float4& t);
// The rotation is scaled by the third lane of w.
void WeightXform(math::xform& out, const math::xform& x, const math::float4& w);
void NlerpXform(math::xform& out, const math::xform& a, const math::xform& b, const math::float4& w);
// normalize(q.x·w, q.y·w, q.z·w, q.w): the rotation q scaled by w.
math::float4 WeightedQuaternion(const math::float4& q, float w);
} // namespace tarvel
