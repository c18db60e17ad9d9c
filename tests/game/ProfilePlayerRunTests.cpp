// The built Player keeps the profile: with automatic sync a run loads or makes the device's record,
// saves it on quit into one file that protoc decodes, and a newer copy in the emulated cloud folder
// wins the next start; two installs of one device whose copies meet keep both their gains; a Player
// killed again and again while it saves leaves the file whole.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::LinesWith;
namespace fs = std::filesystem;

namespace
{
const char kProtoc[] = "/usr/bin/protoc";

// The cloud folder a schedule's sandboxes share: one file, copied in and out as the sync would.
struct SharedCloud
{
    std::string file;
    std::string name;

    std::string In(const std::string& home) const { return home + "/Library/iCloud/Documents/" + name; }

    void Pull(const std::string& home) const
    {
        if (!fs::exists(file))
            return;
        fs::create_directories(home + "/Library/iCloud/Documents");
        fs::copy_file(file, In(home), fs::copy_options::overwrite_existing);
        fs::last_write_time(In(home), fs::file_time_type::clock::now() + std::chrono::minutes(1));
    }

    void Push(const std::string& home) const
    {
        fs::copy_file(In(home), file, fs::copy_options::overwrite_existing);
    }
};

class ProfilePlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    // probeField, when given, is one more field line for the probe behaviour of the scene.
    void Build(const char* scene, const std::string& probeField = std::string())
    {
        MakeSandbox("game-profile");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        std::string folder = std::string(VELTO_GAME_CONTENT_DIR "/") + scene;
        if (!probeField.empty())
        {
            std::string records = test_support::ReadAll(folder + "/mainData.records");
            const std::string probe = "    m_Script = @23\n";
            const size_t at = records.find(probe);
            ASSERT_NE(std::string::npos, at);
            records.insert(at + probe.size(), probeField + "\n");
            folder = m_Folder + "/scene";
            ASSERT_TRUE(fs::create_directories(folder));
            std::ofstream(folder + "/mainData.records") << records;
        }
        BuildBundle(folder, VELTO_ENGINE_DLL, assemblies);
    }

    std::vector<std::string> Options(const char* frames) const
    {
        return {"-batchmode", "--frames", frames, "--device-model", "iPhone7,2", "--device-id", "device-one"};
    }

    std::string Documents() const { return Home() + "/Documents"; }
    std::string CloudDocuments() const { return Home() + "/Library/iCloud/Documents"; }

    // Names of the files of a folder with the given ending.
    static std::vector<std::string> FilesEnding(const std::string& folder, const std::string& ending)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
        {
            const std::string name = entry.path().filename().string();
            if (name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                names.push_back(name);
        }
        return names;
    }

    // The record's fields as protoc prints them, the checksum and the lineage (its versions drawn at
    // random) left out.
    static ChildRun Decode(const std::string& record)
    {
        return test_support::RunChild(
            {"/bin/sh", "-c",
             "d=$(" + std::string(kProtoc) +
                 " --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + record +
                 "') || exit $?; printf '%s\\n' \"$d\" | grep -v -e '^Checksum: ' -e '^Descent: '; exit 0"});
    }

    // The coins a home's saved record holds, or -1.
    static int CoinsIn(const std::string& home, const std::string& name)
    {
        const std::string decoded = Decode(home + "/Documents/" + name).output;
        const size_t at = decoded.find("Currency: ");
        return at == std::string::npos ? -1 : std::atoi(decoded.c_str() + at + 10);
    }

    // The lineage line's number of versions (after the values' CRC); 0 without one.
    static size_t Versions(const std::string& record)
    {
        const ChildRun decoded = test_support::RunChild(
            {"/bin/sh", "-c",
             std::string(kProtoc) +
                 " --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + record +
                 "' | sed -n 's/^Descent: \"[0-9a-f]\\{8\\}//p' | sed 's/ |.*//' | tr -cd ' ' | wc -c"});
        return size_t(std::atoi(decoded.output.c_str()));
    }

    // The Player on the log screen in a home of its own, the probe gaining `gain` coins; the currency it
    // loaded, or "none". `prefix` goes in front of the Player (env with variables, setpriv).
    std::string RunIn(const std::string& home, int gain, ChildRun& run,
                      const std::vector<std::string>& prefix = {}) const
    {
        std::vector<std::string> arguments = game_test::WithLogScreen(Options("5"));
        arguments.insert(arguments.begin(), m_Player);
        arguments.insert(arguments.begin(), prefix.begin(), prefix.end());
        arguments.push_back("--home");
        arguments.push_back(home);
        setenv("VELTO_PROFILE_PROBE_GAIN", std::to_string(gain).c_str(), 1);
        run = test_support::RunChild(arguments);
        unsetenv("VELTO_PROFILE_PROBE_GAIN");
        const std::vector<std::string> loaded = LinesWith(run.output, "profile: loaded ");
        return loaded.size() == 1 ? loaded[0].substr(0, loaded[0].find(' ')) : "none";
    }

    static ChildRun Encode(const std::string& text, const std::string& record)
    {
        return test_support::RunChild({"/bin/sh", "-c",
                                       "printf '" + text + "' | " + kProtoc + " --encode=StatProfile -I '" +
                                           VELTO_GAME_PROTO_DIR "' stat_profile.proto > '" + record + "'"});
    }

    // The Player started with arguments (in `home`, the bundle's by default); once a line with marker
    // is out, killed after delay.
    ChildRun RunAndKill(std::vector<std::string> arguments, const std::string& marker,
                        std::chrono::milliseconds delay, const std::string& home = std::string()) const
    {
        arguments.insert(arguments.begin(), m_Player);
        arguments.push_back("--home");
        arguments.push_back(home.empty() ? Home() : home);
        ChildRun run;
        pid_t pid = -1;
        const int fd = test_support::SpawnOnPipe(arguments, pid);
        if (fd < 0)
            return run;
        const auto start = std::chrono::steady_clock::now();
        bool killed = false;
        std::chrono::steady_clock::time_point killAt{};
        bool armed = false;
        for (;;)
        {
            const auto now = std::chrono::steady_clock::now();
            if (armed && !killed && now >= killAt)
            {
                kill(pid, SIGKILL);
                killed = true;
            }
            if (!killed && now - start > std::chrono::seconds(60))
            {
                kill(pid, SIGKILL);
                killed = true;
            }
            pollfd watch = {fd, POLLIN, 0};
            if (poll(&watch, 1, 1) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            run.output.append(buffer, size_t(got));
            if (!armed && run.output.find(marker) != std::string::npos)
            {
                armed = true;
                killAt = std::chrono::steady_clock::now() + delay;
            }
        }
        close(fd);
        int status = 0;
        if (waitpid(pid, &status, 0) == pid)
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return run;
    }
};

class AutoSyncPlayerRun : public ProfilePlayerRun
{
protected:
    void SetUp() override { Build("ProfileScene"); }
    // Each home's profile `name` and the cloud file `shared` show `earned` coins.
    template <typename Homes>
    static void ExpectEveryCopyShows(int earned, const Homes& homes, const std::string& name,
                                     const std::string& shared)
    {
        const std::string coins = "Currency: " + std::to_string(earned) + "\n";
        for (const std::string& home : homes)
            EXPECT_NE(std::string::npos, Decode(home + "/Documents/" + name).output.find(coins))
                << home << " (" << coins << "expected)\n"
                << Decode(home + "/Documents/" + name).output;
        EXPECT_NE(std::string::npos, Decode(shared).output.find(coins)) << Decode(shared).output;
    }
};

class CloudUpdatePlayerRun : public ProfilePlayerRun
{
protected:
    void SetUp() override { Build("ProfileScene", "    otherDevice = 1"); }
};

class SaveLoopPlayerRun : public ProfilePlayerRun
{
protected:
    void SetUp() override { Build("SaveLoopScene"); }
};

// The counter the save loop wrote, read by protoc: -1 when the file does not decode or its first and
// last statistics differ (a file cut short).
int WholeCounter(const std::string& decoded)
{
    const size_t first = decoded.find("Currency: ");
    const size_t last = decoded.find("Stat73: ");
    if (first == std::string::npos || last == std::string::npos)
        return -1;
    const int a = std::atoi(decoded.c_str() + first + 10);
    const int b = std::atoi(decoded.c_str() + last + 8);
    return a == b ? a : -1;
}
} // namespace

TEST_F(AutoSyncPlayerRun, AFirstRunSavesOneFileOnQuitAndANewerCloudCopyWinsTheNextStart)
{
    const ChildRun first = RunPlayer(Options("5"));
    ASSERT_EQ(0, first.status) << first.output;
    const std::vector<std::string> loaded = LinesWith(first.output, "profile: loaded ");
    ASSERT_EQ(1u, loaded.size()) << first.output;
    EXPECT_EQ(0u, loaded[0].find("0 0 iPhone7,2 iPhone7,2_")) << loaded[0];
    const std::vector<std::string> files = FilesEnding(Documents(), ".dat");
    ASSERT_EQ(1u, files.size()) << first.output;
    EXPECT_EQ(files[0], loaded[0].substr(loaded[0].rfind(' ') + 1));
    EXPECT_EQ(files, FilesEnding(Documents(), "")) << "only the profile in Documents";

    ChildRun decoded = Decode(Documents() + "/" + files[0]);
    ASSERT_EQ(0, decoded.status) << decoded.output;
    EXPECT_EQ("DeviceId: \"device-one\"\nDeviceModel: \"iPhone7,2\"\nCurrency: 3\n", decoded.output);
    ASSERT_TRUE(fs::exists(CloudDocuments() + "/" + files[0])) << "mirrored to the cloud";

    // Another device of the account wrote a newer copy of this device's file into the cloud.
    const std::string cloudCopy = CloudDocuments() + "/" + files[0];
    const ChildRun encoded = Encode(
        "DeviceId: \"device-one\"\\nDeviceModel: \"iPhone7,2\"\\nCurrency: 77\\nStat73: 5\\n", cloudCopy);
    ASSERT_EQ(0, encoded.status) << encoded.output;
    fs::last_write_time(cloudCopy, fs::file_time_type::clock::now() + std::chrono::minutes(1));

    const ChildRun second = RunPlayer(Options("5"));
    ASSERT_EQ(0, second.status) << second.output;
    const std::vector<std::string> reloaded = LinesWith(second.output, "profile: loaded ");
    ASSERT_EQ(1u, reloaded.size()) << second.output;
    EXPECT_EQ("77 5 iPhone7,2 " + files[0], reloaded[0]);
    decoded = Decode(Documents() + "/" + files[0]);
    EXPECT_EQ("DeviceId: \"device-one\"\nDeviceModel: \"iPhone7,2\"\nCurrency: 80\nStat73: 5\n",
              decoded.output);
}

// One device on two installs that push to clouds of their own (its documents restored from a backup on
// another sandbox): when the later copy, the twin's, lands in this install's cloud, both keep the coins
// they gained since the backup (three here, five there), and the merged copy landing back in the twin's
// cloud is taken as it is, not added again.
TEST_F(AutoSyncPlayerRun, TwoInstallsOfOneDeviceBothKeepTheirGainsWhenTheirCopiesMeet)
{
    ChildRun run;
    ASSERT_EQ("0", RunIn(Home(), 3, run)) << run.output;
    const std::vector<std::string> files = FilesEnding(Documents(), ".dat");
    ASSERT_EQ(1u, files.size()) << run.output;
    const std::string name = files[0];
    EXPECT_EQ(1u, Versions(Documents() + "/" + name)) << "a first save makes one version";
    const std::string twin = m_Folder + "/twin";
    ASSERT_TRUE(fs::create_directories(twin + "/Documents"));
    fs::copy_file(Documents() + "/" + name, twin + "/Documents/" + name);

    ASSERT_EQ("3", RunIn(twin, 5, run)) << run.output;
    ASSERT_EQ("3", RunIn(Home(), 3, run)) << run.output;
    EXPECT_EQ(2u, Versions(Documents() + "/" + name));
    const std::string twinCloud = twin + "/Library/iCloud/Documents/" + name;
    const std::string cloud = CloudDocuments() + "/" + name;
    fs::copy_file(twinCloud, cloud, fs::copy_options::overwrite_existing);
    fs::last_write_time(cloud, fs::file_time_type::clock::now() + std::chrono::minutes(1));

    EXPECT_EQ("11", RunIn(Home(), 3, run)) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "the two copies are merged")) << run.output;
    for (const std::string& copy : {Documents() + "/" + name, cloud})
        EXPECT_EQ("DeviceId: \"device-one\"\nDeviceModel: \"iPhone7,2\"\nCurrency: 14\n", Decode(copy).output)
            << copy;

    fs::copy_file(cloud, twinCloud, fs::copy_options::overwrite_existing);
    fs::last_write_time(twinCloud, fs::file_time_type::clock::now() + std::chrono::minutes(2));
    EXPECT_EQ("14", RunIn(twin, 5, run)) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "the two copies are merged")) << run.output;
}

// Three installs of one device, each Player run one save: a few runs offline between syncs through a
// cloud the test carries between them, and stale copies of the cloud file coming back. Every copy ends
// with exactly the coins the runs gained and spent, as protoc reads them.
TEST_F(AutoSyncPlayerRun, ThreeInstallsInRandomSchedulesKeepEveryCoinTheirRunsGainedAndSpent)
{
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::string root = m_Folder + "/schedule" + std::to_string(seed);
        const std::string homes[] = {root + "/a", root + "/b", root + "/c"};
        SharedCloud cloud{root + "/cloud.dat", {}};
        const std::string& shared = cloud.file;
        std::string& name = cloud.name;
        std::vector<std::string> seen;
        auto pull = [&](const std::string& home) { cloud.Pull(home); };
        auto push = [&](const std::string& home)
        {
            cloud.Push(home);
            seen.push_back(test_support::ReadAll(shared));
        };
        int earned = 0;
        ChildRun run;
        ASSERT_EQ("0", RunIn(homes[0], 100, run)) << run.output;
        earned += 100;
        name = FilesEnding(homes[0] + "/Documents", ".dat").at(0);
        push(homes[0]);
        for (int step = 0; step < 8; ++step)
        {
            const std::string& home = homes[random() % 3];
            const int offline = int(random() % 6);
            for (int i = 0; i <= offline; ++i)
            {
                if (i == offline)
                    pull(home);
                const int gain = int(random() % 24) - 4;
                ASSERT_NE("none", RunIn(home, gain, run)) << run.output;
                earned += gain;
            }
            push(home);
            if (random() % 3 == 0)
            {
                std::ofstream(shared, std::ios::binary | std::ios::trunc) << seen[random() % seen.size()];
            }
        }
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : homes)
            {
                pull(home);
                ASSERT_NE("none", RunIn(home, 0, run)) << run.output;
                push(home);
            }
        ExpectEveryCopyShows(earned, homes, name, shared);
    }
}

// A sandbox copied whole to a second one (its caches, and the install file in them, included; or
// copied as hard links, so that both share the install file until one writes it), and
// one restored from an older copy of itself with its caches, in place or as a new folder: each side
// saves on its own (one more often than the other), then their copies meet through the cloud. Every
// coin is kept, and the copy's install says it takes a new id.
TEST_F(AutoSyncPlayerRun, ASandboxCopiedOrRestoredWholeWithItsCachesKeepsEveryGain)
{
    ChildRun run;
    SharedCloud cloud{m_Folder + "/cloud.dat", {}};
    std::string& name = cloud.name;
    const std::string& shared = cloud.file;
    auto push = [&](const std::string& home) { cloud.Push(home); };
    auto pull = [&](const std::string& home) { cloud.Pull(home); };
    auto coins = [&](const std::string& home) { return CoinsIn(home, name); };
    const char* const ways[] = {"copied to a second sandbox", "restored as a new folder", "restored in place",
                                "copied to a second sandbox as hard links"};
    for (const std::string way : ways)
    {
        SCOPED_TRACE(way);
        const std::string a = m_Folder + "/a", b = m_Folder + "/b", backup = m_Folder + "/backup";
        ASSERT_EQ(0, system(("rm -rf '" + a + "' '" + b + "' '" + backup + "' '" + shared + "'").c_str()));
        ASSERT_EQ("0", RunIn(a, 11, run)) << run.output;
        name = FilesEnding(a + "/Documents", ".dat").at(0);
        push(a);
        ASSERT_EQ(1u, FilesEnding(a + "/Library/Caches", ".install").size());
        ASSERT_EQ(1u, FilesEnding(a + "/Library/Caches", ".install.stamp").size());
        // An install that is where it wrote its file keeps its id.
        ASSERT_EQ("11", RunIn(a, 0, run)) << run.output;
        EXPECT_EQ(0u, test_support::CountOf(run.output, "is not the one this install wrote")) << run.output;
        std::string other = b;
        int expected = 11;
        if (way == ways[0] || way == ways[3])
        {
            ASSERT_EQ(0, system(((way == ways[0] ? "cp -a '" : "cp -al '") + a + "' '" + b + "'").c_str()));
            ASSERT_EQ("11", RunIn(a, 7, run)) << run.output;
            ASSERT_EQ("18", RunIn(a, 7, run)) << run.output;
            push(a);
            ASSERT_EQ("11", RunIn(b, 11, run)) << run.output;
            EXPECT_EQ(1u, test_support::CountOf(run.output, "copied or put back")) << run.output;
            expected += 7 + 7 + 11;
        }
        else
        {
            // The backup, then a save that reaches the cloud, then the restore and two saves offline.
            ASSERT_EQ(0, system(("cp -a '" + a + "' '" + backup + "'").c_str()));
            ASSERT_EQ("11", RunIn(a, 7, run)) << run.output;
            push(a);
            const std::string restore = way == ways[1]
                                            ? "rm -rf '" + a + "' && cp -a '" + backup + "' '" + a + "'"
                                            : "cp -a '" + backup + "/.' '" + a + "/'";
            ASSERT_EQ(0, system(restore.c_str()));
            ASSERT_EQ("11", RunIn(a, 5, run)) << run.output;
            EXPECT_EQ(1u, test_support::CountOf(run.output, "copied or put back")) << run.output;
            ASSERT_EQ("16", RunIn(a, 5, run)) << run.output;
            other = a;
            expected += 7 + 5 + 5;
        }
        // The two lines meet in the cloud, then go back to the first side.
        pull(other);
        EXPECT_EQ(std::to_string(expected), RunIn(other, 0, run)) << run.output;
        EXPECT_EQ(0u, test_support::CountOf(run.output, "an install id was used by two copies"))
            << run.output;
        push(other);
        pull(a);
        EXPECT_EQ(std::to_string(expected), RunIn(a, 0, run)) << run.output;
        for (const std::string& home : {a, other})
            EXPECT_EQ(expected, coins(home)) << home;
    }
}

// A copy whose install file the stamp cannot tell from the original (a disk snapshot put back, a disk
// image cloned: both keep the file's inode and change time; here the copy's file is stamped again):
// both sides save under one id, from a short history and from one longer than the line keeps, the
// copy more often, as often or less often than the original, and their copies meet through the cloud
// both ways, twice, each side playing on between. Every coin is kept and the merge says that both
// went on under one id, with or without a kept version of what the two shared.
TEST_F(AutoSyncPlayerRun, CopiesThatWentOnUnderOneInstallIdKeepBothSidesGains)
{
    ChildRun run;
    const std::string origin = m_Folder + "/origin", a = m_Folder + "/a", b = m_Folder + "/b";
    std::string name;
    auto cloudOf = [&](const std::string& home) { return home + "/Library/iCloud/Documents/" + name; };
    auto meet = [&](const std::string& from, const std::string& to)
    {
        fs::copy_file(cloudOf(from), cloudOf(to), fs::copy_options::overwrite_existing);
        fs::last_write_time(cloudOf(to), fs::file_time_type::clock::now() + std::chrono::minutes(1));
    };
    auto coins = [&](const std::string& home) { return CoinsIn(home, name); };
    auto play = [&](const std::string& home, int runs, int gain)
    {
        for (int i = 0; i < runs; ++i)
        {
            if (RunIn(home, gain, run) == "none")
                return false;
            if (test_support::CountOf(run.output, "used by two copies") != 0)
                return false;
        }
        return true;
    };
    struct Case
    {
        int history, copyRuns, originRuns;
        bool basesKept;
    };
    const Case cases[] = {{0, 3, 2, true},  {0, 2, 2, true},  {0, 2, 3, true}, {40, 3, 2, true},
                          {40, 2, 2, true}, {40, 2, 3, true}, {0, 2, 3, false}};
    int built = -1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("history " + std::to_string(c.history) + ", copy " + std::to_string(c.copyRuns) +
                     " runs, original " + std::to_string(c.originRuns) +
                     (c.basesKept ? "" : ", no kept bases"));
        if (built != c.history)
        {
            ASSERT_EQ(0, system(("rm -rf '" + origin + "'").c_str()));
            ASSERT_EQ("0", RunIn(origin, 11, run)) << run.output;
            name = FilesEnding(origin + "/Documents", ".dat").at(0);
            ASSERT_TRUE(play(origin, c.history, 1)) << run.output;
            built = c.history;
        }
        ASSERT_EQ(0, system(("rm -rf '" + a + "' '" + b + "' && cp -a '" + origin + "' '" + a +
                             "' && cp -a '" + origin + "' '" + b + "'")
                                .c_str()));
        for (const std::string& home : {a, b})
        {
            const std::string install = home + "/Library/Caches/" + name + ".install";
            ASSERT_TRUE(game_test::SeedInstallId(install, test_support::ReadAll(install)));
        }
        int expected = 11 + c.history;
        ASSERT_TRUE(play(b, c.copyRuns, 5)) << run.output;
        EXPECT_EQ(0u, test_support::CountOf(run.output, "is not the one this install wrote")) << run.output;
        ASSERT_TRUE(play(a, c.originRuns, 7)) << run.output;
        expected += 5 * c.copyRuns + 7 * c.originRuns;
        if (!c.basesKept)
        {
            ASSERT_EQ(0, system(("rm -f '" + b + "/Library/Caches/" + name + "'.*.synced").c_str()));
        }
        meet(a, b);
        RunIn(b, 0, run);
        // Without a kept version both still name the versions they made and what each changed.
        EXPECT_EQ(1u, test_support::CountOf(run.output, "the gains of both are kept")) << run.output;
        EXPECT_EQ(expected, coins(b)) << run.output;
        if (!c.basesKept)
            continue;
        // Both play on, the original offline, and meet again both ways.
        ASSERT_TRUE(play(b, 2, 3)) << run.output;
        ASSERT_TRUE(play(a, 2, 2)) << run.output;
        expected += 6 + 4;
        meet(b, a);
        ASSERT_TRUE(play(a, 1, 0)) << run.output;
        EXPECT_EQ(expected, coins(a)) << run.output;
        meet(a, b);
        ASSERT_TRUE(play(b, 1, 0)) << run.output;
        meet(b, a);
        ASSERT_TRUE(play(a, 1, 0)) << run.output;
        for (const std::string& home : {a, b})
            EXPECT_EQ(expected, coins(home)) << home;
    }
}

// A sandbox on a file system that numbers its files again at each mount (exFAT, FAT, FUSE, tmpfs,
// overlayfs, NFS; the Player told so, and each start seeing the install file under another device and
// inode, as after a remount): the install keeps its id start after start, and its lineage stays as
// long. On ext4 the same renumbering is a copy, and each start says so.
TEST_F(AutoSyncPlayerRun, AnInstallOnADriveThatNumbersItsFilesAtEachMountKeepsItsId)
{
    struct Case
    {
        const char* system;
        int starts;
        bool kept;
    };
    const Case cases[] = {{"2011bab0", 100, true}, {"4d44", 5, true},     {"65735546", 5, true},
                          {"01021994", 5, true},   {"794c7630", 5, true}, {"6969", 5, true},
                          {"ef53", 3, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("file system ") + c.system);
        const std::string home = m_Folder + "/fs" + c.system;
        ChildRun run;
        std::string install;
        size_t length = 0;
        for (int start = 0; start < c.starts; ++start)
        {
            const std::vector<std::string> env = {
                "/usr/bin/env", std::string("VELTO_PROFILE_STAMP_FILE_SYSTEM=") + c.system,
                "VELTO_PROFILE_STAMP_RENUMBER=" + std::to_string(start * 7)};
            ASSERT_EQ(std::to_string(start), RunIn(home, 1, run, env)) << run.output;
            const std::string name = FilesEnding(home + "/Documents", ".dat").at(0);
            const std::string id =
                test_support::ReadAll(home + "/Library/Caches/" + name + ".install").substr(0, 8);
            const size_t descent =
                test_support::RunChild({"/bin/sh", "-c",
                                        std::string(kProtoc) +
                                            " --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR
                                            "' stat_profile.proto < '" +
                                            home + "/Documents/" + name + "' | grep '^Descent: '"})
                    .output.size();
            if (start == 0)
            {
                install = id;
                length = descent;
                continue;
            }
            EXPECT_EQ(c.kept ? 0u : 1u,
                      test_support::CountOf(run.output, "is not the one this install wrote"))
                << run.output;
            if (c.kept)
            {
                ASSERT_EQ(install, id) << "start " << start;
                // The install's part names at most its 64 newest versions, each with what it changed.
                EXPECT_LE(descent, length + 9 * 64 + 9 * 31 + 8 * 64) << "start " << start;
            }
            else
                EXPECT_NE(install, id);
        }
    }
}

// A "Library/Player.lock" that is a folder or a symbolic link that leads nowhere (or to a FIFO) is
// said to be so, and the run's gains are kept, as the warning says; a sandbox that cannot be written
// is still said to keep nothing.
TEST_F(AutoSyncPlayerRun, ALockThatIsNoFileIsSaidToBeSoAndTheGainsAreKept)
{
    const char* const ways[] = {"a folder", "a symbolic link", "not a file"};
    for (const std::string way : ways)
    {
        SCOPED_TRACE(way);
        const std::string home = m_Folder + "/lock-" + way.substr(way.rfind(' ') + 1);
        const std::string lock = home + "/Library/Player.lock";
        ASSERT_TRUE(fs::create_directories(home + "/Library"));
        if (way == ways[0])
            ASSERT_TRUE(fs::create_directory(lock));
        else if (way == ways[1])
            fs::create_symlink(home + "/nowhere", lock);
        else
            ASSERT_EQ(0, mkfifo(lock.c_str(), 0644));
        ChildRun run;
        ASSERT_EQ("0", RunIn(home, 9, run)) << run.output;
        EXPECT_EQ(1u, test_support::CountOf(run.output,
                                            "Player: the sandbox lock " + lock + " is " + way +
                                                ", so its holder is not written down: the game runs and "
                                                "keeps what it saves"))
            << run.output;
        EXPECT_EQ(0u, test_support::CountOf(run.output, "nothing it saves is kept")) << run.output;
        EXPECT_EQ("9", RunIn(home, 0, run)) << run.output;
    }
}

// A "Library/Player.lock" the Player may not write (of mode 0444 to its owner, or immutable) is said
// to be so, and every coin of the runs is kept, as the warning says (before, it said nothing saved was
// kept). Each way is tried where the user can make it so (root writes a file of mode 0444 all the same;
// only root sets the immutable flag).
TEST_F(AutoSyncPlayerRun, AReadOnlyLockIsSaidToBeSoAndTheGainsAreKept)
{
    const struct
    {
        const char* way;
        const char* set;
        const char* unset;
        const char* reason;
    } ways[] = {
        {"mode-0444", "chmod 0444 '%s'", "chmod 0644 '%s'", "Permission denied"},
        {"immutable", "chattr +i '%s' 2>/dev/null", "chattr -i '%s'", "Operation not permitted"},
    };
    int tried = 0;
    for (const auto& w : ways)
    {
        SCOPED_TRACE(w.way);
        const std::string home = m_Folder + "/lock-" + w.way;
        const std::string lock = home + "/Library/Player.lock";
        ASSERT_TRUE(fs::create_directories(home + "/Library"));
        std::ofstream(lock).flush();
        const auto shell = [&](const char* command)
        {
            char line[1024];
            snprintf(line, sizeof(line), command, lock.c_str());
            return system(line);
        };
        if (shell(w.set) != 0 || access(lock.c_str(), W_OK) == 0)
        {
            shell(w.unset);
            std::cout << "(" << w.way
                      << " not tried: this user cannot make the lock so, or writes it all the same)\n";
            continue;
        }
        ++tried;
        ChildRun run;
        const std::string first = RunIn(home, 7, run);
        const std::string firstOutput = run.output;
        const std::string second = RunIn(home, 8, run);
        const std::string secondOutput = run.output;
        const std::string third = RunIn(home, 0, run);
        shell(w.unset);
        EXPECT_EQ("0", first) << firstOutput;
        EXPECT_EQ("7", second) << secondOutput;
        EXPECT_EQ("15", third) << run.output;
        EXPECT_EQ(1u, test_support::CountOf(firstOutput, "Player: the sandbox lock " + lock +
                                                             " cannot be written (" + w.reason +
                                                             "), so its holder is not written down: "
                                                             "the game runs and keeps what it saves"))
            << firstOutput;
        EXPECT_EQ(0u, test_support::CountOf(firstOutput, "nothing it saves is kept")) << firstOutput;
    }
    if (tried == 0)
        GTEST_SKIP() << "no lock can be made read-only here";
}

// Three and four copies of one sandbox that went on under one install id from the same version (a
// clone of a clone: each copy's install file stamped again), meeting through the cloud one after
// another, the later ones after the first two merged: each copy's gains count once, none replaces
// another's.
TEST_F(AutoSyncPlayerRun, ThreeAndFourCopiesUnderOneInstallIdFromOneVersionKeepEveryGain)
{
    for (int copies = 3; copies <= 4; ++copies)
    {
        SCOPED_TRACE(std::to_string(copies) + " copies");
        const std::string root = m_Folder + "/clones" + std::to_string(copies);
        SharedCloud cloud{root + "/cloud.dat", {}};
        const std::string& shared = cloud.file;
        std::string& name = cloud.name;
        ChildRun run;
        auto play = [&](const std::string& home, int gain, bool sync)
        {
            if (sync)
                cloud.Pull(home);
            const std::string loaded = RunIn(home, gain, run);
            if (sync)
                cloud.Push(home);
            return loaded != "none" || (ADD_FAILURE() << run.output, false);
        };
        std::vector<std::string> homes = {root + "/h0"};
        ASSERT_TRUE(play(homes[0], 100, false));
        name = FilesEnding(homes[0] + "/Documents", ".dat").at(0);
        ASSERT_TRUE(play(homes[0], 3, true));
        const std::string install = "/Library/Caches/" + name + ".install";
        for (int i = 1; i < copies; ++i)
        {
            homes.push_back(root + "/h" + std::to_string(i));
            ASSERT_EQ(0, system(("cp -a '" + homes[0] + "' '" + homes[i] + "'").c_str()));
            ASSERT_TRUE(
                game_test::SeedInstallId(homes[i] + install, test_support::ReadAll(homes[i] + install)));
        }
        int earned = 103;
        // Copy i saves i + 1 times offline, then syncs: each later one counts more than all before it.
        const int gains[] = {7, 5, 11, 13};
        for (int i = 0; i < copies; ++i)
            for (int save = 0; save <= i; ++save)
            {
                ASSERT_TRUE(play(homes[size_t(i)], gains[i], save == i));
                earned += gains[i];
            }
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : homes)
                ASSERT_TRUE(play(home, 0, true));
        EXPECT_EQ(0u, test_support::CountOf(run.output, "is not kept")) << run.output;
        ExpectEveryCopyShows(earned, homes, name, shared);
    }
}

// Schedules of sandboxes as the random ones below write them: "h1s-5" is a run of h1 gaining -5
// coins (s: synced through the cloud), "h3>h4" h3's disk image cloned as h4 (the install file's stamp
// kept), "h0=h1" h0 copied whole; every copy syncs twice at the end.
struct Schedule
{
    const char* what;
    const char* steps;
};

// Plays `steps` in homes under root; false (and a failure) where a step does not read or a run fails.
// `earned` takes the ledger, `homes` the sandboxes made, `said` what the runs logged they could not keep
// once.
template <typename Play, typename Clone>
bool Replay(const std::string& steps, Play play, Clone clone, int& earned, std::vector<std::string>& homes)
{
    std::istringstream in(steps);
    std::string step;
    while (in >> step)
    {
        if (step.size() < 3 || step[0] != 'h' || !std::isdigit(static_cast<unsigned char>(step[1])))
            return false;
        const std::string home = step.substr(0, 2);
        if (step[2] == '>' || step[2] == '=')
        {
            const std::string to = step.substr(3);
            if (!clone(home, to, step[2] == '>'))
                return false;
            homes.push_back(to);
            continue;
        }
        const bool sync = step[2] == 's';
        const int gain = std::atoi(step.c_str() + (sync ? 3 : 2));
        if (homes.empty())
            homes.push_back(home);
        if (std::find(homes.begin(), homes.end(), home) == homes.end() || !play(home, gain, sync))
            return false;
        earned += gain;
    }
    // Every copy syncs twice at the end.
    for (int round = 0; round < 2; ++round)
        for (const std::string& home : homes)
            if (!play(home, 0, true))
                return false;
    return true;
}

// An image cloned from another saves offline, then is cloned itself: the two clones share those
// saves, and every copy counts them once, as gains and as spends. Which side keeps the id where both
// count as many versions goes by their random names, so each schedule plays five times
// (VELTO_PROFILE_CLONE_STEPS plays another once).
TEST_F(AutoSyncPlayerRun, ACloneClonedAfterItsOfflineSavesCountsThemOnce)
{
    std::vector<Schedule> schedules = {
        {"gains", "h0100 h0>h1 h02 h0>h2 h1-4 h1s-5 h2>h3 h22 h3-2"},
        {"spends", "h0100 h0>h1 h0-3 h0>h2 h1-4 h1s-5 h2>h3 h2-2 h3-2"},
    };
    if (std::getenv("VELTO_PROFILE_CLONE_STEPS") != nullptr)
        schedules = {{"asked", std::getenv("VELTO_PROFILE_CLONE_STEPS")}};
    const int times = std::getenv("VELTO_PROFILE_CLONE_STEPS") != nullptr ? 1 : 5;
    for (int time = 0; time < times * int(schedules.size()); ++time)
    {
        const Schedule& schedule = schedules[size_t(time / times)];
        SCOPED_TRACE(std::string(schedule.what) + " " + std::to_string(time % times) + ": " + schedule.steps);
        const std::string root = m_Folder + "/" + schedule.what + std::to_string(time % times);
        SharedCloud cloud{root + "/cloud.dat", {}};
        ChildRun run;
        unsigned said = 0;
        auto play = [&](const std::string& home, int gain, bool sync)
        {
            if (sync)
                cloud.Pull(root + "/" + home);
            const std::string loaded = RunIn(root + "/" + home, gain, run);
            if (sync)
                cloud.Push(root + "/" + home);
            if (cloud.name.empty())
                cloud.name = FilesEnding(root + "/" + home + "/Documents", ".dat").at(0);
            said += unsigned(test_support::CountOf(run.output, "is not kept") +
                             test_support::CountOf(run.output, "may count twice"));
            return loaded != "none" || (ADD_FAILURE() << run.output, false);
        };
        auto clone = [&](const std::string& from, const std::string& to, bool image)
        {
            const std::string install = root + "/" + to + "/Library/Caches/" + cloud.name + ".install";
            return !fs::exists(root + "/" + to) && fs::exists(root + "/" + from) &&
                   system(("cp -a '" + root + "/" + from + "' '" + root + "/" + to + "'").c_str()) == 0 &&
                   (!image || game_test::SeedInstallId(install, test_support::ReadAll(install)));
        };
        int earned = 0;
        std::vector<std::string> homes;
        ASSERT_TRUE(Replay(schedule.steps, play, clone, earned, homes));
        for (std::string& home : homes)
            home = root + "/" + home;
        EXPECT_EQ(0u, said);
        ExpectEveryCopyShows(earned, homes, cloud.name, cloud.file);
    }
}

// Installs in random schedules in which sandboxes are also copied whole to new ones and restored
// from older copies of themselves with their caches, in place or as a new folder, and some save more
// often than others: every copy ends with exactly the coins the runs gained and spent. Two schedules
// here; VELTO_PROFILE_SCHEDULES runs more (docs/testing.md).
TEST_F(AutoSyncPlayerRun, SandboxesCopiedAndRestoredWholeInRandomSchedulesKeepEveryCoin)
{
    const char* asked = std::getenv("VELTO_PROFILE_SCHEDULES");
    const unsigned schedules = asked != nullptr && std::atoi(asked) > 0 ? unsigned(std::atoi(asked)) : 2u;
    // VELTO_PROFILE_SCHEDULE_FIRST starts at another schedule, so that runs side by side share none.
    const char* first = std::getenv("VELTO_PROFILE_SCHEDULE_FIRST");
    const unsigned offset = first != nullptr && std::atoi(first) > 0 ? unsigned(std::atoi(first)) - 1 : 0u;
    unsigned copies = 0, restores = 0, runs = 0, unkept = 0;
    for (unsigned seed = 1 + offset; seed <= schedules + offset; ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed * 7919u);
        const std::string root = m_Folder + "/copies" + std::to_string(seed);
        std::vector<std::string> homes = {root + "/h0", root + "/h1", root + "/h2"};
        std::map<std::string, std::string> backups;
        SharedCloud cloud{root + "/cloud.dat", {}};
        const std::string& shared = cloud.file;
        std::string& name = cloud.name;
        auto play = [&](const std::string& home, int gain)
        {
            ChildRun run;
            const std::string loaded = RunIn(home, gain, run);
            ++runs;
            unkept += unsigned(test_support::CountOf(run.output, "an install id was used by two copies"));
            return loaded != "none" || (ADD_FAILURE() << run.output, false);
        };
        int earned = 100;
        ASSERT_TRUE(play(homes[0], 100));
        name = FilesEnding(homes[0] + "/Documents", ".dat").at(0);
        cloud.Push(homes[0]);
        for (int step = 0; step < 12; ++step)
        {
            // The first sandbox plays most.
            const size_t pick = random() % 2 == 0 ? 0 : random() % homes.size();
            const std::string home = homes[pick];
            // A sandbox never played yet has nothing to copy.
            const unsigned event = fs::exists(home) ? unsigned(random() % 4) : 4u;
            if (event == 0 && homes.size() < 5)
            {
                const std::string copy = root + "/h" + std::to_string(homes.size());
                // Some copies are hard links, which share every file with the original until it is
                // replaced.
                const std::string how = random() % 2 == 0 ? "cp -a '" : "cp -al '";
                ASSERT_EQ(0, system((how + home + "' '" + copy + "'").c_str()));
                homes.push_back(copy);
                ++copies;
            }
            else if (event == 1 || (event == 2 && backups.count(home) == 0))
            {
                const std::string backup = home + ".backup";
                ASSERT_EQ(
                    0, system(("rm -rf '" + backup + "' && cp -a '" + home + "' '" + backup + "'").c_str()));
                backups[home] = backup;
            }
            else if (event == 2)
            {
                const std::string restore =
                    random() % 2 == 0
                        ? "rm -rf '" + home + "' && cp -a '" + backups[home] + "' '" + home + "'"
                        : "cp -a '" + backups[home] + "/.' '" + home + "/'";
                ASSERT_EQ(0, system(restore.c_str()));
                ++restores;
            }
            const int offline = int(random() % 5);
            for (int i = 0; i <= offline; ++i)
            {
                if (i == offline)
                    cloud.Pull(home);
                const int gain = int(random() % 24) - 4;
                ASSERT_TRUE(play(home, gain));
                earned += gain;
            }
            cloud.Push(home);
        }
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : homes)
            {
                cloud.Pull(home);
                ASSERT_TRUE(play(home, 0));
                cloud.Push(home);
            }
        ExpectEveryCopyShows(earned, homes, name, shared);
        ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
    }
    EXPECT_EQ(0u, unkept) << "merges that could not keep a gain";
    std::printf("%u schedules, %u runs, %u sandboxes copied whole, %u restored\n", schedules, runs, copies,
                restores);
}

// Random schedules of whole sandboxes snapshotted and put back, cloned as disk images (both keep the
// install file's stamp: here it is stamped again), copied (some as hard links) and restored from
// copies, every copy playing, some offline for a while, with syncs through a cloud the test carries
// and stale cloud copies coming back: every copy ends with exactly the coins of the ledger, and no
// merge says it could not keep a gain. Two schedules here; VELTO_PROFILE_SNAPSHOT_SCHEDULES runs
// more, from VELTO_PROFILE_SNAPSHOT_FIRST (docs/testing.md).
TEST_F(AutoSyncPlayerRun, SnapshotsClonesAndCopiesInRandomSchedulesKeepEveryGainOfTheLedger)
{
    const char* asked = std::getenv("VELTO_PROFILE_SNAPSHOT_SCHEDULES");
    const unsigned schedules = asked != nullptr && std::atoi(asked) > 0 ? unsigned(std::atoi(asked)) : 2u;
    const char* first = std::getenv("VELTO_PROFILE_SNAPSHOT_FIRST");
    const unsigned offset = first != nullptr && std::atoi(first) > 0 ? unsigned(std::atoi(first)) - 1 : 0u;
    std::map<std::string, unsigned> events;
    unsigned runs = 0, forks = 0, lost = 0, unplaced = 0;
    for (unsigned seed = 1 + offset; seed <= schedules + offset; ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed * 104729u);
        const std::string root = m_Folder + "/snapshots" + std::to_string(seed);
        std::vector<std::string> homes = {root + "/h0", root + "/h1"};
        std::map<std::string, std::string> snapshots;
        // The sandboxes whose last push a stale cloud copy has covered since.
        std::set<std::string> staleSince;
        SharedCloud cloud{root + "/cloud.dat", {}};
        const std::string& shared = cloud.file;
        std::vector<std::string> seen;
        std::string& name = cloud.name;
        auto push = [&](const std::string& home)
        {
            cloud.Push(home);
            seen.push_back(test_support::ReadAll(shared));
        };
        auto play = [&](const std::string& home, int gain)
        {
            ChildRun run;
            const std::string loaded = RunIn(home, gain, run);
            ++runs;
            forks += unsigned(test_support::CountOf(run.output, "the gains of both are kept"));
            lost += unsigned(test_support::CountOf(run.output, "is not kept"));
            unplaced += unsigned(test_support::CountOf(run.output, "the versions kept do not show"));
            return loaded != "none" || (ADD_FAILURE() << run.output, false);
        };
        // As a disk snapshot or a cloned image keeps it: the install file's device, inode and change
        // time are the stamp's.
        auto restamp = [&](const std::string& home)
        {
            const std::string install = home + "/Library/Caches/" + name + ".install";
            return !fs::exists(install) || game_test::SeedInstallId(install, test_support::ReadAll(install));
        };
        int earned = 100;
        ASSERT_TRUE(play(homes[0], 100));
        name = FilesEnding(homes[0] + "/Documents", ".dat").at(0);
        push(homes[0]);
        for (int step = 0; step < 14; ++step)
        {
            const std::string home = homes[random() % homes.size()];
            const unsigned event = fs::exists(home) ? unsigned(random() % 6) : 6u;
            const std::string next = root + "/h" + std::to_string(homes.size());
            if (event == 0 || (event == 3 && snapshots.count(home) == 0))
            {
                const std::string snapshot = home + ".snapshot";
                ASSERT_EQ(
                    0,
                    system(("rm -rf '" + snapshot + "' && cp -a '" + home + "' '" + snapshot + "'").c_str()));
                snapshots[home] = snapshot;
                ++events["snapshots taken"];
            }
            else if (event == 1 && homes.size() < 5)
            {
                ASSERT_EQ(0, system(("cp -a '" + home + "' '" + next + "'").c_str()));
                ASSERT_TRUE(restamp(next));
                homes.push_back(next);
                ++events["images cloned"];
            }
            else if (event == 2 && homes.size() < 5)
            {
                ASSERT_EQ(
                    0,
                    system(
                        ((random() % 2 == 0 ? "cp -a '" : "cp -al '") + home + "' '" + next + "'").c_str()));
                homes.push_back(next);
                ++events["sandboxes copied"];
            }
            else if (event == 3 || event == 4)
            {
                // A sandbox put back loses what it gained since, unless that reached the cloud and
                // stayed there: the ledger counts only gains some copy still holds.
                if (snapshots.count(home) == 0 || staleSince.count(home) != 0)
                    continue;
                ASSERT_EQ(
                    0,
                    system(
                        ("rm -rf '" + home + "' && cp -a '" + snapshots[home] + "' '" + home + "'").c_str()));
                if (event == 3)
                {
                    ASSERT_TRUE(restamp(home));
                }
                ++events[event == 3 ? "snapshots put back" : "restored from copies"];
            }
            const int offline = int(random() % 5);
            for (int i = 0; i <= offline; ++i)
            {
                if (i == offline)
                    cloud.Pull(home);
                const int gain = int(random() % 24) - 4;
                ASSERT_TRUE(play(home, gain));
                earned += gain;
            }
            push(home);
            staleSince.erase(home);
            if (random() % 4 == 0)
            {
                for (const std::string& each : homes)
                    staleSince.insert(each);
                std::ofstream(shared, std::ios::binary | std::ios::trunc) << seen[random() % seen.size()];
                ++events["stale cloud copies"];
            }
        }
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : homes)
            {
                cloud.Pull(home);
                ASSERT_TRUE(play(home, 0));
                push(home);
            }
        ExpectEveryCopyShows(earned, homes, name, shared);
        ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
    }
    EXPECT_EQ(0u, lost) << "merges that could not keep a gain";
    std::printf("%u schedules, %u runs, %u merges of copies that went on under one id, %u copies the kept "
                "versions could not place, %u gains not kept",
                schedules, runs, forks, unplaced, lost);
    for (const auto& counted : events)
        std::printf(", %u %s", counted.second, counted.first.c_str());
    std::printf("\n");
}

// Random schedules of disk images cloned in the middle of a run of offline saves (so that a clone
// and its clone share saves the cloud never saw), cloned again from clones, copied whole, Players
// killed offline, with syncs through a cloud the test carries: every copy ends with the coins of the
// ledger, and a merge that cannot count a change once says so. Two schedules here;
// VELTO_PROFILE_CLONE_SCHEDULES runs more, from VELTO_PROFILE_CLONE_FIRST (docs/testing.md).
TEST_F(AutoSyncPlayerRun, ClonesOfClonesMadeBetweenOfflineSavesInRandomSchedulesKeepTheLedger)
{
    const char* asked = std::getenv("VELTO_PROFILE_CLONE_SCHEDULES");
    const unsigned schedules = asked != nullptr && std::atoi(asked) > 0 ? unsigned(std::atoi(asked)) : 2u;
    const char* first = std::getenv("VELTO_PROFILE_CLONE_FIRST");
    const unsigned offset = first != nullptr && std::atoi(first) > 0 ? unsigned(std::atoi(first)) - 1 : 0u;
    unsigned runs = 0, clones = 0, copies = 0, said = 0, kills = 0;
    for (unsigned seed = 1 + offset; seed <= schedules + offset; ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed * 15485863u);
        const std::string root = m_Folder + "/clones" + std::to_string(seed);
        std::vector<std::string> homes = {root + "/h0"};
        SharedCloud cloud{root + "/cloud.dat", {}};
        std::string trail;
        const unsigned saidBefore = said;
        auto play = [&](const std::string& home, int gain, bool sync)
        {
            if (sync)
                cloud.Pull(home);
            ChildRun run;
            const std::string loaded = RunIn(home, gain, run);
            if (sync)
                cloud.Push(home);
            ++runs;
            said += unsigned(test_support::CountOf(run.output, "is not kept") +
                             test_support::CountOf(run.output, "may count twice"));
            trail += " " + home.substr(root.size() + 1) + (sync ? "s" : "") + std::to_string(gain);
            return loaded != "none" || (ADD_FAILURE() << run.output, false);
        };
        auto clone = [&](const std::string& from, bool image)
        {
            const std::string to = root + "/h" + std::to_string(homes.size());
            const std::string install = to + "/Library/Caches/" + cloud.name + ".install";
            homes.push_back(to);
            trail += " " + from.substr(root.size() + 1) + (image ? ">" : "=") + to.substr(root.size() + 1);
            ++(image ? clones : copies);
            return system(("cp -a '" + from + "' '" + to + "'").c_str()) == 0 &&
                   (!image || game_test::SeedInstallId(install, test_support::ReadAll(install)));
        };
        int earned = 100;
        ASSERT_TRUE(play(homes[0], 100, false));
        cloud.name = FilesEnding(homes[0] + "/Documents", ".dat").at(0);
        ASSERT_TRUE(play(homes[0], 3, true));
        earned += 3;
        for (int step = 0; step < 10; ++step)
        {
            const std::string home = homes[random() % homes.size()];
            const int saves = 1 + int(random() % 4);
            // Where in the run of saves the image is cloned (none past the last).
            const int cloneAt =
                homes.size() < 5 && random() % 2 == 0 ? int(random() % unsigned(saves + 1)) : -1;
            const bool sync = random() % 3 != 0;
            for (int i = 0; i <= saves; ++i)
            {
                if (i == cloneAt)
                {
                    ASSERT_TRUE(clone(home, random() % 5 != 0));
                }
                if (i == saves)
                    break;
                const int gain = int(random() % 24) - 6;
                if (!sync && random() % 6 == 0)
                {
                    // Killed offline a moment after it loaded: the gain counts where the copy kept it.
                    const int before = CoinsIn(home, cloud.name);
                    setenv("VELTO_PROFILE_PROBE_GAIN", std::to_string(gain).c_str(), 1);
                    RunAndKill(game_test::WithLogScreen(Options("5")), "profile: loaded ",
                               std::chrono::milliseconds(random() % 40), home);
                    unsetenv("VELTO_PROFILE_PROBE_GAIN");
                    const int after = CoinsIn(home, cloud.name);
                    ASSERT_TRUE(after == before || after == before + gain) << before << " " << after;
                    earned += after - before;
                    trail += " " + home.substr(root.size() + 1) + (after == before ? "k" : "") +
                             std::to_string(after - before);
                    ++kills;
                    continue;
                }
                ASSERT_TRUE(play(home, gain, sync && i == saves - 1));
                earned += gain;
            }
        }
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : homes)
                ASSERT_TRUE(play(home, 0, true));
        SCOPED_TRACE(trail);
        // A merge that said what it could not keep once may end off the ledger; none other may.
        if (said == saidBefore)
            ExpectEveryCopyShows(earned, homes, cloud.name, cloud.file);
        ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
    }
    std::printf(
        "%u schedules, %u runs, %u killed, %u images cloned, %u sandboxes copied, %u merges said what they "
        "could not keep once\n",
        schedules, runs, kills, clones, copies, said);
}

namespace
{
// Every shape of copy in one schedule, judged by a ledger of which saves each copy holds: "h1-5" a
// run of h1 gaining -5 coins offline, "h1s7" one synced through the cloud, "h1k4" one killed a moment
// after it loaded (the gain counts where the copy kept it), "h1s7^-3600" one whose clock was an hour
// behind (what it wrote carries times that far off), "h1*" h1 snapshotted, "h1<" the snapshot put back
// (the install file's stamp kept, as a disk snapshot keeps it), "h1>h2" h1's disk image cloned as h2,
// "h1=h2" h1 copied whole, "h1~h2" copied as hard links, "h1&h2:3:-2" two copies syncing at once
// (both take the same cloud copy, h2's push covers h1's), "c4" the cloud copy of the fourth push
// coming back, "h1o" h1's file as an older game writes it. A gain counts once some copy or the cloud
// still holds it: a snapshot put back loses only what no other copy and not the cloud holds.
class MixedSchedule
{
public:
    using Run = std::function<std::string(const std::string& home, int gain, ChildRun& run)>;
    using Kill = std::function<void(const std::string& home, int gain, int afterMs)>;
    using CoinsOf = std::function<int(const std::string& home, const std::string& name)>;

    MixedSchedule(const std::string& root, Run run, Kill kill, CoinsOf coins)
        : m_Root(root), m_Cloud{root + "/cloud.dat", {}}, m_Run(std::move(run)), m_Kill(std::move(kill)),
          m_Coins(std::move(coins))
    {
    }

    // Plays one step; false (with the reason in Failure()) where it does not read or a run fails.
    bool Step(const std::string& step)
    {
        m_Trail += (m_Trail.empty() ? "" : " ") + step;
        if (step.size() >= 2 && step[0] == 'c')
        {
            const size_t which = size_t(std::atoi(step.c_str() + 1));
            if (which >= m_Seen.size())
                return Fail("no such push: " + step);
            std::ofstream(m_Cloud.file, std::ios::binary | std::ios::trunc) << m_Seen[which].first;
            m_Holds["cloud"] = m_Seen[which].second;
            return true;
        }
        if (step.size() < 3 || step[0] != 'h' || !std::isdigit(static_cast<unsigned char>(step[1])))
            return Fail("unreadable step: " + step);
        const std::string home = step.substr(0, 2);
        const char what = step[2];
        if (what == '*')
        {
            m_Snapshots[home] = m_Holds[home];
            return Shell("rm -rf '" + Path(home) + ".snapshot' && cp -a '" + Path(home) + "' '" + Path(home) +
                         ".snapshot'");
        }
        if (what == '<')
        {
            if (m_Snapshots.count(home) == 0)
                return Fail("no snapshot of " + home);
            m_Holds[home] = m_Snapshots[home];
            return Shell("rm -rf '" + Path(home) + "' && cp -a '" + Path(home) + ".snapshot' '" + Path(home) +
                         "'") &&
                   Restamp(home);
        }
        if (what == 'o')
            return Older(home);
        if (what == '>' || what == '=' || what == '~')
        {
            const std::string to = step.substr(3);
            if (fs::exists(Path(to)) || !fs::exists(Path(home)))
                return Fail("no copy " + step);
            m_Homes.push_back(to);
            m_Holds[to] = m_Holds[home];
            return Shell((what == '~' ? "cp -al '" : "cp -a '") + Path(home) + "' '" + Path(to) + "'") &&
                   (what != '>' || Restamp(to));
        }
        if (what == '&')
        {
            // "hA&hB:gA:gB": both take the cloud copy as it is, then both push, B last.
            const std::string other = step.substr(3, 2);
            if (std::find(m_Homes.begin(), m_Homes.end(), other) == m_Homes.end() || other == home)
                return Fail("no such pair: " + step);
            const size_t at = step.find(':'), second = step.find(':', at + 1);
            if (at == std::string::npos || second == std::string::npos)
                return Fail("unreadable step: " + step);
            const std::set<int> cloud = m_Holds["cloud"];
            m_Cloud.Pull(Path(home));
            m_Cloud.Pull(Path(other));
            if (!Play(home, std::atoi(step.c_str() + at + 1), 0) ||
                !Play(other, std::atoi(step.c_str() + second + 1), 0))
                return false;
            m_Holds[home].insert(cloud.begin(), cloud.end());
            m_Holds[other].insert(cloud.begin(), cloud.end());
            Push(home);
            Push(other);
            return true;
        }
        if (std::find(m_Homes.begin(), m_Homes.end(), home) == m_Homes.end())
        {
            if (!m_Homes.empty())
                return Fail("no such sandbox: " + home);
            m_Homes.push_back(home);
        }
        const bool sync = what == 's';
        const bool killed = what == 'k';
        const size_t from = sync || killed ? 3 : 2;
        const int gain = std::atoi(step.c_str() + from);
        const size_t jump = step.find('^');
        const long seconds = jump == std::string::npos ? 0 : std::atol(step.c_str() + jump + 1);
        if (killed)
        {
            const int before = Coins(home);
            m_Kill(Path(home), gain, int(m_Trail.size() % 40));
            const int after = Coins(home);
            if (after != before && after != before + gain)
                return Fail("a killed run left " + std::to_string(after) + " of " + std::to_string(before));
            if (after != before)
                Gain(home, gain);
            return true;
        }
        if (sync)
        {
            m_Cloud.Pull(Path(home));
            const std::set<int> cloud = m_Holds["cloud"];
            m_Holds[home].insert(cloud.begin(), cloud.end());
        }
        if (!Play(home, gain, seconds))
            return false;
        if (sync)
            Push(home);
        return true;
    }

    // Every copy syncs twice; false where a run fails.
    bool SyncAll()
    {
        for (int round = 0; round < 2; ++round)
            for (const std::string& home : std::vector<std::string>(m_Homes))
                if (!Step(home + "s0"))
                    return false;
        return true;
    }

    // The ledger: every gain some copy or the cloud holds.
    int Earned() const
    {
        std::set<int> held;
        for (const auto& holds : m_Holds)
        {
            if (holds.first == "cloud" ||
                std::find(m_Homes.begin(), m_Homes.end(), holds.first) != m_Homes.end())
                held.insert(holds.second.begin(), holds.second.end());
        }
        int earned = 0;
        for (const int gain : held)
            earned += m_Gains[size_t(gain)];
        return earned;
    }

    std::vector<std::string> Homes() const
    {
        std::vector<std::string> paths;
        for (const std::string& home : m_Homes)
            paths.push_back(Path(home));
        return paths;
    }

    bool Has(const std::string& home) const { return fs::exists(Path(home)); }
    bool HasSnapshot(const std::string& home) const { return m_Snapshots.count(home) != 0; }
    size_t Pushes() const { return m_Seen.size(); }
    size_t Copies() const { return m_Homes.size(); }
    const SharedCloud& Cloud() const { return m_Cloud; }
    const std::string& Trail() const { return m_Trail; }
    const std::string& Failure() const { return m_Failure; }
    // What the runs said they could not keep or may count twice.
    unsigned Said() const { return m_Said; }
    unsigned Runs() const { return m_Runs; }
    // The runs that said so, with their output.
    const std::string& SaidIn() const { return m_SaidIn; }

private:
    std::string Path(const std::string& home) const { return m_Root + "/" + home; }

    bool Fail(const std::string& why)
    {
        m_Failure = why;
        return false;
    }

    bool Shell(const std::string& command) { return system(command.c_str()) == 0 || Fail(command); }

    // As a disk snapshot or a cloned image keeps it: the install file's device, inode and change time
    // are the stamp's.
    bool Restamp(const std::string& home)
    {
        const std::string install = Path(home) + "/Library/Caches/" + m_Cloud.name + ".install";
        return !fs::exists(install) || game_test::SeedInstallId(install, test_support::ReadAll(install)) ||
               Fail("no stamp for " + install);
    }

    // The own file as an older game writes it: unsealed, each part of the tally without what its
    // versions changed (at most the id, count, sums, versions and the forked id).
    bool Older(const std::string& home)
    {
        const std::string file = Path(home) + "/Documents/" + m_Cloud.name;
        const std::string proto = std::string(kProtoc) + " -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto";
        const ChildRun decoded = test_support::RunChild(
            {"/bin/sh", "-c", proto + " --decode=StatProfile < '" + file + "' | grep -v '^Checksum: '"});
        std::string text = decoded.output;
        const size_t at = text.find("Descent: \"");
        const size_t tally = at == std::string::npos ? at : text.find(" | ", at);
        const size_t end = tally == std::string::npos ? tally : text.find('"', tally);
        if (decoded.status != 0 || end == std::string::npos)
            return Fail("no tally in " + file + ":\n" + text);
        std::istringstream parts(text.substr(tally + 3, end - tally - 3));
        std::string older;
        for (std::string part; parts >> part;)
        {
            std::vector<std::string> fields;
            std::istringstream in(part);
            for (std::string field; std::getline(in, field, ':');)
                fields.push_back(field);
            if (part.back() == ':')
                fields.push_back("");
            if (fields.size() > 5)
                fields.resize(5);
            while (fields.size() > 3 && fields.back().empty())
                fields.pop_back();
            std::string joined;
            for (const std::string& field : fields)
                joined += (joined.empty() ? "" : ":") + field;
            older += (older.empty() ? "" : " ") + joined;
        }
        text = text.substr(0, tally + 3) + older + text.substr(end);
        std::ofstream(file + ".text") << text;
        return Shell(proto + " --encode=StatProfile < '" + file + ".text' > '" + file + "' && rm '" + file +
                     ".text'");
    }

    int Coins(const std::string& home) const
    {
        return m_Cloud.name.empty() ? 0 : std::max(0, m_Coins(Path(home), m_Cloud.name));
    }

    void Gain(const std::string& home, int gain)
    {
        m_Holds[home].insert(int(m_Gains.size()));
        m_Gains.push_back(gain);
    }

    void Push(const std::string& home)
    {
        if (!fs::exists(m_Cloud.In(Path(home))))
            return;
        m_Cloud.Push(Path(home));
        m_Holds["cloud"] = m_Holds[home];
        m_Seen.emplace_back(test_support::ReadAll(m_Cloud.file), m_Holds[home]);
    }

    bool Play(const std::string& home, int gain, long clockOff)
    {
        const auto start = fs::file_time_type::clock::now() - std::chrono::milliseconds(10);
        ChildRun run;
        const std::string loaded = m_Run(Path(home), gain, run);
        ++m_Runs;
        const size_t said = test_support::CountOf(run.output, "is not kept") +
                            test_support::CountOf(run.output, "may count twice");
        m_Said += unsigned(said);
        if (said != 0)
            m_SaidIn += "step " + std::to_string(std::count(m_Trail.begin(), m_Trail.end(), ' ')) + ", " +
                        home + ":\n" + run.output;
        if (loaded == "none")
            return Fail(home + " loaded nothing:\n" + run.output);
        if (m_Cloud.name.empty())
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(Path(home) + "/Documents"))
                if (entry.path().extension() == ".dat")
                    m_Cloud.name = entry.path().filename().string();
        }
        // A clock that was off: every file the run wrote carries a time that far off (a copy keeps
        // its source's time, which was the run's only where the run wrote the source).
        std::error_code ignored;
        for (auto entry = fs::recursive_directory_iterator(Path(home), ignored);
             clockOff != 0 && entry != fs::recursive_directory_iterator(); entry.increment(ignored))
        {
            if (entry->is_regular_file(ignored) && entry->last_write_time(ignored) >= start)
                fs::last_write_time(
                    entry->path(), entry->last_write_time(ignored) + std::chrono::seconds(clockOff), ignored);
        }
        Gain(home, gain);
        return true;
    }

    std::string m_Root;
    SharedCloud m_Cloud;
    Run m_Run;
    Kill m_Kill;
    CoinsOf m_Coins;
    std::vector<std::string> m_Homes;
    // The gains each copy ("cloud" the shared file) holds, by their place in m_Gains.
    std::map<std::string, std::set<int>> m_Holds;
    std::map<std::string, std::set<int>> m_Snapshots;
    std::vector<int> m_Gains;
    std::vector<std::pair<std::string, std::set<int>>> m_Seen;
    std::string m_Trail;
    std::string m_Failure;
    std::string m_SaidIn;
    unsigned m_Said = 0;
    unsigned m_Runs = 0;
};
} // namespace
class MixedSchedulePlayerRun : public AutoSyncPlayerRun
{
protected:
    MixedSchedule Mixed(const std::string& root)
    {
        return MixedSchedule(
            root, [this](const std::string& home, int gain, ChildRun& run) { return RunIn(home, gain, run); },
            [this](const std::string& home, int gain, int afterMs)
            {
                setenv("VELTO_PROFILE_PROBE_GAIN", std::to_string(gain).c_str(), 1);
                RunAndKill(game_test::WithLogScreen(Options("5")), "profile: loaded ",
                           std::chrono::milliseconds(afterMs), home);
                unsetenv("VELTO_PROFILE_PROBE_GAIN");
            },
            [](const std::string& home, const std::string& name) { return CoinsIn(home, name); });
    }
};

// Schedules as MixedSchedule writes them, each played as written: the smallest of the random ones
// that ended off the ledger, and shapes one step past those: a clone of a clone of a clone, a snapshot
// put back on a clone, two clones syncing at once. Past the 64 versions a part names, where a copy
// cannot tell whether the other went on from its version, what it may not keep is said.
TEST_F(MixedSchedulePlayerRun, EveryShapeOfCopyInWrittenSchedulesKeepsEveryGainOrSaysWhatNot)
{
    auto saves = [](const std::string& home, int count)
    {
        std::string steps;
        for (int i = 0; i < count; ++i)
            steps += " " + home;
        return steps;
    };
    struct Written
    {
        const char* what;
        std::string steps;
        // Else off the ledger only with a line that says what may not be kept or may count twice.
        bool exact;
        // A copy whose runs say no such line: it made every version it meets.
        std::string quiet = "";
    };
    const Written schedules[] = {
        // The cloud's part of the put-back copy's id, after so many saves of another copy that its
        // newest version left the line, must still name its versions, or the put-back copy's saves
        // look counted and are dropped.
        {"put back past the line", "h0100 h0s3 h0* h0s5 h0=h1" + saves("h1s1", 34) + " h0< h014 h0s2", true},
        {"a clone of a clone of a clone", "h0100 h0s3 h0>h1 h12 h13 h1>h2 h24 h2>h3 h35 h3s1 h1s2 h2s-3 h0s4",
         true},
        {"a snapshot put back on a clone", "h0100 h0s3 h0>h1 h1* h1s5 h16 h1s7 h1< h1-2 h1s3 h0s1", true},
        {"two clones syncing at once", "h0100 h0s3 h0>h1 h1>h2 h15 h2-3 h1&h2:4:6 h0s1 h2&h1:-2:3", true},
        // Two clones of a snapshot put back meet the cloud's copy of the snapshot's old saves apart (one's
        // merge is pushed over by another copy's): the two forks' parts, named alike, both count.
        {"two forks of one version met apart",
         "h0100 h0s3 h0* h06 h0s8 h0< h0>h1 h0>h2 h17 h1&h0:15:8 h2-6 h2s5", true},
        // An older game's file (no changes kept) joined with the clones' new ones.
        {"an older game's file met by a clone", "h0100 h0s3 h0>h1 h05 h0-2 h13 h14 h0o h0s1 h1s2 h0s1",
         false},
        {"an older game's file on a clone of a clone", "h0100 h0s3 h0>h1 h12 h1>h2 h23 h1o h1s3 h2s-2 h0s1",
         false},
        // The original saves past what its part names after its image was cloned twice.
        {"clones met past the versions named",
         "h0100 h0s3 h0>h1" + saves("h01", 66) + " h1>h2 h1s2 h2s3 h0s1", false},
        // The cloud copy is a save of this install's own from before the versions its part names.
        {"its own old save back past the versions named", "h0100 h0s3" + saves("h01", 67) + " h0s1", true,
         "h0"},
        // A copy of the sandbox goes on under a new id, its file holding a save of the old id that the
        // original, put back, no longer has: past the versions named the copy says what it may not keep.
        {"a copy holding a save past the versions named",
         "h0100 h0s3 h0* h01 h0=h1 h0<" + saves("h01", 67) + " h0s1 h11 h1s1", false, "h0"},
    };
    for (const Written& written : schedules)
    {
        SCOPED_TRACE(written.what);
        MixedSchedule schedule = Mixed(m_Folder + "/" + std::to_string(&written - schedules));
        std::istringstream in(written.steps);
        for (std::string step; in >> step;)
            ASSERT_TRUE(schedule.Step(step)) << schedule.Failure() << "\n" << schedule.Trail();
        ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure();
        if (written.exact)
        {
            EXPECT_EQ(0u, schedule.Said()) << schedule.SaidIn();
        }
        if (!written.quiet.empty())
        {
            EXPECT_EQ(std::string::npos, schedule.SaidIn().find(", " + written.quiet + ":\n"))
                << schedule.SaidIn();
        }
        if (written.exact || schedule.Said() == 0)
            ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name,
                                 schedule.Cloud().file);
        std::printf("%s: %u lines of what may not be kept or may count twice\n", written.what,
                    schedule.Said());
    }
}

// Random schedules of every shape of copy at once (MixedSchedule): snapshots taken and put back,
// disk images cloned (clones of clones among them), sandboxes copied whole and as hard links, two
// copies syncing at once, stale cloud copies coming back, Players killed offline a moment after they
// load and runs whose clock was off by an hour to a month, either way. Every copy and the cloud end
// with every gain some copy or the cloud still held. Two schedules here; VELTO_PROFILE_MIXED_SCHEDULES
// runs more, from VELTO_PROFILE_MIXED_FIRST, and VELTO_PROFILE_MIXED_STEPS plays a written one
// (docs/testing.md).
TEST_F(MixedSchedulePlayerRun, EveryShapeOfCopyInRandomSchedulesKeepsEveryGainACopyHolds)
{
    const char* asked = std::getenv("VELTO_PROFILE_MIXED_SCHEDULES");
    const unsigned schedules = asked != nullptr && std::atoi(asked) > 0 ? unsigned(std::atoi(asked)) : 2u;
    const char* first = std::getenv("VELTO_PROFILE_MIXED_FIRST");
    const unsigned offset = first != nullptr && std::atoi(first) > 0 ? unsigned(std::atoi(first)) - 1 : 0u;
    const char* written = std::getenv("VELTO_PROFILE_MIXED_STEPS");
    unsigned runs = 0, said = 0;
    std::map<char, unsigned> events;
    for (unsigned seed = 1 + offset; seed <= (written != nullptr ? 1 + offset : schedules + offset); ++seed)
    {
        SCOPED_TRACE("schedule " + std::to_string(seed));
        std::mt19937 random(seed * 2750159u);
        const std::string root = m_Folder + "/mixed" + std::to_string(seed);
        MixedSchedule schedule = Mixed(root);
        std::vector<std::string> steps;
        if (written != nullptr)
        {
            std::istringstream in(written);
            for (std::string step; in >> step;)
                steps.push_back(step);
        }
        else
            steps = {"h0100", "h0s3"};
        for (size_t i = 0; i < steps.size(); ++i)
            ASSERT_TRUE(schedule.Step(steps[i])) << schedule.Failure() << "\n" << schedule.Trail();
        for (int step = 0; written == nullptr && step < 30; ++step)
        {
            const std::vector<std::string> homes = [&]
            {
                std::vector<std::string> names;
                for (size_t i = 0; i < schedule.Copies(); ++i)
                    names.push_back("h" + std::to_string(i));
                return names;
            }();
            const std::string home = homes[random() % homes.size()];
            const std::string next = "h" + std::to_string(homes.size());
            const unsigned event = unsigned(random() % 14);
            std::vector<std::string> made;
            if (event <= 1)
                made = {home + "*"};
            else if (event <= 3 && schedule.HasSnapshot(home))
                made = {home + "<"};
            else if ((event == 4 || event == 5) && homes.size() < 5)
                made = {home + (event == 4 ? ">" : random() % 2 == 0 ? "=" : "~") + next};
            else if (event == 6 && homes.size() > 1)
            {
                const std::string other =
                    homes[(random() % (homes.size() - 1) + 1 + size_t(home[1] - '0')) % homes.size()];
                made = {home + "&" + other + ":" + std::to_string(int(random() % 24) - 6) + ":" +
                        std::to_string(int(random() % 24) - 6)};
            }
            else if (event == 7 && schedule.Pushes() > 0)
                made = {"c" + std::to_string(random() % schedule.Pushes())};
            else
            {
                // A few saves, the last synced or not; some killed, some on a clock that was off.
                const int saves = 1 + int(random() % 4);
                const bool sync = random() % 3 != 0;
                for (int i = 0; i < saves; ++i)
                {
                    int gain = int(random() % 24) - 6;
                    const bool last = i == saves - 1;
                    if (!(sync && last) && random() % 6 == 0)
                    {
                        made.push_back(home + "k" + std::to_string(gain == 0 ? 1 : gain));
                        continue;
                    }
                    std::string run = home + (sync && last ? "s" : "") + std::to_string(gain);
                    if (random() % 5 == 0)
                    {
                        const long jumps[] = {-30L * 86400, -86400, -3600, 3600, 86400, 30L * 86400};
                        run += "^" + std::to_string(jumps[random() % 6]);
                    }
                    made.push_back(run);
                }
            }
            for (const std::string& each : made)
            {
                ++events[each[0] == 'c' ? 'c' : each[2]];
                if (each.find('^') != std::string::npos)
                    ++events['^'];
                ASSERT_TRUE(schedule.Step(each)) << schedule.Failure() << "\n" << schedule.Trail();
            }
        }
        ASSERT_TRUE(schedule.SyncAll()) << schedule.Failure() << "\n" << schedule.Trail();
        SCOPED_TRACE(schedule.Trail());
        runs += schedule.Runs();
        said += schedule.Said();
        EXPECT_EQ(0u, schedule.Said()) << "lines of what a merge could not keep:\n" << schedule.SaidIn();
        ExpectEveryCopyShows(schedule.Earned(), schedule.Homes(), schedule.Cloud().name,
                             schedule.Cloud().file);
        if (!HasFailure())
        {
            ASSERT_EQ(0, system(("rm -rf '" + root + "'").c_str()));
        }
    }
    std::printf(
        "%u schedules, %u runs, %u killed, %u on a clock that was off, %u snapshots taken, %u put "
        "back, %u images cloned, %u copies, %u as hard links, %u syncs at once, %u stale cloud copies, "
        "%u lines of what could not be kept\n",
        written != nullptr ? 1u : schedules, runs, events['k'], events['^'], events['*'], events['<'],
        events['>'], events['='], events['~'], events['&'], events['c'], said);
}

// Another device's record lands in the cloud folder after the first sync: the bridge's
// document-store-updated callback reaches the store, which copies it in and counts its currency.
TEST_F(CloudUpdatePlayerRun, AnotherDevicesFileArrivingInTheCloudJoinsTheCombinedStatistics)
{
    const ChildRun run = RunPlayer(Options("35"));
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>{"1, combined currency 103, local copy True"},
              LinesWith(run.output, "profile: others "))
        << run.output;
}

#ifdef VELTO_REFUSE_IO_SHIM
namespace
{
// Which file of the profile a run cannot read.
enum class Unread
{
    Profile,
    CloudCopy,
    MergeBase,
};

// A home whose saved profile one run cannot read: the coins a later start must show, the file the
// store names and what of the files that run must leave as it is.
class UnreadProfilePlayerRun : public ProfilePlayerRun
{
protected:
    void SetUp() override { Build("ProfileScene"); }

    std::string Name() const { return FilesEnding(Documents(), ".dat").at(0); }
    std::string Local() const { return Documents() + "/" + Name(); }
    std::string Cloud() const { return CloudDocuments() + "/" + Name(); }
    std::string Caches() const { return Home() + "/Library/Caches"; }

    // Saves 300 coins; for the cloud copy and the merge base, another install of the device gains 50
    // on that save and its copy lands in this install's cloud, and for the merge base this install
    // gains 20 as well, so the next start must merge the two against the save they share. The coins
    // the first whole start after the refused one must show.
    int Prepare(Unread which)
    {
        EXPECT_EQ(0, system(("rm -rf '" + Home() + "' '" + m_Folder + "/twin'").c_str()));
        ChildRun run;
        EXPECT_EQ("0", RunIn(Home(), 300, run)) << run.output;
        const std::vector<std::string> bases = FilesEnding(Caches(), ".synced");
        EXPECT_EQ(1u, bases.size());
        m_FirstBase = Caches() + "/" + (bases.empty() ? std::string() : bases[0]);
        if (which == Unread::Profile)
            return 300;
        const std::string twin = m_Folder + "/twin";
        fs::create_directories(twin + "/Documents");
        fs::copy_file(Local(), twin + "/Documents/" + Name());
        EXPECT_EQ("300", RunIn(twin, 50, run)) << run.output;
        if (which == Unread::MergeBase)
        {
            EXPECT_EQ("300", RunIn(Home(), 20, run)) << run.output;
        }
        fs::copy_file(twin + "/Library/iCloud/Documents/" + Name(), Cloud(),
                      fs::copy_options::overwrite_existing);
        fs::last_write_time(Cloud(), fs::file_time_type::clock::now() + std::chrono::minutes(1));
        return which == Unread::MergeBase ? 370 : 350;
    }

    // The files the refused run must not touch: the cloud copy and the merge bases, and the profile
    // itself when it is the one refused.
    std::map<std::string, std::string> Kept(Unread which) const
    {
        std::map<std::string, std::string> kept;
        if (which == Unread::Profile)
            kept[Local()] = test_support::ReadAll(Local());
        kept[Cloud()] = test_support::ReadAll(Cloud());
        for (const std::string& base : FilesEnding(Caches(), ".synced"))
            kept[Caches() + "/" + base] = test_support::ReadAll(Caches() + "/" + base);
        return kept;
    }

    std::map<std::string, std::string> Now(const std::map<std::string, std::string>& kept) const
    {
        std::map<std::string, std::string> now;
        for (const auto& file : kept)
            now[file.first] = fs::exists(file.first) ? test_support::ReadAll(file.first) : "(gone)";
        for (const std::string& base : FilesEnding(Caches(), ".synced"))
            now[Caches() + "/" + base] = test_support::ReadAll(Caches() + "/" + base);
        return now;
    }

    // The refused path as the store names it, and its words for it.
    std::string Refused(Unread which) const
    {
        switch (which)
        {
        case Unread::Profile:
            return "the profile " + Local();
        case Unread::CloudCopy:
            return "the cloud copy " + Cloud();
        default:
            return "the merge base " + m_FirstBase;
        }
    }

    // The refused run: what it loaded is what the start could read, and it says which file it could
    // not read and what it does without it. Then a start that reads everything shows every coin.
    // `refuse` makes the file unreadable and gives what goes in front of the Player and the line that
    // tells that the read was refused.
    void Check(
        Unread which, const std::function<std::vector<std::string>(std::string&)>& refuse,
        const std::function<void()>& after = [] {})
    {
        const int expected = Prepare(which);
        const std::map<std::string, std::string> kept = Kept(which);
        const std::string named = Refused(which);
        std::string refused;
        const std::vector<std::string> prefix = refuse(refused);
        ChildRun run;
        const std::string loaded = RunIn(Home(), 5, run, prefix);
        EXPECT_NE(std::string::npos, run.output.find(refused)) << "the read was refused\n" << run.output;
        EXPECT_EQ(which == Unread::Profile     ? "0"
                  : which == Unread::CloudCopy ? "300"
                                               : "320",
                  loaded)
            << run.output;
        const std::vector<std::string> faults = game_test::FaultLines(run.output);
        ASSERT_EQ(1u, faults.size()) << run.output;
        EXPECT_EQ(0u, faults[0].find("[error] ProfileStore: could not read " + named + ": ")) << faults[0];
        const char* then =
            which == Unread::Profile
                ? "; it is left as it is and read again at the next start, and this run saves nothing"
                : "; it is left as it is and read again at the next start, and this run does not "
                  "copy the profile to the cloud";
        EXPECT_NE(std::string::npos, faults[0].find(then)) << faults[0];
        // The file is made readable again first: a run that is not root took its own read
        // permission away, and reading it back is what sees it was not written over.
        after();
        EXPECT_EQ(kept, Now(kept)) << "nothing written over, moved aside or pruned";
        EXPECT_EQ(std::vector<std::string>(), FilesEnding(Documents(), ".bad"));

        ChildRun next;
        EXPECT_EQ(std::to_string(which == Unread::Profile ? expected : expected + 5), RunIn(Home(), 0, next))
            << next.output;
        const std::vector<std::string> told =
            which == Unread::Profile
                ? std::vector<std::string>{"[warning] ProfileStore: the last save of " + Local() +
                                           " failed; what was gained after the save before "
                                           "it is lost"}
                : std::vector<std::string>();
        EXPECT_EQ(told, game_test::FaultLines(next.output)) << next.output;
        for (const std::string& copy : {Local(), Cloud()})
            EXPECT_EQ("DeviceId: \"device-one\"\nDeviceModel: \"iPhone7,2\"\nCurrency: " +
                          std::to_string(which == Unread::Profile ? expected : expected + 5) + "\n",
                      Decode(copy).output)
                << copy;
    }

    // The shim's path for the file (the bases by their ending).
    std::string ShimPath(Unread which) const
    {
        return which == Unread::Profile ? Local() : which == Unread::CloudCopy ? Cloud() : ".synced";
    }

    std::string m_FirstBase;
};

class RefusedReadPlayerRun : public UnreadProfilePlayerRun, public ::testing::WithParamInterface<const char*>
{
};

class OtherOwnerPlayerRun : public UnreadProfilePlayerRun
{
};
} // namespace

// The profile, its cloud copy and the merge base, each one's open and then its read refused with the
// error of the run's parameter.
TEST_P(RefusedReadPlayerRun, AFileThatCannotBeReadIsLeftAsItIsAndTheNextStartShowsEveryCoin)
{
    for (Unread which : {Unread::Profile, Unread::CloudCopy, Unread::MergeBase})
        for (const std::string call : {"open", "read"})
        {
            SCOPED_TRACE(call + " of file " + std::to_string(int(which)));
            Check(which,
                  [&](std::string& refused)
                  {
                      refused = "RefuseIoShim: refused " + call + " of ";
                      return std::vector<std::string>{
                          "/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                          "VELTO_REFUSE_IO_PATHS=" + ShimPath(which), "VELTO_REFUSE_IO_CALL=" + call,
                          std::string("VELTO_REFUSE_IO_ERRNO=") + GetParam()};
                  });
        }
}

// A merge base whose write fails (the disk refusing the bytes of its temporary file) is named in the
// run's error and warned of at the next start, once.
TEST_F(OtherOwnerPlayerRun, AMergeBaseThatCannotBeWrittenIsNamedAndWarnedOfAtTheNextStart)
{
    ChildRun run;
    ASSERT_EQ("0", RunIn(Home(), 3, run)) << run.output;
    ASSERT_EQ("3", RunIn(Home(), 5, run,
                         {"/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                          "VELTO_REFUSE_IO_PATHS=.synced.tmp", "VELTO_REFUSE_IO_CALL=write",
                          "VELTO_REFUSE_IO_ERRNO=EIO"}))
        << run.output;
    EXPECT_NE(std::string::npos, run.output.find("RefuseIoShim: refused write of ")) << run.output;
    const std::vector<std::string> faults = game_test::FaultLines(run.output);
    ASSERT_EQ(1u, faults.size()) << run.output;
    const std::string prefix =
        "[error] ProfileStore: could not write the merge base " + Caches() + "/" + Name() + ".";
    ASSERT_EQ(0u, faults[0].find(prefix)) << faults[0];
    const std::string base = faults[0].substr(prefix.size() - Caches().size() - Name().size() - 2,
                                              Caches().size() + Name().size() + 2 + 8 + 7);
    EXPECT_FALSE(fs::exists(base)) << base;
    EXPECT_EQ(std::vector<std::string>(), FilesEnding(Caches(), ".tmp"));

    ChildRun next;
    EXPECT_EQ("8", RunIn(Home(), 0, next)) << next.output;
    EXPECT_EQ(
        std::vector<std::string>{"[warning] ProfileStore: the last write of the merge base " + base +
                                 " failed; a merge with a copy changed elsewhere since may not find what "
                                 "the two copies shared"},
        game_test::FaultLines(next.output))
        << next.output;
    EXPECT_EQ("8", RunIn(Home(), 0, next)) << next.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(next.output)) << next.output;
}

// The install file and its stamp, or their temporary files, whose writes the disk refuses: each
// failed write names its file and its cause, and the profile keeps every coin.
TEST_F(OtherOwnerPlayerRun, AnInstallFileOrStampThatCannotBeWrittenIsNamedWithItsCause)
{
    const char* const errors[] = {"EIO", "ENOSPC"};
    for (const std::string which : {".install", ".install.stamp"})
        for (const std::string error : errors)
        {
            SCOPED_TRACE(which + " " + error);
            ASSERT_EQ(0, system(("rm -rf '" + Home() + "'").c_str()));
            ChildRun run;
            ASSERT_EQ("0", RunIn(Home(), 3, run,
                                 {"/usr/bin/env", test_support::PreloadEntry(VELTO_REFUSE_IO_SHIM),
                                  "VELTO_REFUSE_IO_PATHS=" + which + ".tmp", "VELTO_REFUSE_IO_CALL=write",
                                  "VELTO_REFUSE_IO_ERRNO=" + error}))
                << run.output;
            EXPECT_NE(std::string::npos, run.output.find("RefuseIoShim: refused write of ")) << run.output;
            // The cause as the system gives it.
            const std::string cause = error == "EIO" ? "Input/output error" : "No space left on device";
            const std::vector<std::string> faults = game_test::FaultLines(run.output);
            ASSERT_FALSE(faults.empty()) << run.output;
            for (const std::string& fault : faults)
            {
                EXPECT_EQ(0u, fault.find("[error] ProfileStore: could not write " + Caches() + "/" + Name() +
                                         which + ": "))
                    << fault;
                EXPECT_NE(std::string::npos, fault.find(which + ": " + cause + ";")) << fault;
            }
            EXPECT_EQ(std::vector<std::string>(), FilesEnding(Caches(), ".tmp"));
            EXPECT_EQ("3", RunIn(Home(), 0, run)) << run.output;
        }
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedReadPlayerRun,
                         ::testing::Values("EACCES", "EMFILE", "ENFILE", "EIO"));

// A restore that kept the files' owner: each file owned by another user, mode 600, and the Player
// running as a user of its own (as root the test runs it as nobody and gives it the home; another user
// takes its own read permission away).
TEST_F(OtherOwnerPlayerRun, AFileOfAnotherOwnerIsLeftAsItIsAndTheNextStartShowsEveryCoin)
{
    const bool root = geteuid() == 0;
    for (Unread which : {Unread::Profile, Unread::CloudCopy, Unread::MergeBase})
    {
        SCOPED_TRACE("file " + std::to_string(int(which)));
        std::string unreadable;
        Check(
            which,
            [&](std::string& refused)
            {
                unreadable = which == Unread::MergeBase ? m_FirstBase : ShimPath(which);
                refused = unreadable + ": cannot open: Permission denied";
                if (!root)
                {
                    EXPECT_EQ(0, chmod(unreadable.c_str(), 0));
                    return std::vector<std::string>();
                }
                EXPECT_EQ(0, chmod(m_Folder.c_str(), 0755));
                EXPECT_EQ(0, system(("chown -R 65534:65534 '" + Home() + "'").c_str()));
                EXPECT_EQ(0, chown(unreadable.c_str(), 0, 0));
                EXPECT_EQ(0, chmod(unreadable.c_str(), 0600));
                return std::vector<std::string>{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                "--clear-groups"};
            },
            [&] { chmod(unreadable.c_str(), 0644); });
    }
}
#endif

// Each start continues from what the last killed run left, so the counter in the file never goes
// back, and the file always decodes whole.
TEST_F(SaveLoopPlayerRun, FiftyKillsDuringSavesLeaveTheProfileWholeAndNoDebrisAfterTheNextStart)
{
    const ChildRun clean = RunPlayer(Options("4"));
    ASSERT_EQ(0, clean.status) << clean.output;
    const std::vector<std::string> files = FilesEnding(Documents(), ".dat");
    ASSERT_EQ(1u, files.size()) << clean.output;
    const std::string profile = Documents() + "/" + files[0];
    int counter = WholeCounter(Decode(profile).output);
    ASSERT_EQ(30, counter) << "three frames of ten saves";

    for (int i = 0; i < 50; ++i)
    {
        const ChildRun run =
            RunAndKill(Options("3000"), "profile: saving", std::chrono::milliseconds(3 * (i % 17)));
        ASSERT_EQ(-SIGKILL, run.status) << i << run.output;
        const std::vector<std::string> loaded = LinesWith(run.output, "profile: loaded ");
        ASSERT_EQ(1u, loaded.size()) << i << run.output;
        EXPECT_EQ(std::to_string(counter) + " " + std::to_string(counter),
                  loaded[0].substr(0, loaded[0].find(" i")))
            << "run " << i << " loaded what the last one left";
        const ChildRun decoded = Decode(profile);
        ASSERT_EQ(0, decoded.status) << "run " << i << ": " << decoded.output;
        const int now = WholeCounter(decoded.output);
        ASSERT_GE(now, counter) << "run " << i << ": " << decoded.output;
        counter = now;
    }

    const ChildRun next = RunPlayer(Options("2"));
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(1u, LinesWith(next.output, "profile: loaded " + std::to_string(counter) + " ").size())
        << next.output;
    EXPECT_EQ(std::vector<std::string>(), FilesEnding(Documents(), ".tmp"));
    EXPECT_EQ(std::vector<std::string>(), FilesEnding(CloudDocuments(), ".tmp"));
    EXPECT_EQ(files, FilesEnding(Documents(), ".dat"));
    EXPECT_EQ(counter + 10, WholeCounter(Decode(profile).output));
}
#endif
