#pragma once
// Standard-container allocator on the memory manager, under one memory label.
#include <cstddef>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"

template <class T, int Label> class LabelAllocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;
    template <class U> struct rebind
    {
        typedef LabelAllocator<U, Label> other;
    };

    LabelAllocator() noexcept {}
    template <class U> LabelAllocator(const LabelAllocator<U, Label>&) noexcept {}

    T* allocate(size_t count)
    {
        void* block = MallocWithLabel(count * sizeof(T), alignof(T), Label, 0, __FILE__, __LINE__);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { FreeWithLabel(block, Label); }

    template <class U> bool operator==(const LabelAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelAllocator<U, Label>&) const noexcept { return false; }
};
