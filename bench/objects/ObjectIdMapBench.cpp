// Instance-id lookups in the object id map against std::unordered_map, both holding the same
// 100 000 live run-time ids. Each iteration times both on the same shuffled id sequence (a tenth
// of them absent) and reports "ratio_to_unordered_map" = id map time / unordered_map time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/objects/ObjectIdMap.h"

namespace
{
typedef std::chrono::steady_clock Clock;

const int kLiveObjects = 100000;
const size_t kLookupsPerBatch = 1 << 16;

struct Fixture
{
    ObjectIdMap idMap;
    std::unordered_map<int, Object*> stdMap;
    std::vector<int> lookups;

    Fixture()
    {
        // Run-time ids as the counter hands them out, with a few holes from destroyed objects.
        std::vector<int> ids;
        int id = -10000;
        std::mt19937 rng(20240612);
        for (int i = 0; i < kLiveObjects; ++i)
        {
            id -= (rng() % 8 == 0) ? 4 : 2;
            ids.push_back(id);
            Object* fake = reinterpret_cast<Object*>(static_cast<uintptr_t>(0x10000 + 16 * i));
            idMap.Insert(id, fake);
            stdMap.emplace(id, fake);
        }
        std::uniform_int_distribution<int> pick(0, kLiveObjects - 1);
        for (size_t i = 0; i < kLookupsPerBatch; ++i)
            lookups.push_back(i % 10 == 9 ? ids[size_t(pick(rng))] + 1 : ids[size_t(pick(rng))]);
    }
};

template <typename Lookup> double TimeLookups(const std::vector<int>& ids, Lookup lookup)
{
    const Clock::time_point start = Clock::now();
    uintptr_t sum = 0;
    for (int id : ids)
        sum += reinterpret_cast<uintptr_t>(lookup(id));
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ObjectIdMapLookupVsUnorderedMap(benchmark::State& state)
{
    static Fixture fixture;
    double idMapSeconds = 0, stdSeconds = 0;
    for (auto _ : state)
    {
        const double stdBatch = TimeLookups(fixture.lookups,
                                            [](int id) -> Object*
                                            {
                                                auto it = fixture.stdMap.find(id);
                                                return it != fixture.stdMap.end() ? it->second : nullptr;
                                            });
        const double idMapBatch = TimeLookups(fixture.lookups, [](int id) { return fixture.idMap.Find(id); });
        stdSeconds += stdBatch;
        idMapSeconds += idMapBatch;
        state.SetIterationTime(idMapBatch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLookupsPerBatch));
    state.counters["ratio_to_unordered_map"] = idMapSeconds / stdSeconds;
    state.counters["unordered_map_ns_per_lookup"] =
        1e9 * stdSeconds / double(state.iterations() * kLookupsPerBatch);
    state.counters["id_map_ns_per_lookup"] =
        1e9 * idMapSeconds / double(state.iterations() * kLookupsPerBatch);
}
BENCHMARK(BM_ObjectIdMapLookupVsUnorderedMap)->UseManualTime();
} // namespace
