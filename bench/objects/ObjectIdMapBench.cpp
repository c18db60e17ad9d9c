// Instance-id lookups in the object id map against std::unordered_map, both holding the same
// 100 000 live run-time ids. Each iteration times both on the same shuffled id sequence (a tenth
// of them absent) and reports "ratio_to_unordered_map" = id map time / unordered_map time.
// Walks of the whole map as class queries make them: ForEach against the map's iterators over a
// map of the default size holding 20 000 objects scattered through memory, each read for a word
// of its header; "ratio_to_iterators" = ForEach time / iterator walk time.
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

const int kWalkedObjects = 20000;
const size_t kFakeObjectBytes = 256;

struct WalkFixture
{
    ObjectIdMap idMap;
    std::vector<uint8_t> storage;

    WalkFixture() : storage(size_t(kWalkedObjects) * kFakeObjectBytes, 1)
    {
        // File ids in order, their objects in shuffled places, as after a load.
        std::vector<size_t> places(kWalkedObjects);
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = i;
        std::shuffle(places.begin(), places.end(), std::mt19937(7));
        for (int i = 0; i < kWalkedObjects; ++i)
            idMap.Insert(10002 + 2 * i,
                         reinterpret_cast<Object*>(&storage[places[size_t(i)] * kFakeObjectBytes]));
    }
};

uint32_t ReadHeaderWord(const Object* object)
{
    return reinterpret_cast<const uint32_t*>(object)[3];
}

void BM_IdMapWalkForEachVsIterators(benchmark::State& state)
{
    static WalkFixture fixture;
    double forEachSeconds = 0, iteratorSeconds = 0;
    for (auto _ : state)
    {
        uint32_t sum = 0;
        const Clock::time_point iterated = Clock::now();
        for (const ObjectIdMap::Map::value_type& item : fixture.idMap)
            sum += ReadHeaderWord(item.second);
        const double iteratorBatch = std::chrono::duration<double>(Clock::now() - iterated).count();
        const Clock::time_point walked = Clock::now();
        fixture.idMap.ForEach([&sum](int, Object* object) { sum += ReadHeaderWord(object); });
        const double forEachBatch = std::chrono::duration<double>(Clock::now() - walked).count();
        benchmark::DoNotOptimize(sum);
        iteratorSeconds += iteratorBatch;
        forEachSeconds += forEachBatch;
        state.SetIterationTime(forEachBatch);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWalkedObjects);
    state.counters["ratio_to_iterators"] = forEachSeconds / iteratorSeconds;
    state.counters["iterators_us"] = 1e6 * iteratorSeconds / double(state.iterations());
}
BENCHMARK(BM_IdMapWalkForEachVsIterators)->UseManualTime();
} // namespace
