#pragma once
// What making bodies costs per body at 1 000, 10 000 and 100 000: three rounds of the three sizes,
// each made in an empty scene by `make` (microseconds per body), and each size's median reported;
// `ratio` is the cost at 100 000 over the one at 1 000, near 1 when a body costs the same however
// many there are. ReportPerBodyCosts does the same for several costs of one round (making and
// destroying, say), each under its own counter prefix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>

template <size_t N>
void ReportPerBodyCosts(benchmark::State& state, const char* const (&prefixes)[N],
                        void (*round)(int count, double (&costs)[N]))
{
    for (auto _ : state)
    {
        const int sizes[3] = {1000, 10000, 100000};
        double costs[N][3][3];
        for (int turn = 0; turn < 3; ++turn)
            for (int size = 0; size < 3; ++size)
            {
                double each[N];
                round(sizes[size], each);
                for (size_t cost = 0; cost < N; ++cost)
                    costs[cost][size][turn] = each[cost];
            }
        for (size_t cost = 0; cost < N; ++cost)
        {
            double median[3];
            for (int size = 0; size < 3; ++size)
            {
                std::sort(costs[cost][size], costs[cost][size] + 3);
                median[size] = costs[cost][size][1];
            }
            const std::string prefix = prefixes[cost];
            state.counters[prefix + "us_per_body_1k"] = median[0];
            state.counters[prefix + "us_per_body_10k"] = median[1];
            state.counters[prefix + "us_per_body_100k"] = median[2];
            state.counters[prefix + "ratio"] = median[2] / median[0];
        }
    }
}

inline void ReportPerBodyCost(benchmark::State& state, double (*make)(int count))
{
    static double (*s_Make)(int) = nullptr;
    s_Make = make;
    static const char* const kPrefixes[1] = {""};
    ReportPerBodyCosts<1>(state, kPrefixes, [](int count, double(&costs)[1]) { costs[0] = s_Make(count); });
}
