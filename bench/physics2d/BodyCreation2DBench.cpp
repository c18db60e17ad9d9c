// Making 2D bodies through the engine (a game object with a box collider and a rigidbody each) in
// rows of touching boxes, so every body touches the one before it as it is made: 1 000, 10 000 and
// 100 000, each in an empty scene, three rounds in one run, timed per body (each size's median).
// `ratio` is the per-body cost at 100 000 over the one at 1 000: near 1 when making a body costs
// the same however many there are.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "bench/physics2d/Physics2DBenchEngine.h"
#include "bench/support/BenchClock.h"

namespace
{
// Microseconds per body to make `count` unit boxes in rows of 100 along x, each touching the one
// before it, the rows 2 apart.
double MakeBodies(int count)
{
    std::vector<Velto::GameObject*> objects;
    objects.reserve(size_t(count));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
        object->GetTransform()->SetPosition(Vector3f(float(i % 100), float(i / 100) * 2.0F, 0.0F));
        AddComponent(*object, kClassIDBoxCollider2D, nullptr, nullptr);
        AddComponent(*object, kClassIDRigidbody2D, nullptr, nullptr);
        objects.push_back(object);
    }
    const double seconds = SecondsSince(start);
    for (Velto::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    return seconds * 1e6 / double(count);
}

void BM_Making2DBodiesCostsTheSamePerBodyAtAnyCount(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    for (auto _ : state)
    {
        // Three rounds of the three sizes, each made in an empty scene; the median of each size.
        const int sizes[3] = {1000, 10000, 100000};
        double costs[3][3];
        for (int round = 0; round < 3; ++round)
            for (int size = 0; size < 3; ++size)
                costs[size][round] = MakeBodies(sizes[size]);
        double median[3];
        for (int size = 0; size < 3; ++size)
        {
            std::sort(costs[size], costs[size] + 3);
            median[size] = costs[size][1];
        }
        state.counters["us_per_body_1k"] = median[0];
        state.counters["us_per_body_10k"] = median[1];
        state.counters["us_per_body_100k"] = median[2];
        state.counters["ratio"] = median[2] / median[0];
    }
}
} // namespace

BENCHMARK(BM_Making2DBodiesCostsTheSamePerBodyAtAnyCount)->Unit(benchmark::kSecond)->Iterations(1);
