/*
 * Records which addresses are in use as single bits in a sparse tree, so that membership can be
 * tested without touching the memory pointed to. An address is split into a directory key, three
 * table indices and a bit position; setting a bit creates the missing tables on the way down,
 * while testing and clearing stop at the first gap. The last leaf visited is remembered and lets
 * neighbouring addresses skip the walk. Clearing the last bit of a leaf releases it and must also
 * drop that shortcut.
 */
#include "Runtime/core/memory/PointerOwnerTable.h"

#include "Runtime/core/memory/LowLevelAllocator.h"

// Covers 8 KiB: 16 words of 32 bits, each bit standing for 16 bytes. The count must change only
// when a bit really changes, because it decides when the leaf is freed.
struct PointerOwnerTable::Leaf
{
    uint32_t bits[16]; // word by address bits 9 to 12, bit by bits 4 to 8
    uint32_t count;    // set bits: the leaf goes when it drops to 0
};

struct PointerOwnerTable::Level3
{
    Leaf* entries[32]; // address bits 13 to 17
    size_t count;
};

struct PointerOwnerTable::Level2
{
    Level3* entries[128]; // address bits 18 to 24
    size_t count;
};

struct PointerOwnerTable::Level1
{
    Level2* entries[128]; // address bits 25 to 31
    size_t count;
};

// Defined here because the leaf type is complete only in this file.
const size_t PointerOwnerTable::kLeafBytes = sizeof(PointerOwnerTable::Leaf);

namespace
{
struct Index
{
    uint32_t high, l1, l2, l3, word, bit;
};

// Address 0x12345670 gives high 0, l1 9, l2 13, l3 2, word 11 and bit 7. The low 4 bits are
// dropped, so 0x12345678 maps to the same bit; two pointers inside one 16-byte granule cannot be
// told apart.
Index Split(const void* pointer)
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    Index index;
    index.high = uint32_t(address >> 32);
    index.l1 = uint32_t(address >> 25) & 127;
    index.l2 = uint32_t(address >> 18) & 127;
    index.l3 = uint32_t(address >> 13) & 31;
    index.word = uint32_t(address >> 9) & 15;
    index.bit = uint32_t(address >> 4) & 31;
    return index;
}

// Zeroed memory is what makes a new table valid: its entries read as null, its bits as clear and
// its count as 0. The byte count grows only on success.
template <typename T> T* TakeTable(size_t& bookKeeping)
{
    T* table = static_cast<T*>(LowLevelAllocator::Calloc(1, sizeof(T)));
    if (table != nullptr)
        bookKeeping += sizeof(T);
    return table;
}
} // namespace

PointerOwnerTable::PointerOwnerTable()
    : m_Directory(nullptr), m_DirectoryCount(0), m_DirectoryCapacity(0), m_BookKeepingBytes(0),
      m_CachedLeafRegion(0), m_CachedLeaf(nullptr)
{
}

PointerOwnerTable::~PointerOwnerTable()
{
    // Goes bottom up, since each table holds the only tree pointers to the tables below it.
    for (size_t d = 0; d < m_DirectoryCount; ++d)
    {
        Level1* level1 = m_Directory[d].table;
        for (Level2* level2 : level1->entries)
        {
            if (level2 == nullptr)
                continue;
            for (Level3* level3 : level2->entries)
            {
                if (level3 == nullptr)
                    continue;
                for (Leaf* leaf : level3->entries)
                    LowLevelAllocator::Free(leaf);
                LowLevelAllocator::Free(level3);
            }
            LowLevelAllocator::Free(level2);
        }
        LowLevelAllocator::Free(level1);
    }
    LowLevelAllocator::Free(m_Directory);
}

PointerOwnerTable::Level1* PointerOwnerTable::FindLevel1(uint32_t high) const
{
    // A process has its heap in a handful of 4 GiB regions, so a linear look is enough.
    for (size_t d = 0; d < m_DirectoryCount; ++d)
    {
        if (m_Directory[d].high == high)
            return m_Directory[d].table;
    }
    return nullptr;
}

PointerOwnerTable::Level1* PointerOwnerTable::FindOrCreateLevel1(uint32_t high)
{
    if (Level1* found = FindLevel1(high))
        return found;
    if (m_DirectoryCount == m_DirectoryCapacity)
    {
        // Capacity runs 4, 8, 16 and so on, and only the added entries are counted as bookkeeping.
        // When growth fails, the old directory and its capacity stay in place.
        const size_t capacity = m_DirectoryCapacity == 0 ? 4 : m_DirectoryCapacity * 2;
        void* grown = LowLevelAllocator::Realloc(m_Directory, capacity * sizeof(DirectoryEntry));
        if (grown == nullptr)
            return nullptr;
        m_BookKeepingBytes += (capacity - m_DirectoryCapacity) * sizeof(DirectoryEntry);
        m_Directory = static_cast<DirectoryEntry*>(grown);
        m_DirectoryCapacity = capacity;
    }
    Level1* table = TakeTable<Level1>(m_BookKeepingBytes);
    if (table == nullptr)
        return nullptr;
    // The entry is filled only once its table exists, so each counted directory entry has a table,
    // which the destructor relies on.
    m_Directory[m_DirectoryCount].high = high;
    m_Directory[m_DirectoryCount].table = table;
    ++m_DirectoryCount;
    return table;
}

bool PointerOwnerTable::Set(const void* pointer)
{
    const Index index = Split(pointer);
    // The cached region is the whole address shifted by 13, upper bits included, so a hit means
    // that all table indices match and only word and bit remain to be applied.
    if (Leaf* cached = CachedLeaf(pointer))
    {
        const uint32_t mask = 1u << index.bit;
        // Setting a bit twice must not count twice, or the leaf would never reach 0 and be
        // released.
        if ((cached->bits[index.word] & mask) == 0)
        {
            cached->bits[index.word] |= mask;
            ++cached->count;
        }
        return true;
    }
    Level1* level1 = FindOrCreateLevel1(index.high);
    if (level1 == nullptr)
        return false;
    // A reference to the slot, so that a new table is stored straight into its parent. If a deeper
    // table then fails, the ones already linked stay for later calls and for the destructor.
    Level2*& level2 = level1->entries[index.l1];
    if (level2 == nullptr)
    {
        if ((level2 = TakeTable<Level2>(m_BookKeepingBytes)) == nullptr)
            return false;
        ++level1->count;
    }
    Level3*& level3 = level2->entries[index.l2];
    if (level3 == nullptr)
    {
        if ((level3 = TakeTable<Level3>(m_BookKeepingBytes)) == nullptr)
            return false;
        ++level2->count;
    }
    Leaf*& leaf = level3->entries[index.l3];
    if (leaf == nullptr)
    {
        if ((leaf = TakeTable<Leaf>(m_BookKeepingBytes)) == nullptr)
            return false;
        ++level3->count;
    }
    CacheLeaf(pointer, leaf);
    const uint32_t mask = 1u << index.bit;
    if ((leaf->bits[index.word] & mask) == 0)
    {
        leaf->bits[index.word] |= mask;
        ++leaf->count;
    }
    return true;
}

// Clearing an address that was never set does nothing at any level, so the counts cannot fall
// below the number of set bits.
void PointerOwnerTable::Clear(const void* pointer)
{
    const Index index = Split(pointer);
    if (Leaf* cached = CachedLeaf(pointer))
    {
        const uint32_t mask = 1u << index.bit;
        if ((cached->bits[index.word] & mask) == 0)
            return;
        // The shortcut is taken only while other bits remain, because releasing the leaf needs its
        // slot in the parent table, which the cache does not hold.
        if (cached->count > 1)
        {
            cached->bits[index.word] &= ~mask;
            --cached->count;
            return;
        }
        // The leaf's last bit: the walk below releases it.
    }
    Level1* level1 = FindLevel1(index.high);
    if (level1 == nullptr)
        return;
    Level2* level2 = level1->entries[index.l1];
    if (level2 == nullptr)
        return;
    Level3* level3 = level2->entries[index.l2];
    if (level3 == nullptr)
        return;
    Leaf*& leaf = level3->entries[index.l3];
    if (leaf == nullptr)
        return;
    const uint32_t mask = 1u << index.bit;
    if ((leaf->bits[index.word] & mask) == 0)
        return;
    leaf->bits[index.word] &= ~mask;
    if (--leaf->count != 0)
        CacheLeaf(pointer, leaf);
    else
    {
        // Without this, the next address in the same region would be looked up in a freed leaf.
        if (leaf == m_CachedLeaf)
            m_CachedLeaf = nullptr;
        // Leaves are released so that a table over a freed region costs nothing; upper levels stay.
        LowLevelAllocator::Free(leaf);
        // The slot is a reference into the parent, so this unlinks the leaf; a later Set in the
        // region then creates a new one.
        leaf = nullptr;
        --level3->count;
        m_BookKeepingBytes -= sizeof(Leaf);
    }
}

// Although const, this updates the cached leaf, so calls to it need the same serialisation as Set
// and Clear.
bool PointerOwnerTable::Test(const void* pointer) const
{
    const Index index = Split(pointer);
    if (const Leaf* cached = CachedLeaf(pointer))
        return (cached->bits[index.word] & (1u << index.bit)) != 0;
    const Level1* level1 = FindLevel1(index.high);
    if (level1 == nullptr)
        return false;
    const Level2* level2 = level1->entries[index.l1];
    if (level2 == nullptr)
        return false;
    const Level3* level3 = level2->entries[index.l2];
    if (level3 == nullptr)
        return false;
    Leaf* leaf = level3->entries[index.l3];
    if (leaf == nullptr)
        return false;
    CacheLeaf(pointer, leaf);
    return (leaf->bits[index.word] & (1u << index.bit)) != 0;
}
