// Creating 50 GLSL programs cold (compile, link, store the binary) and again from the program
// binary cache, on each OpenGL ES level. Each iteration times both on the same 50 texts and the run
// reports "cached_to_cold" = cache time / cold time (below 1: the cache is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/core/files/ApplicationFolders.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/ProgramBinaryCache.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const int kProgramCount = 50;

int Quiet(int, const char*, va_list)
{
    return 0;
}

// The driver keeps its own cache of compiled shaders; it goes to a folder of this run, so that a
// cold compile is cold and nothing is left behind.
struct BenchFolders
{
    BenchFolders()
    {
        char pattern[] = "/tmp/velto-glsl-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            root = pattern;
        if (!root.empty())
            setenv("MESA_SHADER_CACHE_DIR", (root + "/driver").c_str(), 1);
    }
    ~BenchFolders()
    {
        if (!root.empty())
            RemovePath(root.c_str());
    }
    std::string root;
} gBenchFolders;

// Distinct texts: the serial makes every iteration's programs new to the driver as well.
std::string ProgramText(int level, int serial, int index)
{
    const std::string constant = std::to_string(serial) + "." + std::to_string(index);
    if (level == 3)
        return "!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 "
               "_glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\nout highp vec2 uv;\nvoid "
               "main() {\n"
               "  gl_Position = glstate_matrix_mvp * _glesVertex * " +
               constant +
               ";\n  uv = _glesMultiTexCoord0.xy;\n}\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
               "uniform lowp vec4 _Color;\nin highp vec2 uv;\nout lowp vec4 _glesFragColor;\nvoid main() {\n"
               "  _glesFragColor = texture(_MainTex, uv) * _Color;\n}\n#endif\n";
    return "!!GLES#ifdef VERTEX\nattribute highp vec4 _glesVertex;\nattribute highp vec4 "
           "_glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\nvarying highp vec2 uv;\nvoid main() {\n"
           "  gl_Position = glstate_matrix_mvp * _glesVertex * " +
           constant +
           ";\n  uv = _glesMultiTexCoord0.xy;\n}\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\n"
           "uniform lowp vec4 _Color;\nvarying highp vec2 uv;\nvoid main() {\n"
           "  gl_FragColor = texture2D(_MainTex, uv) * _Color;\n}\n#endif\n";
}

bool CreateAll(GfxDevice& device, const std::vector<std::string>& texts)
{
    bool allSupported = true;
    for (const std::string& text : texts)
    {
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(text.c_str(), output);
        allSupported = allSupported && program != nullptr && program->IsSupported();
        device.DestroyGpuProgram(program);
    }
    return allSupported;
}

// Argument: API level.
void BM_Create50GlslPrograms(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    SetApplicationFolders("", "", (gBenchFolders.root + "/Caches").c_str());
    BenchGLESDevice bench(state, level, 64, 64);
    GfxDevice* device = bench.Get();
    if (device == nullptr)
        return;
    if (!gGraphicsCaps.hasBinaryShaders)
    {
        state.SkipWithError("no program binaries at this level");
        return;
    }
    // A program that fails prints its log; the run reports it as an error instead.
    SetConsolePrintCallback(&Quiet);

    static int serial = 0;
    double coldSeconds = 0.0, cachedSeconds = 0.0;
    bool supported = true;
    for (auto _ : state)
    {
        std::vector<std::string> texts;
        ++serial;
        for (int i = 0; i < kProgramCount; ++i)
            texts.push_back(ProgramText(level, serial, i));
        ClearShaderCache();

        const Clock::time_point start = Clock::now();
        supported = CreateAll(*device, texts) && supported;
        const Clock::time_point cold = Clock::now();
        supported = CreateAll(*device, texts) && supported;
        const Clock::time_point cached = Clock::now();
        coldSeconds += std::chrono::duration<double>(cold - start).count();
        cachedSeconds += std::chrono::duration<double>(cached - cold).count();
    }
    if (!supported)
        state.SkipWithError("a program did not compile");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cold_ms"] = coldSeconds * 1000.0 / iterations;
    state.counters["cached_ms"] = cachedSeconds * 1000.0 / iterations;
    state.counters["cached_to_cold"] = coldSeconds > 0.0 ? cachedSeconds / coldSeconds : 0.0;

    ClearShaderCache();
    SetConsolePrintCallback(nullptr);
    SetApplicationFolders("", "", "");
}
} // namespace

BENCHMARK(BM_Create50GlslPrograms)
    ->ArgNames({"level"})
    ->Arg(2)
    ->Arg(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
