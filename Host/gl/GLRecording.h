#pragma once
// A recording table for tests: while a GLCallRecorder lives, every engine GL call is counted (and
// its order kept) before it goes on to the table that was current when the recorder was made.
// Recorders nest: a call is counted by every live recorder and forwarded once.
//
//     GLCallRecorder recorder;
//     device.Clear(0, color, 1.0f, 0);
//     EXPECT_EQ(1, recorder.Count("glClear"));
//
// A test that needs the arguments replaces single entries of Table() with its own functions and
// forwards through Forward().
#include <vector>

#include "Host/gl/GLDispatch.h"

class GLCallRecorder
{
public:
    GLCallRecorder();
    ~GLCallRecorder();
    GLCallRecorder(const GLCallRecorder&) = delete;
    GLCallRecorder& operator=(const GLCallRecorder&) = delete;

    int Count(int entry) const;
    int Count(const char* glName) const;
    // Calls of every entry.
    int Total() const { return static_cast<int>(m_Calls.size()); }
    // Entry indices in call order.
    const std::vector<int>& Calls() const { return m_Calls; }
    // Calls of the named entry's GL name ("glClear") in call order, as text, for messages.
    std::vector<const char*> CallNames() const;
    void Reset();

    // The installed recording table; its entries may be replaced while the recorder lives.
    GLDispatch& Table() { return m_Table; }
    // The table calls go on to.
    const GLDispatch& Forward() const { return *m_Forward; }

    // Used by the recording entries.
    static void RecordCall(int entry);
    static const GLDispatch& CurrentForward();

private:
    GLDispatch m_Table;
    const GLDispatch* m_Forward;
    GLDispatch* m_PreviousInstalled;
    GLCallRecorder* m_Outer;
    std::vector<int> m_Calls;
    std::vector<int> m_Counts;
};
