/*
 * Copies the run-memory tree into one block with a walk that runs in two modes. Without a base the
 * placer just advances its end offset, which yields the block size; with a base it copies the same
 * records to the same offsets and links each copy to its parent. The branches that decide what
 * gets placed look at the source and not at the copy, which is what keeps both modes in step.
 * RunMemoryLayoutsMatch compares the counts and null pointers that steer this walk.
 */
#include "Runtime/animator/runtime/RunMemoryBlob.h"

#include <cstring>

#include "Runtime/animator/runtime/ControllerRuntime.h"

namespace tarvel
{
namespace
{
// Counts only when `m_Base` is null.
class BlobPlacer
{
public:
    explicit BlobPlacer(uint8_t* base) : m_Base(base) {}
    uint32_t End() const { return m_End; }

    // A copy of `bytes` source bytes at the next aligned place; null when only counting.
    template <class T> T* Place(const T* source, uint32_t count, uint32_t alignment = alignof(T))
    {
        // Rounds up to a power-of-two alignment: an end of 13 with alignment 8 becomes (13 + 7) &
        // ~7 = 16. It is the offset that gets aligned, so the block itself must start on the
        // largest alignment used.
        m_End = (m_End + alignment - 1) & ~(alignment - 1);
        uint8_t* at = m_Base != nullptr ? m_Base + m_End : nullptr;
        m_End += uint32_t(sizeof(T)) * count;
        if (at == nullptr)
            return nullptr;
        // Pointer fields come over as raw bytes and do not yet refer to the copies, so each must
        // be linked again by the caller.
        std::memcpy(at, source, sizeof(T) * count);
        return reinterpret_cast<T*>(at);
    }

    // A null field means the counting mode, where there is no copy to write to.
    template <class T> void Link(OffsetPtr<T>* field, T* target)
    {
        if (field != nullptr)
            field->Set(target);
    }

    template <class E> void Storage(uint32_t count, const OffsetPtr<E>& source, OffsetPtr<E>* field)
    {
        // An empty or null array takes no space and its copied field is set to null, replacing the
        // bytes taken from the source. Place also has to run while counting, as it moves the end
        // offset.
        Link(field, count != 0 && !source.IsNull() ? Place(source.Get(), count) : static_cast<E*>(nullptr));
    }

    // Serves value arrays and masks alike, since both name their counts and arrays the same way.
    // The order of the six calls fixes the block layout.
    template <class V> void Values(const V& source, OffsetPtr<V>* field)
    {
        V* copy = Place(&source, 1);
        Link(field, copy);
        Storage(source.m_BoolCount, source.m_BoolValues, copy ? &copy->m_BoolValues : nullptr);
        Storage(source.m_IntCount, source.m_IntValues, copy ? &copy->m_IntValues : nullptr);
        Storage(source.m_FloatCount, source.m_FloatValues, copy ? &copy->m_FloatValues : nullptr);
        Storage(source.m_PositionCount, source.m_PositionValues, copy ? &copy->m_PositionValues : nullptr);
        Storage(source.m_QuaternionCount, source.m_QuaternionValues,
                copy ? &copy->m_QuaternionValues : nullptr);
        Storage(source.m_ScaleCount, source.m_ScaleValues, copy ? &copy->m_ScaleValues : nullptr);
    }

    template <class V> void OptionalValues(const OffsetPtr<V>& source, OffsetPtr<V>* field)
    {
        if (!source.IsNull())
            Values(*source, field);
        else
            Link(field, static_cast<V*>(nullptr));
    }

    // The alignment of 16 is asked for explicitly and does not depend on what R declares.
    template <class R> void Record(const OffsetPtr<R>& source, OffsetPtr<R>* field)
    {
        Link(field, !source.IsNull() ? Place(source.Get(), 1, 16) : static_cast<R*>(nullptr));
    }

    void Machine(const StateMachineRunMemory& source, OffsetPtr<StateMachineRunMemory>* field)
    {
        StateMachineRunMemory* copy = Place(&source, 1);
        Link(field, copy);
        Storage(source.m_MotionSetCount, source.m_MotionSetAutoWeightArray,
                copy ? &copy->m_MotionSetAutoWeightArray : nullptr);
    }

    void Controller(const ControllerRunMemory& source, OffsetPtr<ControllerRunMemory>* field)
    {
        ControllerRunMemory* copy = Place(&source, 1);
        Link(field, copy);

        const OffsetPtr<StateMachineRunMemory>* machines = source.m_StateMachineMemory.Get();
        OffsetPtr<StateMachineRunMemory>* machineCopies = nullptr;
        // The whole pointer table goes in before the first machine, so the entries stay contiguous
        // and each machine then follows with its own weights.
        if (source.m_StateMachineCount != 0 && machines != nullptr)
            machineCopies = Place(machines, source.m_StateMachineCount);
        Link(copy ? &copy->m_StateMachineMemory : nullptr, machineCopies);
        // The loop tests the source table, not machineCopies, because the copies are null while
        // counting and their records must be counted all the same.
        for (uint32_t s = 0; machines != nullptr && s < source.m_StateMachineCount; ++s)
        {
            OffsetPtr<StateMachineRunMemory>* entry = machineCopies ? &machineCopies[s] : nullptr;
            if (!machines[s].IsNull())
                Machine(*machines[s], entry);
            else
                Link(entry, static_cast<StateMachineRunMemory*>(nullptr));
        }

        const InterruptionSnapshot* snapshots = source.m_InteruptedTransitionsBlendingStateArray.Get();
        InterruptionSnapshot* snapshotCopies = nullptr;
        // The snapshots are placed as one array, one per layer; the loop below adds what each of
        // them points to.
        if (source.m_LayerCount != 0 && snapshots != nullptr)
            snapshotCopies = Place(snapshots, source.m_LayerCount);
        Link(copy ? &copy->m_InteruptedTransitionsBlendingStateArray : nullptr, snapshotCopies);
        for (uint32_t i = 0; snapshots != nullptr && i < source.m_LayerCount; ++i)
        {
            InterruptionSnapshot* to = snapshotCopies ? &snapshotCopies[i] : nullptr;
            OptionalValues(snapshots[i].m_DynamicValuesBlending, to ? &to->m_DynamicValuesBlending : nullptr);
            OptionalValues(snapshots[i].m_DynamicValuesBlendingMask,
                           to ? &to->m_DynamicValuesBlendingMask : nullptr);
            Record(snapshots[i].m_MotionBlending, to ? &to->m_MotionBlending : nullptr);
            Record(snapshots[i].m_HumanPoseBlending, to ? &to->m_HumanPoseBlending : nullptr);
        }

        Storage(source.m_LayerCount, source.m_LayerWeights, copy ? &copy->m_LayerWeights : nullptr);
        OptionalValues(source.m_Values, copy ? &copy->m_Values : nullptr);
    }

    void Avatar(const AvatarRunMemory& source)
    {
        // Placed first at offset 0, so the start of the block is itself the avatar record.
        AvatarRunMemory* copy = Place(&source, 1);
        if (!source.m_ControllerMemory.IsNull())
            Controller(*source.m_ControllerMemory, copy ? &copy->m_ControllerMemory : nullptr);
        else
            Link(copy ? &copy->m_ControllerMemory : nullptr, static_cast<ControllerRunMemory*>(nullptr));
    }

private:
    uint8_t* m_Base;
    uint32_t m_End = 0;
};

template <class V> bool SameCounts(const V* a, const V* b)
{
    // Two null pointers match; one null against a record does not.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->m_BoolCount == b->m_BoolCount && a->m_IntCount == b->m_IntCount &&
           a->m_FloatCount == b->m_FloatCount && a->m_PositionCount == b->m_PositionCount &&
           a->m_QuaternionCount == b->m_QuaternionCount && a->m_ScaleCount == b->m_ScaleCount;
}
} // namespace

uint32_t RunMemoryBlobSize(const AvatarRunMemory& memory)
{
    BlobPlacer placer(nullptr);
    placer.Avatar(memory);
    return placer.End();
}

void WriteRunMemoryBlob(const AvatarRunMemory& memory, void* block)
{
    BlobPlacer placer(static_cast<uint8_t*>(block));
    placer.Avatar(memory);
}

bool RunMemoryLayoutsMatch(const AvatarRunMemory& a, const AvatarRunMemory& b)
{
    const ControllerRunMemory* ca = a.m_ControllerMemory.Get();
    const ControllerRunMemory* cb = b.m_ControllerMemory.Get();
    if (ca == nullptr || cb == nullptr)
        return ca == cb;
    // These checks come before the loops because the loops index both trees with the counts of the
    // first and test just one side's table for null.
    if (ca->m_StateMachineCount != cb->m_StateMachineCount || ca->m_LayerCount != cb->m_LayerCount ||
        ca->m_StateMachineMemory.IsNull() != cb->m_StateMachineMemory.IsNull() ||
        ca->m_InteruptedTransitionsBlendingStateArray.IsNull() !=
            cb->m_InteruptedTransitionsBlendingStateArray.IsNull() ||
        ca->m_LayerWeights.IsNull() != cb->m_LayerWeights.IsNull() ||
        !SameCounts(ca->m_Values.Get(), cb->m_Values.Get()))
        return false;
    for (uint32_t s = 0; !ca->m_StateMachineMemory.IsNull() && s < ca->m_StateMachineCount; ++s)
    {
        const StateMachineRunMemory* ma = ca->m_StateMachineMemory[s].Get();
        const StateMachineRunMemory* mb = cb->m_StateMachineMemory[s].Get();
        // A machine missing on one side shifts everything placed after it, as does a different
        // motion set count.
        if ((ma == nullptr) != (mb == nullptr) ||
            (ma != nullptr && ma->m_MotionSetCount != mb->m_MotionSetCount))
            return false;
    }
    // sb needs no null test of its own: the comparison above has shown that both arrays are null
    // or neither is.
    const InterruptionSnapshot* sa = ca->m_InteruptedTransitionsBlendingStateArray.Get();
    const InterruptionSnapshot* sb = cb->m_InteruptedTransitionsBlendingStateArray.Get();
    for (uint32_t i = 0; sa != nullptr && i < ca->m_LayerCount; ++i)
        if (!SameCounts(sa[i].m_DynamicValuesBlending.Get(), sb[i].m_DynamicValuesBlending.Get()) ||
            !SameCounts(sa[i].m_DynamicValuesBlendingMask.Get(), sb[i].m_DynamicValuesBlendingMask.Get()) ||
            sa[i].m_MotionBlending.IsNull() != sb[i].m_MotionBlending.IsNull() ||
            sa[i].m_HumanPoseBlending.IsNull() != sb[i].m_HumanPoseBlending.IsNull())
            return false;
    return true;
}
} // namespace tarvel
