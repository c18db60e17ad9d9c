// 10 000 closest-hit rays against 1 000 rotated box colliders: through the engine's query (layer
// mask, the kit's broadphase walk and exact shape tests, the hit record) against raw Bullet's
// rayTest on a collision world holding the same boxes, timed side by side in the same run; rays of
// 200 m, and rays without an end.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "bench/physics/PhysicsBenchEngine.h"
#include "bench/support/SideBySide.h"

namespace
{
const int kColliders = 1000;
const int kRays = 10000;

struct Placement
{
    btVector3 position;
    btQuaternion rotation;
    btVector3 size;
};

std::vector<Placement> Placements()
{
    std::mt19937 random(5u);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    std::vector<Placement> placements;
    for (int i = 0; i < kColliders; ++i)
    {
        Placement p;
        p.position = btVector3((unit(random) - 0.5F) * 60.0F, (unit(random) - 0.5F) * 60.0F,
                               (unit(random) - 0.5F) * 60.0F);
        p.rotation =
            btQuaternion(unit(random) - 0.5F, unit(random) - 0.5F, unit(random) - 0.5F, unit(random) - 0.5F);
        p.rotation.normalize();
        p.size =
            btVector3(0.4F + unit(random) * 3.0F, 0.4F + unit(random) * 3.0F, 0.4F + unit(random) * 3.0F);
        placements.push_back(p);
    }
    return placements;
}

std::vector<std::pair<btVector3, btVector3>> Rays()
{
    std::mt19937 random(6u);
    std::uniform_real_distribution<float> unit(-1.0F, 1.0F);
    std::vector<std::pair<btVector3, btVector3>> rays;
    for (int i = 0; i < kRays; ++i)
    {
        const btVector3 origin(unit(random) * 40.0F, unit(random) * 40.0F, unit(random) * 40.0F);
        btVector3 direction(unit(random), unit(random), unit(random));
        if (direction.length2() < 1e-4F)
            direction = btVector3(1, 0, 0);
        rays.emplace_back(origin, direction.normalized());
    }
    return rays;
}

struct EngineScene
{
    std::vector<Velto::GameObject*> objects;
    explicit EngineScene(const std::vector<Placement>& placements)
    {
        for (const Placement& p : placements)
        {
            Velto::GameObject* object = CreateGameObjectWithComponents("Box", "Transform", nullptr);
            object->GetTransform()->SetPosition(Vector3f(p.position.x(), p.position.y(), p.position.z()));
            object->GetTransform()->SetRotation(
                Quaternionf(p.rotation.x(), p.rotation.y(), p.rotation.z(), p.rotation.w()));
            BoxCollider* box =
                static_cast<BoxCollider*>(AddComponent(*object, kClassIDBoxCollider, nullptr, nullptr));
            box->SetSize(Vector3f(p.size.x(), p.size.y(), p.size.z()));
            objects.push_back(object);
        }
    }
    ~EngineScene()
    {
        for (Velto::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
};

struct RawScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    explicit RawScene(const std::vector<Placement>& placements)
    {
        for (const Placement& p : placements)
        {
            shapes.emplace_back(new btBoxShape(p.size * 0.5F));
            objects.emplace_back(new btCollisionObject());
            objects.back()->setCollisionShape(shapes.back().get());
            objects.back()->setWorldTransform(btTransform(p.rotation, p.position));
            world.addCollisionObject(objects.back().get());
        }
        world.updateAabbs();
    }
    ~RawScene()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};

// The engine's rays of `distance` against raw Bullet's segments of `rawLength`.
void RunRaycasts(benchmark::State& state, float distance, float rawLength)
{
    EnsurePhysicsBenchEngine();
    const std::vector<Placement> placements = Placements();
    const std::vector<std::pair<btVector3, btVector3>> rays = Rays();
    EngineScene engine(placements);
    RawScene raw(placements);
    PhysicsManager& manager = *GetPhysicsManager();
    SideBySideTimer timer;
    int engineHits = 0, rawHits = 0;
    for (auto _ : state)
    {
        engineHits = timer.Measured(
            [&]
            {
                int hits = 0;
                RaycastHit hit;
                for (const auto& r : rays)
                {
                    const Ray ray(Vector3f(r.first.x(), r.first.y(), r.first.z()),
                                  Vector3f(r.second.x(), r.second.y(), r.second.z()));
                    hits += manager.Raycast(ray, distance, -1, &hit) ? 1 : 0;
                }
                return hits;
            });
        rawHits = timer.Baseline(
            [&]
            {
                int hits = 0;
                for (const auto& r : rays)
                {
                    const btVector3 to = r.first + r.second * rawLength;
                    btCollisionWorld::ClosestRayResultCallback closest(r.first, to);
                    raw.world.rayTest(r.first, to, closest);
                    hits += closest.hasHit() ? 1 : 0;
                }
                return hits;
            });
    }
    timer.Report(state,
                 {"engine_us_per_ray", "raw_bullet_us_per_ray", SideUnit::kMicroseconds, double(kRays)});
    state.counters["engine_hits"] = engineHits;
    state.counters["raw_bullet_hits"] = rawHits;
}
void BM_RaycastsAgainstBoxesEngineAgainstRawBullet(benchmark::State& state)
{
    RunRaycasts(state, 200.0F, 200.0F);
}
BENCHMARK(BM_RaycastsAgainstBoxesEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(5);

// Rays without an end: raw Bullet's segments reach far past the boxes (the cube of 60 m around
// the origin).
void BM_InfiniteRaycastsAgainstBoxesEngineAgainstRawBullet(benchmark::State& state)
{
    RunRaycasts(state, std::numeric_limits<float>::infinity(), 10000.0F);
}
BENCHMARK(BM_InfiniteRaycastsAgainstBoxesEngineAgainstRawBullet)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
