/*
 * Checks how DynamicArray grows, borrows, copies and gives up its storage, and in which order
 * IndexFreeList hands out ids. The tests follow storage identity through Data(), ownership through
 * OwnsStorage() and the growth policy through Capacity(), so a change in any of these shows up
 * even when the element values stay right. The failure tests capture the log and then check that
 * the old pointer and contents are still in place. Each test builds its own containers and shares
 * no state with the others.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/containers/IndexFreeList.h"
#include "tests/core/log/LogCapture.h"

TEST(DynamicArray, EmplaceBackDoublesCapacityFromOne)
{
    DynamicArray<int> array;
    EXPECT_EQ(nullptr, array.Data());
    // An array built without arguments carries the label 57; AssignCopyAndMove passes its own.
    EXPECT_EQ(57, array.Label());
    // Capacity after each append. The fifth element finds all 4 slots taken and doubles to 8, the
    // ninth doubles to 16.
    const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        array.EmplaceBack() = int(i * 10);
        EXPECT_EQ(i + 1, array.Size());
        EXPECT_EQ(expected[i], array.Capacity()) << "after element " << i;
    }
    for (uint32_t i = 0; i < array.Size(); ++i)
        EXPECT_EQ(int(i * 10), array[i]);
    EXPECT_TRUE(array.OwnsStorage());
}

TEST(DynamicArray, WrappedStorageIsCopiedOnFirstGrowthAndNeverFreed)
{
    int buffer[4] = {1, 2, 3, 4};
    {
        // Size 4 of capacity 4: the wrapped buffer is full, so the next append has to move to
        // storage of the array's own.
        DynamicArray<int> array(buffer, 4, 4);
        EXPECT_FALSE(array.OwnsStorage());
        EXPECT_EQ(buffer, array.Data());
        // Room enough: no copy yet.
        EXPECT_TRUE(array.Reserve(3));
        EXPECT_EQ(buffer, array.Data());

        array.EmplaceBack() = 5;
        EXPECT_TRUE(array.OwnsStorage());
        EXPECT_NE(buffer, array.Data());
        EXPECT_EQ(8u, array.Capacity());
        ASSERT_EQ(5u, array.Size());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(i + 1, array[i]);
        // Written after the move to own storage. The check on buffer[0] below fails if the two
        // still share memory.
        array[0] = 100;
    }
    EXPECT_EQ(1, buffer[0]);

    DynamicArray<int> wrapped(buffer, 2, 4);
    // The buffer lives on the stack, so handing it to an allocator here would be an error; a
    // wrapped array only lets go of the pointer.
    wrapped.FreeStorage();
    EXPECT_EQ(nullptr, wrapped.Data());
    EXPECT_EQ(1, buffer[0]);
    wrapped.FreeAndReset();
    EXPECT_EQ(0u, wrapped.Size());
    EXPECT_EQ(0u, wrapped.Capacity());
}

TEST(DynamicArray, ResizeFillGrowsExactlyOrByDoubling)
{
    struct Case
    {
        uint32_t startCapacity;
        uint32_t count;
        bool doubleFlag;
        // Expected result. With doubleFlag it is the larger of count and twice the old capacity:
        // from 4, asking for 6 gives 8 and asking for 9 gives 9. Without the flag it is exactly
        // count, and a smaller count keeps the old capacity.
        uint32_t capacity;
    };
    const Case cases[] = {
        {4, 6, true, 8}, {4, 6, false, 6}, {4, 8, true, 8}, {4, 9, true, 9}, {0, 3, true, 3}, {4, 2, true, 4},
    };
    for (const Case& c : cases)
    {
        DynamicArray<short> array;
        ASSERT_TRUE(array.ResizeFill(c.startCapacity, 1));
        ASSERT_TRUE(array.ResizeFill(c.count, 7, c.doubleFlag));
        EXPECT_EQ(c.capacity, array.Capacity()) << c.startCapacity << " -> " << c.count;
        ASSERT_EQ(c.count, array.Size());
        // Slots that were already in use keep their 1; only the added ones get 7. For the
        // shrinking case 4 to 2 both remaining values are 1.
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(i < c.startCapacity ? 1 : 7, array[i]);
    }
}

TEST(DynamicArray, AssignCopyAndMove)
{
    const double values[] = {1.5, 2.5, 3.5};
    // The argument is the label, not a size: the copy below reports 12, while Assign leaves a
    // capacity of 3.
    DynamicArray<double> array(12);
    ASSERT_TRUE(array.Assign(values, values + 3));
    EXPECT_EQ(3u, array.Capacity());
    EXPECT_EQ(3u, array.Size());

    // A range inside the array itself.
    ASSERT_TRUE(array.Assign(array.Data() + 1, array.Data() + 3));
    // Source and destination overlap: elements 1 and 2 end up at 0 and 1. Releasing or overwriting
    // the storage before reading the range would lose 2.5 or 3.5.
    ASSERT_EQ(2u, array.Size());
    EXPECT_EQ(2.5, array[0]);
    EXPECT_EQ(3.5, array[1]);

    DynamicArray<double> copy(array);
    copy[0] = 9.0;
    EXPECT_EQ(2.5, array[0]);
    EXPECT_EQ(12, copy.Label());

    // The cast does the work of std::move. The new array takes over the contents and leaves the
    // source with a null pointer.
    DynamicArray<double> moved(static_cast<DynamicArray<double>&&>(copy));
    EXPECT_EQ(nullptr, copy.Data());
    EXPECT_EQ(9.0, moved[0]);
    array = moved;
    EXPECT_EQ(9.0, array[0]);
    moved = static_cast<DynamicArray<double>&&>(array);
    EXPECT_EQ(2u, moved.Size());
}

TEST(DynamicArray, PushBackOfOwnElementSurvivesGrowth)
{
    DynamicArray<int> array;
    // PushBack gets a reference into the array's own storage. With capacity doubling from one, the
    // pushes at sizes 1, 2 and 4 replace that storage, so the value must be read before the old
    // block goes away.
    array.PushBack(42);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(array.PushBack(array[0]));
    EXPECT_EQ(7u, array.Size());
    for (int value : array)
        EXPECT_EQ(42, value);
}

namespace
{
// Large enough that a capacity of 0x7fffffff, which the capacity word can still hold, fails in the
// allocation itself and not in the range check.
struct Megabyte
{
    char bytes[1 << 20];
};
} // namespace

TEST(DynamicArray, FailedGrowthKeepsOldStorageAndReports)
{
    DynamicArray<int> array;
    for (int i = 0; i < 3; ++i)
        array.PushBack(i);
    const int* before = array.Data();
    {
        LogCapture capture;
        // Beyond what the capacity word can hold.
        EXPECT_FALSE(array.Reserve(0x80000000u));
        EXPECT_FALSE(array.ResizeFill(0x80000001u, 0));
        EXPECT_TRUE(capture.Contains("could not grow"));
    }
    EXPECT_EQ(before, array.Data());
    EXPECT_EQ(3u, array.Size());
    EXPECT_EQ(2, array[2]);
}

TEST(DynamicArray, FailedAllocationKeepsOldStorage)
{
    // Too big for any heap: 2^31 - 1 megabytes.
    DynamicArray<Megabyte> array;
    array.EmplaceBack().bytes[0] = 'a';
    Megabyte* before = array.Data();
    LogCapture capture;
    EXPECT_FALSE(array.Reserve(0x7fffffffu));
    EXPECT_EQ(before, array.Data());
    EXPECT_EQ(1u, array.Capacity());
    EXPECT_EQ('a', array[0].bytes[0]);

    int buffer[2] = {5, 6};
    // Only the address matters here. With size and capacity 0 no Megabyte is read through it, and
    // the failed growth must leave the array still borrowing.
    DynamicArray<Megabyte> wrapped(reinterpret_cast<Megabyte*>(buffer), 0, 0);
    EXPECT_FALSE(wrapped.Reserve(0x7fffffffu));
    EXPECT_FALSE(wrapped.OwnsStorage());
    EXPECT_TRUE(capture.Contains("could not grow"));
}

TEST(IndexFreeList, HandsOutIdsFromOneAndReusesLastReleased)
{
    IndexFreeList list;
    EXPECT_EQ(1, list.Allocate());
    EXPECT_EQ(2, list.Allocate());
    list.Release(1);
    EXPECT_EQ(1, list.Allocate());
    EXPECT_EQ(3, list.Allocate());

    list.Release(2);
    list.Release(3);
    // Released ids come back last in, first out: after releasing 2 and then 3, the next two are 3
    // and 2, and only then a fresh 4.
    EXPECT_EQ(3, list.Allocate());
    EXPECT_EQ(2, list.Allocate());
    EXPECT_EQ(4, list.Allocate());

    // Ids never handed out are not taken back; id 0 never comes out.
    list.Release(0);
    list.Release(1000);
    EXPECT_EQ(5, list.Allocate());

    // Starts over although ids 1 to 5 are still handed out; earlier ids mean nothing after this
    // call.
    list.Initialize();
    EXPECT_EQ(1, list.Allocate());
}
