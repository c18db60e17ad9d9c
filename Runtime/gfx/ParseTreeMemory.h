#pragma once
// Memory of parse trees and their lists: one label for every record, so a tree made by the
// driver is freed under the label it was taken with.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/core/memory/MemoryLabels.h"

namespace ShaderLab
{
enum
{
    kShaderParseMemLabel = kMemShader,
    kShaderParseAlignment = 16,
};

// Out of line so that this header does not pull in the memory manager. Never returns null:
// the standard containers would write through it.
void* AllocateParserMemory(size_t bytes);
void FreeParserMemory(void* ptr);

template <typename T> class ParserAllocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;
    template <typename U> struct rebind
    {
        typedef ParserAllocator<U> other;
    };

    ParserAllocator() noexcept {}
    template <typename U> ParserAllocator(const ParserAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocateParserMemory(count * sizeof(T))); }
    void deallocate(T* ptr, size_t) noexcept { FreeParserMemory(ptr); }

    template <typename U> bool operator==(const ParserAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const ParserAllocator<U>&) const noexcept { return false; }
};

template <class T> using ParserVector = std::vector<T, ParserAllocator<T>>;

// Records owned through pointers (shaders, sub-shaders, passes, programs, state records) are
// made and destroyed through these two.
template <class T, class... Args> T* NewParserRecord(Args&&... args)
{
    return new (AllocateParserMemory(sizeof(T))) T(std::forward<Args>(args)...);
}

template <class T> void DeleteParserRecord(T* record)
{
    if (record == nullptr)
        return;
    // A pass is destroyed through its base: free the block of the most derived object.
    void* block = record;
    if constexpr (std::is_polymorphic<T>::value)
        block = dynamic_cast<void*>(record);
    record->~T();
    FreeParserMemory(block);
}
} // namespace ShaderLab
