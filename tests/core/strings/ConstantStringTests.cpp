/*
 * Tests strings that either point into a shared pool of constant texts or hold a reference-counted
 * heap copy. Assigning looks the text up in the global pool first and copies only when it is not
 * found; copying a string shares the same characters. Comparing pointers, not just text, is how
 * the tests tell sharing from copying. The global pool must exist for the fixture's tests, and one
 * test removes it on purpose.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"

namespace
{
const int kLabelBaseObject = 39;

class ConstantStringTest : public ::testing::Test
{
protected:
    // Runs before each test because another test may have removed the global pool. If a pool
    // already exists, the call keeps it.
    void SetUp() override { InitializeConstantStringPool(); }
};
} // namespace

TEST_F(ConstantStringTest, PoolHoldsEmptyAndTextMesh)
{
    ConstantStringPool* pool = GetConstantStringPool();
    ASSERT_NE(nullptr, pool);
    ASSERT_GE(pool->Size(), 2u);
    EXPECT_STREQ("", pool->GetEmpty());
    const char* textMesh = pool->Find("TextMesh");
    ASSERT_NE(nullptr, textMesh);
    EXPECT_STREQ("TextMesh", textMesh);
    // Lookup distinguishes case, so a differing letter is a miss.
    EXPECT_EQ(nullptr, pool->Find("Textmesh"));
}

TEST_F(ConstantStringTest, PooledTextIsSharedNotCopied)
{
    ConstantString name;
    EXPECT_STREQ("", name.c_str());
    name.Assign("TextMesh", kLabelBaseObject);
    EXPECT_FALSE(name.IsHeapCopy());
    EXPECT_EQ(GetConstantStringPool()->Find("TextMesh"), name.c_str());

    name.SetEmpty();
    EXPECT_EQ(GetConstantStringPool()->GetEmpty(), name.c_str());
    // Empty text also resolves to the pool, so it costs no allocation.
    name.Assign("", kLabelBaseObject);
    EXPECT_FALSE(name.IsHeapCopy());
}

TEST_F(ConstantStringTest, HeapCopyLivesUntilLastReferenceGoes)
{
    char source[] = "Main Camera";
    ConstantString a;
    a.Assign(source, kLabelBaseObject);
    ASSERT_TRUE(a.IsHeapCopy());
    EXPECT_NE(source, a.c_str());
    // Changing the source after the assignment shows that the string owns its characters.
    source[0] = 'X';
    EXPECT_STREQ("Main Camera", a.c_str());

    ConstantString b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    a.Clear();
    EXPECT_STREQ("", a.c_str());
    EXPECT_STREQ("Main Camera", b.c_str());
    // The sanitizer build catches a use after free or a leak here.
    b.Clear();
}

TEST_F(ConstantStringTest, SelfAssignmentKeepsTheText)
{
    ConstantString a;
    a.Assign("Player", kLabelBaseObject);
    ConstantString& alias = a;
    a = alias;
    EXPECT_STREQ("Player", a.c_str());
    // The source is the string's own buffer. Releasing the old text before the new one is secured
    // would leave the argument pointing at freed memory.
    a.Assign(a.c_str(), kLabelBaseObject);
    EXPECT_STREQ("Player", a.c_str());
    a.CopyFrom(a);
    EXPECT_STREQ("Player", a.c_str());
}

TEST_F(ConstantStringTest, MoreThan65535CopiesKeepTheirLabel)
{
    // The count has its own word: 70000 sharers neither wrap it nor touch the label.
    ConstantString original;
    original.Assign("Shared", kLabelBaseObject);
    // 70000 exceeds 65535, the largest value of a 16-bit counter. A wrapped count could free the
    // text early, and the check after clear would read freed memory.
    std::vector<ConstantString> copies(70000, original);
    copies.clear();
    EXPECT_STREQ("Shared", original.c_str());
    original.Clear();
}

TEST_F(ConstantStringTest, CopiesAcrossThreadsCountAtomically)
{
    ConstantString original;
    original.Assign("Threaded", kLabelBaseObject);
    std::vector<std::thread> threads;
    // Four threads make and drop 20000 copies each, 80000 in all. original keeps its own reference
    // throughout, so a correct count cannot reach zero before the threads are joined; a lost
    // update could free the text or leak it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&original]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    ConstantString copy(original);
                    ASSERT_EQ(0, strcmp("Threaded", copy.c_str()));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_STREQ("Threaded", original.c_str());
}

TEST(ConstantStringPool, AddFindAndCleanup)
{
    ConstantStringPool pool;
    char text[] = "Shared";
    const char* added = pool.Add(text);
    ASSERT_NE(nullptr, added);
    // The pool stores its own copy, so the caller's array need not outlive it.
    EXPECT_NE(text, added);
    EXPECT_EQ(added, pool.Find("Shared"));
    EXPECT_EQ(nullptr, pool.Find("shared"));

    InitializeConstantStringPool();
    ConstantStringPool* global = GetConstantStringPool();
    // A second call must keep the first pool, since strings may already point into it.
    InitializeConstantStringPool();
    EXPECT_EQ(global, GetConstantStringPool());
    CleanupConstantStringPool();
    EXPECT_EQ(nullptr, GetConstantStringPool());

    // Without a pool every text is copied.
    ConstantString name;
    name.Assign("TextMesh", kLabelBaseObject);
    EXPECT_TRUE(name.IsHeapCopy());
    name.SetEmpty();
    // SetEmpty has to yield readable empty text even when there is no pool to supply it.
    EXPECT_STREQ("", name.c_str());
}
