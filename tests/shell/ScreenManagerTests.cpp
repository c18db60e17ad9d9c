// The screen manager: requested resolutions kept in the orientation's shape, the drawable's shape
// correcting the orientation, pending requests, sleep timeout, cursor lock and orientations.
#include <gtest/gtest.h>

#include "Classes/ScreenManager.h"
#include "Host/app/Views.h"
#include "tests/core/log/LogCapture.h"

namespace
{
// The manager and the view state are reached through global accessors, so both are renewed around
// each test to keep requests from leaking into the next one.
class ScreenManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseScreenManager();
        InitScreenManager();
        ResetViewSystemStateForTests();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        ResetViewSystemStateForTests();
    }
    ScreenManager& Screen() { return GetScreenManager(); }
    IPhoneScreenState& State() { return GetIPhoneScreenState(); }
};

TEST_F(ScreenManagerTest, RequestedResolutionTakesTheOrientationsShape)
{
    Screen().RequestOrientation(LandscapeLeft);
    // A portrait-shaped request made in landscape has its sides swapped: 640 x 960 becomes 960 x
    // 640.
    Screen().RequestResolution(640, 960, true, -1);
    EXPECT_EQ(960, State().requestedWidth);
    EXPECT_EQ(640, State().requestedHeight);
    int width = 0, height = 0;
    GetRequestedRenderingSize(&width, &height);
    EXPECT_EQ(960, width);
    EXPECT_EQ(640, height);

    // Turning to portrait turns the request with it.
    Screen().RequestOrientation(Portrait);
    EXPECT_EQ(640, State().requestedWidth);
    EXPECT_EQ(960, State().requestedHeight);
    EXPECT_EQ(Portrait, GetRequestedOrientation());

    // Auto-rotation uses the orientation the screen is in; sizes below 1 stay as given.
    Screen().RequestOrientation(AutoRotation);
    State().screenOrientation = LandscapeRight;
    // With both sides valid, LandscapeRight would put the longer side first and give 960 x 0. The
    // zero width suppresses the swap, so 0 x 960 is kept.
    Screen().RequestResolution(0, 960, false, -1);
    EXPECT_EQ(0, State().requestedWidth);
    EXPECT_EQ(960, State().requestedHeight);
}

TEST_F(ScreenManagerTest, DrawableShapeCorrectsTheOrientation)
{
    struct Case
    {
        int width, height, orientation, expected;
    };
    // A wide drawable turns the portrait orientations into landscape ones and a tall drawable does
    // the reverse. The two mappings are not inverses: Portrait goes to LandscapeLeft, but
    // LandscapeLeft goes to PortraitUpsideDown. In the last two rows shape and orientation already
    // agree, so nothing changes.
    const Case cases[] = {
        {1136, 640, Portrait, LandscapeLeft},
        {1136, 640, PortraitUpsideDown, LandscapeRight},
        {640, 1136, LandscapeLeft, PortraitUpsideDown},
        {640, 1136, LandscapeRight, Portrait},
        {640, 1136, Portrait, Portrait},
        {1136, 640, LandscapeRight, LandscapeRight},
    };
    for (const Case& c : cases)
    {
        ReportDrawableSize(c.width, c.height, c.orientation);
        EXPECT_EQ(c.expected, Screen().GetScreenOrientation())
            << c.width << "x" << c.height << " " << c.orientation;
    }
    int width = 0, height = 0;
    GetSystemRenderingSize(&width, &height);
    // These are the dimensions of the last row of the table, since each report replaces the one
    // before.
    EXPECT_EQ(1136, width);
    EXPECT_EQ(640, height);
}

TEST_F(ScreenManagerTest, ScreenSizeFollowsTheDrawableWithoutARequest)
{
    // A size of 0 x 0 asks for nothing in particular, so the drawable's size is what the screen
    // reports.
    Screen().RequestResolution(0, 0, true, -1);
    ReportDrawableSize(750, 1334, Portrait);
    EXPECT_EQ(750, Screen().GetWidth());
    EXPECT_EQ(1334, Screen().GetHeight());

    // A request wins, in the drawable's shape, until the rebuilt surface reports its size.
    Screen().RequestResolution(1000, 500, true, -1);
    ReportDrawableSize(750, 1334, Portrait);
    // 1000 x 500 is turned to match the tall drawable. It is not limited to the drawable's size:
    // 1000 stays although the width is 750.
    EXPECT_EQ(500, Screen().GetWidth());
    EXPECT_EQ(1000, Screen().GetHeight());
    ReportRenderingSize(320, 480);
    // The size actually rendered replaces the requested 500 x 1000.
    EXPECT_EQ(320, Screen().GetWidth());
    const Resolution current = Screen().GetCurrentResolution();
    EXPECT_EQ(320, current.width);
    EXPECT_EQ(480, current.height);
    EXPECT_EQ(60, current.refreshRate);
    EXPECT_TRUE(Screen().GetResolutions().empty());
}

TEST_F(ScreenManagerTest, PendingRequestsApplyOnce)
{
    // A new manager has no request, so there is nothing to apply.
    EXPECT_FALSE(Screen().ApplyRequestedResolution());
    Screen().RequestResolution(640, 960, true, 30);
    EXPECT_TRUE(Screen().ApplyRequestedResolution());
    // -1 marks a field with no pending request. Applying resets the fields to it, which is why the
    // next call returns false.
    EXPECT_EQ(-1, Screen().requestedWidth);
    EXPECT_EQ(-1, Screen().requestedFullscreen);
    EXPECT_FALSE(Screen().ApplyRequestedResolution());
    // A full-screen change alone counts as a request too.
    Screen().RequestFullscreen(true);
    EXPECT_TRUE(Screen().ApplyRequestedResolution());
    EXPECT_EQ(-1, Screen().requestedFullscreen);
}

TEST_F(ScreenManagerTest, SleepTimeoutSwitchesTheIdleTimer)
{
    // -1 stands for never sleeping, which is done by disabling the system's idle timer.
    Screen().SetSleepTimeout(-1);
    EXPECT_TRUE(GetViewSystemState().idleTimerDisabled);
    EXPECT_EQ(-1, Screen().GetSleepTimeout());
    Screen().SetSleepTimeout(30);
    EXPECT_FALSE(GetViewSystemState().idleTimerDisabled);
    // The getter does not echo the value set: 30 goes in and 15 comes back.
    EXPECT_EQ(15, Screen().GetSleepTimeout());
}

TEST_F(ScreenManagerTest, DefaultOrientationSettings)
{
    // Indexed by the setting's number. Settings 2 and 3 are LandscapeRight and then LandscapeLeft,
    // so the order must not be tidied.
    const int expected[] = {Portrait, PortraitUpsideDown, LandscapeRight, LandscapeLeft};
    for (int setting = 0; setting < 4; ++setting)
    {
        Screen().RequestDefaultOrientation(setting);
        EXPECT_EQ(expected[setting], GetRequestedOrientation());
    }
    // A setting outside 0 to 3 falls back to LandscapeLeft.
    Screen().RequestDefaultOrientation(7);
    EXPECT_EQ(LandscapeLeft, GetRequestedOrientation());
}

TEST_F(ScreenManagerTest, EnablingOrientationsAsksForARotation)
{
    Screen().SetIsOrientationEnabled(kAutorotateToPortrait | kAutorotateToLandscapeLeft, true);
    Screen().SetIsOrientationEnabled(kAutorotateToPortrait, false);
    // One attempt is counted per call, not per flag: the first call changes two orientations at
    // once, and the second, which disables one, counts as well.
    EXPECT_EQ(2, GetViewSystemState().rotationAttempts);
    EXPECT_FALSE(IsOrientationEnabled(kAutorotateToPortrait));
    EXPECT_TRUE(IsOrientationEnabled(kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight));
}

TEST_F(ScreenManagerTest, SetScreenOrientationIsRefused)
{
    LogCapture log;
    State().screenOrientation = Portrait;
    // The call only logs a message and leaves the orientation at Portrait.
    Screen().SetScreenOrientation(LandscapeLeft);
    EXPECT_EQ("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n", log.Text());
    EXPECT_EQ(Portrait, Screen().GetScreenOrientation());
}

// Records the cursor calls the base makes.
class CursorRecordingScreen : public ScreenManager
{
public:
    void SetLockCursor(bool lock) override { lockCalls.push_back(lock); }
    void SetShowCursor(bool show) override { showCalls.push_back(show); }
    std::vector<bool> lockCalls, showCalls;
};

TEST(ScreenManagerBaseTest, CursorLockAndMouseOnScreen)
{
    CursorRecordingScreen screen;
    screen.SetCursorLockAllowed(true);
    EXPECT_TRUE(screen.lockCalls.empty());
    // Withdrawing permission releases the cursor with one SetLockCursor(false). Granting it above
    // made no call, so permission alone does not lock the cursor.
    screen.SetCursorLockAllowed(false);
    EXPECT_EQ(std::vector<bool>{false}, screen.lockCalls);
    EXPECT_FALSE(screen.GetCursorLockAllowed());

    screen.SetMouseOnScreen(true);
    EXPECT_TRUE(screen.GetMouseOnScreen());
    EXPECT_EQ(std::vector<bool>{true}, screen.showCalls);

    screen.StoreScreenSize(639.5f, 959.4f);
    // Sizes are rounded to the nearest integer, not truncated: 639.5 becomes 640 and 959.4 becomes
    // 959.
    EXPECT_EQ(640, screen.GetWidth());
    EXPECT_EQ(959, screen.GetHeight());
    // The base class reports no refresh rate, unlike the 60 that the iPhone manager gives.
    EXPECT_EQ(0, screen.GetCurrentResolution().refreshRate);
}

TEST_F(ScreenManagerTest, ReducedBlitTextureIsMadeOnce)
{
    LowerResBlitTexture* texture = Screen().GetReducedBlitTexture();
    ASSERT_NE(nullptr, texture);
    // Later calls return the same pointer, so callers share one texture and the test does not
    // delete it.
    EXPECT_EQ(texture, Screen().GetReducedBlitTexture());
    EXPECT_EQ(13u, texture->hideFlags);
    EXPECT_EQ(2, texture->GetDimension());
    EXPECT_FALSE(texture->HasMipMap());
    // The full-size level counts as one, so a texture without mipmaps has a count of 1 and not 0.
    EXPECT_EQ(1, texture->CountMipmaps());
}
} // namespace
