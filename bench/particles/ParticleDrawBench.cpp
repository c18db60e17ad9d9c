// Drawing cost per frame: 10 000 billboard particles sorted by depth and written as view-space
// quads at a 64x64 view, and the legacy sorted-billboard path with 16 250 drifting particles. Each reports
// its time against a plain copy of the same vertex bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Runtime/core/math/Rand.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/particles/LegacyParticles.h"
#include "Runtime/particles/ParticleSystemGeometry.h"
#include "Runtime/player/PlayerClasses.h"
#include "bench/support/BenchPlayerEngine.h"

namespace
{
void EnsureDrawEngine()
{
    static const bool s_Ready = []
    {
        StartBenchPlayerEngine();
        return true;
    }();
    (void)s_Ready;
}

// Seconds of a plain copy of bytes, the baseline.
double CopySeconds(size_t bytes, int repeats)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        from[size_t(i) % bytes] = uint8_t(i);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void BM_BillboardsSortedAndWritten(benchmark::State& state)
{
    const uint32_t n = 10000;
    ParticleSystemParticles particles;
    particles.Resize(n);
    Rand rand(7);
    for (uint32_t i = 0; i < n; ++i)
    {
        particles.position[i] = Vector3f(rand.GetSignedFloat() * 5.0f, rand.GetSignedFloat() * 5.0f,
                                         -10.0f - 20.0f * rand.GetFloat());
        particles.velocity[i] = particles.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        particles.rotation[i] = rand.GetFloat();
        particles.size[i] = 0.5f;
        particles.color[i] = ColorRGBAByte(255, 255, 255, 255);
        particles.randomSeed[i] = rand.Get();
        particles.lifetime[i] = particles.startLifetime[i] = 1.0f;
    }
    std::vector<ColorRGBAByte> colors(n, ColorRGBAByte(255, 255, 255, 255));
    std::vector<float> sizes(n, 0.5f);
    ParticleSystem::RenderDataBuffers data{colors.data(), sizes.data(), nullptr};
    std::vector<ParticleBillboardVertex> out(4 * n);
    Matrix4x4f view, local;
    view.SetIdentity();
    local.SetIdentity();
    ParticleDrawContext context;
    context.Setup(view, local, 0, 1.0f, 1, 1);
    context.clampA = -0.064f; // 64 wide at the far plane 1000, max size 1
    double total = 0.0;
    for (auto _ : state)
    {
        // Reverse the depths so that every frame sorts.
        for (uint32_t i = 0; i < n; ++i)
            particles.position[i].z = -30.0f - particles.position[i].z;
        const auto start = std::chrono::steady_clock::now();
        SortParticles(view, particles, 1, &data);
        WriteBillboardVertices(context, particles, data, out.data(), 0, n);
        benchmark::DoNotOptimize(out.data());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perFrame = total / double(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["ratio_to_copy"] =
        perFrame / CopySeconds(out.size() * sizeof(ParticleBillboardVertex), 50);
}
BENCHMARK(BM_BillboardsSortedAndWritten)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LegacySortedBillboards(benchmark::State& state)
{
    EnsureDrawEngine();
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Legacy", "Transform", nullptr);
    core::string error;
    EllipsoidParticleEmitter* emitter = static_cast<EllipsoidParticleEmitter*>(
        AddComponent(*gameObject, kClassIDEllipsoidParticleEmitter, nullptr, &error));
    ParticleRenderer* renderer =
        static_cast<ParticleRenderer*>(AddComponent(*gameObject, kClassIDParticleRenderer, nullptr, &error));
    const int n = kMaxLegacyParticles;
    std::vector<ScriptLegacyParticle> records(static_cast<size_t>(n));
    Rand rand(9);
    for (ScriptLegacyParticle& r : records)
    {
        r = ScriptLegacyParticle();
        r.position = Vector3f(rand.GetSignedFloat() * 5.0f, rand.GetSignedFloat() * 5.0f,
                              -10.0f - 20.0f * rand.GetFloat());
        r.size = 0.5f;
        r.energy = r.startEnergy = 1.0f;
        r.color[0] = r.color[1] = r.color[2] = r.color[3] = 1.0f;
    }
    emitter->AssignParticles(records.data(), n);
    emitter->GetInfo().useWorldSpace = true;
    renderer->m_StretchParticles = ParticleRenderer::kSortedBillboard;
    std::vector<LegacyParticleVertex> out(static_cast<size_t>(4 * n));
    Matrix4x4f view;
    view.SetIdentity();
    // The first draw sorts the random order; later frames start from the order left behind, as
    // they do while particles drift a little between frames.
    renderer->WriteQuads(*emitter, view, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), 64.0f,
                         1000.0f, false, out.data());
    double total = 0.0;
    for (auto _ : state)
    {
        for (Particle& p : emitter->GetParticles())
            p.position.z += rand.GetSignedFloat() * 0.01f;
        const auto start = std::chrono::steady_clock::now();
        renderer->WriteQuads(*emitter, view, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f), 64.0f,
                             1000.0f, false, out.data());
        benchmark::DoNotOptimize(out.data());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perFrame = total / double(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["ratio_to_copy"] = perFrame / CopySeconds(out.size() * sizeof(LegacyParticleVertex), 50);
    DestroyGameObjectHierarchy(*gameObject);
}
BENCHMARK(BM_LegacySortedBillboards)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
