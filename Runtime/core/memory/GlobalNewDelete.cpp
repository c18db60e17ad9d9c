// Replaces every form of the global operator new and delete with the memory manager, label
// "NewDelete", so that nothing in the process mixes allocators. Linked only where wanted.
#include <cstddef>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"

namespace
{
// The least alignment used by any form: the plain ones ask for exactly this, the aligned ones for
// this or more.
const size_t kNewAlignment = 16;

// A failure comes back as null, which the nothrow forms hand on to their caller. The file argument
// carries the name of the operator form instead of a source path, with 0 as the line.
void* NewBlock(size_t size, size_t alignment, const char* file)
{
    // A zero-sized request still yields a distinct block.
    return GetMemoryManager().Allocate(size != 0 ? size : 4, alignment, kMemNewDelete, 0, file, 0);
}

// Throws at the first failure; a handler installed with std::set_new_handler is not called.
void* NewOrThrow(size_t size, size_t alignment, const char* file)
{
    void* block = NewBlock(size, alignment, file);
    // Callers of the throwing forms never check for null.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

// The label must be the one NewBlock allocates with. Deleting null is legal C++ and is passed on
// without a test here.
void DeleteBlock(void* block)
{
    GetMemoryManager().Deallocate(block, kMemNewDelete);
}

// Raises small alignments to the floor and keeps larger ones: 8 becomes 16, 64 stays 64.
size_t AlignmentOf(std::align_val_t alignment)
{
    const size_t value = static_cast<size_t>(alignment);
    return value > kNewAlignment ? value : kNewAlignment;
}
} // namespace

void* operator new(size_t size)
{
    return NewOrThrow(size, kNewAlignment, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewOrThrow(size, kNewAlignment, "Overloaded New[]");
}
// Goes straight to NewBlock, because an exception leaving a noexcept function would end the
// process.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kNewAlignment, "Overloaded New");
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewBlock(size, kNewAlignment, "Overloaded New[]");
}
// Since C++17 the compiler picks the align_val_t forms for types aligned more strictly than the
// default for new.
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, AlignmentOf(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewOrThrow(size, AlignmentOf(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, AlignmentOf(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewBlock(size, AlignmentOf(alignment), "Overloaded New[]");
}

void operator delete(void* block) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block) noexcept
{
    DeleteBlock(block);
}
// The compiler calls this form itself when a constructor throws inside new (std::nothrow).
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}
// The size is not needed, so sized and unsized deletes take the same path and may be mixed by
// differently built code.
void operator delete(void* block, size_t) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block, size_t) noexcept
{
    DeleteBlock(block);
}
// The alignment is dropped as well: aligned and plain blocks come from the same manager call and
// go back through the same one.
void operator delete(void* block, std::align_val_t) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    DeleteBlock(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept
{
    DeleteBlock(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    DeleteBlock(block);
}
