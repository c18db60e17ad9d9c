#pragma once
// What one operation costs against a table of 200 entries and of 2 000: `cost(size)` gives
// microseconds per operation; `ratio` is the larger table's over the smaller's, near 1 when an
// operation costs the same however full the table.
#include <benchmark/benchmark.h>

namespace bench_support
{
template <typename Cost> void ReportTenfoldCost(benchmark::State& state, Cost cost)
{
    double small = 0, large = 0;
    for (auto _ : state)
    {
        small = cost(200);
        large = cost(2000);
    }
    state.counters["us_at_200"] = small;
    state.counters["us_at_2000"] = large;
    state.counters["ratio"] = small > 0 ? large / small : 0;
}
} // namespace bench_support
