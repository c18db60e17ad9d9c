/*
 * Keeps item ids in a hashed grid: addGridItem stores one pool entry for each cell an item's box
 * touches, and queryGridItems walks the cells of a box and collects the ids found there. Entries
 * of one bucket form a chain of pool indices that ends in kEmpty. A refill starts with resetGrid,
 * which sets the cell size, and items and queries must then use that same size.
 */
#include "Runtime/navigation/crowd/ProximityGrid.h"

#include <algorithm>
#include <cmath>

#include "Runtime/navigation/core/NavMesh.h"

namespace
{
const uint16_t kEmpty = 0xffff;

int nextPow2(int v)
{
    // Rounds up to a power of two, such as 1000 to 1024, because bucketOf masks with the count
    // minus one.
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

dtSpatialHashGrid::~dtSpatialHashGrid()
{
    dtFree(m_Pool);
    dtFree(m_Buckets);
}

bool dtSpatialHashGrid::init(int maxItems)
{
    if (maxItems <= 0)
        return false;
    // With at most 65535 entries the highest index is 65534, so no index equals kEmpty.
    const int poolSize = std::min(maxItems, 65535);
    const int bucketCount = nextPow2(poolSize);
    void* pool = dtRealloc(m_Pool, sizeof(Entry) * size_t(poolSize));
    if (pool == nullptr)
        return false;
    m_Pool = static_cast<Entry*>(pool);
    m_PoolSize = poolSize;
    void* buckets = dtRealloc(m_Buckets, sizeof(uint16_t) * size_t(bucketCount));
    if (buckets == nullptr)
    {
        // The old buckets may name entries the resized pool no longer has.
        resetGrid(1.0F, 1.0F);
        return false;
    }
    m_Buckets = static_cast<uint16_t*>(buckets);
    m_BucketCount = bucketCount;
    resetGrid(1.0F, 1.0F);
    return true;
}

void dtSpatialHashGrid::resetGrid(float cellWidth, float cellDepth)
{
    for (int i = 0; i < m_BucketCount; ++i)
        m_Buckets[i] = kEmpty;
    m_PoolUsed = 0;
    // The bounds start inverted, so the first item sets them and a query on an empty grid finds x0
    // above x1 and returns 0.
    m_Bounds[0] = 65535;
    m_Bounds[1] = 65535;
    m_Bounds[2] = -65535;
    m_Bounds[3] = -65535;
    // Only the reciprocals are kept, so the cell sizes must not be zero.
    m_InvCellWidth = 1.0F / cellWidth;
    m_InvCellDepth = 1.0F / cellDepth;
}

int dtSpatialHashGrid::bucketOf(int x, int z) const
{
    // Negative cells wrap to large unsigned values, which hash like others. Different cells can
    // share a bucket, so queries compare the stored coordinates too.
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 19349663u);
    return int(h & uint32_t(m_BucketCount - 1));
}

void dtSpatialHashGrid::addGridItem(uint16_t id, float minx, float minz, float maxx, float maxz)
{
    if (m_BucketCount == 0)
        return;
    // Rounding down keeps negative cells apart from cell 0: with cells 2 wide, a box from -1 to 3
    // covers columns -1, 0 and 1.
    const int x0 = int(std::floor(minx * m_InvCellWidth));
    const int z0 = int(std::floor(minz * m_InvCellDepth));
    const int x1 = int(std::floor(maxx * m_InvCellWidth));
    const int z1 = int(std::floor(maxz * m_InvCellDepth));
    m_Bounds[0] = std::min(m_Bounds[0], x0);
    m_Bounds[1] = std::min(m_Bounds[1], z0);
    m_Bounds[2] = std::max(m_Bounds[2], x1);
    m_Bounds[3] = std::max(m_Bounds[3], z1);
    for (int z = z0; z <= z1; ++z)
    {
        for (int x = x0; x <= x1; ++x)
        {
            // When the pool is full the item's remaining cells are not recorded, and it is found
            // only through those already added.
            if (m_PoolUsed >= m_PoolSize)
                return;
            const int bucket = bucketOf(x, z);
            Entry& e = m_Pool[m_PoolUsed];
            e.id = id;
            e.x = int16_t(x);
            e.z = int16_t(z);
            e.next = m_Buckets[bucket];
            m_Buckets[bucket] = uint16_t(m_PoolUsed);
            ++m_PoolUsed;
        }
    }
}

int dtSpatialHashGrid::queryGridItems(float minx, float minz, float maxx, float maxz, uint16_t* ids,
                                      int capacity, int flags) const
{
    if (m_BucketCount == 0 || capacity <= 0)
        return 0;
    // Clipping to the occupied bounds spares a large box the walk over empty cells.
    const int x0 = std::max(int(std::floor(minx * m_InvCellWidth)), m_Bounds[0]);
    const int z0 = std::max(int(std::floor(minz * m_InvCellDepth)), m_Bounds[1]);
    const int x1 = std::min(int(std::floor(maxx * m_InvCellWidth)), m_Bounds[2]);
    const int z1 = std::min(int(std::floor(maxz * m_InvCellDepth)), m_Bounds[3]);
    int n = 0;
    if (x0 == x1 && z0 == z1)
    {
        // Within one cell an item added once has one entry, so this path needs no search for
        // duplicates.
        for (uint16_t i = m_Buckets[bucketOf(x0, z0)]; i != kEmpty && n < capacity; i = m_Pool[i].next)
        {
            if (m_Pool[i].x == x0 && m_Pool[i].z == z0)
                ids[n++] = m_Pool[i].id;
        }
        return n;
    }
    if (x0 > x1 || z0 > z1)
        return 0;
    // The direction decides which ids are kept when capacity runs out: flags of 3 start at the
    // cell x1, z1.
    const int dx = (flags & 1) != 0 ? -1 : 1;
    const int dz = (flags & 2) != 0 ? -1 : 1;
    const int xs = dx > 0 ? x0 : x1;
    const int zs = dz > 0 ? z0 : z1;
    for (int zc = 0; zc <= z1 - z0; ++zc)
    {
        const int z = zs + dz * zc;
        for (int xc = 0; xc <= x1 - x0; ++xc)
        {
            const int x = xs + dx * xc;
            for (uint16_t i = m_Buckets[bucketOf(x, z)]; i != kEmpty; i = m_Pool[i].next)
            {
                const Entry& e = m_Pool[i];
                if (e.x != x || e.z != z)
                    continue;
                // An item spanning several cells is met once in each, so ids already written are
                // passed over.
                if (std::find(ids, ids + n, e.id) != ids + n)
                    continue;
                ids[n++] = e.id;
                if (n >= capacity)
                    return n;
            }
        }
    }
    return n;
}
