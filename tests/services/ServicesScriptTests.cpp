// The service scripts run as script code under the player's JIT options: each group of
// ServicesChecks.ServicesChecks returns a table of what script code computed against what is
// expected; the binding groups run against the bridge's record of native calls.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Classes/GameCenterBridge.h"
#include "Classes/SharingBridge.h"
#include "Classes/iCloudBridge.h"
#include "Host/app/Sandbox.h"
#include "Runtime/objects/BehaviourManager.h"
#include "bindings/ReportedPlatform.h"
#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/support/TempRoot.h"

namespace
{
// A sandbox of its own, so that the persistent data path is a real folder; gone at exit.
struct TestSandbox
{
    // mkdtemp creates the folder and replaces the X's in the buffer in place, so the same buffer
    // then names the real path. The folder is recorded only when both steps succeed; otherwise it
    // stays empty and the destructor removes nothing.
    TestSandbox()
    {
        test_support::TempName pattern("velto-services-XXXXXX");
        if (mkdtemp(pattern) != nullptr && SetupSandbox(pattern))
            folder = pattern;
    }
    ~TestSandbox()
    {
        // The quotes keep a temporary path with spaces in it as one argument to rm.
        if (!folder.empty())
            system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

// The common way into script code for the tests here. The order matters: the sandbox comes first,
// then the Mono manager, then the behaviour managers the dispatcher registers with, and only then
// the group.
std::vector<std::string> RunGroup(const char* group)
{
    // Made on the first call and shared by every later group in this process, so files one group
    // leaves in the persistent data folder are still there for the next. It is destroyed at
    // process exit, not after a test.
    static TestSandbox s_Sandbox;
    // Called for its effect; the returned manager is not used here.
    mono_test::GetLoadedMonoManager();
    // The dispatcher registers for updates; the script code steps it by hand.
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    return mono_test::RunManagedCheckGroup("ServicesChecks", "ServicesChecks", group);
}

// Adds nothing to the gtest base; it gives TEST_P a suite name and fixes the parameter type as the
// group's name.
class ServicesScriptTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ServicesScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(RunGroup(GetParam()));
}

// To run another group, add its name here. The lambda uses the name as the test's suffix, as in
// Groups/ServicesScriptTest.ScriptCodeGivesTheExpectedTable/Fire, so names must be unique and made
// of characters gtest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Groups, ServicesScriptTest,
    ::testing::Values("Managers", "Fire", "Dispatcher", "Records", "BadPayloads", "PhotoNames", "Events",
                      "EventTable", "Signatures", "CloudSignatures", "CloudEvents", "CloudStore",
                      "CloudDocuments", "SharingEvents", "DemoGui", "DemoLoggers", "ServiceLoggers",
                      "ServiceScreens", "PrefsLayouts", "PrefsRefusedWrites", "PrefsRefusedReads"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Records the natives' calls while a group runs.
std::vector<std::string> CallsDuring(const char* group)
{
    SetGameCenterCallRecording(true);
    mono_test::ExpectAllChecksPass(RunGroup(group));
    // Taken while recording is still on, then recording is switched off so that groups run by
    // other tests add nothing to the record.
    std::vector<std::string> calls = TakeGameCenterCalls();
    SetGameCenterCallRecording(false);
    return calls;
}

TEST(GameCenterBindingTest, EachOperationCallsItsNativeWithItsArguments)
{
    // Compared as a whole, so the order of the calls counts as much as their arguments. Text
    // arguments appear in quotes and a null one as a bare null, which keeps null apart from "".
    // The second score report uses values that do not fit in 32 bits: -5000000000 lies below
    // -2147483648, and 18446744073709551615 is the largest unsigned 64-bit number, so a narrowed
    // argument would show up as a different number.
    const std::vector<std::string> expected = {
        "_gameCenterAuthenticateLocalPlayer()",
        "_gameCenterIsPlayerAuthenticated()",
        "_gameCenterPlayerAlias()",
        "_gameCenterPlayerIdentifier()",
        "_gameCenterIsUnderage()",
        "_gameCenterRetrieveFriends(1, 0)",
        "_gameCenterLoadPlayerData(\"a,b\", 0, 1)",
        "_gameCenterLoadPlayerData(\"\", 1, 1)",
        "_gameCenterLoadProfilePhotoForLocalPlayer()",
        "_gameCenterShowGameCenterViewController(1, 2, null)",
        "_gameCenterShowGameCenterViewController(0, 1, \"lb\")",
        "_gameCenterLoadLeaderboardLeaderboardTitles()",
        "_gameCenterReportScore(5, 0, \"lb\")",
        "_gameCenterReportScore(-5000000000, 18446744073709551615, \"lb\")",
        "_gameCenterShowLeaderboardWithTimeScope(0)",
        "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(1, \"lb\")",
        "_gameCenterRetrieveScores(0, 2, 1, 25)",
        "_gameCenterRetrieveScoresForLeaderboard(1, 1, 3, 4, \"lb\")",
        "_gameCenterRetrieveScoresForPlayerId(\"G:1\")",
        "_gameCenterRetrieveScoresForPlayerIdAndLeaderboard(\"G:1\", \"lb\")",
        "_gameCenterRetrieveScoresForPlayerIds(\"G:1,G:2\", null)",
        "_gameCenterReportAchievement(\"ach\", 12.5)",
        "_gameCenterGetAchievements()",
        "_gameCenterResetAchievements()",
        "_gameCenterShowAchievements()",
        "_gameCenterRetrieveAchievementMetadata()",
        "_gameCenterShowCompletionBannerForAchievements()",
        "_gameCenterConfigureChallengeBanners(1, 0, 1)",
        "_gameCenterLoadReceivedChallenges()",
        "_gameCenterIssueScoreChallenge(7, -1, \"lb\", \"p1\", \"beat me\")",
        "_gameCenterSelectChallengeablePlayerIDsForAchievement(\"ach\", \"p1,p2\")",
        "_gameCenterIssueAchievementChallenge(\"ach\", \"p1\", null)",
        // The group's own queries of the recording natives; the null lists call nothing.
        "_gameCenterIsPlayerAuthenticated()",
        "_gameCenterPlayerAlias()",
    };
    EXPECT_EQ(expected, CallsDuring("Binding"));
}

TEST(GameCenterBindingTest, OnAnotherPlatformNoNativeIsCalled)
{
    // The reported platform outlasts this test, so it is set back to 8 before the check, whether
    // that check passes or not.
    SetReportedPlatform(0);
    const std::vector<std::string> calls = CallsDuring("Elsewhere");
    SetReportedPlatform(8);
    // front() on an empty vector would be undefined, but gtest evaluates the streamed message only
    // on failure, and this check fails only when there is at least one call.
    EXPECT_TRUE(calls.empty()) << calls.front();
}

// The host's bridge exports every native the binding imports, under the name it imports.
TEST(GameCenterBindingTest, EveryImportedNativeIsExported)
{
    const char* const names[] = {
        "_gameCenterAuthenticateLocalPlayer",
        "_gameCenterIsPlayerAuthenticated",
        "_gameCenterPlayerAlias",
        "_gameCenterPlayerIdentifier",
        "_gameCenterIsUnderage",
        "_gameCenterRetrieveFriends",
        "_gameCenterLoadPlayerData",
        "_gameCenterLoadProfilePhotoForLocalPlayer",
        "_gameCenterShowGameCenterViewController",
        "_gameCenterLoadLeaderboardLeaderboardTitles",
        "_gameCenterReportScore",
        "_gameCenterShowLeaderboardWithTimeScope",
        "_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId",
        "_gameCenterRetrieveScores",
        "_gameCenterRetrieveScoresForLeaderboard",
        "_gameCenterRetrieveScoresForPlayerId",
        "_gameCenterRetrieveScoresForPlayerIdAndLeaderboard",
        "_gameCenterRetrieveScoresForPlayerIds",
        "_gameCenterReportAchievement",
        "_gameCenterGetAchievements",
        "_gameCenterResetAchievements",
        "_gameCenterShowAchievements",
        "_gameCenterRetrieveAchievementMetadata",
        "_gameCenterShowCompletionBannerForAchievements",
        "_gameCenterConfigureChallengeBanners",
        "_gameCenterLoadReceivedChallenges",
        "_gameCenterIssueScoreChallenge",
        "_gameCenterSelectChallengeablePlayerIDsForAchievement",
        "_gameCenterIssueAchievementChallenge",
    };
    // RTLD_DEFAULT searches the symbols visible to the whole running program, by plain C name. A
    // native that is missing, renamed or compiled with a C++ mangled name gives null, and the
    // message says which one.
    for (const char* name : names)
        EXPECT_NE(nullptr, dlsym(RTLD_DEFAULT, name)) << name;
}

// Photo files: only plain name characters of the id reach the file name.
TEST(GameCenterPhotoNameTest, TheIdCannotNameAPlaceOutsideTheFolder)
{
    // The cases show two rules. A colon is dropped, so "G:123" becomes "G123", while any other
    // character outside letters, digits, '_' and '-' becomes one underscore. The replacement goes
    // byte by byte: the six characters of "../../" give six underscores, and the two UTF-8 bytes
    // at the end of the last id give two.
    const std::pair<const char*, const char*> cases[] = {
        {"G:123", "G123.png"},     {"../../etc/passwd", "______etc_passwd.png"},
        {"..", "__.png"},          {"a/b\\c", "a_b_c.png"},
        {"G:1_a-B", "G1_a-B.png"}, {"sp ace\xc3\xa9", "sp_ace__.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GameCenterPhotoFileName(c.first)) << c.first;
}

// Off the device the iCloud binding answers its defaults and the documents live in the persistent
// data folder.
TEST(iCloudBindingTest, OnAnotherPlatformTheDefaultsHoldAndNoNativeIsCalled)
{
    // The platform goes back to 8 only after both groups, so "Documents" also runs with 0
    // reported.
    SetReportedPlatform(0);
    const std::vector<std::string> calls = CallsDuring("CloudElsewhere");
    mono_test::ExpectAllChecksPass(RunGroup("Documents"));
    SetReportedPlatform(8);
    EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST(iCloudBindingTest, EachOperationCallsItsNativeWithItsArguments)
{
    SetiCloudCallRecording(true);
    mono_test::ExpectAllChecksPass(RunGroup("CloudBinding"));
    const std::vector<std::string> calls = TakeiCloudCalls();
    SetiCloudCallRecording(false);
    // Setters take the value first and the key second. Quotes inside a text argument are recorded
    // with a backslash, so the dictionary {"a":1} appears escaped, and the last line shows a null
    // value passed on as null instead of as empty text.
    const std::vector<std::string> expected = {
        "_iCloudSynchronize()",
        "_iCloudUbiquityIdentityToken()",
        "_iCloudRemoveObjectForKey(\"k\")",
        "_iCloudHasKey(\"k\")",
        "_iCloudStringForKey(\"k\")",
        "_iCloudAllKeys()",
        "_iCloudRemoveAll()",
        "_iCloudSetString(\"v\", \"k\")",
        "_iCloudDictionaryForKey(\"d\")",
        "_iCloudSetDictionary(\"{\\\"a\\\":1}\", \"d\")",
        "_iCloudDoubleForKey(\"f\")",
        "_iCloudSetDouble(0.5, \"f\")",
        "_iCloudIntForKey(\"i\")",
        "_iCloudSetInt(-7, \"i\")",
        "_iCloudBoolForKey(\"b\")",
        "_iCloudSetBool(1, \"b\")",
        "_iCloudDocumentStoreAvailable()",
        "_iCloudDocumentsDirectory()",
        "_iCloudIsFileInCloud(\"save.txt\")",
        "_iCloudIsFileDownloaded(\"save.txt\")",
        "_iCloudAddFile(\"save.txt\")",
        "_iCloudEvictFile(\"save.txt\")",
        "_iCloudSetString(null, \"n\")",
    };
    EXPECT_EQ(expected, calls);
}

// The arrays go as the kit's JSON text; one array sends null as the excluded list, not "[]".
TEST(SharingBindingTest, EachOperationCallsItsNativeWithItsArgumentsAndNoneElsewhere)
{
    // Recording stays on through both groups. Were it off during the second, its empty list would
    // prove nothing.
    SetSharingCallRecording(true);
    mono_test::ExpectAllChecksPass(RunGroup("SharingBinding"));
    const std::vector<std::string> calls = TakeSharingCalls();
    SetReportedPlatform(0);
    mono_test::ExpectAllChecksPass(RunGroup("SharingElsewhere"));
    SetReportedPlatform(8);
    // The first take emptied the record, so this one holds only what "SharingElsewhere" caused.
    const std::vector<std::string> elsewhere = TakeSharingCalls();
    SetSharingCallRecording(false);
    // The second line carries two layers of escaping: removing the record's own gives the JSON
    // ["q\""], whose single item is q followed by a quote. The third line shows that an empty
    // excluded list is sent as "[]", unlike the null of the first.
    const std::vector<std::string> expected = {
        "_sharingShareItems(\"[\\\"a\\\",\\\"http://x\\\",\\\"/tmp/f\\\"]\", null)",
        "_sharingShareItems(\"[\\\"q\\\\\\\"\\\"]\", \"[\\\"mail\\\",\\\"print\\\"]\")",
        "_sharingShareItems(\"[]\", \"[]\")",
        "_sharingSetPopoverPosition(1.5, -2)",
    };
    EXPECT_EQ(expected, calls);
    EXPECT_TRUE(elsewhere.empty()) << elsewhere.front();
}

TEST(ServicesModuleTest, ThePluginsLoadAfterTheKit)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    // The empty first argument is the namespace: the class is looked up in the global one. Finding
    // it shows that the plugins' classes are reachable, which the reload result alone does not
    // tell.
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "GameCenterManager"));
}
} // namespace
