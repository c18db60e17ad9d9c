#pragma once
// A tool's standard output carries its data alone (a dump, records, a probe's lines): the engine's
// console lines, its notes as well as its warnings and errors, go to standard error.
#include <cstdio>

#include "Runtime/core/log/Log.h"

namespace tool_output
{
inline void EngineLinesToStandardError()
{
    SetConsoleStream(stderr);
}
} // namespace tool_output
