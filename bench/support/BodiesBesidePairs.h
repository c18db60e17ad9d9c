#pragma once
// Making and destroying bodies beside a scene of other pairs, 3D or 2D: the rounds, their timing
// on the thread's processor clock and the counters. A world says how to build its pairs, step it,
// and which classes make a body.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"

namespace bench_pairs
{
const int kBodies = 1000;
const int kRounds = 15;

struct World
{
    const char* benchName;
    int colliderClass;  // the box collider a body gets
    int rigidbodyClass; // its rigidbody
    // The body's position, apart from the other bodies and far from the pairs.
    Vector3f (*place)(int body);
    // Whether the body's collider sits on its rigidbody.
    bool (*onItsRigidbody)(Velto::GameObject& body);
    // The other pairs, stepped until the world holds them (false when it does not).
    bool (*buildPairs)(int pairs, std::vector<Velto::GameObject*>& objects);
    void (*step)();
};

// This thread's processor seconds: the two scenes are timed minutes apart on a shared machine,
// and time the thread spends preempted would land on one side only.
inline double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A benchmark that cannot measure what it says ends the run with a failure status: a skipped
// row would pass unseen.
[[noreturn]] inline void CannotRun(const World& world, const char* reason)
{
    std::fprintf(stderr, "%s: %s\n", world.benchName, reason);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// Microseconds per body to make kBodies bodies, with the collider added first or the rigidbody
// first, and to destroy them.
inline void MakeAndDestroyBodies(const World& world, bool colliderFirst, double& makeUs, double& destroyUs)
{
    std::vector<Velto::GameObject*> objects;
    objects.reserve(kBodies);
    const double start = ThreadSeconds();
    for (int i = 0; i < kBodies; ++i)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents("Body", "Transform", nullptr);
        object->GetTransform()->SetPosition(world.place(i));
        AddComponent(*object, colliderFirst ? world.colliderClass : world.rigidbodyClass, nullptr, nullptr);
        AddComponent(*object, colliderFirst ? world.rigidbodyClass : world.colliderClass, nullptr, nullptr);
        objects.push_back(object);
    }
    makeUs = (ThreadSeconds() - start) * 1e6 / double(kBodies);
    if (!world.onItsRigidbody(*objects.back()))
        CannotRun(world, "a body made did not get its shape on its rigidbody");
    const double destroyStart = ThreadSeconds();
    for (Velto::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    destroyUs = (ThreadSeconds() - destroyStart) * 1e6 / double(kBodies);
}

// The two scenes are timed apart, not alternated: the least of the rounds, which a busy machine
// can only raise, stands for each.
inline double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

inline void Rounds(const World& world, bool colliderFirst, std::vector<double>& make,
                   std::vector<double>& destroy)
{
    for (int round = 0; round < kRounds; ++round)
    {
        double makeUs = 0.0, destroyUs = 0.0;
        MakeAndDestroyBodies(world, colliderFirst, makeUs, destroyUs);
        make.push_back(makeUs);
        destroy.push_back(destroyUs);
    }
}

// The rounds in the empty scene, beside state.range(0) pairs, and in the empty scene again.
inline void MeasureBesidePairs(benchmark::State& state, const World& world, bool colliderFirst)
{
    const int pairs = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<double> emptyMake, emptyDestroy, make, destroy;
        Rounds(world, colliderFirst, emptyMake, emptyDestroy);
        std::vector<Velto::GameObject*> scene;
        if (!world.buildPairs(pairs, scene))
            CannotRun(world, "the scene does not hold the pairs it was built for");
        Rounds(world, colliderFirst, make, destroy);
        for (Velto::GameObject* object : scene)
            DestroyGameObjectHierarchy(*object);
        world.step();
        Rounds(world, colliderFirst, emptyMake, emptyDestroy);
        state.counters["make_us_per_body"] = Least(make);
        state.counters["destroy_us_per_body"] = Least(destroy);
        state.counters["make_us_per_body_no_pairs"] = Least(emptyMake);
        state.counters["destroy_us_per_body_no_pairs"] = Least(emptyDestroy);
        state.counters["make_ratio"] = Least(make) / Least(emptyMake);
        state.counters["destroy_ratio"] = Least(destroy) / Least(emptyDestroy);
    }
}
} // namespace bench_pairs
