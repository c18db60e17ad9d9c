/*
 * Exercises the process's one memory manager through the labelled malloc, realloc and free calls:
 * which allocator serves a label, how a block's owner is found from its address, and what is
 * logged when memory runs out. The tests share that manager's live state, so counters are compared
 * with values read earlier in the same test, and blocks are given back before it ends. A
 * LogCapture has to exist before the failing call whose output it checks. Behaviour tied to a
 * thread runs on helper threads, and the shut-down test runs in a child process because it tears
 * the manager down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/memory/MemoryOverview.h"
#include "Runtime/core/memory/StackAllocator.h"
#include "Runtime/core/memory/TLSAllocator.h"
#include "Runtime/core/threads/Thread.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// No system hands out a petabyte: a sure way to make an allocation fail.
const size_t kImpossibleSize = size_t(1) << 50;

bool IsAligned(const void* pointer, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

MemoryManager& Manager()
{
    return GetMemoryManager();
}

// Turns a missing allocator into "none", so one table can list out-of-range labels such as 86 and
// -1 beside the served ones without a null dereference.
const char* AllocatorName(int label)
{
    BaseAllocator* allocator = Manager().GetAllocator(label);
    return allocator != nullptr ? allocator->GetName() : "none";
}

// Returns the allocator itself, not its name, so callers compare pointers. No label is passed: the
// address alone has to identify the owner.
BaseAllocator* OwnerName(const void* pointer)
{
    return Manager().GetAllocatorContainingPtr(pointer);
}

// Runs a function on an engine thread, which gets and loses its stack allocator as any other.
template <typename Function> void RunOnEngineThread(Function function)
{
    // A capturing lambda does not convert to the plain function pointer that Run is given. The
    // struct therefore carries the lambda's address through the void pointer, and the static Entry
    // casts it back and calls it.
    struct Context
    {
        Function* function;
        static int Entry(void* data)
        {
            (*static_cast<Context*>(data)->function)();
            return 0;
        }
    } context = {&function};
    Thread thread;
    thread.Run(&Context::Entry, &context);
    // The context and the callable live in this stack frame, so the thread must have ended before
    // the function returns. The wait also lets callers read what the lambda wrote by reference.
    thread.WaitForExit(false);
}
} // namespace

TEST(MemoryLabelTest, NamesByNumberAndCustomBeyond)
{
    struct Case
    {
        int label;
        const char* name;
    };
    const Case cases[] = {{kMemDefault, "Default"},
                          {kMemNewDelete, "NewDelete"},
                          {kMemTexture, "Texture"},
                          {kMemTempOverflow, "TempOverflow"},
                          {kMemStaticString, "StaticString"},
                          {kMemTempAlloc, "TempAlloc"},
                          {kMemWinRTTLS, "WinRTTLS"},
                          {86, "Custom"},
                          {1000, "Custom"},
                          {-1, "Custom"}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetMemoryLabelName(c.label), c.name) << c.label;
    // With 86 labels the valid numbers run from 0 to 85, so 86 in the table is the first one past
    // the end and -1 tests the other side.
    EXPECT_EQ(kMemLabelCount, 86);
}

TEST(MemoryManagerTest, LabelsAreServedByTheirAllocators)
{
    ASSERT_TRUE(Manager().IsActive());
    struct Case
    {
        int label;
        const char* allocator;
    };
    // Many labels share an allocator, so the owner of a block does not tell its label.
    // GetAllocator gives null for 86 and -1, although an allocation under an out-of-range label
    // such as 200 is still served, as a later test shows.
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemParticles, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfiler, "ALLOC_PROFILER"},
        {kMemMemoryProfilerString, "ALLOC_PROFILER"},
        {kMemStaticString, "ALLOC_FALLBACK"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemWinRTTLS, "ALLOC_DEFAULT"},
        {86, "none"},
        {-1, "none"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AllocatorName(c.label), c.allocator) << c.label;

    // The fallback and the per-thread temp allocator serve labels but are not in this list. The
    // order counts as well, since the memory overview prints its lines by the same index.
    const char* listed[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                            "ALLOC_PROFILER"};
    ASSERT_EQ(Manager().GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(Manager().GetAllocatorAtIndex(i)->GetName(), listed[i]);
}

TEST(MemoryManagerTest, AlignmentIsRoundedUpToSixteen)
{
    struct Case
    {
        size_t asked, served;
    };
    // Requests below 16 are raised and the larger powers of two are kept: 1 is served as 16, while
    // 32 stays 32. The check takes a remainder, so a block aligned more strictly than it needs to
    // be passes too.
    const Case cases[] = {{1, 16}, {4, 16}, {8, 16}, {16, 16}, {32, 32}, {64, 64}, {4096, 4096}};
    for (const Case& c : cases)
    {
        // These five labels reach five different allocators: default, graphics, fallback, the
        // thread's stack and new-delete. Each of them has to honour the rounding by itself.
        for (int label : {kMemDefault, kMemTexture, kMemStaticString, kMemTempAlloc, kMemNewDelete})
        {
            void* block = MallocWithLabel(24, c.asked, label, 0, "", __LINE__);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(IsAligned(block, c.served)) << c.asked << " label " << label;
            FreeWithLabel(block, label);
        }
    }
}

TEST(MemoryManagerTest, FreeingUnderAnotherLabelFindsTheOwner)
{
    BaseAllocator* gfx = Manager().GetAllocator(kMemTexture);
    const int before = gfx->GetNumberOfAllocations();
    void* texture = MallocWithLabel(512, 16, kMemTexture, 0, "", __LINE__);
    EXPECT_EQ(OwnerName(texture), gfx);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before + 1);
    // The label is wrong on purpose. The count has to drop on the graphics allocator, so the free
    // must look the owner up by address instead of believing kMemDefault.
    FreeWithLabel(texture, kMemDefault);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), before);

    // A block the fallback allocator gave out before set-up is found the same way.
    BaseAllocator* fallback = reinterpret_cast<BaseAllocator*>(Manager().GetFallbackAllocator());
    const int fallbackBefore = fallback->GetNumberOfAllocations();
    void* early = fallback->Allocate(64, 16);
    EXPECT_EQ(OwnerName(early), fallback);
    FreeWithLabel(early, kMemTexture);
    EXPECT_EQ(fallback->GetNumberOfAllocations(), fallbackBefore);

    // A block of the C library that no allocator owns goes back to it.
    FreeWithLabel(std::malloc(32), kMemTexture);
    // A null pointer has no owner to look up, and freeing it must simply return.
    FreeWithLabel(nullptr, kMemDefault);
}

TEST(MemoryManagerTest, ReallocatingUnderAnotherLabelMovesTheBlock)
{
    char* block = static_cast<char*>(MallocWithLabel(100, 16, kMemDefault, 0, "", __LINE__));
    for (int i = 0; i < 100; ++i)
        block[i] = char(i);
    // The label names the destination, not the present owner. The block sits in the default
    // allocator, so this takes a new graphics block, a copy of the old 100 bytes and a free of the
    // old block. The loop below proves the copy, and the Contains check after it proves the free.
    char* moved = static_cast<char*>(ReallocWithLabel(block, 300, 16, kMemTexture, 0, "", __LINE__));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(OwnerName(moved), Manager().GetAllocator(kMemTexture));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], char(i));
    EXPECT_FALSE(Manager().GetAllocator(kMemDefault)->Contains(block));

    // The new-delete allocator knows its block sizes, so its blocks keep their bytes too.
    char* fromNew = static_cast<char*>(MallocWithLabel(40, 16, kMemNewDelete, 0, "", __LINE__));
    std::memset(fromNew, 6, 40);
    // Going from 40 to 80 bytes across allocators needs the old size to know how much to copy.
    // Byte 39 is the last old one, so it shows that the copy was not cut short.
    char* copied = static_cast<char*>(ReallocWithLabel(fromNew, 80, 16, kMemDefault, 0, "", __LINE__));
    EXPECT_EQ(copied[39], 6);

    // A null pointer is an allocation; a label's own block is reallocated by its allocator.
    char* fresh = static_cast<char*>(ReallocWithLabel(nullptr, 16, 16, kMemTexture, 0, "", __LINE__));
    EXPECT_EQ(OwnerName(fresh), Manager().GetAllocator(kMemTexture));
    fresh = static_cast<char*>(ReallocWithLabel(fresh, 5000, 16, kMemTexture, 0, "", __LINE__));
    EXPECT_EQ(OwnerName(fresh), Manager().GetAllocator(kMemTexture));
    FreeWithLabel(fresh, kMemTexture);
    FreeWithLabel(moved, kMemTexture);
    FreeWithLabel(copied, kMemDefault);
}

TEST(MemoryManagerTest, TempAllocUsesTheThreadsStackOrElseTheDefaultLabel)
{
    // The test body runs on the main thread, whose stack has its own size constant, separate from
    // the one for engine threads.
    StackAllocator* mainStack = Manager().GetThreadAllocator()->GetCurrentAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetBlockSize(), MemoryManager::kMainThreadTempAllocatorSize);
    void* temp = MallocWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_TRUE(mainStack->InBlock(temp));
    EXPECT_EQ(OwnerName(temp), Manager().GetThreadAllocator());
    temp = ReallocWithLabel(temp, 128, 16, kMemTempAlloc, 0, "", __LINE__);
    EXPECT_TRUE(mainStack->InBlock(temp));
    FreeWithLabel(temp, kMemTempAlloc);
    // The block was reallocated and then freed once. An empty stack shows that the reallocation
    // left no stale copy of the first 64 bytes behind.
    EXPECT_TRUE(mainStack->IsEmpty());

    // A thread not started through the engine's wrapper has no stack.
    std::thread plain(
        []
        {
            BaseAllocator* defaultAllocator = GetMemoryManager().GetAllocator(kMemDefault);
            EXPECT_FALSE(GetMemoryManager().GetThreadAllocator()->IsActive());
            void* block = MallocWithLabel(64, 16, kMemTempAlloc, 0, "", __LINE__);
            EXPECT_TRUE(defaultAllocator->Contains(block));
            // Reallocation must follow the same detour as allocation: the thread still has no
            // stack, so the grown block has to stay in the default allocator.
            block = ReallocWithLabel(block, 256, 16, kMemTempAlloc, 0, "", __LINE__);
            EXPECT_TRUE(defaultAllocator->Contains(block));
            // The free still names kMemTempAlloc although the default allocator owns the block.
            // Code using temporary memory need not know whether its thread has a stack.
            FreeWithLabel(block, kMemTempAlloc);
            EXPECT_FALSE(defaultAllocator->Contains(block));
        });
    plain.join();
}

TEST(MemoryManagerTest, EngineThreadsGetAStackForTheirLifetime)
{
    TLSAllocator<StackAllocator>* threads = Manager().GetThreadAllocator();
    const size_t reservedBefore = threads->GetReservedSizeTotal();
    // The lambda fills these in by reference on the engine thread. They are read only after that
    // thread has been waited for, so no lock is needed.
    size_t ownSize = 0, resized = 0, reservedDuring = 0;
    bool servedOnStack = false;
    StackAllocator* seen = nullptr;
    RunOnEngineThread(
        [&]
        {
            StackAllocator* own = threads->GetCurrentAllocator();
            seen = own;
            // The null guards turn a missing stack into failed expectations after the thread has
            // ended, rather than a crash inside it.
            ownSize = own != nullptr ? own->GetBlockSize() : 0;
            reservedDuring = threads->GetReservedSizeTotal();
            // A second call keeps the stack it has.
            GetMemoryManager().ThreadInitialize(0);
            EXPECT_EQ(threads->GetCurrentAllocator(), own);
            void* block = MallocWithLabel(1000, 16, kMemTempAlloc, 0, "", __LINE__);
            servedOnStack = own != nullptr && own->InBlock(block);
            FreeWithLabel(block, kMemTempAlloc);
            // The only block taken here was freed just above, so the stack is unused when it is
            // resized. The new size is read through own, which means the allocator object must
            // stay the same and only its memory may change.
            GetMemoryManager().SetTempAllocatorSize(262144);
            resized = own != nullptr ? own->GetBlockSize() : 0;
        });
    // Only the pointer value is tested. The stack allocator has gone with its thread by now, so
    // seen must not be dereferenced.
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(ownSize, MemoryManager::kThreadTempAllocatorSize);
    EXPECT_EQ(reservedDuring, reservedBefore + MemoryManager::kThreadTempAllocatorSize);
    EXPECT_TRUE(servedOnStack);
    EXPECT_EQ(resized, 262144u);
    // Gone with the thread, and off the list.
    EXPECT_EQ(threads->GetReservedSizeTotal(), reservedBefore);
}

TEST(MemoryManagerTest, TotalsSumTheThreadAndListedAllocators)
{
    MemoryManager& manager = Manager();
    const size_t allocated = manager.GetTotalAllocatedMemory();
    void* block = MallocWithLabel(10000, 16, kMemBaseObject, 0, "", __LINE__);
    void* temp = MallocWithLabel(1000, 16, kMemTempAlloc, 0, "", __LINE__);
    // The totals count requested bytes without padding: 10000 from a listed allocator plus 1000
    // from the thread's stack make 11000, although 1000 is not a multiple of 16.
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), allocated + 11000);
    EXPECT_GE(manager.GetTotalReservedMemory(), manager.GetTotalAllocatedMemory());
    EXPECT_EQ(manager.GetTotalUnusedReservedMemory(),
              manager.GetTotalReservedMemory() - manager.GetTotalAllocatedMemory());
    // Maintenance runs while both blocks are live, so it must neither disturb them nor upset the
    // count that is checked after the frees.
    manager.FrameMaintenance(false);
    FreeWithLabel(temp, kMemTempAlloc);
    FreeWithLabel(block, kMemBaseObject);
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), allocated);
}

TEST(MemoryManagerTest, FailedAllocationPrintsTheOutOfMemoryReport)
{
    LogCapture capture;
    // An alignment of 8 is asked for, but the report has to show the 16 that is really used. The
    // size, 1 << 50, is the 1125899906842624 in the expected text.
    EXPECT_EQ(MallocWithLabel(kImpossibleSize, 8, kMemTexture, 0, "SomeFile.cpp", 321), nullptr);
    const std::vector<ConsoleLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);

    // First the plain console text, then the same text through the log as an error at line 917.
    const std::string report = lines[0].text;
    EXPECT_EQ(lines[0].level, 5);
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 1125899906842624B with 16 alignment. MemoryLabel: Texture\n"
                             "Allocation happend at: Line:321 in SomeFile.cpp\n"
                             "Memory overview\n\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    // The overview as it stands now: nothing has allocated under a listed allocator since.
    char overview[4096];
    AppendMemoryOverview(overview, sizeof(overview), 0);
    // The overview brings its own title, which is also the end of head. The cut therefore goes
    // back by the length of that title, and everything from there on must equal the overview built
    // just now.
    EXPECT_EQ(report.substr(head.size() - std::strlen("Memory overview\n\n")), overview);

    EXPECT_EQ(lines[1].level, 0);
    EXPECT_EQ(lines[1].text, report + "\n \n(Filename:  Line: 917)\n\n");
}

TEST(MemoryManagerTest, OutOfMemoryReportsNameTheLabelServed)
{
    struct Case
    {
        int label;
        const char* name;
    };
    // A "TempAlloc" request that the stack cannot serve is retried as "Default"; a label
    // beyond 85 is served as the default label and named "Custom".
    const Case cases[] = {{kMemTempAlloc, "MemoryLabel: Default\n"},
                          {200, "MemoryLabel: Custom\n"},
                          {kMemNewDelete, "MemoryLabel: NewDelete\n"},
                          {kMemStaticString, "MemoryLabel: StaticString\n"}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps one case's report from satisfying the search of the
        // next.
        LogCapture capture;
        EXPECT_EQ(MallocWithLabel(kImpossibleSize, 16, c.label, 0, "", 1), nullptr);
        EXPECT_TRUE(capture.Contains(c.name)) << c.label;
    }
    void* custom = MallocWithLabel(16, 16, 200, 0, "", 1);
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Contains(custom));
    FreeWithLabel(custom, 200);
}

TEST(MemoryManagerTest, OptionBitZeroFailsSilently)
{
    {
        // The heap allocator says why it failed, but no report follows.
        LogCapture capture;
        EXPECT_EQ(MallocWithLabel(kImpossibleSize, 16, kMemStaticString,
                                  kAllocateOptionReturnNullIfOutOfMemory, "", 1),
                  nullptr);
        // Comparing the whole text, not searching in it, is what proves that no report came after
        // the allocator's own message.
        EXPECT_EQ(capture.Text(),
                  "DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    }
    // This one capture stays open until the empty-text check, so all the failures below must be
    // silent, the two reallocations included.
    LogCapture capture;
    for (int label : {kMemDefault, kMemTexture, kMemTempAlloc, kMemNewDelete})
        EXPECT_EQ(MallocWithLabel(kImpossibleSize, 16, label, kAllocateOptionReturnNullIfOutOfMemory, "", 1),
                  nullptr);
    void* block = MallocWithLabel(64, 16, kMemDefault, 0, "", 1);
    std::memset(block, 8, 64);
    EXPECT_EQ(ReallocWithLabel(block, kImpossibleSize, 16, kMemDefault,
                               kAllocateOptionReturnNullIfOutOfMemory, "", 1),
              nullptr);
    // The call before this one would have stayed in the default allocator, while this one would
    // move the block to the graphics allocator. Both ways have to fail before the old block is
    // copied or freed.
    EXPECT_EQ(ReallocWithLabel(block, kImpossibleSize, 16, kMemTexture,
                               kAllocateOptionReturnNullIfOutOfMemory, "", 1),
              nullptr);
    EXPECT_EQ(capture.Text(), "");
    // The old block survives a failed reallocation.
    EXPECT_EQ(static_cast<char*>(block)[63], 8);
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Contains(block));
    FreeWithLabel(block, kMemDefault);
}

TEST(MemoryManagerTest, FailedReallocationReportsAndKeepsTheBlock)
{
    void* block = MallocWithLabel(64, 16, kMemDefault, 0, "", 1);
    LogCapture capture;
    EXPECT_EQ(ReallocWithLabel(block, kImpossibleSize, 16, kMemDefault, 0, "Caller", 77), nullptr);
    EXPECT_TRUE(
        capture.Contains("Trying to allocate: 1125899906842624B with 16 alignment. MemoryLabel: Default\n"
                         "Allocation happend at: Line:77 in Caller\n"));
    EXPECT_TRUE(Manager().GetAllocator(kMemDefault)->Contains(block));
    FreeWithLabel(block, kMemDefault);
}

TEST(MemoryManagerTest, OverviewListsTheManagersAllocators)
{
    MemoryManager& manager = Manager();
    // The leading "before" checks that both ways of writing the overview append to text already
    // there instead of replacing it.
    std::string expected = "before\nMemory overview\n\n";
    const char* names[] = {"ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                           "ALLOC_PROFILER"};
    ASSERT_EQ(manager.GetAllocatorCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        // The figures are live, so the expected text matches only while no listed allocator
        // changes between this loop and the printing.
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        ASSERT_STREQ(allocator->GetName(), names[i]);
        expected += "\n[ " + std::string(names[i]) +
                    " ] used: " + std::to_string(allocator->GetAllocatedMemorySize()) +
                    "B | peak: " + std::to_string(allocator->GetPeakAllocatedMemorySize()) +
                    "B | reserved: " + std::to_string(allocator->GetReservedSizeTotal()) + "B \n";
    }
    // The string's own storage is temporary memory: it touches none of the listed allocators.
    core::temp_string text("before\n");
    text.reserve(1024);
    PrintMemoryOverview(text);
    EXPECT_EQ(std::string(text.c_str()), expected);

    char buffer[4096];
    std::strcpy(buffer, "before\n");
    // The last argument is the offset to write at, here 7, just behind "before" and its newline.
    // The result is the full length of the text, prefix included, not the number of characters
    // added.
    const size_t length = AppendMemoryOverview(buffer, sizeof(buffer), std::strlen(buffer));
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, expected.size());
    // A short buffer is cut, never overrun.
    char tiny[24];
    // 24 bytes hold 23 characters and the terminator, and the result is the length after the cut.
    // Writing starts at offset 0 here, so the expected text is taken from position 7, past the
    // prefix.
    EXPECT_EQ(AppendMemoryOverview(tiny, sizeof(tiny), 0), sizeof(tiny) - 1);
    EXPECT_EQ(std::string(tiny), expected.substr(7, sizeof(tiny) - 1));
}

TEST(MemoryManagerTest, NewWithLabelIgnoresItsFlagWord)
{
    // A size of 0 must still give a real block with an owner, aligned to 16 although no argument
    // asks for 16.
    void* block = NewWithLabel(0, kMemBaseObject, 1, 8, "", 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_EQ(OwnerName(block), Manager().GetAllocator(kMemBaseObject));
    FreeWithLabel(block, kMemBaseObject);
}

TEST(MemoryManagerTest, GlobalNewFollowsTheNewDeleteLabelWhenReplaced)
{
    BaseAllocator* newDelete = Manager().GetAllocator(kMemNewDelete);
    // The language requires separate zero-size requests to give different non-null addresses while
    // both are live, with or without the replacement.
    void* first = ::operator new(0);
    void* second = ::operator new(0);
    ASSERT_NE(first, second);
    // Only the build that links the replacement routes new through the manager.
    const bool replaced = newDelete->Contains(first);
    // Goes into the test report, so that a passing run still shows whether the branch below was
    // taken.
    RecordProperty("replaced", replaced ? "yes" : "no");
    if (replaced)
    {
        EXPECT_TRUE(IsAligned(first, 16));
        // The request was for 0 bytes, yet the block must have room for at least 4.
        EXPECT_GE(newDelete->GetPtrSize(first), 4u);
        int* array = new int[10];
        EXPECT_TRUE(newDelete->Contains(array));
        delete[] array;
        EXPECT_FALSE(newDelete->Contains(array));
        EXPECT_EQ(::operator new(kImpossibleSize, std::nothrow), nullptr);
        // Callers of the throwing form never test for null.
        EXPECT_THROW(
            {
                void* never = ::operator new(kImpossibleSize);
                ::operator delete(never);
            },
            std::bad_alloc);
    }
    ::operator delete(first);
    ::operator delete(second);

    // Every form hands back what was asked, replaced or not.
    struct alignas(128) Wide
    {
        char bytes[128];
    };
    // An alignment of 128 is more than plain operator new promises on common platforms. From C++17
    // on, such a type uses the forms that take a std::align_val_t, so those are covered here as
    // well.
    Wide* wide = new Wide;
    EXPECT_TRUE(IsAligned(wide, 128));
    delete wide;
    Wide* wides = new (std::nothrow) Wide[3];
    ASSERT_NE(wides, nullptr);
    EXPECT_TRUE(IsAligned(wides, 128));
    delete[] wides;
}

TEST(MemoryManagerTest, ManyThreadsAllocateAcrossLabelsAtOnce)
{
    // Six labels that lead to six different allocators. The modulo in Entry relies on there being
    // exactly six.
    const int labels[] = {kMemDefault,   kMemTexture,      kMemTempAlloc,
                          kMemNewDelete, kMemStaticString, kMemBaseObject};
    const size_t before = Manager().GetTotalAllocatedMemory();
    std::vector<Thread*> threads;
    struct Work
    {
        const int* labels;
        int seed;
        bool ok;
        static int Entry(void* data)
        {
            Work* work = static_cast<Work*>(data);
            std::vector<std::pair<char*, int>> blocks;
            for (int i = 0; i < 3000; ++i)
            {
                // The seeds 0, 13, 26 and 39 leave 0, 1, 2 and 3 modulo 6, so at the same step the
                // four threads start on different labels.
                const int label = work->labels[(i + work->seed) % 6];
                // Sizes lie between 16 and 2015. For i = 1 and seed 13 the sum is 110, which gives
                // 126 bytes.
                const size_t size = size_t(16 + (i * 97 + work->seed) % 2000);
                char* block = static_cast<char*>(MallocWithLabel(size, 16, label, 0, "", __LINE__));
                if (block == nullptr)
                {
                    work->ok = false;
                    continue;
                }
                // Marks the block with its label. If the mark has changed by the time the block is
                // freed, something else has written into it.
                block[0] = char(label);
                blocks.push_back({block, label});
                // Up to 24 blocks stay live and the oldest goes first. That is the reverse of
                // stack order, so the temp allocator has to cope with frees beneath newer blocks.
                if (blocks.size() > 24)
                {
                    // Free the oldest under a label that may not be its own.
                    std::pair<char*, int> oldest = blocks.front();
                    blocks.erase(blocks.begin());
                    if (oldest.first[0] != char(oldest.second))
                        work->ok = false;
                    FreeWithLabel(oldest.first, i % 2 == 0 ? oldest.second : kMemDefault);
                }
            }
            // The rest must go before the thread ends, because temp blocks may lie in the stack
            // that disappears with it.
            for (auto& block : blocks)
                FreeWithLabel(block.first, block.second);
            return 0;
        }
    };
    // Sized once, before any thread starts: the threads hold pointers into this vector, and
    // growing it would move the elements under them.
    std::vector<Work> work(4);
    for (int t = 0; t < 4; ++t)
    {
        work[size_t(t)] = {labels, t * 13, true};
        threads.push_back(new Thread());
        threads.back()->Run(&Work::Entry, &work[size_t(t)]);
    }
    for (Thread* thread : threads)
    {
        thread->WaitForExit(false);
        delete thread;
    }
    for (const Work& w : work)
        EXPECT_TRUE(w.ok);
    EXPECT_EQ(Manager().GetTotalAllocatedMemory(), before);
    // The fallback served the kMemStaticString blocks of all four threads, so its heap is examined
    // after the contention is over.
    EXPECT_TRUE(Manager().GetFallbackAllocator()->CheckIntegrity());
}

TEST(MemoryManagerDeathTest, AfterShutDownTheFallbackServesEverything)
{
    // The threadsafe style starts the test afresh in a new process, so the child does not depend
    // on locks that other threads might have held at the moment of a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child would not reach the parent, so every result is folded
    // into one flag that leaves as the exit code. Ending with _exit skips static destructors and
    // exit handlers, which would otherwise run after the manager has been shut down.
    EXPECT_EXIT(
        {
            MemoryManager& manager = GetMemoryManager();
            void* fromDefault = MallocWithLabel(64, 16, kMemDefault, 0, "", 1);
            char* grown = static_cast<char*>(MallocWithLabel(32, 16, kMemDefault, 0, "", 1));
            memcpy(grown, "kept", 5);
            BaseAllocator* defaultAllocator = manager.GetAllocatorContainingPtr(fromDefault);
            manager.ThreadCleanup();
            bool ok = !manager.IsActive() && manager.GetAllocatorCount() == 0 &&
                      manager.GetThreadAllocator() == nullptr;
            BaseAllocator* fallback = reinterpret_cast<BaseAllocator*>(manager.GetFallbackAllocator());
            for (int label : {kMemDefault, kMemTexture, kMemTempAlloc, kMemNewDelete})
            {
                // With the regular allocators retired, these labels must all resolve to the
                // fallback, even kMemTempAlloc, which normally goes to the thread's stack.
                ok = ok && manager.GetAllocator(label) == fallback;
                void* block = MallocWithLabel(100, 16, label, 0, "", 1);
                ok = ok && block != nullptr && fallback->Contains(block);
                block = ReallocWithLabel(block, 5000, 16, label, 0, "", 1);
                ok = ok && block != nullptr && fallback->Contains(block);
                FreeWithLabel(block, label);
            }
            // Blocks of the allocators retired at shut-down (static tables destroyed after it) are
            // still freed by them, and grow into the fallback with their bytes.
            ok = ok && manager.GetAllocatorContainingPtr(fromDefault) == defaultAllocator;
            FreeWithLabel(fromDefault, kMemDefault);
            ok = ok && !defaultAllocator->Contains(fromDefault);
            grown = static_cast<char*>(ReallocWithLabel(grown, 4000, 16, kMemDefault, 0, "", 1));
            ok = ok && grown != nullptr && fallback->Contains(grown) && strcmp(grown, "kept") == 0;
            FreeWithLabel(grown, kMemDefault);
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
