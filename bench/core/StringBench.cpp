/*
 * Times FormatString, which returns a std::string, against snprintf into a stack buffer, with the
 * same format and arguments. Two benchmarks time each alone; the third alternates batches of both
 * and reports their quotient. Each sets up memory before its loop, so any of them can run first or
 * alone.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Runtime/core/strings/String.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Measure against the allocators the player runs with, not the start-up fallback heap.
void SetUpMemory()
{
    // The library may call a benchmark function several times, so later calls must skip the
    // initialisation.
    if (!GetMemoryManager().IsInitialized())
        GetMemoryManager().ThreadInitialize(0);
}

void BM_FormatString(benchmark::State& state)
{
    SetUpMemory();
    int i = 0;
    for (auto _ : state)
    {
        // The string is destroyed inside the loop, so its release is timed too.
        std::string text = FormatString("object %d at (%.3f, %.3f) named %s", i++, 1.5, -2.25, "Main Camera");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatString);

void BM_Snprintf(benchmark::State& state)
{
    SetUpMemory();
    int i = 0;
    char buf[256];
    for (auto _ : state)
    {
        snprintf(buf, sizeof(buf), "object %d at (%.3f, %.3f) named %s", i++, 1.5, -2.25, "Main Camera");
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_Snprintf);

// Both in one run, so the ratio compares like with like on a shared machine.
void BM_FormatStringOverSnprintf(benchmark::State& state)
{
    SetUpMemory();
    // Clock reads are spread over 256 calls, so they hardly weigh on either sum.
    const int kBatch = 256;
    char buf[256];
    double formatSeconds = 0.0;
    double snprintfSeconds = 0.0;
    int i = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            std::string text =
                FormatString("object %d at (%.3f, %.3f) named %s", i++, 1.5, -2.25, "Main Camera");
            benchmark::DoNotOptimize(text);
        }
        Clock::time_point middle = Clock::now();
        for (int k = 0; k < kBatch; ++k)
        {
            // The counter carries on from the first batch: iteration one formats 0 to 255 above
            // and 256 to 511 here.
            snprintf(buf, sizeof(buf), "object %d at (%.3f, %.3f) named %s", i++, 1.5, -2.25, "Main Camera");
            benchmark::DoNotOptimize(buf);
        }
        Clock::time_point end = Clock::now();
        formatSeconds += std::chrono::duration<double>(middle - start).count();
        snprintfSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Above 1 means FormatString is slower: 0.3 s over 0.2 s gives 1.5.
    state.counters["ratio"] = snprintfSeconds > 0.0 ? formatSeconds / snprintfSeconds : 0.0;
}
BENCHMARK(BM_FormatStringOverSnprintf);
} // namespace
