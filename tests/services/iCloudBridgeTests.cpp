// The iCloud natives over the host's cloud emulation, called as the script side calls them: the
// store file, changes from another device, the documents folders and the refused names.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/ShellStartup.h"
#include "Classes/iCloudBridge.h"
#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "Host/services/iCloudEmulation.h"
#include "Runtime/core/log/Log.h"
#include "tests/support/ChildRun.h"

// These declarations repeat the natives' signatures by hand, as the scripts import them; C linkage
// does not check them at link time. Yes-or-no results are int32_t values of 0 or 1, and char*
// results pass to the caller, who frees them, here through Taken.
extern "C"
{
    int32_t _iCloudSynchronize();
    char* _iCloudUbiquityIdentityToken();
    void _iCloudRemoveObjectForKey(const char* key);
    char* _iCloudStringForKey(const char* key);
    char* _iCloudAllKeys();
    void _iCloudSetString(const char* value, const char* key);
    char* _iCloudDictionaryForKey(const char* key);
    void _iCloudSetDictionary(const char* jsonText, const char* key);
    // Returns a float although the setter takes a double, so a value read back has only float
    // precision.
    float _iCloudDoubleForKey(const char* key);
    void _iCloudSetDouble(double value, const char* key);
    int32_t _iCloudIntForKey(const char* key);
    void _iCloudSetInt(int32_t value, const char* key);
    int32_t _iCloudBoolForKey(const char* key);
    int32_t _iCloudDocumentStoreAvailable();
    char* _iCloudDocumentsDirectory();
    int32_t _iCloudIsFileInCloud(const char* name);
    int32_t _iCloudIsFileDownloaded(const char* name);
    int32_t _iCloudAddFile(const char* name);
    void _iCloudEvictFile(const char* name);
}

namespace
{
// At file level because the poster and the log listener are plain functions without a context
// argument; the fixture empties both lists before each test.
std::vector<std::pair<std::string, std::string>> s_Posts;
std::vector<std::string> s_Errors;

void RecordPost(const char* objectName, const char* methodName, const char* message)
{
    s_Posts.emplace_back(std::string(objectName) + "." + methodName, message);
}

// Hears all log output of the process but keeps only type 0, which these tests count as errors. A
// message is cut at 1023 characters.
void RecordLog(int logType, const char* format, va_list args)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, args);
    if (logType == 0)
        s_Errors.push_back(text);
}

// A returned string, freed.
std::string Taken(char* text)
{
    // The marker keeps a null result apart from an empty string, and the tests rely on that:
    // signed out, the token is "<null>" while the documents directory is "". The text is copied
    // before it is freed, and free accepts null.
    std::string result = text != nullptr ? text : "<null>";
    free(text);
    return result;
}

// Drives the natives over the process-wide emulation inside a temporary sandbox. Changes from
// another device are imitated by writing to the emulation's files, and time passes only when a
// test calls Turn.
class iCloudBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A static initialiser runs once per process, so the listener is not added again for each
        // test, which would put one error into s_Errors several times.
        static bool s_Listening = AddLogListener(&RecordLog);
        (void)s_Listening;
        ASSERT_TRUE(SetupSandbox(m_Folder.path()));
        // Drops what the shared emulation still holds from an earlier test, so that it opens its
        // files again under the new sandbox.
        iCloudEmulation::Shared().Reset();
        SetiCloudBridgePoster(&RecordPost);
        // Cleared last, so posts or errors from the setup itself are not counted in the test.
        s_Posts.clear();
        s_Errors.clear();
    }

    void TearDown() override
    {
        // Detaches RecordPost before the reset, so later code in the process does not post into
        // this file's list.
        SetiCloudBridgePoster(nullptr);
        iCloudEmulation::Shared().Reset();
    }

    std::string Cloud() const { return m_Folder.path() + "/Library/iCloud"; }
    // An absent file reads as an empty string, which the tests use to show that nothing has been
    // written yet.
    std::string StoreFile() const { return test_support::ReadAll(Cloud() + "/KeyValueStore.json"); }

    // Another device's sync: the file replaced in one step.
    void WriteFromAnotherDevice(const std::string& file, const std::string& text) const
    {
        // The text goes to a file beside the target and is then renamed over it. A rename replaces
        // the name in one step, so a half-written file is never read. The cloud folder has to
        // exist already.
        const std::string path = Cloud() + "/" + file;
        std::ofstream(path + ".other") << text;
        ASSERT_EQ(0, rename((path + ".other").c_str(), path.c_str()));
    }

    // The posts of one run-loop turn.
    std::vector<std::pair<std::string, std::string>> Turn()
    {
        // Posts made since the last turn are thrown away first, so the result holds this turn's
        // alone. A test that wants to know of a post made inside a native looks at s_Posts
        // directly.
        s_Posts.clear();
        RuniCloudBridgeTurn();
        return s_Posts;
    }

    test_support::TemporaryFolder m_Folder{"icloud-bridge"};
};

TEST(CloudJsonTest, ValuesKeepTheirKindAndBadTextIsRefused)
{
    const std::pair<std::string, std::string> cases[] = {
        {"{\"b\":true,\"i\":-7,\"r\":0.1,\"w\":2.0,\"s\":\"a\\\"\\u00e9\\n\"}",
         "{\"b\":true,\"i\":-7,\"r\":0.1,\"s\":\"a\\\"\xc3\xa9\\n\",\"w\":2.0}"},
        {" [1, [], {}, \"\\ud83d\\ude00\"] ", "[1,[],{},\"\xf0\x9f\x98\x80\"]"},
        {"1e400", ""},
        {"[1,]", ""},
        {"{\"a\" 1}", ""},
        {"01x", ""},
        {"\"open", ""},
        {"[1] 2", ""},
        {"", ""},
        {std::string(256, '[') + std::string(256, ']'), std::string(256, '[') + std::string(256, ']')},
        {std::string(257, '[') + std::string(257, ']'), ""},
        // Text that is not UTF-8, and a lone surrogate, which has no UTF-8 form.
        {"\"\xff\"", ""},
        {"[\"\\ud800\"]", ""},
        {"18446744073709551615", "1.8446744073709552e+19"},
        {"[\"\\u0008\\/\"]", "[\"\\b/\"]"},
        // A leading byte-order mark is skipped; a real too small for a double reads as zero.
        {"\xef\xbb\xbf[1e-400]", "[0.0]"},
    };
    // The limits are tested from both sides: 256 nested arrays pass and 257 do not, and 1e400, too
    // large for a double, is refused while 1e-400 becomes 0.0.
    for (const auto& c : cases)
    {
        CloudValue value;
        std::string error;
        std::string written;
        const bool read = ParseCloudJson(c.first, &value, &error);
        // Only the first 40 characters go into the message, as the nested cases are over 500
        // characters long.
        EXPECT_EQ(!c.second.empty(), read) << c.first.substr(0, 40) << ": " << error;
        if (read)
        {
            EXPECT_TRUE(WriteCloudJson(value, &written));
            EXPECT_EQ(c.second, written);
        }
    }
    std::string written;
    // JSON has no way to write a number that is not finite, so the writer refuses it.
    EXPECT_FALSE(WriteCloudJson(CloudValue::Real(std::nan("")), &written));
}

TEST_F(iCloudBridgeTest, ChangesAreWrittenAtTheNextTurnAndReadAfterARestart)
{
    _iCloudSetInt(7, "k");
    _iCloudSetString("x", "s");
    _iCloudSetDouble(0.1, "d");
    // Setting values neither posts nor writes; the file is still absent until the turn below.
    EXPECT_TRUE(s_Posts.empty());
    EXPECT_EQ("", StoreFile());
    Turn();
    // The keys are written in sorted order and not in the order they were set, with one newline at
    // the end.
    EXPECT_EQ("{\"d\":0.1,\"k\":7,\"s\":\"x\"}\n", StoreFile());

    // Stands for a restart: the values below can only come from the file.
    iCloudEmulation::Shared().Reset();
    EXPECT_EQ(7, _iCloudIntForKey("k"));
    EXPECT_EQ("x", Taken(_iCloudStringForKey("s")));
    // The file holds 0.1 as a double; narrowed to float it is exactly 0.1f, so an exact comparison
    // works.
    EXPECT_EQ(0.1f, _iCloudDoubleForKey("d"));
    EXPECT_EQ(0, _iCloudIntForKey("missing"));
    // Reading with the wrong kind does not convert: the integer 7 read as a string is null and not
    // "7".
    EXPECT_EQ("<null>", Taken(_iCloudStringForKey("k")));

    // Not finite, a null inside a dictionary: refused with an error, nothing stored.
    _iCloudSetDouble(1.0 / 0.0, "inf");
    _iCloudSetDictionary("{\"a\":null}", "n");
    // Valid JSON, but an array and not a dictionary, so it is refused as well.
    _iCloudSetDictionary("[1]", "n");
    EXPECT_EQ("[\"d\",\"k\",\"s\"]", Taken(_iCloudAllKeys()));
    // Three calls were refused but only two errors were logged, so one of the refusals gives no
    // error.
    EXPECT_EQ(2u, s_Errors.size());
    _iCloudRemoveObjectForKey("s");
    // Synchronizing writes at once, without waiting for a turn.
    EXPECT_TRUE(_iCloudSynchronize());
    EXPECT_EQ("{\"d\":0.1,\"k\":7}\n", StoreFile());
}

TEST_F(iCloudBridgeTest, AnotherDevicesChangesAreReportedAndWinOverUnwrittenOnes)
{
    _iCloudSetInt(1, "a");
    _iCloudSetInt(1, "b");
    _iCloudSetInt(1, "kept");
    Turn();
    // From here "a" has three values: 1 as last written, 2 waiting in this run and 5 in the other
    // device's file. Theirs wins because they changed it too.
    _iCloudSetInt(2, "a"); // not written yet
    _iCloudSetInt(3, "mine");
    WriteFromAnotherDevice("KeyValueStore.json", "{\"a\":5,\"b\":1,\"theirs\":{\"x\":[true]}}");
    const auto posts = Turn();
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("iCloudManager.keyValueStoreDidChange", posts[0].first);
    // Only keys whose value the other device changed are named: "b" is 1 on both sides, and "mine"
    // and "kept" are not in their file. Both names come in one post.
    EXPECT_EQ("[\"a\",\"theirs\"]", posts[0].second);
    EXPECT_EQ(5, _iCloudIntForKey("a"));
    // Their file does not mention this key, but it was still waiting to be written, so it is not
    // lost in the merge.
    EXPECT_EQ(3, _iCloudIntForKey("mine"));
    // Merged per key: a key their whole file lacks is kept and written back.
    EXPECT_EQ(1, _iCloudIntForKey("kept"));
    EXPECT_EQ("{\"x\":[true]}", Taken(_iCloudDictionaryForKey("theirs")));
    // Writing the merged values back is not taken for another device's change, so this turn has
    // nothing to post.
    EXPECT_TRUE(Turn().empty());
    EXPECT_EQ("{\"a\":5,\"b\":1,\"kept\":1,\"mine\":3,\"theirs\":{\"x\":[true]}}\n", StoreFile());

    // A new account: a new token and the identity event; signed out, no token and no folder.
    WriteFromAnotherDevice("Account.json", "{\"identityToken\":\"<ab cd>\"}");
    EXPECT_EQ("iCloudManager.ubiquityIdentityDidChange", Turn().at(0).first);
    // The token is handed out without the angle brackets and the space of the stored text.
    EXPECT_EQ("abcd", Taken(_iCloudUbiquityIdentityToken()));
    WriteFromAnotherDevice("Account.json", "{\"signedIn\":false}");
    Turn();
    EXPECT_EQ("<null>", Taken(_iCloudUbiquityIdentityToken()));
    EXPECT_EQ(0, _iCloudDocumentStoreAvailable());
    EXPECT_EQ("", Taken(_iCloudDocumentsDirectory()));
}

// Another device's file that cannot be read when a write looks for its changes (a link that loops
// here) is not written over: the write fails and keeps this run's change, and once the file can be
// read both devices' keys are kept.
TEST_F(iCloudBridgeTest, AWriteNeverGoesOverAnotherDevicesFileItCouldNotRead)
{
    _iCloudSetInt(1, "k");
    ASSERT_TRUE(_iCloudSynchronize());
    const std::string store = Cloud() + "/KeyValueStore.json";
    // The real file has to go first, because symlink does not replace an existing name.
    ASSERT_EQ(0, unlink(store.c_str()));
    // A link to itself cannot be opened, whatever the user's rights, whereas permission bits would
    // not stop a test run as root.
    ASSERT_EQ(0, symlink(store.c_str(), store.c_str()));
    _iCloudSetInt(2, "k");
    // Emptied here, so the count of one belongs to the failed write alone.
    s_Errors.clear();
    EXPECT_FALSE(_iCloudSynchronize());
    ASSERT_EQ(1u, s_Errors.size());
    EXPECT_NE(std::string::npos, s_Errors[0].find("could not be read")) << s_Errors[0];
    char target[4096] = {};
    // readlink looks at the link itself and returns the length of its text, or -1 for an ordinary
    // file. The full path length therefore shows that the link is still there and was not replaced
    // by a new store.
    EXPECT_EQ(ssize_t(store.size()), readlink(store.c_str(), target, sizeof(target) - 1));
    // The change is still waiting, so a turn is another occasion to write; it has to leave the
    // link alone too.
    Turn();
    EXPECT_EQ(ssize_t(store.size()), readlink(store.c_str(), target, sizeof(target) - 1));

    // The rename replaces the link itself and does not follow it, so the store can be read again.
    WriteFromAnotherDevice("KeyValueStore.json", "{\"k\":1,\"o\":5}");
    EXPECT_TRUE(_iCloudSynchronize());
    // The other device left "k" at 1, the value last written, so this run's waiting 2 is kept,
    // while their new key "o" comes in.
    EXPECT_EQ("{\"k\":2,\"o\":5}\n", StoreFile());
}

// One set aside by an earlier start stays: the next takes a number of its own.
TEST_F(iCloudBridgeTest, ASecondDamagedStoreIsMovedAsideBesideTheFirst)
{
    // No native has been called yet, so the test makes the folder before it puts files there.
    std::filesystem::create_directories(Cloud());
    const std::string store = Cloud() + "/KeyValueStore.json";
    std::ofstream(store + ".unreadable") << "{\"first\":";
    std::ofstream(store + ".unreadable.2") << "{\"second\":";
    std::ofstream(store) << "{\"third\":";
    // The first read opens the store, and that is when the damaged file is found and moved.
    EXPECT_EQ(0, _iCloudIntForKey("k"));
    ASSERT_EQ(1u, s_Errors.size());
    // The first file set aside has no number and the second has 2, so with both names taken this
    // one becomes 3.
    EXPECT_NE(std::string::npos, s_Errors[0].find("it was moved to '" + store + ".unreadable.3'"))
        << s_Errors[0];
    EXPECT_EQ("{\"first\":", test_support::ReadAll(store + ".unreadable"));
    EXPECT_EQ("{\"second\":", test_support::ReadAll(store + ".unreadable.2"));
    EXPECT_EQ("{\"third\":", test_support::ReadAll(store + ".unreadable.3"));
}

TEST_F(iCloudBridgeTest, AMissingEntitlementIsReportedOnceAtTheFirstTurn)
{
    std::filesystem::create_directories(Cloud());
    std::ofstream(Cloud() + "/Account.json") << "{\"entitlements\":false}";
    // Opening the store already meets the missing entitlement, but the read posts nothing; the
    // event waits for the turn.
    EXPECT_EQ(0, _iCloudIntForKey("k"));
    EXPECT_TRUE(s_Posts.empty());
    const auto posts = Turn();
    // Other events may share the first turn, so only the first post is checked and not the number
    // of them.
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ("iCloudManager.entitlementsMissing", posts[0].first);
    EXPECT_TRUE(Turn().empty());
}

TEST_F(iCloudBridgeTest, AnUnreadableStoreIsMovedAsideAndTheStoreStartsEmpty)
{
    std::filesystem::create_directories(Cloud());
    std::ofstream(Cloud() + "/KeyValueStore.json") << "{\"k\":";
    EXPECT_EQ(0, _iCloudIntForKey("k"));
    ASSERT_EQ(1u, s_Errors.size());
    EXPECT_NE(std::string::npos, s_Errors[0].find(Cloud() + "/KeyValueStore.json"));
    // The damaged text is moved and not deleted, so it can still be recovered by hand.
    EXPECT_EQ("{\"k\":", test_support::ReadAll(Cloud() + "/KeyValueStore.json.unreadable"));
    // The store has to stay usable after the damage: a new value is taken and written under the
    // usual name.
    _iCloudSetInt(2, "k");
    EXPECT_TRUE(_iCloudSynchronize());
    EXPECT_EQ("{\"k\":2}\n", StoreFile());
}

// Damage after some members: those read whole are kept and go into the new file.
TEST_F(iCloudBridgeTest, AStoreDamagedPartWayKeepsTheKeysReadBeforeTheDamage)
{
    std::filesystem::create_directories(Cloud());
    std::ofstream(Cloud() + "/KeyValueStore.json") << "{\"a\":1,\"s\":\"x\",\"b\":[2,";
    // "a" and "s" are complete and survive; "b" breaks off inside its array, so it is dropped
    // whole, including the 2 already read.
    EXPECT_EQ(1, _iCloudIntForKey("a"));
    EXPECT_EQ(0, _iCloudIntForKey("b"));
    ASSERT_EQ(1u, s_Errors.size());
    EXPECT_NE(std::string::npos, s_Errors[0].find("the store keeps the 2 keys read before the damage"))
        << s_Errors[0];
    // No value has been set in this test, yet the turn writes a file: the keys that were saved are
    // written back without waiting for a change.
    Turn();
    EXPECT_EQ("{\"a\":1,\"s\":\"x\"}\n", StoreFile());
}

TEST_F(iCloudBridgeTest, DocumentsMoveToTheCloudAreEvictedAndDownloadedAtTheNextTurn)
{
    EXPECT_EQ(1, _iCloudDocumentStoreAvailable());
    const std::string cloud = Taken(_iCloudDocumentsDirectory());
    EXPECT_EQ(Cloud() + "/Documents", cloud);
    // The first turn after the first use reports the (empty) folder.
    auto posts = Turn();
    ASSERT_EQ(1u, posts.size());
    EXPECT_EQ("iCloudManager.documentStoreUpdated", posts[0].first);
    EXPECT_EQ("[]", posts[0].second);

    std::ofstream(GetSandboxDocumentsFolder() + "/save.txt") << "game";
    EXPECT_EQ(0, _iCloudIsFileInCloud("save.txt"));
    // Adding moves the file: it disappears from the local folder, so the second call finds nothing
    // and returns 0.
    EXPECT_EQ(1, _iCloudAddFile("save.txt"));
    EXPECT_EQ(0, _iCloudAddFile("save.txt")); // no local file any more
    EXPECT_FALSE(std::filesystem::exists(GetSandboxDocumentsFolder() + "/save.txt"));
    EXPECT_EQ("game", test_support::ReadAll(cloud + "/save.txt"));
    posts = Turn();
    ASSERT_EQ(1u, posts.size());
    // The date changes from run to run, so the post is checked in two pieces around it.
    EXPECT_NE(std::string::npos, posts[0].second.find("{\"contentChangedDate\":"));
    EXPECT_NE(std::string::npos, posts[0].second.find("\"filename\":\"save.txt\",\"isDownloaded\":true}"));

    _iCloudEvictFile("save.txt");
    EXPECT_EQ(1, _iCloudIsFileInCloud("save.txt"));
    // More than a question: for an evicted file it also asks for the download. The next turn still
    // reports the file as not downloaded, and the one after that reports it as back.
    EXPECT_EQ(0, _iCloudIsFileDownloaded("save.txt"));
    posts = Turn();
    ASSERT_EQ(1u, posts.size());
    EXPECT_NE(std::string::npos, posts[0].second.find("\"isDownloaded\":false")) << posts[0].second;
    // The download asked for above arrives at the next turn.
    EXPECT_NE(std::string::npos, Turn().at(0).second.find("\"isDownloaded\":true"));
    EXPECT_EQ(1, _iCloudIsFileDownloaded("save.txt"));
    // Evicting does not lose the contents, which come back unchanged with the download.
    EXPECT_EQ("game", test_support::ReadAll(cloud + "/save.txt"));
    EXPECT_TRUE(Turn().empty());
    EXPECT_TRUE(s_Errors.empty()) << s_Errors[0];
}

// Names reach the file system: only one plain component, checked here as in the scripts.
TEST_F(iCloudBridgeTest, NamesThatAreNotOnePlainComponentAreRefusedWithAnError)
{
    // Real files sit where some of the names below lead, so a name that got through would have
    // something to move or evict, and the checks at the end would notice.
    std::filesystem::create_directories(Cloud() + "/Documents/sub");
    std::ofstream(m_Folder.path() + "/outside.txt") << "keep";
    std::ofstream(Cloud() + "/Documents/sub/inner.txt") << "keep";
    // Covers null, empty, the two dot names, climbing out, a subfolder with either kind of slash,
    // and an absolute path.
    const char* const names[] = {
        nullptr,          "",           ".", "..", "../outside.txt", "../../outside.txt", "sub/inner.txt",
        "sub\\inner.txt", "/etc/passwd"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name != nullptr ? name : "null");
        s_Errors.clear();
        EXPECT_EQ(0, _iCloudAddFile(name));
        EXPECT_EQ(0, _iCloudIsFileInCloud(name));
        EXPECT_EQ(0, _iCloudIsFileDownloaded(name));
        _iCloudEvictFile(name);
        // Four natives are called with each name and each has to log one error of its own. The
        // ASSERT also guards the access to s_Errors[0] below.
        ASSERT_EQ(4u, s_Errors.size());
        EXPECT_NE(std::string::npos, s_Errors[0].find("is not a plain file name"));
    }
    EXPECT_EQ("keep", test_support::ReadAll(m_Folder.path() + "/outside.txt"));
    EXPECT_EQ("keep", test_support::ReadAll(Cloud() + "/Documents/sub/inner.txt"));
    EXPECT_FALSE(std::filesystem::exists(Cloud() + "/outside.txt"));
    // is_empty throws for a missing folder, so it is asked only when the folder exists.
    EXPECT_FALSE(std::filesystem::exists(Cloud() + "/Server") &&
                 !std::filesystem::is_empty(Cloud() + "/Server"));
}

// The player finds every iCloud and share-sheet native among its exported symbols at start.
TEST(ServiceNativesTest, EveryiCloudAndSharingNativeIsExportedAndRegistered)
{
    const char* const names[] = {
        "_iCloudSynchronize",
        "_iCloudUbiquityIdentityToken",
        "_iCloudRemoveObjectForKey",
        "_iCloudHasKey",
        "_iCloudStringForKey",
        "_iCloudAllKeys",
        "_iCloudRemoveAll",
        "_iCloudSetString",
        "_iCloudDictionaryForKey",
        "_iCloudSetDictionary",
        "_iCloudDoubleForKey",
        "_iCloudSetDouble",
        "_iCloudIntForKey",
        "_iCloudSetInt",
        "_iCloudBoolForKey",
        "_iCloudSetBool",
        "_iCloudDocumentStoreAvailable",
        "_iCloudDocumentsDirectory",
        "_iCloudIsFileInCloud",
        "_iCloudIsFileDownloaded",
        "_iCloudAddFile",
        "_iCloudEvictFile",
        "_sharingShareItems",
        "_sharingSetPopoverPosition",
    };
    // Comes before the lookups, which expect the table of natives to be filled in.
    RegisterAotModules();
    for (const char* name : names)
    {
        void* symbol = dlsym(RTLD_DEFAULT, name);
        EXPECT_NE(nullptr, symbol) << name;
        const PlatformInvokeNative* natives = GetPlatformInvokeNatives();
        const PlatformInvokeNative* entry = nullptr;
        // Scans the whole table by name; with a name listed twice the last entry would be the one
        // compared.
        for (int i = 0; i < kPlatformInvokeNativeCount; ++i)
            if (strcmp(natives[i].name, name) == 0)
                entry = &natives[i];
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_NE(nullptr, entry) << name;
        // The exported symbol and the registered function must be the same address, so an entry
        // that pairs a name with another function is caught.
        EXPECT_EQ(symbol, entry->function) << name;
    }
}
} // namespace

// With nothing changed the emulation's polls do not look at the files at all; each kind of change
// another device makes is still seen at the next poll: a document arriving, one rewritten in place,
// the store replaced, the account rewritten, and the documents folder removed and made again.
TEST(iCloudEmulationPollTest, APollWithNothingChangedLooksAtNothingAndEveryChangeIsSeen)
{
    test_support::TemporaryFolder folder("icloud-poll");
    ASSERT_FALSE(folder.path().empty());
    // An emulation of its own and not the shared one, so the count of looks includes only the
    // polls made here.
    iCloudEmulation cloud;
    ASSERT_TRUE(cloud.Open(folder.path() + "/iCloud"));
    // Polls can leave the files alone only while a watch tells them of changes, so without one the
    // counts below would mean nothing.
    ASSERT_TRUE(cloud.IsWatching());
    EXPECT_TRUE(cloud.Poll().documentsChanged) << "the first poll reports the folder";
    // Polls 1000 times, expects each poll to report nothing, and returns how often the emulation
    // looked at the files meanwhile.
    auto idle = [&cloud]
    {
        const uint64_t looks = cloud.GetLooks();
        for (int turn = 0; turn < 1000; ++turn)
        {
            const CloudChanges changes = cloud.Poll();
            EXPECT_FALSE(changes.documentsChanged || changes.identityChanged || !changes.changedKeys.empty());
        }
        return cloud.GetLooks() - looks;
    };
    EXPECT_GE(1u, idle()) << "at most the look its own first report caused";
    EXPECT_EQ(0u, idle());

    const std::string documents = cloud.GetDocumentsFolder();
    // The cases run in order on the same folder and build on each other: the document count is 1
    // after the first, 1 again once the folder is made anew, and 2 after the last.
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::function<bool(const CloudChanges&)> seen;
    } cases[] = {
        {"a document arrives", [&] { std::ofstream(documents + "/other.dat") << "one"; },
         [](const CloudChanges& c) { return c.documentsChanged && c.documents.size() == 1; }},
        {"the document is rewritten in place",
         [&]
         {
             // "two" is as long as "one", so the size does not give the change away. The
             // modification time is then set to 12345 seconds, a date the check can name, and
             // UTIME_OMIT leaves the access time as it is.
             std::ofstream(documents + "/other.dat") << "two";
             struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             utimensat(AT_FDCWD, (documents + "/other.dat").c_str(), times, 0);
         },
         [](const CloudChanges& c)
         { return c.documentsChanged && c.documents.at(0).contentChangedDate == 12345.0; }},
        {"the store is replaced",
         [&]
         {
             const std::string text = "{\"k\":1}";
             // An ASSERT inside a lambda leaves only the lambda; the test goes on and then fails
             // at the check that the change was seen.
             ASSERT_TRUE(WriteFileAtomically(cloud.GetStorePath(), text.data(), text.size(), nullptr));
         },
         [](const CloudChanges& c) { return c.changedKeys == std::vector<std::string>{"k"}; }},
        {"the account is rewritten",
         [&] { std::ofstream(folder.path() + "/iCloud/Account.json") << "{\"signedIn\":false}"; },
         [](const CloudChanges& c) { return c.identityChanged; }},
        {"the documents folder is made again",
         [&]
         {
             // Removing the folder also ends a watch placed on it, so this case and the next show
             // that the new folder is watched again.
             std::filesystem::remove_all(documents);
             std::filesystem::create_directories(documents);
             std::ofstream(documents + "/again.dat") << "three";
         },
         [](const CloudChanges& c)
         { return c.documentsChanged && c.documents.size() == 1 && c.documents[0].filename == "again.dat"; }},
        {"a document arrives in the folder made again",
         [&] { std::ofstream(documents + "/later.dat") << "four"; },
         [](const CloudChanges& c) { return c.documentsChanged && c.documents.size() == 2; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.change();
        bool seen = false;
        // The change is seen at the next poll, or at the one after a watch lost with its folder.
        for (int turn = 0; turn < 2 && !seen; ++turn)
            seen = c.seen(cloud.Poll());
        EXPECT_TRUE(seen);
        // One look may still follow from the change just reported; the second round of polls has
        // to make none.
        EXPECT_LE(idle(), 1u) << "quiet again";
        EXPECT_EQ(0u, idle());
        // Checked after each case, since an emulation that had given up watching could still see
        // changes by looking.
        EXPECT_TRUE(cloud.IsWatching());
    }
}
