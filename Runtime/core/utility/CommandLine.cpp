/*
 * Keeps the argument vector by pointer and answers queries by scanning it afresh, while the two
 * session flags are computed once in SetupCommandLine, which must therefore run before the
 * queries.
 */
#include "Runtime/core/utility/CommandLine.h"

namespace
{
int s_ArgumentCount = 0;
const char* const* s_Arguments = nullptr;
bool s_BatchMode = false;
bool s_Automated = false;

// The dash matches only itself, so comparing the rest without case equals comparing "-name".
bool IsArgumentNamed(const char* argument, const char* name)
{
    return argument != nullptr && argument[0] == '-' && CompareStringNoCase(argument + 1, name) == 0;
}
} // namespace

void SetupCommandLine(int argc, const char* const* argv)
{
    // A count of 0 for a null vector keeps the loops below from reading it.
    s_ArgumentCount = argv != nullptr && argc > 0 ? argc : 0;
    s_Arguments = argv;
    s_BatchMode = HasCommandLineArgument("batchmode");
    s_Automated = HasCommandLineArgument("automated");
}

bool HasCommandLineArgument(const char* name)
{
    for (int i = 0; i < s_ArgumentCount; ++i)
    {
        if (IsArgumentNamed(s_Arguments[i], name))
            return true;
    }
    return false;
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_Automated;
}

std::vector<core::string> GetValuesForArgument(const char* name)
{
    std::vector<core::string> values;
    int i = 0;
    while (i < s_ArgumentCount && !IsArgumentNamed(s_Arguments[i], name))
        ++i;
    // Steps past the name itself; without a match i already equals the count and the loop does not
    // run.
    for (++i; i < s_ArgumentCount; ++i)
    {
        const char* argument = s_Arguments[i];
        // A value such as "-1" also ends the list, while an empty argument is kept.
        if (argument == nullptr || argument[0] == '-')
            break;
        values.emplace_back(argument);
    }
    return values;
}

core::string GetFirstValueForArgument(const char* name)
{
    std::vector<core::string> values = GetValuesForArgument(name);
    return values.empty() ? core::string() : values.front();
}
