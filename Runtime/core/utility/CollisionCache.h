#pragma once
// Remembers the last collision result per grid cell and surface direction, so that particles
// hitting the same region of the same surface can skip a physics query.
#include <cstddef>
#include <cstdint>
#include <functional>

#include <sparsehash/dense_hash_map>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/memory/LabelAllocator.h"

// Opaque to the cache: the collision module keeps a surface description here. 16 bytes.
struct CollisionCacheRecord
{
    alignas(8) unsigned char bytes[16];
};

namespace collision_cache_detail
{
// The table picks buckets from the key's upper word; its lower bits carry the direction.
struct KeyHash
{
    size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
};
} // namespace collision_cache_detail

class CollisionCache
{
public:
    CollisionCache();

    // Inserts, or overwrites the record and both integers of an existing entry. Always true.
    bool Insert(const Vector3f& position, const Vector3f& normal, const CollisionCacheRecord& record,
                int first, int second, float cellSize);
    // Copies the entry out; false when there is none.
    bool Find(const Vector3f& position, const Vector3f& normal, CollisionCacheRecord& record, int& first,
              int& second, float cellSize) const;

    // The hash of the cell (vertical cells four times taller) with the normal's axis direction
    // (0 to 5: +x, -x, +y, -y, +z, -z) XOR-ed into its low bits.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize);
    static int GetDirectionClass(const Vector3f& normal);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);

private:
    struct Entry // 24 bytes
    {
        CollisionCacheRecord record;
        int32_t first;
        int32_t second;
    };
    typedef google::dense_hash_map<uint64_t, Entry, collision_cache_detail::KeyHash, std::equal_to<uint64_t>,
                                   LabelAllocator<std::pair<const uint64_t, Entry>, kMemSTL>>
        Map;

    // The table cannot hold its empty and deleted keys, yet real cells hash to them (the deleted
    // key is the origin cell facing +x), so those two entries are kept beside it.
    struct ReservedSlot
    {
        bool used;
        Entry entry;
    };
    ReservedSlot* FindReservedSlot(uint64_t key);
    const ReservedSlot* FindReservedSlot(uint64_t key) const;

    Map m_Map;
    uint64_t m_EmptyKey;
    uint64_t m_DeletedKey;
    ReservedSlot m_Reserved[2]; // [0] empty key, [1] deleted key
};
