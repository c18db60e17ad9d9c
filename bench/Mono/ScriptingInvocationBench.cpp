// An empty managed method called through the scripting invocation, against mono_runtime_invoke on
// the same method. The ratio of the two is the invocation's overhead.
#include <benchmark/benchmark.h>

#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// Finds one managed method and hands it to two benchmarks, which call it in a bare loop by
// different routes, so the difference between their times is the cost of the route. The method is
// looked up on first use and kept in a static. A failed lookup leaves that static null, so the
// next call tries again, while the benchmark that asked reports an error.
MonoMethod* EmptyMethod()
{
    static MonoMethod* method = nullptr;
    if (method != nullptr)
        return method;
    if (!IsScriptingRuntimeInitialized() &&
        !InitializeScriptingRuntime(std::vector<core::string>(1, core::string("/usr/lib")),
                                    core::string("/etc")))
        return nullptr;
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), VELTO_INVOCATION_BENCH_DLL);
    MonoClass* klass = assembly != nullptr ? mono_class_from_name(mono_assembly_get_image(assembly),
                                                                  "InvocationBench", "Target")
                                           : nullptr;
    method = klass != nullptr ? mono_class_get_method_from_name(klass, "Empty", 0) : nullptr;
    return method;
}

void BM_EmptyMethodThroughInvocation(benchmark::State& state)
{
    MonoMethod* method = EmptyMethod();
    if (method == nullptr)
    {
        state.SkipWithError("the benchmark assembly did not load");
        return;
    }
    // Lives outside the loop because each invocation is given its address.
    ScriptingMethod handle = {method, nullptr, false};
    for (auto _ : state)
    {
        // Built anew in each iteration, so the cost of constructing an invocation is part of the
        // measured time.
        ScriptingInvocation invocation(&handle);
        benchmark::DoNotOptimize(invocation.Invoke());
    }
}
BENCHMARK(BM_EmptyMethodThroughInvocation);

void BM_EmptyMethodThroughRuntimeInvoke(benchmark::State& state)
{
    MonoMethod* method = EmptyMethod();
    if (method == nullptr)
    {
        state.SkipWithError("the benchmark assembly did not load");
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // Both null arguments fit a method called without an instance or parameters. With an
        // address for the exception, Mono stores a managed exception there.
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, nullptr, &exception));
    }
}
BENCHMARK(BM_EmptyMethodThroughRuntimeInvoke);
} // namespace
