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
// Each block starts with the chunk it came from.
const size_t kBlockHeader = 16;

size_t RoundUp16(size_t size)
{
    return (size + 15) & ~size_t(15);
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

BlockPool::BlockPool(size_t blockSize, size_t blocksPerChunk)
    : m_BlockSize(blockSize), m_Stride(kBlockHeader + RoundUp16(blockSize)),
      m_BlocksPerChunk(std::max<size_t>(blocksPerChunk, 1))
{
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
        void* memory = btAlignedAlloc(RoundUp16(sizeof(Chunk)) + m_Stride * m_BlocksPerChunk, 16);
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
        std::memcpy(&chunk.freed, block + kBlockHeader, sizeof(void*));
    }
    else
    {
        block = reinterpret_cast<char*>(&chunk) + RoundUp16(sizeof(Chunk)) + m_Stride * chunk.fresh++;
    }
    Chunk* owner = &chunk;
    std::memcpy(block, &owner, sizeof(owner));
    ++chunk.live;
    if (chunk.freed == nullptr && chunk.fresh == m_BlocksPerChunk)
        Unlink(chunk);
    return block + kBlockHeader;
}

void BlockPool::Free(void* memory)
{
    if (memory == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    char* block = static_cast<char*>(memory) - kBlockHeader;
    Chunk* owner = nullptr;
    std::memcpy(&owner, block, sizeof(owner));
    Chunk& chunk = *owner;
    if (--chunk.live == 0)
    {
        if (chunk.open)
            Unlink(chunk);
        btAlignedFree(&chunk);
        return;
    }
    std::memcpy(memory, &chunk.freed, sizeof(void*));
    chunk.freed = block;
    if (!chunk.open)
    {
        chunk.next = m_Open;
        if (m_Open != nullptr)
            m_Open->previous = &chunk;
        m_Open = &chunk;
        chunk.open = true;
    }
}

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

BlockPool& PrimitiveShapePool()
{
    static BlockPool* pool = new BlockPool(
        std::max(sizeof(btBoxShape), std::max(sizeof(btSphereShape), sizeof(btCapsuleShape))), 128);
    return *pool;
}
} // namespace physicskit
