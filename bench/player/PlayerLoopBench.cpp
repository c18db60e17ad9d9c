// Frames per second of PlayerLoop with every callback slot, module and service empty, and with
// 10 000 behaviours in the Update manager; the empty frame is also set against a plain loop of 50
// empty function calls, the two timed in alternation in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "bench/support/SideBySide.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
class CountingBehaviour : public Behaviour
{
public:
    CountingBehaviour() : Behaviour(kMemDefault, kCreateObjectDefault), m_Node(this) {}
    void Join() { GetBehaviourManager().QueueBehaviour(m_Node, 0); }
    void Update() override { ++updates; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    int updates = 0;

private:
    BehaviourManagerNode m_Node;
};

// The test device records each call by name; over millions of frames its present record alone
// would be the largest cost of an empty frame (string copies and page faults), so presents are
// only counted here.
class SilentGfxDevice : public TestGfxDevice
{
public:
    void PresentFrame() override { ++presents; }
    int64_t presents = 0;
};

// The managers a running player has, a device that does nothing, no module and no slot.
class LoopSetUp
{
public:
    LoopSetUp()
        : m_TimeManager(new TimeManager(kMemDefault, kCreateObjectDefault)),
          m_DelayedCalls(new DelayedCallManager(kMemDefault, kCreateObjectDefault))
    {
        SetGameManagerByIndex(kTimeManagerSlot, m_TimeManager.get());
        SetGameManagerByIndex(kDelayedCallManagerSlot, m_DelayedCalls.get());
        SetGfxDevice(&m_Device);
        CreateBehaviourManagers();
    }
    ~LoopSetUp()
    {
        m_Behaviours.clear();
        DestroyBehaviourManagers();
        SetGfxDevice(nullptr);
    }
    void AddBehaviours(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Behaviours.emplace_back(new CountingBehaviour());
            m_Behaviours.back()->Join();
        }
    }
    int UpdatesOfFirst() const { return m_Behaviours.empty() ? 0 : m_Behaviours.front()->updates; }

private:
    std::unique_ptr<TimeManager> m_TimeManager;
    std::unique_ptr<DelayedCallManager> m_DelayedCalls;
    SilentGfxDevice m_Device;
    std::vector<std::unique_ptr<CountingBehaviour>> m_Behaviours;
};

__attribute__((noinline)) void EmptyFunction()
{
    asm volatile("");
}

void FiftyEmptyCalls()
{
    void (*function)() = &EmptyFunction;
    benchmark::DoNotOptimize(function);
    for (int i = 0; i < 50; ++i)
        function();
}

void ReportFramesPerSecond(benchmark::State& state)
{
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

// Target: ratio 3 or less.
static void BM_PlayerLoopEmptyFrame(benchmark::State& state)
{
    LoopSetUp setUp;
    // Both sides in every iteration, in runs long enough that the two clock reads around each are
    // small beside them.
    const int kRunsPerSide = 64;
    SideBySideTimer timer;
    for (auto _ : state)
    {
        timer.Measured(
            []
            {
                for (int i = 0; i < kRunsPerSide; ++i)
                    benchmark::DoNotOptimize(PlayerLoop());
            });
        timer.Baseline(
            []
            {
                for (int i = 0; i < kRunsPerSide; ++i)
                    FiftyEmptyCalls();
            });
    }
    timer.Report(state, {"frame_ns", "fifty_calls_ns", SideUnit::kNanoseconds, double(kRunsPerSide)});
    const double frame = state.counters["frame_ns"];
    state.counters["frames_per_second"] = frame > 0.0 ? 1e9 / frame : 0.0;
    state.counters["ratio_to_fifty_calls"] = state.counters["ratio"];
}
BENCHMARK(BM_PlayerLoopEmptyFrame);

static void BM_PlayerLoop10000BehaviourUpdates(benchmark::State& state)
{
    LoopSetUp setUp;
    setUp.AddBehaviours(10000);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerLoop());
    ReportFramesPerSecond(state);
    if (setUp.UpdatesOfFirst() != int(state.iterations()))
        state.SkipWithError("a behaviour missed an Update");
}
BENCHMARK(BM_PlayerLoop10000BehaviourUpdates);
