#pragma once
// The faults a Player child logged. The Player marks each error, assert, warning and exception on
// standard error with a line of its level alone ("[error]", ...) just before the entry; the tests run
// it with both streams on one pipe, so a fault is the mark and the line after it. A line naming an
// exception is a fault as well (an uncaught one may reach the output by another way), and so is a
// message the shell could not deliver ("SendMessage: object ... not found!"), and so is a screen read
// in a frame that was not drawn.
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

namespace game_test
{
inline bool IsLevelMark(const std::string& line)
{
    return line == "[error]" || line == "[assert]" || line == "[warning]" || line == "[exception]";
}

// Each fault as "[level] first line of the entry", but for those containing one of `expected`.
inline std::vector<std::string> FaultLines(const std::string& output,
                                           const std::vector<std::string>& expected = {})
{
    std::vector<std::string> faults;
    const std::vector<std::string> lines = test_support::Lines(output);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string fault;
        if (IsLevelMark(lines[i]))
        {
            fault = lines[i] + " " + (i + 1 < lines.size() ? lines[i + 1] : std::string());
            ++i;
        }
        // A screen the game read in a frame that was not drawn (the suite's --no-screen-pixels) holds
        // an old frame: whatever the game made of it is wrong.
        else if (lines[i].find("Exception") != std::string::npos || lines[i].rfind("SendMessage: ", 0) == 0 ||
                 lines[i].find("(--no-screen-pixels)") != std::string::npos)
        {
            fault = lines[i];
        }
        else
        {
            continue;
        }
        bool known = false;
        for (const std::string& part : expected)
            known = known || fault.find(part) != std::string::npos;
        if (!known)
            faults.push_back(fault);
    }
    return faults;
}

// Each fault's whole entry (its mark, its lines and the stack an exception carries, up to its
// "(Filename: ..." trailer), to be shown ahead of a long output, whose middle a log may cut.
inline std::string FaultEntries(const std::string& output)
{
    std::string entries;
    const std::vector<std::string> lines = test_support::Lines(output);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!IsLevelMark(lines[i]))
            continue;
        entries += lines[i] + "\n";
        for (size_t j = i + 1; j < lines.size() && j <= i + 40 && !IsLevelMark(lines[j]); ++j)
        {
            entries += lines[j] + "\n";
            if (lines[j].find("(Filename: ") != std::string::npos)
                break;
        }
    }
    return entries;
}

} // namespace game_test
