// The UI toolkit's script containers against the runtime library's: GrowList<int> and List<int>
// adding, iterating and removing 10 000 entries, and LocalizationTable.Get against a plain
// Dictionary lookup of the same texts. Both sides are script code called the same way; each
// iteration times both, and "ratio" is the toolkit's time over the library's.
#include <benchmark/benchmark.h>

#include <mono/metadata/object.h>

#include <string>

#include "bench/Mono/BehaviourBenchScripting.h"
#include "bench/support/SideBySide.h"

namespace
{
// Resolves pairs of script methods, one for the toolkit's container and one for the library's, and
// times the two calls alternately in each iteration. The lists and tables live on the script side
// and persist between calls: a fill or load call must come first, and the later calls work on what
// it left behind. Adding has its own loop, while iterating and removing share ListPhase, which
// differs between them only in the refill.
const int kEntries = 10000;
const int kKeys = 1000;
const int kRounds = 10;

// The toolkit module opened first, so that the benchmark assembly's reference to it resolves.
MonoMethod* BenchMethod(const char* className, const char* name, int parameterCount)
{
    // `1 is the metadata suffix of a generic type with one type parameter. If the toolkit type
    // can't be found the result is null, which callers treat like a missing benchmark method.
    if (FindBenchMethod(VELTO_UIKIT_BENCH_TOOLKIT_DLL, "", "GrowList`1", "Add", 1) == nullptr)
        return nullptr;
    return FindBenchMethod(VELTO_UIKIT_BENCH_DLL, "UIKitBench", className, name, parameterCount);
}

// The method must not be null: callers check that once, before their loop. A failed invoke or a
// null result gives -1.
int CallForInt(MonoMethod* method, void** arguments)
{
    MonoObject* result = nullptr;
    if (!InvokeBenchMethod(method, arguments, &result) || result == nullptr)
        return -1;
    return *static_cast<int*>(mono_object_unbox(result));
}

// The two fill methods, which take an entry count, and the two methods of the phase being timed,
// which take nothing and work on the lists already filled.
struct ListSides
{
    MonoMethod* growAdd;
    MonoMethod* listAdd;
    MonoMethod* grow;
    MonoMethod* list;
};

bool FindListSides(const char* phase, ListSides& sides)
{
    // The phase is the common suffix of the script names: "Remove" gives GrowRemove and
    // ListRemove.
    const std::string grow = std::string("Grow") + phase;
    const std::string list = std::string("List") + phase;
    sides.growAdd = BenchMethod("Lists", "GrowAdd", 1);
    sides.listAdd = BenchMethod("Lists", "ListAdd", 1);
    sides.grow = BenchMethod("Lists", grow.c_str(), 0);
    sides.list = BenchMethod("Lists", list.c_str(), 0);
    return sides.growAdd != nullptr && sides.listAdd != nullptr && sides.grow != nullptr &&
           sides.list != nullptr;
}

void BM_GrowListAdd(benchmark::State& state)
{
    MonoMethod* grow = BenchMethod("Lists", "GrowAdd", 1);
    MonoMethod* list = BenchMethod("Lists", "ListAdd", 1);
    if (grow == nullptr || list == nullptr)
    {
        state.SkipWithError("the toolkit benchmark assembly did not load");
        return;
    }
    int count = kEntries;
    // Holds the address of count, so count has to stay in scope for as long as the calls are made.
    void* arguments[] = {&count};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(timer.Measured([&] { return CallForInt(grow, arguments); }));
        benchmark::DoNotOptimize(timer.Baseline([&] { return CallForInt(list, arguments); }));
    }
    timer.Report(state, {"growlist_ns_per_entry", "list_ns_per_entry", SideUnit::kNanoseconds, kEntries});
}
BENCHMARK(BM_GrowListAdd)->Unit(benchmark::kMicrosecond);

// Iterate: the lists filled once. Remove: refilled, untimed, before each timed emptying.
void ListPhase(benchmark::State& state, const char* phase, bool refill)
{
    ListSides sides;
    if (!FindListSides(phase, sides))
    {
        state.SkipWithError("the toolkit benchmark assembly did not load");
        return;
    }
    int count = kEntries;
    void* arguments[] = {&count};
    // For the iterate phase this is the only fill, and every timed pass reads the same entries.
    CallForInt(sides.growAdd, arguments);
    CallForInt(sides.listAdd, arguments);
    SideBySideTimer timer;
    for (auto _ : state)
    {
        if (refill)
        {
            // The previous iteration emptied both lists; without this the next removal would have
            // nothing to take out. It stays outside the timer's two calls, so filling is not
            // counted.
            CallForInt(sides.growAdd, arguments);
            CallForInt(sides.listAdd, arguments);
        }
        benchmark::DoNotOptimize(timer.Measured([&] { return CallForInt(sides.grow, nullptr); }));
        benchmark::DoNotOptimize(timer.Baseline([&] { return CallForInt(sides.list, nullptr); }));
    }
    // The final argument scales a call down to one entry: 50 microseconds for 10 000 entries reads
    // as 5 ns.
    timer.Report(state, {"growlist_ns_per_entry", "list_ns_per_entry", SideUnit::kNanoseconds, kEntries});
}

void BM_GrowListIterate(benchmark::State& state)
{
    ListPhase(state, "Iterate", false);
}
BENCHMARK(BM_GrowListIterate)->Unit(benchmark::kMicrosecond);

void BM_GrowListRemove(benchmark::State& state)
{
    ListPhase(state, "Remove", true);
}
BENCHMARK(BM_GrowListRemove)->Unit(benchmark::kMicrosecond);

void BM_LocalizationGet(benchmark::State& state)
{
    MonoMethod* load = BenchMethod("Lookups", "Load", 1);
    MonoMethod* table = BenchMethod("Lookups", "TableGet", 1);
    MonoMethod* plain = BenchMethod("Lookups", "DictionaryGet", 1);
    int keys = kKeys;
    void* loadArguments[] = {&keys};
    MonoObject* loaded = nullptr;
    // The order of the tests matters: nothing is invoked before all three methods are known to
    // exist, and the result is unboxed only after it proved non-null.
    if (load == nullptr || table == nullptr || plain == nullptr ||
        !InvokeBenchMethod(load, loadArguments, &loaded) || loaded == nullptr ||
        !*static_cast<bool*>(mono_object_unbox(loaded)))
    {
        state.SkipWithError("the localisation table did not load");
        return;
    }
    int rounds = kRounds;
    void* arguments[] = {&rounds};
    SideBySideTimer timer;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(timer.Measured([&] { return CallForInt(table, arguments); }));
        benchmark::DoNotOptimize(timer.Baseline([&] { return CallForInt(plain, arguments); }));
    }
    // Each call looks up 1000 keys in 10 rounds, so its time is divided by 10 000 lookups.
    timer.Report(
        state, {"table_ns_per_lookup", "dictionary_ns_per_lookup", SideUnit::kNanoseconds, kKeys * kRounds});
}
BENCHMARK(BM_LocalizationGet)->Unit(benchmark::kMicrosecond);
} // namespace
