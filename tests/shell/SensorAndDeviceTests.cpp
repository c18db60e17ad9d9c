/*
 * Checks the shell's sensor, controller, keyboard and device code by setting values on the host
 * side, calling the shell and reading back what it reports. The input tests push samples, headings
 * and button presses into the shared HostInput and step frames by hand. The device and keyboard
 * tests change the global device settings instead, and drop the identification caches after each
 * change so that the next call works from the new values. Settings, keyboard delegate and
 * preferences location outlive a single test, so these tests put them back at their end.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "Classes/DeviceIdentification.h"
#include "Classes/Keyboard.h"
#include "Classes/ShellStartup.h"
#include "Host/app/Device.h"
#include "Host/app/Sandbox.h"
#include "Host/app/UserDefaults.h"
#include "tests/shell/InputTestFixture.h"
#include "tests/support/TempRoot.h"

using shell_input_test::ShellInputTest;

TEST_F(ShellInputTest, CompensationFollowsTheOrientation)
{
    HostInput& host = HostInput::Shared();
    host.SetAccelerometerAvailable(true);
    StartSensors();
    SetSensorOrientationOverride(3);
    // With orientation 3 a sample along x is reported along y: (1, 0) comes back as (0, 1). The
    // last argument is the sample's time in seconds.
    OnAccelerometerSample(1.0, 0.0, 0.0, 1.0);
    float a[3];
    GetAcceleration(a);
    EXPECT_FLOAT_EQ(0.0f, a[0]);
    EXPECT_FLOAT_EQ(1.0f, a[1]);
    SetCompensateSensors(false);
    OnAccelerometerSample(1.0, 0.0, 0.0, 1.1);
    GetAcceleration(a);
    EXPECT_FLOAT_EQ(1.0f, a[0]);
    // Compensation has to be on again for the heading below, which is expected turned: 10 - 90 =
    // -80, wrapped into the circle as 280.
    SetCompensateSensors(true);

    // Heading 10 in landscape right reads 280; the reported accuracy is kept.
    SetSensorOrientationOverride(4);
    host.SetHeadingAvailable(true);
    SetCompassEnabled(true);
    HostHeading heading;
    heading.magneticHeading = 10.0;
    heading.trueHeading = 10.0;
    heading.headingAccuracy = 5.0;
    host.PushHeading(heading);
    EXPECT_TRUE(IsCompassEnabled());
    EXPECT_FLOAT_EQ(280.0f, GetLastHeading().magneticHeading);
    EXPECT_FLOAT_EQ(5.0f, GetLastHeading().headingAccuracy);
}

TEST_F(ShellInputTest, GyroIntervalAndAccelerometerFrames)
{
    // No motion manager: nothing stored.
    SetGyroUpdateInterval(0.5f);
    EXPECT_EQ(0.0f, GetGyroUpdateInterval());
    HostInput& host = HostInput::Shared();
    host.SetAccelerometerAvailable(true);
    StartSensors();
    // The stored interval is kept between 1/60 of a second and 1 second: 0.001 is raised to
    // 0.016666668 and 5.0 is lowered to 1.0.
    SetGyroUpdateInterval(0.001f);
    EXPECT_EQ(0.016666668f, GetGyroUpdateInterval());
    SetGyroUpdateInterval(5.0f);
    EXPECT_EQ(1.0f, GetGyroUpdateInterval());

    // Five samples in one frame; the very first has delta 0.
    // The player settings' frequency is 0 here: samples go straight to the handler.
    for (int i = 0; i < 5; ++i)
        OnAccelerometerSample(0.1 * i, 0.0, -1.0, 10.0 + 0.01 * i);
    Frame();
    ASSERT_EQ(5, GetAccelerationEventCount());
    AccelerationRecord event;
    ASSERT_TRUE(GetAccelerationEvent(0, event));
    EXPECT_EQ(0.0f, event.deltaTime);
    ASSERT_TRUE(GetAccelerationEvent(1, event));
    EXPECT_NEAR(0.01f, event.deltaTime, 1e-5f);
    // The first sample after a frame starts a new list, so the count reads 1 and not 6, even
    // before the next Frame().
    OnAccelerometerSample(0.0, 0.0, -1.0, 10.1);
    EXPECT_EQ(1, GetAccelerationEventCount());
}

TEST_F(ShellInputTest, ControllersAsJoysticks)
{
    // No framework: no joysticks.
    LoadGameControllerSupport();
    EXPECT_EQ(0, GetJoystickCount());
    Frame();

    HostInput& host = HostInput::Shared();
    // The framework turns up after the load call above, and the controllers are counted without
    // loading again.
    host.SetGameControllerFrameworkPresent(true);
    HostGameController wireless;
    wireless.vendorName = "Acme";
    wireless.extended = true;
    HostGameController basic;
    basic.vendorName = "Forwarded Pad";
    // This flag is what the name shows as "unknown"; the first controller leaves it unset and
    // reads "wireless".
    basic.attachedToDevice = true;
    host.Controllers() = {wireless, basic};
    ASSERT_EQ(2, GetJoystickCount());
    const std::vector<std::string> names = GetJoystickNames();
    EXPECT_EQ("[extended,wireless] joystick 1 by Acme", names[0]);
    EXPECT_EQ("[basic,unknown] joystick 2 by Forwarded Pad", names[1]);

    // One pause press holds button 0 of joystick 1 for exactly one frame.
    Frame();
    EndFrame();
    const int button = KeyCodeFromName("joystick 1 button 0");
    // The press is posted between frames: the next Frame() reports the button down, and the one
    // after it reports it up.
    host.PressPause(0);
    Frame();
    EXPECT_TRUE(m_Input->GetKeyDown(button));
    EXPECT_TRUE(m_Input->GetKey(KeyCodeFromName("joystick button 0")));
    EndFrame();
    Frame();
    EXPECT_FALSE(m_Input->GetKey(button));
    EXPECT_TRUE(m_Input->GetKeyUp(button));
}

TEST(ShellKeyboard, HideInputReturnKeyCancelAndTextViewHeight)
{
    KeyboardDelegate::DestroyForTests();
    const Rect keyboard = MakeRect(0.0f, 300.0f, 320.0f, 216.0f);
    KeyboardDelegate::SetHideInputRequest(true);
    KeyboardDelegate* delegate = KeyboardDelegate::Instance();
    // Number pad: the toolbar stays visible.
    delegate->Show("", "", 4, 0, 0, 0);
    // The deferred work runs before the keyboard reports itself shown; the hidden flag and the
    // return key are read only after both steps.
    KeyboardDelegate::RunDeferred();
    delegate->KeyboardDidShow(keyboard);
    EXPECT_FALSE(delegate->EditView().hidden);
    EXPECT_EQ(0, delegate->TextField().returnKeyType);
    // Default keyboard: hidden, and the return key reads done.
    delegate->Show("", "", 0, 0, 0, 0);
    KeyboardDelegate::RunDeferred();
    delegate->KeyboardDidShow(keyboard);
    EXPECT_TRUE(delegate->EditView().hidden);
    EXPECT_EQ(9, delegate->TextField().returnKeyType);
    // The request is static and would also apply to the Show() calls below, so it is withdrawn
    // here.
    KeyboardDelegate::SetHideInputRequest(false);

    // Cancel gives back the initial text; showing again clears done.
    delegate->Show("initial", "", 0, 0, 0, 0);
    delegate->TypeText("edited");
    EXPECT_EQ("edited", delegate->GetText());
    delegate->TextInputCancel();
    EXPECT_TRUE(delegate->Done());
    EXPECT_TRUE(delegate->Canceled());
    EXPECT_EQ("initial", delegate->GetText());
    delegate->Show("again", "", 0, 0, 0, 0);
    EXPECT_FALSE(delegate->Done());

    // 326 dpi: a 75-point text view; 163 dpi: 100.
    const struct
    {
        const char* model;
        float height;
    } kCases[] = {{"iPhone5,3", 75.0f}, {"iPhone2,1", 100.0f}};
    for (const auto& c : kCases)
    {
        GetDeviceSettings().model = c.model;
        // The model is looked up through caches, so without this the second case could still be
        // measured as the first model.
        ResetDeviceIdentificationCaches();
        delegate->Show("", "", 0, 0, 0, 1);
        delegate->KeyboardDidShow(keyboard);
        EXPECT_EQ(c.height, delegate->TextView().frame.height) << c.model;
    }
    ResetDeviceSettings();
    ResetDeviceIdentificationCaches();
    KeyboardDelegate::DestroyForTests();
}

TEST(ShellDevice, GenerationDpiResolutionLanguageAndReachability)
{
    const struct
    {
        // The number after the comma matters: iPhone5,3 and iPhone5,2 are generations 17 and 13. A
        // model such as x86_64 gives generation 0 and a dpi of -1, so users of DeviceDPI() must
        // expect a negative value.
        const char* model;
        int generation;
        float dpi;
    } kModels[] = {
        {"iPhone5,3", 17, 326.0f}, {"iPhone5,2", 13, 326.0f},  {"iPad4,7", 23, 326.0f},
        {"iPad4,5", 20, 326.0f},   {"iPad5,1", 10002, 264.0f}, {"iPhone7,2", 21, 326.0f},
        {"iPhone7,1", 22, 401.0f}, {"x86_64", 0, -1.0f},
    };
    for (const auto& m : kModels)
    {
        GetDeviceSettings().model = m.model;
        ResetDeviceIdentificationCaches();
        EXPECT_EQ(m.generation, ResolveDeviceGeneration()) << m.model;
        EXPECT_EQ(m.dpi, DeviceDPI()) << m.model;
    }
    GetDeviceSettings().model = "iPad1,1";
    ResetDeviceIdentificationCaches();
    int width = 0;
    int height = 0;
    // Mode 3 on this model halves both sides: 768 x 1024 becomes 384 x 512.
    TargetRenderingResolution(3, 768, 1024, width, height);
    EXPECT_EQ(384, width);
    EXPECT_EQ(512, height);

    const struct
    {
        const char* language;
        int number;
    } kLanguages[] = {{"pt-BR", 28}, {"zh", 6}, {"iw", 17}, {"xx", 40}};
    for (const auto& l : kLanguages)
    {
        // The reset also takes the read counter back, which is why each language expects exactly
        // one read.
        ResetDeviceIdentificationCaches();
        GetDeviceSettings().preferredLanguages = {l.language};
        EXPECT_EQ(l.number, GetSystemLanguage()) << l.language;
        // Read once: a later change is not seen.
        GetDeviceSettings().preferredLanguages = {"en"};
        EXPECT_EQ(l.number, GetSystemLanguage());
        EXPECT_EQ(1, GetSystemLanguageReads());
    }
    // Flag 2 alone gives 2. Adding 4 turns that into 0, and adding 0x40000 as well gives 1. With
    // false as first argument the result is 0 although flag 2 is set.
    EXPECT_EQ(0, ReachabilityFromFlags(true, 2 | 4));
    EXPECT_EQ(1, ReachabilityFromFlags(true, 2 | 4 | 0x40000));
    EXPECT_EQ(2, ReachabilityFromFlags(true, 2));
    EXPECT_EQ(0, ReachabilityFromFlags(false, 2));
    ResetDeviceSettings();
    ResetDeviceIdentificationCaches();
}

// A given identifier wins over the stored one and is not written to the sandbox.
TEST(ShellDevice, TheDeviceIdSettingReplacesTheStoredIdentifier)
{
    ResetDeviceIdentificationCaches();
    const std::string stored = DeviceUniqueIdentifierString();
    // A generated identifier has the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(36u, stored.size());
    GetDeviceSettings().uniqueIdentifier = "abc";
    ResetDeviceIdentificationCaches();
    EXPECT_EQ("abc", DeviceUniqueIdentifierString());
    ResetDeviceSettings();
    ResetDeviceIdentificationCaches();
    // With the setting gone the earlier identifier returns, which shows that "abc" did not replace
    // it in storage.
    EXPECT_EQ(stored, DeviceUniqueIdentifierString());
    ResetDeviceIdentificationCaches();
}

// Preferences set aside as damaged keep the device's identity: it is read back from its own file
// and stored in the new preferences again.
TEST(ShellDevice, DamagedPreferencesKeepTheDeviceIdentifier)
{
    const std::string previousHome = GetSandboxHome();
    test_support::TempName pattern("velto-device-id-XXXXXX");
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    ASSERT_TRUE(SetupSandbox(home));
    ASSERT_TRUE(SetStandardUserDefaultsLocation(home, "com.example.device"));
    ResetDeviceIdentificationCaches();
    const std::string first = DeviceUniqueIdentifierString();
    EXPECT_EQ(36u, first.size());

    // The file is changed behind the loaded preferences, so the location is set again to make them
    // read it. That call still returns true; the damage is reported through TakeLoadError().
    std::ofstream(home + "/Library/Preferences/com.example.device.plist", std::ios::trunc) << "damaged";
    ASSERT_TRUE(SetStandardUserDefaultsLocation(home, "com.example.device"));
    EXPECT_NE("", GetStandardUserDefaults().TakeLoadError());
    // Without this the identifier could come from memory, and the comparison would say nothing
    // about the file.
    ResetDeviceIdentificationCaches();
    EXPECT_EQ(first, DeviceUniqueIdentifierString());
    // Loading once more makes the lookup below see what reached the disk, not what the running
    // preferences hold.
    ASSERT_TRUE(SetStandardUserDefaultsLocation(home, "com.example.device"));
    const std::optional<UserDefaultsValue> stored =
        GetStandardUserDefaults().ValueForKey("VeltoVendorIdentifier");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(first, stored->text);

    // Empty strings take the preferences off the temporary folder before it is deleted; then the
    // earlier sandbox, if there was one, is put back.
    SetStandardUserDefaultsLocation(std::string(), std::string());
    ResetDeviceIdentificationCaches();
    if (!previousHome.empty())
        SetupSandbox(previousHome);
    std::filesystem::remove_all(home);
}

// An identifier file and preferences the machine will not let the Player open (a link that loops
// here) are left as they are: the run gets an identifier of its own, and neither file is written.
TEST(ShellDevice, AnIdentifierFileThatCannotBeOpenedIsNotWrittenOver)
{
    const std::string previousHome = GetSandboxHome();
    test_support::TempName pattern("velto-device-id-XXXXXX");
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    ASSERT_TRUE(SetupSandbox(home));
    const std::string identifier = home + "/Library/VendorIdentifier";
    const std::string preferences = home + "/Library/Preferences/com.example.device.plist";
    // Each link points at itself, so opening it fails, while the link can still be inspected
    // without following it.
    for (const std::string& path : {identifier, preferences})
        std::filesystem::create_symlink(path, path);
    ASSERT_TRUE(SetStandardUserDefaultsLocation(home, "com.example.device"));
    EXPECT_NE("", GetStandardUserDefaults().TakeLoadError());
    ResetDeviceIdentificationCaches();
    EXPECT_EQ(36u, DeviceUniqueIdentifierString().size());
    for (const std::string& path : {identifier, preferences})
    {
        // Replacing the file by a new one would remove the link, so the test checks both that it
        // is a link and that it has the same target.
        ASSERT_TRUE(std::filesystem::is_symlink(path)) << path;
        EXPECT_EQ(path, std::filesystem::read_symlink(path).string());
    }

    // Read again once it can be.
    std::filesystem::remove(identifier);
    // The text is taken as it stands: six characters are accepted although generated identifiers
    // have 36.
    std::ofstream(identifier) << "C0FFEE";
    ResetDeviceIdentificationCaches();
    EXPECT_EQ("C0FFEE", DeviceUniqueIdentifierString());

    SetStandardUserDefaultsLocation(std::string(), std::string());
    ResetDeviceIdentificationCaches();
    if (!previousHome.empty())
        SetupSandbox(previousHome);
    std::filesystem::remove_all(home);
}
