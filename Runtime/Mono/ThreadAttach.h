#pragma once
// Attachment of threads other than the main thread to the scripting runtime, counted per thread
// so that nested attach/detach pairs attach once. At most 4 threads are attached at a time.
#include <cstdint>

#include "Runtime/Mono/ScriptingTypes.h"

typedef uintptr_t ScriptingThreadToken;

// Attaches the calling thread to the domain, or counts one more attach. The token is the calling
// thread's identifier; 0 when all entries belong to other threads (nothing attached: do not call
// managed code).
ScriptingThreadToken ScriptingThreadAttach(ScriptingDomainPtr domain);
// Undoes one attach; the runtime detaches the thread at the last one. False when the thread has
// no entry.
bool ScriptingThreadDetach();

// The caller protocol in one guard: attaches off the main thread and detaches at scope end.
class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

    // False when this thread may not call managed code (no free entry).
    bool IsAttached() const { return m_Attached; }

private:
    ScriptingThreadToken m_Token;
    bool m_Attached;
};
