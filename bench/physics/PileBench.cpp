// Spheres piling onto a floor for 300 fixed steps through the engine (game objects, bodies,
// colliders, the write-back of every pose, contact reports gathered by the kit for every pair;
// no class here takes the collision messages, so none are delivered) against the same world built
// and stepped on raw Bullet calls with the engine's solver settings (6 iterations, its sleep
// thresholds, angular drag and contact friction) in the same run: 500 spheres dropped with a
// seeded jitter, so that they pile and settle late, each side in one go and each going first in
// every other iteration; 1 000 spheres in columns with the two sides alternated in runs of many
// steps, so each stays warm in the caches; and boxes at scale (a free fall of 1 000 and 10 000,
// a 10 000-box pile once settled), per body per step, with the engine's default contacts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsStep.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "bench/physics/PhysicsBenchEngine.h"
#include "bench/support/BenchClock.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kBodies = 500;
const int kSteps = 300;
const int kColumns = 10;
// How far each sphere of the pile starts off its column, at most, along x and z.
const float kPileJitter = 0.3F;

// A seeded value in [-1, 1] for body i and axis: the same on both sides and from run to run.
float Jitter(int i, int axis)
{
    uint32_t h = uint32_t(i) * 2654435761U ^ uint32_t(axis + 1) * 2246822519U;
    h ^= h >> 15;
    h *= 2246822519U;
    h ^= h >> 13;
    return float(h & 0xFFFFU) / 32767.5F - 1.0F;
}

btVector3 BodyPosition(int i, float jitter)
{
    const int layer = i / (kColumns * kColumns);
    const int row = (i / kColumns) % kColumns;
    const int column = i % kColumns;
    return btVector3(float(column) * 1.1F - 5.0F + jitter * Jitter(i, 0), 1.0F + float(layer) * 1.1F,
                     float(row) * 1.1F - 5.0F + jitter * Jitter(i, 1));
}

struct EngineScene
{
    std::vector<Velto::GameObject*> objects;

    EngineScene(int bodies, float jitter)
    {
        Velto::GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
        floor->GetTransform()->SetPosition(Vector3f(0.0F, -0.5F, 0.0F));
        BoxCollider* box =
            static_cast<BoxCollider*>(AddComponent(*floor, kClassIDBoxCollider, nullptr, nullptr));
        box->SetSize(Vector3f(40.0F, 1.0F, 40.0F));
        box->GetKitShape()->getActor().setGroup(2);
        objects.push_back(floor);
        for (int i = 0; i < bodies; ++i)
        {
            Velto::GameObject* ball = CreateGameObjectWithComponents("Ball", "Transform", nullptr);
            const btVector3 p = BodyPosition(i, jitter);
            ball->GetTransform()->SetPosition(Vector3f(p.x(), p.y(), p.z()));
            AddComponent(*ball, kClassIDSphereCollider, nullptr, nullptr);
            Rigidbody* body =
                static_cast<Rigidbody*>(AddComponent(*ball, kClassIDRigidbody, nullptr, nullptr));
            // Every pair reports start, end and touch, as for scripts with "OnCollisionStay".
            body->GetKitActor()->setGroup(2);
            objects.push_back(ball);
        }
    }
    ~EngineScene()
    {
        for (Velto::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
    // Checked every tenth step: a cost both sides pay alike.
    bool AllAsleep() const
    {
        for (Velto::GameObject* object : objects)
            if (Rigidbody* body =
                    static_cast<Rigidbody*>(object->FindComponentOfExactClass(kClassIDRigidbody)))
                if (!body->IsSleeping())
                    return false;
        return true;
    }
};

// The engine's defaults: the physics manager's solver iterations and sleep thresholds, the body's
// angular drag.
const int kEngineSolverIterations = 6;
const float kEngineSleepVelocity = 0.15F;
const float kEngineSleepAngularVelocity = 0.14F;
const float kEngineAngularDrag = 0.05F;
// The engine's default material gives every pair a friction of 0.6; Bullet multiplies the two
// bodies' frictions, so each raw body has the square root.
const float kRawBodyFriction = std::sqrt(0.6F);

// A Bullet world made directly with the engine's solver settings, and its bodies.
struct RawWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawWorld()
    {
        world.setGravity(btVector3(0.0F, -9.81F, 0.0F));
        world.getSolverInfo().m_numIterations = kEngineSolverIterations;
    }
    ~RawWorld() { Clear(); }
    // The bodies leave the world; a derived world calls it before its shapes go.
    void Clear()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        bodies.clear();
    }
    void AddFloor(btCollisionShape& shape)
    {
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0F, nullptr, &shape);
        floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0F, -0.5F, 0.0F));
        floorInfo.m_friction = kRawBodyFriction;
        bodies.emplace_back(new btRigidBody(floorInfo));
        world.addRigidBody(bodies.back().get());
    }
    // A body of mass 1 with the engine's drag, friction and sleep thresholds.
    void AddBody(btCollisionShape& shape, const btVector3& inertia, const btVector3& position)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        info.m_angularDamping = kEngineAngularDrag;
        info.m_friction = kRawBodyFriction;
        info.m_linearSleepingThreshold = kEngineSleepVelocity;
        info.m_angularSleepingThreshold = kEngineSleepAngularVelocity;
        bodies.emplace_back(new btRigidBody(info));
        world.addRigidBody(bodies.back().get());
    }
};

// The same bodies and shapes made directly: what Bullet costs on its own.
struct RawScene : RawWorld
{
    btBoxShape floorShape{btVector3(20.0F, 0.5F, 20.0F)};
    btSphereShape sphere{0.5F};

    RawScene(int count, float jitter)
    {
        AddFloor(floorShape);
        btVector3 inertia;
        sphere.calculateLocalInertia(1.0F, inertia);
        for (int i = 0; i < count; ++i)
            AddBody(sphere, inertia, BodyPosition(i, jitter));
    }
    ~RawScene() { Clear(); }
    bool AllAsleep() const
    {
        for (const auto& body : bodies)
            if (!body->isStaticObject() && body->isActive())
                return false;
        return true;
    }
};

void BM_PilingBodiesEngineAgainstRawBullet(benchmark::State& state)
{
    EnsurePhysicsBenchEngine();
    double engineSeconds = 0.0;
    double rawSeconds = 0.0;
    // The first step at which every body sleeps (the step count when some never do).
    int engineSettled = 0;
    int rawSettled = 0;
    const auto runEngine = [&engineSeconds, &engineSettled]
    {
        EngineScene scene(kBodies, kPileJitter);
        int settled = kSteps;
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step)
        {
            PhysicsFixedStep();
            if (settled == kSteps && step % 10 == 9 && scene.AllAsleep())
                settled = step + 1;
        }
        engineSeconds += SecondsSince(start);
        engineSettled = settled;
    };
    const auto runRaw = [&rawSeconds, &rawSettled]
    {
        RawScene raw(kBodies, kPileJitter);
        int settled = kSteps;
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step)
        {
            raw.world.stepSimulation(0.02F, 0, 0.02F);
            if (settled == kSteps && step % 10 == 9 && raw.AllAsleep())
                settled = step + 1;
        }
        rawSeconds += SecondsSince(start);
        rawSettled = settled;
    };
    // The side that runs second finds the machine warmer: each side goes first in half the
    // iterations.
    int64_t iteration = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (iteration++ % 2 == 0)
        {
            runEngine();
            runRaw();
        }
        else
        {
            runRaw();
            runEngine();
        }
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["engine_ms"] = 1000.0 * engineSeconds / iterations;
    state.counters["raw_bullet_ms"] = 1000.0 * rawSeconds / iterations;
    state.counters["engine_settled_step"] = engineSettled;
    state.counters["raw_bullet_settled_step"] = rawSettled;
    // Target: at most 1.2.
    state.counters["ratio_to_raw_bullet"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_PilingBodiesEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(2);

const int kManyBodies = 1000;
const int kStepsPerRun = 50;

// Both worlds are built once per iteration and stepped in alternation, a run of steps each, so that
// both see the same machine state through the pile-up while neither finds the caches cold at each
// step.
void BM_ThousandBodiesStepEngineAgainstRawBullet(benchmark::State& state)
{
    EnsurePhysicsBenchEngine();
    SideBySideTimer timer;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            EngineScene scene(kManyBodies, 0.0F);
            RawScene raw(kManyBodies, 0.0F);
            for (int step = 0; step < kSteps; step += kStepsPerRun)
            {
                timer.Measured(
                    []
                    {
                        for (int i = 0; i < kStepsPerRun; ++i)
                            PhysicsFixedStep();
                    });
                timer.Baseline(
                    [&]
                    {
                        for (int i = 0; i < kStepsPerRun; ++i)
                            raw.world.stepSimulation(0.02F, 0, 0.02F);
                    });
            }
        }
        state.ResumeTiming();
    }
    // Target: at most 1.2.
    timer.Report(state,
                 {"engine_ms_per_300_steps", "raw_bullet_ms_per_300_steps", SideUnit::kMilliseconds, 1.0});
}
BENCHMARK(BM_ThousandBodiesStepEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(2);

// Boxes at scale, with the engine's defaults (no contact reports asked for) on one side and the
// same boxes on raw Bullet on the other. A free fall is boxes far apart in the air: the per-body
// part of a step alone. The pile is boxes side by side in layers on the floor, stepped untimed
// until they rest and timed while they still touch, before the 0.4 s sleep timer can put them to
// sleep.
struct BoxLayout
{
    int count;
    int perRow;
    float spacing;
    float height;
    bool floor;

    btVector3 Position(int i) const
    {
        const int perLayer = perRow * perRow;
        const int layer = i / perLayer;
        const float half = 0.5F * spacing * float(perRow - 1);
        return btVector3(float(i % perRow) * spacing - half, height + float(layer) * 1.0F,
                         float((i / perRow) % perRow) * spacing - half);
    }
};

struct EngineBoxes
{
    std::vector<Velto::GameObject*> objects;

    explicit EngineBoxes(const BoxLayout& layout)
    {
        if (layout.floor)
        {
            Velto::GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
            floor->GetTransform()->SetPosition(Vector3f(0.0F, -0.5F, 0.0F));
            BoxCollider* box =
                static_cast<BoxCollider*>(AddComponent(*floor, kClassIDBoxCollider, nullptr, nullptr));
            box->SetSize(Vector3f(400.0F, 1.0F, 400.0F));
            objects.push_back(floor);
        }
        for (int i = 0; i < layout.count; ++i)
        {
            Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
            const btVector3 p = layout.Position(i);
            object->GetTransform()->SetPosition(Vector3f(p.x(), p.y(), p.z()));
            AddComponent(*object, kClassIDBoxCollider, nullptr, nullptr);
            AddComponent(*object, kClassIDRigidbody, nullptr, nullptr);
            objects.push_back(object);
        }
    }
    ~EngineBoxes()
    {
        for (Velto::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
};

struct RawBoxes : RawWorld
{
    btBoxShape floorShape{btVector3(200.0F, 0.5F, 200.0F)};
    btBoxShape box{btVector3(0.5F, 0.5F, 0.5F)};

    explicit RawBoxes(const BoxLayout& layout)
    {
        if (layout.floor)
            AddFloor(floorShape);
        btVector3 inertia;
        box.calculateLocalInertia(1.0F, inertia);
        for (int i = 0; i < layout.count; ++i)
            AddBody(box, inertia, layout.Position(i));
    }
    ~RawBoxes() { Clear(); }
};

// Both worlds built, stepped `settle` steps untimed, then `runs` runs of `steps` steps each, the
// sides alternated; the report is microseconds per body per step.
void StepBoxesSideBySide(benchmark::State& state, const BoxLayout& layout, int settle, int runs, int steps)
{
    EnsurePhysicsBenchEngine();
    SideBySideTimer timer;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            EngineBoxes scene(layout);
            RawBoxes raw(layout);
            for (int i = 0; i < settle; ++i)
            {
                PhysicsFixedStep();
                raw.world.stepSimulation(0.02F, 0, 0.02F);
            }
            for (int run = 0; run < runs; ++run)
            {
                timer.Measured(
                    [steps]
                    {
                        for (int i = 0; i < steps; ++i)
                            PhysicsFixedStep();
                    });
                timer.Baseline(
                    [&raw, steps]
                    {
                        for (int i = 0; i < steps; ++i)
                            raw.world.stepSimulation(0.02F, 0, 0.02F);
                    });
            }
        }
        state.ResumeTiming();
    }
    // Target: at most 1.2 at 10 000.
    timer.Report(state, {"engine_us_per_body_step", "raw_bullet_us_per_body_step", SideUnit::kMicroseconds,
                         double(layout.count) * double(runs * steps)});
}

void BM_BoxesFreeFallEngineAgainstRawBullet(benchmark::State& state)
{
    const int count = int(state.range(0));
    const BoxLayout layout{count, count >= 10000 ? 100 : 32, 3.0F, 500.0F, false};
    StepBoxesSideBySide(state, layout, 5, 6, 10);
}
BENCHMARK(BM_BoxesFreeFallEngineAgainstRawBullet)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_TenThousandBoxPileEngineAgainstRawBullet(benchmark::State& state)
{
    // 50 by 50 boxes side by side, four layers, each dropped 2 cm onto the one below.
    const BoxLayout layout{10000, 50, 1.0F, 0.52F, true};
    StepBoxesSideBySide(state, layout, 10, 4, 2);
}
BENCHMARK(BM_TenThousandBoxPileEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
