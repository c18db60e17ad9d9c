/*
 * Takes parser memory from the engine's allocator under one label and alignment, and reports a
 * failed allocation as std::bad_alloc.
 */
#include "Runtime/gfx/ParseTreeMemory.h"

#include "Runtime/core/memory/MemoryManager.h"

namespace ShaderLab
{
void* AllocateParserMemory(size_t bytes)
{
    void* ptr = MallocWithLabel(bytes, kShaderParseAlignment, kShaderParseMemLabel, 0, __FILE__, __LINE__);
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void FreeParserMemory(void* ptr)
{
    FreeWithLabel(ptr, kShaderParseMemLabel);
}
} // namespace ShaderLab
