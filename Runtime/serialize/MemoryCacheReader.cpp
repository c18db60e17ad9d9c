/*
 * Hands out slices of the caller's array in place and clips reads at its end.
 */
#include "Runtime/serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    // Counted even for a block past the end, since unlocking always counts down.
    ++m_LockCount;
    const size_t start = index * kBlockSize;
    // With 600 bytes, block 2 starts at 512 and has 88 bytes; block 3 would start at 768 and is
    // empty.
    if (start >= m_Data.Size())
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    // The streams never write through a reader's block.
    *begin = const_cast<uint8_t*>(m_Data.Data()) + start;
    *end = *begin + std::min(kBlockSize, size_t(m_Data.Size()) - start);
}

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t byteCount)
{
    if (position >= m_Data.Size())
        return;
    std::memcpy(destination, m_Data.Data() + position, std::min(byteCount, size_t(m_Data.Size()) - position));
}
