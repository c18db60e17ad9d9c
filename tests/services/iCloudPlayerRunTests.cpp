// The built Player with the iCloud scripts over the host's cloud emulation: a run that writes
// preferences and a document and hears another device's change, and runs killed while they write.
#include <gtest/gtest.h>

#include <cstdio>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "Host/app/AtomicFile.h"
#include "Host/services/iCloudEmulation.h"
#include "tests/support/ChildRun.h"
#include "tests/support/RefusedFileRun.h"

#if defined(VELTO_SERVICES_SCENES_DLL)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class iCloudPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void Prepare(const std::string& scene)
    {
        MakeSandbox("icloud-run", "Library");
        BuildBundle(VELTO_SERVICES_CONTENT_DIR "/" + scene, VELTO_ENGINE_DLL,
                    {VELTO_RESTKIT_DLL, VELTO_PLUGINS_DLL, VELTO_SERVICES_SCENES_DLL});
    }

    std::string Cloud() const { return Home() + "/Library/iCloud"; }

    // Starts the Player, waits for its first line that starts with ready, lets it run a while and
    // kills it. False when the line never came.
    bool RunUntilKilled(const std::string& ready, int microseconds, std::string* output) const
    {
        pid_t pid = -1;
        const int fd =
            test_support::SpawnOnPipe({m_Player, "-batchmode", "--frames", "100000", "--home", Home()}, pid);
        if (fd < 0)
            return false;
        bool started = false;
        char buffer[4096];
        pollfd watch = {fd, POLLIN, 0};
        while (!started && poll(&watch, 1, 30000) > 0)
        {
            const ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            output->append(buffer, size_t(got));
            started = output->find(ready) != std::string::npos;
        }
        if (started)
            usleep(useconds_t(microseconds));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
        return started;
    }

    // A file of the write loop is one generation's content, whole.
    static bool IsWholeGeneration(const std::string& text, int* generation)
    {
        const size_t bar = text.find('|');
        if (bar == std::string::npos)
            return false;
        *generation = atoi(text.substr(0, bar).c_str());
        const std::string expected =
            std::to_string(*generation) + "|" + std::string(60000, char('a' + *generation % 26));
        return text == expected;
    }

    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> found;
        for (const std::string& folder : {Home() + "/Documents", Cloud(), Cloud() + "/Documents"})
        {
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            {
                const std::string name = entry.path().filename();
                if (IsAtomicWriteTemporaryName(name) || name.find(".velto-partial") != std::string::npos)
                    found.push_back(entry.path());
            }
        }
        return found;
    }
};
} // namespace

TEST_F(iCloudPlayerRun, PreferencesAndADocumentReachTheSandboxAndAnotherDevicesChangeIsHeard)
{
    Prepare("CloudScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "40"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "store available True",
        "write True",
        "listed test.txt in the cloud folder True",
        "k 7, player prefs 7, settings {\"level\":3,\"name\":\"ann\"}",
        "read hello",
        "documents 1 [test.txt downloaded True dated True]",
        "another device wrote the store",
        "changed elsewhere fromOther,k, k now 8, fromOther yes",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "cloud: ")) << run.output;
    EXPECT_EQ(0u, test_support::CountOf(run.output, "Exception")) << run.output;

    CloudValue store;
    std::string error;
    ASSERT_TRUE(ParseCloudJson(test_support::ReadAll(Cloud() + "/KeyValueStore.json"), &store, &error))
        << error;
    ASSERT_EQ(CloudValue::kObject, store.kind);
    EXPECT_EQ(CloudValue::Integer(8), store.members["k"]);
    EXPECT_EQ(CloudValue::Integer(3), store.members["settings"].members["level"]);
    EXPECT_EQ("hello", test_support::ReadAll(Cloud() + "/Documents/test.txt"));
    EXPECT_FALSE(std::filesystem::exists(Home() + "/Documents/test.txt"));
    EXPECT_FALSE(std::filesystem::is_empty(Home() + "/Library/Preferences"));
}

#if defined(VELTO_REFUSE_IO_SHIM)
// A key-value store file the machine will not let the Player open or read, with each error of the
// open or a read: the run names the file and writes nothing over it, the file stays as it was with
// nothing set aside, and the next start keeps its keys beside the ones it writes. (The runs end
// before the scene plays another device writing the file.)
TEST_F(iCloudPlayerRun, AStoreFileThatCannotBeReadIsKeptForTheNextStart)
{
    Prepare("CloudScene");
    std::filesystem::create_directories(Cloud());
    const std::string path = Cloud() + "/KeyValueStore.json";
    const std::string kept = "{\"kept\":\"from before\"}\n";
    std::ofstream(path) << kept;
    for (const auto& c : test_support::kRefusedReads)
    {
        SCOPED_TRACE(std::string(c.call) + " " + c.error);
        const ChildRun refused = test_support::RunChild(
            test_support::RefuseIoArgs(path, "VELTO_REFUSE_IO_CALL", c.call, c.error,
                                       {m_Player, "-batchmode", "--frames", "8", "--home", Home()}));
        ASSERT_EQ(0, refused.status) << refused.output;
        char reason[512];
        snprintf(reason, sizeof(reason), c.reason, path.c_str());
        EXPECT_EQ(1u,
                  test_support::CountOf(refused.output, std::string("The cloud key-value store could not be "
                                                                    "read (") +
                                                            reason + "); it is kept as it is"))
            << refused.output;
        EXPECT_LE(1u,
                  test_support::CountOf(refused.output, "iCloud: the key-value changes are not written: The "
                                                        "cloud key-value store '" +
                                                            path + "' could not be read at start"))
            << refused.output;
        EXPECT_EQ(kept, test_support::ReadAll(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".unreadable"));
    }
    const ChildRun next = RunPlayer({"-batchmode", "--frames", "8"});
    ASSERT_EQ(0, next.status) << next.output;
    CloudValue store;
    std::string error;
    ASSERT_TRUE(ParseCloudJson(test_support::ReadAll(path), &store, &error)) << error;
    EXPECT_EQ("from before", store.members["kept"].text) << test_support::ReadAll(path);
    EXPECT_EQ(CloudValue::Integer(7), store.members["k"]);
}

// A read error (not a refused open) or a folder in the place of a file the Player reads at its start,
// the bundle's Info.plist and the cloud's account: the run goes on with that file's defaults and says
// which file it could not read and why, once.
TEST_F(iCloudPlayerRun, AFileThatFailsToReadEndsNothingAndIsNamed)
{
    Prepare("CloudScene");
    std::filesystem::create_directories(Cloud());
    const std::string plist = m_Folder + "/bundle/Info.plist";
    const std::string account = Cloud() + "/Account.json";
    const struct
    {
        std::string path;
        std::string told; // the line's start, the reason following
        std::string after;
    } files[] = {
        {plist, "Player: ", "; the bundle's settings take their defaults"},
        {account, "iCloud: the account could not be read (",
         "); it is taken as signed in with the default token until it can be"},
    };
    for (const auto& file : files)
        for (const char* how : {"read", "short", "folder"})
        {
            SCOPED_TRACE(file.path + " " + how);
            std::filesystem::remove_all(file.path);
            if (std::string(how) == "folder")
                std::filesystem::create_directories(file.path + "/inside");
            else if (file.path == plist)
                std::ofstream(file.path)
                    << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                       "<dict><key>CFBundleName</key><string>Cloud</string></dict></plist>\n";
            else
                std::ofstream(file.path) << "{\"signedIn\": true}";
            const std::vector<std::string> player = {m_Player, "-batchmode", "--frames",
                                                     "8",      "--home",     Home()};
            const ChildRun run = std::string(how) == "folder"
                                     ? test_support::RunChild(player)
                                     : test_support::RunChild(test_support::RefuseIoArgs(
                                           file.path, "VELTO_REFUSE_IO_CALL", how, "EIO", player));
            ASSERT_EQ(0, run.status) << run.output;
            const std::string reason = std::string(how) == "folder"
                                           ? "'" + file.path + "' is not a regular file"
                                           : "Cannot read '" + file.path + "': Input/output error";
            EXPECT_EQ(1u, test_support::CountOf(run.output, file.told + reason + file.after)) << run.output;
            std::filesystem::remove_all(file.path);
        }
}

// Each step of the store's write refused (its temporary file made, written, flushed to the disk,
// renamed over the file): the run says the changes are not written and the file stays whole.
TEST_F(iCloudPlayerRun, ARefusedStepOfTheWriteKeepsThePreviousStoreWhole)
{
    Prepare("CloudScene");
    std::filesystem::create_directories(Cloud());
    const std::string path = Cloud() + "/KeyValueStore.json";
    const std::string kept = "{\"kept\":\"from before\"}\n";
    std::ofstream(path) << kept;
    for (const auto& c : test_support::kRefusedSaveSteps)
    {
        SCOPED_TRACE(std::string(c.step) + " " + c.error);
        const ChildRun refused = test_support::RunChild(
            test_support::RefuseIoArgs(path, "VELTO_REFUSE_IO_SAVE", c.step, c.error,
                                       {m_Player, "-batchmode", "--frames", "8", "--home", Home()}));
        ASSERT_EQ(0, refused.status) << refused.output;
        EXPECT_LE(1u,
                  test_support::CountOf(refused.output, "iCloud: the key-value changes are not written: "))
            << refused.output;
        EXPECT_EQ(kept, test_support::ReadAll(path));
        EXPECT_EQ(0, SweepAtomicWriteLeftovers(Cloud()));
    }
}
#endif

// Reported as another platform, the same scripts call no native: the documents are the
// persistent data folder's, the cloud store answers its defaults and nothing cloud is made.
TEST_F(iCloudPlayerRun, OnAnotherPlatformTheScriptsUseThePersistentDataFolder)
{
    Prepare("CloudScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "5", "--reported-platform", "0"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> expected = {
        "store available False",
        "write True",
        "listed test.txt in the cloud folder False",
        "k 0, player prefs 7, settings {}",
        "read hello",
    };
    EXPECT_EQ(expected, LinesWith(run.output, "cloud: ")) << run.output;
    EXPECT_EQ("hello", test_support::ReadAll(Home() + "/Documents/test.txt"));
    EXPECT_FALSE(std::filesystem::exists(Cloud()));
}

// Killed at any moment of a write, the document and the store are each one whole generation, and
// the next start leaves no temporary file behind.
TEST_F(iCloudPlayerRun, FiftyKillsDuringWritesLeaveEveryFileWhole)
{
    Prepare("CloudWriteLoopScene");
    std::mt19937 random(103);
    int leftoversSeen = 0;
    int lastStart = 0;
    bool written = false;
    for (int kill = 0; kill < 50; ++kill)
    {
        SCOPED_TRACE(kill);
        std::string output;
        ASSERT_TRUE(
            RunUntilKilled("loop: started", std::uniform_int_distribution<int>(0, 60000)(random), &output))
            << output;
        const int start = atoi(output.substr(output.find("loop: started at ") + 17).c_str());
        // The store's generation counter never goes back: no write was lost or torn.
        EXPECT_GE(start, lastStart) << output;
        lastStart = start;

        // Before the first write ends a file may still be missing; once there, it stays whole.
        int generation = 0;
        const std::string document = test_support::ReadAll(Cloud() + "/Documents/save.txt");
        const std::string local = test_support::ReadAll(Home() + "/Documents/save.txt");
        if (!document.empty() || !local.empty() || written)
        {
            ASSERT_TRUE(IsWholeGeneration(document.empty() ? local : document, &generation))
                << document.size();
        }
        const std::string storeText = test_support::ReadAll(Cloud() + "/KeyValueStore.json");
        if (!storeText.empty() || written)
        {
            CloudValue store;
            std::string error;
            ASSERT_TRUE(ParseCloudJson(storeText, &store, &error)) << error;
            int stored = 0;
            ASSERT_TRUE(IsWholeGeneration(store.members["payload"].text, &stored));
            EXPECT_EQ(stored, int(store.members["generation"].integer));
            written = true;
        }
        leftoversSeen += int(Leftovers().size());
    }
    RecordProperty("leftovers_seen", leftoversSeen);
    const ChildRun last = RunPlayer({"-batchmode", "--frames", "3"});
    ASSERT_EQ(0, last.status) << last.output;
    EXPECT_EQ(std::vector<std::string>(), Leftovers());
}
#endif
