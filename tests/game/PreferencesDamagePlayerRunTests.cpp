// The shipped game on a preferences file whose string holds a NUL byte, in both property-list forms:
// the start names the file, goes on with empty preferences, moves the file aside when it writes its
// own, and the next start reads that one without a word. And on a good file that the machine will
// not let it open or read (the RefuseIoShim preloaded): the start names the file, writes nothing over
// it, and the next start plays with what it holds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/support/ChildRun.h"
#include "tests/support/RefusedFileRun.h"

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

#if defined(VELTO_GAME_PROTO_DIR) && defined(VELTO_REFUSE_IO_SHIM)
namespace
{
// Music off, sound off and French (the game takes the device's language at each start), as a player
// who set them leaves the file.
const char kPlayerSetPreferences[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<plist version=\"1.0\"><dict>"
                                     "<key>Language</key><string>French</string>"
                                     "<key>MusicOn</key><integer>0</integer>"
                                     "<key>SoundOn</key><integer>0</integer>"
                                     "</dict></plist>\n";

class PreferencesRefusedPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("game-prefs-refused", "Library/Preferences");
        m_Player = VELTO_GAME_APP_DIR "/Player";
        std::string error;
        ASSERT_TRUE(game_test::SeedProfile(Home(), VELTO_GAME_PROTO_DIR, game_test::kSeededModel,
                                           game_test::kSeededDevice, "", error))
            << error;
        std::ofstream(Preferences(), std::ios::binary) << kPlayerSetPreferences;
    }

    std::string Preferences() const { return Home() + "/Library/Preferences/com.velto.player.plist"; }

    // The shipped game for `frames` frames; with `call` given, every open or read of the preferences
    // file is refused with `error`.
    ChildRun Start(int frames, const char* call = nullptr, const char* error = nullptr) const
    {
        std::vector<std::string> args = {"/usr/bin/env"};
        if (call != nullptr)
            args = test_support::RefuseIoEnv(Preferences(), "VELTO_REFUSE_IO_CALL", call, error);
        const std::vector<std::string> player = {m_Player,     "--frames",    std::to_string(frames),
                                                 "--fixed-dt", "0.0166667",   "--home",
                                                 Home(),       "--device-id", game_test::kSeededDevice};
        args.insert(args.end(), player.begin(), player.end());
        return test_support::RunChild(game_test::WithLogScreen(args));
    }

    bool Exists(const std::string& path) const
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }
};
} // namespace

// One start refused the file's open (out of descriptors): it plays on the defaults and says which file
// it could not read and that nothing is saved over it; the file stays as it was, where it was, and
// the next starts play the fly-in without music or sound.
TEST_F(PreferencesRefusedPlayerRun, ARefusedOpenKeepsTheFileForTheNextStart)
{
    const ChildRun refused = Start(120, "open", "EMFILE");
    ASSERT_EQ(0, refused.status) << refused.output;
    EXPECT_EQ(std::vector<std::string>(
                  {"[error] Player preferences could not be read: Cannot open preferences "
                   "file \"" +
                       Preferences() +
                       "\": Too many open files; it is kept as it is and read again at "
                       "the next start",
                   "[error] Player preferences could not be saved: Preferences file \"" + Preferences() +
                       "\" could not be read at start; changes in this run are kept in "
                       "memory only and it is read again at the next start"}),
              game_test::FaultLines(refused.output))
        << refused.output;
    // The refused start plays on the defaults.
    EXPECT_NE(std::vector<std::string>(), test_support::LinesWith(refused.output, "Sound "))
        << refused.output;
    EXPECT_EQ(kPlayerSetPreferences, test_support::ReadAll(Preferences()));
    EXPECT_FALSE(Exists(Preferences() + ".unreadable"));

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE("normal start " + std::to_string(start + 1));
        const ChildRun next = Start(120);
        ASSERT_EQ(0, next.status) << next.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(next.output)) << next.output;
        EXPECT_NE(std::string::npos, next.output.find("GameState Intro")) << next.output;
        EXPECT_EQ(std::vector<std::string>(), test_support::LinesWith(next.output, "Sound ")) << next.output;
    }
}

// Each error of the open or of a read, the one a file of another owner gives (EACCES) among them:
// the start names the file, and the file is left byte for byte, with nothing set aside.
TEST_F(PreferencesRefusedPlayerRun, EveryRefusalOfTheOpenOrAReadLeavesTheFileWhole)
{
    const struct
    {
        const char* call;
        const char* error;
        const char* reason;
    } kCases[] = {
        {"open", "EACCES", "Cannot open preferences file \"%s\": Permission denied"},
        {"open", "EMFILE", "Cannot open preferences file \"%s\": Too many open files"},
        {"open", "ENFILE", "Cannot open preferences file \"%s\": Too many open files in system"},
        {"open", "EIO", "Cannot open preferences file \"%s\": Input/output error"},
        {"read", "EACCES", "Cannot read preferences file \"%s\": Permission denied"},
        {"read", "EMFILE", "Cannot read preferences file \"%s\": Too many open files"},
        {"read", "ENFILE", "Cannot read preferences file \"%s\": Too many open files in system"},
        {"read", "EIO", "Cannot read preferences file \"%s\": Input/output error"},
        // A first read that gives one byte, then fails; the open file's look-up refused.
        {"short", "EIO", "Cannot read preferences file \"%s\": Input/output error"},
        {"stat", "EIO", "Cannot read preferences file \"%s\": Input/output error"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.call) + " " + c.error);
        const ChildRun refused = Start(3, c.call, c.error);
        ASSERT_EQ(0, refused.status) << refused.output;
        char reason[512];
        snprintf(reason, sizeof(reason), c.reason, Preferences().c_str());
        EXPECT_EQ(1u, test_support::CountOf(refused.output,
                                            std::string("Player preferences could not be read: ") + reason))
            << refused.output;
        EXPECT_EQ(1u, test_support::CountOf(refused.output, "Player preferences could not be saved"))
            << refused.output;
        EXPECT_EQ(kPlayerSetPreferences, test_support::ReadAll(Preferences()));
        EXPECT_FALSE(Exists(Preferences() + ".unreadable"));
    }
    const ChildRun next = Start(3);
    ASSERT_EQ(0, next.status) << next.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(next.output)) << next.output;
    EXPECT_FALSE(Exists(Preferences() + ".unreadable"));
}

// Each step of the preferences' save refused (their temporary file made, written, flushed to the
// disk, renamed over the file): the run says they could not be saved and the file stays whole.
TEST_F(PreferencesRefusedPlayerRun, ARefusedStepOfTheSaveKeepsThePreviousFileWhole)
{
    for (const auto& c : test_support::kRefusedSaveSteps)
    {
        SCOPED_TRACE(std::string(c.step) + " " + c.error);
        const std::vector<std::string> args =
            test_support::RefuseIoArgs(Preferences(), "VELTO_REFUSE_IO_SAVE", c.step, c.error,
                                       {m_Player, "--frames", "120", "--fixed-dt", "0.0166667", "--home",
                                        Home(), "--device-id", game_test::kSeededDevice});
        const ChildRun refused = test_support::RunChild(game_test::WithLogScreen(args));
        ASSERT_EQ(0, refused.status) << refused.output;
        EXPECT_LE(1u, test_support::CountOf(refused.output, "Player preferences could not be saved: "))
            << refused.output;
        EXPECT_EQ(kPlayerSetPreferences, test_support::ReadAll(Preferences()));
        EXPECT_FALSE(Exists(Preferences() + ".unreadable"));
    }
}

// The folder's sync after the rename fails (a failing disk, a full one): the save is named as failed,
// as a failed sync of the file is, and the file read back is whole.
TEST_F(PreferencesRefusedPlayerRun, AFailedSyncOfTheFolderAfterTheRenameIsTheSavesFailure)
{
    for (const char* error : {"EIO", "ENOSPC"})
    {
        SCOPED_TRACE(error);
        const std::vector<std::string> args = test_support::RefuseIoArgs(
            Home() + "/Library/Preferences", "VELTO_REFUSE_IO_SAVE", "foldersync", error,
            {m_Player, "--frames", "120", "--fixed-dt", "0.0166667", "--home", Home(), "--device-id",
             game_test::kSeededDevice});
        const ChildRun refused = test_support::RunChild(game_test::WithLogScreen(args));
        ASSERT_EQ(0, refused.status) << refused.output;
        EXPECT_NE(std::string::npos, refused.output.find("RefuseIoShim: refused foldersync of "))
            << refused.output;
        EXPECT_LE(1u, test_support::CountOf(refused.output, "Player preferences could not be saved: "))
            << refused.output;
        EXPECT_LE(1u, test_support::CountOf(refused.output, "Library/Preferences' cannot be synced: "))
            << refused.output;
        const ChildRun next = Start(30);
        ASSERT_EQ(0, next.status) << next.output;
        EXPECT_EQ(0u, test_support::CountOf(next.output, "Player preferences")) << next.output;
    }
}
#endif
#endif
