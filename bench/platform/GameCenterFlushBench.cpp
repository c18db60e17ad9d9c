// The end-of-frame Game Center step: 100 queued results delivered one per frame (100 flushes, each
// taking the lock twice and calling the installed invoker with the queue unlocked), against a plain
// pop of the same 100 records from an unlocked queue. Both in one run; the ratio counter is flush
// over plain. The invoker does nothing, so the figure is the step's own cost, not the script's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>

#include "Runtime/platform/GameCenterCallbacks.h"

namespace
{
const char* const kMethods[] = {"AuthenticateCallbackWrapper", "ProgressCallbackWrapper",
                                "ScoreCallbackWrapper", "TriggerUsersCallbackWrapper"};
const int kQueued = 100;
int s_Delivered = 0;

void CountCall(const char*, int argument)
{
    s_Delivered += argument;
}

void GameCenterFlushAgainstPlainPop(benchmark::State& state)
{
    SetGameCenterCallbackInvoker(&CountCall);
    double flushSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kQueued; ++i)
            QueueGameCenterCallback(kMethods[i & 3], i & 1);
        std::deque<std::pair<std::string, int>> plain;
        for (int i = 0; i < kQueued; ++i)
            plain.emplace_back(kMethods[i & 3], i & 1);

        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kQueued; ++frame)
            FlushGameCenterCallbacks();
        const auto middle = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kQueued; ++frame)
        {
            std::pair<std::string, int> entry = std::move(plain.front());
            plain.pop_front();
            CountCall(entry.first.c_str(), entry.second);
            benchmark::DoNotOptimize(entry);
        }
        const auto end = std::chrono::steady_clock::now();
        flushSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    SetGameCenterCallbackInvoker(nullptr);
    benchmark::DoNotOptimize(s_Delivered);
    state.SetItemsProcessed(state.iterations() * kQueued);
    state.counters["ratio"] = plainSeconds > 0.0 ? flushSeconds / plainSeconds : 0.0;
}
BENCHMARK(GameCenterFlushAgainstPlainPop);
} // namespace
