// UnloadUnusedAssets over 100 000 loaded objects, with and without the managed-heap walk, against
// one pass over the instance-id map. The scene: script behaviours on game objects, game objects
// with a transform, a mesh filter and a mesh renderer, and the meshes the filters share; nothing
// is unused, so every iteration sees the same objects. The ratio benchmarks time the collection
// and the pass in alternation and report collection / pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdarg>
#include <vector>

#include <mono/metadata/class.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/ObjectIdMap.h"
#include "Runtime/meshes/renderers/MeshRenderer.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/serialize/UnusedAssets.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
const size_t kLoadedObjectCount = 100000;
const int kBehaviourObjects = 1000;
const int kMeshCount = 1000;

int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// Up to 100 000 objects in the id map with loose meshes that hide flag 4 keeps.
void FillIdMap()
{
    while (GetObjectIdMap().Size() < kLoadedObjectCount)
        Object::CreateByClassID(kClassIDMesh)->SetHideFlags(4);
}

// Filled up to 100 000 objects in the id map, whatever other benchmarks of the binary made.
bool MakeScene()
{
    static const bool s_Made = []
    {
        if (LoadBehaviourBenchMonoManager() == nullptr)
            return false;
        MonoClass* klass = GetMonoManager().FindClassInImages("BehaviourBench", "UpdateCounter");
        if (klass == nullptr)
            return false;
        if (!BehaviourManagersExist())
            CreateBehaviourManagers();
        MonoScript* script = CreateMonoScriptForClass(klass);
        for (int i = 0; i < kBehaviourObjects; ++i)
            NewScriptedGameObject("Scripted", script);
        std::vector<int> meshes;
        for (int i = 0; i < kMeshCount; ++i)
            meshes.push_back(Object::CreateByClassID(kClassIDMesh)->GetInstanceID());
        for (int i = 0; GetObjectIdMap().Size() + 4 <= kLoadedObjectCount; ++i)
        {
            Velto::GameObject* gameObject =
                CreateGameObjectWithComponentsEx("Drawn", 0, 0, "MeshFilter", "MeshRenderer", nullptr);
            MeshFilter* filter =
                static_cast<MeshFilter*>(gameObject->FindComponentOfClass(kClassIDMeshFilter));
            filter->SetSharedMesh(PPtr<Mesh>::FromInstanceID(meshes[size_t(i) % meshes.size()]));
        }
        FillIdMap();
        SetConsolePrintCallback(&QuietConsole);
        return true;
    }();
    return s_Made;
}

// What the collection's first step costs at the least: every entry read once.
int PassOverIdMap()
{
    int sum = 0;
    for (const auto& entry : GetObjectIdMap())
        sum += entry.second->GetClassID();
    return sum;
}

void BM_InstanceIDMapPass(benchmark::State& state)
{
    if (!MakeScene())
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PassOverIdMap());
    state.SetItemsProcessed(state.iterations() * int64_t(GetObjectIdMap().Size()));
}
BENCHMARK(BM_InstanceIDMapPass)->Unit(benchmark::kMillisecond);

void CollectionRatio(benchmark::State& state, bool walkManaged)
{
    if (!MakeScene())
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    // Earlier benchmarks of the binary leave objects that nothing uses (a style's texture, a
    // material's shader, a skin that only a script static keeps, which the collection without the
    // walk does not see): one untimed collection takes them, so that every timed one finds the
    // same objects and unloads none.
    UnloadUnusedAssets(walkManaged);
    FillIdMap();
    typedef std::chrono::steady_clock Clock;
    Clock::duration collectionTime{};
    Clock::duration passTime{};
    int unloaded = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        unloaded += UnloadUnusedAssets(walkManaged).unloadedCount;
        const Clock::time_point middle = Clock::now();
        benchmark::DoNotOptimize(PassOverIdMap());
        const Clock::time_point end = Clock::now();
        collectionTime += middle - start;
        passTime += end - middle;
    }
    if (unloaded != 0)
        state.SkipWithError("the collection unloaded part of the scene");
    const double collectionSeconds = std::chrono::duration<double>(collectionTime).count();
    const double passSeconds = std::chrono::duration<double>(passTime).count();
    const double runs = double(state.iterations());
    state.counters["objects"] = double(GetObjectIdMap().Size());
    state.counters["collection_ms"] = collectionSeconds * 1e3 / runs;
    state.counters["pass_ms"] = passSeconds * 1e3 / runs;
    state.counters["ratio"] = passSeconds > 0.0 ? collectionSeconds / passSeconds : 0.0;
}

void BM_UnloadUnusedAssetsWithManagedWalk(benchmark::State& state)
{
    CollectionRatio(state, true);
}
BENCHMARK(BM_UnloadUnusedAssetsWithManagedWalk)->Unit(benchmark::kMillisecond);

void BM_UnloadUnusedAssetsWithoutManagedWalk(benchmark::State& state)
{
    CollectionRatio(state, false);
}
BENCHMARK(BM_UnloadUnusedAssetsWithoutManagedWalk)->Unit(benchmark::kMillisecond);
} // namespace
