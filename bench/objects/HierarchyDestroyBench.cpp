// Destroying a 1000-object hierarchy (each game object with a transform and one more component)
// against creating it, in one run: both are timed per iteration and reported with their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "bench/objects/BenchHierarchy.h"

namespace
{
enum
{
    kClassIDBenchPayload = 227, // no engine class uses it
};

// Adds no fields of its own, so the figures show the cost of handling a component and not of any
// payload data.
class BenchPayload : public Velto::Component
{
    DECLARE_OBJECT_CLASS(BenchPayload, Velto::Component)
public:
    BenchPayload(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BenchPayload() override {}
};

void EnsureClasses()
{
    // The initialiser of a local static runs once, so repeated entries into the benchmark do not
    // register the class again.
    static const bool s_Done = []
    {
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        // The name given here is the string CreateHierarchy passes to ask for the component, so
        // the two must stay equal.
        Object::RegisterClassInfo(kClassIDBenchPayload, kClassIDComponent, "BenchPayload",
                                  int(sizeof(BenchPayload)), &ProduceObject<BenchPayload>, false);
        Object::RegisterAllClasses();
        return true;
    }();
    (void)s_Done;
}

using bench_hierarchy::kObjectCount;
using bench_hierarchy::Since;

Velto::GameObject* CreateHierarchy()
{
    return bench_hierarchy::CreateHierarchy("BenchPayload",
                                            [](int, Velto::GameObject&, Velto::GameObject*) {});
}
} // namespace

static void BM_DestroyHierarchyOf1000(benchmark::State& state)
{
    // Done before the loop so that class registration is not counted in the first creation time.
    EnsureClasses();
    double createNanoseconds = 0.0;
    double destroyNanoseconds = 0.0;
    for (auto _ : state)
    {
        // Creation and destruction get separate clocks, but both lie inside the state loop. The
        // time the library reports is therefore their sum, and the counters below split it.
        const std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
        Velto::GameObject* root = CreateHierarchy();
        createNanoseconds += Since(created);

        const std::chrono::steady_clock::time_point destroyed = std::chrono::steady_clock::now();
        // Only the root is passed; the other 999 game objects are its descendants. The tree is
        // destroyed in the same iteration that made it, so each creation starts from the same
        // state.
        DestroyObjectChecked(root);
        destroyNanoseconds += Since(destroyed);
        benchmark::ClobberMemory();
    }
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    // Nanoseconds summed over all iterations become microseconds for one: 2 000 000 ns over 4
    // iterations gives 500.
    state.counters["create_us"] = createNanoseconds / iterations / 1000.0;
    state.counters["destroy_us"] = destroyNanoseconds / iterations / 1000.0;
    state.counters["destroy_to_create"] =
        createNanoseconds > 0.0 ? destroyNanoseconds / createNanoseconds : 0.0;
    // Counts game objects, not their components: 1000 per iteration, each created and destroyed
    // once.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_DestroyHierarchyOf1000)->Unit(benchmark::kMicrosecond);
