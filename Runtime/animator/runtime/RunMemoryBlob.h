#pragma once
// An animator's run memory (the avatar record and the controller tree below it) written as one
// relocatable block: records placed depth first in field order, each at the end of the block rounded
// up to its alignment, every offset pointer rewritten to its copy. Used for recording and replaying.
#include <cstdint>

#include "Runtime/animator/runtime/AvatarRuntime.h"

namespace tarvel
{
// Bytes of the block WriteRunMemoryBlob fills.
uint32_t RunMemoryBlobSize(const AvatarRunMemory& memory);
// `block` is 16-aligned and holds RunMemoryBlobSize bytes; it may not overlap the source.
void WriteRunMemoryBlob(const AvatarRunMemory& memory, void* block);
// True when the two trees have the same counts everywhere, so one's block can stand for the other's.
bool RunMemoryLayoutsMatch(const AvatarRunMemory& a, const AvatarRunMemory& b);
} // namespace tarvel
