/*
 * Hands out fixed-size blocks from larger chunks and keeps the free ones in a singly linked list
 * whose links are stored inside the free blocks themselves. Allocation pops the list head and
 * takes a new chunk when the list is empty; freeing pushes the block back, and memory returns to
 * the manager only when all chunks are dropped together. A separate global list holds registered
 * pools, which clean-up destroys and frees.
 */
#include "Runtime/core/memory/MemoryPool.h"

#include <new>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/core/strings/String.h"

namespace
{
const int kLabelPoolAlloc = kMemPoolAlloc;
const int kMinBlockSize = 4;

// Gives each block room for one link and keeps the next block pointer aligned: with 8-byte
// pointers, 4 becomes 8 and 20 becomes 24. The sum is done in 64 bits so that sizes near the int
// limit are capped rather than overflowing.
int RoundUpToPointer(int size)
{
    const long long align = alignof(void*);
    long long rounded = size < int(sizeof(void*)) ? int(sizeof(void*)) : size;
    rounded = (rounded + align - 1) / align * align;
    return rounded > 0x7ffffff8 ? 0x7ffffff8 : int(rounded);
}
} // namespace

// Each value is computed from the ones before it, so the members must stay declared in this order.
// With 8-byte pointers, a block size of 20 and chunks of 100 bytes give a stride of 24 and 4
// blocks, leaving 4 bytes unused.
MemoryPool::MemoryPool(bool /*threadSafe*/, const char* /*name*/, int blockSize, int chunkBytes, int label)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      m_AllocBlockSize(RoundUpToPointer(m_BlockSize)),
      // A chunk smaller than a block would thread a free list through memory it does not have.
      m_ChunkBytes(chunkBytes < m_AllocBlockSize ? m_AllocBlockSize : chunkBytes),
      m_BlocksPerChunk(int(unsigned(m_ChunkBytes) / unsigned(m_AllocBlockSize))), m_Chunks(label),
      m_FreeHead(nullptr), m_AllowGrow(true), m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
    m_Chunks.FreeAndReset();
}

void* MemoryPool::Allocate(size_t size)
{
    // The limit is the requested block size, not the rounded stride: a pool of 20-byte blocks
    // refuses 21 bytes even where the stride is 24.
    if (size > size_t(m_BlockSize))
    {
        const std::string message = FormatString(
            "requested larger amount than block size! requested: %d, blocksize: %d", int(size), m_BlockSize);
        LogMessage(message.c_str(), 0, "", 144, 1);
        return nullptr;
    }
    if (m_FreeHead == nullptr)
        AllocNewChunk();
    void* block = m_FreeHead;
    if (block == nullptr)
        return nullptr;
    // The first word of a free block is its link, so it must be read before the caller overwrites
    // it.
    m_FreeHead = *static_cast<void**>(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    *static_cast<void**>(block) = m_FreeHead;
    m_FreeHead = block;
}

// Invalidates every block still in use. The free list has to be emptied too, since its links lie
// in the released chunks; the pool can then be used again.
void MemoryPool::DeallocateAll()
{
    for (void* chunk : m_Chunks)
        FreeWithLabel(chunk, m_Label);
    m_Chunks.Clear();
    m_FreeHead = nullptr;
}

void MemoryPool::AllocNewChunk()
{
    if (!m_AllowGrow)
        return;
    char* chunk = static_cast<char*>(MallocWithLabel(size_t(m_ChunkBytes), 16, m_Label, 0, "", 102));
    if (chunk == nullptr)
    {
        LogMessage("out of memory!", 0, "", 125, 1);
        return;
    }
    // The chunk is recorded before it is threaded: one missing from the list could never be
    // released, so it is given back at once.
    if (!m_Chunks.PushBack(chunk))
    {
        FreeWithLabel(chunk, m_Label);
        return;
    }
    const size_t stride = size_t(m_AllocBlockSize);
    // Links the blocks in address order and joins the last to the old head, so blocks that were
    // already free are kept. For 4 blocks of stride 24 the links run 0, 24, 48, 72, then the old
    // head; a single block skips the loop.
    for (int i = 0; i < m_BlocksPerChunk - 1; ++i)
        *reinterpret_cast<void**>(chunk + size_t(i) * stride) = chunk + size_t(i + 1) * stride;
    *reinterpret_cast<void**>(chunk + size_t(m_BlocksPerChunk - 1) * stride) = m_FreeHead;
    m_FreeHead = chunk;
}

namespace
{
DynamicArray<MemoryPool*>* g_MemoryPools = nullptr;

StartupCleanupRegistration s_PoolListRegistration(InitializeMemoryPoolList, CleanupMemoryPoolList);
} // namespace

void InitializeMemoryPoolList()
{
    if (g_MemoryPools != nullptr)
        return;
    void* memory = MallocWithLabel(sizeof(DynamicArray<MemoryPool*>), 16, kLabelPoolAlloc, 0, "", __LINE__);
    if (memory != nullptr)
        g_MemoryPools = new (memory) DynamicArray<MemoryPool*>(kLabelPoolAlloc);
}

void CleanupMemoryPoolList()
{
    DynamicArray<MemoryPool*>* pools = g_MemoryPools;
    if (pools == nullptr)
        return;
    // Cleared before the pools are destroyed, so a repeated call finds nothing to do.
    g_MemoryPools = nullptr;
    for (MemoryPool* pool : *pools)
    {
        // The pools were built by placement new, so destruction and release of the memory are
        // separate steps, in this order.
        pool->~MemoryPool();
        FreeWithLabel(pool, kLabelPoolAlloc);
    }
    pools->~DynamicArray<MemoryPool*>();
    FreeWithLabel(pools, kLabelPoolAlloc);
}

void RegisterMemoryPool(MemoryPool* pool)
{
    if (pool == nullptr)
        return;
    // A pool made before the start-up callbacks ran still has to be destroyed at clean-up.
    InitializeMemoryPoolList();
    if (g_MemoryPools != nullptr)
        g_MemoryPools->PushBack(pool);
}

int GetRegisteredMemoryPoolCount()
{
    return g_MemoryPools != nullptr ? int(g_MemoryPools->Size()) : 0;
}
