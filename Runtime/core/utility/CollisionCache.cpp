/*
 * Maps a position and a surface normal to a 64-bit key and stores one entry per key. Insert and
 * Find both go through ComputeKey and then FindReservedSlot, so the two keys the hash table
 * reserves for itself are served from m_Reserved and never reach m_Map. The cell size enters only
 * through the key and is not stored, so a lookup has to pass the size used on insertion.
 */
#include "Runtime/core/utility/CollisionCache.h"

#include <climits>
#include <cmath>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"

namespace
{
const uint64_t kCellHashSeed = 0xdeadbeef186726feULL;

int32_t CellIndex(float coordinate, float cellSize)
{
    // Flooring, unlike a plain cast, keeps the cells on both sides of zero apart: with size 2, -1
    // gives cell -1 and 1 gives cell 0.
    return static_cast<int32_t>(std::floor(coordinate / cellSize));
}
} // namespace

CollisionCache::CollisionCache()
    : m_EmptyKey(HashCell(INT_MAX, INT_MAX, INT_MAX)), m_DeletedKey(HashCell(0, 0, 0)), m_Reserved()
{
    // dense_hash_map needs its empty key set before the first insertion.
    m_Map.set_empty_key(m_EmptyKey);
    m_Map.set_deleted_key(m_DeletedKey);
}

uint64_t CollisionCache::HashCell(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof(cell), kCellHashSeed);
}

int CollisionCache::GetDirectionClass(const Vector3f& normal)
{
    const float ax = std::fabs(normal.x);
    const float ay = std::fabs(normal.y);
    const float az = std::fabs(normal.z);
    // Ties favour x, then y, so (1, 1, 0) is class 0; a zero normal falls to class 1.
    if (ax >= ay && ax >= az)
        return normal.x > 0.0F ? 0 : 1;
    if (ay >= az)
        return normal.y > 0.0F ? 2 : 3;
    return normal.z > 0.0F ? 4 : 5;
}

uint64_t CollisionCache::ComputeKey(const Vector3f& position, const Vector3f& normal, float cellSize)
{
    const uint64_t hash = HashCell(CellIndex(position.x, cellSize), CellIndex(position.y, 4.0F * cellSize),
                                   CellIndex(position.z, cellSize));
    // Values 0 to 5 touch just the lowest three bits, so a cell's directions share the upper word
    // KeyHash uses and are told apart by comparing whole keys.
    return hash ^ static_cast<uint64_t>(GetDirectionClass(normal));
}

CollisionCache::ReservedSlot* CollisionCache::FindReservedSlot(uint64_t key)
{
    if (key == m_EmptyKey)
        return &m_Reserved[0];
    if (key == m_DeletedKey)
        return &m_Reserved[1];
    return nullptr;
}

const CollisionCache::ReservedSlot* CollisionCache::FindReservedSlot(uint64_t key) const
{
    return const_cast<CollisionCache*>(this)->FindReservedSlot(key);
}

bool CollisionCache::Insert(const Vector3f& position, const Vector3f& normal,
                            const CollisionCacheRecord& record, int first, int second, float cellSize)
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    Entry entry;
    entry.record = record;
    entry.first = first;
    entry.second = second;

    if (ReservedSlot* slot = FindReservedSlot(key))
    {
        slot->used = true;
        slot->entry = entry;
        return true;
    }
    m_Map[key] = entry;
    return true;
}

bool CollisionCache::Find(const Vector3f& position, const Vector3f& normal, CollisionCacheRecord& record,
                          int& first, int& second, float cellSize) const
{
    const uint64_t key = ComputeKey(position, normal, cellSize);
    const Entry* entry = nullptr;
    if (const ReservedSlot* slot = FindReservedSlot(key))
    {
        // Slots start unused because the constructor value-initialises them.
        if (slot->used)
            entry = &slot->entry;
    }
    else
    {
        Map::const_iterator found = m_Map.find(key);
        if (found != m_Map.end())
            entry = &found->second;
    }
    if (entry == nullptr)
        return false;
    record = entry->record;
    first = entry->first;
    second = entry->second;
    return true;
}
