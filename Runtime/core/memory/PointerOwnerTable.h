#pragma once
// One bit per 16-byte granule for every block an allocator handed out, over the full 64-bit
// address: a short directory keyed by the upper 32 address bits leads to a radix tree over the
// lower 32 (7, 7 and 5 bits, then a leaf of 512 bits covering 8 KiB).
// Not thread-safe: the owning allocator serialises access.
#include <cstddef>
#include <cstdint>

class PointerOwnerTable
{
public:
    PointerOwnerTable();
    ~PointerOwnerTable();
    PointerOwnerTable(const PointerOwnerTable&) = delete;
    PointerOwnerTable& operator=(const PointerOwnerTable&) = delete;

    // False when a table could not be taken from the system; the bit is then not set.
    bool Set(const void* pointer);
    void Clear(const void* pointer);
    bool Test(const void* pointer) const;

    // Bytes of the tables currently held (counted as the owner's bookkeeping).
    size_t GetBookKeepingBytes() const { return m_BookKeepingBytes; }

    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;
    struct DirectoryEntry
    {
        uint32_t high;
        Level1* table;
    };

    static const size_t kLeafBytes;

private:
    Level1* FindLevel1(uint32_t high) const;
    Level1* FindOrCreateLevel1(uint32_t high);
    // The leaf of the 8 KiB region met last: blocks handed out one after another mostly share
    // it, and the walk down the levels is skipped then. Cleared when that leaf is released.
    Leaf* CachedLeaf(const void* pointer) const
    {
        return m_CachedLeaf != nullptr && (uintptr_t(pointer) >> kLeafShift) == m_CachedLeafRegion
                   ? m_CachedLeaf
                   : nullptr;
    }
    void CacheLeaf(const void* pointer, Leaf* leaf) const
    {
        m_CachedLeafRegion = uintptr_t(pointer) >> kLeafShift;
        m_CachedLeaf = leaf;
    }
    static const unsigned kLeafShift = 13;

    DirectoryEntry* m_Directory;
    size_t m_DirectoryCount;
    size_t m_DirectoryCapacity;
    size_t m_BookKeepingBytes;
    mutable uintptr_t m_CachedLeafRegion;
    mutable Leaf* m_CachedLeaf;
};
