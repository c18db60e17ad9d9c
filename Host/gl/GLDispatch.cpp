/*
 * Keeps the tables of GL entry points and picks the one that engine calls go through. A context's
 * table is filled by LoadGLDispatch and made current by SetLoadedGLDispatch; a table set by
 * InstallGLDispatch stands in front of it until it is taken out. Stubs, forwarders, names and
 * offsets are generated from one entry list, so an index means the same entry in all four arrays.
 * Slots without a driver entry point at counting stubs, so calling one does not jump through null.
 */
#include "Host/gl/GLDispatch.h"

#include <cstddef>
#include <cstring>

namespace
{
int gUnavailableCalls = 0;
int gLastUnavailableEntry = -1;

void NoteUnavailableCall(int entry)
{
    ++gUnavailableCalls;
    gLastUnavailableEntry = entry;
}

// One stub per entry: does nothing, returns zero, counts the call.
template <int Entry, class Function> struct UnavailableEntry;

// Takes the signature apart from the pointer type, so the stub has the exact parameters and
// calling convention of its entry. Result() is zero for a number, null for a pointer and valid for
// void.
template <int Entry, class Result, class... Args>
struct UnavailableEntry<Entry, Result(GL_APIENTRY*)(Args...)>
{
    static Result GL_APIENTRY Call(Args...)
    {
        NoteUnavailableCall(Entry);
        return Result();
    }
};

#define VELTO_GL_STUB(result, name, params, args)                                                            \
    reinterpret_cast<GLProc>(&UnavailableEntry<kGLEntry_##name, decltype(GLDispatch::name)>::Call),
const GLProc kStubs[kGLEntryCount] = {VELTO_GL_ENTRIES(VELTO_GL_STUB)};
#undef VELTO_GL_STUB

// One forwarder per entry: calls the entry of whatever table is current at the time of the call.
template <class Function, Function GLDispatch::*Member> struct ForwardingEntry;

template <class Result, class... Args, Result (GL_APIENTRY* GLDispatch::*Member)(Args...)>
struct ForwardingEntry<Result(GL_APIENTRY*)(Args...), Member>
{
    static Result GL_APIENTRY Call(Args... args) { return (GetGLDispatch().*Member)(args...); }
};

#define VELTO_GL_FORWARDER(result, name, params, args)                                                       \
    reinterpret_cast<GLProc>(&ForwardingEntry<decltype(GLDispatch::name), &GLDispatch::name>::Call),
const GLProc kForwarders[kGLEntryCount] = {VELTO_GL_ENTRIES(VELTO_GL_FORWARDER)};
#undef VELTO_GL_FORWARDER

#define VELTO_GL_NAME(result, name, params, args) "gl" #name,
const char* const kNames[kGLEntryCount] = {VELTO_GL_ENTRIES(VELTO_GL_NAME)};
#undef VELTO_GL_NAME

#define VELTO_GL_OFFSET(result, name, params, args) offsetof(GLDispatch, name),
const size_t kOffsets[kGLEntryCount] = {VELTO_GL_ENTRIES(VELTO_GL_OFFSET)};
#undef VELTO_GL_OFFSET

// Index of the first ES 3.0 entry and of the first extension entry.
#define VELTO_GL_COUNT(result, name, params, args) +1
// The expansion is 0 +1 +1 and so on, one step per entry. LoadGLDispatch tests indices against
// these two bounds, so the full list must hold the ES 2.0 entries first, then ES 3.0, then
// extensions.
const int kFirstES30Entry = 0 VELTO_GL_ENTRIES_ES20(VELTO_GL_COUNT);
const int kFirstExtensionEntry = kFirstES30Entry VELTO_GL_ENTRIES_ES30(VELTO_GL_COUNT);
#undef VELTO_GL_COUNT

static_assert(sizeof(GLDispatch) == kGLEntryCount * sizeof(GLProc), "the table holds entry points only");

GLDispatch MakeStubTable()
{
    GLDispatch table;
    ResetGLDispatch(table);
    return table;
}

// Defined below kStubs and kOffsets because building it reads both while the program starts.
GLDispatch gNoContextTable = MakeStubTable();
GLDispatch* gLoadedTable = &gNoContextTable;
GLDispatch* gInstalledTable = nullptr;
} // namespace

namespace gldispatch_detail
{
GLDispatch* gCurrentTable = &gNoContextTable;
}

static void UpdateCurrentTable()
{
    // Must run after either pointer changes: GetGLDispatch reads only this cached choice.
    gldispatch_detail::gCurrentTable = gInstalledTable ? gInstalledTable : gLoadedTable;
}

void ResetGLDispatch(GLDispatch& table)
{
    for (int i = 0; i < kGLEntryCount; ++i)
        SetGLDispatchEntry(table, i, kStubs[i]);
}

void LoadGLDispatch(GLDispatch& table, int apiLevel, GLProcLoader loader, void* userData)
{
    for (int i = 0; i < kGLEntryCount; ++i)
    {
        GLProc proc = nullptr;
        // At level 2 an ES 3.0 index skips the loader and gets its stub; extension entries lie
        // past the second bound and are still looked up.
        const bool beyondLevel = i >= kFirstES30Entry && i < kFirstExtensionEntry && apiLevel < 3;
        if (!beyondLevel && loader)
            proc = loader(kNames[i], userData);
        SetGLDispatchEntry(table, i, proc ? proc : kStubs[i]);
    }
}

GLDispatch& GetLoadedGLDispatch()
{
    return *gLoadedTable;
}

void SetLoadedGLDispatch(GLDispatch* table)
{
    gLoadedTable = table ? table : &gNoContextTable;
    UpdateCurrentTable();
}

GLDispatch* InstallGLDispatch(GLDispatch* table)
{
    // The caller hands the returned table back later to undo its own installation, null included.
    GLDispatch* previous = gInstalledTable;
    gInstalledTable = table;
    UpdateCurrentTable();
    return previous;
}

int GetGLDispatchEntryCount()
{
    return kGLEntryCount;
}

const char* GetGLDispatchEntryName(int entry)
{
    if (entry < 0 || entry >= kGLEntryCount)
        return nullptr;
    return kNames[entry];
}

int FindGLDispatchEntry(const char* glName)
{
    if (!glName)
        return -1;
    for (int i = 0; i < kGLEntryCount; ++i)
    {
        if (std::strcmp(kNames[i], glName) == 0)
            return i;
    }
    return -1;
}

GLProc GetGLDispatchEntry(const GLDispatch& table, int entry)
{
    if (entry < 0 || entry >= kGLEntryCount)
        return nullptr;
    GLProc proc;
    // The slots have different function pointer types, so the pointer is copied as bytes at the
    // entry's offset.
    std::memcpy(&proc, reinterpret_cast<const char*>(&table) + kOffsets[entry], sizeof(proc));
    return proc;
}

void SetGLDispatchEntry(GLDispatch& table, int entry, GLProc proc)
{
    if (entry < 0 || entry >= kGLEntryCount)
        return;
    // A null slot would crash on the first call, so it becomes the entry's stub.
    if (!proc)
        proc = kStubs[entry];
    std::memcpy(reinterpret_cast<char*>(&table) + kOffsets[entry], &proc, sizeof(proc));
}

bool IsGLDispatchEntryUnavailable(const GLDispatch& table, int entry)
{
    if (entry < 0 || entry >= kGLEntryCount)
        return true;
    return GetGLDispatchEntry(table, entry) == kStubs[entry];
}

GLProc LookupGLEntryPoint(const char* glName)
{
    const int entry = FindGLDispatchEntry(glName);
    if (entry < 0)
        return nullptr;
    // A recording table wraps every entry, stubs included: the loaded table says whether the
    // driver has the entry at this level.
    if (IsGLDispatchEntryUnavailable(GetLoadedGLDispatch(), entry))
        return nullptr;
    return kForwarders[entry];
}

int GetGLUnavailableCallCount()
{
    return gUnavailableCalls;
}

int GetGLLastUnavailableEntry()
{
    return gLastUnavailableEntry;
}

void ResetGLUnavailableCallCount()
{
    gUnavailableCalls = 0;
    gLastUnavailableEntry = -1;
}
