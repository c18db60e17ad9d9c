#pragma once
// Arguments of one GL entry for tests: while a GLCallHook lives, every call of its entry through
// the recorder's table shows its arguments to the observer and then goes on as before (counted by
// the recorder and forwarded to GL). One hook per entry at a time; declare it after its recorder.
//
//     GLCallRecorder recorder;
//     std::vector<GLbitfield> masks;
//     GLCallHook<&GLDispatch::Clear> clears(recorder, [&](GLbitfield mask) { masks.push_back(mask); });
#include <functional>
#include <utility>

#include "Host/gl/GLRecording.h"

template <auto Entry> class GLCallHook;

template <class Result, class... Args, Result (GL_APIENTRY* GLDispatch::*Entry)(Args...)>
class GLCallHook<Entry>
{
public:
    typedef std::function<void(Args...)> Observer;

    GLCallHook(GLCallRecorder& recorder, Observer observer) : m_Table(recorder.Table())
    {
        s_Observer = std::move(observer);
        s_Next = m_Table.*Entry;
        m_Table.*Entry = &Call;
    }
    ~GLCallHook()
    {
        m_Table.*Entry = s_Next;
        s_Observer = nullptr;
    }
    GLCallHook(const GLCallHook&) = delete;
    GLCallHook& operator=(const GLCallHook&) = delete;

private:
    static Result GL_APIENTRY Call(Args... args)
    {
        if (s_Observer)
            s_Observer(args...);
        return s_Next(args...);
    }

    GLDispatch& m_Table;
    static inline Observer s_Observer;
    static inline Result(GL_APIENTRY* s_Next)(Args...) = nullptr;
};
