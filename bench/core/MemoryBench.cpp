// The dynamic heap allocator and the stack allocator against the C library's malloc and free on
// a mixed pattern of sizes 16 to 4096, and the dynamic heap's free at few pools and at many. Each benchmark
// times both on the same pattern in the same run and reports "ratio_to_malloc" = allocator time / malloc time
// (below 1: faster than malloc).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/core/memory/DynamicHeapAllocator.h"
#include "Runtime/core/memory/LowLevelAllocator.h"
#include "Runtime/core/memory/StackAllocator.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const size_t kLiveBlocks = 512;
const size_t kOperationsPerBatch = 4096;

struct Pattern
{
    std::vector<size_t> sizes;
    std::vector<size_t> slots;
};

const Pattern& MixedPattern()
{
    static const Pattern pattern = []
    {
        Pattern p;
        std::mt19937 rng(20240611);
        std::uniform_int_distribution<size_t> size(16, 4096);
        std::uniform_int_distribution<size_t> slot(0, kLiveBlocks - 1);
        for (size_t i = 0; i < kOperationsPerBatch; ++i)
        {
            p.sizes.push_back(size(rng));
            p.slots.push_back(slot(rng));
        }
        return p;
    }();
    return pattern;
}

struct MallocHeap
{
    void* Allocate(size_t size) { return std::malloc(size); }
    void Free(void* block) { std::free(block); }
};

struct EngineHeap
{
    BaseAllocator* allocator;
    void* Allocate(size_t size) { return allocator->Allocate(size, 16); }
    void Free(void* block) { allocator->Deallocate(block); }
};

// A working set of live blocks; each operation frees one slot's block and takes a new size.
template <typename Heap> double TimeRandomReplace(Heap& heap, std::vector<void*>& live)
{
    const Pattern& pattern = MixedPattern();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < kOperationsPerBatch; ++i)
    {
        void*& slot = live[pattern.slots[i]];
        heap.Free(slot);
        slot = heap.Allocate(pattern.sizes[i]);
        static_cast<char*>(slot)[0] = char(i);
        benchmark::DoNotOptimize(slot);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <typename Heap> void Fill(Heap& heap, std::vector<void*>& live)
{
    live.assign(kLiveBlocks, nullptr);
    for (size_t i = 0; i < kLiveBlocks; ++i)
        live[i] = heap.Allocate(MixedPattern().sizes[i]);
}

template <typename Heap> void Drain(Heap& heap, std::vector<void*>& live)
{
    for (void* block : live)
        heap.Free(block);
}

void RunHeapAgainstMalloc(benchmark::State& state, bool locking)
{
    DynamicHeapAllocator<LowLevelAllocator> allocator(1048576, 0, locking, "BENCH");
    EngineHeap engine = {&allocator};
    MallocHeap system;
    std::vector<void*> engineLive, systemLive;
    Fill(engine, engineLive);
    Fill(system, systemLive);
    double engineSeconds = 0, systemSeconds = 0;
    for (auto _ : state)
    {
        const double systemBatch = TimeRandomReplace(system, systemLive);
        const double engineBatch = TimeRandomReplace(engine, engineLive);
        systemSeconds += systemBatch;
        engineSeconds += engineBatch;
        state.SetIterationTime(engineBatch);
    }
    Drain(engine, engineLive);
    Drain(system, systemLive);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kOperationsPerBatch));
    state.counters["ratio_to_malloc"] = engineSeconds / systemSeconds;
    state.counters["malloc_ns_per_op"] =
        1e9 * systemSeconds / double(state.iterations() * kOperationsPerBatch);
}

void BM_DynamicHeapAllocatorLockedVsMalloc(benchmark::State& state)
{
    RunHeapAgainstMalloc(state, true);
}
void BM_DynamicHeapAllocatorUnlockedVsMalloc(benchmark::State& state)
{
    RunHeapAgainstMalloc(state, false);
}

// Temporary memory as it is used: a burst of blocks taken and dropped in reverse order.
const size_t kBurst = 8;

template <typename Heap> double TimeBursts(Heap& heap)
{
    const Pattern& pattern = MixedPattern();
    void* burst[kBurst];
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i + kBurst <= kOperationsPerBatch; i += kBurst)
    {
        for (size_t b = 0; b < kBurst; ++b)
        {
            burst[b] = heap.Allocate(pattern.sizes[i + b]);
            static_cast<char*>(burst[b])[0] = char(b);
            benchmark::DoNotOptimize(burst[b]);
        }
        for (size_t b = kBurst; b-- > 0;)
            heap.Free(burst[b]);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_StackAllocatorVsMalloc(benchmark::State& state)
{
    StackAllocator stack(131072, "BENCH");
    EngineHeap engine = {&stack};
    MallocHeap system;
    double engineSeconds = 0, systemSeconds = 0;
    for (auto _ : state)
    {
        const double systemBatch = TimeBursts(system);
        const double engineBatch = TimeBursts(engine);
        systemSeconds += systemBatch;
        engineSeconds += engineBatch;
        state.SetIterationTime(engineBatch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kOperationsPerBatch));
    state.counters["ratio_to_malloc"] = engineSeconds / systemSeconds;
    state.counters["malloc_ns_per_op"] =
        1e9 * systemSeconds / double(state.iterations() * kOperationsPerBatch);
}
// Nanoseconds per block to free every other one of 2 400 blocks of about 10 KiB taken from pools
// of `poolSize` bytes, which leaves every pool in use.
double FreeFromPoolsOf(size_t poolSize, int& pools)
{
    DynamicHeapAllocator<LowLevelAllocator> allocator(poolSize, 0, true, "BENCH");
    std::vector<void*> blocks;
    for (int i = 0; i < 2400; ++i)
        blocks.push_back(allocator.Allocate(10000, 16));
    pools = allocator.GetPoolCount();
    const Clock::time_point start = Clock::now();
    for (size_t i = 1; i < blocks.size(); i += 2)
        allocator.Deallocate(blocks[i]);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (size_t i = 0; i < blocks.size(); i += 2)
        allocator.Deallocate(blocks[i]);
    return 1e9 * seconds / double(blocks.size() / 2);
}

// What a free costs when the same blocks lie in a few pools or in hundreds: "ratio" is the cost
// with pools of 64 KiB (480 of them) over the one with pools of 8 MiB (3), the best of five rounds
// each. The pool of a block is found by a search of the pools sorted by address; what remains of
// the gap is each pool's own heap, read cold when there are hundreds.
void BM_DynamicHeapAllocatorFreeAtFewAndManyPools(benchmark::State& state)
{
    for (auto _ : state)
    {
        double few = 1e30, many = 1e30;
        int fewPools = 0, manyPools = 0;
        for (int round = 0; round < 5; ++round)
        {
            few = std::min(few, FreeFromPoolsOf(8 << 20, fewPools));
            many = std::min(many, FreeFromPoolsOf(64 << 10, manyPools));
        }
        state.counters["pools_few"] = fewPools;
        state.counters["pools_many"] = manyPools;
        state.counters["ns_per_free_few_pools"] = few;
        state.counters["ns_per_free_many_pools"] = many;
        state.counters["ratio"] = many / few;
    }
}
} // namespace

BENCHMARK(BM_DynamicHeapAllocatorFreeAtFewAndManyPools)->Iterations(1);
BENCHMARK(BM_DynamicHeapAllocatorLockedVsMalloc)->UseManualTime();
BENCHMARK(BM_DynamicHeapAllocatorUnlockedVsMalloc)->UseManualTime();
BENCHMARK(BM_StackAllocatorVsMalloc)->UseManualTime();
