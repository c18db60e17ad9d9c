#pragma once
// A replay's input, recorded as "FRAME COMMAND" lines at 60 frames a second, laid out again.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace game_test
{
// The replay file's text with each "FRAME COMMAND" line's frame replaced by `at` of it; other lines
// stay as they are. Empty when the file cannot be read.
inline std::string RelaidInput(const std::string& path, const std::function<std::string(int)>& at)
{
    std::ifstream in(path);
    std::string text;
    for (std::string line; std::getline(in, line);)
    {
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
            ++digits;
        if (digits > 0 && digits < line.size() && line[digits] == ' ')
            line = at(std::atoi(line.c_str())) + line.substr(digits);
        text += line + "\n";
    }
    return in.eof() ? text : std::string();
}

// "SECONDSs": the time a recorded frame reads, `slack` later.
inline std::string AtRecordedTime(int frame, double slack = 0.0)
{
    char at[32];
    snprintf(at, sizeof(at), "%.6fs", frame / 60.0 + slack);
    return at;
}
} // namespace game_test
