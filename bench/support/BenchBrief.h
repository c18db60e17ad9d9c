// The brief run (VELTO_BENCH_BRIEF set, as bench/run_brief.py sets it for CI): each benchmark shows that
// it runs, its figures unread, so one whose iteration is long takes its smallest work and fewest
// iterations.
#pragma once

#include <cstdlib>
#include <cstring>

namespace bench_support
{
inline bool Brief()
{
    const char* brief = getenv("VELTO_BENCH_BRIEF");
    return brief != nullptr && brief[0] != '\0' && strcmp(brief, "0") != 0;
}

// `full` in a measuring run, `brief` in the brief one.
template <typename T> T FullOrBrief(T full, T brief)
{
    return Brief() ? brief : full;
}
} // namespace bench_support
