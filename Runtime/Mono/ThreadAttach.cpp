/*
 * Keeps a small table of attached threads under one mutex, with one entry per thread and a count
 * of its attaches. The first attach takes a free entry and attaches to the runtime, the last
 * detach gives both back, and the scope class pairs the two calls.
 */
#include "Runtime/Mono/ThreadAttach.h"

#include <mono/metadata/threads.h>

#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/threads/Thread.h"

namespace
{
struct AttachedThread
{
    ScriptingThreadToken threadID; // 0: free
    MonoThread* runtimeThread;
    int count;
};

const int kMaxAttachedThreads = 4;
AttachedThread s_AttachedThreads[kMaxAttachedThreads] = {};
Mutex s_AttachMutex;

ScriptingThreadToken CurrentThreadToken()
{
    return static_cast<ScriptingThreadToken>(Thread::GetCurrentThreadID());
}
} // namespace

ScriptingThreadToken ScriptingThreadAttach(ScriptingDomainPtr domain)
{
    const ScriptingThreadToken self = CurrentThreadToken();
    Mutex::AutoLock lock(s_AttachMutex);
    // The thread's own entry wherever it is, so that a free entry before it never gives one
    // thread a second entry and a second runtime attach.
    AttachedThread* freeEntry = nullptr;
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.threadID == self)
        {
            ++entry.count;
            return entry.threadID;
        }
        if (entry.threadID == 0 && freeEntry == nullptr)
            freeEntry = &entry;
    }
    // A full table fails at once instead of waiting for an entry.
    if (freeEntry == nullptr)
        return 0;
    freeEntry->threadID = self;
    freeEntry->runtimeThread = mono_thread_attach(domain);
    freeEntry->count = 1;
    return freeEntry->threadID;
}

bool ScriptingThreadDetach()
{
    const ScriptingThreadToken self = CurrentThreadToken();
    Mutex::AutoLock lock(s_AttachMutex);
    for (AttachedThread& entry : s_AttachedThreads)
    {
        if (entry.threadID != self)
            continue;
        // After two attaches the first detach leaves a count of 1 and the thread stays attached;
        // the second reaches 0 and frees the entry.
        if (--entry.count == 0)
        {
            mono_thread_detach(entry.runtimeThread);
            entry = AttachedThread();
        }
        return true;
    }
    return false;
}

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain)
    : m_Token(0), m_Attached(true)
{
    // The main thread keeps token 0 with m_Attached true, so the destructor detaches nothing.
    if (CurrentThreadIsMainThread())
        return;
    m_Token = ScriptingThreadAttach(domain);
    m_Attached = m_Token != 0;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Token != 0)
        ScriptingThreadDetach();
}
