// Materials per draw: SetPass of a material whose values did not change (the device's state
// caches hot) against setting the same render states on the device directly, measured in the same
// run (the ratio counter); and property writes by id per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "Runtime/Mono/TextAsset.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderClasses.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
// ZWrite is read from _ZW while cull and blend are fixed, so SetPass has a property to look up
// even when no value changes. The descriptors in BM_MaterialSetPassUnchanged spell out this pass's
// states by hand; a change to either needs the same change in the other, or the ratio compares
// different work.
const char kBenchShader[] = "Shader \"Bench/Material\" {\n"
                            "Properties {\n"
                            "    _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
                            "    _Shininess (\"Shininess\", Float) = 0.5\n"
                            "    _ZW (\"Z write\", Float) = 1\n"
                            "}\n"
                            "SubShader { Pass { ZWrite [_ZW] Cull Back Blend SrcAlpha OneMinusSrcAlpha } }\n"
                            "}";

// Every BenchMaterial with a device calls this, but the static's initializer runs just once per
// process, so the classes are not registered again for the second API level or the next benchmark.
void EnsureClasses()
{
    static const bool s_Registered = []
    {
        RegisterTextAssetClass();
        RegisterShaderClasses();
        // A missing GameObject class is taken as the sign that the full set of callbacks has yet
        // to be added. RegisterAllClasses comes last because it works on what the calls above have
        // added.
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Registered;
}

// One pair of clock reads brackets the whole batch, so the clock's own cost is spread over count
// calls. count is the divisor and must be above zero.
template <class Body> double NanosecondsPerCall(int count, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        body();
    const auto end = std::chrono::steady_clock::now();
    // The floating-point duration keeps fractions: 5000 ns over 256 calls gives 19.53, not 19.
    return std::chrono::duration<double, std::nano>(end - start).count() / count;
}

// A shader and a material made from it on a device of the API level; both go with the object.
struct BenchMaterial
{
    // With no device both pointers stay null, which is why the benchmarks test material before
    // using anything else.
    explicit BenchMaterial(benchmark::State& state, int apiLevel) : device(state, apiLevel, 64, 64)
    {
        if (device.Get() == nullptr)
            return;
        EnsureClasses();
        InitializeShaderRuntime();
        shader = static_cast<Shader*>(Object::CreateByClassID(kClassIDShader));
        shader->SetScriptText(kBenchShader);
        material = Velto::Material::CreateMaterial(*shader, 0);
    }
    // Takes things down in the reverse order of their making: the material before its shader, and
    // both before the shader runtime. The device member is destroyed after this body, so it is
    // still there for all of these calls.
    ~BenchMaterial()
    {
        if (material != nullptr)
            DeleteObject(material);
        if (shader != nullptr)
            DeleteObject(shader);
        ForgetDefaultMaterials();
        CleanupShaderRuntime();
    }
    // Declared first so that it is built before the constructor's body creates the shader and
    // material.
    BenchGLESDevice device;
    Shader* shader = nullptr;
    Velto::Material* material = nullptr;
};

void BM_MaterialSetPassUnchanged(benchmark::State& state)
{
    BenchMaterial bench(state, int(state.range(0)));
    if (bench.material == nullptr)
        return;
    GfxDevice& device = *bench.device.Get();
    GfxBlendState blend = {};
    blend.srcBlend = 5;
    blend.dstBlend = 10;
    blend.srcBlendAlpha = 5;
    blend.dstBlendAlpha = 10;
    blend.renderTargetWriteMask = 15;
    GfxDepthState depth = {};
    depth.depthWrite = 1;
    depth.depthFunc = 4;
    GfxRasterState raster = {};
    raster.cullMode = 2;
    GfxStencilState stencil = {};
    // The state objects are made once, outside the loop, so the direct side times only the four
    // Set calls.
    const DeviceBlendState* blendState = device.CreateBlendState(blend);
    const DeviceDepthState* depthState = device.CreateDepthState(depth);
    const DeviceRasterState* rasterState = device.CreateRasterState(raster);
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);

    // An untimed first call puts the pass's states on the device, so that even the first batch
    // finds nothing changed.
    bench.material->SetPass(0, 0);
    const int kBatch = 256;
    double passTotal = 0.0, directTotal = 0.0;
    for (auto _ : state)
    {
        // The two batches alternate within each iteration, so a slow spell of the machine falls on
        // both sides of the ratio.
        passTotal +=
            NanosecondsPerCall(kBatch, [&] { benchmark::DoNotOptimize(bench.material->SetPass(0, 0)); });
        directTotal += NanosecondsPerCall(kBatch,
                                          [&]
                                          {
                                              device.SetBlendState(blendState, 0.0f);
                                              device.SetDepthState(depthState);
                                              device.SetRasterState(rasterState);
                                              device.SetStencilState(stencilState, 0);
                                              benchmark::ClobberMemory();
                                          });
    }
    // Each total is a sum of per-call means, one per iteration, so dividing by the iterations is
    // enough: 3000 over 100 iterations is 30 ns a call. The benchmark's own time column instead
    // covers both batches, 512 calls an iteration.
    state.counters["setpass_ns"] = passTotal / double(state.iterations());
    state.counters["direct_ns"] = directTotal / double(state.iterations());
    state.counters["setpass/direct"] = directTotal > 0.0 ? passTotal / directTotal : 0.0;
}
BENCHMARK(BM_MaterialSetPassUnchanged)->Arg(2)->Arg(3);

void BM_MaterialSetColorAndFloat(benchmark::State& state)
{
    BenchMaterial bench(state, 3);
    if (bench.material == nullptr)
        return;
    // Built before the loop, so that making them from text is not counted in the writes.
    const ShaderLab::FastPropertyName color("_Color"), shininess("_Shininess");
    float value = 0.0f;
    for (auto _ : state)
    {
        // Climbs by 0.001 to about 1 and drops back to 0, so each write carries a value different
        // from the one before.
        value = value < 1.0f ? value + 0.001f : 0.0f;
        bench.material->SetColor(color, ColorRGBAf(value, value, value, 1.0f));
        bench.material->SetFloat(shininess, value);
    }
    // Two properties are written per iteration: a million iterations in half a second reports four
    // million writes/s.
    state.counters["writes/s"] =
        benchmark::Counter(double(state.iterations()) * 2.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MaterialSetColorAndFloat);
} // namespace
