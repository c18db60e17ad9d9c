/*
 * Serves reads of one file from a limited set of fixed-size blocks kept in memory. A caller locks
 * a block by its index, uses the returned range and unlocks the same index; the lock count
 * protects a block from eviction, and a running counter shows which unlocked block was used least
 * recently. DirectRead goes to the file without touching the blocks.
 */
#include "Runtime/serialize/FileCacherRead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// Loads walk a file front to back one 7168-byte block at a time; a larger stream buffer turns
// those into a few large sequential reads.
const size_t kStreamBufferBytes = 64 * 1024;
} // namespace

FileCacherRead::FileCacherRead(const core::string& path, size_t cacheBlockSize, size_t maximumCachedBlocks)
    : m_Path(MakeAbsolutePath(path)), m_FileSize(0), m_CacheBlockSize(cacheBlockSize),
      m_MaximumCachedBlocks(maximumCachedBlocks), m_UseCounter(0), m_StreamBuffer(nullptr), m_Blocks(kMemFile)
{
    const int64_t length = ::GetFileLength(m_Path);
    m_FileSize = length > 0 ? size_t(length) : 0;
    if (!m_File.Open(m_Path, kFileReadPermission, kFileOpenSilent))
    {
        const std::string message = FormatString("Could not open file %s for read", m_Path.c_str());
        LogMessage(message.c_str(), 0, "", __LINE__, 1);
        return;
    }
    // A small file fits the default buffer; without the memory the stream keeps its own.
    if (m_FileSize > BUFSIZ)
    {
        // The buffer is never larger than the file: 30000 bytes get a buffer of 30000, 100000
        // bytes one of 65536. It must be set here, as setvbuf has to precede any read on the
        // stream.
        const size_t bytes = std::min(kStreamBufferBytes, m_FileSize);
        m_StreamBuffer = static_cast<uint8_t*>(MallocWithLabel(bytes, 16, kMemFile, 0, __FILE__, __LINE__));
        if (m_StreamBuffer != nullptr &&
            std::setvbuf(m_File.GetHandle(), reinterpret_cast<char*>(m_StreamBuffer), _IOFBF, bytes) != 0)
        {
            FreeWithLabel(m_StreamBuffer, kMemFile);
            m_StreamBuffer = nullptr;
        }
    }
}

FileCacherRead::~FileCacherRead()
{
    for (CacheBlock& block : m_Blocks)
        FreeWithLabel(block.data, kMemFile);
    m_Blocks.Clear();
    // The stream uses its buffer until it is closed.
    m_File.Close();
    if (m_StreamBuffer != nullptr)
        FreeWithLabel(m_StreamBuffer, kMemFile);
}

// The last block is usually partial and those past the end are empty. With blocks of 7168 and a
// file of 10000 bytes, block 0 has 7168 bytes, block 1 has 2832 and block 2 none.
size_t FileCacherRead::BlockBytes(size_t index) const
{
    const size_t start = index * m_CacheBlockSize;
    if (start >= m_FileSize)
        return 0;
    return std::min(m_CacheBlockSize, m_FileSize - start);
}

// The pointer is into the array, so it holds only until a block is added or evicted.
FileCacherRead::CacheBlock* FileCacherRead::FindBlock(size_t index)
{
    for (CacheBlock& block : m_Blocks)
    {
        if (block.index == index)
            return &block;
    }
    return nullptr;
}

const FileCacherRead::CacheBlock* FileCacherRead::FindBlock(size_t index) const
{
    return const_cast<FileCacherRead*>(this)->FindBlock(index);
}

// Does nothing when every block is locked.
void FileCacherRead::EvictOneUnlockedBlock()
{
    CacheBlock* oldest = nullptr;
    for (CacheBlock& block : m_Blocks)
    {
        if (block.lockCount == 0 && (oldest == nullptr || block.lastUse < oldest->lastUse))
            oldest = &block;
    }
    if (oldest == nullptr)
        return;
    FreeWithLabel(oldest->data, kMemFile);
    // Order does not matter: the last entry fills the gap.
    *oldest = m_Blocks.Back();
    m_Blocks.PopBack();
}

// The range stays valid while the block is locked, even if the array of blocks moves, because the
// data is a separate allocation. Each lock needs its own unlock.
void FileCacherRead::LockCacheBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    CacheBlock* found = FindBlock(index);
    if (found == nullptr)
    {
        // If all blocks are locked, nothing is evicted and the cache grows past its maximum.
        if (m_Blocks.Size() >= m_MaximumCachedBlocks)
            EvictOneUnlockedBlock();
        CacheBlock block;
        block.data =
            static_cast<uint8_t*>(MallocWithLabel(m_CacheBlockSize, 16, kMemFile, 0, __FILE__, __LINE__));
        block.index = index;
        block.lockCount = 0;
        block.lastUse = 0;
        const size_t bytes = BlockBytes(index);
        if (block.data != nullptr && bytes != 0)
        {
            const size_t read = m_File.Read(int64_t(index * m_CacheBlockSize), block.data, bytes);
            // A short read leaves zeros, never stale memory.
            if (read < bytes)
                std::memset(block.data + read, 0, bytes - read);
        }
        if (!m_Blocks.PushBack(block))
        {
            FreeWithLabel(block.data, kMemFile);
            *begin = nullptr;
            *end = nullptr;
            return;
        }
        found = &m_Blocks.Back();
    }
    found->lastUse = ++m_UseCounter;
    ++found->lockCount;
    *begin = found->data;
    *end = found->data != nullptr ? found->data + BlockBytes(index) : nullptr;
}

void FileCacherRead::UnlockCacheBlock(size_t index)
{
    CacheBlock* found = FindBlock(index);
    if (found == nullptr)
        return;
    if (found->lockCount > 0)
        --found->lockCount;
    // Shrinks a cache that had to grow. With a maximum of 2 and three locked blocks, the first one
    // fully unlocked is evicted here.
    if (found->lockCount == 0 && m_Blocks.Size() > m_MaximumCachedBlocks)
        EvictOneUnlockedBlock();
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t byteCount)
{
    // The position is tested first because the subtraction is unsigned: position 120 in a file of
    // 100 bytes would wrap to a huge remainder.
    if (position > m_FileSize || m_FileSize - position < byteCount)
        LogMessage("m_FileSize - position < size", 0, "", __LINE__, 0x8011);
    m_File.Read(int64_t(position), destination, byteCount);
}

const uint8_t* FileCacherRead::GetAddressOfMemory()
{
    // Blocks are allocated separately, so no single address covers the file.
    LogMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0, "", __LINE__, 1);
    return nullptr;
}
