/*
 * Compares appending ints one at a time to DynamicArray and to std::vector, at 16, 1024 and 65536
 * elements. Two benchmarks time one container each, and a third times both in turn within each
 * iteration and reports their ratio. Each first makes sure that the memory manager is initialised.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Measure against the allocators the player runs with, not the start-up fallback heap.
void SetUpMemory()
{
    // Each benchmark calls this, and the check makes the calls after the first do nothing.
    if (!GetMemoryManager().IsInitialized())
        GetMemoryManager().ThreadInitialize(0);
}

void BM_DynamicArrayPush(benchmark::State& state)
{
    SetUpMemory();
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        // Starts empty in each iteration without reserving, so growing and freeing the storage are
        // part of the cost.
        DynamicArray<int> array;
        for (int i = 0; i < count; ++i)
            array.PushBack(i);
        benchmark::DoNotOptimize(array.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DynamicArrayPush)->Arg(16)->Arg(1024)->Arg(65536);

void BM_VectorPush(benchmark::State& state)
{
    SetUpMemory();
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        std::vector<int> array;
        for (int i = 0; i < count; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_VectorPush)->Arg(16)->Arg(1024)->Arg(65536);

// Both in one run, so the ratio compares like with like on a shared machine.
void BM_DynamicArrayOverVectorPush(benchmark::State& state)
{
    SetUpMemory();
    const int count = int(state.range(0));
    double arraySeconds = 0.0;
    double vectorSeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        {
            DynamicArray<int> array;
            for (int i = 0; i < count; ++i)
                array.PushBack(i);
            benchmark::DoNotOptimize(array.Data());
        }
        Clock::time_point middle = Clock::now();
        {
            std::vector<int> array;
            for (int i = 0; i < count; ++i)
                array.push_back(i);
            benchmark::DoNotOptimize(array.data());
        }
        Clock::time_point end = Clock::now();
        arraySeconds += std::chrono::duration<double>(middle - start).count();
        vectorSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Above 1 means DynamicArray was slower; a vector time of zero gives 0 and avoids the
    // division.
    state.counters["ratio"] = vectorSeconds > 0.0 ? arraySeconds / vectorSeconds : 0.0;
}
BENCHMARK(BM_DynamicArrayOverVectorPush)->Arg(16)->Arg(1024)->Arg(65536);
} // namespace
