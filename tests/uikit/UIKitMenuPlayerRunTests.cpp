// A paused menu in the built Player: touches tap a push button and two radio switches, a script
// delivers a hover; stdout shows each fired callback, the switch group's states and the end of the
// clip the button plays, and the tap sound reaches the null audio device's mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

#if defined(VELTO_UIKIT_DEMO_DLL)
namespace
{
using test_support::ChildRun;
using test_support::LinesWith;

class UIKitMenuPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("uikit-menu"); }
};

// The loudest 16-bit sample after the 44-byte header of the null device's WAV file.
int PeakOf(const std::string& wav)
{
    int peak = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2)
    {
        const int v = int(int16_t(uint16_t(uint8_t(wav[i])) | uint16_t(uint8_t(wav[i + 1]) << 8)));
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}
} // namespace

// On a 320 x 480 screen Play spans view points x 90..230, y 110..170; Easy x 10..150 and Hard
// x 170..310, both y 270..330. An input line of frame N reaches the scripts in frame N + 1.
TEST_F(UIKitMenuPlayerRun, TapsHoversSwitchesAndTheClipAtTimeScaleZero)
{
    BuildBundle(VELTO_UIKIT_TEST_CONTENT_DIR "/UIKitMenuScene", VELTO_UIKIT_ENGINE_DLL,
                {VELTO_UIKIT_DLL, VELTO_UIKIT_DEMO_DLL});
    const std::string input = WriteInput("10 tap 160 140\n30 tap 240 300\n40 tap 240 300\n50 tap 80 300\n");
    const std::string wav = m_Folder + "/mix.wav";
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "60", "--fixed-dt", "0.05", "--screen",
                                    "320x480@1", "--input", input, "--audio", "null", "--audio-out", wav});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Refused")) << run.output;

    const std::vector<std::string> expected = {
        // Each switch reaches its start state through a real change, so both fire once at start.
        "1 switch Easy True; group Easy True Hard False", "1 switch Hard False; group Easy True Hard False",
        "5 hover Play Highlighted", "5 hover off Play Idle", "12 tap Play, active button True",
        // The half-second clip runs in real time while the time scale is 0.
        "22 sheet in at x 100, time scale 0",
        // Hard on: Easy goes off first (Hard is not on yet while Easy's callbacks run), then Hard fires.
        "32 switch Easy False; group Easy False Hard False",
        "32 switch Hard True; group Easy False Hard True",
        // Tapping Hard again (frame 41) leaves it on and fires nothing; Easy takes over at frame 51.
        "52 switch Hard False; group Easy False Hard False",
        "52 switch Easy True; group Easy True Hard False"};
    EXPECT_EQ(expected, LinesWith(run.output, "menu ")) << run.output;
    EXPECT_GT(PeakOf(test_support::ReadAll(wav)), 8000) << "the tap sound is missing from the mix";
}
#endif
