// 1 000 boxes falling onto a ground for 300 fixed steps through the engine (game objects, bodies,
// colliders, the write-back of every pose) against the same world built and stepped on raw Box2D
// calls in the same run (one world after the other, and both stepped in alternation); and the
// write-back alone, per body per step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/EdgeCollider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bench/physics2d/Physics2DBenchEngine.h"
#include "bench/support/BenchClock.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kBoxes = 1000;
const int kSteps = 300;
const int kColumns = 50;

b2Vec2 BoxPosition(int i)
{
    return b2Vec2(float(i % kColumns) * 1.5F - 37.0F, 1.0F + float(i / kColumns) * 1.2F);
}

struct EngineScene
{
    std::vector<Velto::GameObject*> objects;

    EngineScene()
    {
        Velto::GameObject* ground =
            CreateGameObjectWithComponents("Ground", "Transform", "EdgeCollider2D", nullptr);
        const Vector2f points[] = {Vector2f(-100.0F, 0.0F), Vector2f(100.0F, 0.0F)};
        static_cast<EdgeCollider2D*>(ground->FindComponentOfClass(kClassIDEdgeCollider2D))
            ->SetPoints(points, 2);
        objects.push_back(ground);
        for (int i = 0; i < kBoxes; ++i)
        {
            Velto::GameObject* box = CreateGameObjectWithComponents("Box", "Transform", nullptr);
            const b2Vec2 p = BoxPosition(i);
            box->GetTransform()->SetPosition(Vector3f(p.x, p.y, 0.0F));
            AddComponent(*box, kClassIDRigidbody2D, nullptr, nullptr);
            AddComponent(*box, kClassIDBoxCollider2D, nullptr, nullptr);
            objects.push_back(box);
        }
    }
    ~EngineScene()
    {
        for (Velto::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
};

// The same bodies and fixtures made directly: what Box2D costs on its own.
struct RawScene
{
    std::unique_ptr<b2World> world;

    RawScene() : world(new b2World(b2Vec2(0.0F, -9.81F)))
    {
        b2BodyDef groundDefinition;
        b2Body* ground = world->CreateBody(&groundDefinition);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(-100.0F, 0.0F), b2Vec2(100.0F, 0.0F));
        b2FixtureDef edgeFixture;
        edgeFixture.shape = &edge;
        edgeFixture.friction = 0.4F;
        ground->CreateFixture(&edgeFixture);
        for (int i = 0; i < kBoxes; ++i)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = BoxPosition(i);
            definition.angularDamping = 0.05F;
            b2Body* body = world->CreateBody(&definition);
            b2PolygonShape box;
            box.SetAsBox(0.5F, 0.5F);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0F;
            fixture.friction = 0.4F;
            body->CreateFixture(&fixture);
        }
    }
};

void BM_FallingBoxesEngineAgainstRawBox2D(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    double engineSeconds = 0.0;
    double rawSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            EngineScene scene;
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kSteps; ++step)
                GetPhysics2DManager()->FixedStep();
            engineSeconds += SecondsSince(start);
            state.PauseTiming();
        }
        {
            RawScene raw;
            const auto start = std::chrono::steady_clock::now();
            for (int step = 0; step < kSteps; ++step)
                raw.world->Step(0.02F, 8, 3);
            rawSeconds += SecondsSince(start);
        }
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["engine_ms"] = 1000.0 * engineSeconds / iterations;
    state.counters["raw_box2d_ms"] = 1000.0 * rawSeconds / iterations;
    // Target: at most 1.1.
    state.counters["ratio_to_raw_box2d"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
}
BENCHMARK(BM_FallingBoxesEngineAgainstRawBox2D)->Unit(benchmark::kMillisecond)->Iterations(3);

const int kStepsPerRun = 50;

// Both worlds built once per iteration and stepped in alternation, a run of steps each, so that
// both see the same machine state through the whole fall while neither finds the caches holding
// the other world at each step.
void BM_ThousandBoxesStepEngineAgainstRawBox2D(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    SideBySideTimer timer;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            EngineScene scene;
            RawScene raw;
            for (int step = 0; step < kSteps; step += kStepsPerRun)
            {
                timer.Measured(
                    []
                    {
                        for (int i = 0; i < kStepsPerRun; ++i)
                            GetPhysics2DManager()->FixedStep();
                    });
                timer.Baseline(
                    [&]
                    {
                        for (int i = 0; i < kStepsPerRun; ++i)
                            raw.world->Step(0.02F, 8, 3);
                    });
            }
        }
        state.ResumeTiming();
    }
    // Target: at most 1.1.
    timer.Report(state,
                 {"engine_ms_per_300_steps", "raw_box2d_ms_per_300_steps", SideUnit::kMilliseconds, 1.0});
}
BENCHMARK(BM_ThousandBoxesStepEngineAgainstRawBox2D)->Unit(benchmark::kMillisecond)->Iterations(3);

// The write-back alone: gravity off and bodies kept awake, so that the step does almost nothing
// but every pose is written.
void BM_WriteBackPerBodyPerStep(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    GetPhysics2DSettingsOrNull()->SetGravity(Vector2f(0.0F, 0.0F));
    EngineScene scene;
    for (Velto::GameObject* object : scene.objects)
        if (Rigidbody2D* body =
                static_cast<Rigidbody2D*>(object->FindComponentOfExactClass(kClassIDRigidbody2D)))
        {
            body->SetSleepMode(Rigidbody2D::kNeverSleep);
            body->SetVelocity(Vector2f(0.0F, 0.001F));
        }
    for (auto _ : state)
        GetPhysics2DManager()->FixedStep();
    state.SetItemsProcessed(state.iterations() * kBoxes);
    GetPhysics2DSettingsOrNull()->SetGravity(Vector2f(0.0F, -9.81F));
}
BENCHMARK(BM_WriteBackPerBodyPerStep)->Unit(benchmark::kMicrosecond);
} // namespace
