#pragma once
// Fixed-size blocks handed out from chunks, so that objects made one after another (a scene's
// actors, bodies and shapes) lie side by side in the order a step walks them.
#include <cstddef>
#include <mutex>

namespace physicskit
{
class BlockPool
{
public:
    BlockPool(size_t blockSize, size_t blocksPerChunk);
    // Chunks still in use at exit stay: their objects may outlive the pool.
    ~BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    size_t GetBlockSize() const { return m_BlockSize; }
    // 16-byte aligned; null when the allocator fails.
    void* Allocate();
    void Free(void* block);

private:
    struct Chunk;
    void Unlink(Chunk& chunk);

    size_t m_BlockSize;
    size_t m_Stride;
    size_t m_BlocksPerChunk;
    // Chunks with a free block, most recently freed into first.
    Chunk* m_Open = nullptr;
    std::mutex m_Mutex;
};

// The kit's pools: actors, Bullet bodies, shapes, and the Bullet primitive shapes (box, sphere,
// capsule).
BlockPool& ActorPool();
BlockPool& BodyPool();
BlockPool& ShapePool();
BlockPool& PrimitiveShapePool();
} // namespace physicskit
