// The toolkit's motion parts against what they stand for: 500 ping-pong scale tweens stepped by
// their own update (clock, rate, easing, curve, write) against the same scale writes by hand; and a
// member reference copying an int 10 000 times through its cached reflection against looking the
// field up by name for every copy. "ratio" is the toolkit's time over the baseline's.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/player/TimeManager.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kTweens = 500;
const int kCopies = 10000;

MonoMethod* Loop(const char* name, int parameterCount)
{
    return FindBenchMethod(VELTO_UIKIT_BENCH_DLL, "UIKitBench", "UIKitMotionLoops", name, parameterCount);
}

int CallForCount(MonoMethod* method, void** arguments = nullptr)
{
    MonoObject* result = nullptr;
    if (method == nullptr || !InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

// The toolkit module opened first, so that the benchmark assembly's reference to it resolves.
bool Prepared()
{
    static int prepared = -1;
    if (prepared >= 0)
        return prepared == kTweens;
    if (LoadBehaviourBenchMonoManager() == nullptr ||
        FindBenchMethod(VELTO_UIKIT_BENCH_TOOLKIT_DLL, "", "UIPropertyTween", "Update", 0) == nullptr)
        return (prepared = 0) == kTweens;
    if (!BehaviourManagersExist())
        CreateBehaviourManagers();
    if (GetTimeManagerOrNull() == nullptr)
        SetGameManagerByIndex(kTimeManagerSlot, CreateGameManagerFromCode(kClassIDTimeManager));
    int count = kTweens;
    void* arguments[] = {&count};
    prepared = CallForCount(Loop("Prepare", 1), arguments);
    return prepared == kTweens;
}

void BM_PropertyTweensAgainstHandWrittenWrites(benchmark::State& state)
{
    if (!Prepared())
    {
        state.SkipWithError("the toolkit benchmark assembly did not load");
        return;
    }
    TimeManager& time = GetTimeManager();
    time.SetFrameStep(1.0 / 60.0);
    MonoMethod* tweens = Loop("StepTweens", 0);
    MonoMethod* byHand = Loop("StepByHand", 0);
    SideBySideTimer timer;
    for (auto _ : state)
    {
        time.Update();
        if (timer.Measured([&] { return CallForCount(tweens); }) != kTweens ||
            timer.Baseline([&] { return CallForCount(byHand); }) != kTweens)
        {
            state.SkipWithError("a side stepped the wrong number of objects");
            return;
        }
    }
    time.SetFrameStep(0.0);
    timer.Report(state, {"tween_ns_per_object", "hand_ns_per_object", SideUnit::kNanoseconds, kTweens});
}
BENCHMARK(BM_PropertyTweensAgainstHandWrittenWrites)->Unit(benchmark::kMicrosecond);

void BM_MemberRefCopyAgainstLookupPerCopy(benchmark::State& state)
{
    if (!Prepared())
    {
        state.SkipWithError("the toolkit benchmark assembly did not load");
        return;
    }
    MonoMethod* cached = Loop("CopyThroughReferences", 1);
    MonoMethod* lookups = Loop("CopyWithLookups", 1);
    int count = kCopies;
    void* arguments[] = {&count};
    const int expected = CallForCount(lookups, arguments);
    SideBySideTimer timer;
    for (auto _ : state)
    {
        if (timer.Measured([&] { return CallForCount(cached, arguments); }) != expected ||
            timer.Baseline([&] { return CallForCount(lookups, arguments); }) != expected)
        {
            state.SkipWithError("a side copied other values");
            return;
        }
    }
    timer.Report(state, {"memberref_ns_per_copy", "lookup_ns_per_copy", SideUnit::kNanoseconds, kCopies});
}
BENCHMARK(BM_MemberRefCopyAgainstLookupPerCopy)->Unit(benchmark::kMicrosecond);
} // namespace
