// Player start-up from PlayerInitEngineNoGraphics to the first scene in place, for a first scene
// of 10 000 game objects (each with its transform) beside every global manager in "mainData",
// set against reading the same file raw with fread, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "tests/player/startup/GlobalManagerWriter.h"

namespace
{
// A temporary bundle gets its mainData written once, before any timing. Each iteration then reads
// that file raw, starts the player from it and shuts the player down again, so that the next
// start-up does not meet the state of the last. The two sides are summed with their own clock
// readings, and the counters come from those sums.
const int kGameObjectCount = 10000;

// Start-up prints its version line and the unload times; the figures are what counts here.
int QuietConsole(int /*level*/, const char* /*format*/, va_list /*args*/)
{
    return 0;
}

class BenchBundle
{
public:
    BenchBundle()
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/velto-startup-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Bundle = made != nullptr ? made : "";
        CreateDirectory(DataPath());
    }
    ~BenchBundle()
    {
        // The path is empty when mkdtemp failed, and then there is no directory to remove.
        if (!m_Bundle.empty())
            RemovePath(m_Bundle);
    }
    core::string DataPath() const { return JoinPath(m_Bundle, "Data"); }
    const core::string& BundlePath() const { return m_Bundle; }

    bool WriteMainData()
    {
        RegisterPlayerClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        GetManagerTable().InitializeClassIDs();

        SerializedFileWriter writer;
        std::vector<Object*> made;
        int32_t localID = 1;
        startup_test::AddGlobalManagers(writer, localID, made, [](Object&) {});
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            Velto::GameObject* gameObject =
                static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
            // Reset comes first, so that the name and active flag set after it stand.
            gameObject->Reset();
            gameObject->SetName(("Object" + std::to_string(i)).c_str());
            gameObject->SetSelfActiveInternal(true);
            Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            made.push_back(gameObject);
            made.push_back(transform);
            // The object and its transform take consecutive ids, the transform's one higher.
            writer.AddObject(*gameObject, localID++);
            writer.AddObject(*transform, localID++);
        }
        // The result is held rather than returned at once, so that the slots and objects are
        // cleaned up after a failed write too.
        const bool written = writer.WriteToFile(JoinPath(DataPath(), "mainData"));
        // Slots are emptied before the objects are deleted, so that none is left pointing at a
        // deleted manager.
        for (int slot = 0; slot < kManagerCount; ++slot)
            SetGameManagerByIndex(slot, nullptr);
        for (Object* object : made)
            DeleteObject(object);
        return written;
    }

private:
    core::string m_Bundle;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

size_t ReadWhole(const core::string& path, std::vector<char>& buffer)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    size_t total = 0;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), file)) > 0)
        total += got;
    fclose(file);
    return total;
}
} // namespace

static void BM_StartUpToFirstSceneOf10000Objects(benchmark::State& state)
{
    SetConsolePrintCallback(&QuietConsole);
    BenchBundle bundle;
    if (!bundle.WriteMainData())
    {
        SetConsolePrintCallback(nullptr);
        state.SkipWithError("mainData could not be written");
        return;
    }
    const core::string mainData = JoinPath(bundle.DataPath(), "mainData");
    // Allocated once, outside the loop, so that the raw figure holds no allocation of the buffer.
    std::vector<char> buffer(1 << 20);

    double startupNanoseconds = 0.0;
    double rawNanoseconds = 0.0;
    for (auto _ : state)
    {
        const std::chrono::steady_clock::time_point raw = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadWhole(mainData, buffer));
        rawNanoseconds += Since(raw);

        const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
        // Graphics start only if the first stage succeeded, and the scene loads only if both did.
        bool ok =
            PlayerInitEngineNoGraphics(bundle.DataPath(), bundle.BundlePath()) && PlayerInitEngineGraphics();
        if (ok)
            PlayerLoadFirstScene();
        startupNanoseconds += Since(started);

        state.PauseTiming();
        // Cleanup runs before ok is checked, so a failed start-up is torn down as well.
        PlayerCleanup(true, true);
        ResetPlayerStateForTests();
        state.ResumeTiming();
        if (!ok)
        {
            state.SkipWithError("start-up failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
    }
    SetConsolePrintCallback(nullptr);
    const double iterations = double(state.iterations() > 0 ? state.iterations() : 1);
    // Nanoseconds to milliseconds per iteration: a sum of 250e6 over 5 iterations gives 50.
    state.counters["startup_ms"] = startupNanoseconds / iterations / 1e6;
    state.counters["raw_read_ms"] = rawNanoseconds / iterations / 1e6;
    state.counters["startup_to_raw"] = rawNanoseconds > 0.0 ? startupNanoseconds / rawNanoseconds : 0.0;
}
// The benchmark's own time covers the raw read and the start-up together; the counters tell them
// apart.
BENCHMARK(BM_StartUpToFirstSceneOf10000Objects)->Unit(benchmark::kMillisecond)->Iterations(5);
