// One Player at a time on a sandbox, through real Players of the profile scene on real sandboxes: two
// started at one instant, and two newcomers 0, 1 and 4 s after a holder was killed (running, or
// stopped first): exactly one runs, the other is refused naming it, and the coins of the runs that
// ended are all in the saved profile, as the test's own reader (protoc) and ledger count them. Each
// shape on one mount everywhere; through two FUSE mounts of the folder (bindfs), with each Player in
// a process-id namespace of its own, and as a machine of its own (a host name and a boot id of its
// own) where this machine lets the test make them. VELTO_SANDBOX_CLAIM_TRIALS plays each shape that
// many times, VELTO_SANDBOX_CLAIM_SHAPE only the shape of that index (docs/testing.md).
#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
namespace claim_test
{
double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A child read as it runs.
class Child
{
public:
    explicit Child(const std::vector<std::string>& args)
    {
        m_Output = test_support::SpawnOnPipe(args, m_Pid);
    }
    ~Child()
    {
        if (m_Pid > 0 && !m_Done)
        {
            kill(m_Pid, SIGKILL);
            Finish(30.0);
        }
        if (m_Output >= 0)
            close(m_Output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until one of the texts is out (its index), or the output ends or the time is up (-1).
    int WaitFor(const std::vector<std::string>& texts, double seconds)
    {
        const double end = Now() + seconds;
        for (;;)
        {
            for (size_t i = 0; i < texts.size(); ++i)
                if (m_Text.find(texts[i]) != std::string::npos)
                    return int(i);
            if (!ReadSome(end - Now()))
                return -1;
        }
    }
    bool Ended() const { return m_Ended; }
    pid_t Pid() const { return m_Pid; }
    const std::string& Output() const { return m_Text; }

    // Reads to the end and reaps the child (killed when the time is up): its status, -signal.
    int Finish(double seconds)
    {
        const double end = Now() + seconds;
        while (ReadSome(end - Now()))
        {
        }
        if (!m_Ended)
            kill(m_Pid, SIGKILL);
        int status = 0;
        if (!m_Done && m_Pid > 0 && waitpid(m_Pid, &status, 0) == m_Pid)
            m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        m_Done = true;
        return m_Status;
    }

private:
    bool ReadSome(double seconds)
    {
        if (m_Output < 0 || m_Ended || seconds <= 0.0)
            return false;
        pollfd fd = {m_Output, POLLIN, 0};
        if (poll(&fd, 1, int(seconds * 1000.0) + 1) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = read(m_Output, buffer, sizeof(buffer));
        if (count <= 0)
        {
            m_Ended = true;
            return false;
        }
        m_Text.append(buffer, size_t(count));
        return true;
    }

    pid_t m_Pid = -1;
    int m_Output = -1;
    bool m_Ended = false;
    bool m_Done = false;
    int m_Status = -1000;
    std::string m_Text;
};

// The Player process started under pid (pid itself, or a process below it, as unshare starts it),
// with its id in its own process-id namespace; 0 when there is none.
pid_t FindPlayer(pid_t pid, long& own)
{
    for (int look = 0; look < 400; ++look)
    {
        std::map<pid_t, pid_t> parents;
        std::vector<pid_t> players;
        if (DIR* proc = opendir("/proc"))
        {
            while (const dirent* entry = readdir(proc))
            {
                const pid_t id = pid_t(std::atol(entry->d_name));
                if (id <= 0)
                    continue;
                std::ifstream in(std::string("/proc/") + entry->d_name + "/status");
                for (std::string line; std::getline(in, line);)
                {
                    if (line.compare(0, 5, "Name:") == 0 && line.find("Player") != std::string::npos)
                        players.push_back(id);
                    if (line.compare(0, 5, "PPid:") == 0)
                        parents[id] = pid_t(std::atol(line.c_str() + 5));
                    if (line.compare(0, 6, "NSpid:") == 0 && !players.empty() && players.back() == id)
                        own = std::atol(line.c_str() + line.rfind('\t') + 1);
                }
            }
            closedir(proc);
        }
        for (const pid_t player : players)
        {
            for (pid_t at = player; at > 1; at = parents.count(at) != 0 ? parents[at] : 0)
            {
                if (at != pid)
                    continue;
                std::ifstream in("/proc/" + std::to_string(player) + "/status");
                for (std::string line; std::getline(in, line);)
                    if (line.compare(0, 6, "NSpid:") == 0)
                        own = std::atol(line.c_str() + line.rfind('\t') + 1);
                return player;
            }
        }
        usleep(10 * 1000);
    }
    return 0;
}

// Stops pid and waits until each of its threads has stopped, so that no write of one (a heartbeat on
// its way through a FUSE mount) lands after; false when they did not within a bounded number of looks.
bool StopWholly(pid_t pid)
{
    kill(pid, SIGSTOP);
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (int look = 0; look < 2000; ++look)
    {
        bool all = true;
        if (DIR* folder = opendir(tasks.c_str()))
        {
            while (const dirent* entry = readdir(folder))
            {
                if (entry->d_name[0] == '.')
                    continue;
                std::ifstream in(tasks + "/" + entry->d_name + "/stat");
                const std::string stat((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                const size_t close = stat.rfind(')');
                all = all && close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
            }
            closedir(folder);
        }
        if (all)
            return true;
        usleep(5 * 1000);
    }
    return false;
}

// How the Players reach the sandbox: one mount, or two FUSE mounts of its folder; each in this
// process-id namespace or in one of its own; on this machine or as one of its own.
struct Shape
{
    const char* name;
    bool twoMounts;
    bool namespaces;
    bool machines;
};

const Shape kShapes[] = {
    {"one mount", false, false, false},
    {"two mounts", true, false, false},
    {"two mounts, a process-id namespace each", true, true, false},
    {"two mounts, a machine each", true, true, true},
};

const char kLoaded[] = "profile: loaded ";

// Whether a shape is played: all of them, or the one VELTO_SANDBOX_CLAIM_SHAPE names by its index.
bool Asked(const Shape& shape)
{
    const char* asked = std::getenv("VELTO_SANDBOX_CLAIM_SHAPE");
    return asked == nullptr || &shape == &kShapes[std::atoi(asked) % 4];
}

int Trials(int suite)
{
    const char* asked = std::getenv("VELTO_SANDBOX_CLAIM_TRIALS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : suite;
}

class SandboxClaimPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-claim");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        for (std::string dll; std::getline(list, dll, ',');)
            assemblies.push_back(dll);
        BuildBundle(std::string(VELTO_GAME_CONTENT_DIR "/ProfileScene"), VELTO_ENGINE_DLL, assemblies);
    }
    void TearDown() override
    {
        for (const std::string& mount : m_Mounts)
            umount2(mount.c_str(), MNT_DETACH);
    }

    // Why this machine cannot play the shape, or empty.
    std::string Unplayable(const Shape& shape)
    {
        if (shape.twoMounts &&
            (geteuid() != 0 || access("/usr/bin/bindfs", X_OK) != 0 || access("/dev/fuse", R_OK | W_OK) != 0))
            return "two FUSE mounts need bindfs, /dev/fuse and root here";
        if (shape.namespaces &&
            test_support::RunChild({"/usr/bin/unshare", "-p", "-f", "--mount-proc", "-u", "-m", "/bin/true"})
                    .status != 0)
            return "this machine lets no process-id, host-name and mount namespaces be made here (unshare)";
        return std::string();
    }

    // Whether the shape is played: asked for, and playable here (where it is not, it says why and
    // counts it in `unplayable`).
    bool Plays(const Shape& shape, int* unplayable = nullptr)
    {
        if (!Asked(shape))
            return false;
        const std::string why = Unplayable(shape);
        if (why.empty())
            return true;
        std::cout << "(" << shape.name << " not played: " << why << ")\n";
        if (unplayable != nullptr)
            *unplayable += 1;
        return false;
    }

    // The two folders the Players reach the sandbox through.
    bool Mount(const Shape& shape, std::string mounts[2])
    {
        for (int side = 0; side < 2; ++side)
        {
            mounts[side] = Home();
            if (!shape.twoMounts)
                continue;
            mounts[side] = m_Folder + "/mount" + std::to_string(side);
            if (std::find(m_Mounts.begin(), m_Mounts.end(), mounts[side]) != m_Mounts.end())
                continue;
            mkdir(mounts[side].c_str(), 0755);
            const test_support::ChildRun bound =
                test_support::RunChild({"/usr/bin/bindfs", "--no-allow-other", Home(), mounts[side]});
            if (bound.status != 0)
            {
                ADD_FAILURE() << bound.output;
                return false;
            }
            m_Mounts.push_back(mounts[side]);
        }
        return true;
    }

    // The game's Player of one side, gaining `gain` coins, in the shape's namespaces.
    std::vector<std::string> PlayerArgs(const Shape& shape, const std::string& home, int side, int gain) const
    {
        std::vector<std::string> player = {"/usr/bin/env", "VELTO_PROFILE_PROBE_GAIN=" + std::to_string(gain),
                                           m_Player};
        for (const std::string& arg : game_test::WithLogScreen(
                 {"-batchmode", "--device-model", "iPhone7,2", "--device-id", "device-one", "--home", home}))
            player.push_back(arg);
        if (!shape.namespaces)
            return player;
        std::string command;
        if (shape.machines)
        {
            // A host name and a boot of its own.
            const std::string boot = m_Folder + "/boot" + std::to_string(side);
            std::ofstream(boot) << "b00" << side << "b00b-0000-4000-8000-00000000000" << side << "\n";
            command = "hostname claim-machine-" + std::to_string(side) + " && mount --bind '" + boot +
                      "' /proc/sys/kernel/random/boot_id && ";
        }
        // The shell is the namespace's first process; the Players' own ids differ by side (2 and 3),
        // so that a refusal's name tells them apart.
        command += side == 0 ? "" : "/bin/true; ";
        for (const std::string& arg : player)
            command += "'" + arg + "' ";
        command += "; exit $?";
        return {"/usr/bin/unshare", "-p", "-f",   "--kill-child", "--mount-proc", "-u", "-m",
                "/bin/sh",          "-c", command};
    }

    // The coins of the saved profile, as protoc reads them; -1 when there is none.
    int Coins() const
    {
        std::string record;
        if (DIR* folder = opendir((Home() + "/Documents").c_str()))
        {
            while (const dirent* entry = readdir(folder))
            {
                const std::string name = entry->d_name;
                if (name.compare(0, 10, "iPhone7,2_") == 0 && name.size() > 14 &&
                    name.compare(name.size() - 4, 4, ".dat") == 0)
                    record = Home() + "/Documents/" + name;
            }
            closedir(folder);
        }
        if (record.empty())
            return -1;
        const test_support::ChildRun decoded = test_support::RunChild(
            {"/bin/sh", "-c",
             "/usr/bin/protoc --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" +
                 record + "'"});
        const size_t at = decoded.output.find("\nCurrency: ");
        return decoded.status != 0       ? -1
               : at == std::string::npos ? 0
                                         : std::atoi(decoded.output.c_str() + at + 11);
    }

    // Two Players started `delay` seconds apart (both at once for 0): exactly one runs, the other is
    // refused naming it. The one that ran is asked to quit; its gain goes into the ledger, which the
    // saved profile must then show.
    void ExpectOneOfTwo(const Shape& shape, const std::string mounts[2], double delay, int& ledger,
                        const std::string& what)
    {
        SCOPED_TRACE(what);
        const int gains[2] = {1, 10};
        Child first(PlayerArgs(shape, mounts[0], 0, gains[0]));
        if (delay > 0.0)
            usleep(useconds_t(delay * 1e6));
        Child second(PlayerArgs(shape, mounts[1], 1, gains[1]));
        Child* children[2] = {&first, &second};
        int loaded[2];
        for (int side = 0; side < 2; ++side)
            loaded[side] = children[side]->WaitFor({kLoaded, "is in use by"}, 120.0);
        const int winner = loaded[0] == 0 ? 0 : 1;
        Child& won = *children[winner];
        Child& lost = *children[1 - winner];
        ASSERT_EQ(0, loaded[winner]) << won.Output() << "\n-- the other:\n" << lost.Output();
        EXPECT_NE(0, loaded[1 - winner]) << "both ran\n"
                                         << won.Output() << "\n-- the other:\n"
                                         << lost.Output();
        long own = 0;
        const pid_t player = FindPlayer(won.Pid(), own);
        EXPECT_GT(player, 0);
        const int refusedStatus = lost.Finish(120.0);
        EXPECT_EQ(1, refusedStatus) << lost.Output();
        // Named: the winner's own process id, and its host where it is a machine of its own.
        const std::string named = "is in use by process " + std::to_string(own) +
                                  (shape.machines ? " on claim-machine-" + std::to_string(winner) : "");
        EXPECT_NE(std::string::npos, lost.Output().find(named)) << named << "\n" << lost.Output();
        EXPECT_EQ(std::string::npos, lost.Output().find(kLoaded)) << lost.Output();
        kill(player, SIGTERM);
        EXPECT_EQ(0, won.Finish(120.0)) << won.Output();
        EXPECT_EQ(std::string::npos, won.Output().find("this Player saves nothing more")) << won.Output();
        ledger += gains[winner];
        EXPECT_EQ(ledger, Coins()) << "the ledger\n" << won.Output();
        ledger = Coins();
    }

    // Waits until the Player `child` started has loaded (a refusal ends the wait): its process in
    // `player`, its id in its own process-id namespace in `own`. `more` adds to a failure's message.
    void WaitLoaded(Child& child, pid_t& player, long& own,
                    const std::function<std::string()>& more = nullptr)
    {
        ASSERT_EQ(0, child.WaitFor({kLoaded, "is in use by"}, 120.0))
            << child.Output() << (more ? more() : "");
        player = FindPlayer(child.Pid(), own);
        ASSERT_GT(player, 0);
    }

    // A holder through the first of two mounts, a process-id namespace each, gaining 100 coins: loaded,
    // then stopped wholly where a newcomer through the other mount cannot see it.
    struct StoppedHolder
    {
        const Shape& shape = kShapes[2];
        std::string mounts[2];
        int ledger = 0; // the coins as it started
        std::unique_ptr<Child> holder;
        pid_t held = 0;
        long own = 0;
    };
    // `unplayable` says why, where this machine cannot play the shape.
    void StopAHolder(StoppedHolder& stopped, std::string& unplayable)
    {
        const Shape& shape = stopped.shape;
        unplayable = Unplayable(shape);
        if (!unplayable.empty())
            return;
        ASSERT_TRUE(Mount(shape, stopped.mounts));
        stopped.ledger = std::max(0, Coins());
        stopped.holder.reset(new Child(PlayerArgs(shape, stopped.mounts[0], 0, 100)));
        ASSERT_NO_FATAL_FAILURE(WaitLoaded(*stopped.holder, stopped.held, stopped.own));
        ASSERT_TRUE(StopWholly(stopped.held));
    }

    // The sandbox's lock files as they stand, and the states of pid's threads, for a failure's message.
    std::string LockFiles(pid_t pid) const
    {
        return test_support::RunChild(
                   {"/bin/sh", "-c",
                    "cd '" + Home() +
                        "/Library' && for f in Player.lock*; do echo \"== $f\"; cat \"$f\"; "
                        "done; cat /proc/" +
                        std::to_string(pid) + "/task/*/stat"})
            .output;
    }

    std::vector<std::string> m_Mounts;
};
} // namespace claim_test

using claim_test::SandboxClaimPlayerRun;

// Two Players started at one instant on one sandbox, in each shape: exactly one runs, the other is
// refused naming it, and the coins of the one that ran are kept.
TEST_F(SandboxClaimPlayerRun, TwoPlayersStartedAtOneInstantOneRunsTheOtherIsRefusedNamingIt)
{
    int unplayable = 0;
    for (const claim_test::Shape& shape : claim_test::kShapes)
    {
        SCOPED_TRACE(shape.name);
        if (!Plays(shape, &unplayable))
            continue;
        std::string mounts[2];
        ASSERT_TRUE(Mount(shape, mounts));
        int ledger = std::max(0, Coins());
        const int trials = claim_test::Trials(3);
        int held = 0;
        for (int trial = 0; trial < trials && !HasFailure(); ++trial)
        {
            ExpectOneOfTwo(shape, mounts, 0.0, ledger, "trial " + std::to_string(trial));
            held += HasFailure() ? 0 : 1;
        }
        std::cout << "(" << shape.name << ": one ran and the other was refused naming it in " << held
                  << " of " << trials << " trials, the ledger at " << ledger << ")\n";
    }
    if (unplayable > 0)
        std::cout << "(" << unplayable << " shapes not played here)\n";
}

// A holder killed (SIGKILL) while it runs, or stopped first, and two newcomers 0, 1 and 4 s after: the
// claim the dead holder left is taken over by exactly one of them, which runs; the other is refused
// naming it.
TEST_F(SandboxClaimPlayerRun, AKilledHolderIsTakenOverByExactlyOneOfTwoNewcomers)
{
    for (const claim_test::Shape& shape : claim_test::kShapes)
    {
        SCOPED_TRACE(shape.name);
        if (!Plays(shape))
            continue;
        std::string mounts[2];
        ASSERT_TRUE(Mount(shape, mounts));
        const int trials = claim_test::Trials(1);
        int held = 0;
        for (int trial = 0; trial < trials && !HasFailure(); ++trial, held += HasFailure() ? 0 : 1)
            for (const bool stopped : {false, true})
                for (const double delay : {0.0, 1.0, 4.0})
                {
                    const std::string what = std::string(stopped ? "stopped, " : "running, ") + "killed, " +
                                             std::to_string(int(delay)) + " s, trial " +
                                             std::to_string(trial);
                    claim_test::Child holder(PlayerArgs(shape, mounts[trial % 2], trial % 2, 100));
                    pid_t player = 0;
                    long own = 0;
                    ASSERT_NO_FATAL_FAILURE(WaitLoaded(holder, player, own));
                    if (stopped)
                    {
                        ASSERT_TRUE(claim_test::StopWholly(player));
                    }
                    kill(player, SIGKILL);
                    holder.Finish(60.0);
                    int ledger = std::max(0, Coins());
                    ExpectOneOfTwo(shape, mounts, delay, ledger, what);
                    if (HasFailure())
                        break;
                }
        std::cout << "(" << shape.name << ": exactly one newcomer took over in " << held << " of " << trials
                  << " trials of six kills each)\n";
    }
}

// A holder stopped in a process-id namespace that the newcomer cannot see, through another mount: the
// newcomer takes the sandbox by the still heartbeat and says once that the holder may be stopped where
// it cannot see it; the holder, resumed, says it saves nothing more, and its quit saves nothing over
// the newcomer's coins.
TEST_F(SandboxClaimPlayerRun, AHolderStoppedWhereTheNewcomerCannotSeeItSavesNothingOnceResumed)
{
    StoppedHolder stopped;
    std::string why;
    ASSERT_NO_FATAL_FAILURE(StopAHolder(stopped, why));
    if (!why.empty())
        GTEST_SKIP() << why;
    claim_test::Child newcomer(PlayerArgs(stopped.shape, stopped.mounts[1], 1, 7));
    pid_t took = 0;
    long newOwn = 0;
    ASSERT_NO_FATAL_FAILURE(WaitLoaded(newcomer, took, newOwn,
                                       [&] { return LockFiles(stopped.held) + stopped.holder->Output(); }));
    const std::string maybe =
        "Player: the sandbox " + stopped.mounts[1] + " was held by process " + std::to_string(stopped.own) +
        ", whose heartbeat stands still: it may be stopped where this Player cannot see it";
    EXPECT_EQ(1u, test_support::CountOf(newcomer.Output(), maybe)) << newcomer.Output();
    kill(stopped.held, SIGCONT);
    const std::string stops = "Player: the sandbox " + stopped.mounts[0] + " was taken by process " +
                              std::to_string(newOwn) +
                              " (through another mount of its folder) while this Player held it: this Player "
                              "saves nothing more\n";
    EXPECT_EQ(0, stopped.holder->WaitFor({stops}, 60.0)) << stopped.holder->Output();
    // The newcomer quits first, so the holder's quit would be the last save.
    kill(took, SIGTERM);
    EXPECT_EQ(0, newcomer.Finish(120.0)) << newcomer.Output();
    stopped.ledger += 7;
    EXPECT_EQ(stopped.ledger, Coins());
    kill(stopped.held, SIGTERM);
    stopped.holder->Finish(120.0);
    EXPECT_EQ(1u, test_support::CountOf(stopped.holder->Output(), stops)) << stopped.holder->Output();
    EXPECT_EQ(stopped.ledger, Coins()) << "the replaced holder saved over the newcomer\n"
                                       << stopped.holder->Output();
    // Its quit's save was refused where it reaches the disk.
    EXPECT_NE(std::string::npos, stopped.holder->Output().find(": No locks available"))
        << stopped.holder->Output();
}

// A holder stopped where the newcomers cannot see it while Players after it take the sandbox in turn:
// the starts' clean-ups take away its claim and the one just above it, so the holder, resumed, finds
// its claim gone with later claims above it. It was taken over: it says so and saves nothing more. It
// neither claims the sandbox again nor takes it from the Player that holds it now, whose coins are kept.
TEST_F(SandboxClaimPlayerRun, AHolderStoppedThroughThreeLaterPlayersSavesNothingOnceResumed)
{
    StoppedHolder stopped;
    std::string why;
    ASSERT_NO_FATAL_FAILURE(StopAHolder(stopped, why));
    if (!why.empty())
        GTEST_SKIP() << why;
    // Two that quit, and a third that holds the sandbox as the holder goes on.
    for (const int gain : {7, 20})
    {
        SCOPED_TRACE(gain);
        claim_test::Child later(PlayerArgs(stopped.shape, stopped.mounts[1], 1, gain));
        pid_t took = 0;
        long laterOwn = 0;
        ASSERT_NO_FATAL_FAILURE(WaitLoaded(later, took, laterOwn, [&] { return LockFiles(stopped.held); }));
        kill(took, SIGTERM);
        ASSERT_EQ(0, later.Finish(120.0)) << later.Output();
        stopped.ledger += gain;
        ASSERT_EQ(stopped.ledger, Coins()) << later.Output();
    }
    claim_test::Child last(PlayerArgs(stopped.shape, stopped.mounts[1], 1, 300));
    pid_t holds = 0;
    long lastOwn = 0;
    ASSERT_NO_FATAL_FAILURE(WaitLoaded(last, holds, lastOwn));
    kill(stopped.held, SIGCONT);
    EXPECT_EQ(0,
              stopped.holder->WaitFor({"this Player saves nothing more\n", "claims the sandbox again"}, 60.0))
        << stopped.holder->Output() << LockFiles(stopped.held);
    kill(holds, SIGTERM);
    EXPECT_EQ(0, last.Finish(120.0)) << last.Output();
    EXPECT_EQ(std::string::npos, last.Output().find("saves nothing more")) << last.Output();
    stopped.ledger += 300;
    EXPECT_EQ(stopped.ledger, Coins()) << last.Output();
    kill(stopped.held, SIGTERM);
    stopped.holder->Finish(120.0);
    EXPECT_EQ(std::string::npos, stopped.holder->Output().find("claims the sandbox again"))
        << stopped.holder->Output();
    EXPECT_EQ(stopped.ledger, Coins()) << "the resumed holder saved over the later Players\n"
                                       << stopped.holder->Output();
}
#endif
