// Making and destroying 1 000 2D bodies through the engine (a game object with a box collider and
// a rigidbody each, in either script order) beside a scene of other pairs: N trigger pairs
// (weightless dynamic boxes inside static trigger boxes, 100 to a trigger) and N touching pairs
// (dynamic boxes resting on a static floor, each touching it alone), stepped so that the contact
// listener holds them, for N of 1 000, 10 000 and 40 000. The new bodies stand apart, far from
// the pairs, and no step runs while they are made and destroyed. The same rounds run in the
// empty scene before the pairs are built and after they are gone: `make_ratio` and
// `destroy_ratio` are the cost per body beside the pairs over that in the empty scene (the least
// of 15 rounds of the thread's processor time), near 1 when a body costs what its own pairs cost.
// The smallest instance (`/1000`) runs in about a second. A scene that does not hold the pairs it
// was built for, or bodies that do not get their shapes, end the run with status 1.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bench/physics2d/Physics2DBenchEngine.h"
#include "bench/support/BodiesBesidePairs.h"

namespace
{
using namespace bench_pairs;

// body: 0 none, 1 dynamic, 2 dynamic without gravity.
Velto::GameObject* MakeBox(const Vector2f& position, const Vector2f& size, int body, bool trigger)
{
    Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
    object->GetTransform()->SetPosition(Vector3f(position.x, position.y, 0.0F));
    if (body != 0)
    {
        Rigidbody2D* rigidbody =
            static_cast<Rigidbody2D*>(AddComponent(*object, kClassIDRigidbody2D, nullptr, nullptr));
        if (body == 2)
            rigidbody->SetGravityScale(0.0F);
    }
    BoxCollider2D* collider =
        static_cast<BoxCollider2D*>(AddComponent(*object, kClassIDBoxCollider2D, nullptr, nullptr));
    collider->SetSize(size);
    if (trigger)
        collider->SetIsTrigger(true);
    return object;
}

// The other pairs: `pairs` trigger pairs and as many touching pairs, far from where the bodies
// under test are made.
bool BuildPairs(int pairs, std::vector<Velto::GameObject*>& objects)
{
    objects.push_back(MakeBox(Vector2f(1.5F * float(pairs) / 2.0F, -0.5F),
                              Vector2f(1.5F * float(pairs) + 10.0F, 1.0F), 0, false));
    for (int i = 0; i < pairs; ++i)
        objects.push_back(MakeBox(Vector2f(1.5F * float(i), 0.5F), Vector2f(1.0F, 1.0F), 1, false));
    // Blocks of 10 x 10 weightless boxes, each block inside one trigger.
    const int blocks = (pairs + 99) / 100;
    for (int block = 0; block < blocks; ++block)
    {
        const Vector2f corner(20.0F * float(block), 100.0F);
        objects.push_back(MakeBox(corner + Vector2f(4.5F, 4.5F), Vector2f(11.0F, 11.0F), 0, true));
        for (int i = 0; i < 100 && block * 100 + i < pairs; ++i)
            objects.push_back(
                MakeBox(corner + Vector2f(float(i % 10), float(i / 10)), Vector2f(0.5F, 0.5F), 2, false));
    }
    GetPhysics2DManager()->FixedStep();
    GetPhysics2DManager()->FixedStep();
    const size_t records = GetCollisionListener2D().GetRecordCount();
    if (records != size_t(2 * pairs))
    {
        std::fprintf(stderr, "built for %d trigger and %d touching pairs, the listener holds %zu\n", pairs,
                     pairs, records);
        return false;
    }
    return true;
}

Vector3f Place(int body)
{
    return Vector3f(-5000.0F + 3.0F * float(body % 32), 500.0F + 3.0F * float(body / 32), 0.0F);
}

bool OnItsRigidbody(Velto::GameObject& body)
{
    const Collider2D* collider =
        static_cast<const Collider2D*>(body.FindComponentOfClass(kClassIDCollider2D));
    return collider != nullptr && collider->GetAttachedRigidbody() != nullptr;
}

void Step()
{
    GetPhysics2DManager()->FixedStep();
}

const World kWorld = {"bench_physics2d_pairs",
                      kClassIDBoxCollider2D,
                      kClassIDRigidbody2D,
                      &Place,
                      &OnItsRigidbody,
                      &BuildPairs,
                      &Step};

const World& Ready()
{
    EnsurePhysics2DBenchEngine();
    if (GetPhysics2DWorld() == nullptr || GetPhysics2DManager() == nullptr)
        CannotRun(kWorld, "no 2D physics world");
    return kWorld;
}

void BM_BodiesBesidePairs2DColliderFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, Ready(), true);
}

void BM_BodiesBesidePairs2DRigidbodyFirst(benchmark::State& state)
{
    MeasureBesidePairs(state, Ready(), false);
}
} // namespace

// Target: make_ratio and destroy_ratio at most 1.5 at every size.
BENCHMARK(BM_BodiesBesidePairs2DColliderFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK(BM_BodiesBesidePairs2DRigidbodyFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
