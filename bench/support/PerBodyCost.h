#pragma once
// What making bodies costs per body at 1 000, 10 000 and 100 000: three rounds of the three sizes,
// each made in an empty scene by `make` (microseconds per body), and each size's median reported;
// `ratio` is the cost at 100 000 over the one at 1 000, near 1 when a body costs the same however
// many there are.
#include <benchmark/benchmark.h>

#include <algorithm>

inline void ReportPerBodyCost(benchmark::State& state, double (*make)(int count))
{
    for (auto _ : state)
    {
        const int sizes[3] = {1000, 10000, 100000};
        double costs[3][3];
        for (int round = 0; round < 3; ++round)
            for (int size = 0; size < 3; ++size)
                costs[size][round] = make(sizes[size]);
        double median[3];
        for (int size = 0; size < 3; ++size)
        {
            std::sort(costs[size], costs[size] + 3);
            median[size] = costs[size][1];
        }
        state.counters["us_per_body_1k"] = median[0];
        state.counters["us_per_body_10k"] = median[1];
        state.counters["us_per_body_100k"] = median[2];
        state.counters["ratio"] = median[2] / median[0];
    }
}
