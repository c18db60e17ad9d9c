// The shipped game on a preferences file whose string holds a NUL byte, in both property-list forms:
// the start names the file, goes on with empty preferences, moves the file aside when it writes its
// own, and the next start reads that one without a word.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;
using test_support::ReadAll;

namespace
{
struct DamagedPreferences
{
    const char* name;
    std::string bytes;
};

void PrintTo(const DamagedPreferences& preferences, std::ostream* out)
{
    *out << preferences.name;
}

// {"Name": "a\0b"}: a UTF-16 string in the binary form (object 3, "a", U+0000, "b"), a raw NUL in
// the XML one.
std::string BinaryWithNul()
{
    const unsigned char bytes[] = {
        'b',  'p',  'l',  'i',  's',  't',  '0', '0', // header
        0xD1, 0x01, 0x02,                             // 8: dict of one, key 1, value 2
        0x54, 'N',  'a',  'm',  'e',                  // 11: "Name"
        0x63, 0x00, 'a',  0x00, 0x00, 0x00, 'b',      // 16: UTF-16 "a\0b"
        0x08, 0x0B, 0x10,                             // 23: offsets
        0,    0,    0,    0,    0,    0,    1,   1,   0, 0, 0, 0, 0, 0, 0, 3,
        0,    0,    0,    0,    0,    0,    0,   0,   0, 0, 0, 0, 0, 0, 0, 23,
    };
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

std::string XmlWithNul()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>Name</key><string>a") +
           '\0' + "b</string></dict></plist>\n";
}

class PreferencesDamagePlayerRun : public ::testing::TestWithParam<DamagedPreferences>,
                                   protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-prefs", "Library/Preferences");
        m_Player = VELTO_GAME_APP_DIR "/Player";
    }

    std::string Preferences() const { return Home() + "/Library/Preferences/com.velto.player.plist"; }
    ChildRun Start() const { return RunPlayer({"--frames", "3", "--fixed-dt", "0.0166667"}); }
};
} // namespace

TEST_P(PreferencesDamagePlayerRun, TheFileIsNamedAndSetAsideAndTheNextStartIsClean)
{
    const std::string damaged = GetParam().bytes;
    std::ofstream(Preferences(), std::ios::binary) << damaged;

    const ChildRun first = Start();
    ASSERT_EQ(0, first.status) << first.output;
    const std::string message = "Player preferences could not be read: Preferences file \"" + Preferences() +
                                "\" holds a key or string with a NUL byte";
    EXPECT_EQ(1u, test_support::CountOf(first.output, message)) << first.output;
    EXPECT_EQ(std::vector<std::string>{"[error] " + message}, game_test::FaultLines(first.output))
        << first.output;
    EXPECT_EQ(damaged, ReadAll(Preferences() + ".unreadable"));
    EXPECT_FALSE(ReadAll(Preferences()).empty());

    const ChildRun second = Start();
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(std::vector<std::string>{}, game_test::FaultLines(second.output)) << second.output;
    EXPECT_EQ(damaged, ReadAll(Preferences() + ".unreadable"));
}

INSTANTIATE_TEST_SUITE_P(Forms, PreferencesDamagePlayerRun,
                         ::testing::Values(DamagedPreferences{"binary", BinaryWithNul()},
                                           DamagedPreferences{"xml", XmlWithNul()}),
                         [](const ::testing::TestParamInfo<DamagedPreferences>& info)
                         { return info.param.name; });
#endif
