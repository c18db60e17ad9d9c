// 2D physics from script through the internal calls against native loops doing the same engine
// calls, each timed in the same iteration; "ratio" is script time over native time per call.
// - `Rigidbody2D.velocity` read and written 1 000 000 times against GetVelocity and SetVelocity.
// - `Physics2D.Raycast` 100 000 times down onto a ground box against the 2D manager's Raycast
//   with one hit.
#include <benchmark/benchmark.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <limits>

#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics2d/BoxCollider2D.h"
#include "Runtime/physics2d/Physics2DModule.h"
#include "Runtime/physics2d/Physics2DQueries.h"
#include "Runtime/physics2d/Physics2DSettings.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/Mono/BenchPhysics2DWorld.h"
#include "bench/support/SideBySide.h"

namespace
{
// Both benchmarks share one lazily built scene: the velocity test drives its body and the ray test
// shoots at its ground box. GetScene has to run before either native loop, because it sets up the
// 2D world they use. Managed methods, wrappers and arguments are prepared ahead of the timing,
// leaving the script side with a single invocation that loops internally.
const int kVelocityCalls = 1000000;
const int kRaycasts = 100000;

MonoMethod* LoopMethod(const char* name, int parameters)
{
    return FindBenchMethod(VELTO_SCRIPT_API_BENCH_DLL, "ScriptApiBench", "Physics2DLoops", name, parameters);
}

// The settings manager and the world, once; a weightless body and a ground box under (0, 5).
struct Scene2D
{
    // Not owned: the component belongs to the Mover object, which is not destroyed here, so the
    // pointer can be shared by repeated runs.
    Rigidbody2D* body = nullptr;
};

const Scene2D& GetScene()
{
    // Built on the first call and then reused, so a repeated benchmark run does not stack further
    // ground boxes under the ray.
    static const Scene2D s_Scene = []
    {
        Scene2D scene;
        EnsurePhysics2DWorld();
        Velto::GameObject* ground =
            CreateGameObjectWithComponentsEx("Ground", 1, 0, "Transform", "BoxCollider2D", nullptr);
        static_cast<BoxCollider2D*>(ground->FindComponentOfClass(kClassIDBoxCollider2D))
            ->SetSize(Vector2f(20.0F, 1.0F));
        Velto::GameObject* mover =
            CreateGameObjectWithComponentsEx("Mover", 1, 0, "Transform", "Rigidbody2D", nullptr);
        // The ground is only 20 units wide, so at x = 100 the body neither rests on it nor stands
        // in the path of the ray at x = 0.
        mover->GetTransform()->SetPosition(Vector3f(100.0F, 100.0F, 0.0F));
        scene.body = static_cast<Rigidbody2D*>(mover->FindComponentOfClass(kClassIDRigidbody2D));
        // Without gravity, only the loops change the velocity.
        scene.body->SetGravityScale(0.0F);
        return scene;
    }();
    return s_Scene;
}

// Each pass depends on the velocity the last one wrote. Starting from zero, a million passes bring
// x to 1 000 000, well under 16 777 216, where adding 1 to a float stops being exact.
float NativeVelocity(Rigidbody2D& body, int count)
{
    for (int i = 0; i < count; ++i)
    {
        Vector2f velocity = body.GetVelocity();
        velocity.x = velocity.x + 1.0F;
        body.SetVelocity(velocity);
    }
    return body.GetVelocity().x;
}

float NativeRaycast(int count)
{
    // The manager is dereferenced without a test, so GetScene must have been called before.
    Physics2DManager& manager = *GetPhysics2DManager();
    const float infinity = std::numeric_limits<float>::infinity();
    float sum = 0.0F;
    for (int i = 0; i < count; ++i)
    {
        // Cleared on each pass, so a miss adds 0 and not the distance of an earlier hit. With the
        // ground centred on the origin its top is at y = 0.5, and a ray from y = 5 adds 4.5.
        RaycastHit2D hit = {};
        manager.Raycast(Vector2f(0.0F, 5.0F), Vector2f(0.0F, -1.0F), infinity, -5, -infinity, infinity, &hit,
                        1);
        sum = sum + hit.distance;
    }
    return sum;
}

void BM_Rigidbody2DVelocityGetSet(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("Velocity", 2);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    Rigidbody2D& body = *GetScene().body;
    MonoObject* wrapper = GetOrCreateScriptingWrapper(&body);
    int count = kVelocityCalls;
    void* arguments[] = {wrapper, &count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        // Both sides start from rest. Without the two resets the speed would keep growing from one
        // side to the next and over the iterations.
        body.SetVelocity(Vector2f(0.0F, 0.0F));
        // A raised exception ends the benchmark before Report, so no figures come from a loop that
        // stopped early.
        if (!timer.Measured([&] { return InvokeBenchMethod(method, arguments); }))
        {
            state.SkipWithError("the script loop raised");
            return;
        }
        body.SetVelocity(Vector2f(0.0F, 0.0F));
        timer.Baseline([&] { benchmark::DoNotOptimize(NativeVelocity(body, kVelocityCalls)); });
    }
    timer.Report(state,
                 {"script_ns_per_get_set", "native_ns_per_get_set", SideUnit::kNanoseconds, kVelocityCalls});
}
BENCHMARK(BM_Rigidbody2DVelocityGetSet)->Unit(benchmark::kMillisecond);

void BM_Physics2DRaycast(benchmark::State& state)
{
    MonoMethod* method = LoopMethod("Raycast", 1);
    if (method == nullptr)
    {
        state.SkipWithError("the script API benchmark assembly did not load");
        return;
    }
    // Called only for its effect: it makes the world and the ground that both loops need.
    GetScene();
    int count = kRaycasts;
    void* arguments[] = {&count};
    RunSideBySide(
        state, {"script_ns_per_ray", "native_ns_per_ray", SideUnit::kNanoseconds, kRaycasts},
        "the script loop raised or hit nothing", [&] { return InvokeForPositiveSum(method, arguments); },
        [&] { benchmark::DoNotOptimize(NativeRaycast(kRaycasts)); });
}
BENCHMARK(BM_Physics2DRaycast)->Unit(benchmark::kMillisecond);
} // namespace
