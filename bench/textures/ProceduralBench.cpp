// Procedural materials: generating a 512 × 512 noise output on the substance worker, restoring it
// from the output cache, and the cache's checked read against a bare fread of the same file
// ("ratio" = cache read / fread, timed in the same iteration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"
#include "Runtime/textures/procedural/SubstanceSystem.h"

void RegisterTextureClasses();

namespace
{
typedef std::chrono::steady_clock Clock;
// Code below repeats parts of this text and must change with it: the graph name N, the input
// $randomseed, the output number 2 in the cache file's name and the 512 x 512 size.
const char kNoise[] =
    "VPKG 1\ngraph N\ninput 1 $randomseed 4 0 100000 1\noutput 2 noise 0 0 512 512 noise 1\nend\n";

// The state shared by all benchmarks here: the substance system, a cache folder and the parsed
// package from which each material is made.
struct ProceduralBench
{
    std::string root;
    SubstanceArchive* archive = nullptr;

    ProceduralBench()
    {
        // The constructor goes from general to specific: main thread, classes, substance system,
        // cache root and finally the archive.
        RecordMainThreadID();
        RegisterTextureClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        CreateSubstanceSystem();
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X characters
        // in place.
        char pattern[] = "/tmp/velto-procbench-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        SetProceduralCacheRoot(root);
        // The size leaves out the terminating zero of the string literal.
        archive = CreateSubstanceArchive("noise", kNoise, sizeof(kNoise) - 1);
    }
    ~ProceduralBench()
    {
        std::string command = "rm -rf '" + root + "'";
        if (system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", root.c_str());
    }
    // Makes a new material from the shared archive; the caller ends it with
    // DestroyProceduralMaterial. hashByte fills the first of 16 hash bytes and the rest are zero,
    // so equal bytes give two materials equal hashes.
    ProceduralMaterial* Make(int behaviour, uint8_t hashByte)
    {
        ProceduralMaterial* material = ProceduralMaterial::CreateFromPackage(archive, "N", "noise");
        uint8_t hash[16] = {hashByte};
        material->SetHash(hash);
        material->SetLoadingBehavior(behaviour);
        return material;
    }
};

// Built on the first call rather than at program start, so nothing is set up unless one of these
// benchmarks runs.
ProceduralBench& Bench()
{
    static ProceduralBench s_Bench;
    return s_Bench;
}

// Runs one full generation: the rebuild, then an Update of the substance system. Both count
// towards the time wherever this is called inside a benchmark loop.
void GenerateOnce(ProceduralMaterial* material)
{
    material->RebuildTexturesImmediately();
    GetSubstanceSystem()->Update(0);
}

void BM_ProceduralGenerateNoise512(benchmark::State& state)
{
    ProceduralBench& bench = Bench();
    int seed = 1;
    for (auto _ : state)
    {
        ProceduralMaterial* material = bench.Make(1, 0);
        // A new seed each time, so no iteration asks for the same noise as the one before.
        material->SetProceduralFloat("$randomseed", float(seed++));
        GenerateOnce(material);
        DestroyProceduralMaterial(material);
    }
}
BENCHMARK(BM_ProceduralGenerateNoise512)->Unit(benchmark::kMillisecond);

void BM_ProceduralRestoreNoise512FromCache(benchmark::State& state)
{
    ProceduralBench& bench = Bench();
    // The writer produces the cached output before timing starts and is then destroyed. Each
    // reader is a new material with the same behaviour and hash byte, so it can find that output;
    // its creation and destruction are part of the measured time.
    ProceduralMaterial* writer = bench.Make(4, 7);
    GenerateOnce(writer);
    DestroyProceduralMaterial(writer);
    for (auto _ : state)
    {
        ProceduralMaterial* reader = bench.Make(4, 7);
        GenerateOnce(reader);
        DestroyProceduralMaterial(reader);
    }
}
BENCHMARK(BM_ProceduralRestoreNoise512FromCache)->Unit(benchmark::kMillisecond);

void BM_ProceduralCacheReadRatio(benchmark::State& state)
{
    ProceduralBench& bench = Bench();
    ProceduralMaterial* writer = bench.Make(4, 9);
    GenerateOnce(writer);
    const std::string path = GetCacheFolder(*writer) + "/2.cache";
    // A reference into the writer, which therefore lives until the loop and the report are done.
    ProceduralTexture& texture = *writer->GetTextures()[0];
    std::vector<uint8_t> buffer(512 * 512 * 4 + 16);
    Clock::duration engine{}, bare{};
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        SubstanceOutputRecord record;
        bool ok = ReadCacheFile(path, texture, &record);
        // The clock is read before the pixels are freed, so releasing them is not charged to the
        // cache read.
        engine += Clock::now() - start;
        // After a successful read the pixels belong to the caller, who must hand them back on
        // every iteration or memory would grow by one image each time.
        if (ok)
            SubstanceSystem::OnFree(nullptr, record.pixels);
        start = Clock::now();
        FILE* file = fopen(path.c_str(), "rb");
        // Reads at most the buffer's 1048592 bytes in one call. Opening and closing are timed too,
        // as the cache read also starts from a path.
        size_t read = file ? fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file)
            fclose(file);
        bare += Clock::now() - start;
        benchmark::DoNotOptimize(read);
    }
    // Turns the totals into averages per iteration; the ratio needs no such division because both
    // sides ran equally often.
    const double n = double(state.iterations());
    const double engineSeconds = std::chrono::duration<double>(engine).count();
    const double bareSeconds = std::chrono::duration<double>(bare).count();
    state.counters["cache_ms"] = engineSeconds * 1e3 / n;
    state.counters["fread_ms"] = bareSeconds * 1e3 / n;
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
    DestroyProceduralMaterial(writer);
}
BENCHMARK(BM_ProceduralCacheReadRatio)->Unit(benchmark::kMillisecond);
} // namespace
