// Every text field of the built Player, through every way text reaches it, takes what a reader sees
// as one character whole: the canvas field, the kit's field (with the on-screen keyboard's input
// line shown or hidden) and the immediate-mode entry, with and without the on-screen keyboard; text
// typed by text events (an input script's text line, as the window's text input types), erased by
// the backspace key, stepped over and deleted by keys, and pasted. One table of texts, checked
// against ICU's boundaries: after every edit the field holds a start of the text that ends on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/Keyboard.h"
#include "tests/support/ChildRun.h"
#include "tests/support/GraphemeCases.h"

namespace
{
using test_support::GraphemeCase;
using test_support::GraphemeCases;
using test_support::IcuBoundaries;
using test_support::IcuCut;
using test_support::Utf16;
using test_support::Utf8;

// The keyboard stand-in itself: typed text goes in whole and each backspace takes one character off.
TEST(KeyboardStandIn, EachBackspaceTakesOffOneCharacterByIcusBoundaries)
{
    for (const GraphemeCase& c : GraphemeCases())
    {
        SCOPED_TRACE(c.name);
        const std::u16string text = Utf16(c.utf8);
        const std::vector<size_t> boundaries = IcuBoundaries(text);
        ASSERT_GE(boundaries.size(), 2u);
        KeyboardDelegate::DestroyForTests();
        KeyboardBackendRecord record;
        KeyboardBackendCreate(record, "", 0, false, false, false, false, "");
        KeyboardBackendTypeText(c.utf8);
        EXPECT_EQ(c.utf8, KeyboardBackendGetText());
        for (size_t k = boundaries.size() - 1; k > 0; --k)
        {
            KeyboardBackendTypeCharacter('\b');
            EXPECT_EQ(Utf8(text.substr(0, boundaries[k - 1])), KeyboardBackendGetText()) << "erase " << k;
        }
        KeyboardBackendTypeCharacter('\b');
        EXPECT_EQ("", KeyboardBackendGetText());
    }
    // A byte that starts no well-formed sequence goes alone, the character before it stays whole.
    KeyboardBackendSetText("a\xC3\xA9\xFF");
    KeyboardBackendTypeCharacter('\b');
    EXPECT_EQ("a\xC3\xA9", KeyboardBackendGetText());
    // Text set from a script: a line break of two characters goes as one, and a lone byte after
    // a letter takes no mark of the letter's with it.
    KeyboardBackendSetText("ab\r\n");
    KeyboardBackendTypeCharacter('\b');
    EXPECT_EQ("ab", KeyboardBackendGetText());
    KeyboardBackendSetText("e\xCC\x81\xCC");
    KeyboardBackendTypeCharacter('\b');
    EXPECT_EQ("e\xCC\x81", KeyboardBackendGetText());
    KeyboardDelegate::DestroyForTests();
}

#if defined(VELTO_TEXT_FIELD_SCRIPTS_DLL)
// A field and a way of editing it: `field` as the probe scene numbers them.
struct FieldPath
{
    const char* name;
    int field;
    bool onScreenKeyboard;
    bool keyEditing; // arrows, home and delete edit the field itself, and it pastes
};

const FieldPath kPaths[] = {
    {"CanvasFieldByKeys", 0, false, true},
    {"CanvasFieldByTheOnScreenKeyboard", 0, true, false},
    {"KitFieldByKeys", 1, false, false},
    {"KitFieldByTheOnScreenKeyboard", 1, true, false},
    {"KitFieldByTheOnScreenKeyboardWithItsInputLineHidden", 2, true, false},
    {"ImmediateEntryByTheOnScreenKeyboard", 3, true, false},
    {"ImmediateEntryWithTheOnScreenKeyboardOff", 3, false, false},
};

void PrintTo(const FieldPath& path, std::ostream* out)
{
    *out << path.name;
}

std::string Hex(const std::u16string& text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text)
    {
        snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : ".", unsigned(c));
        out += unit;
    }
    return out;
}

// The frames of a run: each step's input and plan go in at its frame, and what the field holds is
// read two frames later, when the step after it begins.
class Steps
{
public:
    struct Check
    {
        int frame;
        std::string what;
        std::u16string value;
        int caret; // -1: not read
    };

    // Empties the field with a limit (0: none) and, when given, a clipboard text.
    void Reset(int limit, const std::u16string& clipboard = std::u16string())
    {
        m_Plan += std::to_string(m_Frame) + " " + std::to_string(limit) + " " +
                  (clipboard.empty() ? "-" : Hex(clipboard)) + ";";
    }
    void Text(const std::string& utf8)
    {
        m_Input << m_Frame << " text \"" << utf8 << "\"\n";
        m_TextFrames.insert(m_Frame);
    }
    void Key(const std::string& name)
    {
        m_Input << m_Frame << " key \"" << name << "\" down\n" << m_Frame << " key \"" << name << "\" up\n";
    }
    void Paste()
    {
        m_Input << m_Frame << " key \"left ctrl\" down\n";
        Key("v");
        m_Input << m_Frame << " key \"left ctrl\" up\n";
    }
    // Ends the step: the field must then hold value with the caret at caret.
    void Expect(const std::string& what, const std::u16string& value, int caret)
    {
        m_Frame += 2;
        m_Checks.push_back({m_Frame, what, value, caret});
    }

    int LastFrame() const { return m_Frame; }
    const std::string& Plan() const { return m_Plan; }
    std::string Input() const { return m_Input.str(); }
    const std::vector<Check>& Checks() const { return m_Checks; }
    bool TypesAt(int frame) const { return m_TextFrames.count(frame) != 0; }

private:
    int m_Frame = 10;
    std::string m_Plan;
    std::ostringstream m_Input;
    std::vector<Check> m_Checks;
    std::set<int> m_TextFrames;
};

class TextFieldClusterRun : public ::testing::TestWithParam<FieldPath>, protected test_support::PlayerBundle
{
protected:
    void Build(int field, const std::string& plan)
    {
        MakeSandbox("text-field");
        std::ifstream in(VELTO_SHELL_TEST_CONTENT_DIR "/TextFieldScene/mainData.records");
        std::stringstream text;
        text << in.rdbuf();
        std::string records = text.str();
        for (const auto& setting :
             {std::make_pair(std::string("field = 0"), "field = " + std::to_string(field)),
              std::make_pair(std::string("plan = \"\""), "plan = \"" + plan + "\"")})
        {
            const size_t at = records.find(setting.first);
            ASSERT_NE(std::string::npos, at);
            records.replace(at, setting.first.size(), setting.second);
        }
        const std::string scene = m_Folder + "/scene";
        ASSERT_EQ(0, system(("mkdir -p '" + scene + "'").c_str()));
        std::ofstream(scene + "/mainData.records") << records;
        BuildBundle(scene, VELTO_ENGINE_DLL,
                    {VELTO_UI_MODULE_DLL, VELTO_UIKIT_DLL, VELTO_TEXT_FIELD_SCRIPTS_DLL});
    }
};

TEST_P(TextFieldClusterRun, EveryEditTakesWholeCharactersByIcusBoundaries)
{
    const FieldPath& path = GetParam();
    Steps steps;
    for (const GraphemeCase& c : GraphemeCases())
    {
        const std::u16string text = Utf16(c.utf8);
        const std::vector<size_t> b = IcuBoundaries(text);
        ASSERT_GE(b.size(), 2u) << c.name;
        const int n = int(b.size()) - 1;
        const std::string name = c.name;
        // Typed in one text event, then erased a backspace at a time.
        steps.Reset(0);
        steps.Text(c.utf8);
        steps.Expect(name + " typed", text, int(text.size()));
        for (int k = n - 1; k >= 0; --k)
        {
            steps.Key("backspace");
            steps.Expect(name + " erased to " + std::to_string(b[k]), text.substr(0, b[k]), int(b[k]));
        }
        // Typed past each length limit that falls inside a character: the start that fits, no more;
        // a backspace then takes the last character of that start, nothing the limit left out.
        for (size_t limit = 1; limit < text.size(); ++limit)
        {
            const size_t cut = IcuCut(b, limit);
            if (cut == limit)
                continue;
            steps.Reset(int(limit));
            steps.Text(c.utf8);
            steps.Expect(name + " typed at limit " + std::to_string(limit), text.substr(0, cut), int(cut));
            const size_t before = IcuCut(b, cut - 1);
            steps.Key("backspace");
            steps.Expect(name + " erased at limit " + std::to_string(limit), text.substr(0, before),
                         int(before));
        }
        // A character split over two text events, in two frames, at each code point inside it: with
        // no limit the two halves make it whole; at a limit that ends where the first half does, the
        // second half cannot join it and the text typed before stays as it was.
        for (int k = 0; k < n; ++k)
            for (size_t at = b[k] + 1; at < b[k + 1]; ++at)
            {
                if (text[at] >= 0xDC00 && text[at] < 0xE000)
                    continue;
                const std::string first = Utf8(text.substr(0, at));
                const std::string second = Utf8(text.substr(at));
                const std::string where = name + " split at " + std::to_string(at);
                steps.Reset(0);
                steps.Text(first);
                steps.Expect(where + ", first half", text.substr(0, at), int(at));
                steps.Text(second);
                steps.Expect(where + ", second half", text, int(text.size()));
                steps.Reset(int(at));
                steps.Text(first);
                steps.Expect(where + " at that limit, first half", text.substr(0, at), int(at));
                steps.Text(second);
                steps.Expect(where + " at that limit, second half", text.substr(0, at), int(at));
                // A limit past the split: the second half ends the character as the text cuts it,
                // in another frame as in one event: whole where it fits, else not at all.
                for (const size_t limit : {at + 1, b[k + 1]})
                {
                    if (limit == at + 1 && limit == b[k + 1])
                        continue;
                    const size_t kept = limit >= b[k + 1] ? b[k + 1] : at;
                    const std::string past = where + " at limit " + std::to_string(limit);
                    steps.Reset(int(limit));
                    steps.Text(first);
                    steps.Expect(past + ", first half", text.substr(0, at), int(at));
                    steps.Text(second);
                    steps.Expect(past + ", second half", text.substr(0, kept), int(kept));
                }
            }
        // A character split over three text events, in three frames, after its first code point
        // and before its last: with no limit the three pieces make it whole; once a limit inside it
        // leaves a piece out, no later piece of that character goes in, as in one event; a character
        // of its own still does.
        for (int k = 0; k < n; ++k)
        {
            std::vector<size_t> inner;
            for (size_t at = b[k] + 1; at < b[k + 1]; ++at)
                if (!(text[at] >= 0xDC00 && text[at] < 0xE000))
                    inner.push_back(at);
            if (inner.size() < 2)
                continue;
            const size_t p1 = inner.front(), p2 = inner.back();
            for (const size_t limit : {size_t(0), p1, p2 - 1, p2, b[k + 1] - 1})
            {
                if (limit != 0 && limit < p1)
                    continue;
                const size_t kept = limit == 0 ? b[k + 1] : limit >= p2 ? p2 : p1;
                const std::string where = name + " in three at " + std::to_string(p1) + " and " +
                                          std::to_string(p2) + ", limit " + std::to_string(limit);
                steps.Reset(int(limit));
                steps.Text(Utf8(text.substr(0, p1)));
                steps.Expect(where + ", first piece", text.substr(0, p1), int(p1));
                steps.Text(Utf8(text.substr(p1, p2 - p1)));
                steps.Expect(where + ", second piece", text.substr(0, std::min(kept, p2)),
                             int(std::min(kept, p2)));
                steps.Text(Utf8(text.substr(p2, b[k + 1] - p2)));
                steps.Expect(where + ", third piece", text.substr(0, kept), int(kept));
                // A character of its own typed then goes in where it fits.
                if (limit != 0 && kept < limit)
                {
                    steps.Text("z");
                    steps.Expect(where + ", then another", text.substr(0, kept) + u"z", int(kept) + 1);
                }
            }
        }
        if (!path.keyEditing)
            continue;
        // Stepped left and right over the text, then deleted from its start.
        steps.Reset(0);
        steps.Text(c.utf8);
        steps.Expect(name + " typed", text, int(text.size()));
        for (int k = n - 1; k >= 0; --k)
        {
            steps.Key("left");
            steps.Expect(name + " stepped left to " + std::to_string(b[k]), text, int(b[k]));
        }
        for (int k = 1; k <= n; ++k)
        {
            steps.Key("right");
            steps.Expect(name + " stepped right to " + std::to_string(b[k]), text, int(b[k]));
        }
        steps.Key("home");
        steps.Expect(name + " home", text, 0);
        for (int k = 1; k <= n; ++k)
        {
            steps.Key("delete");
            steps.Expect(name + " deleted to " + std::to_string(b[k]), text.substr(b[k]), 0);
        }
        // Pasted past each limit inside a character.
        for (size_t limit = 1; limit < text.size(); ++limit)
        {
            const size_t cut = IcuCut(b, limit);
            if (cut == limit)
                continue;
            steps.Reset(int(limit), text);
            steps.Paste();
            steps.Expect(name + " pasted at limit " + std::to_string(limit), text.substr(0, cut), int(cut));
        }
    }

    Build(path.field, steps.Plan());
    std::vector<std::string> arguments = {"-batchmode", "--frames", std::to_string(steps.LastFrame() + 2),
                                          "--fixed-dt", "0.02",     "--screen",
                                          "200x200@1"};
    if (!path.onScreenKeyboard)
        arguments.push_back("--no-onscreen-keyboard");
    // The immediate-mode entry opens the keyboard on a tap.
    const std::string open = path.field == 3 ? "5 tap 60 55\n" : "";
    arguments.push_back("--input");
    arguments.push_back(WriteInput(open + steps.Input()));
    const test_support::ChildRun run = RunPlayer(arguments);
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    std::map<int, std::string> seen;
    for (const std::string& line : test_support::LinesWith(run.output, "tf "))
    {
        const size_t space = line.find(' ');
        seen[std::stoi(line.substr(0, space))] = line.substr(space + 1);
    }
    int failures = 0;
    for (const Steps::Check& check : steps.Checks())
    {
        std::string expected = "v=" + Hex(check.value) + " c=";
        std::string got = seen.count(check.frame) != 0 ? seen[check.frame] : "no line";
        if (check.caret < 0 || path.field == 3)
            got = got.substr(0, got.find(" c=") + 3);
        else
            expected += std::to_string(check.caret);
        if (got != expected && ++failures <= 40)
            ADD_FAILURE() << check.what << " (frame " << check.frame << "): " << got << ", not " << expected;
    }
    // Typed text raises one change event a character it puts in (the keyboard's text, taken over
    // once a frame, one): none of those of its frame (or the next, where the field sees it)
    // repeats the one before it.
    std::string previous;
    int repeats = 0;
    for (const std::string& line : test_support::LinesWith(run.output, "tchange "))
    {
        const int frame = std::stoi(line.substr(0, line.find(' ')));
        if ((steps.TypesAt(frame) || steps.TypesAt(frame - 1)) && line == previous && ++repeats <= 10)
            ADD_FAILURE() << "typed text raised the same change event twice at frame " << line;
        previous = line;
    }
    std::string log;
    for (const std::string& line : test_support::Lines(run.output))
        if (line.compare(0, 3, "tf ") != 0 && line.compare(0, 8, "tchange ") != 0)
            log += line + "\n";
    EXPECT_EQ(0, failures) << "edits that did not end on a character boundary; the rest of the log:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Paths, TextFieldClusterRun, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<FieldPath>& info)
                         { return std::string(info.param.name); });
#endif
} // namespace
