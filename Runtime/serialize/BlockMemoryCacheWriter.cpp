/*
 * Stores a stream in memory as a growing list of equal blocks. Locking a block past the end
 * extends the list; completing the write records the length, fits the list to it and reports the
 * outcome. An allocation that fails during the write is only remembered, so the caller learns of
 * it from CompleteWriting.
 */
#include "Runtime/serialize/BlockMemoryCacheWriter.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int memLabel)
    : m_FinalSize(0), m_LockedBlocks(0), m_MemLabel(memLabel), m_Blocks(kMemFile), m_Failed(false)
{
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    // The list holds bare pointers, so the blocks are freed before the list itself.
    ResizeBlockList(0);
    m_Blocks.FreeAndReset();
}

bool BlockMemoryCacheWriter::ResizeBlockList(size_t count)
{
    while (m_Blocks.Size() > count)
    {
        FreeWithLabel(m_Blocks.Back(), m_MemLabel);
        m_Blocks.PopBack();
    }
    while (m_Blocks.Size() < count)
    {
        // The pointer list doubles first, so that a new block never has nowhere to go.
        if (m_Blocks.Size() == m_Blocks.Capacity() &&
            !m_Blocks.Reserve(m_Blocks.Capacity() == 0 ? 1 : m_Blocks.Capacity() * 2))
            return false;
        void* block = MallocWithLabel(kBlockSize, 16, m_MemLabel, 0, __FILE__, __LINE__);
        if (block == nullptr)
            return false;
        m_Blocks.PushBack(static_cast<uint8_t*>(block));
    }
    return true;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FinalSize = int32_t(size);
    // 600 bytes keep 600 / 256 + 1 = 3 blocks; exactly 512 bytes also keep 3, the last one unused.
    const bool kept = ResizeBlockList(size / kBlockSize + 1);
    const bool succeeded = kept && !m_Failed;
    // The next write starts afresh.
    m_Failed = false;
    return succeeded;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    ++m_LockedBlocks;
    if (index >= m_Blocks.Size() && !ResizeBlockList(index + 1))
    {
        // The caller still gets 256 writable bytes, but failed blocks share this one buffer and
        // overwrite each other. The lock count was already raised, so the matching unlock
        // balances.
        m_Failed = true;
        *begin = m_Scratch;
        *end = m_Scratch + kBlockSize;
        return;
    }
    *begin = m_Blocks[index];
    *end = *begin + kBlockSize;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockedBlocks;
}

uint8_t* BlockMemoryCacheWriter::GetAddressOfMemory()
{
    VELTO_LOG_ERROR("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
