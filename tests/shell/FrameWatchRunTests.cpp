// The built Player with one of the GL driver's rasteriser threads refused its start (the
// RefuseThreadShim preloaded), where the driver would wait for that thread for ever in the first
// frame: the frames' watch ends the run with its message and status 1. The verdict does not hang on
// the machine's speed: the stuck frame never ends, and the watch fires only after a period in which
// the process did no work, which a merely slow frame never has.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_REFUSE_THREAD_SHIM)
namespace
{
// The demo for three frames with the driver's two rasteriser threads (whatever the machine's core
// count), the watch's period at one second, and more variables for env.
test_support::ChildRun RunDemo(const std::string& home, const std::vector<std::string>& variables)
{
    std::vector<std::string> args = {"/usr/bin/env", "-u", "LP_NUM_THREADS", "LP_NUM_THREADS=2"};
    args.insert(args.end(), variables.begin(), variables.end());
    const std::vector<std::string> player = {VELTO_PLAYER_PATH, "--home", home, "--frames", "3",
                                             "--frame-watch",   "1"};
    args.insert(args.end(), player.begin(), player.end());
    return test_support::RunChild(args);
}
} // namespace

TEST(FrameWatchRun, AFrameTheDriverNeverFinishesEndsTheRunWithAMessage)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the shim is not built for a sanitizer's runtime";
#endif
    test_support::TemporaryFolder folder("frame-watch");
    ASSERT_FALSE(folder.path().empty());
    const test_support::ChildRun refused =
        RunDemo(folder.path() + "/home", {test_support::PreloadEntry(VELTO_REFUSE_THREAD_SHIM),
                                          "VELTO_REFUSE_THREAD_LIBRARY=dri", "VELTO_REFUSE_THREAD_NTH=1"});
    EXPECT_EQ(1, refused.status) << refused.output;
    EXPECT_EQ(1u, test_support::CountOf(refused.output, "refuse-thread-shim: refused start 1 of "))
        << refused.output;
    EXPECT_EQ(1u, test_support::CountOf(refused.output, "Player: frame 1 has not ended, the last "))
        << refused.output;
    EXPECT_EQ(1u, test_support::CountOf(
                      refused.output,
                      " of it without any work: the GL driver is waiting for a thread of its own that "
                      "never started (LP_NUM_THREADS sets how many rasteriser threads it "
                      "starts; 0 runs it without them)\n"))
        << refused.output;

    // With every thread started the same watch lets the run end as it should.
    const test_support::ChildRun started = RunDemo(folder.path() + "/home", {});
    EXPECT_EQ(0, started.status) << started.output;
    EXPECT_EQ(0u, test_support::CountOf(started.output, "has not ended")) << started.output;
}

// A healthy Player starved of CPU: pinned to one core at the lowest priority beside a busy loop at
// the normal one, it gets next to no CPU time for seconds on end (under the watch's share of work),
// but its threads wait runnable all along: no stall, and the run ends as it should however long the
// starving lasts.
TEST(FrameWatchRun, APlayerStarvedOfCpuIsNoStall)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &allowed))
        ++core;
    ASSERT_LT(core, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    std::vector<pid_t> hogs;
    for (int i = 0; i < 1; ++i)
    {
        std::string why;
        const pid_t hog = test_support::ForkAlone(&why);
        ASSERT_GE(hog, 0) << why;
        if (hog == 0)
        {
            sched_setaffinity(0, sizeof(one), &one);
            for (volatile unsigned long spin = 0;; spin = spin + 1)
            {
            }
        }
        hogs.push_back(hog);
    }
    // The hogs go after a while whatever happens, so that the starved run can finish.
    std::thread release(
        [hogs]
        {
            std::this_thread::sleep_for(std::chrono::seconds(12));
            for (pid_t hog : hogs)
                kill(hog, SIGKILL);
        });
    test_support::TemporaryFolder folder("frame-watch-starved");
    const test_support::ChildRun starved =
        test_support::RunChild({"/usr/bin/nice", "-n", "19", "/usr/bin/taskset", "-c", std::to_string(core),
                                "/usr/bin/env", "-u", "LP_NUM_THREADS", "LP_NUM_THREADS=2", VELTO_PLAYER_PATH,
                                "--home", folder.path() + "/home", "--frames", "30", "--frame-watch", "1"});
    release.join();
    for (pid_t hog : hogs)
        waitpid(hog, nullptr, 0);
    EXPECT_EQ(0, starved.status) << starved.output;
    EXPECT_EQ(0u, test_support::CountOf(starved.output, "has not ended")) << starved.output;
}
#endif

// The watch reads the threads' state files only on a look that finds the frame of the look before
// still under way: a Player whose frames end and then sleep (as at a menu waiting on the screen)
// costs it no file reads but in frames that last a look's time or more, where it read every
// thread's two files on every look. A frame that lasts reads them (the refused-thread run above
// fires). How long the frames last is the machine's: the Player tells how many looks' time they
// lasted, and that bounds the reads (two looks that find one frame are a look's time apart).
// The counts are told at the end of a run however it ends: after its frames, or asked to quit from
// outside (SIGTERM) 2.5 s after it started its frames.
TEST(FrameWatchRun, FramesThatEndCostTheWatchNoReadsOfTheThreads)
{
    test_support::TemporaryFolder folder("frame-watch-reads");
    ASSERT_FALSE(folder.path().empty());
    // The watch looks every 0.1 s; each sleep between frames spans three looks.
    const std::vector<std::string> player = {
        VELTO_PLAYER_PATH, "--home", folder.path() + "/home", "--frame-sleep", "300", "--frame-watch", "1",
        "--trace",         "watch"};
    std::vector<std::string> counted = player;
    counted.insert(counted.end(), {"--frames", "10"});
    const test_support::ChildRun runs[] = {
        test_support::RunChild(counted),
        test_support::RunChildUntil(player,
                                    [](const std::string& line)
                                    {
                                        if (line.find("Audio: ") != 0)
                                            return false;
                                        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                                        return true;
                                    })};
    for (const test_support::ChildRun& run : runs)
    {
        ASSERT_EQ(0, run.status) << run.output;
        const std::string line = "Player: the frames' watch read the threads on ";
        ASSERT_EQ(1u, test_support::CountOf(run.output, line)) << run.output;
        const size_t at = run.output.find(line);
        unsigned long long reads = 0, ticks = 0, lasted = 0;
        ASSERT_EQ(3, sscanf(run.output.c_str() + at + line.size(),
                            "%llu of its %llu ticks, and the frames lasted %llu ticks' time", &reads, &ticks,
                            &lasted))
            << run.output;
        EXPECT_LE(reads, lasted) << run.output;
        // The looks in the sleeps: a watch that read on every look would read more than the frames lasted.
        EXPECT_GT(ticks, lasted) << run.output;
    }
}
