#pragma once
// Two-level segregated-fit heap laid over one caller-supplied memory block: allocate, free and
// reallocate in constant time. The heap's control data lives at the start of the block, so there
// is nothing to release but the block itself. Not thread-safe.
#include <cstddef>

struct TlsfHeap;

// Null when the block is too small for the control data and one minimal block, or larger than
// the biggest pool the heap indexes.
TlsfHeap* TlsfCreate(void* memory, size_t bytes);
void TlsfDestroy(TlsfHeap* heap);

// Blocks are 8-aligned. Null when nothing fits.
void* TlsfAllocate(TlsfHeap* heap, size_t size);
void TlsfFree(TlsfHeap* heap, void* block);
// Grows or shrinks in place when it can, else moves the contents to a new block of this heap.
// Null (the block untouched) when nothing fits; size 0 frees the block and returns null.
void* TlsfReallocate(TlsfHeap* heap, void* block, size_t size);

// Usable bytes of a block.
size_t TlsfBlockSize(const void* block);
// Number of broken invariants found in the free lists and the physical block chain; 0 when sound.
int TlsfCheck(const TlsfHeap* heap);
// Visits every block of the pool in address order.
typedef void (*TlsfWalker)(void* block, size_t size, bool used, void* userData);
void TlsfWalk(const TlsfHeap* heap, TlsfWalker walker, void* userData);

// Bytes the heap takes for itself from the block it is created over.
size_t TlsfOverhead();
