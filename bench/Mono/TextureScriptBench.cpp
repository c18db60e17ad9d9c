// SetPixels32 and Apply of a 256 × 256 texture from script against the same native calls on the
// same pixels, each timed in the same iteration on a headless OpenGL ES 3 context; "ratio" is
// script time over native time per fill.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchGLDevice.h"
#include "bench/support/SideBySide.h"

namespace
{
// Fills one texture from one pixel array by two routes, a script loop and direct calls on the
// native object behind the same script texture. Script makes both the texture and the array, and
// the native side gets a pointer to the array's elements, so neither route works on a copy of its
// own. The graphics device has to exist before the texture is made and must outlive it.
MonoObject* CallLoop(const char* name, void** arguments, int count)
{
    return CallScriptApiLoop("TextureLoops", name, arguments, count);
}

void BM_SetPixels32AndApplyFromScriptAgainstNative(benchmark::State& state)
{
    BenchGLDevice device(64, 64);
    if (!device.Ready() || LoadBehaviourBenchMonoManager() == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or no benchmark assembly");
        return;
    }
    MonoObject* texture = CallLoop("MakeTexture", nullptr, 0);
    MonoObject* pixels = CallLoop("MakePixels", nullptr, 0);
    Texture2D* native = ScriptingObjectToObjectOf<Texture2D>(texture);
    if (native == nullptr || pixels == nullptr)
    {
        state.SkipWithError("the benchmark texture was not made");
        return;
    }
    MonoArray* array = reinterpret_cast<MonoArray*>(pixels);
    const ColorRGBAByte* data =
        static_cast<const ColorRGBAByte*>(ScriptingArrayElementAddress(array, 0, sizeof(ColorRGBAByte)));
    const int count = ScriptingArrayLength(array);
    void* arguments[] = {texture, pixels};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        timer.Measured(
            [&]
            {
                benchmark::DoNotOptimize(CallLoop("Fill", arguments, 2));
                // Waiting for the device inside both timed parts charges each side for its own
                // rendering work, so none of it spills into the other's time.
                GetGfxDevice().FinishRendering();
            });
        timer.Baseline(
            [&]
            {
                native->SetPixels32(0, data, count);
                native->Apply(false, false);
                GetGfxDevice().FinishRendering();
            });
    }
    // One call is one fill, hence the count of 1.
    timer.Report(state, {"script_us_per_fill", "native_us_per_fill", SideUnit::kMicroseconds, 1});
    // Runs before the local device is destroyed at the end of the function.
    DestroyObjectByInstanceID(native->GetInstanceID());
}
BENCHMARK(BM_SetPixels32AndApplyFromScriptAgainstNative)->Unit(benchmark::kMillisecond);
} // namespace
