// Making and destroying 1 000 bodies through the engine (a game object with a box collider and a
// rigidbody each, in either script order) beside a scene of other pairs: N trigger pairs (kinematic
// boxes inside static trigger boxes, 100 to a trigger) and N touching pairs (dynamic boxes resting
// on a static floor, each touching it alone), stepped twice so that the kit holds them, for N of
// 1 000, 10 000 and 40 000. The new bodies stand apart, far from the pairs, and no step runs while
// they are made and destroyed. The same rounds run in the empty scene before the pairs are built
// and after they are gone: `make_ratio` and `destroy_ratio` are the cost per body beside the pairs
// over that in the empty scene (the least of 15 rounds of the thread's processor time), near 1 when a
// body costs what its own pairs cost. The smallest instance (`/1000`) runs in about a second. A
// scene that does not hold the pairs it was built for, or bodies that do not get their shapes, end
// the run with status 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "Host/physicskit/KitInternal.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "bench/physics/PhysicsBenchEngine.h"

namespace
{
const int kBodies = 1000;
const int kRounds = 15;

// This thread's processor seconds: the two scenes are timed minutes apart on a shared machine,
// and time the thread spends preempted would land on one side only.
double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A benchmark that cannot measure what it says ends the run with a failure status: a skipped
// row would pass unseen.
[[noreturn]] void CannotRun(const char* reason)
{
    std::fprintf(stderr, "bench_physics_pairs: %s\n", reason);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

Velto::GameObject* MakeBox(const Vector3f& position, const Vector3f& size, int body, bool trigger)
{
    Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
    object->GetTransform()->SetPosition(position);
    if (body != 0)
    {
        Rigidbody* rigidbody =
            static_cast<Rigidbody*>(AddComponent(*object, kClassIDRigidbody, nullptr, nullptr));
        rigidbody->SetIsKinematic(body == 2);
    }
    BoxCollider* collider =
        static_cast<BoxCollider*>(AddComponent(*object, kClassIDBoxCollider, nullptr, nullptr));
    collider->SetSize(size);
    if (trigger)
        collider->SetIsTrigger(true);
    return object;
}

// The other pairs: `pairs` trigger pairs and as many touching pairs, far from where the bodies
// under test are made.
std::vector<Velto::GameObject*> BuildPairs(int pairs)
{
    std::vector<Velto::GameObject*> objects;
    const int side = int(std::ceil(std::sqrt(double(pairs))));
    objects.push_back(MakeBox(Vector3f(0.0F, -0.5F, 0.0F),
                              Vector3f(3.0F * float(side) + 10.0F, 1.0F, 3.0F * float(side) + 10.0F), 0,
                              false));
    for (int i = 0; i < pairs; ++i)
        objects.push_back(
            MakeBox(Vector3f(3.0F * float(i % side - side / 2), 0.5F, 3.0F * float(i / side - side / 2)),
                    Vector3f(1.0F, 1.0F, 1.0F), 1, false));
    // Blocks of 10 x 10 kinematic boxes, each block inside one trigger.
    const int blocks = (pairs + 99) / 100;
    const int blockSide = int(std::ceil(std::sqrt(double(blocks))));
    for (int block = 0; block < blocks; ++block)
    {
        const Vector3f corner(20.0F * float(block % blockSide), 100.0F, 20.0F * float(block / blockSide));
        objects.push_back(
            MakeBox(corner + Vector3f(4.5F, 0.0F, 4.5F), Vector3f(11.0F, 2.0F, 11.0F), 0, true));
        for (int i = 0; i < 100 && block * 100 + i < pairs; ++i)
            objects.push_back(MakeBox(corner + Vector3f(float(i % 10), 0.0F, float(i / 10)),
                                      Vector3f(0.5F, 0.5F, 0.5F), 2, false));
    }
    PhysicsFixedStep();
    PhysicsFixedStep();
    const physicskit::SceneData& data = GetPhysicsScene()->getData();
    if (data.triggerPairs.size() != size_t(pairs) || data.touchingPairs.size() != size_t(pairs))
    {
        std::fprintf(stderr, "built for %d pairs, the scene holds %zu trigger and %zu touching pairs\n",
                     pairs, data.triggerPairs.size(), data.touchingPairs.size());
        CannotRun("the scene does not hold the pairs it was built for");
    }
    return objects;
}

// Microseconds per body to make kBodies bodies apart from each other, far from the pairs, with
// the collider added first or the rigidbody first, and to destroy them.
void MakeAndDestroyBodies(bool colliderFirst, double& makeUs, double& destroyUs)
{
    std::vector<Velto::GameObject*> objects;
    objects.reserve(kBodies);
    const double start = ThreadSeconds();
    for (int i = 0; i < kBodies; ++i)
    {
        Velto::GameObject* object = CreateGameObjectWithComponents("Body", "Transform", nullptr);
        object->GetTransform()->SetPosition(
            Vector3f(-5000.0F + 3.0F * float(i % 32), 500.0F, 3.0F * float(i / 32)));
        const int first = colliderFirst ? kClassIDBoxCollider : kClassIDRigidbody;
        const int second = colliderFirst ? kClassIDRigidbody : kClassIDBoxCollider;
        AddComponent(*object, first, nullptr, nullptr);
        AddComponent(*object, second, nullptr, nullptr);
        objects.push_back(object);
    }
    makeUs = (ThreadSeconds() - start) * 1e6 / double(kBodies);
    const Collider* last =
        static_cast<const Collider*>(objects.back()->FindComponentOfClass(kClassIDCollider));
    if (last == nullptr || last->GetAttachedRigidbody() == nullptr)
        CannotRun("a body made did not get its shape on its rigidbody");
    const double destroyStart = ThreadSeconds();
    for (Velto::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    destroyUs = (ThreadSeconds() - destroyStart) * 1e6 / double(kBodies);
}

// The two scenes are timed apart, not alternated: the least of the rounds, which a busy machine
// can only raise, stands for each.
double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

void Rounds(bool colliderFirst, std::vector<double>& make, std::vector<double>& destroy)
{
    for (int round = 0; round < kRounds; ++round)
    {
        double makeUs = 0.0, destroyUs = 0.0;
        MakeAndDestroyBodies(colliderFirst, makeUs, destroyUs);
        make.push_back(makeUs);
        destroy.push_back(destroyUs);
    }
}

void MeasureBesidePairs(benchmark::State& state, bool colliderFirst)
{
    EnsurePhysicsBenchEngine();
    if (GetPhysicsScene() == nullptr)
        CannotRun("no physics scene");
    const int pairs = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<double> emptyMake, emptyDestroy, make, destroy;
        Rounds(colliderFirst, emptyMake, emptyDestroy);
        std::vector<Velto::GameObject*> scene = BuildPairs(pairs);
        Rounds(colliderFirst, make, destroy);
        for (Velto::GameObject* object : scene)
            DestroyGameObjectHierarchy(*object);
        PhysicsFixedStep();
        Rounds(colliderFirst, emptyMake, emptyDestroy);
        state.counters["make_us_per_body"] = Least(make);
        state.counters["destroy_us_per_body"] = Least(destroy);
        state.counters["make_us_per_body_no_pairs"] = Least(emptyMake);
        state.counters["destroy_us_per_body_no_pairs"] = Least(emptyDestroy);
        state.counters["make_ratio"] = Least(make) / Least(emptyMake);
        state.counters["destroy_ratio"] = Least(destroy) / Least(emptyDestroy);
    }
}

void BM_BodiesBesidePairsColliderFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, true);
}

void BM_BodiesBesidePairsRigidbodyFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, false);
}
} // namespace

// Target: make_ratio and destroy_ratio at most 1.5 at every size.
BENCHMARK(BM_BodiesBesidePairsColliderFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_BodiesBesidePairsRigidbodyFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
