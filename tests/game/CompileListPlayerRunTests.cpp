// The shipped game's start-up list of compiled script methods: a first start writes the methods its
// main thread compiled before the first frame to Library/Caches/VeltoCompileList; a start that finds
// the list compiles them aside and draws the same frames, pixel for pixel, as one without it; a list
// that is damaged or made with other modules is set aside, the start goes on as without one and
// writes the list anew. The thread starts with the runtime, before the game's modules are loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/GameReplay.h"
#include "tests/game/GameSandbox.h"
#include "tests/game/LogFaults.h"
#include "tests/support/ChildRun.h"

#if defined(VELTO_GAME_APP_DIR) && defined(VELTO_GAME_PROTO_DIR)
using test_support::ChildRun;

namespace
{
const char kAside[] = "Script methods compiled aside before the first frame: ";
const char kFromTheStart[] = "the thread started with the runtime";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The methods `list` names, each once.
size_t DistinctMethods(const std::string& list)
{
    std::set<std::string> methods;
    for (const std::string& line : test_support::Lines(list))
        if (line.rfind("method ", 0) == 0)
            methods.insert(line);
    return methods.size();
}

// The count's methods held until a static constructor had run are among those the thread compiled,
// each counted once however often the list names it (of `distinct` methods it names).
void ExpectHeldAmongCompiled(const std::string& output, size_t distinct)
{
    const size_t at = output.find(kAside);
    ASSERT_NE(std::string::npos, at) << output;
    int compiled = -1, listed = -1, held = -1;
    ASSERT_EQ(3, std::sscanf(output.c_str() + at + sizeof kAside - 1, "%d of %d listed (%d held", &compiled,
                             &listed, &held))
        << output.substr(at, 160);
    EXPECT_LE(held, compiled) << output.substr(at, 160);
    EXPECT_LE(size_t(held), distinct) << output.substr(at, 160);
    EXPECT_LE(compiled, listed) << output.substr(at, 160);
}

class CompileListPlayerRun : public ::testing::Test, protected test_support::PlayerBundle
{
protected:
    void SetUp() override
    {
        MakeSandbox("compile-list");
        std::string error;
        ASSERT_FALSE(game_test::TutorialDoneArgs(Pristine(), error).empty()) << error;
    }

    // The seeded home every run starts from a copy of.
    std::string Pristine() const { return m_Folder + "/pristine"; }
    static std::string ListOf(const std::string& home) { return home + "/Library/Caches/VeltoCompileList"; }

    // The menu after its fly-in from a copy of the seeded home named `tag`, with `list` as its
    // compile list when given (or the file `make` makes in its place: a folder, a pipe); the run's
    // output, its picture in `png`. A run with a file made in its place is cut off after five minutes,
    // far past any start's, as one that waits on the file never ends.
    ChildRun Run(const std::string& tag, const std::string& list, const std::string& png,
                 const char* make = nullptr)
    {
        const std::string home = m_Folder + "/" + tag;
        EXPECT_EQ(
            0, system(("cp -r '" + Pristine() + "' '" + home + "' && mkdir -p '" + home + "/Library/Caches'")
                          .c_str()));
        if (make != nullptr)
            EXPECT_EQ(0, system((std::string(make) + " '" + ListOf(home) + "'").c_str()));
        else if (!list.empty())
            std::ofstream(ListOf(home), std::ios::binary) << list;
        std::vector<std::string> args = {VELTO_GAME_APP_DIR "/Player",
                                         "--frames",
                                         "150",
                                         "--fixed-dt",
                                         "0.0166667",
                                         "--home",
                                         home,
                                         "--device-id",
                                         game_test::kSeededDevice,
                                         "--screenshot",
                                         png};
        if (make != nullptr)
            args.insert(args.begin(), {"timeout", "300"});
        return test_support::RunChild(args);
    }
};
} // namespace

TEST_F(CompileListPlayerRun, AStartWithTheListCompilesItsMethodsAsideAndDrawsTheSameFrames)
{
    const ChildRun first = Run("first", "", m_Folder + "/first.png");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(first.output));
    EXPECT_EQ(std::string::npos, first.output.find(kAside)) << "no list yet";
    const std::string list = ReadAll(ListOf(m_Folder + "/first"));
    ASSERT_EQ(0u, list.find("velto-compile-list 1\nmodule ")) << list.substr(0, 200);
    EXPECT_NE(std::string::npos, list.find("\nmethod VeltoGame ")) << "the game's own methods";

    const ChildRun second = Run("second", list, m_Folder + "/second.png");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(second.output));
    const size_t at = second.output.find(kAside);
    ASSERT_NE(std::string::npos, at) << second.output;
    EXPECT_GT(std::atoi(second.output.c_str() + at + sizeof kAside - 1), 0) << second.output.substr(at, 80);
    ExpectHeldAmongCompiled(second.output, DistinctMethods(list));
    const std::string asideLine = second.output.substr(at, second.output.find('\n', at) - at);
    EXPECT_NE(std::string::npos, asideLine.find(kFromTheStart)) << asideLine;
    // Found as it was: not written again.
    EXPECT_EQ(list, ReadAll(ListOf(m_Folder + "/second")));

    const std::string a = ReadAll(m_Folder + "/first.png"), b = ReadAll(m_Folder + "/second.png");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the menu drawn the same with the list as without it";
}

TEST_F(CompileListPlayerRun, ADamagedOrForeignListIsSetAsideAndWrittenAnew)
{
    const ChildRun first = Run("first", "", m_Folder + "/first.png");
    ASSERT_EQ(0, first.status) << first.output;
    const std::string list = ReadAll(ListOf(m_Folder + "/first"));
    ASSERT_FALSE(list.empty());
    std::string foreign = list;
    const size_t module = foreign.find("module VeltoGame ");
    ASSERT_NE(std::string::npos, module);
    foreign[module + 17] = foreign[module + 17] == '0' ? '1' : '0';
    std::string unknownToken = list;
    unknownToken += "method VeltoGame 06ffffff\n";
    // Cut inside a method's token: the line's token loses its table.
    const std::string truncated = list.substr(0, list.find('\n', list.size() / 2) - 4);
    // The class library of another build: found out before the thread starts.
    std::string otherLibrary = list;
    const size_t library = otherLibrary.find("module mscorlib ");
    ASSERT_NE(std::string::npos, library);
    otherLibrary[library + 16] = otherLibrary[library + 16] == '0' ? '1' : '0';
    // Another game's: its modules are not this game's.
    std::string otherGame;
    for (const std::string& line : test_support::Lines(list))
    {
        std::string renamed = line;
        const size_t name = renamed.find(" VeltoGame ");
        if (name != std::string::npos)
            renamed.replace(name, 11, " OtherGame ");
        otherGame += renamed + "\n";
    }
    std::string moduleAfterMethods = list + "module Extra 00000000-0000-0000-0000-000000000000\n";
    std::string extraWord = list;
    extraWord.insert(extraWord.find('\n', extraWord.find("\nmethod ") + 1), " 1");
    // Past the largest list read (1 MiB), though every line is well formed.
    std::string huge = list;
    const std::string repeated = list.substr(list.find("\nmethod ") + 1);
    while (huge.size() <= (1u << 20))
        huge += repeated;
    // Every row of the game module's method table, as a damaged token may name any: the generic
    // methods' own rows among them, which the runtime compiles only as instances.
    std::string everyRow = list;
    for (unsigned row = 1; row <= 4096; ++row)
    {
        char line[32];
        snprintf(line, sizeof line, "method VeltoGame 06%06x\n", row);
        everyRow += line;
    }
    // The engine demo's: its engine module and the class library, none of the game's own.
    std::string demo;
    for (const std::string& line : test_support::Lines(list))
    {
        std::istringstream words(line);
        std::string kind, module;
        words >> kind >> module;
        if (kind == "velto-compile-list" || module == "VeltoEngine" || module == "mscorlib")
            demo += line + "\n";
    }
    // Every method listed eight times (a list of the longest read): the later ones find their code
    // made, held or not, and count for nothing.
    std::string eightTimes;
    for (const std::string& line : test_support::Lines(list))
        for (int copy = 0; copy < (line.rfind("method ", 0) == 0 ? 8 : 1); ++copy)
            eightTimes += line + "\n";
    // A class-library module the start loads after the game's modules (System's), named as another
    // build: the list is used, its module checked again at the first frame and the list written anew.
    std::string laterModule = list;
    laterModule.insert(laterModule.find("\nmethod ") + 1,
                       "module System 00000000-0000-0000-0000-000000000000\n");
    const struct
    {
        const char* name;
        std::string text;
        const char* make; // the file made in the list's place
        bool used;        // read and used
        bool kept;        // not written again
        const char* why;  // the reason it is set aside, said once (none when kept)
    } cases[] = {
        {"garbage", std::string("\x01\xff\x00 not a list", 15), nullptr, false, false, "it is damaged"},
        {"cut short", truncated, nullptr, false, false, "it is damaged"},
        {"another build of the game", foreign, nullptr, false, false,
         "it was made with another build of VeltoGame"},
        {"the class library of another build", otherLibrary, nullptr, false, false,
         "it was made with another build of mscorlib"},
        {"the engine demo's", demo, nullptr, false, false,
         "it was made for another game (it names no MySerializer)"},
        {"another game's", otherGame, nullptr, false, false,
         "it was made for another game (it names no VeltoGame)"},
        {"a module named after the methods", moduleAfterMethods, nullptr, false, false, "it is damaged"},
        {"a line with a word too many", extraWord, nullptr, false, false, "it is damaged"},
        {"past the largest list", huge, nullptr, false, false,
         "it is larger than a list can be (1 MiB), so damaged"},
        {"a method token past the module's table", unknownToken, nullptr, true, true, nullptr},
        {"every row of the game's method table", everyRow, nullptr, true, true, nullptr},
        {"every method listed eight times", eightTimes, nullptr, true, true, nullptr},
        {"a module loaded after the game's, of another build", laterModule, nullptr, true, false,
         "it was made with another build of System"},
        {"a folder in its place", "", "mkdir", false, false, "it is no plain file"},
        {"a pipe in its place", "", "mkfifo", false, false, "it is no plain file"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = "case-" + std::to_string(++n);
        const bool folder = c.make != nullptr && strcmp(c.make, "mkdir") == 0;
        const ChildRun run = Run(tag, c.text, m_Folder + "/" + tag + ".png", c.make);
        ASSERT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::vector<std::string>(), game_test::FaultLines(run.output));
        EXPECT_EQ(c.used, run.output.find(kAside) != std::string::npos) << run.output;
        // Said once, with the file and the reason, or not at all for a list kept.
        const std::vector<std::string> said = test_support::LinesWith(run.output, "The compile list '");
        if (c.why == nullptr)
            EXPECT_EQ(std::vector<std::string>(), said);
        else
            EXPECT_EQ(std::vector<std::string>{ListOf(m_Folder + "/" + tag) +
                                               "' is set aside and made anew: " + c.why + "."},
                      said);
        if (c.used)
            ExpectHeldAmongCompiled(run.output, DistinctMethods(c.text));
        if (c.make != nullptr && !folder)
        {
            ASSERT_EQ(0, system(("test -f '" + ListOf(m_Folder + "/" + tag) + "'").c_str()))
                << "the list written in the pipe's place";
        }
        const std::string after = folder ? std::string() : ReadAll(ListOf(m_Folder + "/" + tag));
        if (c.kept)
        {
            EXPECT_EQ(c.text, after) << "found as it was";
        }
        else if (!folder)
        {
            EXPECT_EQ(0u, after.find("velto-compile-list 1\nmodule "))
                << "written anew: " << after.substr(0, 80);
            EXPECT_NE(c.text, after) << "written anew";
        }
        EXPECT_TRUE(ReadAll(m_Folder + "/first.png") == ReadAll(m_Folder + "/" + tag + ".png"))
            << "the menu drawn as without a list";
    }
}

namespace
{
class CompileListReplay : public game_replay::GameReplay
{
};

// The game's output but for the line that counts what the thread compiled and the runtime's note
// of a class-library module loaded (a method compiled aside may load its module before the game's
// modules are, where the first scene's read would).
std::vector<std::string> OutputWithoutTheCount(const std::string& output)
{
    std::vector<std::string> lines = game_replay::ScriptOutput(output);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) {
                                   return line.rfind(kAside, 0) == 0 ||
                                          line.rfind("Non platform assembly: ", 0) == 0;
                               }),
                lines.end());
    return lines;
}
} // namespace

// A whole ride (intro, menu, run into a crate, results) with the list as without it: the same output,
// the expected log, the same last frame and saved files.
TEST_F(CompileListReplay, ARideWithTheListPlaysAndDrawsAsOneWithout)
{
    const char kReplay[] = "long-run";
    const game_replay::Replayed without = Replay(kReplay, "3", "without");
    ASSERT_EQ(0, without.run.status) << without.run.output;
    const std::string list = ReadAll(without.homePath + "/Library/Caches/VeltoCompileList");
    ASSERT_FALSE(list.empty());

    const std::string home = m_Folder + "/with";
    ASSERT_TRUE(FreshHome(kReplay, home));
    std::ofstream(home + "/Library/Caches/VeltoCompileList", std::ios::binary) << list;
    const game_replay::Replayed with = Replay(kReplay, "3", "with", true);
    ASSERT_EQ(0, with.run.status) << with.run.output;
    ASSERT_NE(std::string::npos, with.run.output.find(kAside)) << with.run.output;
    EXPECT_EQ(std::vector<std::string>(), game_replay::FaultLines(with.run.output));

    EXPECT_EQ(game_replay::GameLog(game_replay::Recorded(kReplay).output),
              game_replay::GameLog(with.run.output));
    EXPECT_EQ(OutputWithoutTheCount(without.run.output), OutputWithoutTheCount(with.run.output));
    ASSERT_FALSE(with.screenshot.empty());
    EXPECT_TRUE(without.screenshot == with.screenshot) << "the last frame drawn alike";
    ASSERT_FALSE(with.home.empty());
    EXPECT_EQ(without.home.size(), with.home.size());
    for (const auto& file : without.home)
    {
        ASSERT_EQ(1u, with.home.count(file.first)) << file.first;
        // A saved profile's versions each take a random part.
        if (file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, ".dat") == 0)
            EXPECT_EQ(game_replay::ProfileWithoutVersions(without.homePath + "/Documents" + file.first),
                      game_replay::ProfileWithoutVersions(with.homePath + "/Documents" + file.first))
                << file.first;
        else
            EXPECT_TRUE(file.second == with.home.at(file.first)) << file.first;
    }
}
#endif
