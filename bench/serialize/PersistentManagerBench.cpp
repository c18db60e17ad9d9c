// A scene file of 10 000 game objects with 3 components each (a transform and two small serialized
// components), loaded synchronously on the main thread through the persistent manager, against
// reading the file's bytes with fread. Two ways of loading:
//  - on demand: LoadObject for every game object, its components following through their
//    references (the path of every dereference of an unloaded object);
//  - whole file: LoadFileCompletelyThreaded with a preallocated run of ids, then registering and
//    waking the objects through an awake queue (what a scene load does, without the thread).
// Each iteration times both the load and the raw read; "ratio_to_raw" = load time / raw time.
// Destroying the scene is not timed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "bench/serialize/BenchSceneFile.h"

namespace
{
const int kGameObjectCount = 10000;
const int kPiecesPerGameObject = 2;
const int kObjectsPerGameObject = 2 + kPiecesPerGameObject;
using bench_scene::BenchScenePiece;
using bench_scene::kClassIDBenchScenePiece;

using bench_scene::Clock;
using bench_scene::FreadWholeFile;
using bench_scene::Seconds;
typedef bench_scene::SceneFile<BenchScenePiece> SyncSceneFixture;

bool RegisterBenchScenePiece()
{
    bench_scene::RegisterSceneClasses();
    InitPersistentManager().InitInstanceIDCounters();
    return true;
}

SyncSceneFixture& GetSyncSceneFixture()
{
    static const bool s_Registered = RegisterBenchScenePiece();
    (void)s_Registered;
    static SyncSceneFixture s_Fixture("/tmp/velto_pm_bench_XXXXXX", kClassIDBenchScenePiece, kGameObjectCount,
                                      kPiecesPerGameObject);
    return s_Fixture;
}

// The file's ids are forgotten first, so that deleting the objects leaves the file's entries
// loadable for the next iteration.
void DestroyLoadedScene(const core::string& path)
{
    GetPersistentManager().ForgetFileObjects(path);
    for (int classID : {kClassIDBenchScenePiece, int(kClassIDTransform), int(kClassIDGameObject)})
    {
        DynamicArray<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, objects, false);
        for (Object* object : objects)
            DeleteObject(object);
    }
}

void Report(benchmark::State& state, double loadSeconds, double rawSeconds, size_t bytes)
{
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["ratio_to_raw"] = rawSeconds > 0.0 ? loadSeconds / rawSeconds : 0.0;
    state.counters["raw_ms"] = 1e3 * rawSeconds / iterations;
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * kObjectsPerGameObject);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
} // namespace

// Target: ratio_to_raw 30 or less.
static void BM_LoadSceneOnDemand(benchmark::State& state)
{
    SyncSceneFixture& fixture = GetSyncSceneFixture();
    PersistentManager& manager = GetPersistentManager();
    std::vector<uint8_t> raw(fixture.byteSize);
    double loadSeconds = 0.0;
    double rawSeconds = 0.0;
    int64_t loaded = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            const int id =
                manager.GetInstanceIDFromPathAndLocalID(fixture.path, 1 + i * kObjectsPerGameObject);
            Velto::GameObject* gameObject = static_cast<Velto::GameObject*>(manager.LoadObject(id));
            // Components load as their references are followed.
            for (int c = 0; gameObject != nullptr && c < gameObject->GetComponentCount(); ++c)
                loaded += gameObject->GetComponentAtIndex(c) != nullptr ? 1 : 0;
        }
        const double seconds = Seconds(start);
        loadSeconds += seconds;
        state.SetIterationTime(seconds);

        rawSeconds += FreadWholeFile(fixture.path, raw);
        DestroyLoadedScene(fixture.path);
    }
    Report(state, loadSeconds, rawSeconds, fixture.byteSize);
    state.counters["components"] = double(loaded) / double(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_LoadSceneOnDemand)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_LoadSceneWholeFile(benchmark::State& state)
{
    SyncSceneFixture& fixture = GetSyncSceneFixture();
    PersistentManager& manager = GetPersistentManager();
    std::vector<uint8_t> raw(fixture.byteSize);
    double loadSeconds = 0.0;
    double rawSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        DynamicArray<int32_t> localIDs;
        DynamicArray<int32_t> instanceIDs;
        manager.LoadFileCompletelyThreaded(fixture.path, localIDs, instanceIDs, -1, true, nullptr);
        ObjectAwakeQueue queue(kMemTempAlloc);
        manager.ExtractThreadLoadedObjects(queue);
        queue.RegisterAllInObjectTable();
        queue.AwakeInInstanceIDOrder(kLoadModeWokenAfterSceneLoad);
        const double seconds = Seconds(start);
        loadSeconds += seconds;
        state.SetIterationTime(seconds);

        rawSeconds += FreadWholeFile(fixture.path, raw);
        DestroyLoadedScene(fixture.path);
    }
    Report(state, loadSeconds, rawSeconds, fixture.byteSize);
}
BENCHMARK(BM_LoadSceneWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond);
