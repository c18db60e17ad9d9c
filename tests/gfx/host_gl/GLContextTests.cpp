/*
 * Follows a GLES context from its settings through creation, drawing, switching and destruction.
 * The first tests run without a context and cover refused settings, the parsing of the level
 * option, the window size and the defaults. The parameterised tests create a context for their API
 * level, call GL through the current dispatch table and compare what GL reports with what the
 * context says about itself. Creating a context also makes it current, so the order of creation,
 * MakeCurrent and destruction decides which table GetGLDispatch returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Host/gl/GLContext.h"
#include "tests/gfx/host_gl/GLTestContext.h"

TEST(GLContext, RefusesUnsupportedSettingsWithAReason)
{
    GLContextSettings settings;
    settings.width = settings.height = 8;
    settings.apiLevel = 4;
    EXPECT_EQ(nullptr, GLContext::Create(settings));
    EXPECT_NE(std::string::npos, GetLastGLContextError().find("API level 4"));
    // The level goes back to a supported one, so the zero width is the only cause left for the
    // second refusal.
    settings.apiLevel = 3;
    settings.width = 0;
    EXPECT_EQ(nullptr, GLContext::Create(settings));
    EXPECT_FALSE(GetLastGLContextError().empty());
}

TEST(GLContext, ParsesTheAPILevelOption)
{
    struct Case
    {
        const char* text;
        bool ok;
        int level;
    };
    // The whole text has to be the digit: "30" and " 3" are refused although each contains a
    // supported level.
    const Case cases[] = {{"2", true, 2}, {"3", true, 3},   {"1", false, 0},    {"30", false, 0},
                          {"", false, 0}, {" 3", false, 0}, {nullptr, false, 0}};
    for (const Case& c : cases)
    {
        // A refused text must leave 0 here, so the caller does not pick up a level from a failed
        // parse.
        int level = 0;
        EXPECT_EQ(c.ok, ParseGLESAPILevel(c.text, level)) << (c.text ? c.text : "null");
        EXPECT_EQ(c.level, level) << (c.text ? c.text : "null");
    }
}

TEST(GLContext, TheWindowFitsTheDisplayAtTheScreensAspect)
{
    struct Case
    {
        int width, height, boundsWidth, boundsHeight, windowWidth, windowHeight;
    };
    // The tighter side sets the scale and the other side follows. For 750x1334 in 1920x1080 the
    // height becomes 1080 and the width 750 * 1080 / 1334 = 607.2, so 607. In 600x2000 the width
    // becomes 600 and the height 1334 * 600 / 750 = 1067.2, so 1067. For 4000x2 in 100x100 the
    // height would be 0.05, which is raised to 1.
    const Case cases[] = {
        {750, 1334, 1920, 1080, 607, 1080}, // a tall screen on a wide display: the height limits
        {750, 1334, 1920, 1053, 592, 1053}, // a panel takes some of the height
        {750, 1334, 600, 2000, 600, 1067},  // a narrow area: the width limits
        {200, 300, 640, 480, 200, 300},     // fits: never larger than the screen
        {750, 1334, 750, 1334, 750, 1334},  // exactly fits
        {750, 1334, 0, 0, 750, 1334},       // no display bounds: the screen's size
        {4000, 2, 100, 100, 100, 1},        // at least one pixel
    };
    for (const Case& c : cases)
    {
        int width = 0, height = 0;
        FitWindowToDisplay(c.width, c.height, c.boundsWidth, c.boundsHeight, width, height);
        EXPECT_EQ(c.windowWidth, width)
            << c.width << "x" << c.height << " in " << c.boundsWidth << "x" << c.boundsHeight;
        EXPECT_EQ(c.windowHeight, height)
            << c.width << "x" << c.height << " in " << c.boundsWidth << "x" << c.boundsHeight;
    }
}

TEST(GLContext, DefaultsToLevelThreeHeadless)
{
    GLContextSettings settings;
    EXPECT_EQ(3, settings.apiLevel);
    EXPECT_FALSE(settings.window);
}

class GLContextOnLevel : public ::testing::TestWithParam<int>
{
};

TEST_P(GLContextOnLevel, BackBufferIsOurOwnCompleteFramebufferWithRGBA8AndDepth24Stencil8)
{
    std::unique_ptr<GLContext> context = CreateTestGLContext(GetParam(), 48, 32);
    ASSERT_TRUE(context);
    EXPECT_EQ(context.get(), GLContext::GetCurrent());
    EXPECT_EQ(GetParam(), context->GetAPILevel());
    EXPECT_FALSE(context->HasWindow());
    EXPECT_EQ(&context->GetDispatch(), &GetLoadedGLDispatch());

    GLDispatch& gl = GetGLDispatch();
    // Framebuffer 0 belongs to the window system, so a name other than 0 shows that the context
    // draws into an object it made itself.
    ASSERT_NE(0u, context->GetBackBufferFramebuffer());
    GLint bound = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(context->GetBackBufferFramebuffer()), bound);
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), gl.CheckFramebufferStatus(GL_FRAMEBUFFER));

    GLint bits[6] = {};
    const GLenum names[6] = {GL_RED_BITS,   GL_GREEN_BITS, GL_BLUE_BITS,
                             GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    // These queries describe the framebuffer bound at the moment, so they measure the back buffer
    // just checked above.
    for (int i = 0; i < 6; ++i)
        gl.GetIntegerv(names[i], &bits[i]);
    EXPECT_EQ(8, bits[0]);
    EXPECT_EQ(8, bits[1]);
    EXPECT_EQ(8, bits[2]);
    EXPECT_EQ(8, bits[3]);
    EXPECT_EQ(24, bits[4]);
    EXPECT_EQ(8, bits[5]);

    GLint width = 0, height = 0;
    // The size is asked of the bound renderbuffer. 48 by 32 is used because unequal sides would
    // reveal a swapped width and height.
    gl.BindRenderbuffer(GL_RENDERBUFFER, context->GetBackBufferColorRenderbuffer());
    gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(48, width);
    EXPECT_EQ(32, height);
}

TEST_P(GLContextOnLevel, ReadsBackWhatWasClearedAndRestoresTheBinding)
{
    std::unique_ptr<GLContext> context = CreateTestGLContext(GetParam());
    ASSERT_TRUE(context);
    GLDispatch& gl = GetGLDispatch();
    gl.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);

    // Read back with another framebuffer bound: the back buffer is read, the binding kept.
    GLuint other = 0;
    gl.GenFramebuffers(1, &other);
    // The new framebuffer has no attachments and cannot be read from, so the red pixels below can
    // only come from the back buffer.
    gl.BindFramebuffer(GL_FRAMEBUFFER, other);
    std::vector<unsigned char> pixels(kTestBackBufferSize * kTestBackBufferSize * 4, 0);
    ASSERT_TRUE(context->ReadBackBuffer(pixels.data()));
    GLint bound = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(other), bound);
    // Deleting a bound framebuffer makes GL fall back to framebuffer 0, so the back buffer is
    // bound again first.
    gl.BindFramebuffer(GL_FRAMEBUFFER, context->GetBackBufferFramebuffer());
    gl.DeleteFramebuffers(1, &other);

    // Each step is one RGBA pixel. ASSERT stops at the first wrong byte instead of reporting every
    // pixel of the buffer.
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        ASSERT_EQ(255, pixels[i]) << i;
        ASSERT_EQ(0, pixels[i + 1]) << i;
        ASSERT_EQ(0, pixels[i + 2]) << i;
        ASSERT_EQ(255, pixels[i + 3]) << i;
    }
    EXPECT_FALSE(context->ReadBackBuffer(nullptr));
}

TEST_P(GLContextOnLevel, ContextsSwitchTheirTablesAndDestructionLeavesNoContext)
{
    std::unique_ptr<GLContext> first = CreateTestGLContext(GetParam());
    std::unique_ptr<GLContext> second = CreateTestGLContext(GetParam());
    ASSERT_TRUE(first && second);
    // The context created last is the current one.
    EXPECT_EQ(second.get(), GLContext::GetCurrent());
    ASSERT_TRUE(first->MakeCurrent());
    EXPECT_EQ(first.get(), GLContext::GetCurrent());
    EXPECT_EQ(&first->GetDispatch(), &GetGLDispatch());
    // The current context is destroyed here. The second one still exists but does not take its
    // place; it has to be made current explicitly.
    first.reset();
    EXPECT_EQ(nullptr, GLContext::GetCurrent());
    // Without a context every call is a harmless stub.
    EXPECT_EQ(nullptr, GetGLDispatch().GetString(GL_VERSION));
    ASSERT_TRUE(second->MakeCurrent());
    EXPECT_NE(nullptr, GetGLDispatch().GetString(GL_VERSION));

    // Destroying a context that is not current leaves the current one current.
    std::unique_ptr<GLContext> third = CreateTestGLContext(GetParam());
    // Creating the third context made it current, so the second is switched back before the third
    // is destroyed.
    ASSERT_TRUE(third && second->MakeCurrent());
    third.reset();
    EXPECT_EQ(second.get(), GLContext::GetCurrent());
    EXPECT_EQ(&second->GetDispatch(), &GetGLDispatch());
    // GL itself is asked as well, because the bookkeeping could name the second context while GL
    // has another one bound.
    GLint bound = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(second->GetBackBufferFramebuffer()), bound);
}

TEST_P(GLContextOnLevel, AskingForAWindowWithoutADisplayGivesAHeadlessContext)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With either variable set a real window might open, and the fallback tested here would not be
    // reached.
    if (display || wayland)
        GTEST_SKIP() << "a display exists here";
    GLContextSettings settings;
    settings.apiLevel = GetParam();
    settings.width = settings.height = 16;
    settings.window = true;
    std::unique_ptr<GLContext> context(GLContext::Create(settings));
    ASSERT_TRUE(context) << GetLastGLContextError();
    EXPECT_FALSE(context->HasWindow());
    // Presenting without a window must be accepted and must leave the back buffer bound for the
    // next frame.
    context->Present();
    GLint bound = 0;
    GetGLDispatch().GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLint>(context->GetBackBufferFramebuffer()), bound);
}

// Runs each TEST_P above once for API level 2 and once for level 3.
INSTANTIATE_TEST_SUITE_P(Levels, GLContextOnLevel, ::testing::Values(2, 3), APILevelName());
