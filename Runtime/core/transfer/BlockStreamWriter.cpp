/*
 * Covers the start and end of a write session and the writes that reach the end of the locked
 * block. Init must precede any write, and CompleteWriting must follow the last one, because the
 * destructor neither unlocks the block nor completes the cacher.
 */
#include "Runtime/core/transfer/BlockStreamWriter.h"

#include <algorithm>

BlockStreamWriter::BlockStreamWriter()
    : m_Current(nullptr), m_Begin(nullptr), m_End(nullptr), m_Block(0), m_Cacher(nullptr), m_BlockSize(0)
{
}

BlockStreamWriter::~BlockStreamWriter() {}

void BlockStreamWriter::Init(CacheWriterBase* cacher)
{
    m_Cacher = cacher;
    m_BlockSize = cacher->GetCacheSize();
    m_Block = 0;
    cacher->LockCacheBlock(0, &m_Begin, &m_End);
    m_Current = m_Begin;
}

bool BlockStreamWriter::CompleteWriting()
{
    // Becomes the final size handed to the cacher.
    const size_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    return m_Cacher->CompleteWriting(position);
}

void BlockStreamWriter::WriteAcrossBlocks(const void* source, size_t byteCount)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t position = GetPosition();
    const size_t inBlock = std::min(byteCount, size_t(m_End - m_Current));
    if (inBlock != 0)
        std::memcpy(m_Current, in, inBlock);
    // Ending exactly on the boundary moves on to the following block, as any write that reaches
    // the block end does.
    m_Cacher->UnlockCacheBlock(m_Block);
    // With 16-byte blocks, 4 bytes at position 14 put 2 in block 0; the end, 18, selects block 1
    // at offset 2, and the other 2 bytes go just before it. A last piece from WriteSlow may end in
    // the same block, which is then unlocked and locked again.
    m_Block = (position + byteCount) / m_BlockSize;
    m_Cacher->LockCacheBlock(m_Block, &m_Begin, &m_End);
    m_Current = m_Begin + (position + byteCount - m_Block * m_BlockSize);
    const size_t rest = byteCount - inBlock;
    if (rest != 0)
        std::memcpy(m_Current - rest, in + inBlock, rest);
}

void BlockStreamWriter::WriteSlow(const void* source, size_t byteCount)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (byteCount != 0)
    {
        // Pieces that never span more than two blocks.
        const size_t piece = std::min(byteCount, m_BlockSize);
        WriteAcrossBlocks(in, piece);
        in += piece;
        byteCount -= piece;
    }
}

void BlockStreamWriter::AlignSlow(size_t padding)
{
    // Padding is 1 to 3 bytes, so four zeros suffice.
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    WriteAcrossBlocks(kZeros, padding);
}
