/*
 * Tests the host layer that stands in for a phone's application environment: run loop, display
 * link, application states, notifications, bundle, sandbox, command line, PNG writing and device
 * settings. The run loop drives timers, polled sources and display links, and the application
 * turns queued host events into delegate calls and notifications on that loop. Options are parsed
 * partly into a HostOptions value and partly into global device settings, so the option tests
 * reset those settings wherever they could be changed. The main run loop, the application, the
 * default notification center and the sandbox home are shared as well, and tests that use the
 * first three clear them before or after running. The remaining tests build their own objects and
 * temporary folders.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Host/app/Application.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/PngWriter.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "tests/support/TempRoot.h"

namespace
{
// mkdtemp replaces the X's in the pattern with a unique ending and creates the folder. On failure
// the result is empty, which callers check with an ASSERT and RemoveTree ignores.
std::string MakeTempFolder()
{
    test_support::TempName pattern("velto-shell-XXXXXX");
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? folder : "";
}

// True only for an existing folder; a regular file or a missing path gives false.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void RemoveTree(const std::string& path)
{
    if (!path.empty())
        (void)system(("rm -rf '" + path + "'").c_str());
}

// An interval of 0 makes each timer due on every turn, so the mode alone decides what fires. A
// timer in the common modes fires in both the default and the tracking mode, and timers fire in
// the order they were added.
TEST(RunLoopTest, TimersFireOnlyInTheirModeExceptCommonOnes)
{
    RunLoop loop;
    std::vector<std::string> fired;
    loop.AddTimer(0.0, true, kRunLoopDefaultMode, [&] { fired.push_back("default"); });
    loop.AddTimer(0.0, true, kRunLoopCommonModes, [&] { fired.push_back("common"); });
    loop.AddTimer(0.0, true, kRunLoopTrackingMode, [&] { fired.push_back("tracking"); });

    loop.RunOnce(kRunLoopTrackingMode, 0.0);
    EXPECT_EQ((std::vector<std::string>{"common", "tracking"}), fired);
    fired.clear();
    loop.RunOnce(kRunLoopDefaultMode, 0.0);
    EXPECT_EQ((std::vector<std::string>{"default", "common"}), fired);
}

// A delayed perform waits for a turn even with a delay of 0 and then is gone, while a repeating
// timer goes on until it is removed.
TEST(RunLoopTest, APerformRunsOnTheNextTurnOnceAndTimersCanBeRemovedWhileFiring)
{
    RunLoop loop;
    int performs = 0, ticks = 0;
    // The callback captures this variable by reference, because the id exists only after AddTimer
    // has returned.
    RunLoop::TimerID tick = 0;
    loop.PerformAfterDelay(0.0, [&] { ++performs; });
    tick = loop.AddTimer(0.0, true, kRunLoopCommonModes,
                         [&]
                         {
                             if (++ticks == 2)
                                 loop.RemoveTimer(tick);
                         });
    EXPECT_EQ(0, performs);
    // The tick timer removes itself on the second of these turns. The other two show that it does
    // not fire again.
    for (int i = 0; i < 4; ++i)
        loop.RunOnce(kRunLoopDefaultMode, 0.0);
    EXPECT_EQ(1, performs);
    EXPECT_EQ(2, ticks);
    EXPECT_FALSE(loop.HasTimer(tick));
}

// The timer stops the loop as soon as it sees three polls. The count is still 3 afterwards, so no
// source is polled after the stop.
TEST(RunLoopTest, StopEndsRunWithItsStatusAndSourcesArePolledEachTurn)
{
    RunLoop loop;
    int polls = 0;
    loop.AddSource([&] { ++polls; });
    loop.AddTimer(0.0, true, kRunLoopDefaultMode,
                  [&]
                  {
                      if (polls == 3)
                          loop.Stop(7);
                  });
    EXPECT_EQ(7, loop.Run());
    EXPECT_EQ(3, polls);
    // A stopped loop refuses further turns by returning false until Reset makes it usable again.
    EXPECT_FALSE(loop.RunOnce(kRunLoopDefaultMode, 0.0));
    loop.Reset();
    EXPECT_TRUE(loop.RunOnce(kRunLoopDefaultMode, 0.0));
}

// An unpaced link ignores its frame interval: with the interval at 3, five turns still give five
// ticks. The turns alternate between two modes, which also shows that the link runs in the common
// modes.
TEST(DisplayLinkTest, UnpacedTicksEveryTurnAndTheIntervalIsAtLeastOne)
{
    RunLoop loop;
    int ticks = 0;
    DisplayLink link([&] { ++ticks; });
    link.SetPaced(false);
    // An interval of 0 is raised to 1 rather than stored.
    link.SetFrameInterval(0);
    EXPECT_EQ(1, link.GetFrameInterval());
    link.SetFrameInterval(3);
    EXPECT_EQ(3, link.GetFrameInterval());
    link.AddToRunLoop(loop, kRunLoopCommonModes);
    for (int i = 0; i < 5; ++i)
        loop.RunOnce(i % 2 == 0 ? kRunLoopDefaultMode : kRunLoopTrackingMode, 0.0);
    EXPECT_EQ(5, ticks);
    EXPECT_EQ(5u, link.GetTickCount());

    // After Invalidate the link no longer ticks, although the loop still turns.
    link.Invalidate();
    loop.RunOnce(kRunLoopDefaultMode, 0.0);
    EXPECT_EQ(5, ticks);
}

// A paced link goes by the clock, not by turns. With one tick a second, a turn taken right after
// adding the link, with no waiting, is too early for the first tick.
TEST(DisplayLinkTest, APacedLinkWaitsForTheRefresh)
{
    RunLoop loop;
    int ticks = 0;
    DisplayLink link([&] { ++ticks; });
    link.SetPaced(true);
    link.SetFrameInterval(60); // one tick a second
    link.AddToRunLoop(loop, kRunLoopCommonModes);
    loop.RunOnce(kRunLoopDefaultMode, 0.0);
    EXPECT_EQ(0, ticks);
}

// Writes down the delegate calls in order, so a test can compare the whole life of the application
// as one list.
struct RecordingDelegate : ApplicationDelegate
{
    std::vector<std::string> calls;
    // The answer given to the launch. False makes Run return 1 without activating.
    bool launches = true;
    std::vector<HostEvent> script; // posted one per activation turn

    bool DidFinishLaunching(const LaunchOptions&) override
    {
        calls.push_back("launch");
        return launches;
    }
    void DidBecomeActive() override { calls.push_back("active"); }
    void WillResignActive() override { calls.push_back("resign"); }
    void DidEnterBackground() override { calls.push_back("background"); }
    void WillEnterForeground() override { calls.push_back("foreground"); }
    void WillTerminate() override { calls.push_back("terminate"); }
    void DidReceiveMemoryWarning() override { calls.push_back("memory"); }
};

// The application and the main run loop are shared by the whole process, so they are reset on both
// sides of each test.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RunLoop::Main().Reset();
        Application::Shared().ResetForTests();
    }
    void TearDown() override
    {
        RunLoop::Main().Reset();
        Application::Shared().ResetForTests();
        // The observers capture locals of the test by reference, so none of them may remain once
        // the test has returned.
        NotificationCenter::Default().RemoveAllObservers();
    }
};

// Queues a full life of events before Run and checks that redundant ones are dropped and that
// missing steps between states are filled in.
TEST_F(ApplicationTest, HostEventsMoveTheDelegateThroughItsStatesAndTerminateEndsRun)
{
    RecordingDelegate delegate;
    std::vector<std::string> notifications;
    for (const char* name : {kAppDidBecomeActiveNotificationName, kAppWillResignActiveNotificationName,
                             kAppWillTerminateNotificationName})
        NotificationCenter::Default().AddObserver(
            name, &Application::Shared(), [&](const Notification& n) { notifications.push_back(n.name); });
    // Posted before Run: applied on the first turn, after the launch and the first activation.
    const HostEvent events[] = {kHostEventResignActive,    kHostEventResignActive,    kHostEventBecomeActive,
                                kHostEventEnterBackground, kHostEventEnterForeground, kHostEventBecomeActive,
                                kHostEventMemoryWarning,   kHostEventTerminate,       kHostEventBecomeActive};
    // The queue outlives this loop, and Run works through it in posting order.
    for (HostEvent event : events)
        PostHostEvent(event);

    EXPECT_EQ(0, Application::Shared().Run(delegate));
    // The second resign is dropped because the application is already inactive. Entering the
    // background from the active state first adds a resign. Nothing follows the terminate, so the
    // last queued activation has no effect.
    EXPECT_EQ((std::vector<std::string>{"launch", "active", "resign", "active", "resign", "background",
                                        "foreground", "active", "memory", "terminate"}),
              delegate.calls);
    EXPECT_EQ(kApplicationNotRunning, Application::Shared().GetState());
    // Three activations, two resigns and one terminate make 6. Background, foreground and memory
    // events are not observed here.
    EXPECT_EQ(6u, notifications.size());
    EXPECT_EQ("UIApplicationWillTerminateNotification", notifications.back());
}

// The run ends after the launch call; not even WillTerminate is called.
TEST_F(ApplicationTest, AFailedLaunchReturnsOneWithoutActivating)
{
    RecordingDelegate delegate;
    delegate.launches = false;
    EXPECT_EQ(1, Application::Shared().Run(delegate));
    EXPECT_EQ((std::vector<std::string>{"launch"}), delegate.calls);
}

TEST_F(ApplicationTest, HostExitUnderAHookStopsTheLoopWithTheStatusAndTellsObservers)
{
    // Static, so the lambdas below can use them without capturing. The exit observer is not
    // removed here, so its counter has to outlive the test.
    static int s_Status = -1;
    static int s_Observed = 0;
    // With a hook set, HostExit hands it the status and returns, so the test process survives.
    SetHostExitHook([](int status) { s_Status = status; });
    AddHostExitObserver(
        []
        {
            ++s_Observed;
            return true;
        });
    RecordingDelegate delegate;
    // The exit is requested from a timer because the loop must already be running for Run to end
    // with status 3.
    RunLoop::Main().AddTimer(0.0, false, kRunLoopDefaultMode, [] { HostExit(3); });
    EXPECT_EQ(3, Application::Shared().Run(delegate));
    // Taken out again so that the hook does not act in later tests.
    SetHostExitHook(nullptr);
    EXPECT_EQ(3, s_Status);
    EXPECT_EQ(1, s_Observed);
}

// An observer with a null sender hears every sender, while the others hear only their own.
// Removing an observer during delivery must not disturb the observers after it.
TEST(NotificationCenterTest, ObserversFilterBySenderAndMayRemoveThemselvesWhileDelivered)
{
    NotificationCenter center;
    int a = 0, b = 0, any = 0;
    int senderA = 0, senderB = 0;
    // Captured by reference, since the callback needs the id that AddObserver returns later.
    NotificationCenter::ObserverID self = 0;
    center.AddObserver("n", &senderA, [&](const Notification&) { ++a; });
    self = center.AddObserver("n", nullptr,
                              [&](const Notification&)
                              {
                                  ++any;
                                  center.RemoveObserver(self);
                              });
    center.AddObserver("n", &senderB,
                       [&](const Notification& n)
                       {
                           ++b;
                           EXPECT_EQ("x", n.userInfo.at("url"));
                       });
    Notification notification;
    notification.name = "n";
    notification.object = &senderB;
    notification.userInfo["url"] = "x";
    center.Post(notification);
    center.Post(notification);
    center.Post("n", &senderA);
    center.Post("other", &senderA);
    // The two posts from senderB reach b twice. The unfiltered observer hears the first and
    // removes itself, and the single "n" from senderA reaches a. The name "other" has no observer.
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_EQ(1, any);
}

// Goes through three states of one bundle: no Info.plist, a valid one and broken ones, all loaded
// into the same object.
TEST(BundleTest, InfoPlistValuesByTypeAndMissingOrBrokenFiles)
{
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    Bundle bundle;
    // A folder without an Info.plist still loads; the bundle just has no keys.
    EXPECT_TRUE(bundle.Load(folder));
    EXPECT_FALSE(bundle.HasKey("UIStatusBarHidden"));

    std::ofstream(folder + "/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</"
           "key><string>UIStatusBarStyleBlackOpaque</string>"
           "<key>Velto_LoadingActivityIndicatorStyle</key><integer>-1</integer><key>Count</key><integer>2</"
           "integer>"
           "</dict></plist>\n";
    std::string error;
    ASSERT_TRUE(bundle.Load(folder, &error)) << error;
    EXPECT_EQ(folder, bundle.GetPath());
    // The getters return optionals, so this passes only when the key is present and false. A
    // missing key would give no value.
    EXPECT_EQ(false, bundle.GetBool("UIStatusBarHidden"));
    EXPECT_EQ("UIStatusBarStyleBlackOpaque", bundle.GetString("UIStatusBarStyle"));
    EXPECT_EQ(-1, bundle.GetInteger("Velto_LoadingActivityIndicatorStyle"));
    EXPECT_EQ(2, bundle.GetInteger("Count"));
    // A boolean can be read as an integer, with false giving 0, but an integer is not turned into
    // a string.
    EXPECT_EQ(0, bundle.GetInteger("UIStatusBarHidden"));
    EXPECT_FALSE(bundle.GetString("Count").has_value());
    EXPECT_FALSE(bundle.GetBool("Missing").has_value());

    const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // A string holding a NUL byte makes the file unreadable as a whole.
    for (const std::string& broken :
         {std::string("not a property list"),
          std::string(kHeader) +
              "<dict><key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array>"
              "<string>a" +
              '\0' + "b</string></array></dict></array></dict></plist>"})
    {
        // The text is a std::string with its own length, so the stream writes the NUL byte and
        // what follows it instead of stopping there.
        std::ofstream(folder + "/Info.plist", std::ios::binary | std::ios::trunc) << broken;
        // Cleared so that the message checked below must come from this load.
        error.clear();
        EXPECT_FALSE(bundle.Load(folder, &error));
        EXPECT_NE(std::string::npos, error.find("Info.plist")) << error;
        // A failed load also discards the values of the earlier good one, so no stale key can be
        // read.
        EXPECT_FALSE(bundle.HasKey("UIStatusBarStyle"));
        EXPECT_TRUE(bundle.GetURLSchemes().empty());
    }
    RemoveTree(folder);
}

// Setting up the sandbox creates its folders and only then changes the current home.
TEST(SandboxTest, TheHomeGetsItsFourFoldersAndAFileInTheWayKeepsThePreviousSandbox)
{
    const std::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    std::string error;
    // The trailing slash is removed, so paths built from the home have no double slash.
    ASSERT_TRUE(SetupSandbox(folder + "/home/", &error)) << error;
    EXPECT_EQ(folder + "/home", GetSandboxHome());
    for (const std::string& part : {GetSandboxDocumentsFolder(), GetSandboxCachesFolder(),
                                    GetSandboxPreferencesFolder(), GetSandboxTemporaryFolder()})
        EXPECT_TRUE(IsFolder(part)) << part;
    EXPECT_EQ(folder + "/home/Library/Preferences", GetSandboxPreferencesFolder());

    // A regular file where the home should be cannot become a folder, so the set-up fails and
    // names it.
    std::ofstream(folder + "/blocked") << "file";
    EXPECT_FALSE(SetupSandbox(folder + "/blocked", &error));
    EXPECT_NE(std::string::npos, error.find("blocked")) << error;
    // The earlier home is still in force after the failure.
    EXPECT_EQ(folder + "/home", GetSandboxHome());
    RemoveTree(folder);
}

// The identifier becomes a folder name, so empty names, leading dots or dashes, double dots,
// slashes, spaces and non-ASCII bytes are refused. The game's own identifier maps to "Player", and
// other accepted identifiers are used unchanged.
TEST(SandboxTest, EachBundleIdentifierNamesASandboxOfItsOwnAndTheGameKeepsItsFolder)
{
    const std::string game = "com.velto.player";
    struct Case
    {
        const char* identifier;
        const char* name; // null: refused
    };
    const Case cases[] = {
        {"com.velto.player", "Player"},
        {"com.velto.examples.hello", "com.velto.examples.hello"},
        {"org.example.My-Game2", "org.example.My-Game2"},
        {"", nullptr},
        {"..", nullptr},
        {"com..velto", nullptr},
        {".hidden", nullptr},
        {"-option", nullptr},
        {"com.velto/../../etc", nullptr},
        {"com.velto.caf\xC3\xA9", nullptr},
        {"com.velto.\xF0\x9F\x91\x8D", nullptr},
        {"com velto", nullptr},
    };
    for (const Case& test : cases)
    {
        std::string name = "unchanged";
        std::string error;
        const bool named = GetSandboxNameForIdentifier(test.identifier, game, name, &error);
        EXPECT_EQ(test.name != nullptr, named) << test.identifier;
        if (test.name != nullptr)
            EXPECT_EQ(test.name, name) << test.identifier;
        else
            EXPECT_NE(std::string::npos, error.find("--home")) << error;
    }
    std::string name;
    // 256 characters is one more than the 255 bytes that common Linux file systems allow in a
    // name. The error pointer may be null.
    EXPECT_FALSE(GetSandboxNameForIdentifier(std::string(256, 'a'), game, name, nullptr));

    const char* const previous = getenv("XDG_DATA_HOME");
    // Copied before setenv, because the pointer from getenv may stop being valid when the variable
    // changes. Afterwards the old pointer is only compared with null.
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ("/data/velto/com.velto.examples.hello", GetDefaultSandboxHome("com.velto.examples.hello"));
    EXPECT_EQ("/data/velto/Player", GetDefaultSandboxHome());
    // A variable that was not set before is removed, not left as an empty string.
    if (previous != nullptr)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Values may follow as the next argument or after "=". Flags with a single dash belong to the
// engine and are passed over, at the start as well as at the end.
TEST(HostOptionsTest, OptionsAndDeviceSettingsAreReadBesideTheEngineFlags)
{
    ResetDeviceSettings();
    const char* argv[] = {"Player",
                          "-batchmode",
                          "--home",
                          "/tmp/h",
                          "--frames=10",
                          "--gles",
                          "2",
                          "--window",
                          "--screenshot",
                          "shot.png",
                          "--system-version",
                          "7.1",
                          "--device-model=iPad3,1",
                          "--device-id=abc",
                          "--screen",
                          "640x960@2",
                          "-automated"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(int(sizeof(argv) / sizeof(argv[0])), argv, options, error)) << error;
    EXPECT_EQ("/tmp/h", options.home);
    EXPECT_EQ(10, options.frames);
    EXPECT_EQ(2, options.glesLevel);
    EXPECT_TRUE(options.window);
    EXPECT_EQ("shot.png", options.screenshot);
    // These values go to the global device settings, not into the options object.
    const DeviceSettings& device = GetDeviceSettings();
    EXPECT_EQ("7.1", device.systemVersion);
    EXPECT_EQ("iPad3,1", device.model);
    EXPECT_EQ("abc", device.uniqueIdentifier);
    EXPECT_EQ(640, device.screenWidth);
    EXPECT_EQ(960, device.screenHeight);
    EXPECT_FLOAT_EQ(2.0f, device.screenScale);
    // The width in points is pixels divided by scale: 640 / 2 = 320.
    EXPECT_FLOAT_EQ(320.0f, device.ScreenWidthPoints());
    ResetDeviceSettings();
}

// The settings are reset once, before the loop, so the checks at the end show that none of the
// refused command lines altered them.
TEST(HostOptionsTest, BadValuesAreRefusedAndChangeNothing)
{
    ResetDeviceSettings();
    // Covers values out of range, text that is not a number, missing or empty values, incomplete
    // sizes, and pairs of options that exclude each other.
    const std::vector<std::vector<const char*>> cases = {
        {"Player", "--frames", "0"},
        {"Player", "--frames", "ten"},
        {"Player", "--frames"},
        {"Player", "--gles", "1"},
        {"Player", "--home="},
        {"Player", "--screen", "750x1334@9"},
        {"Player", "--screen", "0x10@1"},
        {"Player", "--screen", "750x"},
        {"Player", "--system-version", "beta"},
        // An undrawn screen cannot be shown, and a screenshot needs its run's last frame known.
        {"Player", "--no-screen-pixels", "--window"},
        {"Player", "--no-screen-pixels", "--screenshot", "shot.png"},
    };
    for (const std::vector<const char*>& args : cases)
    {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(int(args.size()), args.data(), options, error)) << args[1];
        EXPECT_FALSE(error.empty());
        // The options keep their defaults: 0 frames and GLES level 3.
        EXPECT_EQ(0, options.frames);
        EXPECT_EQ(3, options.glesLevel);
    }
    EXPECT_EQ(750, GetDeviceSettings().screenWidth);
    EXPECT_EQ("8.1", GetDeviceSettings().systemVersion);
}

// The device's language: a code of two or three letters, the first part kept lower case, region or
// script parts after "-" or "_"; anything else is refused and keeps English.
TEST(HostOptionsTest, LanguageTakesALanguageCodeAsTheDevicesFirstLanguage)
{
    // Only the first part is lowered, so "DE" becomes "de" while "pt-BR" keeps its capitals. A
    // part after a separator may not be empty, which rules out "fr-" and "fr--CA".
    const struct
    {
        const char* value;
        const char* language; // null: refused
    } cases[] = {{"fr", "fr"},     {"DE", "de"},        {"pt-BR", "pt-BR"}, {"zh_Hans", "zh_Hans"},
                 {"ast", "ast"},   {"", nullptr},       {"f", nullptr},     {"fren", nullptr},
                 {"fr-", nullptr}, {"fr--CA", nullptr}, {"1r", nullptr},    {"fr CA", nullptr},
                 {"en1", nullptr}, {"fr;rm", nullptr}};
    for (const auto& c : cases)
    {
        ResetDeviceSettings();
        // Joined with "=", so the empty value still reaches the parser as part of the argument.
        const std::string arg = std::string("--language=") + c.value;
        const char* argv[] = {"Player", arg.c_str()};
        HostOptions options;
        std::string error;
        EXPECT_EQ(c.language != nullptr, ParseHostOptions(2, argv, options, error)) << c.value;
        // The list holds exactly one language, and a refused value leaves "en" in it.
        EXPECT_EQ(std::vector<std::string>{c.language != nullptr ? c.language : "en"},
                  GetDeviceSettings().preferredLanguages)
            << c.value;
    }
    ResetDeviceSettings();
    const char* missing[] = {"Player", "--language"};
    HostOptions options;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(2, missing, options, error));
    EXPECT_NE(std::string::npos, error.find("--language")) << error;
}

// The largest density accepted is 10000. Trailing letters and "nan" are refused like zero and
// negative numbers.
TEST(HostOptionsTest, DpiTakesAPositiveNumberAndTheKeyboardFlagTurnsTheOnScreenKeyboardOff)
{
    struct Case
    {
        std::vector<const char*> args;
        float dpi; // -1: refused
    };
    const Case cases[] = {
        {{"--dpi", "200"}, 200.0f}, {{"--dpi=401.5"}, 401.5f},   {{"--dpi", "10000"}, 10000.0f},
        {{"--dpi", "0"}, -1.0f},    {{"--dpi", "-3"}, -1.0f},    {{"--dpi", "10001"}, -1.0f},
        {{"--dpi", "nan"}, -1.0f},  {{"--dpi", "96dpi"}, -1.0f}, {{"--dpi", ""}, -1.0f},
        {{"--dpi"}, -1.0f},
    };
    for (const Case& c : cases)
    {
        ResetDeviceSettings();
        std::vector<const char*> argv = {"Player"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        const bool parsed = ParseHostOptions(int(argv.size()), argv.data(), options, error);
        EXPECT_EQ(c.dpi > 0.0f, parsed) << c.args.back() << ": " << error;
        // After a refusal the setting stays at 0, its default.
        EXPECT_FLOAT_EQ(c.dpi > 0.0f ? c.dpi : 0.0f, GetDeviceSettings().dpi) << c.args.back();
    }
    ResetDeviceSettings();
    // The on-screen keyboard is on unless the flag turns it off.
    EXPECT_TRUE(GetDeviceSettings().onscreenKeyboard);
    const char* argv[] = {"Player", "--no-onscreen-keyboard"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(2, argv, options, error)) << error;
    EXPECT_FALSE(GetDeviceSettings().onscreenKeyboard);
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--dpi N"));
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--no-onscreen-keyboard"));
    ResetDeviceSettings();
}

// Names must match exactly: "--frame" is not taken as short for "--frames", nor "--help-me" as
// "--help". A bare "--" is unknown too.
TEST(HostOptionsTest, UnknownDoubleDashOptionsAreRefusedAndHelpIsNoted)
{
    for (const char* unknown : {"--frame", "--help-me", "--"})
    {
        const char* argv[] = {"Player", "-batchmode", unknown, "10"};
        HostOptions options;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(4, argv, options, error)) << unknown;
        // The message names the option itself, not the word that follows it.
        EXPECT_EQ(std::string("unknown option '") + unknown + "'", error);
    }
    const char* argv[] = {"Player", "--help", "-automated"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
    // Asking for help is a successful parse that only sets a flag; it does not hide the arguments
    // after it.
    EXPECT_TRUE(options.help);
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--screenshot FILE"));
}

// An option never takes the next option as its value, a word is only an engine flag's value, and the
// font root must be a folder.
TEST(HostOptionsTest, OptionsAsValuesBareWordsAndAMissingFontRootAreRefused)
{
    // Words may follow an engine flag, even two of them as in "3", "4". After a host option the
    // same kind of word is unknown, although an engine flag stood earlier. "/dev/null" exists but
    // is no folder, so it cannot be a font root.
    const struct
    {
        std::vector<const char*> args;
        const char* error; // null: accepted
    } cases[] = {
        {{"--home", "--frames", "5"}, "bad value for --home: '--frames'"},
        {{"--home=--frames"}, "bad value for --home=--frames: '--frames'"},
        {{"--screenshot", "--window"}, "bad value for --screenshot: '--window'"},
        {{"600"}, "unknown argument '600'"},
        {{"--frames", "5", "extra"}, "unknown argument 'extra'"},
        {{"-batchmode", "--window", "word"}, "unknown argument 'word'"},
        {{"--font-root", "/nonexistent-velto-fonts"},
         "bad value for --font-root: '/nonexistent-velto-fonts'"},
        {{"--font-root", "/dev/null"}, "bad value for --font-root: '/dev/null'"},
        {{"-fmoddebuglevel", "3", "4", "--frames", "5"}, nullptr},
        {{"--font-root", "/tmp", "-automated"}, nullptr},
    };
    for (const auto& c : cases)
    {
        std::vector<const char*> argv = {"Player"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        const bool parsed = ParseHostOptions(int(argv.size()), argv.data(), options, error);
        EXPECT_EQ(c.error == nullptr, parsed) << c.args[0] << " " << error;
        if (c.error != nullptr)
        {
            EXPECT_EQ(c.error, error);
            // A refusal undoes what was already read: in "--frames 5 extra" the 5 was valid, yet
            // frames is 0 again.
            EXPECT_TRUE(options.home.empty());
            EXPECT_EQ(0, options.frames);
        }
    }
    ResetDeviceSettings();
}

// Names are matched whole, so "shadow" is refused where "shadows" is known. An empty entry
// anywhere in the list refuses the entire option.
TEST(HostOptionsTest, TraceTakesACommaSeparatedListOfKnownTraces)
{
    struct Case
    {
        std::vector<const char*> args;
        std::vector<std::string> traces; // empty: refused
    };
    // Repeated options add to one list, and a name already in it is not added again: "cull"
    // followed by "lights,cull" gives cull, lights.
    const Case cases[] = {
        {{"--trace", "passes"}, {"passes"}},
        {{"--trace", "shadows"}, {"shadows"}},
        {{"--trace", "passes,lights"}, {"passes", "lights"}},
        {{"--trace=cameras,cull,passes"}, {"cameras", "cull", "passes"}},
        {{"--trace", "cull", "--trace", "lights,cull"}, {"cull", "lights"}},
        {{"--trace", "draws,cameras"}, {"draws", "cameras"}},
        {{"--trace", "finds"}, {"finds"}},
        {{"--trace", "shadow"}, {}},
        {{"--trace", "passes,"}, {}},
        {{"--trace", ",passes"}, {}},
        {{"--trace", "passes,,lights"}, {}},
        {{"--trace", ""}, {}},
        {{"--trace"}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"Player"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        HostOptions options;
        std::string error;
        const bool parsed = ParseHostOptions(int(argv.size()), argv.data(), options, error);
        const std::string joined = c.args.size() > 1 ? c.args[1] : c.args[0];
        // An empty expected list marks a refusal, after which no trace may be switched on.
        if (c.traces.empty())
        {
            EXPECT_FALSE(parsed) << joined;
            EXPECT_TRUE(options.traces.empty()) << joined;
            continue;
        }
        ASSERT_TRUE(parsed) << joined << ": " << error;
        EXPECT_EQ(c.traces, options.traces) << joined;
        for (const std::string& trace : c.traces)
            EXPECT_TRUE(options.IsTracing(trace.c_str())) << joined;
    }
    for (const char* line :
         {"--trace T[,T...]", "passes ", "lights ", "shadows ", "cameras ", "cull ", "draws "})
        EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), line)) << line;
}

// The step must be above 0 and at most 10. "1e999" overflows a double and is refused like "inf".
TEST(HostOptionsTest, FixedDtTakesAFiniteStepUpToTenSeconds)
{
    for (const char* step : {"0.03125", "1e-3", "10"})
    {
        const char* argv[] = {"Player", "--fixed-dt", step};
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
        // Compared exactly, so the option must give the same double as strtod for the same text.
        EXPECT_EQ(strtod(step, nullptr), options.fixedDt);
    }
    for (const char* bad : {"0", "-0.1", "10.5", "nan", "inf", "0.1s", "", "1e999"})
    {
        const char* argv[] = {"Player", "--fixed-dt", bad};
        HostOptions refused;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(3, argv, refused, error)) << bad;
        EXPECT_EQ(0.0, refused.fixedDt);
    }
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--fixed-dt SECONDS"));
}

// A dash can separate the two numbers or belong to an exponent, so the text cannot just be split
// at the first one. "1e-3-2e-1" reads 1e-3, the separator, then 2e-1.
TEST(HostOptionsTest, FixedDtTakesARangeForJitteredFrames)
{
    struct Case
    {
        const char* value;
        double low, high;
    };
    // In hex an "e" is a digit, not an exponent. So 0x1ep-8 is 30 / 256, and in "0x0.e-0x1" the
    // dash separates 14 / 16 = 0.875 from 1. A single value sets both ends of the range.
    for (const Case& c : {Case{"0.004-0.125", 0.004, 0.125}, Case{"1e-3-2e-1", 1e-3, 2e-1},
                          Case{"0.1-0.1", 0.1, 0.1}, Case{"0.05", 0.05, 0.05}, Case{"0x1p-3", 0.125, 0.125},
                          Case{"0x1p-8-0x1ep-8", 1 / 256.0, 30 / 256.0}, Case{"0x0.e-0x1", 0.875, 1.0},
                          Case{"1E-3-1E-1", 1e-3, 1e-1}})
    {
        const char* argv[] = {"Player", "--fixed-dt", c.value};
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
        EXPECT_EQ(c.low, options.fixedDt) << c.value;
        EXPECT_EQ(c.high, options.fixedDtMax) << c.value;
    }
    // Refused are reversed ranges, ends outside the limits, missing or extra parts, signs and
    // spaces. Equal ends, as in "0.1-0.1" above, are allowed.
    for (const char* bad : {"0.2-0.1", "0-0.1", "0.1-10.5", "0.1-", "-0.1", "0.1-0.2-0.3", "0.1--0.2",
                            "a-0.2", "0.1 -0.2", "0.1e-"})
    {
        const char* argv[] = {"Player", "--fixed-dt", bad};
        HostOptions refused;
        std::string error;
        EXPECT_FALSE(ParseHostOptions(3, argv, refused, error)) << bad;
        EXPECT_EQ(0.0, refused.fixedDt) << bad;
    }
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--fixed-dt SECONDS|MIN-MAX"));
}

// Whole numbers from 1 to 10000 are meant: a fraction or a unit such as "60ms" is refused, not cut
// short.
TEST(HostOptionsTest, FrameSleepTakesWholeMillisecondsWithinTenSeconds)
{
    const char* argv[] = {"Player", "--frame-sleep", "60"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
    EXPECT_EQ(60, options.frameSleepMs);
    for (const char* bad : {"0", "-5", "10001", "1.5", "", "60ms"})
    {
        const char* badArgv[] = {"Player", "--frame-sleep", bad};
        HostOptions refused;
        EXPECT_FALSE(ParseHostOptions(3, badArgv, refused, error)) << bad;
        EXPECT_EQ(0, refused.frameSleepMs);
    }
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--frame-sleep MS"));
}

// Both ends follow the limits of the single value, and the first may not exceed the second. "-5"
// is no range with an open start.
TEST(HostOptionsTest, FrameSleepTakesARangeForJitteredFrames)
{
    const char* argv[] = {"Player", "--frame-sleep", "5-60"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
    EXPECT_EQ(5, options.frameSleepMs);
    EXPECT_EQ(60, options.frameSleepMaxMs);
    for (const char* bad : {"60-5", "0-5", "5-10001", "5-", "-5", "5-6-7", "5--6", "a-6"})
    {
        const char* badArgv[] = {"Player", "--frame-sleep", bad};
        HostOptions refused;
        EXPECT_FALSE(ParseHostOptions(3, badArgv, refused, error)) << bad;
        EXPECT_EQ(0, refused.frameSleepMs) << bad;
    }
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--frame-sleep MS|MIN-MAX"));
}

// Lists from repeated options are merged, sorted and freed of duplicates: 300, 12, 300 and then 40
// become 12, 40, 300.
TEST(HostOptionsTest, CaptureFramesTakeAListOfFrameNumbersKeptSorted)
{
    const char* argv[] = {"Player", "--capture-frames", "300,12,300", "--capture-frames=40"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(4, argv, options, error)) << error;
    EXPECT_EQ(std::vector<int>({12, 40, 300}), options.captureFrames);
    EXPECT_TRUE(options.IsCaptureFrame(40));
    EXPECT_FALSE(options.IsCaptureFrame(41));
    // One bad entry refuses the whole list. "99999999999" does not fit a 32-bit int, so it must be
    // caught rather than wrapped to some other frame.
    for (const char* bad : {"", "0", "-3", "12,", ",12", "12,,13", "1.5", "7x", "99999999999"})
    {
        const char* badArgv[] = {"Player", "--capture-frames", bad};
        HostOptions refused;
        EXPECT_FALSE(ParseHostOptions(3, badArgv, refused, error)) << bad;
        EXPECT_TRUE(refused.captureFrames.empty()) << bad;
    }
}

// Each use of the option adds one camera, in command-line order. A side may be 1 to 4096 pixels,
// so "1x4096" passes and "4097x1" does not.
TEST(HostOptionsTest, FakeCameraTakesASizeAndRepeats)
{
    const char* argv[] = {"Player", "--fake-camera", "640x480", "--fake-camera=1x4096"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(4, argv, options, error)) << error;
    ASSERT_EQ(2u, options.fakeCameras.size());
    EXPECT_EQ(640, options.fakeCameras[0].width);
    EXPECT_EQ(480, options.fakeCameras[0].height);
    EXPECT_EQ(1, options.fakeCameras[1].width);
    EXPECT_EQ(4096, options.fakeCameras[1].height);
    for (const char* bad :
         {"640", "640x", "x480", "0x480", "640x0", "4097x1", "640x480x", "-640x480", "640 x480"})
    {
        const char* badArgv[] = {"Player", "--fake-camera", bad};
        HostOptions refused;
        EXPECT_FALSE(ParseHostOptions(3, badArgv, refused, error)) << bad;
    }
    EXPECT_NE(nullptr, strstr(GetHostOptionsUsage(), "--fake-camera WxH"));
}

// A writer killed before its rename leaves its temporary file; the next write of the file removes
// those of the same file only.
TEST(PngWriterTest, AWriteRemovesWhatKilledWritersOfTheSameFileLeft)
{
    test_support::TempName pattern("velto-png-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string shot = std::string(pattern) + "/shot.png";
    // The shape of a temporary name: the target's full name, ".atomic-", six characters and
    // ".tmp".
    const std::string deadTemporary = shot + ".atomic-Ab12Cd.tmp";
    // Two neighbours that must survive: the temporary of a different picture, and a file that
    // merely ends in ".tmp" without the ".atomic-" part.
    const std::string otherFile = std::string(pattern) + "/other.png.atomic-Ab12Cd.tmp";
    const std::string userFile = shot + ".tmp";
    for (const std::string& path : {deadTemporary, otherFile, userFile})
        std::ofstream(path) << "partial";

    const uint32_t pixels[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
    std::string error;
    ASSERT_TRUE(WritePngFile(shot, pixels, 2, 2, false, &error)) << error;
    struct stat info;
    EXPECT_EQ(0, stat(shot.c_str(), &info));
    // A nonzero result from stat means the leftover is gone.
    EXPECT_NE(0, stat(deadTemporary.c_str(), &info));
    EXPECT_EQ(0, stat(otherFile.c_str(), &info));
    EXPECT_EQ(0, stat(userFile.c_str(), &info));

    // A failed write names the file asked for, not its temporary.
    const std::string missing = std::string(pattern) + "/missing/shot.png";
    EXPECT_FALSE(WritePngFile(missing, pixels, 2, 2, false, &error));
    // The message starts with the requested path. The target's folder does not exist, so no file
    // could be created there.
    EXPECT_EQ(0u, error.find(missing + ": ")) << error;
    (void)system((std::string("rm -rf ") + pattern).c_str());
}

// Versions are compared part by part as numbers, with missing parts counting as 0. Plain text
// comparison would put "10.0" before "8.2" and "4.10" before "4.9".
TEST(DeviceTest, VersionStringsCompareNumerically)
{
    EXPECT_EQ(0, CompareVersionStrings("8.1", "8.1.0"));
    EXPECT_GT(CompareVersionStrings("8.1.2", "8.1"), 0);
    EXPECT_GT(CompareVersionStrings("10.0", "8.2"), 0);
    EXPECT_LT(CompareVersionStrings("7.1", "8.0"), 0);
    EXPECT_GT(CompareVersionStrings("4.10", "4.9"), 0);
}

// Without "@" the scale is 1. The whole text must match, so an empty scale, a scale of 0, a stray
// letter at the end or a side as large as 99999 is refused.
TEST(DeviceTest, ScreenSettings)
{
    int w = 0, h = 0;
    float s = 0.0f;
    EXPECT_TRUE(ParseScreenSetting("1024x768", w, h, s));
    EXPECT_EQ(1024, w);
    EXPECT_EQ(768, h);
    EXPECT_FLOAT_EQ(1.0f, s);
    EXPECT_TRUE(ParseScreenSetting("750x1334@2", w, h, s));
    EXPECT_FLOAT_EQ(2.0f, s);
    for (const char* bad :
         {"", "x", "750x1334@", "750x1334@0", "-1x5", "750*1334", "750x1334@2x", "99999x10"})
        EXPECT_FALSE(ParseScreenSetting(bad, w, h, s)) << bad;
}
} // namespace
