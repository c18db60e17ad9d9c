// The built game with its loading thread refused by the machine (the RefuseThreadShim preloaded,
// matching the thread by its stack size): a start refused every time ends with the reason and
// status 1 after its bounded tries, where it used to wait for the first scene for ever; one refused
// once starts the thread at the next try and plays on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_REFUSE_THREAD_SHIM)
namespace
{
test_support::ChildRun RunGame(const std::string& home, const char* refused)
{
    return test_support::RunChild({"/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_THREAD_SHIM),
                                   "VELTO_REFUSE_THREAD_STACK=524288",
                                   std::string("VELTO_REFUSE_THREAD_NTH=") + refused, VELTO_GAME_PLAYER_PATH,
                                   "--home", home, "--frames", "5"});
}
} // namespace

TEST(LoadingThreadRun, AStartWhoseLoadingThreadIsRefusedEndsWithItsReason)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the shim is not built for a sanitizer's runtime";
#endif
    test_support::TemporaryFolder folder("loading-thread");
    ASSERT_FALSE(folder.path().empty());

    const test_support::ChildRun always = RunGame(folder.path() + "/always", "0");
    EXPECT_EQ(1, always.status) << always.output;
    EXPECT_EQ(8u, test_support::CountOf(always.output, "refuse-thread-shim: refused start "))
        << always.output;
    EXPECT_EQ(8u, test_support::CountOf(always.output, "Failed to create thread 'VeltoPreload': 11\n"))
        << always.output;
    EXPECT_EQ(1u, test_support::CountOf(always.output, "The loading thread could not be started (8 tries): 1 "
                                                       "queued loading operations end unfinished\n"))
        << always.output;
    EXPECT_EQ(1u, test_support::CountOf(always.output, "   first scene load failed\n")) << always.output;

    const test_support::ChildRun once = RunGame(folder.path() + "/once", "1");
    EXPECT_EQ(0, once.status) << once.output;
    EXPECT_EQ(1u, test_support::CountOf(once.output, "refuse-thread-shim: refused start 1 of "))
        << once.output;
    EXPECT_EQ(0u, test_support::CountOf(once.output, "could not be started")) << once.output;
    EXPECT_EQ(1u, test_support::CountOf(once.output, "GameState Intro\n")) << once.output;
}
#endif
