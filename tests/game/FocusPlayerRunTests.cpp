// The shipped game losing the focus and getting it back (the input script's "focus lost" and "focus
// gained", through the application's resign and become-active as the window's focus takes them) in
// every state: a run comes back paused with its paused screen and counts in again from its resume
// button, with the HUD whole; the menu, the paused screen, the run over screen, the mission review,
// the results, the shop and its question and note come back as they were and go on from their buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/DrawTrace.h"
#include "tests/game/GameFlow.h"
#include "tests/game/GameReplay.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/game/LogScreen.h"
#include "tests/game/ReplayInput.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
const char kResigned[] = "-> applicationWillResignActive()";
const char kBack[] = "-> applicationDidBecomeActive()";
const int kNoFrame = 1 << 30;

// An input script of the game's folder without the lines of the frames `dropFrom`..`dropTo` (to the end by
// default), with `extra` lines after it.
std::string Script(const std::string& file, const std::string& extra, int dropFrom = kNoFrame,
                   int dropTo = kNoFrame)
{
    std::ifstream in(std::string(VELTO_GAME_PROTO_DIR "/") + file);
    std::string kept;
    for (std::string line; std::getline(in, line);)
    {
        const int frame = std::atoi(line.c_str());
        if (frame >= dropFrom && frame <= dropTo)
            continue;
        kept += line + "\n";
    }
    return kept + extra;
}

// The states entered and the countdown's and shop's sounds after the last return of the focus; empty
// when the focus never came back after it went.
std::vector<std::string> FlowAfterReturn(const std::string& output, std::string* stateWhenAway)
{
    const std::vector<std::string> lines = test_support::Lines(output);
    size_t resigned = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == kResigned)
            resigned = i;
    std::vector<std::string> flow;
    if (resigned == lines.size())
        return flow;
    for (size_t i = 0; i < resigned; ++i)
        if (lines[i].rfind("GameState ", 0) == 0)
            *stateWhenAway = lines[i];
    const auto back = std::find(lines.begin() + long(resigned), lines.end(), kBack);
    if (back == lines.end())
        return flow;
    std::string after;
    for (auto line = back + 1; line != lines.end(); ++line)
        after += *line + "\n";
    for (const std::string& step : game_test::StatesAndSounds(after))
        if (step.rfind("GameState ", 0) == 0 || step == "Sound countdown_tick" ||
            step == "Sound countdown_go" || step == "Sound Buy")
            flow.push_back(step);
    return flow;
}

// The root mean square of the first channel of a 16-bit WAV file over [from, to) seconds; -1 when the
// file is not one or is shorter.
double Loudness(const std::string& file, double from, double to)
{
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    for (size_t at = 12; file.size() >= 12 && file.compare(0, 4, "RIFF") == 0 && at + 8 <= file.size();)
    {
        uint32_t size = 0;
        memcpy(&size, &file[at + 4], 4);
        if (file.compare(at, 4, "fmt ") == 0 && at + 24 <= file.size())
        {
            memcpy(&channels, &file[at + 10], 2);
            memcpy(&rate, &file[at + 12], 4);
            memcpy(&bits, &file[at + 22], 2);
        }
        if (file.compare(at, 4, "data") == 0)
        {
            const size_t begin = size_t(from * rate), end = size_t(to * rate);
            if (bits != 16 || channels == 0 || end <= begin || at + 8 + end * 2u * channels > file.size())
                return -1;
            double sum = 0;
            for (size_t i = begin; i < end; ++i)
            {
                int16_t sample = 0;
                memcpy(&sample, &file[at + 8 + i * 2u * channels], 2);
                sum += double(sample) * sample;
            }
            return std::sqrt(sum / double(end - begin));
        }
        at += 8 + size + (size & 1);
    }
    return -1;
}

class FocusPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override { MakeSandbox("focus"); }

    ChildRun Play(const std::string& tag, const std::string& script, int frames, const std::string& fields,
                  std::vector<std::string> more = {}, const std::string& dt = "0.0166667")
    {
        const std::string input = m_Folder + "/" + tag + ".txt";
        std::ofstream(input) << script;
        std::string error;
        std::vector<std::string> args = game_test::TutorialDoneArgs(m_Folder + "/home-" + tag, error, fields);
        EXPECT_FALSE(args.empty()) << error;
        args.insert(args.begin(), {VELTO_GAME_APP_DIR "/Player", "--frames", std::to_string(frames),
                                   "--fixed-dt", dt, "--input", input});
        args.insert(args.end(), more.begin(), more.end());
        return test_support::RunChild(game_test::WithLogScreen(args));
    }
};

const std::vector<std::string> kCountedIn = {"GameState Paused",     "GameState Playing",
                                             "Sound countdown_tick", "Sound countdown_tick",
                                             "Sound countdown_tick", "Sound countdown_go"};

// Each state through a focus lost and gained: what the game was in when it went, and what follows its
// return (the buttons tapped after it included). A run, in the air or counting in comes back paused;
// its resume button (187, 393) counts in again. The frames of the script after a loss are the
// display's, which go on while the Player is away.
TEST_F(FocusPlayerRun, EveryStateComesBackWithAWayOn)
{
    struct Case
    {
        const char* name;
        std::string script;
        int frames;
        const char* fields;
        const char* stateWhenAway;
        std::vector<std::string> after; // a prefix of the flow after the return
        const char* dt = "0.0166667";
    };
    const std::string shopFields = "Currency: 40\n";
    const std::string reviewFields =
        "Stat49: 1\nProgress: 3\nProgressSlot1: -2\nProgressSlot2: -2\nProgressSlot3: -1\n";
    const Case cases[] = {
        {"menu",
         "100 focus lost\n110 focus gained\n120 tap 187 483\n",
         200,
         "",
         "GameState Menu",
         {"GameState Playing"}},
        // On the ground after the double jump's landing near frame 308.
        {"riding", Script("input/run-screen.txt", "340 focus lost\n360 focus gained\n380 tap 187 393\n", 300),
         560, "", "GameState Playing", kCountedIn},
        // In the air between the double jump (208) and its landing.
        {"in the air",
         Script("input/run-screen.txt", "215 focus lost\n260 focus gained\n280 tap 187 393\n", 300), 460, "",
         "GameState Playing", kCountedIn},
        // A press held from before the focus went, let go after it came back.
        {"held press",
         Script("input/run-screen.txt",
                "322 down 0 187 200\n340 focus lost\n360 focus gained\n370 up 0 187 200\n390 tap 187 393\n",
                300),
         600, "", "GameState Playing", kCountedIn},
        // The focus lost and gained back three times in quick turn.
        {"thrice",
         Script("input/run-screen.txt",
                "340 focus lost\n341 focus gained\n342 focus lost\n350 focus gained\n351 focus lost\n"
                "352 focus gained\n380 tap 187 393\n",
                300),
         600,
         "",
         "GameState Paused",
         {"GameState Playing", "Sound countdown_tick", "Sound countdown_tick", "Sound countdown_tick",
          "Sound countdown_go"}},
        // Just after the play button, as the run starts.
        {"run start", "105 tap 187 483\n106 focus lost\n130 focus gained\n150 tap 187 393\n", 400, "",
         "GameState Playing", kCountedIn},
        // At ten frames a second, during the resume's countdown (run-screen-slow.txt).
        {"the countdown at 0.1 s",
         "20 tap 187 483\n50 tap 32 33\n60 tap 187 393\n65 focus lost\n70 focus gained\n80 tap 187 393\n",
         140, "", "GameState Playing", kCountedIn, "0.1"},
        // Paused at 330, resumed at 380: the countdown runs until near frame 500.
        {"the countdown",
         Script("input/run-screen.txt", "420 focus lost\n440 focus gained\n470 tap 187 393\n", 500), 640, "",
         "GameState Playing", kCountedIn},
        // The focus lost a frame after the resume button, as its countdown shows its 3: the next one
        // counts 3, 2, 1 again, each with its tick.
        {"the countdown's 3",
         Script("input/run-screen.txt", "381 focus lost\n390 focus gained\n410 tap 187 393\n", 381), 560, "",
         "GameState Playing", kCountedIn},
        {"paused",
         Script("input/run-screen.txt", "350 focus lost\n370 focus gained\n390 tap 187 393\n", 380),
         560,
         "",
         "GameState Paused",
         {"GameState Playing", "Sound countdown_tick", "Sound countdown_tick", "Sound countdown_tick",
          "Sound countdown_go"}},
        // The pit ends the run near frame 574; the run over screen's button goes on.
        {"run over",
         Script("replays/first-run.txt", "580 focus lost\n600 focus gained\n620 tap 187 583\n", 585, 585),
         660,
         "",
         "GameState RunOver",
         {"GameState Results"}},
        {"mission review",
         Script("input/mission-review.txt", "700 focus lost\n720 focus gained\n800 tap 187 583\n", 800, 800),
         900,
         reviewFields.c_str(),
         "GameState MissionReview",
         {"GameState Results"}},
        // The results' menu button reloads the level (its consent question answered).
        {"results",
         Script("replays/first-run.txt",
                "620 focus lost\n640 focus gained\n660 tap 187 623\n690 tap 187 333\n"),
         760,
         "",
         "GameState Results",
         {"GameState Menu"}},
        // The results' Game Center question, up from the menu button's tap.
        {"consent question",
         Script("replays/first-run.txt",
                "660 tap 187 623\n670 focus lost\n680 focus gained\n690 tap 187 333\n"),
         760,
         "",
         "GameState Results",
         {"GameState Menu"}},
        // The shop's page, its question and its note (shop-answers.txt: the question up from 145 to 165 and
        // from 205 to 225, the note from 225 to 245): the magnet is bought after each.
        {"shop",
         Script("input/shop-answers.txt", "115 focus lost\n120 focus gained\n"),
         280,
         shopFields.c_str(),
         "GameState Menu",
         {"Sound Buy"}},
        {"question",
         Script("input/shop-answers.txt", "170 focus lost\n175 focus gained\n185 tap 187 333\n", 185, 185),
         280,
         shopFields.c_str(),
         "GameState Menu",
         {"Sound Buy"}},
        {"note",
         Script("input/shop-answers.txt", "230 focus lost\n235 focus gained\n245 tap 187 333\n", 245, 245),
         280,
         shopFields.c_str(),
         "GameState Menu",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ChildRun run = Play(std::to_string(&c - cases), c.script, c.frames, c.fields, {}, c.dt);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        std::string away;
        const std::vector<std::string> flow = FlowAfterReturn(run.output, &away);
        EXPECT_EQ(c.stateWhenAway, away) << run.output;
        if (flow.size() < c.after.size())
        {
            ADD_FAILURE() << "after the return: " << ::testing::PrintToString(flow) << "\n" << run.output;
            continue;
        }
        EXPECT_EQ(c.after, std::vector<std::string>(flow.begin(), flow.begin() + long(c.after.size())))
            << run.output;
    }
}

// The application sent into the background and brought back ("focus background", then "focus
// gained"), with or without a memory warning while it is there, and a memory warning while it is
// active: riding, paused, in the menu and on the results, the game goes on as after a focus lost and
// gained (the same states and sounds to the end, the buttons tapped after the return included), or as
// if no warning had come.
TEST_F(FocusPlayerRun, TheBackgroundAndAMemoryWarningLeaveEveryStateAsAFocusLossDoes)
{
    struct Case
    {
        const char* name;
        std::string script;
        int away, back;
        std::string after;
        int frames;
    };
    const Case cases[] = {
        {"menu", "", 100, 110, "120 tap 187 483\n", 200},
        {"riding", Script("input/run-screen.txt", "", 300), 340, 360, "380 tap 187 393\n", 560},
        {"paused", Script("input/run-screen.txt", "", 380), 350, 370, "390 tap 187 393\n", 560},
        {"results", Script("replays/first-run.txt", ""), 620, 640, "660 tap 187 623\n690 tap 187 333\n", 760},
    };
    const char kBackground[] = "-> applicationDidEnterBackground()";
    const char kForeground[] = "-> applicationWillEnterForeground()";
    const char kWarning[] = "WARNING -> applicationDidReceiveMemoryWarning()";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string away = std::to_string(c.away), back = std::to_string(c.back);
        const std::string tag = "bg" + std::to_string(&c - cases);
        const struct
        {
            const char* name;
            std::string lines;
        } plays[] = {
            {"focus lost", away + " focus lost\n" + back + " focus gained\n"},
            {"background", away + " focus background\n" + back + " focus gained\n"},
            {"background and warning", away + " focus background\n" + std::to_string(c.away + 5) +
                                           " memory warning\n" + back + " focus gained\n"},
            {"nothing", ""},
            {"warning", away + " memory warning\n"},
        };
        std::vector<std::vector<std::string>> flows;
        for (const auto& play : plays)
        {
            SCOPED_TRACE(play.name);
            const ChildRun run = Play(tag + "-" + std::to_string(&play - plays),
                                      c.script + play.lines + c.after, c.frames, "");
            ASSERT_EQ(0, run.status) << run.output;
            EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
            const std::vector<std::string> lines = test_support::Lines(run.output);
            const auto at = [&](const char* line) { return std::find(lines.begin(), lines.end(), line); };
            const bool inBackground = play.lines.find("background") != std::string::npos;
            EXPECT_EQ(inBackground, at(kBackground) != lines.end()) << run.output;
            if (inBackground)
            {
                // Resigned, in the background, in the foreground, active again: each after the one before.
                auto step = lines.begin();
                for (const char* line : {kResigned, kBackground, kForeground, kBack})
                {
                    step = std::find(step, lines.end(), line);
                    EXPECT_NE(lines.end(), step) << "no " << line << " after the lines before it\n"
                                                 << run.output;
                }
            }
            EXPECT_EQ(play.lines.find("memory") != std::string::npos, at(kWarning) != lines.end())
                << run.output;
            flows.push_back(game_test::StatesAndSounds(run.output));
        }
        ASSERT_EQ(5u, flows.size());
        EXPECT_EQ(flows[0], flows[1]) << "the background as the focus lost";
        EXPECT_EQ(flows[0], flows[2]) << "a warning in the background";
        EXPECT_EQ(flows[3], flows[4]) << "a warning while active";
    }
}

// A finger held down through a resign and let go unmoved after the return taps nothing, as a phone's
// system cancels the touches at a resign: held in the ride where the paused screen's resume button
// (187, 393) comes up, or from before the crash onto the run over screen's button (187, 583), through a
// focus lost, a background, or a background with a memory warning, at 1/60, 1/30 and 0.25 s a frame.
// The paused ride stays paused and the run over screen stays up; a tap of the button after the lift
// goes on. The kit let go of the held press at the resign and met the touch still down after the
// return as a new press of what was under it, which its release tapped.
TEST_F(FocusPlayerRun, APressHeldThroughAResignTapsNothingWhenLetGo)
{
    struct Screen
    {
        const char* name;
        std::string recorded; // the play, in 1/60 s frames
        int away, up, tap, end;
        const char* x;
        const char* y;
        const char* stateWhenAway;
        std::vector<std::string> tapped; // the flow after the return with the tap
        std::vector<std::string> untapped;
    };
    const Screen screens[] = {
        // The press is a jump in the ride; the return pauses the run.
        {"the paused ride",
         "105 tap 187 483\n240 down 0 187 393\n",
         250,
         280,
         340,
         600,
         "187",
         "393",
         "GameState Playing",
         kCountedIn,
         {"GameState Paused"}},
        // The pit ends first-run near frame 574; its own tap of the button is left out.
        {"the run over screen",
         Script("replays/first-run.txt", "560 down 0 187 583\n", 585, 585),
         600,
         620,
         660,
         720,
         "187",
         "583",
         "GameState RunOver",
         {"GameState Results"},
         {}},
    };
    const int kAway = 20; // display frames away
    for (const Screen& screen : screens)
        for (const char* dt : {"0.0166667", "0.0333334", "0.25"})
            for (const char* away : {"focus lost", "focus background", "focus background, memory warning"})
                for (const bool tapped : {false, true})
                {
                    SCOPED_TRACE(std::string(screen.name) + " at " + dt + " s a frame, " + away +
                                 (tapped ? ", then tapped" : ""));
                    game_replay::FrameTiming timing;
                    timing.fixedDt = dt;
                    timing.seconds = game_replay::FrameTiming::GameStep(dt);
                    // As the replays at any rate lay their touches, by the time of their recorded frame, and
                    // a quarter of a second later (15 ride steps, so the ride is the same), which the
                    // menu's coming at 0.25 s a frame needs before the play tap.
                    const double slack = timing.Slack() - game_replay::kRecordedSlack + 0.25 + 0.5 / 60.0;
                    const auto frameAt = [&](int recorded)
                    { return int(std::ceil((recorded / 60.0 + slack) / timing.seconds)); };
                    const std::string tag = "held" + std::to_string(&screen - screens) + "-" + dt + "-" +
                                            std::to_string(std::strlen(away)) + (tapped ? "t" : "");
                    const std::string recorded = m_Folder + "/" + tag + "-recorded.txt";
                    std::ofstream(recorded)
                        << screen.recorded << screen.up << " up 0 " << screen.x << " " << screen.y << "\n"
                        << (tapped ? std::to_string(screen.tap) + " tap " + screen.x + " " + screen.y + "\n"
                                   : "");
                    const int lost = frameAt(screen.away);
                    std::string focus = std::to_string(lost) + " " +
                                        (std::strchr(away, ',') != nullptr ? "focus background" : away) +
                                        "\n";
                    if (std::strstr(away, "memory") != nullptr)
                        focus += std::to_string(lost + 5) + " memory warning\n";
                    focus += std::to_string(lost + kAway) + " focus gained\n";
                    const std::string script =
                        game_test::RelaidInput(recorded, [slack](int frame)
                                               { return game_test::AtRecordedTime(frame, slack); }) +
                        focus;
                    const ChildRun run = Play(tag, script, frameAt(screen.end) + kAway, "", {}, dt);
                    ASSERT_EQ(0, run.status) << run.output;
                    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
                    std::string when;
                    const std::vector<std::string> flow = FlowAfterReturn(run.output, &when);
                    EXPECT_EQ(screen.stateWhenAway, when) << script << run.output;
                    // Untapped, nothing after the return; tapped, the button's way on first.
                    const std::vector<std::string>& expected = tapped ? screen.tapped : screen.untapped;
                    const size_t shown = tapped ? std::min(flow.size(), expected.size()) : flow.size();
                    EXPECT_EQ(expected, std::vector<std::string>(flow.begin(), flow.begin() + long(shown)))
                        << script << run.output;
                }
}

// The game's sound plays on after a return: the music through the menu, a ride and its paused screen,
// as loud in the last second as in the first. The kit's sounds once took the application's pause, in
// the frame it is taken, for their end and were let go, and the game stayed silent to its end.
TEST_F(FocusPlayerRun, TheSoundPlaysOnAfterAReturn)
{
    struct Case
    {
        const char* name;
        std::string script;
        int frames;
    };
    const Case cases[] = {
        {"the menu", "150 focus lost\n151 focus gained\n", 400},
        {"the intro", "30 focus lost\n60 focus gained\n", 400},
        {"a ride", Script("input/run-screen.txt", "340 focus lost\n360 focus gained\n380 tap 187 393\n", 300),
         640},
        {"paused", Script("input/run-screen.txt", "350 focus lost\n370 focus gained\n", 380), 520},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string wav = m_Folder + "/sound" + std::to_string(&c - cases) + ".wav";
        const ChildRun run = Play("sound" + std::to_string(&c - cases), c.script, c.frames, "",
                                  {"--screen", "160x284@1", "--audio-out", wav});
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        const std::string mix = test_support::ReadAll(wav);
        const double seconds = c.frames / 60.0;
        const double first = Loudness(mix, 0.5, 1.5), last = Loudness(mix, seconds - 1.5, seconds - 0.5);
        EXPECT_GT(first, 300.0) << "the intro's music";
        EXPECT_GT(last, first / 3) << "the game's sound in its last second";
    }
}

// Back in the air, the run's HUD (coins, score, distance, the clock's time) stands whole again as the
// countdown's go lets the run on: it faded as the focus went, and its fade back once waited on game
// time, which stands still while paused, so the texts stayed away into the resumed run.
TEST_F(FocusPlayerRun, TheHudComesBackWholeAfterAReturnInTheAir)
{
    const ChildRun run = Play(
        "hud", Script("input/run-screen.txt", "215 focus lost\n260 focus gained\n280 tap 187 393\n", 300),
        341, "", {"--trace", "draws", "--capture-frames", "340"});
    ASSERT_EQ(0, run.status) << game_test::WithoutDrawTrace(run.output);
    const std::string log = game_test::WithoutDrawTrace(run.output);
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(log));
    const size_t go = log.find("Sound countdown_go clip ");
    ASSERT_NE(std::string::npos, go) << log;
    const int goFrame = std::atoi(log.c_str() + log.find(" frame ", go) + 7);
    EXPECT_LT(goFrame, 335) << "the run goes on a little before the frame looked at";
    size_t texts = 0, faded = 0;
    for (const game_test::TracedDraw& draw : game_test::LastFrameDraws(run.output))
        if (draw.camera == "UI Camera" && draw.cell.empty() && draw.shader == "GUI/Text Shader" &&
            draw.width > 0 && draw.y < 130)
        {
            ++texts;
            faded += (draw.tint & 0xFF) < 0xF0;
        }
    EXPECT_GE(texts, 20u) << "the HUD's texts along the top";
    EXPECT_EQ(0u, faded) << "HUD texts still faded out";
}
} // namespace
#endif
