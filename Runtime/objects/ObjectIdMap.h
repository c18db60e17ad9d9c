#pragma once
// Instance id -> object: the run-keyed table (RunKeyedTable.h) keyed through InstanceIDRunHash, as
// objects are made, loaded and looked up in id order. Empty key -1 and deleted key -2 (neither is
// a valid id: ids are even). The table lives under "STL"; the global map object under "BaseObject".
// Our own table rather than a library hash map: docs/architecture.md gives the figures.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#if __has_include(<sparsehash/dense_hash_map>)
#include <sparsehash/dense_hash_map>
#else
#include <google/dense_hash_map>
#endif

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/objects/RunKeyedTable.h"

class Object;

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
    typedef RunKeyedTable<int, Object*, InstanceIDRunHash, -1, -2, 8, kMemSTL> Table;

public:
    typedef Table::value_type value_type;
    typedef Table::const_iterator const_iterator;
    // The table type by its older name (ObjectIdMap::Map::value_type).
    typedef ObjectIdMap Map;

    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
        // 131072 buckets, so that a typical run never rehashes.
        kDefaultBucketHint = 0x20000,
    };

    // The table holds at least bucketHint slots (a power of two).
    explicit ObjectIdMap(size_t bucketHint = kDefaultBucketHint) : m_Table(bucketHint) {}
    ObjectIdMap(const ObjectIdMap&) = delete;
    ObjectIdMap& operator=(const ObjectIdMap&) = delete;

    // Ids -1 and -2 are the table's markers and never stored. A held id takes the new object.
    void Insert(int instanceID, Object* object)
    {
        const std::pair<Object**, bool> entry = m_Table.FindOrInsert(instanceID, object);
        if (entry.first != nullptr && !entry.second && *entry.first != object)
        {
            m_RemovalStamp.fetch_add(1, std::memory_order_release);
            *entry.first = object;
        }
    }
    void Erase(int instanceID)
    {
        if (m_Table.Contains(instanceID))
        {
            m_RemovalStamp.fetch_add(1, std::memory_order_release);
            m_Table.Erase(instanceID);
        }
    }
    Object* Find(int instanceID) const
    {
        Object* const* object = m_Table.Find(instanceID);
        return object != nullptr ? *object : nullptr;
    }
    bool Contains(int instanceID) const { return m_Table.Contains(instanceID); }
    void Prefetch(int instanceID) const { m_Table.Prefetch(instanceID); }
    // Calls visit(id, object) for every entry, in the order of begin() .. end(): walks of the whole
    // table (class queries, scene rebuilds) read each object's class, fetched ahead of the visit.
    template <class Visit> void ForEach(Visit visit) const { m_Table.ForEach(visit); }
    size_t Size() const { return m_Table.Size(); }
    // Moves on each time an id leaves the map or is given another object: while it stands still,
    // every object that was in the map is there still.
    uint32_t RemovalStamp() const { return m_RemovalStamp.load(std::memory_order_acquire); }
    size_t BucketCount() const { return m_Table.BucketCount(); }
    const_iterator begin() const { return m_Table.begin(); }
    const_iterator end() const { return m_Table.end(); }

private:
    Table m_Table;
    std::atomic<uint32_t> m_RemovalStamp{0};
};

namespace object_id_map_detail
{
// The map once made (at static initialisation); null before and after its life.
extern ObjectIdMap* g_Map;
ObjectIdMap& MakeMap();
} // namespace object_id_map_detail

// The process-wide map; guarded by the object-table lock except for main-thread lookups.
inline ObjectIdMap& GetObjectIdMap()
{
    ObjectIdMap* map = object_id_map_detail::g_Map;
    return map != nullptr ? *map : object_id_map_detail::MakeMap();
}
