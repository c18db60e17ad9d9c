#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Host/gl/GLESContext.h"
#include "tests/gfx/host_gl/GLTestContext.h"

namespace
{
class GLESContextOnLevel : public ::testing::TestWithParam<int>
{
protected:
    void TearDown() override
    {
        SetGLESScreenDrawn(true);
        SetGLESWindowSettings(GLESWindowSettings());
    }
};

unsigned char RedAt(GLDispatch& gl, int x, int y)
{
    unsigned char pixel[4] = {0, 0, 0, 0};
    gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[0];
}
} // namespace

// A context whose screen is drawn on demand: while the screen is undrawn, clears into a layer's
// renderbuffer leave it as it was and keep the caller's scissor, a texture's framebuffer is drawn as
// always, and a frame presented then is known to be undrawn.
TEST_P(GLESContextOnLevel, AnUndrawnScreenKeepsItsPixelsWhileTexturesAreDrawn)
{
    GLESWindowSettings settings;
    settings.screenDrawnOnDemand = true;
    SetGLESWindowSettings(settings);
    std::unique_ptr<GLESContext> context(GLESContext::Create(GetParam()));
    ASSERT_TRUE(context) << GetLastGLContextError();
    ASSERT_TRUE(GLESContext::SetCurrent(context.get()));
    GLDispatch& gl = GetGLDispatch();

    GLESLayer layer;
    layer.SetBoundsSize(8.0f, 8.0f);
    GLuint screen = 0, screenColor = 0;
    gl.GenRenderbuffers(1, &screenColor);
    gl.BindRenderbuffer(GL_RENDERBUFFER, screenColor);
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    gl.GenFramebuffers(1, &screen);
    gl.BindFramebuffer(GL_FRAMEBUFFER, screen);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
    ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), gl.CheckFramebufferStatus(GL_FRAMEBUFFER));
    auto clearTo = [&gl](float red)
    {
        gl.ClearColor(red, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    };

    clearTo(1.0f);
    EXPECT_EQ(255, RedAt(gl, 4, 4));
    SetGLESScreenDrawn(false);
    gl.Scissor(1, 2, 3, 4);
    clearTo(0.0f);
    EXPECT_EQ(255, RedAt(gl, 4, 4));
    GLint box[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(1, box[0]);
    EXPECT_EQ(4, box[3]);
    EXPECT_FALSE(gl.IsEnabled(GL_SCISSOR_TEST));
    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_FALSE(GLESContext::LastPresentedFrameDrawn());

    GLuint texture = 0, target = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &target);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    clearTo(1.0f);
    EXPECT_EQ(255, RedAt(gl, 4, 4));

    gl.BindFramebuffer(GL_FRAMEBUFFER, screen);
    SetGLESScreenDrawn(true);
    clearTo(0.0f);
    EXPECT_EQ(0, RedAt(gl, 4, 4));
    ASSERT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_TRUE(GLESContext::LastPresentedFrameDrawn());

    gl.DeleteFramebuffers(1, &target);
    gl.DeleteTextures(1, &texture);
    gl.DeleteFramebuffers(1, &screen);
    gl.DeleteRenderbuffers(1, &screenColor);
    GLESContext::SetCurrent(nullptr);
}

namespace
{
// The host's fence calls as a present makes them, passed on to the driver.
struct FenceLog
{
    GLsync (*fenceSync)(GLenum, GLbitfield) = nullptr;
    GLenum (*clientWaitSync)(GLsync, GLbitfield, GLuint64) = nullptr;
    void (*deleteSync)(GLsync) = nullptr;
    std::vector<GLsync> made;
    std::vector<GLsync> waited;
    std::vector<GLsync> deleted;
};
FenceLog s_Fences;

GLsync LoggedFenceSync(GLenum condition, GLbitfield flags)
{
    GLsync sync = s_Fences.fenceSync(condition, flags);
    s_Fences.made.push_back(sync);
    return sync;
}

GLenum LoggedClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
    s_Fences.waited.push_back(sync);
    return s_Fences.clientWaitSync(sync, flags, timeout);
}

void LoggedDeleteSync(GLsync sync)
{
    s_Fences.deleted.push_back(sync);
    s_Fences.deleteSync(sync);
}

// Presents twelve frames through `present`, each cleared, with the host's fence calls logged: every
// present waits for the fence the present before made (the first, when the context presented before,
// for one made then), and gives it back.
void ExpectEachPresentWaitsForTheOneBefore(GLDispatch& host, const std::function<bool()>& present,
                                           bool presentedBefore)
{
    ASSERT_FALSE(IsGLDispatchEntryUnavailable(host, kGLEntry_FenceSync));
    s_Fences = FenceLog();
    s_Fences.fenceSync = host.FenceSync;
    s_Fences.clientWaitSync = host.ClientWaitSync;
    s_Fences.deleteSync = host.DeleteSync;
    host.FenceSync = &LoggedFenceSync;
    host.ClientWaitSync = &LoggedClientWaitSync;
    host.DeleteSync = &LoggedDeleteSync;
    GLDispatch& gl = GetGLDispatch();
    for (int frame = 0; frame < 12; ++frame)
    {
        gl.ClearColor(float(frame % 2), 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(present());
        ASSERT_EQ(size_t(frame + 1), s_Fences.made.size()) << "frame " << frame;
        ASSERT_EQ(size_t(frame) + (presentedBefore ? 1 : 0), s_Fences.waited.size()) << "frame " << frame;
        if (frame > 0)
        {
            EXPECT_EQ(s_Fences.made[size_t(frame) - 1], s_Fences.waited.back()) << "frame " << frame;
        }
        // One fence is left at a time.
        EXPECT_EQ(s_Fences.waited, s_Fences.deleted) << "frame " << frame;
    }
    host.FenceSync = s_Fences.fenceSync;
    host.ClientWaitSync = s_Fences.clientWaitSync;
    host.DeleteSync = s_Fences.deleteSync;
}
} // namespace

// Every present waits for the frame presented before it to be drawn, so the driver never holds more
// than the frame being drawn and the one before: a software driver keeps the memory of as many
// frames as it ever had queued at once, and an unpaced run once queued frame after frame (the Player's
// resident size grew over a game's first 15 minutes). Both present paths: a layer's renderbuffer,
// and the context's own back buffer.
TEST_P(GLESContextOnLevel, APresentWaitsForTheFramePresentedBefore)
{
    std::unique_ptr<GLESContext> context(GLESContext::Create(GetParam()));
    ASSERT_TRUE(context) << GetLastGLContextError();
    ASSERT_TRUE(GLESContext::SetCurrent(context.get()));
    GLDispatch& gl = GetGLDispatch();
    GLESLayer layer;
    layer.SetBoundsSize(256.0f, 256.0f);
    GLuint screen = 0, screenColor = 0;
    gl.GenRenderbuffers(1, &screenColor);
    gl.BindRenderbuffer(GL_RENDERBUFFER, screenColor);
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    gl.GenFramebuffers(1, &screen);
    gl.BindFramebuffer(GL_FRAMEBUFFER, screen);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor);
    GLContext& own = context->GetGLContext();
    ExpectEachPresentWaitsForTheOneBefore(
        own.GetHostDispatch(), [&] { return context->PresentRenderbuffer(GL_RENDERBUFFER); }, false);
    ExpectEachPresentWaitsForTheOneBefore(
        own.GetHostDispatch(),
        [&]
        {
            own.Present();
            return true;
        },
        true);
    gl.DeleteFramebuffers(1, &screen);
    gl.DeleteRenderbuffers(1, &screenColor);
    GLESContext::SetCurrent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESContextOnLevel, ::testing::Values(2, 3), APILevelName());
