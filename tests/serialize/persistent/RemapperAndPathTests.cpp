#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <set>
#include <vector>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/serialize/Remapper.h"
#include "tests/serialize/TransferTestUtility.h"
#include "tests/serialize/persistent/PersistentTestSupport.h"

namespace pm_test
{
namespace
{
ObjectFileLocation At(int file, int32_t localID)
{
    return ObjectFileLocation{file, localID};
}

class RemapperTest : public ::testing::Test
{
protected:
    void SetUp() override { remapper.SetInstanceIDCounter(kFirstFileInstanceIDCounter); }
    Remapper remapper;
};
} // namespace

TEST_F(RemapperTest, NewLocationsTakeTheNextEvenIdAndKeepIt)
{
    EXPECT_EQ(remapper.LocationToInstanceID(At(0, 1)), 10002);
    EXPECT_EQ(remapper.LocationToInstanceID(At(0, 7)), 10004);
    EXPECT_EQ(remapper.LocationToInstanceID(At(0, 1)), 10002);
    EXPECT_EQ(remapper.LocationToInstanceID(At(-1, 3)), 0);

    ObjectFileLocation location;
    ASSERT_TRUE(remapper.InstanceIDToLocation(10004, location));
    EXPECT_EQ(location, At(0, 7));
    EXPECT_FALSE(remapper.InstanceIDToLocation(10006, location));
    EXPECT_EQ(location, At(-1, 0));
}

TEST_F(RemapperTest, RemoveFileAndRemoveForgetOnlyTheirEntries)
{
    const int a1 = remapper.LocationToInstanceID(At(1, 1));
    const int a2 = remapper.LocationToInstanceID(At(1, 2));
    const int b1 = remapper.LocationToInstanceID(At(2, 1));
    const int c1 = remapper.LocationToInstanceID(At(0, 5));

    DynamicArray<int> removed;
    remapper.RemoveFile(1, removed);
    ASSERT_EQ(removed.Size(), 2u);
    EXPECT_EQ(removed[0], a1);
    EXPECT_EQ(removed[1], a2);
    ObjectFileLocation location;
    EXPECT_FALSE(remapper.InstanceIDToLocation(a1, location));
    EXPECT_TRUE(remapper.InstanceIDToLocation(b1, location));

    remapper.Remove(b1);
    EXPECT_FALSE(remapper.InstanceIDToLocation(b1, location));
    EXPECT_TRUE(remapper.InstanceIDToLocation(c1, location));
    EXPECT_EQ(remapper.Size(), 1u);
    // A forgotten location gets a new id, never an old one.
    EXPECT_GT(remapper.LocationToInstanceID(At(1, 1)), c1);
}

// Loads hand out ids in runs, several files at a time, and the tables keep runs together: every
// location keeps its own id through growth and the removal of a neighbouring file.
TEST_F(RemapperTest, InterleavedRunsOfSeveralFilesKeepTheirIds)
{
    const int kFiles = 3;
    const int32_t kLocalIDs = 3000;
    std::vector<std::vector<int>> ids(kFiles, std::vector<int>(kLocalIDs + 1, 0));
    for (int32_t chunk = 1; chunk <= kLocalIDs; chunk += 7)
        for (int file = 0; file < kFiles; ++file)
            for (int32_t localID = chunk; localID < chunk + 7 && localID <= kLocalIDs; ++localID)
                ids[file][localID] = remapper.LocationToInstanceID(At(file, localID));
    std::set<int> distinct;
    for (int file = 0; file < kFiles; ++file)
        for (int32_t localID = 1; localID <= kLocalIDs; ++localID)
            distinct.insert(ids[file][localID]);
    EXPECT_EQ(distinct.size(), size_t(kFiles * kLocalIDs));

    DynamicArray<int> removed;
    remapper.RemoveFile(1, removed);
    ASSERT_EQ(removed.Size(), uint32_t(kLocalIDs));
    for (int32_t localID = 1; localID <= kLocalIDs; ++localID)
        EXPECT_EQ(removed[uint32_t(localID - 1)], ids[1][localID]);
    for (int file : {0, 2})
    {
        for (int32_t localID = 1; localID <= kLocalIDs; ++localID)
        {
            ObjectFileLocation location;
            ASSERT_TRUE(remapper.InstanceIDToLocation(ids[file][localID], location));
            EXPECT_EQ(location, At(file, localID));
            EXPECT_EQ(remapper.LocationToInstanceID(At(file, localID)), ids[file][localID]);
        }
    }
    ObjectFileLocation location;
    EXPECT_FALSE(remapper.InstanceIDToLocation(ids[1][kLocalIDs / 2], location));
    EXPECT_EQ(remapper.Size(), size_t(2 * kLocalIDs));
}

// Local ids met far ahead of a file's others (a reference to a late object, a large id) are kept
// apart from the file's run of small ones; each location keeps one id wherever it is held, also
// once the run grows past a far one, and removal hands them all out in local id order.
TEST_F(RemapperTest, FarAndNearLocalIdsOfOneFileKeepOneIdEach)
{
    const int32_t kFarIDs[] = {20000, 1000000, INT32_MAX};
    std::vector<std::pair<int32_t, int>> expected;
    for (int32_t localID : kFarIDs)
        expected.emplace_back(localID, remapper.LocationToInstanceID(At(3, localID)));
    const int negative = remapper.LocationToInstanceID(At(3, -5));
    const int other = remapper.LocationToInstanceID(At(4, 20000));
    for (int32_t localID = 1; localID <= 17000; ++localID)
        expected.emplace_back(localID, remapper.LocationToInstanceID(At(3, localID)));
    EXPECT_EQ(remapper.Size(), 3u + 2u + 17000u);

    std::set<int> distinct;
    for (const std::pair<int32_t, int>& entry : expected)
    {
        distinct.insert(entry.second);
        EXPECT_EQ(remapper.LocationToInstanceID(At(3, entry.first)), entry.second) << entry.first;
        ObjectFileLocation location;
        ASSERT_TRUE(remapper.InstanceIDToLocation(entry.second, location));
        EXPECT_EQ(location, At(3, entry.first));
    }
    EXPECT_EQ(distinct.size(), expected.size());
    EXPECT_EQ(remapper.LocationToInstanceID(At(3, -5)), negative);
    EXPECT_EQ(remapper.LocationToInstanceID(At(4, 20000)), other);

    // One near and one far entry go on their own.
    remapper.Remove(expected[3].second);
    remapper.Remove(expected[1].second);
    ObjectFileLocation location;
    EXPECT_FALSE(remapper.InstanceIDToLocation(expected[3].second, location));
    EXPECT_EQ(remapper.Size(), 3u + 2u + 17000u - 2u);
    const int renewed = remapper.LocationToInstanceID(At(3, 1));
    EXPECT_GT(renewed, other);
    expected[3].second = renewed;
    expected.erase(expected.begin() + 1);

    DynamicArray<int> removed;
    remapper.RemoveFile(3, removed);
    expected.emplace_back(-5, negative);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(removed.Size(), uint32_t(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(removed[uint32_t(i)], expected[i].second) << expected[i].first;
    EXPECT_EQ(remapper.Size(), 1u);
    EXPECT_TRUE(remapper.InstanceIDToLocation(other, location));
    EXPECT_GT(remapper.LocationToInstanceID(At(3, 20000)), renewed);
}

// A counter set to an odd value hands out odd ids: they map back like the even ones.
TEST_F(RemapperTest, OddIdsOfACounterSetByHandMapBackAndGo)
{
    remapper.SetInstanceIDCounter(20001);
    const int odd = remapper.LocationToInstanceID(At(0, 1));
    EXPECT_EQ(odd, 20003);
    remapper.SetInstanceIDCounter(20002);
    const int even = remapper.LocationToInstanceID(At(0, 2));
    EXPECT_EQ(even, 20004);
    ObjectFileLocation location;
    ASSERT_TRUE(remapper.InstanceIDToLocation(odd, location));
    EXPECT_EQ(location, At(0, 1));
    ASSERT_TRUE(remapper.InstanceIDToLocation(even, location));
    EXPECT_EQ(location, At(0, 2));
    remapper.Remove(odd);
    EXPECT_FALSE(remapper.InstanceIDToLocation(odd, location));
    EXPECT_TRUE(remapper.InstanceIDToLocation(even, location));
}

TEST_F(RemapperTest, PreallocatedRunMapsLocalIdsWithoutEntries)
{
    // Largest local id 5: the counter moves by 2 + 10 and local id 3 is first + 6.
    int first = 0;
    ASSERT_TRUE(remapper.PreallocateIDs(4, 5, first));
    EXPECT_EQ(first, 10002);
    EXPECT_EQ(remapper.GetInstanceIDCounter(), 10000 + 2 + 10);
    EXPECT_EQ(remapper.LocationToInstanceID(At(4, 3)), first + 6);
    ObjectFileLocation location;
    ASSERT_TRUE(remapper.InstanceIDToLocation(first + 6, location));
    EXPECT_EQ(location, At(4, 3));
    EXPECT_EQ(remapper.Size(), 0u);

    // A local id past the run (a reference to an object left out of the load) must not take an
    // id the counter hands out next.
    const int outside = remapper.LocationToInstanceID(At(4, 9));
    EXPECT_EQ(outside, 10014);
    EXPECT_EQ(remapper.LocationToInstanceID(At(5, 1)), 10016);

    remapper.ClearPreallocatedIDs();
    EXPECT_FALSE(remapper.InstanceIDToLocation(first + 6, location));
    EXPECT_TRUE(remapper.InstanceIDToLocation(outside, location));
}

TEST_F(RemapperTest, RunsAndIdsThatWouldPassTheLargestIdAreRefused)
{
    // The largest even id is INT_MAX - 1.
    remapper.SetInstanceIDCounter(INT_MAX - 11);
    int first = 0;
    EXPECT_FALSE(remapper.PreallocateIDs(0, 5, first));
    EXPECT_EQ(remapper.GetInstanceIDCounter(), INT_MAX - 11);
    EXPECT_EQ(remapper.GetPreallocatedFileIndex(), -1);
    ASSERT_TRUE(remapper.PreallocateIDs(0, 4, first));
    EXPECT_EQ(remapper.GetInstanceIDCounter(), INT_MAX - 1);
    remapper.ClearPreallocatedIDs();

    // A run near the limit in 32 bits: 2 x the local id alone would wrap.
    remapper.SetInstanceIDCounter(kFirstFileInstanceIDCounter);
    EXPECT_FALSE(remapper.PreallocateIDs(0, INT_MAX / 2 + 10, first));

    remapper.SetInstanceIDCounter(INT_MAX - 1);
    TransferLogCapture log;
    EXPECT_EQ(remapper.LocationToInstanceID(At(0, 1)), 0);
    EXPECT_TRUE(log.Contains("Out of instance ids"));
}

class PathIndexTest : public PersistentManagerTest
{
};

TEST_F(PathIndexTest, NamesDifferingInCaseShareOneIndexAndKeepTheFirstSpelling)
{
    const int foo = Manager().RegisterPathNameLocked("Foo", true);
    EXPECT_EQ(Manager().RegisterPathNameLocked("FOO", true), foo);
    EXPECT_EQ(Manager().RegisterPathNameLocked("foo", false), foo);
    EXPECT_EQ(Manager().FileIndexToPathName(foo), "Foo");
    const ExternalReference identifier = Manager().FileIndexToIdentifier(foo);
    EXPECT_EQ(identifier.pathName, "Foo");
    EXPECT_EQ(identifier.type, 0);
    ExternalReference other;
    other.pathName = "fOo";
    EXPECT_EQ(Manager().RegisterPathName(other, false), foo);

    // Unknown and not created: nothing registered, so the next new name takes the next index.
    EXPECT_EQ(Manager().RegisterPathNameLocked("bar", false), -1);
    EXPECT_EQ(Manager().RegisterPathNameLocked("baz", true), foo + 1);
    // Asked again, one after another and in turn.
    EXPECT_EQ(Manager().RegisterPathNameLocked("baz", false), foo + 1);
    EXPECT_EQ(Manager().RegisterPathNameLocked("FOO", false), foo);
    EXPECT_EQ(Manager().RegisterPathNameLocked("bar", false), -1);
    EXPECT_EQ(Manager().FileIndexToPathName(foo + 7), "");

    // One file, one id, whatever the spelling of its name.
    EXPECT_EQ(IDOf("Foo", 3), IDOf("FOO", 3));
}

TEST_F(PathIndexTest, RemapsAreFoundIgnoringCaseAndTheFirstOneStays)
{
    EXPECT_EQ(Manager().ResolvePathName("level0"), MakeAbsolutePath("level0"));
    EXPECT_EQ(Manager().ResolvePathName("/abs/file"), "/abs/file");

    Manager().SetPathRemap("Library/velto default resources", "/data/builtin");
    Manager().SetPathRemap("library/VELTO default resources", "/data/other");
    EXPECT_EQ(Manager().ResolvePathName("LIBRARY/velto default resources"), "/data/builtin");
    Manager().SetPathRemap("library/velto default resources", "");
    EXPECT_EQ(Manager().ResolvePathName("Library/velto default resources"),
              MakeAbsolutePath("Library/velto default resources"));
}

TEST(PersistentBuiltinResources, BuiltinFileNamesIgnoringCase)
{
    EXPECT_TRUE(IsBuiltinResourceFile("Library/velto default resources"));
    EXPECT_TRUE(IsBuiltinResourceFile("library/VELTO_WEB_OLD"));
    EXPECT_TRUE(IsBuiltinResourceFile("library/velto editor resources"));
    EXPECT_FALSE(IsBuiltinResourceFile("library/velto default resources2"));
    EXPECT_FALSE(IsBuiltinResourceFile("mainData"));
}

TEST(PersistentLoadProgress, AdvancePublishesTheWeightedShareAndStopsAtTheTotal)
{
    std::atomic<float> published(-1.0F);
    LoadProgress progress(&published, 0.9F, 4);
    LoadProgress::Advance(&progress, 1);
    EXPECT_FLOAT_EQ(published.load(), 0.225F);
    LoadProgress::Advance(&progress, 10);
    EXPECT_EQ(progress.current, 4);
    EXPECT_FLOAT_EQ(published.load(), 0.9F);

    LoadProgress empty(&published, 0.9F, 0);
    LoadProgress::Advance(&empty, 1);
    EXPECT_FLOAT_EQ(published.load(), 1.0F);
    LoadProgress::Advance(nullptr, 1);
}
} // namespace pm_test
