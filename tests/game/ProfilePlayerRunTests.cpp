// The built Player keeps the profile: with automatic sync a run loads or makes the device's record,
// saves it on quit into one file that protoc decodes, and a newer copy in the emulated cloud folder
// wins the next start; two installs of one device whose copies meet keep both their gains; a Player
// killed again and again while it saves leaves the file whole.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <random>

#include "tests/game/ProfilePlayerRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using namespace profile_run;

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
