// 500 boxes in contact for 300 steps with the contact messages dispatched to game objects that
// have no scripts, against the same world on raw Box2D with an empty contact listener; and
// 10 000 raycasts against 1 000 colliders through the engine's query against Box2D's own ray
// cast with a callback that keeps the nearest hit. Each pair runs in the same process.
#include <benchmark/benchmark.h>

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
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bench/physics2d/Physics2DBenchEngine.h"

namespace
{
// The pile and grid functions place both sides of a pair, so the game objects and the raw bodies
// stand in the same spots. The engine side works in a world shared by the whole process, so its
// benchmarks destroy what they made; the raw side builds a local b2World and lets it go out of
// scope.
const int kBodies = 500;
const int kSteps = 300;
const int kColliders = 1000;
const int kRays = 10000;

// A pile of boxes in a row of columns, touching each other and the ground from the first step.
b2Vec2 PilePosition(int i)
{
    // Spacing equals the box size of 1, so neighbours share edges. Box 26 is column 1, row 1, at
    // (-11, 1.5); 500 boxes fill 20 rows.
    return b2Vec2(float(i % 25) * 1.0F - 12.0F, 0.5F + float(i / 25) * 1.0F);
}

b2Vec2 GridPosition(int i)
{
    // Forty columns by 25 rows, 3 apart, so boxes of size 1 leave gaps of 2 for a ray to pass
    // through.
    return b2Vec2(float(i % 40) * 3.0F - 60.0F, float(i / 40) * 3.0F - 36.0F);
}

// A box that is not dynamic gets a collider and no rigidbody. The size is the full width and
// height, whereas RawBox takes halves.
Velto::GameObject* MakeBox(const b2Vec2& position, bool dynamic, const Vector2f& size)
{
    Velto::GameObject* box = CreateGameObjectWithComponents("Box", "Transform", nullptr);
    box->GetTransform()->SetPosition(Vector3f(position.x, position.y, 0.0F));
    if (dynamic)
        AddComponent(*box, kClassIDRigidbody2D, nullptr, nullptr);
    static_cast<BoxCollider2D*>(AddComponent(*box, kClassIDBoxCollider2D, nullptr, nullptr))->SetSize(size);
    return box;
}

void DestroyAll(std::vector<Velto::GameObject*>& objects)
{
    for (Velto::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
    objects.clear();
}

void BM_ContactsThroughEngine(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Velto::GameObject*> objects;
        objects.push_back(MakeBox(b2Vec2(0.0F, -0.5F), false, Vector2f(100.0F, 1.0F)));
        for (int i = 0; i < kBodies; ++i)
            objects.push_back(MakeBox(PilePosition(i), true, Vector2f(1.0F, 1.0F)));
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            GetPhysics2DManager()->FixedStep();
        state.PauseTiming();
        // Teardown is not timed but must happen: boxes left behind would still be in the shared
        // world when the next iteration builds its pile.
        DestroyAll(objects);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContactsThroughEngine)->Unit(benchmark::kMillisecond);

class CountingListener : public b2ContactListener
{
public:
    // Box2D reports a pair when it starts and when it stops touching, so a box at rest through
    // many steps does not add an event per step.
    void BeginContact(b2Contact*) override { ++events; }
    void EndContact(b2Contact*) override { ++events; }
    int events = 0;
};

b2Body* RawBox(b2World& world, const b2Vec2& position, bool dynamic, float hx, float hy)
{
    b2BodyDef definition;
    definition.type = dynamic ? b2_dynamicBody : b2_staticBody;
    definition.position = position;
    b2Body* body = world.CreateBody(&definition);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy);
    body->CreateFixture(&shape, 1.0F);
    return body;
}

void BM_ContactsOnRawBox2D(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        b2World world(b2Vec2(0.0F, -9.81F));
        CountingListener listener;
        world.SetContactListener(&listener);
        // Half extents of 50 and 0.5 match the engine's 100 by 1 ground, with its top at y = 0
        // where the lowest boxes start.
        RawBox(world, b2Vec2(0.0F, -0.5F), false, 50.0F, 0.5F);
        for (int i = 0; i < kBodies; ++i)
            RawBox(world, PilePosition(i), true, 0.5F, 0.5F);
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            world.Step(0.02F, 8, 3);
        benchmark::DoNotOptimize(listener.events);
    }
}
BENCHMARK(BM_ContactsOnRawBox2D)->Unit(benchmark::kMillisecond);

b2Vec2 RayStart(int i)
{
    // Starts lie left of the grid, whose edge is at x = -60.5, at 97 heights from -38 to 38.8. Ray
    // 97 repeats ray 0.
    return b2Vec2(-70.0F, float(i % 97) * 0.8F - 38.0F);
}

void BM_RaycastsThroughEngine(benchmark::State& state)
{
    EnsurePhysics2DBenchEngine();
    std::vector<Velto::GameObject*> objects;
    for (int i = 0; i < kColliders; ++i)
        objects.push_back(MakeBox(GridPosition(i), false, Vector2f(1.0F, 1.0F)));
    RaycastHit2D hit;
    for (auto _ : state)
    {
        int found = 0;
        for (int i = 0; i < kRays; ++i)
        {
            const b2Vec2 start = RayStart(i);
            found += GetPhysics2DManager()->Raycast(Vector2f(start.x, start.y), Vector2f(1.0F, 0.1F), 150.0F,
                                                    -1, -INFINITY, INFINITY, &hit, 1);
        }
        benchmark::DoNotOptimize(found);
    }
    DestroyAll(objects);
}
BENCHMARK(BM_RaycastsThroughEngine)->Unit(benchmark::kMillisecond);

class NearestHit : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        hit = true;
        // Returning the fraction clips the ray to this hit. Fixtures arrive in no fixed order, so
        // after a hit at 0.5 one at 0.7 is dropped while one at 0.3 is still reported.
        return fraction;
    }
    bool hit = false;
};

void BM_RaycastsOnRawBox2D(benchmark::State& state)
{
    b2World world(b2Vec2(0.0F, -9.81F));
    for (int i = 0; i < kColliders; ++i)
        RawBox(world, GridPosition(i), false, 0.5F, 0.5F);
    // The length of (1, 0.1) is 1.0049876; dividing by it gives a unit vector, so the ray below is
    // 150 long.
    const b2Vec2 direction(1.0F / 1.0049876F, 0.1F / 1.0049876F);
    for (auto _ : state)
    {
        int found = 0;
        for (int i = 0; i < kRays; ++i)
        {
            // A fresh callback for each ray, as hit is never set back to false.
            NearestHit callback;
            const b2Vec2 start = RayStart(i);
            world.RayCast(&callback, start, start + 150.0F * direction);
            found += callback.hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RaycastsOnRawBox2D)->Unit(benchmark::kMillisecond);
} // namespace
