// Cloning a 1000-object hierarchy (each game object with a transform and one serialized component
// that references its parent's) against creating the same hierarchy in code, in one run: both are
// timed per iteration and reported with their ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/CloneObject.h"
#include "Runtime/objects/SerializeMacros.h"
#include "bench/objects/BenchHierarchy.h"

namespace
{
enum
{
    kClassIDClonePayload = 226, // no engine class uses it
};

class ClonePayload : public Velto::Component
{
    DECLARE_OBJECT_CLASS(ClonePayload, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ClonePayload(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~ClonePayload() override {}

    int32_t value = 0;
    // Stays at its default in the root's payload, because the root has no parent to point at.
    PPtr<Object> parentPayload;
};

// The one template serves every transfer direction, so the order of these calls is the order of
// the fields in the data. Base class data goes first.
template <class TransferFunction> void ClonePayload::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(parentPayload, "parentPayload");
}

IMPLEMENT_OBJECT_SERIALIZE(ClonePayload)

void EnsureClasses()
{
    // The initializer of a function-local static runs once, so calling this at the start of every
    // benchmark run registers nothing a second time.
    static const bool s_Done = []
    {
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        Object::RegisterClassInfo(kClassIDClonePayload, kClassIDComponent, "ClonePayload",
                                  int(sizeof(ClonePayload)), &ProduceObject<ClonePayload>, false);
        // Needed even when the guarded block was skipped: the payload class is added after that
        // block, so this call has to follow its RegisterClassInfo.
        Object::RegisterAllClasses();
        Velto::GameObject::InitializeMessageIdentifiers();
        Velto::GameObject::InitializeMessageHandlers();
        return true;
    }();
    (void)s_Done;
}

using bench_hierarchy::kObjectCount;
using bench_hierarchy::Since;

// Each payload holds its index and references its parent's.
Velto::GameObject* CreateHierarchy()
{
    // The callback sets up one node at a time and looks up the payload on the parent, so a parent
    // must already have its component when its child is visited. Node 5, for example, gets value 5
    // and a reference to its parent's payload.
    return bench_hierarchy::CreateHierarchy(
        "ClonePayload",
        [](int i, Velto::GameObject& node, Velto::GameObject* parent)
        {
            ClonePayload* payload =
                static_cast<ClonePayload*>(node.FindComponentOfExactClass(kClassIDClonePayload));
            payload->value = i;
            if (parent != nullptr)
                payload->parentPayload = parent->FindComponentOfExactClass(kClassIDClonePayload);
        });
}
} // namespace

static void BM_CloneHierarchyOf1000(benchmark::State& state)
{
    EnsureClasses();
    double createNanoseconds = 0.0;
    double cloneNanoseconds = 0.0;
    for (auto _ : state)
    {
        // Creation and cloning are timed by separate clocks within the same iteration, so both
        // sums cover the same number of runs and can be compared directly.
        const std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
        Velto::GameObject* root = CreateHierarchy();
        createNanoseconds += Since(created);

        const std::chrono::steady_clock::time_point cloned = std::chrono::steady_clock::now();
        Object* clone = CloneObject(*root);
        cloneNanoseconds += Since(cloned);
        benchmark::DoNotOptimize(clone);

        // Both hierarchies are destroyed before the next iteration, so objects do not pile up from
        // one to the next. The pause keeps that work out of the benchmark's own time, which covers
        // creation plus cloning.
        state.PauseTiming();
        DestroyObjectChecked(clone);
        DestroyObjectChecked(root);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    // Nanoseconds summed over the run become microseconds per iteration: 6,000,000 ns over 2
    // iterations gives 3000.
    state.counters["create_us"] = createNanoseconds / iterations / 1000.0;
    state.counters["clone_us"] = cloneNanoseconds / iterations / 1000.0;
    // Uses the totals, since the iteration count cancels out. A value of 2 means cloning took
    // twice as long as creating.
    state.counters["clone_to_create"] = createNanoseconds > 0.0 ? cloneNanoseconds / createNanoseconds : 0.0;
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_CloneHierarchyOf1000)->Unit(benchmark::kMicrosecond);
