/*
 * Checks how flags and values are read from the process-wide command line. Each test installs its
 * arguments through the fixture and then queries by name without the dash; teardown installs an
 * empty command line again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/utility/CommandLine.h"

namespace
{
// The command line is process-wide: each test sets its own and clears it afterwards.
class CommandLineTest : public ::testing::Test
{
protected:
    // Keeps the vector in the fixture, so the pointer array passed on stays alive after this call
    // returns.
    void Set(std::vector<const char*> arguments)
    {
        m_Arguments = std::move(arguments);
        SetupCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    void TearDown() override { SetupCommandLine(0, nullptr); }

private:
    std::vector<const char*> m_Arguments;
};

TEST_F(CommandLineTest, FlagsNeedTheDashAndIgnoreCase)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool interactive;
    };
    // Exactly one dash and the whole name are needed, so "--batchmode" and "-batchmodes" leave the
    // session interactive. Either of the two flags is enough to end that.
    const Case cases[] = {
        {{"Player"}, true},
        {{"Player", "-BatchMode", "-fmoddebuglevel", "3"}, false},
        {{"Player", "-batchmode"}, false},
        {{"Player", "batchmode"}, true},
        {{"Player", "--batchmode"}, true},
        {{"Player", "-batchmodes"}, true},
        {{"Player", "-AUTOMATED"}, false},
        {{"Player", "-automated", "-batchmode"}, false},
        {{"-batchmode"}, false}, // argument 0 counts too
        {{}, true},
    };
    for (const Case& c : cases)
    {
        Set(c.arguments);
        // Shows argument 1 on failure; the size check matters because some cases have fewer than
        // two arguments.
        EXPECT_EQ(IsInteractiveSession(), c.interactive) << (c.arguments.size() > 1 ? c.arguments[1] : "");
    }
}

TEST_F(CommandLineTest, HasArgumentMatchesWholeNamesOnly)
{
    // "Player" and "out.txt" carry no dash, so they are not found as names.
    Set({"Player", "-Logfile", "out.txt", "-x"});
    EXPECT_TRUE(HasCommandLineArgument("logfile"));
    EXPECT_TRUE(HasCommandLineArgument("LOGFILE"));
    EXPECT_TRUE(HasCommandLineArgument("x"));
    EXPECT_FALSE(HasCommandLineArgument("log"));
    EXPECT_FALSE(HasCommandLineArgument("out.txt"));
    EXPECT_FALSE(HasCommandLineArgument("Player"));
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextDashedArgument)
{
    // The first "-paths" collects "a" and "b" and stops at "-other", so neither "c" nor the "d"
    // after the second "-paths" is included.
    Set({"Player", "-fmoddebuglevel", "3", "-paths", "a", "b", "-other", "c", "-paths", "d", "-empty"});
    EXPECT_EQ(GetFirstValueForArgument("fmoddebuglevel"), "3");
    EXPECT_EQ(GetFirstValueForArgument("FmodDebugLevel"), "3");

    // Only the values after the first occurrence.
    std::vector<core::string> paths = GetValuesForArgument("paths");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "a");
    EXPECT_EQ(paths[1], "b");

    // An argument without values and one that is absent give the same empty answers;
    // HasCommandLineArgument is what tells them apart.
    EXPECT_TRUE(GetValuesForArgument("empty").empty());
    EXPECT_EQ(GetFirstValueForArgument("empty"), "");
    EXPECT_TRUE(GetValuesForArgument("missing").empty());
    EXPECT_EQ(GetFirstValueForArgument("missing"), "");
}
} // namespace
