// The UI toolkit's script classes, run as script code under the player's JIT options: each group of
// UIKitScripts.UIKitChecks returns a table of what script code computed against what is expected.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/ManagedCheckGroup.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"

namespace
{
// The parameter is the name of one check group in UIKitScripts.UIKitChecks. The fixture holds no
// state, so a group depends on nothing set up here.
class UIKitScriptTest : public ::testing::TestWithParam<const char*>
{
};

// Covers the groups judged by their rows alone. A group whose log matters belongs in the
// UIKitLoggingTest tables below, as nothing is captured here.
TEST_P(UIKitScriptTest, ScriptCodeGivesTheExpectedTable)
{
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", GetParam()));
}

// The last argument names each test after its group instead of its index. gtest accepts only
// letters, digits and underscores there and needs the names to be unique, so a group name with a
// colon or a repeated group would not work in this list.
INSTANTIATE_TEST_SUITE_P(Groups, UIKitScriptTest,
                         ::testing::Values("GrowList", "CallbackLists", "CallbackArguments", "Geometry",
                                           "Extensions", "Glyphs", "CsvRows", "KeyValues"),
                         [](const ::testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param); });

// Groups whose script code logs: the rows pass and the log holds exactly the expected errors.
struct LoggingGroup
{
    const char* group;
    // The exact number of error entries that must match part in one run of the group; one too many
    // fails just as one too few does.
    int errors;
    const char* part;
};

// A group with several expected messages has a row for each and runs again for each.
// CallbackThrowing runs twice, and each run must log both of its failures once, so a group listed
// here has to give the same log when repeated.
TEST(UIKitLoggingTest, BindingFailuresAreLoggedAndTheCallerGoesOn)
{
    const LoggingGroup groups[] = {
        {"CallbackMismatch", 1, "Could not call UIKitScripts.CallbackProbe.Numbers: "},
        {"CallbackRefused", 1, "Refused to bind method 'Secret' on UIKitScripts.CallbackProbe"},
        {"CallbackRefused", 1, "Could not find method 'Missing' on UIKitScripts.CallbackProbe"},
        {"CallbackThrowing", 1, "probe failed directly"},
        {"CallbackThrowing", 1, "probe failed inside"},
    };
    for (const LoggingGroup& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        // Made anew for each row and before the group runs, so that the counts cover this run only
        // and do not add up over the table.
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(
            mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", expected.group));
        EXPECT_EQ(expected.errors, capture.CountLog(kLogTypeError, expected.part)) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeError, "Exception"));
    }
}

// What the localisation table and its reader log on faulty content or a refused name; the rows show
// that the table went on.
TEST(UIKitLoggingTest, LocalisationFaultsAreLoggedAndTheTableGoesOn)
{
    struct Expected
    {
        const char* group;
        // Faults are reported at different levels, so each row names the log type its message is
        // counted under.
        int logType;
        int count;
        const char* part;
    };
    // Rows of one group may count the same entry. In TextFiles the row expecting 3 matches the
    // CMakeCache.txt entry, the Other/x.csv entry and one more, so a change to that shared wording
    // or to the paths tried affects several rows.
    const Expected groups[] = {
        {"CsvOpenQuote", kLogTypeWarning, 3, "quoted cell in text data is still open at the end of the data"},
        {"LocalizationTable", kLogTypeError, 1, "the key \"bye\" is already in the table"},
        {"LocalizationTable", kLogTypeError, 1, "the text of \"brace\" is not a valid format"},
        {"LocalizationTable", kLogTypeError, 1, "the table has no language \"German\""},
        {"LocalizationTable", kLogTypeError, 1, "the table has no language \"../French\""},
        {"LocalizationTable", kLogTypeError, 1, "the table has no language \"Klingon\""},
        {"LocalizationStored", kLogTypeWarning, 1,
         "stored language \"../../Library/Preferences/secret\" is not one"},
        {"LocalizationStored", kLogTypeWarning, 1, "stored language \"German\" is not one"},
        {"LocalizationFlat", kLogTypeWarning, 1, "stored language \"Secret\" is not one"},
        {"LocalizationFlat", kLogTypeError, 1,
         "refused to load texts for the unknown language \"../Secret\""},
        {"TextFiles", kLogTypeError, 1, "refused to read \"/etc/hostname\""},
        {"TextFiles", kLogTypeError, 1, "CMakeCache.txt\": text files are read only from the Data folder"},
        {"TextFiles", kLogTypeError, 1, "Other/x.csv\": text files are read only from the Data folder"},
        {"TextFiles", kLogTypeError, 3, "text files are read only from the Data folder"},
        {"TextFiles", kLogTypeError, 1, "missing.csv\": "},
    };
    for (const Expected& expected : groups)
    {
        SCOPED_TRACE(expected.group);
        mono_test::MonoLogCapture capture;
        mono_test::ExpectAllChecksPass(
            mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", expected.group));
        EXPECT_EQ(expected.count, capture.CountLog(expected.logType, expected.part)) << capture.console();
        EXPECT_EQ(0, capture.CountLog(kLogTypeError, "Exception"));
    }
}

// The group runs once under a single capture, so the counts below are totals over all its calls.
TEST(UIKitLoggingTest, TheSceneSingletonReportsTwinsAndTeardownOnEveryCall)
{
    mono_test::MonoLogCapture capture;
    mono_test::ExpectAllChecksPass(
        mono_test::RunManagedCheckGroup("UIKitScripts", "UIKitChecks", "Singleton"));
    // Only the first call starts without an instance; each call after teardown warns.
    EXPECT_EQ(1, capture.CountLog(kLogTypeError, "more than one UIKitScripts.TwinManager"));
    EXPECT_EQ(1, capture.CountLog(kLogTypeLog, "created an instance of UIKitScripts.LoneManager"));
    EXPECT_EQ(2, capture.CountLog(kLogTypeWarning, "UIKitScripts.LoneManager already destroyed"));
}

TEST(UIKitModuleTest, TheToolkitLoadsAfterTheEngineModule)
{
    EXPECT_EQ(MonoManager::kReloadSucceeded, mono_test::GetStartupReloadResult())
        << mono_test::GetStartupConsoleText().c_str();
    // The runtime's name for a generic class ends in a backtick and its number of type parameters,
    // and this class has no namespace, hence the empty first argument.
    EXPECT_NE(nullptr, mono_test::GetLoadedMonoManager().FindClassInImages("", "GrowList`1"));
}
} // namespace
