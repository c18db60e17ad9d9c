// A scene file of 10 000 game objects with 3 components each (a transform and two small serialized
// components): loading it through the loading thread, stepping the main-thread step as the player
// loop does until the scene is active, against reading the file's bytes with fread. Both are timed
// in each iteration; "ratio_to_raw" = load time / raw read time. Destroying the scene is not timed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "bench/serialize/BenchSceneFile.h"

namespace
{
const int kGameObjectCount = 10000;
const int kPiecesPerGameObject = 2;
using bench_scene::BenchScenePiece;
using bench_scene::kClassIDBenchScenePiece;

using bench_scene::Clock;
using bench_scene::FreadWholeFile;
using bench_scene::Seconds;
typedef bench_scene::SceneFile<BenchScenePiece> SceneFixture;

bool RegisterBenchScenePiece()
{
    bench_scene::RegisterSceneClasses();
    if (GetPersistentManagerPtr() == nullptr)
        InitPersistentManager();
    return true;
}

SceneFixture& GetSceneFixture()
{
    static const bool s_Registered = RegisterBenchScenePiece();
    (void)s_Registered;
    static SceneFixture s_Fixture("/tmp/velto_preload_bench_XXXXXX", kClassIDBenchScenePiece,
                                  kGameObjectCount, kPiecesPerGameObject);
    return s_Fixture;
}

void DestroyLoadedScene()
{
    for (int classID : {kClassIDBenchScenePiece, int(kClassIDTransform), int(kClassIDGameObject)})
    {
        DynamicArray<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, objects, false);
        for (Object* object : objects)
            DeleteObject(object);
    }
}
} // namespace

static void BM_LoadSceneThroughLoadingThread(benchmark::State& state)
{
    SceneFixture& fixture = GetSceneFixture();
    std::vector<uint8_t> raw(fixture.byteSize);
    double loadSeconds = 0.0;
    double rawSeconds = 0.0;
    long steps = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        PreloadLevelOperation* operation = LoadLevelAsync(fixture.path, "", 1, kLoadLevelAdditive, false);
        while (!operation->IsDone())
        {
            GetPreloadManager().StepFromMainThread();
            ++steps;
        }
        const double seconds = Seconds(start);
        operation->Release();
        loadSeconds += seconds;
        state.SetIterationTime(seconds);

        rawSeconds += FreadWholeFile(fixture.path, raw);
        DestroyLoadedScene();
    }
    ReleasePreloadManager();
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["ratio_to_raw"] = rawSeconds > 0.0 ? loadSeconds / rawSeconds : 0.0;
    state.counters["raw_ms"] = 1e3 * rawSeconds / iterations;
    state.counters["steps"] = double(steps) / iterations;
    state.SetItemsProcessed(state.iterations() * kGameObjectCount * (1 + 1 + kPiecesPerGameObject));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.byteSize));
}
BENCHMARK(BM_LoadSceneThroughLoadingThread)->UseManualTime()->Unit(benchmark::kMillisecond);
