/*
 * Grows the caller's array as the stream locks further blocks, then cuts it to the written length.
 * A failed growth is remembered and surfaces only in CompleteWriting.
 */
#include "Runtime/serialize/MemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"

void MemoryCacheWriter::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    // Block 2 needs 768 bytes. The sum is 64 bits wide and checked against the capacity limit
    // before it is narrowed for the resize.
    const uint64_t needed = uint64_t(index + 1) * kBlockSize;
    const bool grown = needed <= DynamicArray<uint8_t>::kCapacityMask &&
                       (needed <= m_Data.Size() || m_Data.ResizeFill(uint32_t(needed), 0, true));
    if (!grown)
    {
        // Out of memory: keep the stream going into scratch and fail on completion.
        m_Failed = true;
        *begin = m_Scratch;
        *end = m_Scratch + kBlockSize;
        return;
    }
    *begin = m_Data.Data() + index * kBlockSize;
    *end = *begin + kBlockSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t finalSize)
{
    if (m_Failed || finalSize > m_Data.Size())
        return false;
    m_Data.ResizeFill(uint32_t(finalSize), 0);
    // Spare capacity is dropped by moving in an exactly sized copy. If that copy cannot be
    // allocated, the array keeps its larger storage and the call still succeeds, as the contents
    // are complete.
    if (m_Data.OwnsStorage() && m_Data.Capacity() != finalSize)
    {
        DynamicArray<uint8_t> trimmed(m_Data.Label());
        if (finalSize == 0 || (trimmed.Reserve(uint32_t(finalSize)) &&
                               trimmed.Assign(m_Data.Data(), m_Data.Data() + finalSize)))
            m_Data = std::move(trimmed);
    }
    return true;
}

uint8_t* MemoryCacheWriter::GetAddressOfMemory()
{
    LogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0, "", __LINE__, 1);
    return nullptr;
}
