#pragma once
// Fixed-size blocks cut from chunks of the memory manager, with an intrusive free list.
// No lock: the owner serialises access.
#include <cstddef>

#include "Runtime/core/containers/DynamicArray.h"

class MemoryPool
{
public:
    // The thread-safety flag and the name are accepted for the callers' sake and not kept.
    MemoryPool(bool threadSafe, const char* name, int blockSize, int chunkBytes, int label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null (after a report) when size exceeds the block size or no chunk could be taken.
    void* Allocate(size_t size);
    void* AllocateBlock() { return Allocate(size_t(m_BlockSize)); }
    // Null is ignored; freed blocks are handed out again last-in first-out.
    void Deallocate(void* block);
    // Returns every chunk to the memory manager.
    void DeallocateAll();
    void AllocNewChunk();

    int GetBlockSize() const { return m_BlockSize; }
    // Distance between blocks: room for the free-list link, at pointer alignment.
    int GetAllocBlockSize() const { return m_AllocBlockSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    int GetChunkCount() const { return int(m_Chunks.Size()); }

private:
    int m_BlockSize;
    int m_AllocBlockSize;
    int m_ChunkBytes;
    int m_BlocksPerChunk;
    DynamicArray<void*> m_Chunks;
    void* m_FreeHead;
    bool m_AllowGrow;
    int m_Label;
};

// Enters a pool in the list destroyed at clean-up. The pool object itself must have been
// allocated under label 61 "PoolAlloc" (MallocWithLabel and placement new): clean-up frees it so.
void RegisterMemoryPool(MemoryPool* pool);
int GetRegisteredMemoryPoolCount();
// The pool list's start-up and clean-up functions; each does nothing when already done.
void InitializeMemoryPoolList();
void CleanupMemoryPoolList();
