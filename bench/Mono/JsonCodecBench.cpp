// The JSON kit against the class library's data-contract JSON serializer on the same ~200 KB
// leaderboard payload, typed records both ways: decoding bytes into the records, and encoding the
// records into bytes. "ratio" is the kit's time over the serializer's per payload.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kPayloadsPerSide = 4;

MonoMethod* JsonMethod(const char* name, int parameterCount)
{
    return FindBenchMethod(VELTO_RESTKIT_BENCH_DLL, "RestKitBench", "JsonLoops", name, parameterCount);
}

int IntResult(MonoMethod* method, void** arguments)
{
    MonoObject* result = nullptr;
    if (method == nullptr || !InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

void KitAgainstSerializer(benchmark::State& state, const char* kitName, const char* baselineName)
{
    // The serializer reads the configuration system, which needs a configuration file name (the
    // file need not exist); an embedding host has none of its own.
    if (LoadBehaviourBenchMonoManager() != nullptr)
        mono_domain_set_config(mono_domain_get(), VELTO_RESTKIT_BENCH_DIR, "RestKitBench.config");
    const int bytes = IntResult(JsonMethod("Prepare", 0), nullptr);
    MonoObject* same = nullptr;
    MonoMethod* sameData = JsonMethod("SameData", 0);
    if (bytes <= 0 || sameData == nullptr || !InvokeBenchMethod(sameData, nullptr, &same) ||
        !*static_cast<bool*>(mono_object_unbox(same)))
    {
        state.SkipWithError("the JSON benchmark assembly or the baseline serializer did not load");
        return;
    }
    MonoMethod* kit = JsonMethod(kitName, 1);
    MonoMethod* baseline = JsonMethod(baselineName, 1);
    int count = kPayloadsPerSide;
    void* arguments[] = {&count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        timer.Measured([&] { return IntResult(kit, arguments); });
        timer.Baseline([&] { return IntResult(baseline, arguments); });
    }
    timer.Report(state, {"kit_us_per_payload", "serializer_us_per_payload", SideUnit::kMicroseconds,
                         double(kPayloadsPerSide)});
    state.counters["payload_bytes"] = bytes;
}

void BM_JsonDecodeRecords(benchmark::State& state)
{
    KitAgainstSerializer(state, "DecodeKit", "DecodeBaseline");
}
BENCHMARK(BM_JsonDecodeRecords)->Unit(benchmark::kMillisecond);

void BM_JsonEncodeRecords(benchmark::State& state)
{
    KitAgainstSerializer(state, "EncodeKit", "EncodeBaseline");
}
BENCHMARK(BM_JsonEncodeRecords)->Unit(benchmark::kMillisecond);
} // namespace
