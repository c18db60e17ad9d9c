#pragma once
// One internal call: the script name ("VeltoEngine.Class::method") and its native body. The names,
// signatures and groups live in bindings/icalls.txt; the build turns the manifest into one list
// per group (VELTO_ICALLS_<Group> in the generated InternalCallTable.gen.h), which the group's
// binding file expands into its table with VELTO_ICALL_ENTRY.
struct InternalCallEntry
{
    const char* scriptName;
    const void* body;
};

// A manifest line: the name, the managed signature in the runtime's notation ("(single) : void")
// and the binding group.
struct InternalCallManifestEntry
{
    const char* scriptName;
    const char* signature;
    const char* group;
};

// A native body as a table entry's pointer.
template <class F> const void* Body(F* function)
{
    return reinterpret_cast<const void*>(function);
}

#define VELTO_ICALL_ENTRY(name, body) {name, Body(&body)},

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
