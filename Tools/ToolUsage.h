#pragma once
// The tools' command-line conventions: `--help` prints the usage on standard output and the tool
// exits 0; a wrong command line says what is wrong ("TOOL: bad value for --steps: '-1' (a whole
// number from 1 to 1000000)") and prints the usage on standard error, and the tool exits 2. An empty
// path, an option where a path goes and an option a tool does not know are wrong command lines.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tool_usage
{
// True when an argument before a lone "--" is `--help`; the usage is then printed.
inline bool Help(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// The tool's name: the word after "usage: ".
inline std::string ToolName(const char* usage)
{
    const char* name = std::strncmp(usage, "usage: ", 7) == 0 ? usage + 7 : usage;
    return std::string(name, std::strcspn(name, " \n"));
}

// The usage alone on standard error; the status of a wrong command line.
inline int Wrong(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// What is wrong, then the usage, on standard error; the status of a wrong command line.
inline int Wrong(const char* usage, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", ToolName(usage).c_str(), why.c_str());
    std::fputs(usage, stderr);
    return 2;
}

// The reasons, in one wording across the tools.
inline std::string Quoted(const char* text)
{
    return std::string("'") + text + "'";
}
inline std::string Unexpected(const char* argument)
{
    if (argument[0] == '\0')
        return "an empty argument";
    return (argument[0] == '-' && argument[1] != '\0' ? "unknown option " : "unexpected argument ") +
           Quoted(argument);
}
inline std::string BadValue(const std::string& option, const char* value, const std::string& allowed)
{
    return "bad value for " + option + ": " + Quoted(value) + (allowed.empty() ? "" : " (" + allowed + ")");
}
inline std::string Missing(const std::string& what)
{
    return "missing " + what;
}
inline std::string WholeNumber(long low, long high)
{
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}
inline std::string Number(float low, float high)
{
    char text[96];
    std::snprintf(text, sizeof(text), "a number from %g to %g", double(low), double(high));
    return text;
}
const char kPathAllowed[] = "a file or folder name";

// True for an argument that reads as an option ("-x", "--name"); a lone "-" is a path.
inline bool IsOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}
// True for an argument that can name a file or folder: not empty (the file layer would take ""
// for the root folder) and not an option.
inline bool IsPath(const char* argument)
{
    return argument[0] != '\0' && !IsOption(argument);
}

// A whole number from low to high, the whole argument; false for "abc", "2x", " 5" or one out of
// range.
inline bool ParseInt(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    if (std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

// A whole number in decimal digits only, the whole argument ("5", not " 5", "+5" or "5x"), from low
// to high.
inline bool ParseDigits(const char* text, unsigned long long low, unsigned long long high,
                        unsigned long long& out)
{
    const size_t length = std::strlen(text);
    if (length == 0 || length > 19 || std::strspn(text, "0123456789") != length)
        return false;
    out = std::strtoull(text, nullptr, 10);
    return out >= low && out <= high;
}

// A finite number from low to high, the whole argument.
inline bool ParseFloat(const char* text, float low, float high, float& out)
{
    char* end = nullptr;
    if (std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

// `count` numbers from low to high separated by commas, the whole argument ("1,2.5,-3"; not
// "1, 2", "1,,2" or "1,2,"); false otherwise.
inline bool ParseFloatList(const char* text, int count, float low, float high, float* out)
{
    for (int k = 0; k < count; ++k)
    {
        const char* end = std::strchr(text, ',');
        if ((end != nullptr) != (k + 1 < count))
            return false;
        const std::string part = end != nullptr ? std::string(text, end) : std::string(text);
        if (!ParseFloat(part.c_str(), low, high, out[k]))
            return false;
        text = end != nullptr ? end + 1 : text;
    }
    return true;
}

// The words of a text separated by spaces.
inline std::vector<std::string> Words(const char* text)
{
    std::vector<std::string> words;
    while (*text != '\0')
    {
        const size_t length = std::strcspn(text, " ");
        if (length > 0)
            words.emplace_back(text, length);
        text += length + (text[length] == ' ' ? 1 : 0);
    }
    return words;
}

// The words from `words` on (`count` of them left) as numbers from low to high, one for each name
// of `names` ("X0 Z0 X1 Z1"), the words that follow `after` (an option or a command's word): why
// the first missing or wrong one is, naming it and its place, or "" when all are right. A long
// option ("--name") ends the words.
inline std::string ReadFloats(const std::string& after, char** words, int count, const char* names, float low,
                              float high, float* out)
{
    const std::vector<std::string> named = Words(names);
    for (size_t k = 0; k < named.size(); ++k)
    {
        const std::string which = named[k] + " (number " + std::to_string(k + 1) + " of " +
                                  std::to_string(named.size()) + " after " + after + ")";
        if (int(k) >= count || std::strncmp(words[k], "--", 2) == 0)
            return Missing(which);
        if (!ParseFloat(words[k], low, high, out[k]))
            return BadValue(which, words[k], Number(low, high));
    }
    return std::string();
}

// The arguments from `first` on as the paths that `names` names, the first `needed` of them
// required: why they are wrong (one missing, empty, an option, or one too many), or "" when right.
inline std::string CheckPaths(int argc, char** argv, int first, std::initializer_list<const char*> names,
                              size_t needed)
{
    size_t k = 0;
    for (const char* name : names)
    {
        const int i = first + int(k++);
        if (i >= argc)
            return k <= needed ? Missing(name) : std::string();
        if (IsOption(argv[i]))
            return Unexpected(argv[i]);
        if (!IsPath(argv[i]))
            return BadValue(name, argv[i], kPathAllowed);
    }
    return first + int(names.size()) < argc ? Unexpected(argv[first + int(names.size())]) : std::string();
}

// A command line read argument by argument. Each reader of an option's value takes the value after
// the current argument; when it is missing or wrong, the reason is kept and `Wrong` says it:
//     tool_usage::Arguments args(kUsage, argc, argv, 1);
//     while (args.Next())
//         if (!(args.Is("--steps") && args.Int(1, 1000000, steps)))
//             return args.Wrong();
class Arguments
{
public:
    Arguments(const char* usage, int argc, char** argv, int first)
        : m_Usage(usage), m_Argc(argc), m_Argv(argv), m_Next(first)
    {
    }
    // Steps to the next argument not yet read; false past the last.
    bool Next()
    {
        if (m_Next >= m_Argc)
            return false;
        m_Current = m_Next++;
        return true;
    }
    const char* Current() const { return m_Argv[m_Current]; }
    bool Is(const char* option) const { return std::strcmp(Current(), option) == 0; }

    // The current option's value: the next word, unless it is a long option ("--frames"); "-1" is
    // a value, for the reader to judge.
    bool Text(const char*& out, const char* allowed = "a value")
    {
        if (m_Next >= m_Argc || std::strncmp(m_Argv[m_Next], "--", 2) == 0)
            return Fail(Missing(std::string(allowed) + " after " + Current()));
        out = m_Argv[m_Next++];
        return true;
    }
    bool Path(const char*& out)
    {
        const char* value = nullptr;
        if (!Text(value, kPathAllowed))
            return false;
        if (!IsPath(value))
            return Fail(BadValue(Current(), value, kPathAllowed));
        out = value;
        return true;
    }
    bool Int(long low, long high, int& out)
    {
        const char* value = nullptr;
        if (!Text(value, WholeNumber(low, high).c_str()))
            return false;
        return ParseInt(value, low, high, out) || Fail(BadValue(Current(), value, WholeNumber(low, high)));
    }
    // A whole number in decimal digits only (ParseDigits); `allowed` says what it is, a whole number
    // from low to high when empty.
    bool Digits(unsigned long long low, unsigned long long high, unsigned long long& out,
                const std::string& allowed = std::string())
    {
        const std::string takes = allowed.empty() ? WholeNumber(long(low), long(high)) : allowed;
        const char* value = nullptr;
        if (!Text(value, takes.c_str()))
            return false;
        return ParseDigits(value, low, high, out) || Fail(BadValue(Current(), value, takes));
    }
    bool Float(float low, float high, float& out)
    {
        const char* value = nullptr;
        if (!Text(value, Number(low, high).c_str()))
            return false;
        return ParseFloat(value, low, high, out) || Fail(BadValue(Current(), value, Number(low, high)));
    }
    // The current option's values: a number from low to high for each name of `names` (ReadFloats).
    bool Floats(const char* names, float low, float high, float* out)
    {
        const std::string why =
            ReadFloats(Current(), m_Argv + m_Next, m_Argc - m_Next, names, low, high, out);
        if (!why.empty())
            return Fail(why);
        m_Next += int(Words(names).size());
        return true;
    }
    // A value the caller read with Text and found wrong.
    bool Bad(const std::string& allowed) { return Fail(BadValue(Current(), m_Argv[m_Next - 1], allowed)); }
    // False, keeping why; the first reason kept is the one said.
    bool Fail(const std::string& why)
    {
        if (m_Why.empty())
            m_Why = why;
        return false;
    }

    // The reason kept, or the current argument as one the tool does not take.
    std::string Reason() const
    {
        return !m_Why.empty()       ? m_Why
               : m_Current < m_Argc ? Unexpected(Current())
                                    : std::string("missing arguments");
    }
    int Wrong() const { return tool_usage::Wrong(m_Usage, Reason()); }
    int Wrong(const std::string& why) const { return tool_usage::Wrong(m_Usage, why); }

private:
    const char* m_Usage;
    int m_Argc;
    char** m_Argv;
    int m_Next;
    int m_Current = 0;
    std::string m_Why;
};
} // namespace tool_usage
