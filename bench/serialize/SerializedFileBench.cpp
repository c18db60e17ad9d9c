// A serialized file of 100 000 small objects (about 20 MB): reading every object through
// SerializedFile::ReadObject against fread of the same bytes into memory, and writing the file
// through the writer against fwrite of its bytes. Each iteration times both and reports
// "ratio_to_raw" = engine time / raw time; the reads report the median engine read over the median
// of many freads (a read of 20 MB is short enough for one preemption to move a mean).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace
{
const int kObjectCount = 100000;
const int kClassIDBenchAsset = 201;

// About 200 bytes serialized: an id, a position, a name and 40 floats.
class BenchAsset : public EditorExtension
{
    DECLARE_OBJECT_CLASS(BenchAsset, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    BenchAsset(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BenchAsset() override {}

    int32_t id = 0;
    float x = 0, y = 0, z = 0;
    core::string name;
    std::vector<float> samples;
};

// Reading and writing share this order, so a change here changes the file layout for both. The id,
// position and samples take 4 + 12 + 160 = 176 bytes; the name and the length fields make up the
// rest.
template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(id, "id");
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(name, "name");
    transfer.Transfer(samples, "samples");
}
IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

typedef std::chrono::steady_clock Clock;
double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Holds the source objects, the file written from them and that file's bytes in memory. All three
// benchmarks share one instance, so none of them may change the objects' contents or the file.
struct Fixture
{
    std::vector<BenchAsset*> objects;
    core::string path;
    std::vector<uint8_t> bytes;

    Fixture()
    {
        if (Object::FindClassInfo(kClassIDGameObject) == nullptr)
            RegisterAllClassCallbacks();
        Object::RegisterClassInfo(kClassIDBenchAsset, kClassIDEditorExtension, "BenchAsset",
                                  int(sizeof(BenchAsset)), &ProduceObject<BenchAsset>, false);
        Object::RegisterAllClasses();
        InitializeConstantStringPool();
        for (int i = 0; i < kObjectCount; ++i)
        {
            BenchAsset* asset = static_cast<BenchAsset*>(Object::CreateByClassID(kClassIDBenchAsset));
            // Object 3 gets x = 3, the name "bench asset 3" and 40 samples of 1.5; y and z stay 0.
            asset->id = i;
            asset->x = float(i);
            asset->name = "bench asset " + std::to_string(i);
            asset->samples.assign(40, 0.5F * float(i));
            objects.push_back(asset);
        }
        char name[] = "/tmp/velto_sfile_bench_XXXXXX";
        // mkstemp replaces the X characters in place, which is why the name is a writable array.
        // It also creates the file; the descriptor is closed at once because the writer works from
        // the path.
        const int fd = mkstemp(name);
        close(fd);
        path = name;
        Writer().WriteToFile(path);
        core::string content;
        // Read back from disk so that the raw side handles exactly the bytes the engine wrote. The
        // size also sets the length of the raw read buffers.
        ReadStringFromFile(content, path);
        bytes.assign(content.begin(), content.end());
    }
    ~Fixture() { std::remove(path.c_str()); }

    SerializedFileWriter Writer()
    {
        SerializedFileWriter writer;
        // The object at index i gets id i + 1, so ids run from 1 to 100000. Both read benchmarks
        // ask for objects by the same rule and must change with it.
        for (int i = 0; i < kObjectCount; ++i)
            writer.AddObject(*objects[i], i + 1);
        return writer;
    }
};

Fixture& GetFixture()
{
    // Built on the first call. The benchmarks call this before their loops, so creating the
    // objects and the file is not timed.
    static Fixture s_Fixture;
    return s_Fixture;
}

// Reads at most out.size() bytes, so the caller must size the buffer to the file beforehand.
// Opening and closing the file are part of the measured time.
double FreadWholeFile(const core::string& path, std::vector<uint8_t>& out)
{
    const Clock::time_point start = Clock::now();
    FILE* file = std::fopen(path.c_str(), "rb");
    const size_t read = std::fread(out.data(), 1, out.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(read);
    return Seconds(start);
}

const int kRawReadsPerIteration = 9;

// Takes its argument by value because nth_element reorders it. With an even count it returns the
// upper of the two middle values: for 4, 1, 3, 2 the index is 2 and the result is 3.
double Median(std::vector<double> seconds)
{
    if (seconds.empty())
        return 0.0;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    return seconds[seconds.size() / 2];
}

// The median of each side's times: the engine's reads, and kRawReadsPerIteration freads of the
// file for each.
struct MedianReads
{
    std::vector<double> engine, raw;

    void AddRaw(const core::string& path, std::vector<uint8_t>& out)
    {
        // Ten iterations thus give 10 engine times and 90 raw times; each side's median is taken
        // over its own list, so the unequal counts do not matter.
        for (int i = 0; i < kRawReadsPerIteration; ++i)
            raw.push_back(FreadWholeFile(path, out));
    }
    void Report(benchmark::State& state, size_t bytes) const
    {
        const double engineMedian = Median(engine), rawMedian = Median(raw);
        state.counters["ratio_to_raw"] = rawMedian > 0.0 ? engineMedian / rawMedian : 0.0;
        state.counters["engine_median_ms"] = 1e3 * engineMedian;
        state.counters["raw_median_ms"] = 1e3 * rawMedian;
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    }
};

// Takes sums over all iterations, unlike MedianReads. Both sums cover the same iterations, so
// their ratio needs no division; only raw_ms is averaged.
void Report(benchmark::State& state, double engineSeconds, double rawSeconds, size_t bytes)
{
    state.counters["ratio_to_raw"] = rawSeconds > 0.0 ? engineSeconds / rawSeconds : 0.0;
    state.counters["raw_ms"] = 1e3 * rawSeconds / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// Into objects that exist already (the reload path): the transfers and the file reader only.
// Target: ratio_to_raw 3 or less.
void BM_ReadObjectIntoExisting(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> raw(f.bytes.size());
    MedianReads reads;
    for (auto _ : state)
    {
        // The clock starts before the file is opened for reading, so InitializeRead counts as
        // engine time along with the object reads.
        const Clock::time_point start = Clock::now();
        SerializedFile file;
        file.InitializeRead(f.path, ResourceImageGroup(), 7168, 2, 0, 0);
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = f.objects[i];
            // The existing object is passed in with its own instance id and the flag is false,
            // whereas the creating benchmark passes true and a null pointer.
            file.ReadObject(i + 1, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        }
        const double seconds = Seconds(start);
        reads.engine.push_back(seconds);
        // With UseManualTime only this value counts towards the reported time, so the raw reads
        // that follow do not affect it.
        state.SetIterationTime(seconds);
        reads.AddRaw(f.path, raw);
    }
    reads.Report(state, f.bytes.size());
}
BENCHMARK(BM_ReadObjectIntoExisting)->UseManualTime()->Unit(benchmark::kMillisecond);

// As a load does: every object created by class id, registered and read. Deletion is not timed.
void BM_ReadObjectCreating(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> raw(f.bytes.size());
    std::vector<Object*> loaded(kObjectCount, nullptr);
    MedianReads reads;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        SerializedFile file;
        file.InitializeRead(f.path, ResourceImageGroup(), 7168, 2, 0, 0);
        for (int i = 0; i < kObjectCount; ++i)
        {
            loaded[i] = nullptr;
            // Instance ids go up in steps of two, 10002, 10004 and so on up to 210000, so each
            // object in the pass has its own. ReadObject stores the created object in loaded[i].
            file.ReadObject(i + 1, 10002 + 2 * i, kReadObjectOnMainThread, true, loaded[i]);
        }
        const double seconds = Seconds(start);
        reads.engine.push_back(seconds);
        state.SetIterationTime(seconds);
        // The next iteration uses the same instance ids again, so this pass's objects have to be
        // gone before it starts.
        for (Object*& object : loaded)
        {
            DeleteObject(object);
            object = nullptr;
        }
        reads.AddRaw(f.path, raw);
    }
    reads.Report(state, f.bytes.size());
}
BENCHMARK(BM_ReadObjectCreating)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteFile(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // A separate path keeps the fixture's own file intact for the read benchmarks.
    const core::string out = f.path + ".write";
    double engineSeconds = 0.0;
    double rawSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        // Adding all the objects to a new writer is timed together with writing the file.
        SerializedFileWriter writer = f.Writer();
        writer.WriteToFile(out);
        const double seconds = Seconds(start);
        engineSeconds += seconds;
        state.SetIterationTime(seconds);

        const Clock::time_point rawStart = Clock::now();
        FILE* file = std::fopen(out.c_str(), "wb");
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), file);
        // Closing inside the timed span makes the raw side pay for flushing the stdio buffer too.
        std::fclose(file);
        rawSeconds += Seconds(rawStart);
    }
    std::remove(out.c_str());
    Report(state, engineSeconds, rawSeconds, f.bytes.size());
}
BENCHMARK(BM_WriteFile)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
