#pragma once
// The built Player on the profile probe scene in sandboxes of its own: the fixtures of the profile's
// Player runs, and how they read the saved record.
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
namespace profile_run
{
using test_support::ChildRun;
using test_support::LinesWith;
namespace fs = std::filesystem;

inline constexpr char kProtoc[] = "/usr/bin/protoc";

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
inline int WholeCounter(const std::string& decoded)
{
    const size_t first = decoded.find("Currency: ");
    const size_t last = decoded.find("Stat73: ");
    if (first == std::string::npos || last == std::string::npos)
        return -1;
    const int a = std::atoi(decoded.c_str() + first + 10);
    const int b = std::atoi(decoded.c_str() + last + 8);
    return a == b ? a : -1;
}
} // namespace profile_run
#endif
