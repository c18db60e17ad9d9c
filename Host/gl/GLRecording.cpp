/*
 * Swaps the installed GL table for one whose entries note their index in the live recorders, then
 * call the same entry of the forward table. Recorders form a stack linked from gInnermost, so they
 * must be destroyed in reverse order of construction.
 */
#include "Host/gl/GLRecording.h"

namespace
{
// The innermost live recorder; each links to the one it was made inside.
GLCallRecorder* gInnermost = nullptr;
// The table the outermost recorder forwards to: calls reach GL once however many recorders live.
const GLDispatch* gForward = nullptr;

template <int Entry, class Function> struct RecordingEntry;

template <int Entry, class Result, class... Args> struct RecordingEntry<Entry, Result(GL_APIENTRY*)(Args...)>
{
    // Entry is a template argument because a GL function pointer has no room for context; each
    // instantiation knows its own index.
    static Result GL_APIENTRY Call(Args... args)
    {
        GLCallRecorder::RecordCall(Entry);
        Result(GL_APIENTRY * forward)(Args...) = nullptr;
        GLProc proc = GetGLDispatchEntry(GLCallRecorder::CurrentForward(), Entry);
        forward = reinterpret_cast<Result(GL_APIENTRY*)(Args...)>(proc);
        return forward(args...);
    }
};

void FillRecordingTable(GLDispatch& table)
{
#define VELTO_GL_RECORD(result, name, params, args)                                                          \
    table.name = &RecordingEntry<kGLEntry_##name, decltype(GLDispatch::name)>::Call;
    VELTO_GL_ENTRIES(VELTO_GL_RECORD)
#undef VELTO_GL_RECORD
}
} // namespace

// A nested recorder takes over gForward, not the installed table, which is the outer recorder's:
// forwarding there would record the call twice.
GLCallRecorder::GLCallRecorder()
    : m_Forward(gInnermost ? gForward : &GetGLDispatch()), m_Outer(gInnermost), m_Counts(kGLEntryCount, 0)
{
    FillRecordingTable(m_Table);
    if (!gInnermost)
        gForward = m_Forward;
    gInnermost = this;
    m_PreviousInstalled = InstallGLDispatch(&m_Table);
}

GLCallRecorder::~GLCallRecorder()
{
    InstallGLDispatch(m_PreviousInstalled);
    gInnermost = m_Outer;
    if (!gInnermost)
        gForward = nullptr;
}

int GLCallRecorder::Count(int entry) const
{
    if (entry < 0 || entry >= kGLEntryCount)
        return 0;
    // RecordCall indexes without this range check, so m_Counts must keep kGLEntryCount elements,
    // even after Reset.
    return m_Counts[entry];
}

int GLCallRecorder::Count(const char* glName) const
{
    return Count(FindGLDispatchEntry(glName));
}

std::vector<const char*> GLCallRecorder::CallNames() const
{
    std::vector<const char*> names;
    names.reserve(m_Calls.size());
    for (int entry : m_Calls)
        names.push_back(GetGLDispatchEntryName(entry));
    return names;
}

void GLCallRecorder::Reset()
{
    m_Calls.clear();
    m_Counts.assign(kGLEntryCount, 0);
}

// With two recorders alive, one glClear adds 1 to both counts, and the calling entry forwards it
// once.
void GLCallRecorder::RecordCall(int entry)
{
    for (GLCallRecorder* recorder = gInnermost; recorder; recorder = recorder->m_Outer)
    {
        recorder->m_Calls.push_back(entry);
        ++recorder->m_Counts[entry];
    }
}

const GLDispatch& GLCallRecorder::CurrentForward()
{
    return *gForward;
}
