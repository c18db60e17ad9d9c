#pragma once
// Fixed-size blocks handed out from chunks, so that objects made one after another (a scene's
// actors, bodies and shapes) lie side by side in the order a step walks them.
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace physicskit
{
class BlockPool
{
public:
    enum class Layout
    {
        // 16-byte aligned blocks, each after a 16-byte header.
        kAligned16,
        // 8-byte aligned blocks, each with its 8-byte header at the start of a 64-byte line: a
        // block of up to 56 bytes fills one line, so a walk over them reads one line a block. The
        // header word is odd (IsLineBlock).
        kCacheLines
    };
    BlockPool(size_t blockSize, size_t blocksPerChunk, Layout layout = Layout::kAligned16);
    // Chunks still in use at exit stay: their objects may outlive the pool.
    ~BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    size_t GetBlockSize() const { return m_BlockSize; }
    // Aligned as the layout says; null when the allocator fails.
    void* Allocate();
    void Free(void* block);
    // Whether a block came from a pool of cache lines. The 8 bytes before the block must be
    // readable and, for other blocks, hold an even word.
    static bool IsLineBlock(const void* block);

private:
    struct Chunk;
    void Unlink(Chunk& chunk);

    size_t m_BlockSize;
    size_t m_Header;
    size_t m_Alignment;
    uintptr_t m_Mark;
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
