#pragma once
// The process's command-line arguments and the two flags the engine reads from them.
#include <vector>

#include "Runtime/core/strings/String.h"

// Keeps the vector (argument 0 included) for the life of the process; called once at process
// entry, before other threads exist and before anything reads the flags.
void SetupCommandLine(int argc, const char* const* argv);

// True when some argument is "-" followed by the name, compared without case.
bool HasCommandLineArgument(const char* name);
// Neither "-batchmode" nor "-automated" was given.
bool IsInteractiveSession();

// The arguments after the first "-name", up to the next one that starts with "-".
std::vector<core::string> GetValuesForArgument(const char* name);
// The first of those, or an empty string.
core::string GetFirstValueForArgument(const char* name);
