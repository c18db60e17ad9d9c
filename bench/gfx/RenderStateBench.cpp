// Render state through the device's state objects: 10 000 redundant and 10 000 changing sets, in
// calls per second, and the redundant sets against issuing their GL calls directly. The GL header
// comes in first with its prototypes, so that this file may call GL directly.
#include <GLES2/gl2.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "bench/gfx/BenchGLESDevice.h"

namespace
{
// Makes two sets of device state objects and times three loops in each iteration: binding the set
// that is already bound, switching between both sets, and sending a fixed group of GL calls. The
// set b is bound once before timing, and the switching loop ends on b, so the redundant loop
// starts with b as the last set given to the device. The loops step by 4 or 8, so kSets must stay
// a multiple of 8 for the rates to be true.
const int kSets = 10000;

struct StateSet
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    const DeviceRasterState* raster;
};

// Variants 0 and 1 differ in at least one field of each of the four descriptors, so going from one
// set to the other changes all four kinds. Fields not assigned here are the same in both variants.
StateSet MakeStates(GfxDevice& device, int variant)
{
    GfxBlendState blend = {};
    blend.srcBlend = variant ? 5 : 1;
    blend.dstBlend = variant ? 10 : 1;
    blend.srcBlendAlpha = 1;
    blend.dstBlendAlpha = variant ? 10 : 1;
    blend.blendOp = variant ? 0 : 1;
    blend.renderTargetWriteMask = variant ? 15 : 14;
    GfxDepthState depth = {};
    depth.depthWrite = variant ? 1 : 0;
    depth.depthFunc = variant ? 4 : 2;
    GfxStencilState stencil = {};
    stencil.stencilEnable = 1;
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = variant ? 8 : 3;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = variant ? 2 : 0;
    GfxRasterState raster = {};
    raster.cullMode = variant ? 2 : 1;
    raster.depthBias = variant;
    return {device.CreateBlendState(blend), device.CreateDepthState(depth),
            device.CreateStencilState(stencil), device.CreateRasterState(raster)};
}

// One state set is one setter call; four kinds in turn.
void SetStates(GfxDevice& device, const StateSet& set, int count)
{
    // A pass makes four setter calls, so 10000 gives 2500 passes; a count of 5 would make 8 calls.
    for (int i = 0; i < count; i += 4)
    {
        // The extra arguments 0.0f and 1 are the same for both sets, so only the state objects
        // tell one set from the other.
        device.SetBlendState(set.blend, 0.0f);
        device.SetDepthState(set.depth);
        device.SetStencilState(set.stencil, 1);
        device.SetRasterState(set.raster);
    }
}

// What the same sets cost when every one goes to GL.
void IssueDirectly(int count)
{
    // One pass of 17 GL calls stands for four state sets, so 10000 sets send 42500 GL calls.
    for (int i = 0; i < count; i += 4)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_STENCIL_TEST);
        glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 1, 0xFF);
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 1, 0xFF);
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilMask(0xFF);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        glPolygonOffset(0.0f, 1.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Argument: API level.
void BM_RenderStateSets(benchmark::State& state)
{
    BenchGLESDevice bench(state, static_cast<int>(state.range(0)), 16, 16);
    if (!bench.Get())
        return;
    GfxDevice& device = *bench.Get();
    const StateSet a = MakeStates(device, 0), b = MakeStates(device, 1);
    SetStates(device, b, 4);

    double redundant = 0.0, changing = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        SetStates(device, b, kSets);
        const auto t1 = std::chrono::steady_clock::now();
        // A pass makes 4 calls with a and 4 with b, so 1250 passes make the same 10000 calls as
        // the redundant loop, and each setter gets a different object from the one it got before.
        for (int i = 0; i < kSets; i += 8)
        {
            SetStates(device, a, 4);
            SetStates(device, b, 4);
        }
        const auto t2 = std::chrono::steady_clock::now();
        IssueDirectly(kSets);
        const auto t3 = std::chrono::steady_clock::now();
        redundant += Seconds(t0, t1);
        changing += Seconds(t1, t2);
        direct += Seconds(t2, t3);
    }
    const double calls = static_cast<double>(state.iterations()) * kSets;
    state.counters["redundant_calls_per_s"] = redundant > 0.0 ? calls / redundant : 0.0;
    state.counters["changing_calls_per_s"] = changing > 0.0 ? calls / changing : 0.0;
    state.counters["direct_sets_per_s"] = direct > 0.0 ? calls / direct : 0.0;
    // Below 1: skipping a redundant set costs less than sending its GL calls.
    state.counters["redundant_to_direct"] = direct > 0.0 ? redundant / direct : 0.0;
}
} // namespace

// The time column covers all three loops together; the counters split them.
BENCHMARK(BM_RenderStateSets)->ArgNames({"level"})->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
