#pragma once
// The two allocators of the animation runtime beside the chained arena: labelled heap memory, and
// a bump cursor inside a block that already exists.
#include <cstddef>
#include <cstdint>

#include "Runtime/animation/Motion.h"

namespace tarvel
{
namespace memory
{
class TarvelAllocator : public Allocator
{
public:
    explicit TarvelAllocator(int label) : m_Label(label) {}
    // Null after the heap's out-of-memory report.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

private:
    int m_Label;
};

// Exhaustion is reported only through a null result; memory comes back when the block is dropped.
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* block, uint32_t size)
        : m_Cursor(uintptr_t(block)), m_Start(uintptr_t(block)), m_Size(size)
    {
    }
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}
    void* GetCursor() const { return reinterpret_cast<void*>(m_Cursor); }

private:
    uintptr_t m_Cursor;
    uintptr_t m_Start;
    uint32_t m_Size;
};
} // namespace memory
} // namespace tarvel
