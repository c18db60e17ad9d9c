// 100 systems of 1000 particles with six modules, 300 frames through the loop hooks: on the job
// scheduler, and on the main thread alone in the same run (the speed-up counter). Then one
// system's update per particle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "Runtime/core/jobs/JobScheduler.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/player/PlayerClasses.h"
#include "bench/support/BenchPlayerEngine.h"

namespace
{
float s_DeltaTime = 1.0f / 60.0f;

const ParticleSystemHost& BenchHost()
{
    static const ParticleSystemHost s_Host = {
        [] { return s_DeltaTime; },
        [] { return 0.02f; },
        [] { return 0.0; },
        [] { return 0.0; },
        [] { return 0; },
        []() -> IPhysics* { return nullptr; },
        []() -> IRaycast* { return nullptr; },
    };
    return s_Host;
}

void EnsureEngine()
{
    static const bool s_Ready = []
    {
        StartBenchPlayerEngine();
        SetParticleSystemHost(&BenchHost());
        return true;
    }();
    (void)s_Ready;
}

// A system that keeps about 1000 particles alive with six modules on.
ParticleSystem* MakeSystem(std::vector<Velto::GameObject*>& objects)
{
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("Bench", "Transform", nullptr);
    objects.push_back(gameObject);
    core::string error;
    ParticleSystem* system =
        static_cast<ParticleSystem*>(AddComponent(*gameObject, kClassIDParticleSystem, nullptr, &error));
    system->Stop();
    system->Clear();
    system->GetSettings().randomSeed = 11;
    system->GetInitialModule().startLifetime.SetScalar(1.0f);
    system->GetInitialModule().maxNumParticles = 1000;
    system->GetEmissionModule().data.rate.SetScalar(1000.0f);
    system->GetVelocityModule().SetEnabled(true);
    system->GetForceModule().SetEnabled(true);
    system->GetClampVelocityModule().SetEnabled(true);
    system->GetRotationModule().SetEnabled(true);
    system->GetClampVelocityModule().magnitude.SetScalar(3.0f);
    system->Play();
    system->Simulate(1.0f, true);
    system->Play();
    return system;
}

void Teardown(std::vector<Velto::GameObject*>& objects)
{
    ParticleSystem::WaitForUpdateJobs();
    for (Velto::GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    objects.clear();
}

double RunScene(bool withJobs)
{
    if (withJobs)
        CreateJobScheduler();
    std::vector<Velto::GameObject*> objects;
    for (int i = 0; i < 100; ++i)
        MakeSystem(objects);
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 300; ++frame)
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Teardown(objects);
    if (withJobs)
        DestroyJobScheduler();
    return seconds;
}

void BM_HundredSystemsOnTheJobScheduler(benchmark::State& state)
{
    EnsureEngine();
    double jobs = 0.0, single = 0.0;
    for (auto _ : state)
    {
        single += RunScene(false);
        const double seconds = RunScene(true);
        jobs += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["speedup"] = jobs > 0.0 ? single / jobs : 0.0;
    state.counters["workers"] = double(std::max(1, int(std::thread::hardware_concurrency()) - 1));
}
BENCHMARK(BM_HundredSystemsOnTheJobScheduler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneSystemPerParticle(benchmark::State& state)
{
    EnsureEngine();
    std::vector<Velto::GameObject*> objects;
    ParticleSystem* system = MakeSystem(objects);
    int64_t particles = 0;
    for (auto _ : state)
    {
        system->Update(system->GetMainStore(), 1.0f / 60.0f, false, false, 0);
        particles += system->GetParticleCount();
    }
    state.counters["ns/particle"] =
        benchmark::Counter(double(particles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Teardown(objects);
}
BENCHMARK(BM_OneSystemPerParticle);
} // namespace
