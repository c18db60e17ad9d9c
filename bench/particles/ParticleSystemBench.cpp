// 100 systems of 1000 particles with six modules, 300 frames through the loop hooks: on the job
// scheduler, and on the main thread alone in the same run (the speed-up counter). Then one
// system's update per particle, and the resident size of a particle scene over ten minutes of frames.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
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

int s_Workers = 0;

double RunScene(bool withJobs)
{
    if (withJobs)
    {
        CreateJobScheduler();
        s_Workers = GetJobScheduler()->GetWorkerCount();
    }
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
    state.counters["workers"] = double(s_Workers);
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

// The process's resident size in MiB, from /proc/self/status; 0 when unreadable.
double ResidentMiB()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0.0;
    char line[256];
    double kib = 0.0;
    while (fgets(line, sizeof line, status) != nullptr)
    {
        if (strncmp(line, "VmRSS:", 6) == 0)
        {
            kib = atof(line + 6);
            break;
        }
    }
    fclose(status);
    return kib / 1024.0;
}

// Ten minutes of a particle scene at 60 frames a second (36 000 frames): 10 systems of 1000
// particles on the job scheduler, as the Player steps them. Reports the resident size after the
// first minute (frame 3 600), at the end and at its highest, and last over first. Target: 1.1 or less.
void BM_ParticleSceneResidentOverTenMinutes(benchmark::State& state)
{
    EnsureEngine();
    constexpr int kFramesPerMinute = 60 * 60;
    constexpr int kFrames = 10 * kFramesPerMinute;
    double first = 0.0, last = 0.0, peak = 0.0;
    for (auto _ : state)
    {
        CreateJobScheduler();
        s_Workers = GetJobScheduler()->GetWorkerCount();
        std::vector<Velto::GameObject*> objects;
        for (int i = 0; i < 10; ++i)
            MakeSystem(objects);
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= kFrames; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
            if (frame % 600 == 0)
            {
                const double resident = ResidentMiB();
                peak = std::max(peak, resident);
                if (frame == kFramesPerMinute)
                    first = resident;
            }
        }
        last = ResidentMiB();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Teardown(objects);
        DestroyJobScheduler();
    }
    state.counters["first_minute_mib"] = first;
    state.counters["last_mib"] = last;
    state.counters["peak_mib"] = peak;
    state.counters["ratio"] = first > 0.0 ? last / first : 0.0;
    state.counters["workers"] = double(s_Workers);
}
BENCHMARK(BM_ParticleSceneResidentOverTenMinutes)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
} // namespace
