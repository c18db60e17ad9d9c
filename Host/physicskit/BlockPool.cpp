/*
 * Hands out fixed-size raw blocks carved from chunks, so many equal objects share few allocations.
 * A word in front of each block names its chunk, which lets Free find it without a search. m_Open
 * lists the chunks that still have a block to give: Allocate takes from its head and unlinks a
 * chunk that fills up, while Free links it back or returns an empty one to Bullet. Both hold the
 * mutex; constructing and destroying the objects is up to the caller.
 */
#include "Host/physicskit/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btAlignedAllocator.h>

#include "Host/physicskit/PhysicsKit.h"

namespace physicskit
{
namespace
{
const size_t kCacheLine = 64;

// The alignment must be a power of two: RoundUp(72, 64) is 135 & ~63 = 128.
size_t RoundUp(size_t size, size_t alignment)
{
    return (size + alignment - 1) & ~(alignment - 1);
}
} // namespace

struct BlockPool::Chunk
{
    Chunk* previous;
    Chunk* next;
    // Freed blocks, then the blocks never handed out (from `fresh` on).
    void* freed;
    size_t fresh;
    size_t live;
    bool open;
};

// Each block starts with the chunk it came from (odd for cache lines).
BlockPool::BlockPool(size_t blockSize, size_t blocksPerChunk, Layout layout)
    : m_BlockSize(blockSize), m_Header(layout == Layout::kCacheLines ? sizeof(uintptr_t) : 16),
      m_Alignment(layout == Layout::kCacheLines ? kCacheLine : 16),
      m_Mark(layout == Layout::kCacheLines ? 1 : 0),
      m_Stride(layout == Layout::kCacheLines ? RoundUp(m_Header + blockSize, kCacheLine)
                                             : m_Header + RoundUp(blockSize, 16)),
      m_BlocksPerChunk(std::max<size_t>(blocksPerChunk, 1))
{
}

bool BlockPool::IsLineBlock(const void* block)
{
    uintptr_t word = 0;
    std::memcpy(&word, static_cast<const char*>(block) - sizeof(word), sizeof(word));
    return (word & 1) != 0;
}

void BlockPool::Unlink(Chunk& chunk)
{
    if (chunk.previous != nullptr)
        chunk.previous->next = chunk.next;
    else
        m_Open = chunk.next;
    if (chunk.next != nullptr)
        chunk.next->previous = chunk.previous;
    chunk.previous = chunk.next = nullptr;
    chunk.open = false;
}

void* BlockPool::Allocate()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Open == nullptr)
    {
        // Chunks come from Bullet's allocator, so they are counted where the kit's other blocks are.
        void* memory =
            btAlignedAlloc(RoundUp(sizeof(Chunk), 16) + (m_Alignment - 16) + m_Stride * m_BlocksPerChunk, 16);
        if (memory == nullptr)
            return nullptr;
        Chunk* chunk = new (memory) Chunk{nullptr, nullptr, nullptr, 0, 0, true};
        m_Open = chunk;
    }
    Chunk& chunk = *m_Open;
    char* block = nullptr;
    if (chunk.freed != nullptr)
    {
        block = static_cast<char*>(chunk.freed);
        // A freed block keeps the link to the next one in its own payload.
        std::memcpy(&chunk.freed, block + m_Header, sizeof(void*));
    }
    else
    {
        // The chunk itself is only 16-byte aligned, so reaching a cache line can cost up to 48
        // extra bytes, which the (m_Alignment - 16) in the chunk's size pays for.
        const uintptr_t first = RoundUp(reinterpret_cast<uintptr_t>(&chunk) + sizeof(Chunk), m_Alignment);
        block = reinterpret_cast<char*>(first) + m_Stride * chunk.fresh++;
    }
    // The chunk's alignment leaves the low bit of its address free for the mark; Free masks it off
    // again.
    const uintptr_t owner = reinterpret_cast<uintptr_t>(&chunk) | m_Mark;
    std::memcpy(block + m_Header - sizeof(owner), &owner, sizeof(owner));
    ++chunk.live;
    if (chunk.freed == nullptr && chunk.fresh == m_BlocksPerChunk)
        Unlink(chunk);
    return block + m_Header;
}

void BlockPool::Free(void* memory)
{
    if (memory == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    char* block = static_cast<char*>(memory) - m_Header;
    uintptr_t owner = 0;
    std::memcpy(&owner, static_cast<char*>(memory) - sizeof(owner), sizeof(owner));
    Chunk& chunk = *reinterpret_cast<Chunk*>(owner & ~uintptr_t(1));
    // Returning the last live block releases the whole chunk, so an open one must leave the list
    // before its memory goes.
    if (--chunk.live == 0)
    {
        if (chunk.open)
            Unlink(chunk);
        btAlignedFree(&chunk);
        return;
    }
    std::memcpy(memory, &chunk.freed, sizeof(void*));
    chunk.freed = block;
    // A chunk that was full is in no list, and now has a block to give again.
    if (!chunk.open)
    {
        chunk.next = m_Open;
        if (m_Open != nullptr)
            m_Open->previous = &chunk;
        m_Open = &chunk;
        chunk.open = true;
    }
}

// The pool is never destroyed, so objects released during static destruction can still return
// their blocks.
BlockPool& ActorPool()
{
    static BlockPool* pool = new BlockPool(sizeof(NxActor), 128);
    return *pool;
}

BlockPool& BodyPool()
{
    static BlockPool* pool = new BlockPool(sizeof(btRigidBody), 128);
    return *pool;
}

BlockPool& ShapePool()
{
    static BlockPool* pool = new BlockPool(sizeof(NxShape), 128);
    return *pool;
}

// Blocks are sized for the largest of the three shape classes, so each of them fits.
BlockPool& PrimitiveShapePool()
{
    static BlockPool* pool = new BlockPool(
        std::max(sizeof(btBoxShape), std::max(sizeof(btSphereShape), sizeof(btCapsuleShape))), 128);
    return *pool;
}
} // namespace physicskit
