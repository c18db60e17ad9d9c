// Making bodies through the engine (a game object with a box collider and a rigidbody each) in
// rows of touching boxes, so every body makes a pair with the one before it as it is made: 1 000,
// 10 000 and 100 000, each in an empty scene, timed per body (bench/support/PerBodyCost.h); then
// destroying them in the order they were made, timed per body as well (the destroy_ counters).
// Memory is set up as the player sets it up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/Rigidbody.h"
#include "bench/physics/PhysicsBenchEngine.h"
#include "bench/support/BenchClock.h"
#include "bench/support/PerBodyCost.h"

namespace
{
// Microseconds per body to make `count` unit boxes in rows of 100 along x, each touching the one
// before it, the rows 2 apart on a square; and to destroy them again.
void MakeAndDestroyBodies(int count, double (&costs)[2])
{
    std::vector<Velto::GameObject*> objects;
    objects.reserve(size_t(count));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
        object->GetTransform()->SetPosition(
            Vector3f(float(i % 100), float(i / 100 / 100) * 2.0F, float(i / 100 % 100) * 2.0F));
        AddComponent(*object, kClassIDBoxCollider, nullptr, nullptr);
        AddComponent(*object, kClassIDRigidbody, nullptr, nullptr);
        objects.push_back(object);
    }
    costs[0] = SecondsSince(start) * 1e6 / double(count);
    const auto destroyStart = std::chrono::steady_clock::now();
    for (Velto::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    costs[1] = SecondsSince(destroyStart) * 1e6 / double(count);
}

void BM_MakingBodiesCostsTheSamePerBodyAtAnyCount(benchmark::State& state)
{
    EnsurePhysicsBenchEngine();
    static const char* const kPrefixes[2] = {"", "destroy_"};
    ReportPerBodyCosts<2>(state, kPrefixes, &MakeAndDestroyBodies);
}
} // namespace

BENCHMARK(BM_MakingBodiesCostsTheSamePerBodyAtAnyCount)->Unit(benchmark::kSecond)->Iterations(1);
