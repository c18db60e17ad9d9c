/*
 * Allocates a Hand with every finger unmapped, returning null when the allocator yields none.
 */
#include "Runtime/animator/human/Human.h"

#include <new>

namespace tarvel
{
Hand* NewHand(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Hand), alignof(Hand));
    return memory == nullptr ? nullptr : new (memory) Hand();
}
} // namespace tarvel
