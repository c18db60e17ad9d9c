// A frame's worth of cloud key-value changes: 100 values set through the bridge's natives and
// written at the run-loop turn (one atomic replace of the store file), against the bare atomic
// write of the same file text. "ratio" is bridge time over bare time; it stays near 1 while the
// turn coalesces the changes into one write.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "Classes/iCloudBridge.h"
#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "Host/services/iCloudEmulation.h"
#include "bench/support/SideBySide.h"

extern "C" void _iCloudSetInt(int32_t value, const char* key);
extern "C" void _iCloudSetString(const char* value, const char* key);

namespace
{
const int kValues = 100;

CloudValue StoreAsValue()
{
    CloudValue root;
    root.kind = CloudValue::kObject;
    for (const std::string& key : iCloudEmulation::Shared().Keys())
        root.members[key] = *iCloudEmulation::Shared().Find(key);
    return root;
}

void BM_CloudStoreFrameOfChanges(benchmark::State& state)
{
    char pattern[] = "/tmp/velto-bench-cloud-XXXXXX";
    if (mkdtemp(pattern) == nullptr || !SetupSandbox(pattern))
        return state.SkipWithError("no sandbox");
    const std::string home = pattern;
    iCloudEmulation::Shared().Reset();
    std::string keys[kValues];
    for (int i = 0; i < kValues; ++i)
        keys[i] = "key" + std::to_string(i);
    const std::string text(200, 'x');

    SideBySideTimer timer;
    int generation = 0;
    for (auto _ : state)
    {
        ++generation;
        timer.Measured(
            [&]
            {
                for (int i = 0; i < kValues; i += 2)
                {
                    _iCloudSetInt(generation + i, keys[i].c_str());
                    _iCloudSetString(text.c_str(), keys[i + 1].c_str());
                }
                RuniCloudBridgeTurn();
            });
        // The same bytes, replaced in one step without the bridge.
        std::string stored;
        WriteCloudJson(StoreAsValue(), &stored);
        stored += '\n';
        const std::string bare = home + "/bare.json";
        const bool written =
            timer.Baseline([&] { return WriteFileAtomically(bare, stored.data(), stored.size(), nullptr); });
        if (!written)
            return state.SkipWithError("the bare write failed");
    }
    timer.Report(state, {"bridge_ms_per_frame", "bare_ms_per_frame", SideUnit::kMilliseconds, 1.0});
    iCloudEmulation::Shared().Reset();
    system(("rm -rf '" + home + "'").c_str());
}
} // namespace

BENCHMARK(BM_CloudStoreFrameOfChanges)->Unit(benchmark::kMillisecond)->Iterations(50);
