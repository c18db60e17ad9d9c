#pragma once
// Instance id -> object. An open-addressed table with linear probes, keyed through InstanceIDRunHash:
// objects are made, loaded and looked up in id order, and each run of four ids shares one cache
// line. Empty key -1 and deleted key -2 (neither is a valid id: ids are even). The table lives
// under "STL"; the global map object under "BaseObject".
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#if __has_include(<sparsehash/dense_hash_map>)
#include <sparsehash/dense_hash_map>
#else
#include <google/dense_hash_map>
#endif

#include "Runtime/core/memory/MemoryLabels.h"

class Object;

namespace object_id_map_detail
{
void* Allocate(size_t bytes, int label, size_t alignment = 16);
void Free(void* pointer, int label);
} // namespace object_id_map_detail

// Standard allocator over the memory manager with a fixed label.
template <class T, int Label> class LabelledStlAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template <class U> struct rebind
    {
        typedef LabelledStlAllocator<U, Label> other;
    };

    LabelledStlAllocator() noexcept {}
    template <class U> LabelledStlAllocator(const LabelledStlAllocator<U, Label>&) noexcept {}

    pointer allocate(size_type count)
    {
        return static_cast<pointer>(object_id_map_detail::Allocate(count * sizeof(T), Label));
    }
    void deallocate(pointer p, size_type) noexcept { object_id_map_detail::Free(p, Label); }
    size_type max_size() const noexcept { return size_type(-1) / sizeof(T); }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> void destroy(U* p) { p->~U(); }

    template <class U> bool operator==(const LabelledStlAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelledStlAllocator<U, Label>&) const noexcept { return false; }
};

// Robert Jenkins' 32-bit integer hash (six add/shift/xor steps).
struct InstanceIDHash
{
    size_t operator()(int instanceID) const
    {
        uint32_t a = static_cast<uint32_t>(instanceID);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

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

class ObjectIdMap
{
public:
    typedef std::pair<int, Object*> value_type;
    // The table type by its older name (ObjectIdMap::Map::value_type).
    typedef ObjectIdMap Map;

    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        // 131072 buckets, so that a typical run never rehashes.
        kDefaultBucketHint = 0x20000,
    };

    // Live entries in slot order.
    class const_iterator
    {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef ObjectIdMap::value_type value_type;
        typedef ptrdiff_t difference_type;
        typedef const value_type* pointer;
        typedef const value_type& reference;

        const_iterator() : m_Slot(nullptr), m_End(nullptr) {}
        reference operator*() const { return *m_Slot; }
        pointer operator->() const { return m_Slot; }
        const_iterator& operator++()
        {
            ++m_Slot;
            SkipMarkers();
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
        friend class ObjectIdMap;
        const_iterator(const value_type* slot, const value_type* end) : m_Slot(slot), m_End(end)
        {
            SkipMarkers();
        }
        void SkipMarkers()
        {
            while (m_Slot != m_End && IsMarker(m_Slot->first))
                ++m_Slot;
        }
        const value_type* m_Slot;
        const value_type* m_End;
    };

    // The table holds at least bucketHint slots (a power of two).
    explicit ObjectIdMap(size_t bucketHint = kDefaultBucketHint)
        : m_Slots(nullptr), m_Mask(0), m_Size(0), m_ErasedSlots(0)
    {
        size_t buckets = kMinBuckets;
        while (buckets < bucketHint)
            buckets *= 2;
        Allocate(buckets);
    }
    ~ObjectIdMap() { object_id_map_detail::Free(m_Slots, kMemSTL); }
    ObjectIdMap(const ObjectIdMap&) = delete;
    ObjectIdMap& operator=(const ObjectIdMap&) = delete;

    // Ids -1 and -2 are the table's markers and never stored. A held id takes the new object.
    void Insert(int instanceID, Object* object)
    {
        if (IsMarker(instanceID))
            return;
        size_t slot = HomeSlot(instanceID);
        size_t firstErased = kNoSlot;
        for (;; slot = (slot + 1) & m_Mask)
        {
            const int key = m_Slots[slot].first;
            if (key == instanceID)
            {
                if (m_Slots[slot].second != object)
                    m_RemovalStamp.fetch_add(1, std::memory_order_release);
                m_Slots[slot].second = object;
                return;
            }
            if (key == kEmptyKey)
                break;
            if (key == kDeletedKey && firstErased == kNoSlot)
                firstErased = slot;
        }
        PrefetchNextRun(instanceID);
        if (firstErased != kNoSlot)
        {
            // An erased slot on the id's own chain is used again: the load stays as it was.
            --m_ErasedSlots;
            Place(firstErased, instanceID, object);
            return;
        }
        // Erased slots count towards the load: ids never come back (every new object takes a new
        // one), so without rebuilds erased slots would fill the table.
        if (m_Size + m_ErasedSlots + 1 > BucketCount() / 2)
        {
            Rebuild(m_Size + 1 > BucketCount() / 2 ? 2 * BucketCount() : BucketCount());
            slot = HomeSlot(instanceID);
            while (m_Slots[slot].first != kEmptyKey)
                slot = (slot + 1) & m_Mask;
        }
        Place(slot, instanceID, object);
    }
    // The slot keeps a deleted marker, so that iterators and walks in progress stay valid.
    void Erase(int instanceID)
    {
        const size_t slot = FindSlot(instanceID);
        if (slot == kNoSlot)
            return;
        m_RemovalStamp.fetch_add(1, std::memory_order_release);
        m_Slots[slot].first = kDeletedKey;
        m_Slots[slot].second = nullptr;
        --m_BlockCounts[slot >> kBlockShift];
        --m_Size;
        ++m_ErasedSlots;
    }
    Object* Find(int instanceID) const
    {
        const size_t slot = FindSlot(instanceID);
        return slot != kNoSlot ? m_Slots[slot].second : nullptr;
    }
    bool Contains(int instanceID) const { return FindSlot(instanceID) != kNoSlot; }
    // Starts loading the line of the id's home slot: the table is larger than the caches, so a
    // lookup of a new id waits on memory. Callers that know the id early overlap that wait.
    void Prefetch(int instanceID) const { __builtin_prefetch(&m_Slots[HomeSlot(instanceID)], 1); }
    // Calls visit(id, object) for every entry, in the order of begin() .. end(). One plain pass
    // over the slots that skips the blocks holding no entry: the table is sized for a large scene,
    // and a walk while it holds a few hundred objects (start-up runs several) would read all of
    // it. Each object is fetched when its slot is met but visited a few entries later: walks of
    // the whole table (class queries, scene rebuilds) read each object's class, and those reads
    // missed the caches one after another.
    template <class Visit> void ForEach(Visit visit) const
    {
        if (m_Size == 0)
            return;
        const size_t kDelay = 8;
        std::pair<int, Object*> delayed[kDelay];
        size_t found = 0;
        const size_t buckets = BucketCount();
        for (size_t block = 0; block < m_BlockCounts.size(); ++block)
        {
            if (m_BlockCounts[block] == 0)
                continue;
            const size_t last = std::min(buckets, (block + 1) << kBlockShift);
            for (size_t i = block << kBlockShift; i < last; ++i)
            {
                const int key = m_Slots[i].first;
                if (IsMarker(key))
                    continue;
                __builtin_prefetch(m_Slots[i].second);
                std::pair<int, Object*>& slot = delayed[found % kDelay];
                if (found >= kDelay)
                    visit(slot.first, slot.second);
                slot = std::make_pair(key, m_Slots[i].second);
                ++found;
            }
        }
        for (size_t i = found > kDelay ? found - kDelay : 0; i < found; ++i)
            visit(delayed[i % kDelay].first, delayed[i % kDelay].second);
    }
    size_t Size() const { return m_Size; }
    // Moves on each time an id leaves the map or is given another object: while it stands still,
    // every object that was in the map is there still.
    uint32_t RemovalStamp() const { return m_RemovalStamp.load(std::memory_order_acquire); }
    size_t BucketCount() const { return m_Mask + 1; }
    const_iterator begin() const { return const_iterator(m_Slots, m_Slots + BucketCount()); }
    const_iterator end() const { return const_iterator(m_Slots + BucketCount(), m_Slots + BucketCount()); }

private:
    enum
    {
        kMinBuckets = 16,
        // 64 slots (1 KB) per block: the entry count of each block lets a walk skip the empty ones.
        kBlockShift = 6,
        // A run of four ids shares one cache line.
        kSlotAlignment = 64,
    };
    static const size_t kNoSlot = ~size_t(0);
    typedef std::vector<uint8_t, LabelledStlAllocator<uint8_t, kMemSTL>> BlockCounts;

    static bool IsMarker(int key) { return key == kEmptyKey || key == kDeletedKey; }
    size_t HomeSlot(int instanceID) const { return InstanceIDRunHash()(instanceID) & m_Mask; }
    size_t FindSlot(int instanceID) const
    {
        if (IsMarker(instanceID))
            return kNoSlot;
        for (size_t slot = HomeSlot(instanceID);; slot = (slot + 1) & m_Mask)
        {
            const int key = m_Slots[slot].first;
            if (key == instanceID)
                return slot;
            if (key == kEmptyKey)
                return kNoSlot;
        }
    }
    void Place(size_t slot, int instanceID, Object* object)
    {
        m_Slots[slot].first = instanceID;
        m_Slots[slot].second = object;
        ++m_BlockCounts[slot >> kBlockShift];
        ++m_Size;
    }
    // Objects are made in id order (file ids count up, run-time ids down): the line of the next
    // run of four ids starts loading with this one's.
    void PrefetchNextRun(int instanceID) const
    {
        const uint32_t next = uint32_t(instanceID) + (instanceID > 0 ? 8u : 0u - 8u);
        __builtin_prefetch(&m_Slots[HomeSlot(int(next))], 1);
    }
    void Allocate(size_t buckets)
    {
        m_Slots = static_cast<value_type*>(
            object_id_map_detail::Allocate(buckets * sizeof(value_type), kMemSTL, kSlotAlignment));
        for (size_t i = 0; i < buckets; ++i)
            new (&m_Slots[i]) value_type(kEmptyKey, nullptr);
        m_Mask = buckets - 1;
        m_BlockCounts.assign((buckets + (size_t(1) << kBlockShift) - 1) >> kBlockShift, 0);
    }
    // Builds the table anew at the given size, without the erased slots.
    void Rebuild(size_t buckets)
    {
        value_type* const old = m_Slots;
        const size_t oldBuckets = BucketCount();
        Allocate(buckets);
        m_Size = 0;
        m_ErasedSlots = 0;
        for (size_t i = 0; i < oldBuckets; ++i)
        {
            if (IsMarker(old[i].first))
                continue;
            size_t slot = HomeSlot(old[i].first);
            while (m_Slots[slot].first != kEmptyKey)
                slot = (slot + 1) & m_Mask;
            Place(slot, old[i].first, old[i].second);
        }
        object_id_map_detail::Free(old, kMemSTL);
    }

    value_type* m_Slots;
    size_t m_Mask;             // bucket count - 1; the count is a power of two
    size_t m_Size;             // live entries
    size_t m_ErasedSlots;      // slots holding the deleted marker: they count towards the load
    BlockCounts m_BlockCounts; // entries in each block of 64 slots
    std::atomic<uint32_t> m_RemovalStamp{0};
};

// The process-wide map; guarded by the object-table lock except for main-thread lookups.
ObjectIdMap& GetObjectIdMap();
