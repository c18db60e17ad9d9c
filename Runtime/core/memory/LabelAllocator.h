/*
 * Lets standard containers draw their memory from the memory manager under a fixed label. The
 * allocator holds no state: the label is part of the type, and both directions go through the
 * manager's entry points.
 */
#pragma once
// Standard-container allocator on the memory manager, under one memory label.
#include <cstddef>
#include <new>
#include <type_traits>

#include "Runtime/core/memory/MemoryManager.h"

template <class T, int Label> class LabelAllocator
{
public:
    typedef T value_type;
    // The older allocator names, for the sparse hash tables.
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef std::true_type is_always_equal;
    // Needed because std::allocator_traits can rebind by itself only when the remaining template
    // parameters are types, and Label is an int.
    template <class U> struct rebind
    {
        typedef LabelAllocator<U, Label> other;
    };

    LabelAllocator() noexcept {}
    template <class U> LabelAllocator(const LabelAllocator<U, Label>&) noexcept {}

    T* allocate(size_t count)
    {
        // With options 0 a failure is reported by the manager before the exception leaves here.
        void* block = MallocWithLabel(count * sizeof(T), alignof(T), Label, 0, __FILE__, __LINE__);
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) noexcept { FreeWithLabel(block, Label); }
    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

    // Any instance may free what another with the same label allocated.
    template <class U> bool operator==(const LabelAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelAllocator<U, Label>&) const noexcept { return false; }
};
