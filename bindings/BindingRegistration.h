#pragma once
#include <type_traits>

#include "Runtime/Mono/ScriptingRegistrations.h"

// One internal call: the script name ("VeltoEngine.Class::method") and its native body. The names,
// signatures and groups live in bindings/icalls.txt; the build turns the manifest into one list
// per group (VELTO_ICALLS_<Group> in the generated InternalCallTable.gen.h), which the group's
// binding file expands into its table with VELTO_ICALL_ENTRY.
struct InternalCallEntry
{
    const char* scriptName;
    const void* body;
};

// A manifest line: the name, the managed signature in the runtime's notation ("(single) : void"),
// the binding group and whether scripts may make the call from any thread.
struct InternalCallManifestEntry
{
    const char* scriptName;
    const char* signature;
    const char* group;
    bool anyThread;
};

// Raises the managed exception of a main-thread-only call made on another thread: manifest entry
// index names the call.
[[noreturn]] void RaiseInternalCallOffMainThread(int index);

// The body of a main-thread-only call as registered: on a thread that may not touch engine
// objects it raises before the body runs (nothing with a destructor is alive here).
template <int index, class F, F* function> struct MainThreadBody;
template <int index, class R, class... A, R (*function)(A...)> struct MainThreadBody<index, R(A...), function>
{
    static R Call(A... arguments)
    {
        if (!ScriptingThreadMayTouchEngine())
            RaiseInternalCallOffMainThread(index);
        return function(arguments...);
    }
};

// A native body as a table entry's pointer.
template <class F> const void* Body(F* function)
{
    return reinterpret_cast<const void*>(function);
}
template <int index, bool anyThread, class F, F* function> const void* RegisteredBody()
{
    if constexpr (anyThread)
        return Body(function);
    else
        return Body(&MainThreadBody<index, F, function>::Call);
}

#define VELTO_ICALL_ENTRY(index, name, body, anyThread)                                                      \
    {name, RegisteredBody<index, anyThread != 0, std::remove_pointer_t<decltype(&body)>, &body>()},

// Every entry that RegisterInternalCalls binds, in registration order: the group tables, joined.
const InternalCallEntry* GetInternalCallTable(int& count);
// The manifest, in the same order.
const InternalCallManifestEntry* GetInternalCallManifest(int& count);

// One table per binding group.
#define VELTO_DECLARE_ICALL_GROUP(Group) const InternalCallEntry* Get##Group##InternalCalls(int& count);
#include "bindings/InternalCallTable.gen.h"
VELTO_ICALL_GROUPS(VELTO_DECLARE_ICALL_GROUP)
#undef VELTO_DECLARE_ICALL_GROUP

// The table of a group's binding file.
#define VELTO_DEFINE_ICALL_GROUP(Group)                                                                      \
    namespace                                                                                                \
    {                                                                                                        \
    const InternalCallEntry k##Group##InternalCalls[] = {VELTO_ICALLS_##Group(VELTO_ICALL_ENTRY)};           \
    }                                                                                                        \
    const InternalCallEntry* Get##Group##InternalCalls(int& count)                                           \
    {                                                                                                        \
        count = int(sizeof(k##Group##InternalCalls) / sizeof(k##Group##InternalCalls[0]));                   \
        return k##Group##InternalCalls;                                                                      \
    }
