// The built Player keeps the profile: with automatic sync a run loads or makes the device's record,
// saves it on quit into one file that protoc decodes, and a newer copy in the emulated cloud folder
// wins the next start; two installs of one device whose copies meet keep both their gains; a Player
// killed again and again while it saves leaves the file whole.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;
using test_support::LinesWith;
namespace fs = std::filesystem;

namespace
{
const char kProtoc[] = "/usr/bin/protoc";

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

    // The lineage line's number of versions (after the values' CRC); 0 without one.
    static size_t Versions(const std::string& record)
    {
        const ChildRun decoded = test_support::RunChild(
            {"/bin/sh", "-c",
             std::string(kProtoc) +
                 " --decode=StatProfile -I '" VELTO_GAME_PROTO_DIR "' stat_profile.proto < '" + record +
                 "' | sed -n 's/^Descent: \"[0-9a-f]\\{8\\}//p' | tr -cd ' ' | wc -c"});
        return size_t(std::atoi(decoded.output.c_str()));
    }

    // The Player on the log screen in a home of its own, the probe gaining `gain` coins; the currency it
    // loaded, or "none".
    std::string RunIn(const std::string& home, int gain, ChildRun& run) const
    {
        std::vector<std::string> arguments = game_test::WithLogScreen(Options("5"));
        arguments.insert(arguments.begin(), m_Player);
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

    // The Player started with arguments; once a line with marker is out, killed after delay.
    ChildRun RunAndKill(std::vector<std::string> arguments, const std::string& marker,
                        std::chrono::milliseconds delay) const
    {
        arguments.insert(arguments.begin(), m_Player);
        arguments.push_back("--home");
        arguments.push_back(Home());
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
