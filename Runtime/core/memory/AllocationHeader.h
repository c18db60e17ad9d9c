#pragma once
// Header word in front of every block of the default and heap allocators, and its alignment pad.
//
//   raw: [pad bytes ... (32-bit pad length in the last four)] [size << 1 | padded] [block]
//
// The header is a full size_t so sizes of 2 GiB and more fit; the pad length word is written only
// when the pad is not 0, and then the pad is at least the header size (raw is 8-aligned), so the
// word always lies inside the pad.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace AllocationHeader
{
const size_t kHeaderSize = sizeof(size_t);
// Largest pad plus the header: size + alignment + kSlack bytes always hold the block.
const size_t kSlack = kHeaderSize - 1;
// Keeps size << 1 and the slack sums far from overflow.
const size_t kMaxBlockSize = SIZE_MAX >> 4;

inline size_t GetNeededSize(size_t size, size_t alignment)
{
    return size + alignment + kSlack;
}

inline size_t GetPad(const void* raw, size_t alignment)
{
    return (size_t(0) - reinterpret_cast<uintptr_t>(raw) - kHeaderSize) & (alignment - 1);
}

inline size_t* HeaderOf(const void* block)
{
    return reinterpret_cast<size_t*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
}

inline size_t GetSize(const void* block)
{
    return *HeaderOf(block) >> 1;
}
inline bool HasPad(const void* block)
{
    return (*HeaderOf(block) & 1) != 0;
}

inline size_t GetPadOf(const void* block)
{
    if (!HasPad(block))
        return 0;
    uint32_t pad;
    std::memcpy(&pad, static_cast<const char*>(block) - kHeaderSize - sizeof(uint32_t), sizeof(pad));
    return pad;
}

inline void* GetRaw(const void* block)
{
    return const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize - GetPadOf(block);
}

// Writes the header (and pad word) for a block of size bytes at raw + pad + header.
inline void* Write(void* raw, size_t pad, size_t size)
{
    char* block = static_cast<char*>(raw) + pad + kHeaderSize;
    *HeaderOf(block) = (size << 1) | (pad != 0 ? 1 : 0);
    if (pad != 0)
    {
        const uint32_t padWord = uint32_t(pad);
        std::memcpy(block - kHeaderSize - sizeof(uint32_t), &padWord, sizeof(padWord));
    }
    return block;
}
} // namespace AllocationHeader
