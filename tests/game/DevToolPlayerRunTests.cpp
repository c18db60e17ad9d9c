// The built Player runs the development build's tools on a scene: injected keys start a dolly glide
// of the free camera and steer it, a cue timeline switches the frame capture on and off and logs its
// progress, and the captured frames land as numbered PNGs in a new folder under Documents.
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_DLLS)
using test_support::ChildRun;
using test_support::LinesWith;

namespace
{
class DevToolPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("dev-run");
        std::vector<std::string> assemblies;
        std::stringstream list(VELTO_GAME_DLLS);
        std::string dll;
        while (std::getline(list, dll, ','))
            assemblies.push_back(dll);
        BuildBundle(VELTO_GAME_CONTENT_DIR "/DevScene", VELTO_ENGINE_DLL, assemblies);
    }

    bool Exists(const std::string& path) const
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }
};
} // namespace

TEST_F(DevToolPlayerRun, KeysGlideTheFreeCameraAndTheTimelineRecordsNumberedFrames)
{
    // The frame capture writes the screen: every frame is drawn.
    const test_support::DrawEveryFrame drawn;
    const ChildRun run =
        RunPlayer({"-batchmode", "--frames", "60", "--fixed-dt", "0.02", "--screen", "64x64@1", "--input",
                   WriteInput("20 key 2 down\n30 key 2 up\n35 key up down\n45 key up up\n"
                              "50 key f down\n51 key f up\n")});
    ASSERT_EQ(0, run.status) << run.output;
    // The scene's state controller has no fly-in rig, so its intro goes straight to the menu.
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output, {"no IntroRig to fly in"}))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("GUI Error")) << run.output;
    EXPECT_EQ(1u, test_support::CountOf(run.output, "dev: gui passes seen True")) << run.output;
    // The panel shows the defaults with nothing stored, and reads the preferences again on a key press.
    const std::vector<std::string> preferences = LinesWith(run.output, "dev: preferences ");
    ASSERT_EQ(3u, preferences.size()) << run.output;
    EXPECT_EQ("100 True 123", preferences[0]);
    EXPECT_EQ("100 True 123", preferences[1]);
    EXPECT_EQ("100 True 7", preferences[2]);
    const std::vector<std::string> all = LinesWith(run.output, "dev: frame ");
    std::vector<std::string> lines;
    for (const std::string& line : all)
        lines.push_back("frame " + line);
    ASSERT_EQ(60u, lines.size()) << run.output;
    const auto starts = [&](size_t frame, const std::string& text)
    { return lines[frame - 1].compare(0, text.size(), text) == 0; };
    // The first preset (after 0.1 s) switches the capture on, the second (after 0.2 s) off again.
    EXPECT_TRUE(
        starts(6, "frame 6 camera 0 0 -10 fov 60 free False dolly False t 0 capturing False frames 0"))
        << lines[5];
    EXPECT_TRUE(starts(7, "frame 7 camera 0 0 -10 fov 60 free False dolly False t 0 capturing True frames 0"))
        << lines[6];
    EXPECT_TRUE(starts(60, "frame 60 ")) << lines[59];
    EXPECT_NE(std::string::npos, lines[59].find("capturing False frames 5 folder Take 1")) << lines[59];
    EXPECT_EQ(1u, test_support::CountOf(run.output, "Cue timeline: 0 s, 50%")) << run.output;

    // Key 2 switches the free camera on and starts the dolly; it glides 5 units forward over a
    // progress of 1 at one unit a second; releasing the key puts the camera back.
    EXPECT_TRUE(starts(22, "frame 22 camera 0 0 -10 fov 40 free True dolly True t 0.02 ")) << lines[21];
    EXPECT_TRUE(starts(31, "frame 31 camera 0 0 -9.1 fov 40 free True dolly True t 0.2 ")) << lines[30];
    EXPECT_TRUE(starts(32, "frame 32 camera 0 0 -10 fov 40 free True dolly True t 0.2 ")) << lines[31];
    // The up arrow speeds the camera up; once it is released the camera slows down.
    EXPECT_TRUE(starts(36, "frame 36 camera 0 0 -10 ")) << lines[35];
    EXPECT_TRUE(starts(40, "frame 40 camera 0 0.04 -10 ")) << lines[39];
    // Key f switches the free camera off, and the camera stays where it was left.
    EXPECT_TRUE(starts(52, "frame 52 camera 0 0.387 -10 fov 40 free False dolly False ")) << lines[51];
    EXPECT_TRUE(starts(54, "frame 54 camera 0 0.387 -10 fov 40 ")) << lines[53];
    EXPECT_TRUE(starts(55, "frame 55 camera 0 0.387 -10 fov 60 ")) << lines[54];
    EXPECT_TRUE(starts(60, "frame 60 camera 0 0.387 -10 fov 60 ")) << lines[59];
    // The timeline took the game over at its start.
    EXPECT_EQ(1u, test_support::CountOf(run.output, "dev: game Screen11 capture flag True")) << run.output;

    // Five numbered frames in a new marked folder; the unmarked folder of the plain name kept its file.
    const std::string take = Home() + "/Documents/Take 1/";
    for (const char* frame : {"frame00000.png", "frame00004.png"})
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(test_support::ReadPng(take + frame, width, height, pixels)) << frame;
        EXPECT_EQ(64u, width) << frame;
    }
    EXPECT_FALSE(Exists(take + "frame00005.png"));
    EXPECT_TRUE(Exists(take + ".frame-capture"));
    EXPECT_TRUE(Exists(Home() + "/Documents/Take/notes.txt"));
}
#endif
