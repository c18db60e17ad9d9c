// Attachment of worker threads to the scripting runtime: counted per thread, at most four at a
// time, and detached by the last matching detach.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/serialize/PreloadManager.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// A thread that runs the calls it is given one at a time, each to completion, so that a test
// orders the attaches of several threads exactly.
class Worker
{
public:
    Worker() : m_Thread([this] { Loop(); }) {}
    ~Worker()
    {
        Run(std::function<void()>());
        m_Thread.join();
    }

    void Run(std::function<void()> call)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Call = std::move(call);
        m_HasCall = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_HasCall; });
    }

    ScriptingThreadToken Attach()
    {
        ScriptingThreadToken token = 0;
        Run([&] { token = ScriptingThreadAttach(GetScriptingRootDomain()); });
        return token;
    }
    bool Detach()
    {
        bool detached = false;
        Run([&] { detached = ScriptingThreadDetach(); });
        return detached;
    }
    // The runtime knows the thread.
    bool IsAttached()
    {
        bool attached = false;
        Run([&] { attached = mono_domain_get() != nullptr; });
        return attached;
    }
    ScriptingThreadToken Identifier()
    {
        ScriptingThreadToken id = 0;
        Run([&] { id = static_cast<ScriptingThreadToken>(Thread::GetCurrentThreadID()); });
        return id;
    }

private:
    void Loop()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [this] { return m_HasCall; });
            const bool quit = !m_Call;
            if (!quit)
                m_Call();
            m_HasCall = false;
            m_Changed.notify_all();
            if (quit)
                return;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::function<void()> m_Call;
    bool m_HasCall = false;
    std::thread m_Thread;
};

class ThreadAttachTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mono_test::EnsureScriptingRuntime()); }
};

TEST_F(ThreadAttachTest, NestedAttachesAttachOnceAndTheLastDetachDetaches)
{
    Worker worker;
    const ScriptingThreadToken id = worker.Identifier();
    EXPECT_FALSE(worker.IsAttached());
    EXPECT_EQ(id, worker.Attach());
    EXPECT_TRUE(worker.IsAttached());
    EXPECT_EQ(id, worker.Attach());
    EXPECT_TRUE(worker.Detach());
    EXPECT_TRUE(worker.IsAttached());
    EXPECT_TRUE(worker.Detach());
    EXPECT_FALSE(worker.IsAttached());
    // The entry is gone.
    EXPECT_FALSE(worker.Detach());
}

TEST_F(ThreadAttachTest, DetachOfAThreadThatNeverAttachedChangesNothing)
{
    Worker attached;
    Worker stranger;
    ASSERT_NE(0u, attached.Attach());
    EXPECT_FALSE(stranger.Detach());
    EXPECT_TRUE(attached.IsAttached());
    EXPECT_TRUE(attached.Detach());
    EXPECT_FALSE(attached.IsAttached());
}

TEST_F(ThreadAttachTest, AFifthThreadGetsNoEntryUntilOneIsFreed)
{
    std::vector<std::unique_ptr<Worker>> holders;
    for (int i = 0; i < 4; ++i)
    {
        holders.push_back(std::make_unique<Worker>());
        ASSERT_EQ(holders.back()->Identifier(), holders.back()->Attach());
    }
    Worker fifth;
    EXPECT_EQ(0u, fifth.Attach());
    EXPECT_FALSE(fifth.IsAttached());
    EXPECT_FALSE(fifth.Detach());

    // The first holder frees entry 0; a later first attach takes it.
    EXPECT_TRUE(holders[0]->Detach());
    EXPECT_EQ(fifth.Identifier(), fifth.Attach());
    EXPECT_TRUE(fifth.IsAttached());
    EXPECT_TRUE(fifth.Detach());
    for (size_t i = 1; i < holders.size(); ++i)
        EXPECT_TRUE(holders[i]->Detach());
}

// A thread whose entry lies after a freed one counts on its own entry: it never takes a second
// entry (and a second runtime attach) that one detach could not undo.
TEST_F(ThreadAttachTest, AnAttachedThreadKeepsItsEntryWhenAnEarlierOneIsFree)
{
    Worker first;
    Worker second;
    ASSERT_NE(0u, first.Attach());
    ASSERT_NE(0u, second.Attach());
    EXPECT_TRUE(first.Detach());

    EXPECT_EQ(second.Identifier(), second.Attach());
    EXPECT_TRUE(second.Detach());
    EXPECT_TRUE(second.IsAttached());
    EXPECT_TRUE(second.Detach());
    EXPECT_FALSE(second.IsAttached());
    EXPECT_FALSE(second.Detach());
}

TEST_F(ThreadAttachTest, TheGuardAttachesOffTheMainThreadOnly)
{
    {
        ScriptingThreadAttachScope onMain(GetScriptingRootDomain());
        EXPECT_TRUE(onMain.IsAttached());
    }
    // The main thread stays attached; nothing was detached.
    EXPECT_NE(nullptr, mono_domain_get());

    Worker worker;
    bool inside = false;
    worker.Run(
        [&]
        {
            ScriptingThreadAttachScope scope(GetScriptingRootDomain());
            inside = scope.IsAttached() && mono_domain_get() != nullptr;
        });
    EXPECT_TRUE(inside);
    EXPECT_FALSE(worker.IsAttached());
    EXPECT_FALSE(worker.Detach());
}
// The player's loading thread attaches to the domain the main thread hands it, and detaches at
// its end.
TEST_F(ThreadAttachTest, ThePlayersLoadingThreadAttachesToTheMainThreadsDomain)
{
    InstallPlayerPreloadServices();
    IPreloadServices& services = GetPreloadServices();
    void* domain = services.GetCurrentScriptDomain();
    EXPECT_EQ(static_cast<void*>(GetScriptingRootDomain()), domain);

    Worker loader;
    loader.Run([&] { services.AttachThreadToScriptDomain(domain); });
    EXPECT_TRUE(loader.IsAttached());
    loader.Run([&] { services.DetachThreadFromScriptDomain(); });
    EXPECT_FALSE(loader.IsAttached());
    // Without a domain nothing is attached, and the detach at the end is harmless.
    loader.Run([&] { services.AttachThreadToScriptDomain(nullptr); });
    EXPECT_FALSE(loader.IsAttached());
    loader.Run([&] { services.DetachThreadFromScriptDomain(); });
    bool unattachedDomain = true;
    loader.Run([&] { unattachedDomain = services.GetCurrentScriptDomain() == nullptr; });
    EXPECT_TRUE(unattachedDomain);
    SetPreloadServices(nullptr);
    SetPlayerLoopServices(nullptr);
}
} // namespace
