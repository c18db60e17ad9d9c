/*
 * Checks the table of GL function pointers and the recorders that can be put in front of it. The
 * first tests fill local tables without a context, to cover entry names, the stubs and the loading
 * by API level. The others run on a context and install recorders, which replace the current
 * table, count each call and pass it on to the table below. Recorders and hooks undo their change
 * when they go out of scope, so nested scopes decide who sees a call, and the innermost has to end
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Host/gl/GLRecording.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "tests/gfx/host_gl/GLTestContext.h"

TEST(GLDispatch, EntryNamesRoundTripAndUnknownNamesAreNotInTheTable)
{
    // The lower bound keeps the loop below from passing on an empty or nearly empty table.
    ASSERT_GT(GetGLDispatchEntryCount(), 250);
    for (int entry = 0; entry < GetGLDispatchEntryCount(); ++entry)
    {
        const char* name = GetGLDispatchEntryName(entry);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(0, std::strncmp(name, "gl", 2)) << name;
        EXPECT_EQ(entry, FindGLDispatchEntry(name)) << name;
    }
    EXPECT_EQ(kGLEntry_Clear, FindGLDispatchEntry("glClear"));
    EXPECT_EQ(kGLEntry_DiscardFramebufferEXT, FindGLDispatchEntry("glDiscardFramebufferEXT"));
    // A known name with more text behind it must not match, so a comparison of the beginning alone
    // would fail here.
    EXPECT_EQ(-1, FindGLDispatchEntry("glDiscardFramebufferEXTKHR"));
    EXPECT_EQ(-1, FindGLDispatchEntry("Clear"));
    EXPECT_EQ(-1, FindGLDispatchEntry(nullptr));
    // The valid range is 0 to count - 1; the indices just outside it on both sides give null.
    EXPECT_EQ(nullptr, GetGLDispatchEntryName(-1));
    EXPECT_EQ(nullptr, GetGLDispatchEntryName(GetGLDispatchEntryCount()));
}

TEST(GLDispatch, WithoutAContextEveryCallReachesAStubThatReturnsZero)
{
    GLDispatch table;
    ResetGLDispatch(table);
    // The count is shared by all tables rather than kept in this one, so calls made by earlier
    // tests have to be cleared first.
    ResetGLUnavailableCallCount();
    EXPECT_EQ(nullptr, table.GetString(GL_VERSION));
    EXPECT_EQ(0u, table.CheckFramebufferStatus(GL_FRAMEBUFFER));
    table.Clear(GL_COLOR_BUFFER_BIT);
    // One each for GetString, CheckFramebufferStatus and Clear. Clear came last, so it is the
    // entry remembered.
    EXPECT_EQ(3, GetGLUnavailableCallCount());
    EXPECT_EQ(kGLEntry_Clear, GetGLLastUnavailableEntry());
    for (int entry = 0; entry < GetGLDispatchEntryCount(); ++entry)
        EXPECT_TRUE(IsGLDispatchEntryUnavailable(table, entry)) << GetGLDispatchEntryName(entry);
}

TEST(GLDispatch, LoadingKeepsLevelThreeEntriesOutOfALevelTwoTable)
{
    // Any loader answer counts as found; only the level decides.
    GLProc (*loader)(const char*, void*) = [](const char* name, void* user) -> GLProc
    {
        // The user pointer carries the counter, because a lambda that converts to a plain function
        // pointer cannot capture. The address returned below only has to be non-null; the loaded
        // tables are inspected and not called.
        ++*static_cast<int*>(user);
        return std::strcmp(name, "glFinish") == 0 ? nullptr
                                                  : reinterpret_cast<GLProc>(&ResetGLUnavailableCallCount);
    };
    GLDispatch level2, level3;
    int asked2 = 0, asked3 = 0;
    LoadGLDispatch(level2, 2, loader, &asked2);
    LoadGLDispatch(level3, 3, loader, &asked3);
    // Entries above the table's level are not even asked for, while level 3 asks once for each
    // entry in the table.
    EXPECT_LT(asked2, asked3);
    EXPECT_EQ(GetGLDispatchEntryCount(), asked3);

    EXPECT_FALSE(IsGLDispatchEntryUnavailable(level2, kGLEntry_Clear));
    EXPECT_TRUE(IsGLDispatchEntryUnavailable(level2, kGLEntry_BlitFramebuffer));
    EXPECT_TRUE(IsGLDispatchEntryUnavailable(level2, kGLEntry_InvalidateFramebuffer));
    // The extension entry is loaded at level 2 too, where the core InvalidateFramebuffer is left
    // out.
    EXPECT_FALSE(IsGLDispatchEntryUnavailable(level2, kGLEntry_DiscardFramebufferEXT));
    EXPECT_FALSE(IsGLDispatchEntryUnavailable(level3, kGLEntry_BlitFramebuffer));
    // An entry the loader does not know stays a stub at every level.
    EXPECT_TRUE(IsGLDispatchEntryUnavailable(level2, kGLEntry_Finish));
    EXPECT_TRUE(IsGLDispatchEntryUnavailable(level3, kGLEntry_Finish));
}

class GLDispatchOnContext : public ::testing::TestWithParam<int>
{
protected:
    // Creation can give null, so each test asserts m_Context before it uses GL. The member
    // outlives the locals of the test body, so a recorder made there is gone before the context is
    // destroyed.
    void SetUp() override { m_Context = CreateTestGLContext(GetParam()); }
    std::unique_ptr<GLContext> m_Context;
};

TEST_P(GLDispatchOnContext, LookupByNameFollowsTheAPILevel)
{
    ASSERT_TRUE(m_Context);
    EXPECT_NE(nullptr, LookupGLEntryPoint("glClear"));
    EXPECT_NE(nullptr, LookupGLEntryPoint("glGenQueriesEXT"));
    EXPECT_NE(nullptr, LookupGLEntryPoint("glDiscardFramebufferEXT"));
    EXPECT_EQ(nullptr, LookupGLEntryPoint("glGenQueriesKHR"));
    EXPECT_EQ(nullptr, LookupGLEntryPoint(nullptr));
    const bool level3 = GetParam() == 3;
    // Core names introduced with level 3 are found only there, while the EXT names above are found
    // at both levels.
    EXPECT_EQ(level3, LookupGLEntryPoint("glGenQueries") != nullptr);
    EXPECT_EQ(level3, LookupGLEntryPoint("glInvalidateFramebuffer") != nullptr);
}

TEST_P(GLDispatchOnContext, RecorderCountsCallsInOrderAndForwardsThem)
{
    ASSERT_TRUE(m_Context);
    GLDispatch& loaded = GetLoadedGLDispatch();
    {
        GLCallRecorder recorder;
        EXPECT_EQ(&recorder.Table(), &GetGLDispatch());
        GetGLDispatch().ClearColor(0, 0, 0, 1);
        GetGLDispatch().Clear(GL_COLOR_BUFFER_BIT);
        GLint binding = -1;
        GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        // Forwarded to GL: the back buffer is bound.
        EXPECT_EQ(static_cast<GLint>(m_Context->GetBackBufferFramebuffer()), binding);
        EXPECT_EQ(1, recorder.Count("glClear"));
        EXPECT_EQ(1, recorder.Count(kGLEntry_ClearColor));
        // The GetIntegerv call counts too: ClearColor is call 0, Clear is call 1 and GetIntegerv
        // is call 2.
        EXPECT_EQ(3, recorder.Total());
        EXPECT_EQ(kGLEntry_ClearColor, recorder.Calls()[0]);
        EXPECT_STREQ("glGetIntegerv", recorder.CallNames()[2]);
        EXPECT_EQ(0, recorder.Count("glNoSuchEntry"));
        recorder.Reset();
        EXPECT_EQ(0, recorder.Total());
    }
    // The end of the recorder's scope puts the loaded table back.
    EXPECT_EQ(&loaded, &GetGLDispatch());
}

TEST_P(GLDispatchOnContext, NestedRecordersBothCountAndGLSeesEachCallOnce)
{
    ASSERT_TRUE(m_Context);
    // A counting entry below both recorders stands for GL.
    static int s_ClearsReachingGL;
    // The test runs once per level in the same process, and a static keeps its value between the
    // runs.
    s_ClearsReachingGL = 0;
    // This is a copy, so replacing Clear leaves the loaded table as it was.
    GLDispatch below = GetLoadedGLDispatch();
    below.Clear = [](GLbitfield) { ++s_ClearsReachingGL; };
    // It has to be installed before the recorders are made, because a recorder forwards to the
    // table it finds in place.
    GLDispatch* previous = InstallGLDispatch(&below);
    {
        GLCallRecorder first;
        {
            GLCallRecorder second;
            GetGLDispatch().Clear(0);
            EXPECT_EQ(1, first.Count("glClear"));
            EXPECT_EQ(1, second.Count("glClear"));
        }
        // Only the first recorder is left. It has now counted both clears, and GL has seen two;
        // had both recorders forwarded the first clear to GL separately, it would have seen three.
        GetGLDispatch().Clear(0);
        EXPECT_EQ(2, first.Count("glClear"));
        EXPECT_EQ(&first.Table(), &GetGLDispatch());
    }
    EXPECT_EQ(2, s_ClearsReachingGL);
    EXPECT_EQ(&below, &GetGLDispatch());
    // The table below is a local variable, so the previous one must be installed again before this
    // function returns.
    InstallGLDispatch(previous);
}

TEST_P(GLDispatchOnContext, LookedUpEntriesReachARecorderInstalledAfterTheLookup)
{
    ASSERT_TRUE(m_Context);
    // The pointer is fetched before the recorder exists. It can be counted only if it looks up the
    // current table at each call instead of leading straight to the driver.
    auto discard =
        reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(LookupGLEntryPoint("glDiscardFramebufferEXT"));
    ASSERT_NE(nullptr, discard);
    GLCallRecorder recorder;
    const GLenum attachment = GL_DEPTH_ATTACHMENT;
    discard(GL_FRAMEBUFFER, 1, &attachment);
    EXPECT_EQ(1, recorder.Count("glDiscardFramebufferEXT"));
}

TEST_P(GLDispatchOnContext, ATestCanReplaceOneEntryAndForwardItself)
{
    ASSERT_TRUE(m_Context);
    GLCallRecorder recorder;
    static GLbitfield s_LastMask;
    static const GLDispatch* s_Forward;
    // Starts with a value other than the 0 passed below, so the 0 found at the end proves that the
    // replacement ran.
    s_LastMask = 0xFFFFFFFFu;
    // Forward is the table below the recorder. Calling Clear through Table instead would reach the
    // replacement again and recurse without end. Both values are static because the lambda cannot
    // capture.
    s_Forward = &recorder.Forward();
    recorder.Table().Clear = [](GLbitfield mask)
    {
        s_LastMask = mask;
        s_Forward->Clear(mask);
    };
    GetGLDispatch().Clear(0);
    EXPECT_EQ(0u, s_LastMask);
}

TEST_P(GLDispatchOnContext, AHookSeesTheArgumentsAndTheCallIsStillCounted)
{
    ASSERT_TRUE(m_Context);
    GLCallRecorder recorder;
    std::vector<GLbitfield> masks;
    {
        GLCallHook<&GLDispatch::Clear> hook(recorder, [&](GLbitfield mask) { masks.push_back(mask); });
        GetGLDispatch().Clear(GL_DEPTH_BUFFER_BIT);
    }
    // This clear comes after the hook's scope: the recorder counts it as the second one, but the
    // observer does not see it.
    GetGLDispatch().Clear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(std::vector<GLbitfield>{GL_DEPTH_BUFFER_BIT}, masks) << "the hook is gone with its scope";
    EXPECT_EQ(2, recorder.Count("glClear"));
}

INSTANTIATE_TEST_SUITE_P(Levels, GLDispatchOnContext, ::testing::Values(2, 3), APILevelName());
