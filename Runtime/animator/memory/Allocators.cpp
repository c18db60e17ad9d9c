#include "Runtime/animator/memory/Allocators.h"

#include "Runtime/core/memory/MemoryManager.h"

namespace tarvel
{
namespace memory
{
void* TarvelAllocator::Allocate(size_t size, size_t alignment)
{
    return MallocWithLabel(size, alignment, m_Label, 0, __FILE__, __LINE__);
}

void TarvelAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    const uintptr_t p = m_Cursor + ((uintptr_t(0) - m_Cursor) & uintptr_t(alignment - 1));
    // Compared as distances from the start: no sum can wrap past the end of the address space.
    const uintptr_t used = p - m_Start;
    if (p < m_Cursor || used > m_Size || size > m_Size - used)
        return nullptr;
    m_Cursor = p + size;
    return reinterpret_cast<void*>(p);
}
} // namespace memory
} // namespace tarvel
