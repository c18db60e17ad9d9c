#pragma once
// Instance id -> object. An open-addressing table with empty key -1 and deleted key -2 (neither is
// a valid id: ids are even), keyed through Robert Jenkins' 32-bit integer mix. The table lives
// under "STL"; the global map object under "BaseObject".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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
void* Allocate(size_t bytes, int label);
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

class ObjectIdMap
{
public:
    typedef google::dense_hash_map<int, Object*, InstanceIDHash, std::equal_to<int>,
                                   LabelledStlAllocator<std::pair<const int, Object*>, kMemSTL>>
        Map;
    typedef Map::const_iterator const_iterator;

    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        // 131072 buckets, so that a typical run never rehashes.
        kDefaultBucketHint = 0x20000,
    };

    explicit ObjectIdMap(size_t bucketHint = kDefaultBucketHint) : m_Map(bucketHint), m_ErasedSlots(0)
    {
        Prepare(m_Map);
        CountBlocks();
    }

    // Ids -1 and -2 are the table's markers and never stored.
    void Insert(int instanceID, Object* object)
    {
        if (instanceID == kEmptyKey || instanceID == kDeletedKey)
            return;
        // Erased slots count towards the table's load; left to the table, ids that never come
        // back (every new object takes a new one) would make it double again and again.
        if (m_ErasedSlots != 0 && m_Map.size() + m_ErasedSlots + 1 > m_Map.bucket_count() / 2)
            PurgeErasedSlots();
        const Map::value_type* slots = &*m_Map.begin(size_t(0));
        const std::pair<Map::iterator, bool> inserted = m_Map.insert(Map::value_type(instanceID, object));
        inserted.first->second = object;
        // The table may build itself anew before it inserts, even for a key it holds.
        if (&*m_Map.begin(size_t(0)) != slots)
            CountBlocks();
        else if (inserted.second)
            ++m_BlockCounts[SlotOf(inserted.first) >> kBlockShift];
    }
    void Erase(int instanceID)
    {
        if (instanceID == kEmptyKey || instanceID == kDeletedKey)
            return;
        const Map::iterator it = m_Map.find(instanceID);
        if (it == m_Map.end())
            return;
        --m_BlockCounts[SlotOf(it) >> kBlockShift];
        m_Map.erase(it);
        ++m_ErasedSlots;
    }
    Object* Find(int instanceID) const
    {
        if (instanceID == kEmptyKey || instanceID == kDeletedKey)
            return nullptr;
        const_iterator it = m_Map.find(instanceID);
        return it != m_Map.end() ? it->second : nullptr;
    }
    bool Contains(int instanceID) const
    {
        return instanceID != kEmptyKey && instanceID != kDeletedKey && m_Map.find(instanceID) != m_Map.end();
    }
    // Starts loading the lines of the id's first probes (offsets 0, 1, 3, 6 and 10 from its home
    // slot): the table is larger than the caches, so a lookup of a new id waits on memory.
    // Callers that know the id early overlap that wait.
    void Prefetch(int instanceID) const
    {
        const size_t mask = m_Map.bucket_count() - 1;
        const size_t bucket = InstanceIDHash()(instanceID) & mask;
        for (size_t offset = 0; offset <= 10; offset += 64 / sizeof(Map::value_type))
            __builtin_prefetch(&*m_Map.begin((bucket + offset) & mask), 1);
    }
    // Calls visit(id, object) for every entry, in the order of begin() .. end(). One plain pass
    // over the slots (the iterators test every empty slot through the table's key comparisons)
    // that skips the blocks holding no entry: the table is sized for a large scene, and a walk
    // while it holds a few hundred objects (start-up runs several) read all of its megabytes.
    // Each object is fetched when its slot is met but visited a few entries later: walks of the
    // whole table (class queries, scene rebuilds) read each object's class, and those reads missed
    // the caches one after another.
    template <class Visit> void ForEach(Visit visit) const
    {
        if (m_Map.empty())
            return;
        const size_t kDelay = 8;
        std::pair<int, Object*> delayed[kDelay];
        size_t found = 0;
        const size_t buckets = m_Map.bucket_count();
        const Map::value_type* slots = &*m_Map.begin(size_t(0));
        for (size_t block = 0; block < m_BlockCounts.size(); ++block)
        {
            if (m_BlockCounts[block] == 0)
                continue;
            const size_t last = std::min(buckets, (block + 1) << kBlockShift);
            for (size_t i = block << kBlockShift; i < last; ++i)
            {
                const int key = slots[i].first;
                if (key == kEmptyKey || key == kDeletedKey)
                    continue;
                __builtin_prefetch(slots[i].second);
                std::pair<int, Object*>& slot = delayed[found % kDelay];
                if (found >= kDelay)
                    visit(slot.first, slot.second);
                slot = std::make_pair(key, slots[i].second);
                ++found;
            }
        }
        for (size_t i = found > kDelay ? found - kDelay : 0; i < found; ++i)
            visit(delayed[i % kDelay].first, delayed[i % kDelay].second);
    }
    size_t Size() const { return m_Map.size(); }
    size_t BucketCount() const { return m_Map.bucket_count(); }
    const_iterator begin() const { return m_Map.begin(); }
    const_iterator end() const { return m_Map.end(); }

private:
    // 64 slots (1 KB) per block: the entry count of each block lets a walk skip the empty ones.
    enum
    {
        kBlockShift = 6
    };
    typedef std::vector<uint8_t, LabelledStlAllocator<uint8_t, kMemSTL>> BlockCounts;

    size_t SlotOf(Map::const_iterator it) const { return size_t(&*it - &*m_Map.begin(size_t(0))); }
    // After the table was built anew: each block's entries counted again.
    void CountBlocks()
    {
        const size_t buckets = m_Map.bucket_count();
        m_BlockCounts.assign((buckets + (size_t(1) << kBlockShift) - 1) >> kBlockShift, 0);
        const Map::value_type* slots = &*m_Map.begin(size_t(0));
        for (size_t i = 0; !m_Map.empty() && i < buckets; ++i)
        {
            if (slots[i].first != kEmptyKey && slots[i].first != kDeletedKey)
                ++m_BlockCounts[i >> kBlockShift];
        }
    }
    static void Prepare(Map& map)
    {
        map.set_empty_key(kEmptyKey);
        map.set_deleted_key(kDeletedKey);
        // Never shrink: deleting many objects would otherwise rehash the table down and back up.
        map.min_load_factor(0.0f);
    }
    // Rebuilds the table at its size without the erased slots; it grows only when the live
    // entries need it.
    void PurgeErasedSlots()
    {
        const size_t buckets =
            m_Map.size() + 1 > m_Map.bucket_count() / 2 ? 2 * m_Map.bucket_count() : m_Map.bucket_count();
        Map fresh(buckets / 2 - 1);
        Prepare(fresh);
        for (const Map::value_type& item : m_Map)
            fresh.insert(item);
        m_Map.swap(fresh);
        m_ErasedSlots = 0;
        CountBlocks();
    }

    Map m_Map;
    size_t m_ErasedSlots;      // erased since the last rebuild: slots the table still counts as used
    BlockCounts m_BlockCounts; // entries in each block of 64 slots
};

// The process-wide map; guarded by the object-table lock except for main-thread lookups.
ObjectIdMap& GetObjectIdMap();
