// A scene file of 10 000 game objects with 3 components each (a transform and two small serialized
// components): loading it through the loading thread, stepping the main-thread step as the player
// loop does until the scene is active, against reading the file's bytes with fread. Both are timed
// in each iteration; "ratio_to_raw" = load time / raw read time. Destroying the scene is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "Runtime/serialize/SerializeMacros.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace
{
const int kGameObjectCount = 10000;
const int kPiecesPerGameObject = 2;
const int kClassIDBenchScenePiece = 173; // no engine class uses it

class BenchScenePiece : public Velto::Component
{
    DECLARE_OBJECT_CLASS(BenchScenePiece, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    BenchScenePiece(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BenchScenePiece() override {}

    int32_t value = 0;
    float weight = 0.0F;
};

template <class TransferFunction> void BenchScenePiece::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(weight, "weight");
}
IMPLEMENT_OBJECT_SERIALIZE(BenchScenePiece)

typedef std::chrono::steady_clock Clock;
double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct SceneFixture
{
    core::string path;
    size_t byteSize = 0;

    SceneFixture()
    {
        if (Object::FindClassInfo(kClassIDComponent) == nullptr)
        {
            RegisterAllClassCallbacks();
            Object::RegisterAllClasses();
        }
        Object::RegisterClassInfo(kClassIDBenchScenePiece, kClassIDComponent, "BenchScenePiece",
                                  int(sizeof(BenchScenePiece)), &ProduceObject<BenchScenePiece>, false);
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        Velto::GameObject::InitializeMessageIdentifiers();
        Velto::GameObject::InitializeMessageHandlers();
        if (GetPersistentManagerPtr() == nullptr)
            InitPersistentManager();

        char name[] = "/tmp/velto_preload_bench_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;

        std::vector<Object*> made;
        SerializedFileWriter writer;
        int32_t localID = 1;
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            Velto::GameObject* gameObject =
                static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
            gameObject->Reset();
            gameObject->SetName("Bench");
            gameObject->SetSelfActiveInternal(true);
            Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
            transform->Reset();
            gameObject->AddComponentQuiet(transform);
            made.push_back(gameObject);
            made.push_back(transform);
            writer.AddObject(*gameObject, localID++);
            writer.AddObject(*transform, localID++);
            for (int p = 0; p < kPiecesPerGameObject; ++p)
            {
                BenchScenePiece* piece =
                    static_cast<BenchScenePiece*>(Object::CreateByClassID(kClassIDBenchScenePiece));
                piece->Reset();
                piece->value = i;
                piece->weight = 0.5F * float(p);
                gameObject->AddComponentQuiet(piece);
                made.push_back(piece);
                writer.AddObject(*piece, localID++);
            }
        }
        writer.WriteToFile(path);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DeleteObject(*it);

        FILE* file = std::fopen(path.c_str(), "rb");
        if (file != nullptr)
        {
            std::fseek(file, 0, SEEK_END);
            byteSize = size_t(std::ftell(file));
            std::fclose(file);
        }
    }
    ~SceneFixture() { std::remove(path.c_str()); }
};

SceneFixture& GetSceneFixture()
{
    static SceneFixture s_Fixture;
    return s_Fixture;
}

double FreadWholeFile(const core::string& path, std::vector<uint8_t>& out)
{
    const Clock::time_point start = Clock::now();
    FILE* file = std::fopen(path.c_str(), "rb");
    size_t read = 0;
    if (file != nullptr)
    {
        read = std::fread(out.data(), 1, out.size(), file);
        std::fclose(file);
    }
    benchmark::DoNotOptimize(read);
    return Seconds(start);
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
