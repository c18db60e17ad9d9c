#pragma once
// Builds a relocatable blob from a tree of live structures: each structure becomes an aligned
// block appended to one byte array, and each offset pointer holds the distance in bytes from the
// pointer field to its target, so the whole blob can be copied with memcpy. The structures'
// transfer routines drive it field by field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <type_traits>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/transfer/TransferBase.h"

// Where one offset pointer and its target landed; all 0xfffff for a null pointer.
struct OffsetPtrRecord
{
    static constexpr uint32_t kNull = 0xfffff;
    uint32_t pointerPosition = kNull;
    uint32_t targetPosition = kNull;
    uint32_t outputSizeBeforeTarget = kNull;

    bool IsNull() const { return targetPosition == kNull; }
};

class OffsetPtrBlobWriter : public TransferBase
{
public:
    // The running device's own memory layout.
    static constexpr int kNativeTargetPlatform = -2;

    OffsetPtrBlobWriter(DynamicArray<uint8_t>& output, uint32_t options, int targetPlatform);

    // Starts the block of one structure at the output's end rounded up to `alignment` (a power
    // of two); the block is zero-filled.
    void BeginBlock(size_t size, const void* source, size_t alignment);
    void EndBlock();
    // Advances the top block's cursor so that block start + cursor is a multiple of mask + 1.
    void AlignCursor(size_t mask);

    // Writes one offset pointer field whose target block will begin at the output's end rounded
    // up to `alignment`; a non-null target must be transferred next.
    void TransferOffsetPtr(bool nonNull, OffsetPtrRecord& record, size_t alignment);
    void WriteOffsetValue(size_t position, uint32_t low, uint32_t high);
    // With the reuse switch on, points the pointer at an earlier identical copy of the target's
    // bytes (searched at multiples of `step`) and drops the new copy.
    void ReuseIdenticalBlock(const OffsetPtrRecord& record, size_t step);

    bool IsNativeLayout() const { return m_TargetPlatform == kNativeTargetPlatform; }
    bool IsNewBlock() const { return m_NewBlock; }
    bool IsSwapping() const { return m_Swap; }
    void SetReuseIdenticalBlocks(bool reuse) { m_Reuse = reuse; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    // Bytes an offset pointer takes in a block.
    size_t GetOffsetPtrSize() const { return (m_64BitPointers || IsNativeLayout()) ? 8 : 4; }

    // Field writes at the top block's cursor: aligned to the value's size, byte-swapped on request.
    template <class T> void TransferBasicData(const T& value)
    {
        static_assert(std::is_arithmetic<T>::value, "basic values only");
        AlignCursor(sizeof(T) - 1);
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_Swap)
            SwapBytes(bytes, sizeof(T));
        WriteAtCursor(bytes, sizeof(T));
    }
    template <class T> void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (std::is_arithmetic<T>::value)
            TransferBasicData(data);
        else
            data.Transfer(*this);
    }

    bool IsWriting() const { return true; }

    // True for the target platforms whose pointers are 64 bits wide.
    static bool IsTargetPlatform64Bit(int targetPlatform);

private:
    struct Block
    {
        size_t start;
        size_t cursor;
        const void* source;
        size_t size;
    };

    static size_t RoundUp(size_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~(alignment - 1);
    }
    static void SwapBytes(uint8_t* bytes, size_t count);
    void WriteAtCursor(const uint8_t* bytes, size_t count);
    void WriteWord(size_t position, uint32_t word);

    DynamicArray<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_NewBlock;
    bool m_Reuse;
    bool m_64BitPointers;
    bool m_Swap;
    std::deque<Block> m_Blocks;
};
