// 3D physics from script through the internal calls against native loops doing the same engine
// calls, each timed in the same iteration; "ratio" is script time over native time per call.
// - `Physics.Raycast` with a hit record 100 000 times down onto a ground box against the physics
//   manager's Raycast.
// - `Rigidbody.AddForce` 1 000 000 times against Rigidbody::AddForce.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <limits>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/geometry/Ray.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/BoxCollider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// One lazily built 3D scene serves both benchmarks: the ray test hits its ground box and the force
// test pushes its body. GetScene brings up the physics kit, then the manager, then the objects,
// and must run before the native ray loop, which dereferences the manager. Each benchmark then
// gives RunSideBySide a managed loop and a native loop with equal call counts.
const int kRaycasts = 100000;
const int kForces = 1000000;

MonoMethod* LoopMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "PhysicsLoops", name, parameters);
}

// The kit and its manager, once; a ground box under (0, 5, 0) and a weightless body far away.
struct Scene3D
{
    // Borrowed from the Mover object, which stays alive between runs because nothing here destroys
    // it.
    Rigidbody* body = nullptr;
};

const Scene3D& GetScene()
{
    static const Scene3D s_Scene = []
    {
        Scene3D scene;
        // The kit and the manager are each made only if absent, so a set-up already present in the
        // process is kept and not replaced.
        if (GetPhysicsSDK() == nullptr)
            PhysicsManager::InitializeClass();
        if (GetPhysicsManager() == nullptr)
        {
            Object* manager = Object::CreateByClassID(kClassIDPhysicsManager);
            manager->Reset();
            // The manager is put in its slot after Reset and before OnLoaded, so it is already
            // registered while its loading step runs.
            SetGameManagerByIndex(kPhysicsManagerSlot, manager);
            manager->OnLoaded(kLoadModeDefault);
        }
        Velto::GameObject* ground =
            CreateGameObjectWithComponentsEx("Ground", 1, 0, "Transform", "BoxCollider", nullptr);
        // The box is 20 units across in x and z and 1 high. Centred on the origin, its top is at y
        // = 0.5, 4.5 units below the ray's start at y = 5.
        static_cast<BoxCollider*>(ground->FindComponentOfClass(kClassIDBoxCollider))
            ->SetSize(Vector3f(20.0F, 1.0F, 20.0F));
        Velto::GameObject* mover =
            CreateGameObjectWithComponentsEx("Mover", 1, 0, "Transform", "Rigidbody", nullptr);
        // Far outside the ground's 20 units, so the body cannot block the ray or touch the box.
        mover->GetTransform()->SetPosition(Vector3f(100.0F, 100.0F, 0.0F));
        scene.body = static_cast<Rigidbody*>(mover->FindComponentOfClass(kClassIDRigidbody));
        // With gravity off, the body is not pulled away between runs.
        scene.body->SetUseGravity(false);
        return scene;
    }();
    return s_Scene;
}

float NativeRaycast(int count)
{
    PhysicsManager& manager = *GetPhysicsManager();
    const Ray ray(Vector3f(0.0F, 5.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F));
    const float infinity = std::numeric_limits<float>::infinity();
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        RaycastHit hit = {};
        // Only a reported hit adds its distance, so a loop that hits nothing returns exactly 0.
        if (manager.Raycast(ray, infinity, -5, &hit))
            sum = sum + hit.distance;
    }
    return sum;
}

// Nothing in this loop steps the simulation, so the time is that of the AddForce calls alone. They
// act on the body and give no result that would have to be kept in use.
void NativeAddForce(Rigidbody& body, int count)
{
    const Vector3f force(0.0F, 1.0F, 0.0F);
    for (int i = 0; i < count; ++i)
        body.AddForce(force, 0);
}

void BM_PhysicsRaycast(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("Raycast", 1);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    // The returned scene is not needed here; the call makes sure that the manager and the ground
    // exist before either side casts a ray.
    GetScene();
    int count = kRaycasts;
    void* arguments[] = {&count};
    RunSideBySide(
        state, {"script_ns_per_ray", "native_ns_per_ray", SideUnit::kNanoseconds, kRaycasts},
        "the script loop raised or hit nothing", [&] { return InvokeForPositiveSum(method, arguments); },
        [&] { benchmark::DoNotOptimize(NativeRaycast(kRaycasts)); });
}
BENCHMARK(BM_PhysicsRaycast)->Unit(benchmark::kMillisecond);

void BM_RigidbodyAddForce(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("AddForce", 2);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    Rigidbody& body = *GetScene().body;
    // Tested before any timing, so a body without its actor in the physics kit ends the benchmark
    // with an error and not with figures.
    if (body.GetKitActor() == nullptr)
    {
        state.SkipWithError("the body has no kit actor");
        return;
    }
    // Fetched once ahead of the timing, so finding or making the wrapper is not counted as part of
    // the force calls.
    MonoObject* wrapper = GetOrCreateScriptingWrapper(&body);
    int count = kForces;
    void* arguments[] = {wrapper, &count};
    RunSideBySide(
        state, {"script_ns_per_force", "native_ns_per_force", SideUnit::kNanoseconds, kForces},
        "the script loop raised", [&] { return InvokeBenchMethod(method, arguments); },
        [&] { NativeAddForce(body, kForces); });
}
BENCHMARK(BM_RigidbodyAddForce)->Unit(benchmark::kMillisecond);
} // namespace
