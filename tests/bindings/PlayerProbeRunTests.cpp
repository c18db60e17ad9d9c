// The built Player on bundles of their own: a copy of the executable, a probe scene's Data folder
// (built by the content builder) and the SceneProbes assembly beside VeltoEngine.dll. The scene
// scripts print what the bindings answer through the real start-up and player loop; a module with
// a mismatched handle field shows the start-up's layout check at work.
#include <gtest/gtest.h>

#include "tests/support/ChildRun.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "tests/bindings/BindingTestSupport.h"

#if defined(VELTO_SCENE_PROBES_DLL)
namespace
{
using test_support::ChildRun;
using test_support::CountOf;
using test_support::LinesWith;
using test_support::ReadAll;
using test_support::ReadPng;

class PlayerProbeRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("bindings-run"); }

    // A bundle of the scene under the test content folder; the player loads engineModule as its
    // VeltoEngine.dll.
    void MakeBundle(const char* scene, const std::string& engineModule = VELTO_ENGINE_DLL)
    {
        ASSERT_NO_FATAL_FAILURE(BuildBundle(std::string(VELTO_BINDINGS_TEST_CONTENT_DIR "/") + scene,
                                            VELTO_ENGINE_DLL, {VELTO_SCENE_PROBES_DLL}));
        // The content builder checks the scene's scripts against the real module; the player gets
        // the one asked for.
        ASSERT_TRUE(test_support::CopyFile(engineModule, m_Folder + "/bundle/Data/Managed/VeltoEngine.dll"));
    }
};

TEST_F(PlayerProbeRun, BatchModeHierarchyCoroutineInvokeRandomAndPreferences)
{
    MakeBundle("HierarchyScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "5"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    ASSERT_GE(lines.size(), 8u) << run.output;

    // Start runs in frame 1: the root's text, its children in sibling order with world positions
    // (root at (1,2,3), children at local x 1, 2, 3, the third moved first).
    EXPECT_EQ(lines[0], "1 root Root (VeltoEngine.GameObject)");
    EXPECT_EQ(lines[1], "1 children Third(4.00,2.00,3.00) First(2.00,2.00,3.00) Second(3.00,2.00,3.00)");
    EXPECT_EQ(lines[2], "1 coroutine 1");

    // Ten values of the shared sequence after Random.seed = 42.
    ASSERT_EQ(0u, lines[3].find("1 random ")) << lines[3];
    std::istringstream values(lines[3].substr(9));
    bindings_test::ReferenceRandom reference(42);
    int count = 0;
    float value = 0.0F;
    while (values >> value)
    {
        EXPECT_EQ(value, reference.Value()) << "value " << count << " of " << lines[3];
        ++count;
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(lines[4], "1 prefs 7 velto");

    // The coroutine resumes once a frame; the repeating invoke first runs in frame 1 and goes on.
    std::vector<std::string> steps;
    int ticks = 0;
    std::string lastTick;
    for (const std::string& line : lines)
    {
        if (line.find(" coroutine ") != std::string::npos)
            steps.push_back(line);
        if (line.find(" tick") != std::string::npos)
        {
            lastTick = line;
            ++ticks;
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"1 coroutine 1", "2 coroutine 2", "3 coroutine 3"}));
    EXPECT_EQ(lines[5], "1 tick");
    EXPECT_GE(ticks, 2);
    EXPECT_NE(lastTick, "1 tick");

    // The saved preferences: the standard domain's plist under the sandbox's Library/Preferences.
    const std::string plist = ReadAll(Home() + "/Library/Preferences/com.velto.player.plist");
    EXPECT_EQ(0u, plist.find("bplist00")) << plist.size();
    EXPECT_NE(std::string::npos, plist.find("probe.count"));
    EXPECT_NE(std::string::npos, plist.find("velto"));
}

TEST_F(PlayerProbeRun, LogsConsoleCoroutineInvokeAndDelayedDestroyInFrameOrder)
{
    MakeBundle("LifecycleScene");
    const ChildRun run = RunPlayer({"--frames", "30"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    // Every line in the order the script wrote it, the log entries through the central log.
    const std::vector<std::string> expected = {"life: log",
                                               "life: warning",
                                               "life: error",
                                               "life: console text",
                                               "life: 1 coroutine 1",
                                               "life: 1 invoking True",
                                               "life: 1 invoked",
                                               "life: 2 coroutine 2",
                                               "life: 3 coroutine 3",
                                               "life: 5 destroy requested False False",
                                               "life: 6 destroyed True True "};
    size_t at = 0;
    for (const std::string& line : expected)
    {
        const size_t found = run.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << "'" << line << "' after byte " << at << " of\n" << run.output;
        at = found + line.size();
    }
    EXPECT_EQ(1u, LinesWith(run.output, "life: 1 invoked").size());

    // Destroy takes effect at the end of frame 5: in frame 6 the handle equals null, keeps its
    // (negative, script-made) id, equals the other destroyed handle and Equals("x") holds.
    const std::vector<std::string> destroyed = LinesWith(run.output, "life: 6 destroyed True True ");
    ASSERT_EQ(1u, destroyed.size());
    int id = 0;
    char equalOther[8] = {}, equalsText[8] = {};
    ASSERT_EQ(3, std::sscanf(destroyed[0].c_str(), "%d %7s %7s", &id, equalOther, equalsText))
        << destroyed[0];
    EXPECT_LT(id, 0);
    EXPECT_STREQ(equalOther, "True");
    EXPECT_STREQ(equalsText, "True");
}
TEST_F(PlayerProbeRun, DisplaysAnswerThroughTheShellsDisplayList)
{
    MakeBundle("DisplayScene");
    const ChildRun run = RunPlayer({"--frames", "5"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    // The shell reported its one screen before the scene loaded: the main display is that screen
    // (a start-up display would answer 0 x 0), both extents are the surface's, both buffers are
    // filled, and the resolution request reaches the screen manager. The list change flagged at
    // start-up reaches the subscriber once, from the first frame's shell events.
    const std::vector<std::string> expected = {
        "display: 1 count 1 main first True", "display: 1 rendering 750x1334 system 750x1334",
        "display: 1 buffers True True", "Requesting Resolution: 320x480", "display: 1 list changed 1"};
    size_t at = 0;
    for (const std::string& line : expected)
    {
        const size_t found = run.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << "'" << line << "' after byte " << at << " of\n" << run.output;
        at = found + line.size();
    }
    EXPECT_EQ(run.output.find("list changed"), run.output.rfind("list changed")) << run.output;
}

// Touches fed through the input script reach the scene's script as Input.GetTouch and as mouse
// button 0 in the same frame; a resting finger turns stationary with no movement; the log handler
// gets the type codes; the screenshot lands in the sandbox's Documents. The script's gyro lines
// reach Input.gyro.rotationRate once the scene's script enables the gyroscope.
TEST_F(PlayerProbeRun, TouchesFromTheInputScriptMoveATransformAndTheApplicationAnswers)
{
    MakeBundle("ApplicationScene");
    const std::string script =
        WriteInput("2 down 0 100 200\n3 gyro 0.5 1 -2\n4 move 0 110 190\n7 up 0 110 190\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "9", "--input", script});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "app: ");
    ASSERT_GE(lines.size(), 12u) << run.output;
    EXPECT_EQ(lines[0], "1 platform 8 mobile True");
    EXPECT_EQ(lines[1], "1 data " + m_Folder + "/bundle/Data");
    EXPECT_EQ(lines[2], "1 persistent " + Home() + "/Documents");
    EXPECT_EQ(lines[3], "1 log 0 e");
    EXPECT_EQ(lines[4], "1 log 2 w");
    EXPECT_EQ(lines[5], "1 log 3 l");
    EXPECT_EQ(lines[6].substr(0, 8), "1 log 4 ") << lines[6];
    EXPECT_EQ(lines[7], "1 gyro interval 0.0166666675");
    EXPECT_EQ(lines[8], "1 gyro enabled True");
    EXPECT_NE(run.output.find("gyro rate 0.50 1.00 -2.00"), std::string::npos) << run.output;
    std::string began, moved, resting, ended;
    for (const std::string& line : lines)
    {
        if (line.find("[0 0 ") != std::string::npos)
            began = line;
        else if (line.find("[0 1 ") != std::string::npos)
            moved = line;
        else if (line.find("[0 2 ") != std::string::npos && resting.empty())
            resting = line;
        else if (line.find("[0 3 ") != std::string::npos)
            ended = line;
    }
    // View points (100, 200) at scale 2 on a 1334-pixel-high screen: pixels (200, 934).
    EXPECT_NE(began.find("touches 1 [0 0 200.0,934.0 d 0.0,0.0] mouse True follower 200.0,934.0 angle 90"),
              std::string::npos)
        << run.output;
    EXPECT_NE(moved.find("[0 1 220.0,954.0 d 20.0,20.0] mouse True follower 220.0,954.0"), std::string::npos)
        << run.output;
    EXPECT_NE(resting.find("[0 2 200.0,934.0 d 0.0,0.0] mouse True"), std::string::npos) << run.output;
    EXPECT_NE(ended.find("[0 3 220.0,954.0"), std::string::npos) << run.output;
    EXPECT_NE(lines.back().find("touches 0"), std::string::npos) << lines.back();
    // Super size 2: twice the 750 x 1334 screen each way, RGB without alpha.
    std::ifstream shot(Home() + "/Documents/s.png", std::ios::binary);
    unsigned char header[26] = {};
    ASSERT_TRUE(shot.read(reinterpret_cast<char*>(header), sizeof(header))) << run.output;
    const unsigned width =
        unsigned(header[16]) << 24 | unsigned(header[17]) << 16 | unsigned(header[18]) << 8 | header[19];
    const unsigned height =
        unsigned(header[20]) << 24 | unsigned(header[21]) << 16 | unsigned(header[22]) << 8 | header[23];
    EXPECT_EQ(1500u, width);
    EXPECT_EQ(2668u, height);
    EXPECT_EQ(2, header[25]);
}

// A touch carries its own time: a timed line due during a frame's span is seen by that frame, as a
// device delivers a touch at the frame after it, stamped with the line's time on the frame clock
// (Time.unscaledTime's), so a script can answer it at that time. At a quarter of a second a frame, a tap
// due at 0.3 s is seen in the frame of 0.5 s, where a feed a frame behind showed it at 0.75 s. A touch
// that begins and ends in one frame's span shows its begin at the begin's time and its end a frame
// later at the end's (the begin read the end's time: a press held 0.1 s within a long frame came at
// its release).
TEST_F(PlayerProbeRun, ATimedTouchCarriesItsOwnTimeOnTheFrameClock)
{
    MakeBundle("ApplicationScene");
    const std::string script = WriteInput("0.3s tap 100 200\n0.55s down 0 100 200\n1.2s up 0 100 200\n"
                                          "1.55s down 0 100 200\n1.65s up 0 100 200\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "10", "--fixed-dt", "0.25", "--input", script});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("touch 0 began at 0.300 seen at 0.500"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touch 0 ended at 0.300 seen at 0.750"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("began at 0.550 seen at 0.750"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ended at 1.200 seen at 1.250"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("began at 1.550 seen at 1.750"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ended at 1.650 seen at 2.000"), std::string::npos) << run.output;
}

// A frame line says only which frame sees its touch: the touch is stamped with the start of that frame's
// span, the frame before's time, so that a ride gives it to the earliest of the frame's steps at any
// frame length.
// At a quarter of a second a frame, a tap in frame 2 (of 0.75 s) reads 0.5 s, a press in frame 4 1.0 s
// and its release in frame 6 1.5 s (stamped at the span's middle, they read an eighth of a second later
// and went to a long frame's middle step).
TEST_F(PlayerProbeRun, AFrameLinesTouchIsStampedWithItsFramesStart)
{
    MakeBundle("ApplicationScene");
    const std::string script = WriteInput("2 tap 100 200\n4 down 0 100 200\n6 up 0 100 200\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "9", "--fixed-dt", "0.25", "--input", script});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("touch 0 began at 0.500 seen at 0.750"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touch 0 ended at 0.500 seen at 1.000"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touch 0 began at 1.000 seen at 1.250"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touch 0 ended at 1.500 seen at 1.750"), std::string::npos) << run.output;
}

// At a fixed step past the longest frame, a frame takes 1/3 s of game time while Time.unscaledTime goes
// on by the whole step: a touch is stamped on that clock, its age in the frame at that clock's rate, so
// its age read against Time.unscaledTime is the script's. At 0.5 s a frame, a tap due at 0.6 s (in the
// frame whose game clock ends at 2/3 s) is 0.1 s old when seen at 1.0 s, as 1/15 s of game time is at
// that rate (it was stamped at 0.6 on the game's clock, 0.4 s old, and every touch after older still).
TEST_F(PlayerProbeRun, ATouchPastTheLongestFrameIsStampedOnTheUnscaledClock)
{
    MakeBundle("ApplicationScene");
    const std::string script = WriteInput("0.6s tap 100 200\n1.5s down 0 100 200\n2.9s up 0 100 200\n");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "12", "--fixed-dt", "0.5", "--input", script});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(run.output.find("touch 0 began at 0.900 seen at 1.000"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touch 0 ended at 0.900 seen at 1.500"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("began at 2.250 seen at 2.500"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ended at 4.350 seen at 4.500"), std::string::npos) << run.output;
}

// The last frame a focus loss plays takes no new input and shows no touch event of the frame before
// again: a tap seen just before the loss begins once and ends once, in the last frame (it showed the
// frame before's begin again, and a game pressed twice).
TEST_F(PlayerProbeRun, TheFrameAFocusLossPlaysShowsNoTouchEventAgain)
{
    MakeBundle("ApplicationScene");
    for (const char* lost : {"1", "2"})
    {
        SCOPED_TRACE(std::string("focus lost at frame ") + lost);
        const std::string script = WriteInput("0.3s tap 100 200\n0.55s down 0 100 200\n" + std::string(lost) +
                                              " focus lost\n8 focus gained\n1.2s up 0 100 200\n");
        const ChildRun run =
            RunPlayer({"-batchmode", "--frames", "8", "--fixed-dt", "0.25", "--input", script});
        ASSERT_EQ(0, run.status) << run.output;
        auto count = [&run](const std::string& text)
        {
            size_t n = 0;
            for (size_t at = run.output.find(text); at != std::string::npos;
                 at = run.output.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(1u, count("touch 0 began at 0.300")) << run.output;
        EXPECT_EQ(1u, count("touch 0 ended at 0.300")) << run.output;
        EXPECT_EQ(1u, count("began at 0.550")) << run.output;
        EXPECT_EQ(1u, count("ended at 1.200")) << run.output;
    }
}

// A mesh built from script arrays on a MeshFilter and MeshRenderer (left, red) and a copy queued
// each frame with Graphics.DrawMesh for the frame's cameras (right, green), through the real
// start-up, player loop and camera rendering, on both API levels.
TEST_F(PlayerProbeRun, AScriptMeshOnARendererAndAQueuedDrawMeshReachTheScreen)
{
    MakeBundle("MeshScene");
    for (const char* level : {"2", "3"})
    {
        const std::string shot = m_Folder + "/mesh" + level + ".png";
        const ChildRun run =
            RunPlayer({"--frames", "3", "--gles", level, "--screen", "64x64@1", "--screenshot", shot});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("mesh: 1 quad 4 1")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("mesh: 1 renderer Red (Instance) order -25536"))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("mesh: 1 default 1 True True True")) << run.output;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPng(shot, width, height, pixels)) << run.output;
        ASSERT_EQ(64u, width) << run.output;
        ASSERT_EQ(64u, height);
        auto at = [&](unsigned x, unsigned y)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        // The view spans -1..1 both ways: the renderer's quad covers x -1..0, the queued one 0..1,
        // both y -0.5..0.5; above and below stays the clear colour.
        EXPECT_EQ(at(16, 32), (std::vector<int>{255, 0, 0})) << "GLES " << level;
        EXPECT_EQ(at(48, 32), (std::vector<int>{0, 255, 0})) << "GLES " << level;
        EXPECT_EQ(at(16, 4), (std::vector<int>{0, 0, 0})) << "GLES " << level;
        EXPECT_EQ(at(48, 60), (std::vector<int>{0, 0, 0})) << "GLES " << level;
    }
}

TEST_F(PlayerProbeRun, TheStartUpRefusesAnEngineModuleWhoseHandleFieldsDoNotMatch)
{
    // The same module with the coroutine's pointer field narrowed to 32 bits.
    MakeBundle("LifecycleScene", VELTO_MISMATCHED_ENGINE_DLL);
    const ChildRun run = RunPlayer({"--frames", "3"});
    // The game cannot run without its engine module: the run fails.
    EXPECT_NE(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("Script value layouts do not match the engine:\n"
                              "VeltoEngine.Coroutine.m_Ptr is not a pointer-sized field\n"))
        << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("The engine script assembly \"VeltoEngine.dll\" is refused: its value layouts do "
                        "not match the engine"))
        << run.output;
    // No script code runs on the refused module.
    EXPECT_EQ(std::string::npos, run.output.find("life: ")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("SceneProbes.dll into")) << run.output;
}

// The value after "<key> " in the probe line that starts with it, or "(missing)".
std::string ProbeValue(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.compare(0, key.size() + 1, key + " ") == 0)
            return line.substr(key.size() + 1);
    return "(missing)";
}

TEST_F(PlayerProbeRun, TwoDimensionalPhysicsFromScriptsClampsQueriesAndRefusals)
{
    MakeBundle("Physics2DScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "6"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");

    // Each row: a section of the probe and what the script API answered, in the probe's order.
    const struct
    {
        const char* section;
        const char* expected;
    } kRows[] = {
        // mass 0 and 5000000, drag -1, gravity scale -3 and -2, rotation 450: stored clamped or as given.
        {"clamps", "0.0001|1000000|0|-3|-2|450"},
        // An impulse of (4, 2) on mass 2 at once; nothing moves a kinematic body, now or after steps.
        {"forces", "(2.00,1.00)|(0.00,0.00)|0"},
        {"kinematic", "(0.00,0.00)|0"},
        // Without a body (inactive object): velocity set does nothing, awake and not sleeping.
        {"inactive", "(0.00,0.00)|True|False"},
        {"destroyed", "NullReferenceException:"},
        // One point and null are refused and keep the two default points; five make four edges.
        {"edge", "2|2|2|5|4|5|(2.00,1.00)"},
        {"paths", "ArgumentException:Path 2 does not exist.|"
                  "ArgumentException:Path -1 does not exist; negative path index is invalid.|9|"
                  "ArgumentException:Path count -1 is invalid; negative path count is invalid.|2|"
                  "ArgumentException:Path 1 does not exist."},
        {"pathlimits",
         "ArgumentException:Path count 2147483647 is invalid; a polygon collider holds at most 65536 paths.|"
         "ArgumentException:Path count 65537 is invalid; a polygon collider holds at most 65536 paths.|"
         "ArgumentException:Path 0 of 1048577 points is too large; a polygon collider holds at most 1048576 "
         "points.|"
         "ArgumentException:1048577 points are too many; a polygon collider holds at most 1048576 "
         "points.|1|5"},
        // A diamond for four sides; refusals keep it; a huge side count is capped; a destroyed
        // collider with bad arguments only logs, with good ones it raises.
        {"primitive",
         "(0.00,1.00)|(1.00,0.00)|(0.00,-1.00)|(-1.00,0.00)|4|1000|none|NullReferenceException:"},
        {"shapes", "(0.00,2.00)|0.0001|1000000"},
        // Layer 2 is skipped by default; an infinite ray's fraction reads as the distance; a miss
        // is all zero, null and false.
        {"raycast", "Target|7.000|7.000|Hidden|2.500|(0.00,0.00)(0.00,0.00)(0.00,0.00)|0|0|null|False|True"},
        {"all", "2|Hidden:True,Target:True|0|Target"},
        {"nonalloc", "2|Row0|Row1|0"},
        // Two shapes of one collider on the ray: one hit, the nearer.
        {"twin", "2|1|2"},
        {"overlap", "2|Z1|Z2|5|Z1"},
        // Two misses compare equal (also a miss with itself), so a partly filled buffer sorts.
        {"compare", "0|0|-1|1|-1|1.5,2.5,False|1"},
        {"report", "Alone|Alone|null"},
        {"hitparts", "Alone|null|Alone"},
        // A pair ignores either way round; the same collider twice or a null is never a pair.
        {"pairs", "True|False|False|False"},
        {"settings", "False|True|1|1|1|1|0.0001|True|False"},
        {"hinge", "False|True|10|(0.00,0.00)|0"},
        {"slider", "5,5|2,2|True"},
        {"spring", "0.005|1|1|(0.00,0.00)"},
        {"material", "Bouncy|0|100000|True|null"},
        // A held body destroyed meanwhile is skipped and the list still empties; a null array raises.
        {"hold", "True,True,False|none|False,True|none|False,False|NullReferenceException"},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(ProbeValue(lines, row.section), row.expected) << row.section << "\n" << run.output;

    const struct
    {
        const char* message;
        size_t count;
    } kLogged[] = {
        {"Invalid points assigned to 2D edge collider.", 2},
        {"Failed setting path. Index is out of bounds.", 2},
        {"Cannot create a 2D polygon primitive collider with less than two sides.", 2},
        {"Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.", 1},
        {"Failed IgnoreLayerCollision : layer numbers must be between 0 and 31", 2},
        {"Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31", 1},
    };
    for (const auto& logged : kLogged)
        EXPECT_EQ(CountOf(run.output, logged.message), logged.count) << logged.message << "\n" << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Cannot create 2D joint on 'Box' as it connects to itself."))
        << run.output;
}

// A "step N y Y hit NAME DISTANCE FRACTION gap GAP" line of the drop probe.
struct DropStep
{
    int step;
    float y;
    std::string collider;
    float distance;
    float fraction;
    float gap;
};

std::vector<DropStep> DropSteps(const std::vector<std::string>& lines)
{
    std::vector<DropStep> steps;
    for (const std::string& line : lines)
    {
        DropStep step{0, 0.0F, "", -1.0F, -1.0F, -1.0F};
        char collider[32] = {};
        if (std::sscanf(line.c_str(), "step %d y %f hit %31s %f %f gap %f", &step.step, &step.y, collider,
                        &step.distance, &step.fraction, &step.gap) >= 3)
        {
            step.collider = collider;
            steps.push_back(step);
        }
    }
    return steps;
}

TEST_F(PlayerProbeRun, DropSceneFallsRestsOnTheGroundAndJumpsAfterATap)
{
    MakeBundle("DropScene");
    // A touch held from frame 80 to 83, fed through the host's input.
    const std::string input = WriteInput("80 down 0 375 667\n83 up 0 375 667\n");
    const ChildRun run = RunPlayer({"--frames", "120", "--input", input});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    const std::vector<DropStep> steps = DropSteps(lines);
    ASSERT_GE(steps.size(), 100u) << run.output;

    // Every 30 frames the body's y.
    for (int frame : {30, 60, 90, 120})
        EXPECT_NE(ProbeValue(lines, "frame " + std::to_string(frame) + " y"), "(missing)") << frame;

    // It falls, the ray below always finds the ground, its distance the centre's height above the
    // ground's top (0.5) with the fraction equal to it (an unlimited ray).
    int jumpStep = -1;
    ASSERT_EQ(1, std::sscanf(ProbeValue(lines, "jump").c_str(), "%d", &jumpStep)) << run.output;
    EXPECT_GT(jumpStep, 60);
    EXPECT_LT(steps[10].y, steps[0].y);
    float restY = 0.0F;
    for (const DropStep& step : steps)
    {
        EXPECT_EQ(step.collider, "Ground") << step.step;
        EXPECT_NEAR(step.distance, step.y - 0.5F, 0.02F) << step.step;
        EXPECT_NEAR(step.gap, step.distance - 0.5F, 0.002F) << step.step;
        EXPECT_FLOAT_EQ(step.fraction, step.distance) << step.step;
        if (step.step == jumpStep)
            restY = step.y;
    }
    // At rest on the ground (its top at 0.5): the gap under the box closes.
    EXPECT_NEAR(restY, 1.0F, 0.05F) << run.output;
    EXPECT_GT(steps[0].gap, 1.9F);
    EXPECT_NEAR(steps[size_t(jumpStep) - 1].gap, 0.0F, 0.05F);
    // After the tap it rises.
    float highest = restY;
    for (const DropStep& step : steps)
        if (step.step > jumpStep && step.y > highest)
            highest = step.y;
    EXPECT_GT(highest, restY + 0.5F) << run.output;

    // The collision, once from each side: the other's name and two contacts; the two reports of
    // the contact swap the colliders and negate the normal and the relative velocity.
    EXPECT_EQ(ProbeValue(lines, "box enter"), "Ground 2") << run.output;
    EXPECT_EQ(ProbeValue(lines, "ground enter"), "Box 2") << run.output;
    char first[16] = {}, second[16] = {}, body[16] = {};
    float boxNormal[2] = {}, groundNormal[2] = {}, boxVelocity = 0.0F, groundVelocity = 0.0F;
    ASSERT_EQ(6, std::sscanf(ProbeValue(lines, "contact box").c_str(), "%15s %15s %f %f %f %15s", first,
                             second, &boxNormal[0], &boxNormal[1], &boxVelocity, body))
        << run.output;
    EXPECT_STREQ(first, "Ground");
    EXPECT_STREQ(second, "Box");
    EXPECT_STREQ(body, "null");
    ASSERT_EQ(6, std::sscanf(ProbeValue(lines, "contact ground").c_str(), "%15s %15s %f %f %f %15s", first,
                             second, &groundNormal[0], &groundNormal[1], &groundVelocity, body))
        << run.output;
    EXPECT_STREQ(first, "Box");
    EXPECT_STREQ(second, "Ground");
    EXPECT_STREQ(body, "Box");
    EXPECT_FLOAT_EQ(boxNormal[0], -groundNormal[0]);
    EXPECT_FLOAT_EQ(boxNormal[1], -groundNormal[1]);
    EXPECT_NE(boxNormal[1], 0.0F);
    EXPECT_FLOAT_EQ(boxVelocity, -groundVelocity);
    EXPECT_NE(boxVelocity, 0.0F);
}
// The real start-up installs the audio module and the script bindings: a reader-fed clip plays
// on the null device, the mix carries it and the clock runs; the camera list is empty; the object of
// PlayClipAtPosition goes after the clip's length times the time scale.
TEST_F(PlayerProbeRun, ScriptFedClipPlaysOnTheNullDeviceAndTheOneShotObjectGoesInScaledTime)
{
    MakeBundle("AudioScene");
    const ChildRun run = RunPlayer({"--frames", "120", "--audio", "null"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "audio: ");
    ASSERT_GE(lines.size(), 100u) << run.output;

    // The capture class is present without a camera: an empty list, not reported as missing.
    EXPECT_EQ(lines[0], "webcam devices 0");
    EXPECT_EQ(
        std::string::npos,
        run.output.find(
            "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"));
    EXPECT_EQ(lines[1], "clip sine 1 44100 44100 True");
    float blipLength = 0.0F, at = 0.0F;
    ASSERT_EQ(2, std::sscanf(lines[2].c_str(), "oneshot True %f at %f", &blipLength, &at)) << lines[2];
    EXPECT_FLOAT_EQ(at, 1.0F);
    EXPECT_GT(blipLength, 0.0F);

    double lastDsp = -1.0, peak = 0.0;
    bool reads = false;
    int frames = 0;
    float goneAfter = -1.0F;
    for (const std::string& line : lines)
    {
        int frame = 0;
        double dsp = 0.0, framePeak = 0.0;
        char readsText[8] = {};
        if (std::sscanf(line.c_str(), "frame %d dsp %lf peak %lf reads %7s", &frame, &dsp, &framePeak,
                        readsText) == 4)
        {
            ++frames;
            EXPECT_GE(dsp, lastDsp) << line;
            lastDsp = dsp;
            peak = framePeak > peak ? framePeak : peak;
            reads = reads || std::string(readsText) == "True";
        }
        std::sscanf(line.c_str(), "oneshot gone after %f", &goneAfter);
    }
    EXPECT_GE(frames, 120);
    EXPECT_GT(lastDsp, 0.0);
    EXPECT_TRUE(reads) << run.output;
    // The reader writes a sine at half scale.
    EXPECT_GT(peak, 0.3) << run.output;
    EXPECT_LT(peak, 0.55) << run.output;
    ASSERT_GE(goneAfter, 0.0F) << run.output;
    EXPECT_GE(goneAfter, blipLength * 2.0F - 0.001F) << run.output;
}
// The wiring of the 3D script API through the real start-up: a script adds a Rigidbody and a
// SphereCollider to its ball, which falls onto a static box; a Physics.Raycast below it each fixed
// step names the box and measures the gap to its top, and the landing sends OnCollisionEnter.
TEST_F(PlayerProbeRun, BallGivenABodyFallsOntoTheGroundAndTheRayBelowFindsIt)
{
    MakeBundle("Physics3DDropScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "80"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    EXPECT_EQ(ProbeValue(lines, "added"), "True True") << run.output;

    std::vector<DropStep> steps;
    for (const std::string& line : lines)
    {
        DropStep step{0, 0.0F, "", -1.0F, 0.0F, 0.0F};
        char collider[32] = {};
        if (std::sscanf(line.c_str(), "step %d y %f hit %31s %f", &step.step, &step.y, collider,
                        &step.distance) == 4)
        {
            step.collider = collider;
            steps.push_back(step);
        }
    }
    ASSERT_GE(steps.size(), 70u) << run.output;
    // The ground's top is at 0.5: the ray from the ball's centre always finds it that far below.
    for (const DropStep& step : steps)
    {
        EXPECT_EQ(step.collider, "Ground") << step.step;
        EXPECT_NEAR(step.distance, step.y - 0.5F, 0.002F) << step.step;
    }
    // It falls from 3 and comes to rest on its radius, the ray then 0.5 long.
    EXPECT_FLOAT_EQ(steps.front().y, 3.0F);
    EXPECT_LT(steps[20].y, 2.5F);
    EXPECT_NEAR(steps.back().y, 1.0F, 0.01F);
    EXPECT_NEAR(steps.back().distance, 0.5F, 0.01F);

    // One landing on the ground, the ball's record without the ground's (absent) body, at the
    // speed of a fall of 2 units (sqrt(2 g h) = 6.26), not what the solver left of it.
    const std::string enter = ProbeValue(lines, "enter");
    char other[32] = {};
    int contacts = 0;
    float velocityY = 0.0F;
    char noBody[8] = {};
    ASSERT_EQ(4, std::sscanf(enter.c_str(), "%31s %d %f %7s", other, &contacts, &velocityY, noBody)) << enter;
    EXPECT_STREQ(other, "Ground");
    EXPECT_GE(contacts, 1);
    EXPECT_STREQ(noBody, "True");
    EXPECT_NEAR(std::fabs(velocityY), 6.26F, 0.4F) << enter;
    EXPECT_EQ(1u, CountOf(run.output, "probe: enter ")) << run.output;
}

// Character controllers walked by SimpleMove from a script through the real start-up: a staircase
// of 0.25 steps is climbed, a 0.8 step (the offset 0.3 plus the capsule's round end) is not, nor
// are ramps steeper than the 45 degree limit, at whose foot the walkers stand.
TEST_F(PlayerProbeRun, SimpleMoveClimbsStairsAndStopsAtHighStepsAndSteepRamps)
{
    MakeBundle("Physics3DWalkScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "110"});
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");
    struct Walk
    {
        float x, y;
        std::string grounded;
    };
    std::map<std::string, Walk> walks;
    for (const std::string& line : lines)
    {
        char name[32] = {}, grounded[8] = {};
        float x = 0.0F, y = 0.0F, offset = 0.0F, limit = 0.0F;
        if (std::sscanf(line.c_str(), "walk %31s %f %f %7s %f %f", name, &x, &y, grounded, &offset, &limit) ==
            6)
        {
            walks[name] = Walk{x, y, grounded};
            EXPECT_FLOAT_EQ(offset, 0.3F);
            EXPECT_FLOAT_EQ(limit, 45.0F);
        }
    }
    ASSERT_EQ(walks.size(), 5u) << run.output;
    EXPECT_GT(walks["stairs"].x, 5.0F);
    EXPECT_NEAR(walks["stairs"].y, 1.25F + 1.08F, 0.03F) << run.output;
    EXPECT_GT(walks["slope30"].y, 3.0F) << run.output;
    for (const char* blocked : {"step0.8", "slope46", "slope50"})
    {
        EXPECT_LT(walks[blocked].x, 1.6F) << blocked << "\n" << run.output;
        EXPECT_NEAR(walks[blocked].y, 1.08F, 0.05F) << blocked << "\n" << run.output;
    }
    for (const auto& walk : walks)
        EXPECT_EQ(walk.second.grounded, "True") << walk.first;
}

// The 3D physics script API on objects a script builds in code: each row one section of the probe
// and what the API answered; the engine's refusals appear in the log.
TEST_F(PlayerProbeRun, ThreeDimensionalPhysicsFromScriptsClampsQueriesAndRefusals)
{
    MakeBundle("Physics3DScene");
    const ChildRun run = RunPlayer({"-batchmode", "--frames", "45"});
    ASSERT_EQ(0, run.status) << run.output;
    const std::vector<std::string> lines = LinesWith(run.output, "probe: ");

    const struct
    {
        const char* section;
        const char* expected;
    } kRows[] = {
        // Sleep velocity squared and rooted, bounce threshold negated and back, solver iterations
        // clamped to 1..100, the penalty force always 0, the misspelt alias both ways; a layer of
        // 32 refused, a pair ignored either way round and restored; the default gravity.
        {"settings", "0.3|2|1|1|100|100|0|3|4|False|True|False|(0.00,-9.81,0.00)"},
        // New values 0.4, 0.4, 0; friction -1 stores 0, bounciness 1.5 stores 1 (alias too);
        // combine 2 reads 2 and 7 reads 0; the second direction kept below the anisotropy length.
        {"material", "0.4,0.4,0|0|1|1|2|0|(0.05,0.00,0.00)|0|M"},
        {"extents", "(2.00,4.00,6.00)|(0.50,0.50,0.50)"},
        // A zero hit: null collider, body and transform, weights (1, 0, 0), texture (0, 0), and
        // the lightmap coordinate raises; weights (0.2, 0.3, 0.5) read back (0.5, 0.2, 0.3).
        {"emptyhit", "null|null|null|(1.00,0.00,0.00)|(0.00,0.00)|"
                     "NullReferenceException:Object reference not set to an instance of an object|"
                     "(0.50,0.20,0.30)"},
        // One copy per collider, named after the shared material, copied from it and assigned;
        // without a material it is "Default (Instance)".
        {"instance", "Ice (Instance)|True|True|0.05|True|Default (Instance)|True"},
        // A ray against one box: its own hit; switched off it misses with the collider cleared;
        // a point inside the box is its own closest point.
        {"colliderray", "True|Sized|4.5|False|null|(50.10,0.20,-0.30)|(50.50,0.00,0.00)"},
        // Face 0 of the sheet at (0.25, 0.5); channel 1 falls back to the first set; a face past
        // the mesh, negative or huge, a box and null give (0, 0).
        {"texcoord",
         "(0.25,0.50)|(0.25,0.50)|(0.00,0.00)|(0.00,0.00)|(0.00,0.00)|(0.00,0.00)|(0.00,0.00)|True"},
        // Constraints 127 keep 126, bits 1 and 128 none; freezing rotation on 2 gives 114 and
        // thawing 2; a zero inertia axis is refused; the speed limit is maxAngularVelocity.
        {"body", "126|0|114|True|2|True|12.5|3|False|none"},
        {"sweep", "False|null|0"},
        {"destroyed", "NullReferenceException:|NullReferenceException:"},
        // Forces, torques and explosions on a kinematic body: no motion, the sleep state kept.
        // (Kinematic bodies never sleep in this kit: the state only stays as it was.)
        {"kinematic", "(0.00,0.00,0.00)|(0.00,0.00,0.00)|True|False|False"},
        // The default mask skips layer 2; (0, 0, 5) acts as (0, 0, 1); a zero direction misses
        // and clears the collider; a ray too short misses; a mask of layer 2 alone finds it.
        {"raycast",
         "True|Target,4.500,(0.00,0.00,-1.00)|True|Target,4.500|False|null|True|False|True|Hidden"},
        {"all", "True|0|1|Target|2|True"},
        // A collider on a body: the hit's transform is the body's; a null collider raises.
        {"hitparts", "True|Deck|Carrier|Carrier|NullReferenceException:"},
        // OverlapSphere's default mask takes layer 2; CheckSphere's does not.
        {"overlap", "1|Hidden|0|True|False|True|True"},
        // A line of no length misses with a null collider; a line ends where it ends.
        {"linecast", "False|null|False|True|Target|4.500"},
        {"sweeps", "True|Target,4.25|True|Target,4.25|1|True|0|False|True"},
        // An unblocked move of (1, 0, 0) in a 0.02 s frame: velocity (50, 0, 0); a trigger is
        // refused; a controller added without a mesh has radius 0.5 and height 2.
        {"move", "0.02|0|(50.00,0.00,0.00)|False|False|0.5|2|45|0.3|True|(0.00,0.00,0.00)"},
        // In the air: no remembered horizontal speed, the vertical speed grows by dt * gravity.
        {"airborne", "0.000|-0.196|-0.392|-0.196"},
        // Landing zeroes the fall; the grounded call's 2 is kept in the air where 7 is given.
        {"landing", "4|2.00|0|2.00|-0.196"},
        {"grounded", "4|True|4|True|Ground|True|True|0.50|0.000"},
        {"push", "True|Ground|Ground"},
        {"walls", "5|2|Wall,Ground"},
        // A handler switching the controller off ends the move after its hit; a switched-off
        // controller moves nothing and sends nothing.
        {"disabled", "5|1|0|1"},
        // Destroying it at once from a handler is refused until the move is over.
        {"destroying", "4|True|True"},
        {"destroyed", "NullReferenceException:|NullReferenceException:"},
        // The two records of one contact: opposite velocities and normals, swapped colliders;
        // the static side sees the ball's body and transform, the ball the floor's transform; the
        // speed is the approach before the solver stopped it.
        {"collision", "True|(0.00,0.00,0.00)|(0.00,0.00,0.00)|Floor|Faller|Faller|Floor|Faller|null|Faller|"
                      "Floor|Floor|Faller|True|(0.00,0.00,0.00)|True|True"},
        // A hinge keeps what scripts gave: motor 180 degrees per second, an infinite break force,
        // limits 400 and -400 (logged when applied, kept as written) and the spare values.
        {"hinge", "180|10|True|True|Infinity|400|-400|0.25|0.75,0.5|45|True"},
        // No kit joint on an inactive object: angle and speed 0.
        {"inactivehinge", "0|0"},
        // bouncyness is bounciness; freeSpin's low byte; a new record is all zero.
        {"values", "0.5|0.25|False|True|False|0000"},
        {"springjoint", "5|2|7|Anchor"},
        {"characterjoint", "30|-30"},
        // A low limit above the high one reads back as written; a copy of a drive changes the
        // joint only once written back.
        {"configurable", "50|10|1|2|0|3|1|30"},
        // A new ConstantForce is all zero and its vectors read back as set (adding one adds the
        // Rigidbody it needs); the scene's one without a body logs once per fixed step.
        {"forces",
         "(0.00,0.00,0.00)|(1.00,2.00,3.00)|(4.00,5.00,6.00)|(7.00,8.00,9.00)|(0.50,0.25,0.13)|False|True"},
        // With a shape steering 30 reads 30 and mass 0 stores 0.00001; a wheel without a body
        // has no shape: it keeps its steering and torque for one, is not grounded and turns at 0.
        {"wheel", "30|1E-05|30|5|False|0|0.5|0.3"},
        // A curve copy changes the wheel only once written back; a hit's fields stand alone.
        {"wheelvalues", "0|1|2|0.3|0"},
        // In the air the caller's record is left as it was; on the road the hit names it.
        {"wheelhit", "False|7|null|False|0|True|Road|True|True|(0.00,1.00,0.00)"},
        // Bending 1.5 and -1 clamp to 1 and 0; thickness 0, stretching -1 and density 0 each log
        // and store 0, as the component's own setters do; damping and friction clamp to 1,
        // pressure to 0; an idle cloth has no vertices or normals.
        {"cloth", "1|0|0|0|0|1|1|0|0|0|False|null"},
        // Added from a script a cloth starts enabled; coefficients of the wrong count are refused.
        {"skinned", "0|0|True|True|True|0.25|True"},
        // SetEnabledFading(false) still enabled 20 frames on, disabled after 0.5 s; with a
        // negative time at once.
        {"fading", "True/False,True/False,False/False"},
        {"blankcollision", "(0.00,0.00,0.00)|null|NullReferenceException:Object reference not set to an "
                           "instance of an object|NullReferenceException:Object reference not set to an "
                           "instance of an object"},
    };
    for (const auto& row : kRows)
        EXPECT_EQ(ProbeValue(lines, row.section), row.expected) << row.section << "\n" << run.output;

    const struct
    {
        const char* message;
        size_t count;
    } kLogged[] = {
        {"layer numbers must be between 0 and 31", 2},
        {"Physics material M cannot have dynamicFriction = -1.000000", 1},
        {"Physics material M cannot have bounciness = 1.500000", 1},
        {"Inertia tensor must be larger then zero in all coordinates.", 1},
        {"A Character Controller cannot be a trigger.", 1},
        {"Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision", 1},
        {"Destroying components immediately is not permitted", 1},
        // The body-less wheel's two attempts at its shape.
        {"WheelCollider requires an attached Rigidbody to function.", 2},
        // Cloth range rules: thickness, stretching and density; bending and pressure; bending,
        // damping and friction.
        {"value must be greater than 0", 3},
        {"value must be greater than or equal to 0", 2},
        {"value must be smaller than or equal to 1", 3},
        {"Number of coefficients must match number of vertices!", 1},
        // Two applications of the hinge's limits, each end out of bounds.
        {"Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.", 4},
    };
    for (const auto& logged : kLogged)
        EXPECT_EQ(CountOf(run.output, logged.message), logged.count) << logged.message << "\n" << run.output;
    int pushedSteps = 0;
    // The scene's force without a body; the script-added one (enabled) pushes its body up only.
    char withoutBody[32] = {};
    ASSERT_EQ(2,
              std::sscanf(ProbeValue(lines, "constantforce").c_str(), "%d|%31s", &pushedSteps, withoutBody))
        << run.output;
    EXPECT_STREQ(withoutBody, "True|True|(0.00,0.00,0.00)");
    EXPECT_GE(pushedSteps, 3);
    EXPECT_EQ(CountOf(run.output, "ConstantForce requires a Rigidbody component, but non is present."),
              size_t(pushedSteps))
        << run.output;
}

} // namespace
#endif
