#pragma once
// Every GL call of the engine goes through one table of entry points, so that a test can put a
// recording table in its place and count what the engine asks of GL. The GL headers come in
// without their prototypes: a direct glClear() in engine code does not compile.
//
//     GLDispatch& gl = GetGLDispatch();
//     gl.BindFramebuffer(GL_FRAMEBUFFER, name);
//
// Whether an optional entry may be used is decided by its extension string, never by a non-null
// pointer: Mesa hands out a stub for any name it is asked about.
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include "Host/gl/GLEntryList.h"

struct GLDispatch
{
#define VELTO_GL_DECLARE_ENTRY(result, name, params, args) result(GL_APIENTRY* name) params;
    VELTO_GL_ENTRIES(VELTO_GL_DECLARE_ENTRY)
#undef VELTO_GL_DECLARE_ENTRY
};

// Entry indices, in table order.
enum GLDispatchEntry
{
#define VELTO_GL_ENTRY_INDEX(result, name, params, args) kGLEntry_##name,
    VELTO_GL_ENTRIES(VELTO_GL_ENTRY_INDEX)
#undef VELTO_GL_ENTRY_INDEX
        kGLEntryCount
};

typedef void (*GLProc)();
// Looks an entry point up by its GL name ("glClear"); null when unknown.
typedef GLProc (*GLProcLoader)(const char* name, void* userData);

// Fills a table through the loader. At API level 2 the ES 3.0 entries are not looked up, so that
// the ES 2 device can reach nothing beyond OpenGL ES 2.0 and its extensions even when the driver
// hands back a newer context. Entries the loader does not know, and the ES 3.0 entries at level
// 2, point at stubs that do nothing, return zero and count the call (GetGLUnavailableCallCount).
void LoadGLDispatch(GLDispatch& table, int apiLevel, GLProcLoader loader, void* userData);
// Every entry a stub, as before any context exists.
void ResetGLDispatch(GLDispatch& table);

namespace gldispatch_detail
{
extern GLDispatch* gCurrentTable;
}

// The table engine code calls through: a test's installed table, else the current context's.
inline GLDispatch& GetGLDispatch()
{
    return *gldispatch_detail::gCurrentTable;
}

// The current context's loaded table (all stubs without a context), whatever a test installed.
GLDispatch& GetLoadedGLDispatch();
// Makes a loaded table the current context's; Host/gl calls it when a context becomes current.
// Null means no context.
void SetLoadedGLDispatch(GLDispatch* table);
// Installs a table in front of the loaded one (null removes it) and returns the one installed
// before. The table must outlive its installation.
GLDispatch* InstallGLDispatch(GLDispatch* table);

// Entries by index and GL name, for lookups by name and for tables built entry by entry.
int GetGLDispatchEntryCount();
const char* GetGLDispatchEntryName(int entry); // "glClear"; null outside the table
int FindGLDispatchEntry(const char* glName);   // -1 when the name is not in the table
GLProc GetGLDispatchEntry(const GLDispatch& table, int entry);
void SetGLDispatchEntry(GLDispatch& table, int entry, GLProc proc);
// An entry point for that GL name that calls the entry of whatever table is current at the time
// of the call, so that a recording table installed later still sees the calls. Null when the
// name is not in the table or the loaded table has no entry for it (unknown to the driver, or
// beyond the context's API level). Optional entry points are looked up this way.
GLProc LookupGLEntryPoint(const char* glName);
// True when the entry of the table is a stub (unknown to the driver or beyond the API level).
bool IsGLDispatchEntryUnavailable(const GLDispatch& table, int entry);

// Calls that reached a stub since the process started (or the last reset): a call without a
// context, or an ES 3.0 entry called at level 2.
int GetGLUnavailableCallCount();
// The last entry that reached a stub, or -1.
int GetGLLastUnavailableEntry();
void ResetGLUnavailableCallCount();
