// The image widgets' demo scene in the built Player on both API levels, frame-exact with a fixed
// frame time: stdout carries what each animation shows per frame, what the widgets drew and what
// the kit's saved files did; the screenshot shows the widgets drawn from the generated atlas.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::PixelAt;

// The kit stores its effects volume under this key.
const char* const kVolumeKey = "Sound";

class UIKitImagePlayerRun : public ::testing::TestWithParam<int>, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("uikit-images", "Documents");
        BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitImageScene", VELTO_UIKIT_ENGINE_DLL,
                    {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    }
};
} // namespace

TEST_P(UIKitImagePlayerRun, WidgetsFromAGeneratedAtlasAndTheirAnimations)
{
    const std::string shot = m_Folder + "/images.png";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "9", "--fixed-dt", "0.03", "--screen",
                                    "320x480@1", "--gles", std::to_string(GetParam()), "--screenshot", shot});
    ASSERT_EQ(0, run.status) << run.output;
    const std::string& out = run.output;
    EXPECT_EQ(std::string::npos, out.find("Exception")) << out;
    EXPECT_EQ(std::string::npos, out.find("UIDrawBatch:")) << out;

    // A new hierarchy in a scene without cameras: a pixel-exact root whose camera clears to grey.
    EXPECT_NE(std::string::npos,
              out.find("image hierarchy root=UI Root style=PixelExact clear=2 size=1 depth=0\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("image widget \"frame\" quads=9\nimage widget \"bar\" quads=1\n"
                                          "image widget \"ring\" quads=3\n"))
        << out;

    // Per frame at 0.03 s: the looping flipbook at 12 frames per second changes every third frame
    // in name order (icon_01, icon_10, icon_2), carrying the surplus over; the one-shot a, b, c stops
    // on index 0 without showing a; the animators at 20 and -20 frames per second hold each frame
    // 0.05 s, and their widget shows a frame one engine frame later.
    const char* frames[] = {
        "image frame 1 t=0.03 flipbook=icon_01 elapsed=0.0300 once=a/0/True forward=0/none backward=2/True\n",
        "image frame 2 t=0.06 flipbook=icon_01 elapsed=0.0600 once=b/1/True forward=0/step 0 "
        "backward=2/True\n",
        "image frame 3 t=0.09 flipbook=icon_10 elapsed=0.0067 once=c/2/True forward=1/step 0 "
        "backward=1/True\n",
        "image frame 4 t=0.12 flipbook=icon_10 elapsed=0.0367 once=c/0/False forward=1/step 1 "
        "backward=1/True\n",
        "image frame 5 t=0.15 flipbook=icon_10 elapsed=0.0667 once=c/0/False forward=2/step 1 "
        "backward=0/True\n",
        "image frame 6 t=0.18 flipbook=icon_2 elapsed=0.0133 once=c/0/False forward=2/step 2 "
        "backward=0/True\n",
        "image frame 7 t=0.21 flipbook=icon_2 elapsed=0.0433 once=c/0/False forward=0/step 2 "
        "backward=2/True\n",
        "image frame 8 t=0.24 flipbook=icon_2 elapsed=0.0733 once=c/0/False forward=0/step 0 "
        "backward=2/True\n",
        "image frame 9 t=0.27 flipbook=icon_01 elapsed=0.0200 once=c/0/False forward=1/step 0 "
        "backward=1/True\n",
    };
    for (const char* frame : frames)
        EXPECT_NE(std::string::npos, out.find(frame)) << frame << out;

    EXPECT_NE(std::string::npos, out.find("image swap alone=True batch=True rebuilt=False\n")) << out;

    const std::vector<int> grey = {128, 128, 128, 255};
    const struct
    {
        int x, y;
        std::vector<int> rgba;
        const char* what;
    } pixels[] = {
        {80, 80, {0, 0, 255, 255}, "the nine-slice frame's centre"},
        {22, 80, {255, 0, 0, 255}, "its 4-pixel border, kept at its size"},
        {138, 80, {255, 0, 0, 255}, "its right border"},
        {200, 80, {0, 255, 0, 255}, "the bar's filled part"},
        {250, 80, grey, "past the bar's 0.6"},
        {60, 180, {255, 255, 0, 255}, "the full arc's upper-left quarter"},
        {60, 220, {255, 255, 0, 255}, "its lower-left quarter"},
        {100, 180, grey, "its upper-right quarter, not reached at 0.6"},
        {220, 200, {0, 255, 0, 255}, "the texture widget with the texture swapped on its batch"},
        {80, 320, {128, 0, 255, 255}, "the engine-sprite widget"},
        {220, 320, {255, 255, 255, 255}, "the flipbook back on icon_01"},
        {220, 400, {255, 0, 255, 255}, "the one-shot flipbook stopped on c"},
        {60, 410, {255, 0, 0, 255}, "the forward animator's widget on step 0"},
        {120, 410, {0, 0, 255, 255}, "the backward animator's widget on step 2"},
        {160, 460, grey, "the background"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(PixelAt(shot, p.x, p.y), p.rgba) << p.what << " at " << p.x << ", " << p.y;
}

// Saved files land in the sandbox's Documents through a temporary name, so a target that cannot
// take the bytes in place (here a link to a full device) is replaced whole, and a write that fails
// (its temporary name taken by a folder) is logged and keeps the previous file. Names that leave
// the folder are refused; the effects volume goes into the preferences file.
TEST_P(UIKitImagePlayerRun, SavedFilesAndTheEffectsVolumeStayInTheSandbox)
{
    const std::string documents = Home() + "/Documents";
    ASSERT_EQ(0, symlink("/dev/full", (documents + "/x.bin").c_str()));
    std::ofstream(documents + "/keep.bin") << "old";
    ASSERT_EQ(0, mkdir((documents + "/keep.bin.tmp").c_str(), 0755));
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "2", "--gles", std::to_string(GetParam())});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("image files save=True delete=True load=4 missing=True escape=False keep=False "
                              "absolute=True volume=0.25\n"))
        << run.output;
    EXPECT_EQ(1, static_cast<int>(test_support::CountOf(run.output, "UIKitTools: could not save \"" +
                                                                        documents + "/keep.bin\"")))
        << run.output;
    EXPECT_EQ(test_support::ReadAll(documents + "/keep.bin"), "old");
    EXPECT_EQ(1, static_cast<int>(test_support::CountOf(
                     run.output, "refused the file name \"../escape.bin\": saved files are single names")))
        << run.output;

    struct stat saved;
    ASSERT_EQ(0, lstat((documents + "/x.bin").c_str(), &saved));
    EXPECT_TRUE(S_ISREG(saved.st_mode));
    EXPECT_EQ(test_support::ReadAll(documents + "/x.bin"), std::string("\x01\x02\x03\xfa", 4));
    std::vector<std::string> names;
    if (DIR* dir = opendir(documents.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keep.bin", "keep.bin.tmp", "x.bin"}))
        << "no deleted, temporary or escaped file";
    EXPECT_FALSE(std::ifstream(Home() + "/escape.bin").good());

    std::string preferences;
    const std::string folder = Home() + "/Library/Preferences";
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                preferences += test_support::ReadAll(folder + "/" + entry->d_name);
        closedir(dir);
    }
    EXPECT_NE(std::string::npos, preferences.find(kVolumeKey)) << preferences;
}

INSTANTIATE_TEST_SUITE_P(GLES, UIKitImagePlayerRun, ::testing::Values(2, 3));
#endif
