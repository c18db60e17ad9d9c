/*
 * Finds equal positions through a chained hash table and compacts the array in place. Table
 * entries are indices of kept vertices, so comparisons read the already compacted front of
 * positions, and remap then carries the result over to the indices.
 */
#include "Runtime/core/geometry/WeldVertices.h"

#include <cstring>

namespace
{
inline uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, sizeof(u));
    return u;
}

// The multipliers are odd, so a sign bit affects only bit 31, which the mask drops; +0 and -0
// therefore share a bucket, as their equal comparison requires.
inline uint32_t HashPosition(const Vector3f& p, uint32_t mask)
{
    // Unsigned arithmetic wraps as the hash wants.
    const uint32_t k = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7FFFFFFFu;
    return (k ^ (k >> 12) ^ (k >> 22)) & mask;
}
} // namespace

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& indices,
                  std::vector<uint16_t>& remap)
{
    const size_t n = positions.size();
    size_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    // One block: bucket heads, then one chain link per vertex.
    std::vector<int32_t> table(buckets + n, -1);
    int32_t* heads = table.data();
    int32_t* links = heads + buckets;
    remap.resize(n);

    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t h = HashPosition(p, static_cast<uint32_t>(buckets - 1));
        int32_t m = heads[h];
        while (m >= 0 && !(positions[m].x == p.x && positions[m].y == p.y && positions[m].z == p.z))
            m = links[m];
        if (m >= 0)
        {
            remap[i] = static_cast<uint16_t>(m);
            continue;
        }
        remap[i] = static_cast<uint16_t>(kept);
        // kept never exceeds i, so no unread position is overwritten.
        positions[kept] = p;
        links[kept] = heads[h];
        heads[h] = static_cast<int32_t>(kept);
        ++kept;
    }

    if (kept == n)
        return false;
    positions.resize(kept);
    // Each index must be below the original vertex count.
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
