/*
 * Exercises a cache that files a record and two integers under a cell of space and a coarse facing
 * direction. Inserting and finding both reduce position, normal and cell size to such a key, so a
 * lookup hits when cell and direction agree, even if the exact vectors differ. The tests cover the
 * cell shape, the choice of direction, replacement, and keys that clash with the table's own
 * markers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/core/utility/CollisionCache.h"

namespace
{
// One value in all bytes lets a test recognise a record by any single byte.
CollisionCacheRecord MakeRecord(unsigned char fill)
{
    CollisionCacheRecord record;
    memset(record.bytes, fill, sizeof(record.bytes));
    return record;
}

struct Found
{
    bool found = false;
    CollisionCacheRecord record = MakeRecord(0);
    int first = 0;
    int second = 0;
};

// Hands the result's own members to Find as outputs, so a test can check the flag and the stored
// values together.
Found Lookup(const CollisionCache& cache, const Vector3f& position, const Vector3f& normal, float cellSize)
{
    Found result;
    result.found = cache.Find(position, normal, result.record, result.first, result.second, cellSize);
    return result;
}

const Vector3f kUp(0.0F, 1.0F, 0.0F);

TEST(CollisionCacheTest, SameCellAndDirectionShareAnEntry)
{
    // Both positions fall into cell (2, 0, 3): x 2.1 and 2.9 round down to 2, y 0.2 and 3.9 lie
    // within the first 4 units, and z 3.9 and 3.0 give 3. The slanted normal is mostly +y, the
    // same direction as kUp.
    CollisionCache cache;
    EXPECT_TRUE(
        cache.Insert(Vector3f(2.1F, 0.2F, 3.9F), Vector3f(0.1F, 0.9F, -0.2F), MakeRecord(7), 11, 12, 1.0F));

    Found hit = Lookup(cache, Vector3f(2.9F, 3.9F, 3.0F), kUp, 1.0F);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(memcmp(hit.record.bytes, MakeRecord(7).bytes, 16), 0);
    EXPECT_EQ(hit.first, 11);
    EXPECT_EQ(hit.second, 12);

    // Same cell, but facing -y and then +x, so neither lookup may find the entry.
    EXPECT_FALSE(Lookup(cache, Vector3f(2.5F, 0.5F, 3.5F), Vector3f(0.0F, -1.0F, 0.0F), 1.0F).found);
    EXPECT_FALSE(Lookup(cache, Vector3f(2.5F, 0.5F, 3.5F), Vector3f(1.0F, 0.0F, 0.0F), 1.0F).found);
}

struct CellCase
{
    Vector3f a;
    Vector3f b;
    float cellSize;
    bool sameCell;
};

TEST(CollisionCacheTest, CellsAreFourTimesTallerThanWide)
{
    // A cell is cellSize wide and deep and four times that high. With size 2 it spans 2 by 8 by 2,
    // so y 0.0 and 7.9 share one. Below zero, -0.1 and -3.9 both divide by 4 and round down to -1.
    const CellCase cases[] = {
        {{0.5F, 0.5F, 0.5F}, {0.5F, 1.5F, 0.5F}, 1.0F, true},
        {{0.5F, 0.5F, 0.5F}, {0.5F, 3.9F, 0.5F}, 1.0F, true},
        {{0.5F, 0.5F, 0.5F}, {0.5F, 4.1F, 0.5F}, 1.0F, false},
        {{0.5F, 0.5F, 0.5F}, {1.5F, 0.5F, 0.5F}, 1.0F, false},
        {{0.5F, 0.5F, 0.5F}, {0.5F, 0.5F, 1.5F}, 1.0F, false},
        // Cells are taken by rounding down, so -0.5 and 0.5 lie in different cells.
        {{-0.5F, 0.5F, 0.5F}, {0.5F, 0.5F, 0.5F}, 1.0F, false},
        {{-0.1F, -0.1F, -0.1F}, {-0.9F, -3.9F, -0.9F}, 1.0F, true},
        {{1.0F, 0.0F, 0.0F}, {1.9F, 7.9F, 1.9F}, 2.0F, true},
    };
    for (const CellCase& c : cases)
    {
        // A new cache for each case, so that an entry from an earlier one cannot produce a hit.
        CollisionCache cache;
        cache.Insert(c.a, kUp, MakeRecord(1), 1, 2, c.cellSize);
        EXPECT_EQ(Lookup(cache, c.b, kUp, c.cellSize).found, c.sameCell)
            << c.a.x << "," << c.a.y << "," << c.a.z << " vs " << c.b.x << "," << c.b.y << "," << c.b.z;
    }
}

struct DirectionCase
{
    Vector3f normal;
    int direction;
};

TEST(CollisionCacheTest, NormalsReduceToSixAxisDirections)
{
    // The largest component by absolute value picks the axis, and its sign picks between the even
    // number for positive and the odd one for negative. Ties go to x first, then y: (0.1, 0.5,
    // 0.5) gives 2. The zero vector ties on x and is not positive, so it gives 1.
    const DirectionCase cases[] = {
        {{1.0F, 0.0F, 0.0F}, 0}, {{-1.0F, 0.0F, 0.0F}, 1}, {{0.0F, 1.0F, 0.0F}, 2}, {{0.0F, -1.0F, 0.0F}, 3},
        {{0.0F, 0.0F, 1.0F}, 4}, {{0.0F, 0.0F, -1.0F}, 5}, {{0.5F, 0.5F, 0.5F}, 0}, {{-0.5F, 0.5F, 0.5F}, 1},
        {{0.1F, 0.5F, 0.5F}, 2}, {{0.1F, -0.5F, 0.5F}, 3}, {{0.0F, 0.0F, 0.0F}, 1}, {{0.3F, 0.2F, -0.9F}, 5},
    };
    for (const DirectionCase& c : cases)
        EXPECT_EQ(CollisionCache::GetDirectionClass(c.normal), c.direction)
            << c.normal.x << "," << c.normal.y << "," << c.normal.z;
}

TEST(CollisionCacheTest, InsertingAgainReplacesTheWholeEntry)
{
    CollisionCache cache;
    const Vector3f position(5.5F, 5.5F, 5.5F);
    cache.Insert(position, kUp, MakeRecord(1), 1, 2, 1.0F);
    // Record and both integers all differ from the first insert, so a leftover from the old entry
    // would show.
    cache.Insert(position, kUp, MakeRecord(9), 30, 40, 1.0F);
    Found hit = Lookup(cache, position, kUp, 1.0F);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.record.bytes[0], 9);
    EXPECT_EQ(hit.record.bytes[15], 9);
    EXPECT_EQ(hit.first, 30);
    EXPECT_EQ(hit.second, 40);
}

TEST(CollisionCacheTest, CellsHashingToTheTableMarkersAreKept)
{
    // The origin cell facing +x hashes to the table's deleted marker, a key the table itself
    // refuses to hold (with its assertions on it aborts).
    const Vector3f origin(0.25F, 0.25F, 0.25F);
    const Vector3f plusX(1.0F, 0.0F, 0.0F);
    // The rest of the test depends on this match; if the hashing changed, the origin would no
    // longer reach the marker and the checks below would prove nothing.
    ASSERT_EQ(CollisionCache::ComputeKey(origin, plusX, 1.0F), CollisionCache::HashCell(0, 0, 0));

    CollisionCache cache;
    // Nothing is stored yet, so a marker held by the table itself must not pass for an entry.
    EXPECT_FALSE(Lookup(cache, origin, plusX, 1.0F).found);
    // Neighbours first, so that the table already holds entries around the marker's bucket.
    for (int i = 1; i <= 200; ++i)
        cache.Insert(Vector3f(static_cast<float>(i), 0.0F, 0.0F), plusX,
                     MakeRecord(static_cast<unsigned char>(i)), i, -i, 1.0F);
    cache.Insert(origin, plusX, MakeRecord(0xAB), 77, 78, 1.0F);
    // Shares the origin cell but faces +y, so it must stay apart from the entry before it.
    cache.Insert(origin, kUp, MakeRecord(0xCD), 79, 80, 1.0F);

    Found hit = Lookup(cache, origin, plusX, 1.0F);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.record.bytes[3], 0xAB);
    EXPECT_EQ(hit.first, 77);
    EXPECT_EQ(hit.second, 78);
    EXPECT_EQ(Lookup(cache, origin, kUp, 1.0F).first, 79);
    EXPECT_FALSE(Lookup(cache, origin, Vector3f(-1.0F, 0.0F, 0.0F), 1.0F).found);

    // Replacing has to work for the marker key too, not just the first insert.
    cache.Insert(origin, plusX, MakeRecord(0x11), 5, 6, 1.0F);
    EXPECT_EQ(Lookup(cache, origin, plusX, 1.0F).first, 5);

    // Growing the table moves every entry; none may be lost.
    for (int i = 1; i <= 200; ++i)
    {
        // The inserts used x from 1 to 200 with cell size 1, so each i has a cell of its own, and
        // 200 still fits in the byte that fills the record.
        Found entry = Lookup(cache, Vector3f(static_cast<float>(i), 0.0F, 0.0F), plusX, 1.0F);
        ASSERT_TRUE(entry.found) << i;
        EXPECT_EQ(entry.first, i);
        EXPECT_EQ(entry.second, -i);
        EXPECT_EQ(entry.record.bytes[0], static_cast<unsigned char>(i));
    }
}
} // namespace
