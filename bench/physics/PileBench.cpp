// Spheres piling onto a floor for 300 fixed steps through the engine (game objects, bodies,
// colliders, the write-back of every pose, contact reports gathered by the kit for every pair;
// no class here takes the collision messages, so none are delivered) against the same world built
// and stepped on raw Bullet calls with the engine's solver settings (6 iterations, its sleep
// thresholds, angular drag and contact friction) in the same run: 500 spheres, each side in one
// go and each going first in every other iteration, and 1 000 spheres with the two sides
// alternated in runs of many steps, so each stays warm in the caches.
#include <benchmark/benchmark.h>

#include <chrono>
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

btVector3 BodyPosition(int i)
{
    const int layer = i / (kColumns * kColumns);
    const int row = (i / kColumns) % kColumns;
    const int column = i % kColumns;
    return btVector3(float(column) * 1.1F - 5.0F, 1.0F + float(layer) * 1.1F, float(row) * 1.1F - 5.0F);
}

struct EngineScene
{
    std::vector<Velto::GameObject*> objects;

    explicit EngineScene(int bodies)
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
            const btVector3 p = BodyPosition(i);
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

// The same bodies and shapes made directly: what Bullet costs on its own.
struct RawScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(20.0F, 0.5F, 20.0F)};
    btSphereShape sphere{0.5F};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit RawScene(int count)
    {
        world.setGravity(btVector3(0.0F, -9.81F, 0.0F));
        world.getSolverInfo().m_numIterations = kEngineSolverIterations;
        btRigidBody::btRigidBodyConstructionInfo floorInfo(0.0F, nullptr, &floorShape);
        floorInfo.m_startWorldTransform.setOrigin(btVector3(0.0F, -0.5F, 0.0F));
        floorInfo.m_friction = kRawBodyFriction;
        bodies.emplace_back(new btRigidBody(floorInfo));
        world.addRigidBody(bodies.back().get());
        btVector3 inertia;
        sphere.calculateLocalInertia(1.0F, inertia);
        for (int i = 0; i < count; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &sphere, inertia);
            info.m_startWorldTransform.setOrigin(BodyPosition(i));
            info.m_angularDamping = kEngineAngularDrag;
            info.m_friction = kRawBodyFriction;
            info.m_linearSleepingThreshold = kEngineSleepVelocity;
            info.m_angularSleepingThreshold = kEngineSleepAngularVelocity;
            bodies.emplace_back(new btRigidBody(info));
            world.addRigidBody(bodies.back().get());
        }
    }
    ~RawScene()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
};

void BM_PilingBodiesEngineAgainstRawBullet(benchmark::State& state)
{
    EnsurePhysicsBenchEngine();
    double engineSeconds = 0.0;
    double rawSeconds = 0.0;
    const auto runEngine = [&engineSeconds]
    {
        EngineScene scene(kBodies);
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step)
            PhysicsFixedStep();
        engineSeconds += SecondsSince(start);
    };
    const auto runRaw = [&rawSeconds]
    {
        RawScene raw(kBodies);
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kSteps; ++step)
            raw.world.stepSimulation(0.02F, 0, 0.02F);
        rawSeconds += SecondsSince(start);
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
            EngineScene scene(kManyBodies);
            RawScene raw(kManyBodies);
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
    timer.Report(state, {"engine_ms_per_300_steps", "raw_bullet_ms_per_300_steps", SideUnit::kMilliseconds, 1.0});
}
BENCHMARK(BM_ThousandBodiesStepEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
