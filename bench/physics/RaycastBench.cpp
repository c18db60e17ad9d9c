// 10 000 closest-hit rays against 1 000 rotated box colliders: through the engine's query (layer
// mask, the kit's broadphase walk and exact shape tests, the hit record) against raw Bullet's
// rayTest on a collision world holding the same boxes, timed side by side in the same run; rays of
// 200 m, and rays without an end. A ray that starts inside a box does not hit that box (the engine's
// rule), so the raw side skips such hits as well. Before it reports, the benchmark checks every ray
// on which the two sides hit different boxes against an exact slab test, and fails when the engine
// is the one that is wrong.
#include <benchmark/benchmark.h>

#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "Runtime/core/geometry/Ray.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/strings/String.h"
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
    std::map<const Collider*, int> indexOf;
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
            indexOf[box] = int(objects.size());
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
            objects.back()->setUserIndex(int(objects.size()) - 1);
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

// Bullet's closest hit, but for boxes the segment starts inside (Bullet reports those at fraction 0).
struct ClosestEnteredBox : btCollisionWorld::ClosestRayResultCallback
{
    ClosestEnteredBox(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = result.m_collisionObject;
        const btBoxShape* box = static_cast<const btBoxShape*>(object->getCollisionShape());
        const btVector3 local = object->getWorldTransform().invXform(m_rayFromWorld);
        const btVector3 half = box->getHalfExtentsWithMargin();
        if (btFabs(local.x()) <= half.x() && btFabs(local.y()) <= half.y() && btFabs(local.z()) <= half.z())
            return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// The box each ray hits first, or -1.
using RayAnswers = std::vector<int>;

// The box the ray enters first within distance, by exact slab tests in double precision against
// every box (a box the ray starts inside is not entered); -1 for none.
int ExactFirstBox(const std::vector<Placement>& placements, const std::pair<btVector3, btVector3>& ray,
                  float distance)
{
    int best = -1;
    double bestEnter = double(distance);
    for (size_t b = 0; b < placements.size(); ++b)
    {
        const Placement& p = placements[b];
        const btTransform transform(p.rotation, p.position);
        const btVector3 o = transform.invXform(ray.first);
        const btVector3 d = transform.getBasis().transpose() * ray.second;
        double enter = -std::numeric_limits<double>::infinity(),
               exit = std::numeric_limits<double>::infinity();
        for (int i = 0; i < 3; ++i)
        {
            const double half = 0.5 * double(p.size[i]);
            double t0 = (-half - double(o[i])) / double(d[i]), t1 = (half - double(o[i])) / double(d[i]);
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            exit = std::min(exit, t1);
        }
        if (enter <= exit && enter >= 0.0 && enter <= bestEnter)
        {
            best = int(b);
            bestEnter = enter;
        }
    }
    return best;
}

// Where the sides answer differently, the exact test says which is right. Counts the rays each
// side got wrong; the first ray the engine got wrong, described, in `engineFault`.
void CheckAnswers(const std::vector<Placement>& placements,
                  const std::vector<std::pair<btVector3, btVector3>>& rays, float distance,
                  const RayAnswers& engine, const RayAnswers& raw, int& engineWrong, int& rawWrong,
                  std::string& engineFault)
{
    engineWrong = rawWrong = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        if (engine[i] == raw[i])
            continue;
        const int exact = ExactFirstBox(placements, rays[i], distance);
        rawWrong += raw[i] != exact ? 1 : 0;
        if (engine[i] == exact)
            continue;
        if (engineWrong++ == 0)
        {
            const btVector3& o = rays[i].first;
            const btVector3& d = rays[i].second;
            engineFault = FormatString("ray %d from (%g, %g, %g) along (%g, %g, %g) hits box %d, not box %d",
                                       int(i), o.x(), o.y(), o.z(), d.x(), d.y(), d.z(), engine[i], exact);
        }
    }
}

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
    RayAnswers engineAnswers(rays.size(), -1), rawAnswers(rays.size(), -1);
    for (auto _ : state)
    {
        timer.Measured(
            [&]
            {
                RaycastHit hit;
                for (size_t i = 0; i < rays.size(); ++i)
                {
                    const auto& r = rays[i];
                    const Ray ray(Vector3f(r.first.x(), r.first.y(), r.first.z()),
                                  Vector3f(r.second.x(), r.second.y(), r.second.z()));
                    engineAnswers[i] =
                        manager.Raycast(ray, distance, -1, &hit) ? engine.indexOf[hit.collider] : -1;
                }
            });
        timer.Baseline(
            [&]
            {
                for (size_t i = 0; i < rays.size(); ++i)
                {
                    const auto& r = rays[i];
                    const btVector3 to = r.first + r.second * rawLength;
                    ClosestEnteredBox closest(r.first, to);
                    raw.world.rayTest(r.first, to, closest);
                    rawAnswers[i] = closest.hasHit() ? closest.m_collisionObject->getUserIndex() : -1;
                }
            });
    }
    int engineWrong = 0, rawWrong = 0;
    std::string fault;
    CheckAnswers(placements, rays, distance, engineAnswers, rawAnswers, engineWrong, rawWrong, fault);
    if (engineWrong > 0)
    {
        static std::string s_Reason;
        s_Reason = FormatString("the engine answers %d rays wrongly; the first: ", engineWrong) + fault;
        state.SkipWithError(s_Reason.c_str());
        return;
    }
    int hits = 0;
    for (int answer : engineAnswers)
        hits += answer >= 0 ? 1 : 0;
    timer.Report(state,
                 {"engine_us_per_ray", "raw_bullet_us_per_ray", SideUnit::kMicroseconds, double(kRays)});
    state.counters["hits"] = hits;
    // Rays that graze an edge, where Bullet's convex ray test answers a hit that the box misses
    // (or the other way round); the exact test agrees with the engine on every ray.
    state.counters["raw_bullet_wrong_rays"] = rawWrong;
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
BENCHMARK(BM_InfiniteRaycastsAgainstBoxesEngineAgainstRawBullet)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
} // namespace
