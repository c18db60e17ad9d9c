// Binary write and read of 100 000 small records through the transfers, against plain copies of
// the same bytes (memcpy from memory, fread from a file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/FileCacherRead.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

namespace
{
const int kRecordCount = 100000;

// 24 bytes serialized: an id, a position, a flag and two shorts behind the alignment.
struct Record
{
    int32_t id = 0;
    float x = 0, y = 0, z = 0;
    uint8_t flag = 0;
    int16_t a = 0;
    uint16_t b = 0;

    static const char* GetTypeString() { return "Record"; }
    // Used for both writing and reading, so the two always agree on field order and on where the
    // padding falls.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(flag, "flag");
        // The fields so far take 4 + 12 + 1 = 17 bytes. Alignment pads them to 20, and the two
        // shorts bring the record to 24.
        transfer.Align();
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

std::vector<Record> MakeRecords()
{
    std::vector<Record> records(kRecordCount);
    for (int i = 0; i < kRecordCount; ++i)
    {
        // The fields y, z and b keep their zero defaults. The narrowing to 16 bits wraps for
        // larger indices: record 40000 stores -25536 in a.
        records[i].id = i;
        records[i].x = float(i);
        records[i].flag = uint8_t(i & 1);
        records[i].a = int16_t(i);
    }
    return records;
}

void WriteRecords(std::vector<Record>& records, DynamicArray<uint8_t>& bytes)
{
    // Starting from an empty array makes every call pay for growing the buffer again, which the
    // memcpy counterpart repeats.
    bytes.FreeAndReset();
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    for (Record& record : records)
        transfer.Transfer(record, "record");
    // Must come after the last record and while cacher is still alive, since the cached writer was
    // initialized with a pointer to it.
    transfer.GetCachedWriter().CompleteWriting();
}

// Overwrites the records in place and reads as many as the vector holds, so it must be sized
// beforehand to match the data. The range starts at offset 0 and spans size bytes.
void ReadRecords(std::vector<Record>& records, CacheReaderBase& cacher, size_t size)
{
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, size);
    for (Record& record : records)
        transfer.Transfer(record, "record");
    transfer.GetCachedReader().EndReading();
}

struct Fixture
{
    // Initialized before the constructor body runs, which then serializes these records into bytes
    // and writes the same bytes to the temp file. Memory and file benchmarks therefore read
    // identical data.
    std::vector<Record> records = MakeRecords();
    DynamicArray<uint8_t> bytes;
    core::string path;
    Fixture()
    {
        WriteRecords(records, bytes);
        char name[] = "/tmp/velto_transfer_bench_XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        path = name;
        WriteBytesToFile(bytes.Data(), bytes.Size(), path);
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_TransferWrite(benchmark::State& state)
{
    Fixture& f = GetFixture();
    DynamicArray<uint8_t> bytes;
    for (auto _ : state)
    {
        WriteRecords(f.records, bytes);
        benchmark::DoNotOptimize(bytes.Data());
    }
    // The fixture's size stands for each pass, because every pass writes the same records: 100000
    // of 24 bytes, or 2,400,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_TransferWrite);

void BM_MemcpyWrite(benchmark::State& state)
{
    Fixture& f = GetFixture();
    DynamicArray<uint8_t> bytes;
    for (auto _ : state)
    {
        // The same growth a writer sees, then one copy.
        bytes.FreeAndReset();
        bytes.ResizeFill(f.bytes.Size(), 0, true);
        std::memcpy(bytes.Data(), f.bytes.Data(), f.bytes.Size());
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_MemcpyWrite);

void BM_TransferReadMemory(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Allocated once outside the loop, so the iterations measure reading and not the vector's
    // construction.
    std::vector<Record> records(kRecordCount);
    for (auto _ : state)
    {
        MemoryCacheReader cacher(f.bytes);
        ReadRecords(records, cacher, f.bytes.Size());
        // Makes the results count as used, so the compiler cannot drop the reads.
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_TransferReadMemory);

void BM_MemcpyRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Sized up front, so unlike the write baseline this one measures the copy alone.
    std::vector<uint8_t> out(f.bytes.Size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), f.bytes.Data(), f.bytes.Size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_MemcpyRead);

void BM_TransferReadFile(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<Record> records(kRecordCount);
    for (auto _ : state)
    {
        // Serialized files' block size and cache depth.
        FileCacherRead cacher(f.path, 7168, 2);
        // The cacher is built anew in each iteration, so its setup is timed, just as the fread
        // counterpart times fopen and fclose.
        ReadRecords(records, cacher, f.bytes.Size());
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_TransferReadFile);

void BM_FreadFile(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<uint8_t> out(f.bytes.Size());
    for (auto _ : state)
    {
        FILE* file = std::fopen(f.path.c_str(), "rb");
        // Fetches the whole file in one call into a buffer already sized to it, with no decoding
        // into records.
        const size_t read = std::fread(out.data(), 1, out.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.Size());
}
BENCHMARK(BM_FreadFile);
} // namespace
