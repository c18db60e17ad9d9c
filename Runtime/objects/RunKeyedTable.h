#pragma once
// An open-addressed table with linear probes for keys that come in runs (instance ids, the
// loader's file locations). With a hash that keeps a run of four keys in four neighbouring slots,
// the slots of 16 bytes or less of a run share one cache line and a lookup in order touches a new
// line once per run. Two key values mark the empty and erased slots; erased slots count towards
// the load until the table is rebuilt or they end a probe chain, and the table never shrinks. Each block of
// 64 slots keeps its entry count, so that a walk skips the empty blocks of a table sized for a large scene.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/core/memory/LabelAllocator.h"

namespace object_id_map_detail
{
void* Allocate(size_t bytes, int label, size_t alignment = 16);
void Free(void* pointer, int label);
} // namespace object_id_map_detail

// Hashes for tables keyed by ids that come in runs. A file's local ids, and the instance ids
// handed out while it loads or while a scene is built, come in runs that are then looked up in
// order. These hashes keep each run of four neighbouring keys in four neighbouring slots (one
// cache line where a full mix spends four misses) and scatter the runs, so probe chains stay as
// short as with a full mix.
inline size_t MixRunOfFour(uint64_t run, size_t offsetInRun)
{
    run ^= run >> 33;
    run *= 0xff51afd7ed558ccdull;
    run ^= run >> 33;
    return (size_t(run) << 2) | offsetInRun;
}

// Instance ids count in twos (up for file objects, down for run-time ones).
struct InstanceIDRunHash
{
    size_t operator()(int instanceID) const
    {
        const uint32_t id = uint32_t(instanceID);
        return MixRunOfFour(id >> 3, (id >> 1) & 3u);
    }
};

// RunStride: the key distance from one run to the next. Entries are made in key order (signed
// keys below zero in falling order), so a new entry starts loading the next run's line.
template <class Key, class Value, class Hash, Key EmptyKey, Key ErasedKey, Key RunStride, int Label>
class RunKeyedTable
{
    static_assert(std::is_trivially_copyable<Key>::value && std::is_trivially_copyable<Value>::value,
                  "slots are copied and freed as plain memory");

public:
    typedef std::pair<Key, Value> value_type;

    // Live entries in slot order.
    class const_iterator
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef RunKeyedTable::value_type value_type;
        typedef ptrdiff_t difference_type;
        typedef const value_type* pointer;
        typedef const value_type& reference;

        const_iterator() : m_Slot(nullptr), m_End(nullptr) {}
        reference operator*() const { return *m_Slot; }
        pointer operator->() const { return m_Slot; }
        const_iterator& operator++()
        {
            ++m_Slot;
            Skip();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_Slot == other.m_Slot; }
        bool operator!=(const const_iterator& other) const { return m_Slot != other.m_Slot; }

    private:
        friend class RunKeyedTable;
        const_iterator(const value_type* slot, const value_type* end) : m_Slot(slot), m_End(end) { Skip(); }
        void Skip()
        {
            while (m_Slot != m_End && IsMarker(m_Slot->first))
                ++m_Slot;
        }
        const value_type* m_Slot;
        const value_type* m_End;
    };

    // The table holds at least bucketHint slots (a power of two).
    explicit RunKeyedTable(size_t bucketHint = kDefaultBuckets)
    {
        size_t buckets = kMinBuckets;
        while (buckets < bucketHint)
            buckets *= 2;
        Allocate(buckets);
    }
    ~RunKeyedTable() { object_id_map_detail::Free(m_Slots, Label); }
    RunKeyedTable(const RunKeyedTable&) = delete;
    RunKeyedTable& operator=(const RunKeyedTable&) = delete;

    // The key's value, or null. Marker keys are never held.
    const Value* Find(Key key) const
    {
        const size_t slot = FindSlot(key);
        return slot != kNoSlot ? &m_Slots[slot].second : nullptr;
    }
    Value* Find(Key key)
    {
        const size_t slot = FindSlot(key);
        return slot != kNoSlot ? &m_Slots[slot].second : nullptr;
    }
    bool Contains(Key key) const { return FindSlot(key) != kNoSlot; }
    // The key's value and false when held; otherwise a new entry holding `value` and true. The
    // pointer is valid until the next insert. Marker keys give null.
    std::pair<Value*, bool> FindOrInsert(Key key, const Value& value)
    {
        if (IsMarker(key))
            return std::make_pair(static_cast<Value*>(nullptr), false);
        size_t slot = Home(key);
        size_t firstErased = kNoSlot;
        for (;; slot = (slot + 1) & m_Mask)
        {
            const Key held = m_Slots[slot].first;
            if (held == key)
                return std::make_pair(&m_Slots[slot].second, false);
            if (held == EmptyKey)
                break;
            if (held == ErasedKey && firstErased == kNoSlot)
                firstErased = slot;
        }
        __builtin_prefetch(&m_Slots[Home(NextRun(key))], 1);
        if (firstErased != kNoSlot)
        {
            // An erased slot on the key's own chain is used again: the load stays as it was.
            --m_Erased;
            slot = firstErased;
        }
        else if (m_Size + m_Erased + 1 > BucketCount() / 2)
        {
            // Erased slots count towards the load: keys seldom come back, so without rebuilds
            // erased slots would fill the table.
            Rebuild(m_Size + 1 > BucketCount() / 2 ? 2 * BucketCount() : BucketCount());
            slot = Home(key);
            while (m_Slots[slot].first != EmptyKey)
                slot = (slot + 1) & m_Mask;
        }
        Place(slot, key, value);
        return std::make_pair(&m_Slots[slot].second, true);
    }
    // Sets the key's value, adding the entry when needed.
    void Set(Key key, const Value& value)
    {
        const std::pair<Value*, bool> entry = FindOrInsert(key, value);
        if (entry.first != nullptr)
            *entry.first = value;
    }
    // The slot keeps an erased marker, so that iterators and walks in progress stay valid.
    bool Erase(Key key)
    {
        const size_t slot = FindSlot(key);
        if (slot == kNoSlot)
            return false;
        m_Slots[slot].first = ErasedKey;
        m_Slots[slot].second = Value();
        --m_BlockCounts[slot >> kBlockShift];
        --m_Size;
        ++m_Erased;
        // A probe that reaches an erased slot just before an empty one stops there anyway: such
        // slots go back to empty and stop counting towards the load, so that a table emptied by one
        // round of objects takes the next without a rebuild.
        for (size_t at = slot; m_Slots[at].first == ErasedKey && m_Slots[(at + 1) & m_Mask].first == EmptyKey;
             at = (at - 1) & m_Mask)
        {
            m_Slots[at].first = EmptyKey;
            --m_Erased;
        }
        return true;
    }
    // Rebuilds the table at its size without the erased slots.
    void DropErasedSlots()
    {
        if (m_Erased != 0)
            Rebuild(BucketCount());
    }
    // Starts loading the line of the key's home slot: a lookup of a new key in a table larger
    // than the caches waits on memory, and callers that know the key early overlap that wait.
    void Prefetch(Key key) const { __builtin_prefetch(&m_Slots[Home(key)], 1); }

    // Calls visit(key, value) for every entry, in the order of begin() .. end(), in one pass over
    // the blocks that hold entries. Pointer values are fetched when their slot is met but visited
    // a few entries later, so that visits reading what they point at do not miss one after another.
    template <class Visit> void ForEach(Visit visit) const
    {
        if (m_Size == 0)
            return;
        const size_t kDelay = std::is_pointer<Value>::value ? 8 : 1;
        value_type delayed[kDelay];
        size_t found = 0;
        const size_t buckets = BucketCount();
        for (size_t block = 0; block < m_BlockCounts.size(); ++block)
        {
            if (m_BlockCounts[block] == 0)
                continue;
            const size_t last = std::min(buckets, (block + 1) << kBlockShift);
            for (size_t i = block << kBlockShift; i < last; ++i)
            {
                const Key key = m_Slots[i].first;
                if (IsMarker(key))
                    continue;
                if constexpr (std::is_pointer<Value>::value)
                    __builtin_prefetch(m_Slots[i].second);
                value_type& slot = delayed[found % kDelay];
                if (found >= kDelay)
                    visit(slot.first, slot.second);
                slot = m_Slots[i];
                ++found;
            }
        }
        for (size_t i = found > kDelay ? found - kDelay : 0; i < found; ++i)
            visit(delayed[i % kDelay].first, delayed[i % kDelay].second);
    }

    size_t Size() const { return m_Size; }
    size_t BucketCount() const { return m_Mask + 1; }
    const_iterator begin() const { return const_iterator(m_Slots, m_Slots + BucketCount()); }
    const_iterator end() const { return const_iterator(m_Slots + BucketCount(), m_Slots + BucketCount()); }

private:
    static const size_t kMinBuckets = 16;
    static const size_t kDefaultBuckets = 64;
    // 64 slots per block: the entry count of each block lets a walk skip the empty ones.
    static const size_t kBlockShift = 6;
    static const size_t kNoSlot = ~size_t(0);

    typedef typename std::make_unsigned<Key>::type Unsigned;
    typedef std::vector<uint8_t, LabelAllocator<uint8_t, Label>> BlockCounts;

    static bool IsMarker(Key key) { return key == EmptyKey || key == ErasedKey; }
    static Key NextRun(Key key)
    {
        const bool falling = std::is_signed<Key>::value && key < Key(0);
        return Key(falling ? Unsigned(key) - Unsigned(RunStride) : Unsigned(key) + Unsigned(RunStride));
    }
    size_t Home(Key key) const { return Hash()(key) & m_Mask; }
    size_t FindSlot(Key key) const
    {
        if (IsMarker(key))
            return kNoSlot;
        for (size_t slot = Home(key);; slot = (slot + 1) & m_Mask)
        {
            const Key held = m_Slots[slot].first;
            if (held == key)
                return slot;
            if (held == EmptyKey)
                return kNoSlot;
        }
    }
    void Place(size_t slot, Key key, const Value& value)
    {
        m_Slots[slot].first = key;
        m_Slots[slot].second = value;
        ++m_BlockCounts[slot >> kBlockShift];
        ++m_Size;
    }
    void Allocate(size_t buckets)
    {
        // A run's slots share one cache line.
        m_Slots =
            static_cast<value_type*>(object_id_map_detail::Allocate(buckets * sizeof(value_type), Label, 64));
        for (size_t i = 0; i < buckets; ++i)
            new (&m_Slots[i]) value_type(EmptyKey, Value());
        m_Mask = buckets - 1;
        m_Size = 0;
        m_Erased = 0;
        m_BlockCounts.assign((buckets + (size_t(1) << kBlockShift) - 1) >> kBlockShift, 0);
    }
    // Builds the table anew at the given size, without the erased slots.
    void Rebuild(size_t buckets)
    {
        value_type* const old = m_Slots;
        const size_t oldBuckets = BucketCount();
        Allocate(buckets);
        for (size_t i = 0; i < oldBuckets; ++i)
        {
            if (IsMarker(old[i].first))
                continue;
            size_t slot = Home(old[i].first);
            while (m_Slots[slot].first != EmptyKey)
                slot = (slot + 1) & m_Mask;
            Place(slot, old[i].first, old[i].second);
        }
        object_id_map_detail::Free(old, Label);
    }

    value_type* m_Slots;
    size_t m_Mask;             // bucket count - 1; the count is a power of two
    size_t m_Size;             // live entries
    size_t m_Erased;           // slots holding the erased marker: they count towards the load
    BlockCounts m_BlockCounts; // entries in each block of 64 slots
};
