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

#include <cmath>
#include <cstdio>
#include <vector>

#include "Host/physicskit/KitInternal.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "bench/physics/PhysicsBenchEngine.h"
#include "bench/support/BodiesBesidePairs.h"

namespace
{
using namespace bench_pairs;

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
bool BuildPairs(int pairs, std::vector<Velto::GameObject*>& objects)
{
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
        return false;
    }
    return true;
}

Vector3f Place(int body)
{
    return Vector3f(-5000.0F + 3.0F * float(body % 32), 500.0F, 3.0F * float(body / 32));
}

bool OnItsRigidbody(Velto::GameObject& body)
{
    const Collider* collider = static_cast<const Collider*>(body.FindComponentOfClass(kClassIDCollider));
    return collider != nullptr && collider->GetAttachedRigidbody() != nullptr;
}

const World kWorld = {"bench_physics_pairs", kClassIDBoxCollider, kClassIDRigidbody, &Place,
                      &OnItsRigidbody,       &BuildPairs,         &PhysicsFixedStep};

const World& Ready()
{
    EnsurePhysicsBenchEngine();
    if (GetPhysicsScene() == nullptr)
        CannotRun(kWorld, "no physics scene");
    return kWorld;
}

void BM_BodiesBesidePairsColliderFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, Ready(), true);
}

void BM_BodiesBesidePairsRigidbodyFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, Ready(), false);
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
