// The shipped bundle with one file of its Data folder damaged: the Player names the file and why it
// cannot be read, and ends with status 1 rather than playing on without it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR)
using test_support::ChildRun;

namespace
{
// Works on a private copy of the app, since the test cuts files in place and other tests run from
// VELTO_GAME_APP_DIR itself.
class UnreadableDataRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("unreadable-data");
        // cp -r makes the copy itself "bundle" only while no such folder exists; otherwise the app
        // would land one level deeper and Data would not be found.
        ASSERT_EQ(0, system(("cp -r '" VELTO_GAME_APP_DIR "' '" + Bundle() + "'").c_str()));
        m_Player = Bundle() + "/Player";
    }

    std::string Bundle() const { return m_Folder + "/bundle"; }
};
} // namespace

TEST_F(UnreadableDataRun, ADamagedSceneOrGameAssemblyIsNamedAndEndsTheRunWithStatusOne)
{
    struct Case
    {
        const char* file;
        // Length in bytes the file is cut to: 1000 keeps only its start, 0 leaves it present but
        // empty. It must be below the real length, as truncate pads a shorter file with zeros.
        off_t size;
        // Each must appear somewhere in the output; their order is not checked.
        std::vector<std::string> lines;
    };
    const std::string data = Bundle() + "/Data";
    const Case cases[] = {
        {"level0",
         1000,
         {"Failed to read file '" + data + "/level0' because it is truncated.\n",
          "The scene 'level0' could not be read; the player quits.\n"}},
        {"level1",
         0,
         {"Failed to read file '" + data + "/level1' because it is truncated.\n",
          "The scene 'level1' could not be read; the player quits.\n"}},
        {"Managed/VeltoGame.dll",
         4096,
         {"Loading script assembly \"Managed/VeltoGame.dll\" failed!\n",
          "PlayerInitEngineGraphics: the script assembly \"Managed/VeltoGame.dll\" could not be loaded\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = data + "/" + c.file;
        const std::string saved = m_Folder + "/saved";
        ASSERT_TRUE(test_support::CopyFile(path, saved));
        ASSERT_EQ(0, truncate(path.c_str(), c.size));
        const ChildRun run = RunPlayer({"--frames", "30"});
        // EXPECT, not ASSERT, so that a mismatch still reaches the restore below.
        EXPECT_EQ(1, run.status) << run.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, run.output.find(line)) << line << run.output;
        // Puts the whole file back so that the next case has just one damaged file; if this fails,
        // the remaining cases would prove nothing, so the test stops.
        ASSERT_TRUE(test_support::CopyFile(saved, path));
    }
}
#endif
