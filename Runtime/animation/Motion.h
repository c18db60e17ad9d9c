#pragma once
// Motion (207): the abstract base of everything an animator can play. Objects that depend on a
// motion (the animator's controllers) register as its users and are told when it changes.
// The chained allocator that clips keep their compiled data in lives here too, so that the
// animator above shares it without reaching into the clip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/objects/NamedObject.h"

namespace tarvel
{
namespace memory
{
// What the animation runtime creates its records through: the same creation code can place them
// in the heap, in an arena released at once, or inside a block that already exists.
class Allocator
{
public:
    // At least `size` bytes at a multiple of `alignment` (a power of two), or null.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
    virtual ~Allocator() = default;
};
} // namespace memory
} // namespace tarvel

// Memory handed out from a list of blocks and released only all at once. A reserve of one block
// of the right size lets a clip read from a file fit in one allocation.
class ChainedAllocator : public tarvel::memory::Allocator
{
public:
    explicit ChainedAllocator(size_t blockSize = 4096) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() override { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Adds an empty block of at least `bytes` (nothing for 0).
    void Reserve(size_t bytes);
    // Zero-filled memory; null only when the system is out of memory.
    void* Allocate(size_t bytes, size_t alignment) override;
    // Records live until the whole allocator is released.
    void Deallocate(void*) override {}
    void Release();
    bool IsEmpty() const { return m_Blocks.empty(); }
    // The bytes of all blocks together.
    size_t GetCapacity() const
    {
        size_t bytes = 0;
        for (const Block& block : m_Blocks)
            bytes += block.size;
        return bytes;
    }

private:
    struct Block
    {
        uint8_t* data;
        size_t size;
        size_t used;
    };
    size_t m_BlockSize;
    std::vector<Block> m_Blocks;
};

namespace tarvel
{
namespace memory
{
using ::ChainedAllocator;
}
} // namespace tarvel

class Motion : public NamedObject
{
    DECLARE_ABSTRACT_OBJECT_CLASS(Motion, NamedObject)
public:
    Motion(int memLabel, int creationMode);
    ~Motion() override;

    // What a user is told: (the user, this motion).
    typedef void (*MotionUserCallback)(Object* user, Motion* motion);
    // One link per call (a user linked twice is told twice); a user that goes away removes itself,
    // which drops all of its links.
    void AddObjectUser(Object* user, MotionUserCallback onModified);
    void RemoveObjectUser(Object* user);
    int GetObjectUserCount() const { return int(m_Users.size()); }

protected:
    // "OnDidModifyMotion" to every user.
    void NotifyObjectUsers();

private:
    struct User
    {
        Object* object;
        MotionUserCallback callback;
    };
    std::vector<User> m_Users;
};
