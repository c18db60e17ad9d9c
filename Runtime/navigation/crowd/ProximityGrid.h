#pragma once
// A hashed grid of 16-bit item ids over square cells, refilled every crowd update from the swept
// boxes of the agents and obstacles, to find what is near a box.
#include <cstdint>

class dtSpatialHashGrid
{
public:
    dtSpatialHashGrid() = default;
    ~dtSpatialHashGrid();
    dtSpatialHashGrid(const dtSpatialHashGrid&) = delete;
    dtSpatialHashGrid& operator=(const dtSpatialHashGrid&) = delete;

    bool init(int maxItems);
    void resetGrid(float cellWidth, float cellDepth);
    void addGridItem(uint16_t id, float minx, float minz, float maxx, float maxz);
    // Bit 0 of flags scans x downwards, bit 1 z; each id is written once.
    int queryGridItems(float minx, float minz, float maxx, float maxz, uint16_t* ids, int capacity,
                       int flags) const;

    int poolUsed() const { return m_PoolUsed; }
    int poolSize() const { return m_PoolSize; }
    int bucketCount() const { return m_BucketCount; }
    const int* bounds() const { return m_Bounds; }

private:
    struct Entry
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };
    int bucketOf(int x, int z) const;

    float m_InvCellWidth = 1.0F;
    float m_InvCellDepth = 1.0F;
    Entry* m_Pool = nullptr;
    int m_PoolUsed = 0;
    int m_PoolSize = 0;
    uint16_t* m_Buckets = nullptr;
    int m_BucketCount = 0;
    int m_Bounds[4] = {65535, 65535, -65535, -65535};
};
