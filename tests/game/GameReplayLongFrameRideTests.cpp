// The replays at fixed steps past 1/8 s, their input laid out by time: what the world does at such
// frames against the recorded 1/60 s ride, and what the touch does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/game/GameReplay.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
namespace game_replay
{
namespace
{
// A replay at --fixed-dt `dt` (a step, or "LOW-HIGH" for steps drawn from that range) from a fresh
// sandbox, each recorded frame's event at FRAME / 60 s plus the slack of the longest step, for the
// recorded play's game time and a second more.
// `source` is the recorded input in place of the replay's own; `tag` names the play's sandbox;
// `frameLines` are added as they are (focus lines are frame lines only).
ChildRun PlayByTimeAtLongFrames(const std::string& player, const std::string& folder, const std::string& name,
                                const char* dt, bool (*freshHome)(const std::string&, const std::string&),
                                const std::string& source = std::string(), const std::string& tag = "long",
                                const std::string& frameLines = std::string())
{
    const char* dash = std::strchr(dt, '-');
    FrameTiming timing;
    timing.fixedDt = dt;
    timing.seconds = FrameTiming::GameStep(dash != nullptr ? dash + 1 : dt);
    const double slack = timing.Slack();
    if (dash != nullptr)
        timing.seconds = (FrameTiming::GameStep(dt) + timing.seconds) / 2;
    const std::string home = folder + "/" + name + "-" + tag + "-" + dt;
    EXPECT_TRUE(freshHome(name, home));
    const std::string input = home + "-input.txt";
    const std::string text =
        game_test::RelaidInput(source.empty() ? std::string(kReplays) + "/" + name + ".txt" : source,
                               [slack](int recorded) { return game_test::AtRecordedTime(recorded, slack); });
    std::ofstream(input) << text << frameLines;
    EXPECT_FALSE(text.empty()) << input;
    const double seconds = std::atoi(FramesOf(name).c_str()) / 60.0 + 1.0;
    return test_support::RunChild(
        FixedStepArgs(player, double(int(seconds / timing.seconds)), input, home, dt));
}

// The replay `name` played by time at `dt` ends where its recorded play did, at its distance and score,
// with no fault.
void ExpectTheRecordedEnd(const std::string& player, const std::string& folder, const std::string& name,
                          const char* dt, bool (*freshHome)(const std::string&, const std::string&))
{
    int distance = 0, score = 0, pickups = 0, time = 0;
    ASSERT_TRUE(RunResults(Recorded(name).output, distance, score, pickups, time)) << name;
    const ChildRun run = PlayByTimeAtLongFrames(player, folder, name, dt, freshHome);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    int played = 0, playedScore = 0;
    ASSERT_TRUE(RunResults(run.output, played, playedScore, pickups, time)) << run.output;
    EXPECT_EQ(distance, played) << run.output;
    EXPECT_EQ(score, playedScore) << run.output;
}
} // namespace

// From 1/15 to 1/5 s a frame the long run's jump from the boost strip (recorded frames 500 to 506) clears
// the first pit and the run ends as at 1/60 s, at the crate at 182 m with the same score. A frame's
// touches are heard before its physics steps, each by the ride step that holds its time, and the run's
// launch comes at the ride step that holds the intro's end: routed after the physics steps, each tap
// came up to a frame late, the jump's press came three ride steps after the boost strip's landing,
// whose jump is a hop (as at 1/60 s with the press at frame 497), and the rider fell into the pit at 76
// and 68 m at 1/10 and 1/8 s. At 1/5 s that jump's press and release (0.1 s apart) fall in one frame:
// the press read the release's time and came 0.1 s late, and the run took up one more pickup (1 662
// points).
TEST_F(GameReplay, TheLongRunEndsAsRecordedAtLongFrames)
{
    for (const char* dt : {"0.0666667", "0.1", "0.125", "0.1428572", "0.1666667", "0.2"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        ExpectTheRecordedEnd(m_Player, m_Folder, "long-run", dt, &FreshHome);
    }
}

// At frames of jittered lengths, each frame's step drawn from a range (`--fixed-dt LOW-HIGH`), the
// tutorial and the long run end as recorded at 1/60 s: at steps from 1/240 to 1/8 s, 1/120 to 1/10,
// 1/60 to 1/6 and 1/240 to 1/5. A touch seen in a frame is taken as at most that frame and the one
// before old: taken as two of this frame's lengths, a long frame's tap seen after a short frame read
// as later than it was, and at 1/60 to 1/6 the launch came a ride step late, and the long run's rider
// fell into the first pit at 77 m. Free-running with jittered sleeps, one tutorial ride in three
// ended at 17 m and 437 points against 15 m and 395.
TEST_F(GameReplay, TheRidesEndAsRecordedAtJitteredFrameTimes)
{
    for (const char* name : {"tutorial", "long-run"})
        for (const char* dt : {"0.0041667-0.125", "0.0083334-0.1", "0.0166667-0.1666667", "0.0041667-0.2"})
        {
            SCOPED_TRACE(std::string(name) + " at --fixed-dt " + dt);
            ExpectTheRecordedEnd(m_Player, m_Folder, name, dt, &FreshHome);
        }
}

// A second finger that begins and ends while the first is down is no press or release, at long frames
// as at 1/60 s: the long run with its hold from frame 432 kept down through the boost strip's landing
// (frame 495) to frame 600, a second finger tapped on the strip at frames 516 to 519, rides as it does
// without it. Heard before the physics steps, the second finger's begin was a press where the update
// phase, as the mouse saw it, held: the rider jumped from the strip at the second finger, a frame
// early, at 1/10 and 1/5 s, and the run ended in a crash further on.
TEST_F(GameReplay, ASecondFingerWhileTheFirstIsDownIsNoPressAtLongFrames)
{
    const std::string held = "105 tap 187 483\n200 tap 187 200\n206 tap 187 200\n322 down 0 187 200\n"
                             "412 up 0 187 200\n432 down 0 187 200\n";
    const std::string rest = "600 up 0 187 200\n1030 tap 187 583\n";
    const std::string alone = m_Folder + "/one-finger.txt", both = m_Folder + "/two-fingers.txt";
    std::ofstream(alone) << held << rest;
    std::ofstream(both) << held << "516 down 1 300 300\n519 up 1 300 300\n" << rest;
    auto sounds = [](const std::string& output)
    {
        std::vector<std::string> lines;
        for (const std::string& line : GameLog(output))
            if (line.rfind("Sound ", 0) == 0)
                lines.push_back(line);
        return lines;
    };
    for (const char* dt : {"0.1", "0.2"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        const ChildRun one =
            PlayByTimeAtLongFrames(m_Player, m_Folder, "long-run", dt, &FreshHome, alone, "one");
        const ChildRun two =
            PlayByTimeAtLongFrames(m_Player, m_Folder, "long-run", dt, &FreshHome, both, "two");
        ASSERT_EQ(0, one.status) << one.output;
        ASSERT_EQ(0, two.status) << two.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(two.output)) << two.output;
        ASSERT_NE(std::string::npos, one.output.find("Sound boost_a ")) << one.output;
        EXPECT_EQ(sounds(one.output), sounds(two.output)) << two.output;
    }
}

// A touch that begins on the run's pause button and ends beside it is the button's, and one that begins
// beside it and ends on it the rider's, at 0.3 s a frame as at 1/60 s, when the touch's begin and end
// (frames 313 and 316, the rider on the ground) fall in one frame: the first rides as no touch does,
// the second jumps and does not pause. The begin showed the end's place: the first jumped, and the
// second pressed the pause button and paused the run.
TEST_F(GameReplay, ATouchFromOrToThePauseButtonInOneLongFrameIsTheButtonsWhereItBegan)
{
    const std::string taps = "105 tap 187 483\n200 tap 187 200\n206 tap 187 200\n";
    const struct
    {
        const char* tag;
        const char* touch;
    } plays[] = {{"none", ""},
                 {"from", "313 down 0 32 33\n316 up 0 187 300\n"},
                 {"to", "313 down 0 187 300\n316 up 0 32 33\n"}};
    std::map<std::string, std::vector<std::string>> sounds;
    for (const auto& play : plays)
    {
        SCOPED_TRACE(play.tag);
        const std::string input = m_Folder + "/" + play.tag + ".txt";
        std::ofstream(input) << taps << play.touch;
        const ChildRun run =
            PlayByTimeAtLongFrames(m_Player, m_Folder, "long-run", "0.3", &FreshHome, input, play.tag);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("GameState Paused")) << run.output;
        for (const std::string& line : GameLog(run.output))
            if (line.rfind("Sound ", 0) == 0)
                sounds[play.tag].push_back(line);
    }
    EXPECT_EQ(sounds["none"], sounds["from"]);
    // The jump at the touch: a jump and a landing before the untouched ride's first jump from the ground.
    auto firstJump = [](const std::vector<std::string>& lines)
    {
        return std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Sound ride_jump ", 0) == 0; }) -
               lines.begin();
    };
    EXPECT_LT(firstJump(sounds["to"]), firstJump(sounds["none"])) << ::testing::PrintToString(sounds["to"]);
}

// The focus lost just after the frame that sees the long run's double tap (two taps 0.1 s apart, in one
// frame at 1/5 and 0.3 s) and gained again, the run resumed from its paused screen: the double jump
// comes. The last frame the loss plays showed the taps' begins again, the ride pressed each twice and
// the double jump never came.
TEST_F(GameReplay, TheDoubleJumpComesWhenTheFocusIsLostRightAfterItsTaps)
{
    const std::string input = m_Folder + "/double-tap.txt";
    std::ofstream(input) << "105 tap 187 483\n200 tap 187 200\n206 tap 187 200\n4.400000s tap 187 393\n";
    for (const auto& play : {std::make_pair("0.2", 18), std::make_pair("0.3", 13)})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + play.first);
        const std::string focus = std::to_string(play.second) + " focus lost\n" +
                                  std::to_string(play.second + 8) + " focus gained\n";
        const ChildRun run = PlayByTimeAtLongFrames(m_Player, m_Folder, "long-run", play.first, &FreshHome,
                                                    input, "focus", focus);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
        ASSERT_NE(std::string::npos, run.output.find("applicationWillResignActive")) << run.output;
        ASSERT_NE(std::string::npos, run.output.find("Sound countdown_go ")) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("Sound double_jump ")) << run.output;
    }
}

// At 1/7, 1/6 and 1/5 s a frame the tutorial's run ends at the crate at x 454.7, at the recorded 15 m.
// The ground and its items are built once the view, placed at the last frame's end, passes the built
// end, and the items were placed a frame after the build: two frames behind the ride. The crate came
// 0.7 m past the rider's reach at 1/7 (17 m). A frame longer than 1/60 s places its items in the
// frame of the build.
TEST_F(GameReplay, TheTutorialsCrateIsLaidBeforeTheRiderReachesItAtLongFrames)
{
    for (const char* dt : {"0.1428572", "0.1666667", "0.2"})
    {
        SCOPED_TRACE(std::string("--fixed-dt ") + dt);
        ExpectTheRecordedEnd(m_Player, m_Folder, "tutorial", dt, &FreshHome);
    }
}

// At 1/3 s a frame the tutorial's double jump comes. Its second tap, 0.1 s after the first, falls in a
// frame whose ride steps after it hold the touch until the next frame shows the tap's end, and their
// hold (0.23 s) was taken as the touch's: past the double jump's 0.2 s, the release was no double jump,
// and the tutorial's rider made one jump of the two.
TEST_F(GameReplay, TheTutorialsDoubleJumpComesAtTheLongestFrames)
{
    const ChildRun run = PlayByTimeAtLongFrames(m_Player, m_Folder, "tutorial", "0.3333334", &FreshHome);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>(), FaultLines(run.output)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\nSound double_jump ")) << run.output;
}
} // namespace game_replay
#endif
