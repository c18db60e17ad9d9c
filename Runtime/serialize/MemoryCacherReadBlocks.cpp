/*
 * Presents separately allocated blocks as one continuous file: locks return a block in place,
 * while direct reads are stitched together across block borders.
 */
#include "Runtime/serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    // Past the last block there is nothing to hand out.
    if (index >= BlockCount())
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = m_Blocks[index];
    *end = *begin + std::min(m_BlockSize, m_Length - index * m_BlockSize);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t byteCount)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = std::min(m_Length, position + byteCount);
    while (position < end)
    {
        const size_t block = position / m_BlockSize;
        const size_t offset = position - block * m_BlockSize;
        // Each piece ends at the block border or the end of the request. With 100-byte blocks and
        // a length of 250, reading 100 bytes at 180 copies 20 from block 1, then 50 from block 2,
        // and stops at the length.
        const size_t piece = std::min(end - position, m_BlockSize - offset);
        std::memcpy(out, m_Blocks[block] + offset, piece);
        out += piece;
        position += piece;
    }
}
