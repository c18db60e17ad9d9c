// The built Player on a bundle of the settings scene: the screen service, the quality levels and
// their saved preference, the crash-report store and the attribute helpers are reached through the
// real start-up, and a script exception wrapping another is logged once with its trace while the
// frames go on.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <fstream>
#include <string>
#include <vector>

#if defined(VELTO_SCENE_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CountOf;
using test_support::LinesWith;
using test_support::ReadAll;

bool WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

class SettingsPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("settings-run", "Library/Caches/CrashReports");
        BuildBundle(VELTO_BINDINGS_TEST_CONTENT_DIR "/SettingsScene", VELTO_ENGINE_DLL,
                    {VELTO_SCENE_PROBES_DLL, VELTO_SCENE_PROBES_DLL ".mdb"});
    }
};

TEST_F(SettingsPlayerRun, ScriptsSeeTheRealServicesAndAWrappedExceptionIsLoggedOnce)
{
    const std::string reports = Home() + "/Library/Caches/CrashReports/";
    ASSERT_TRUE(WriteAll(reports + "a-late.crash", "VeltoCrashReport 1\ntime 1000\nlate crash\n"));
    ASSERT_TRUE(WriteAll(reports + "b-early.crash", "VeltoCrashReport 1\ntime 500\nearly crash\n"));
    ASSERT_TRUE(WriteAll(reports + "c-garbage.crash", "not a report"));

    const ChildRun run = RunPlayer({"-batchmode", "--frames", "6"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "settings: ");
    ASSERT_GE(lines.size(), 11u) << run.output;

    EXPECT_EQ(lines[0], "object New Game Object 1");
    // The required camera came with the script that needs it; a second single-instance script
    // of the same family is refused.
    EXPECT_EQ(lines[1], "required True 3");
    EXPECT_EQ(lines[2], "single True 2");
    // The host's default screen, through the shell's screen manager.
    EXPECT_EQ(lines[3], "screen 750x1334 modes 0 refresh 60");
    // Clearing one autorotation bit leaves the other three.
    EXPECT_EQ(lines[4], "autorotate True True False True");
    EXPECT_EQ(lines[5], "sleep -1 15");
    EXPECT_EQ(lines[6], "quality 0 5 of 6");
    EXPECT_EQ(lines[7], "cascades 2 1 4 distance 0");
    EXPECT_EQ(lines[8], "queued 10 -1");
    // The unparsable report sorts first with no text at the epoch, then by time.
    EXPECT_EQ(lines[9], "crashes [1970-01-01 00:00:00 null] [1970-01-01 00:08:20 early crash] "
                        "[1970-01-01 00:16:40 late crash] last late crash");
    EXPECT_NE(std::string::npos, run.output.find("CrashReporter: failed to init crash report"));
    EXPECT_NE(std::string::npos, run.output.find("\nhello\n")) << run.output;

    // The exception is logged once, naming the inner one; its trace holds the inner frame, the
    // rethrow line for the outer one, then the outer frames. The frames go on.
    EXPECT_EQ(1u, CountOf(run.output, "ArgumentException: inner")) << run.output;
    const size_t inner = run.output.find("SceneProbes.SettingsProbe.Inner");
    const size_t rethrow = run.output.find("Rethrow as Exception: outer");
    const size_t outer = run.output.find("SceneProbes.SettingsProbe.Update", rethrow);
    EXPECT_NE(std::string::npos, inner) << run.output;
    EXPECT_LT(inner, rethrow) << run.output;
    EXPECT_LT(rethrow, outer) << run.output;
    // With the module's symbol file the frames carry source paths relative to the source root.
    EXPECT_NE(std::string::npos, run.output.find("in ./tests/bindings/managed/SceneProbes/SettingsProbe.cs:"))
        << run.output;
    EXPECT_EQ(lines.back(), "update goes on");

    // The last level is remembered under the quality key.
    const std::string plist = ReadAll(Home() + "/Library/Preferences/com.velto.player.plist");
    EXPECT_NE(std::string::npos, plist.find("VeltoGraphicsQuality"));
}
} // namespace
#endif
