// Where the machine refuses a thread (its thread limit reached), the work that wanted one goes on
// without it or fails with a reason, instead of ending the process. The thread starts of this
// binary pass through the system's, except the ones a test asks to be refused.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/threads/StartThread.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WebStream.h"
#include "tests/network/NetworkTestHome.h"
#include "tests/network/WebStreamTestSupport.h"

namespace
{
std::atomic<int> s_RefusedStarts{0};
} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    for (int left = s_RefusedStarts.load(); left > 0;)
        if (s_RefusedStarts.compare_exchange_weak(left, left - 1))
            return EAGAIN;
    return real(thread, attributes, entry, argument);
}

namespace
{
// Refuses the next `count` thread starts of the process.
struct RefusedThreadStarts
{
    explicit RefusedThreadStarts(int count) { s_RefusedStarts = count; }
    ~RefusedThreadStarts() { s_RefusedStarts = 0; }
};
} // namespace

TEST(ThreadStartFailure, AStartTheMachineRefusesIsLoggedAndLeavesNoThread)
{
    LogCapture log;
    std::thread thread;
    bool ran = false;
    {
        RefusedThreadStarts refused(1);
        EXPECT_FALSE(StartThread(thread, "Refused", [&ran] { ran = true; }));
    }
    EXPECT_FALSE(thread.joinable());
    EXPECT_TRUE(log.Contains("Failed to create thread 'Refused': " + std::to_string(EAGAIN)));
    ASSERT_TRUE(StartThread(thread, "Started", [&ran] { ran = true; }));
    thread.join();
    EXPECT_TRUE(ran);
}

// The start-up scan runs on the calling thread instead: the index is whole and the cache ready.
TEST(ThreadStartFailure, TheCachesScanRunsOnTheCallersThreadWithoutOneOfItsOwn)
{
    NetworkTestHome home("refused-scan");
    const std::string shared = GetCachePath("Shared", true);
    ASSERT_FALSE(shared.empty());
    const std::string entry = shared + "/" + std::string(40, 'c');
    CreateDirectoryRecursive(core::string(entry.c_str()));
    WriteEntryInfo(entry, {}, GetCurrentUnixTime());
    DownloadCache cache;
    {
        RefusedThreadStarts refused(1);
        cache.Open("Shared", true);
    }
    EXPECT_TRUE(cache.IsReady());
    EXPECT_EQ(1u, cache.GetIndex().size());
    cache.WaitForScan();
}

// A stream whose decompression cannot start fails with its reason and takes no data.
TEST(ThreadStartFailure, AWebStreamWithoutItsDecompressionThreadFailsWithItsReason)
{
    WebStream* stream = nullptr;
    {
        RefusedThreadStarts refused(1);
        stream = new WebStream("", 0, 0);
    }
    stream->Retain();
    EXPECT_TRUE(stream->HasError());
    EXPECT_EQ("Failed to create the stream's decompression thread", stream->GetErrorText());
    const webtest::Bytes bytes(64, 'x');
    stream->AppendData(bytes.data(), bytes.size(), 1);
    stream->Complete();
    EXPECT_TRUE(stream->HasError());
    stream->Release();
}
