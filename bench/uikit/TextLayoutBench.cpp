// The glyph quads of a 1 000-character marked-up text (colours, alpha, bold, italic) printed by the
// kit's text engine, against a plain script loop writing the same number of quads into the same
// lists, each timed in the same iteration; "ratio" is text time over plain time per print.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/ScriptBenchHost.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kCharacters = 1000;
const int kPrints = 20;

// The engine module, the UI kit and the loops' assembly.
MonoManager* LoadTextBenchManager()
{
    return script_bench::LoadManager(VELTO_UIKIT_BENCH_DATA_DIR, {"VeltoUIKit.dll", "UIKitTextBench.dll"});
}

MonoMethod* LoopMethod(const char* name)
{
    return script_bench::LoopMethod(LoadTextBenchManager(), "UIKitTextBench", "TextLoops", name);
}

using script_bench::Invoke;

void BM_EmitQuadsAgainstPlainQuads(benchmark::State& state)
{
    MonoMethod* prepare = LoopMethod("Prepare");
    MonoMethod* text = LoopMethod("EmitText");
    MonoMethod* plain = LoopMethod("WritePlain");
    int length = 0;
    if (prepare == nullptr || text == nullptr || plain == nullptr || !Invoke(prepare, kCharacters, length) ||
        length != kCharacters)
    {
        state.SkipWithError("the text benchmark assembly did not load or did not make its text");
        return;
    }
    int result = 0;
    RunSideBySide(
        state, {"text_us_per_print", "plain_us_per_print", SideUnit::kMicroseconds, kPrints},
        "a script loop raised", [&] { return Invoke(text, kPrints, result) && result > 0; },
        [&] { benchmark::DoNotOptimize(Invoke(plain, kPrints, result)); });
}
BENCHMARK(BM_EmitQuadsAgainstPlainQuads)->Unit(benchmark::kMillisecond);
} // namespace
