// Launch images by device, showing and hiding the splash, and the activity indicator.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Classes/ActivityIndicator.h"
#include "Classes/ShellStartup.h"
#include "Classes/SplashScreen.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/Views.h"
#include "tests/support/TempRoot.h"

namespace
{
// Gives each test a temporary bundle folder and a device of its own choosing. A test calls
// UseDevice() first, then AddImage() for the launch images that should exist, and presents the
// splash last; TearDown() undoes all of it.
class SplashScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::TempName pattern("splash_bundle_XXXXXX");
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // The indicator and the splash are single shared instances. The phone test ends with its
        // splash still up, and its local window is already gone when this runs.
        DismissActivityIndicator();
        DismissSplash();
        // rmdir() removes only an empty folder, so the property list and the images go first.
        std::remove((m_Folder + "/Info.plist").c_str());
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        rmdir(m_Folder.c_str());
        Bundle::Main().Load("/nonexistent-bundle");
        ResetDeviceSettings();
        ResetScreensForTests();
        ResetViewSystemStateForTests();
        SetSystemVersionFlags("8.1");
    }

    // A device with a screen of that many points, and a bundle with those orientations.
    void UseDevice(const char* version, float widthPoints, float heightPoints, float scale, bool pad,
                   const std::vector<std::string>& orientations = {})
    {
        ResetDeviceSettings();
        DeviceSettings& device = GetDeviceSettings();
        device.systemVersion = version;
        // The screen is set in pixels: 320 points at scale 2 are 640.
        device.screenWidth = int(widthPoints * scale);
        device.screenHeight = int(heightPoints * scale);
        device.screenScale = scale;
        device.idiom = pad ? kDeviceIdiomPad : kDeviceIdiomPhone;
        SetSystemVersionFlags(version);
        // The screens are reset once the settings are complete, so that a screen asked for
        // afterwards has the new size.
        ResetScreensForTests();
        std::ofstream plist(m_Folder + "/Info.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              << "<key>UISupportedInterfaceOrientations</key><array>";
        for (const std::string& orientation : orientations)
            plist << "<string>" << orientation << "</string>";
        plist << "</array></dict></plist>\n";
        // Closing writes out the buffered text; Load() on the next line has to find the whole
        // file.
        plist.close();
        ASSERT_TRUE(Bundle::Main().Load(m_Folder));
    }

    void AddImage(const std::string& name)
    {
        const std::string path = m_Folder + "/" + name + ".png";
        // The content is no real picture, yet HasImage() is true in the pad test: the file only
        // has to be there.
        std::ofstream(path) << "png";
        m_Files.push_back(path);
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
};

TEST_F(SplashScreenTest, LaunchImageNamesByDevice)
{
    struct Case
    {
        const char* version;
        float width, height, scale;
        bool pad;
        bool rotating;
        int orientation;
        const char* expected;
    };
    // The height in points picks the phone suffix: 480 gives none, 568 gives "-568h". Orientation
    // enters the name only where the splash rotates, so 320 x 568 in orientation 3 has no
    // "Landscape". At 375 x 667 the name ends in "@2x" even with scale 3.
    const Case cases[] = {
        {"8.1", 320, 480, 2, false, false, 1, "LaunchImage-700@2x"},
        {"8.1", 320, 568, 2, false, false, 3, "LaunchImage-700-568h@2x"},
        {"8.1", 375, 667, 2, false, false, 1, "LaunchImage-800-667h@2x"},
        {"8.1", 375, 667, 3, false, false, 1, "LaunchImage-800-667h@2x"},
        {"8.1", 414, 736, 3, false, true, 1, "LaunchImage-800-Portrait-736h@3x"},
        {"8.1", 768, 1024, 2, true, true, 3, "LaunchImage-700-Landscape@2x~ipad"},
        {"6.1", 320, 480, 1, false, false, 1, "LaunchImage"},
    };
    for (const Case& c : cases)
    {
        UseDevice(c.version, c.width, c.height, c.scale, c.pad);
        EXPECT_EQ(c.expected, LaunchImageName(c.orientation, c.rotating, true, true)) << c.expected;
    }
}

TEST_F(SplashScreenTest, PadWithOnlyLandscapeLoadsTheLandscapeImage)
{
    UseDevice("8.1", 768, 1024, 2, true,
              {"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"});
    AddImage("LaunchImage-700-Landscape@2x~ipad");
    // The window takes its size from the main screen, so the device must be set up before this
    // line.
    Window window(Screen::Main()->GetBounds());
    PresentSplash(&window);
    SplashScreen* splash = SplashScreen::Instance();
    SplashScreenController* controller = SplashScreenController::Instance();
    ASSERT_NE(nullptr, splash);
    ASSERT_NE(nullptr, controller);
    EXPECT_TRUE(controller->IsRotatingSplash());
    // 24 is 8 + 16, the mask bits 1 << 3 and 1 << 4 of the two landscape orientations.
    EXPECT_EQ(24u, controller->SupportedInterfaceOrientations());
    EXPECT_EQ(controller, window.GetRootViewController());
    // The window gave the splash a landscape interface; asked for portrait it stays landscape.
    splash->UpdateOrientation(1);
    EXPECT_EQ("LaunchImage-700-Landscape@2x~ipad", splash->GetLaunchImageName());
    EXPECT_TRUE(splash->HasImage());
    EXPECT_EQ(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight,
              splash->GetAutoresizingMask());

    DismissSplash();
    EXPECT_EQ(nullptr, SplashScreen::Instance());
    EXPECT_EQ(nullptr, SplashScreenController::Instance());
    EXPECT_EQ(nullptr, window.GetRootViewController());
    EXPECT_TRUE(window.GetSubviews().empty());
    // Dismissing with nothing shown must do no harm; TearDown() relies on that as well.
    DismissSplash();
}

TEST_F(SplashScreenTest, PhoneSplashStaysUprightWithoutAnImageFile)
{
    UseDevice("8.1", 320, 568, 2, false, {"UIInterfaceOrientationPortrait"});
    Window window(Screen::Main()->GetBounds());
    window.MakeKeyAndVisible();
    PresentSplash(&window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(nullptr, splash);
    EXPECT_FALSE(SplashScreenController::Instance()->IsRotatingSplash());
    // The name is worked out even though no such file was added; only HasImage() tells the
    // difference.
    EXPECT_EQ("LaunchImage-700-568h@2x", splash->GetLaunchImageName());
    EXPECT_FALSE(splash->HasImage());
    EXPECT_TRUE(splash->GetTransform().IsIdentity());
    // A second present keeps the first splash.
    PresentSplash(&window);
    EXPECT_EQ(splash, SplashScreen::Instance());
}

TEST_F(SplashScreenTest, ActivityIndicatorShowsOnceAndCentres)
{
    View parent(MakeRect(0, 0, 100, 200));
    // A negative style means no indicator, so no instance is created.
    PresentActivityIndicator(&parent, -1);
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());

    PresentActivityIndicator(&parent, 2);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(nullptr, indicator);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(&parent, indicator->GetSuperview());
    // The centre is half of the 100 x 200 parent: 50 and 100.
    EXPECT_FLOAT_EQ(50.0f, indicator->GetCenterX());
    EXPECT_FLOAT_EQ(100.0f, indicator->GetCenterY());

    // While an indicator is up, a second call changes nothing: the instance is the same and its
    // style stays 2, not 0.
    PresentActivityIndicator(&parent, 0);
    EXPECT_EQ(indicator, ActivityIndicator::Instance());
    EXPECT_EQ(2, indicator->GetStyle());

    DismissActivityIndicator();
    EXPECT_EQ(nullptr, ActivityIndicator::Instance());
    EXPECT_TRUE(parent.GetSubviews().empty());
    DismissActivityIndicator();
}
} // namespace
