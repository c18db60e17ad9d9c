#pragma once
// Two sides of a comparison timed in alternation in every iteration of a benchmark, so that both
// see the same machine state: the measured side (a script call, a laid-out page) and its baseline
// in the same run (the native loop doing the same work). The report gives each side per unit of
// work and "ratio", measured time over baseline time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

// How a side's counter shows its time: per unit of work, or units of work per second.
enum class SideUnit
{
    kNanoseconds,
    kMicroseconds,
    kMilliseconds,
    kPerSecond
};

// The counters of a report. A null name leaves that side's counter out.
struct SideBySideCounters
{
    const char* measured;
    const char* baseline;
    SideUnit unit;
    // Units of work in one iteration of each side.
    double unitsPerIteration;
};

class SideBySideTimer
{
public:
    // Times one call of `side` and returns what it returned.
    template <class Side> decltype(auto) Measured(Side&& side) { return Time(m_MeasuredSeconds, side); }
    template <class Side> decltype(auto) Baseline(Side&& side) { return Time(m_BaselineSeconds, side); }

    void Report(benchmark::State& state, const SideBySideCounters& counters) const
    {
        const double units = double(state.iterations()) * counters.unitsPerIteration;
        if (counters.measured != nullptr)
            state.counters[counters.measured] = Counter(m_MeasuredSeconds, units, counters.unit);
        if (counters.baseline != nullptr)
            state.counters[counters.baseline] = Counter(m_BaselineSeconds, units, counters.unit);
        state.counters["ratio"] = m_BaselineSeconds > 0.0 ? m_MeasuredSeconds / m_BaselineSeconds : 0.0;
    }

private:
    typedef std::chrono::steady_clock Clock;

    // Adds the call's time whatever it returns, void included.
    struct AddOnExit
    {
        double& seconds;
        Clock::time_point start;
        ~AddOnExit() { seconds += std::chrono::duration<double>(Clock::now() - start).count(); }
    };

    template <class Side> static decltype(auto) Time(double& seconds, Side& side)
    {
        AddOnExit timing{seconds, Clock::now()};
        return side();
    }

    static double Counter(double seconds, double units, SideUnit unit)
    {
        if (units <= 0.0)
            return 0.0;
        switch (unit)
        {
        case SideUnit::kNanoseconds:
            return seconds * 1e9 / units;
        case SideUnit::kMicroseconds:
            return seconds * 1e6 / units;
        case SideUnit::kMilliseconds:
            return seconds * 1e3 / units;
        case SideUnit::kPerSecond:
            return seconds > 0.0 ? units / seconds : 0.0;
        }
        return 0.0;
    }

    double m_MeasuredSeconds = 0.0;
    double m_BaselineSeconds = 0.0;
};

// The usual loop: every iteration runs `measured` (false when it failed: the benchmark stops with
// `failure`), then `baseline` (which keeps its result from the optimiser); then the report.
template <class Measured, class Baseline>
void RunSideBySide(benchmark::State& state, const SideBySideCounters& counters, const char* failure,
                   Measured&& measured, Baseline&& baseline)
{
    SideBySideTimer timer;
    for (auto _ : state)
    {
        if (!timer.Measured(measured))
        {
            state.SkipWithError(failure);
            return;
        }
        timer.Baseline(baseline);
    }
    timer.Report(state, counters);
}
