/*
 * Checks how flags and texts travel through the preference helpers into a replaceable text store.
 * The helpers reach the store through one shared pointer, so the fixture sets it before each of
 * its tests and clears it afterwards. Flags are kept as texts, and a text that is not a flag reads
 * as the caller's default.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/gfx/PreferenceHelpers.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
class MemoryPreferenceStore : public PreferenceTextStore
{
public:
    core::string GetString(const char* key, const core::string& defaultValue) override
    {
        // Uses find because operator[] would add the missing key with an empty text.
        const auto it = values.find(key);
        return it == values.end() ? defaultValue : core::string(it->second.c_str());
    }
    bool SetString(const char* key, const core::string& value) override
    {
        values[key] = value.c_str();
        return true;
    }
    std::map<std::string, std::string> values;
};

class PreferenceHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPreferenceTextStore(&store); }
    // Runs before the store member is destroyed, so the helpers are not left with a dangling
    // pointer.
    void TearDown() override { SetPreferenceTextStore(nullptr); }
    MemoryPreferenceStore store;
};

TEST_F(PreferenceHelpersTest, MissingKeyGivesTheDefaultEitherWay)
{
    EXPECT_TRUE(GetPrefBool("StatsDone", true));
    EXPECT_FALSE(GetPrefBool("StatsDone", false));
    EXPECT_EQ("", GetPrefString("StatsDone"));
}

TEST_F(PreferenceHelpersTest, FlagsAreStoredAsYesAndNo)
{
    SetPrefBool("StatsDone", false);
    EXPECT_EQ("no", store.values["StatsDone"]);
    EXPECT_FALSE(GetPrefBool("StatsDone", true));
    SetPrefBool("StatsDone", true);
    EXPECT_EQ("yes", store.values["StatsDone"]);
    EXPECT_TRUE(GetPrefBool("StatsDone", false));
}

TEST_F(PreferenceHelpersTest, OnlyExactLowerCaseTextsAreFlags)
{
    // Reading with both defaults shows that the text was rejected: an accepted one would give the
    // same answer twice and fail one of the checks.
    for (const char* text : {"Yes", "YES", "No", "yes ", "1", "true", ""})
    {
        SetPrefString("Flag", text);
        EXPECT_TRUE(GetPrefBool("Flag", true)) << text;
        EXPECT_FALSE(GetPrefBool("Flag", false)) << text;
    }
    SetPrefString("Name", "some text");
    EXPECT_EQ("some text", GetPrefString("Name"));
}

TEST(PreferenceHelpersWithoutStore, ReadsGiveDefaultsAndWritesReportAnError)
{
    SetPreferenceTextStore(nullptr);
    LogRecorder log;
    EXPECT_TRUE(GetPrefBool("StatsDone", true));
    SetPrefBool("StatsDone", true);
    // A count of one shows that the read before the write logged nothing.
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_EQ(kLogTypeError, log.entries[0].logType);
    EXPECT_FALSE(GetPrefBool("StatsDone", false));
}
} // namespace
