// The host's service stand-ins on their own: the Game Center emulation's state file (defaults,
// unreadable files, failing requests, reports written back atomically), the completions that wait
// for the main thread, the notification clock and the remote payload parser.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Host/services/GameCenterEmulation.h"
#include "Host/services/NotificationServices.h"
#include "tests/support/TempRoot.h"

namespace
{
class GameCenterEmulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::TempName pattern("velto-gc-host-XXXXXX");
        // mkdtemp replaces the X characters inside the buffer it is given, so the folder's name
        // can be read from the pattern only after this call.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        GameCenterEmulation::Shared().Reset();
        std::remove(Path().c_str());
        // rmdir removes only an empty folder, so the state file has to go first, and a test that
        // creates other files must delete them itself.
        rmdir(m_Folder.c_str());
    }
    std::string Path() const { return m_Folder + "/GameCenter.plist"; }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a following Load. Earlier contents are replaced, and NUL bytes inside the string are
    // written too.
    void Write(const std::string& text) { std::ofstream(Path()) << text; }
    std::string Read() const
    {
        std::ifstream in(Path());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Lists the names that do not start with a dot, which leaves out the folder's own "." and ".."
    // entries. The order is whatever readdir gives, so compare a longer list only after sorting
    // it.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        if (DIR* dir = opendir(m_Folder.c_str()))
        {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.')
                    names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    std::string m_Folder;
};

// The entries go in as they are, without escaping, which lets a test place a NUL byte inside a
// string value.
std::string Plist(const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
           "</dict></plist>\n";
}

TEST_F(GameCenterEmulationTest, StateFileDefaultsAndUnreadableFiles)
{
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    // No file: an available service with a default player, nothing loaded.
    EXPECT_TRUE(service.Load(Path()));
    EXPECT_TRUE(service.IsAvailable());
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_FALSE(service.LocalPlayer().playerID.empty());
    // A file that is not a property list (or is empty, or is a folder, or holds a NUL byte in a
    // string): said so, naming the file, moved aside, and the service starts from a fresh, available
    // state that it can save again.
    for (const std::string& damaged :
         {std::string("not a property list"), std::string(),
          std::string("<?xml version=\"1.0\"?><plist><array/></plist>"),
          Plist("<key>friends</key><array><string>G:" + std::string(1, '\0') + "1</string></array>"),
          Plist("<key>localPlayer</key><dict><key>playerID</key><string>G:1" + std::string(1, '\0') +
                "</string></dict>")})
    {
        SCOPED_TRACE(damaged);
        Write(damaged);
        std::string error;
        EXPECT_FALSE(service.Load(Path(), &error));
        EXPECT_EQ("The Game Center state file '" + Path() + "' is unreadable; it was moved to '" + Path() +
                      ".unreadable' and the service starts from a fresh state",
                  error);
        EXPECT_TRUE(service.IsAvailable());
        EXPECT_TRUE(service.IsLoaded());
        EXPECT_EQ(std::string::npos, service.LocalPlayer().playerID.find('\0'));
        std::ifstream aside(Path() + ".unreadable");
        // Both sides are strings with a length, so the comparison also covers bytes after an
        // embedded NUL: the moved file must equal the damaged one byte for byte.
        EXPECT_EQ(damaged,
                  std::string((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()));
        service.Authenticate([](bool) {});
        // The sign-in takes effect only when the completions run, so this must come before the
        // check and before the achievement is reported.
        service.RunCompletions();
        EXPECT_TRUE(service.IsAuthenticated());
        service.ReportAchievement("a", 50.0, [](bool) {});
        service.RunCompletions();
        EXPECT_NE(Read().find("<string>a</string>"), std::string::npos);
        // Loading the file just saved shows that the fresh state was written in a form the loader
        // accepts, in place of the damaged text.
        EXPECT_TRUE(service.Load(Path()));
        // Removed on each pass, so the next one cannot read this pass's copy, and the folder is
        // empty for TearDown.
        std::remove((Path() + ".unreadable").c_str());
    }
    Write(Plist("<key>available</key><false/>"));
    EXPECT_TRUE(service.Load(Path()));
    EXPECT_FALSE(service.IsAvailable());
}

TEST_F(GameCenterEmulationTest, CompletionsWaitForTheMainThreadPump)
{
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    Write(Plist("<key>signInSucceeds</key><false/>"));
    ASSERT_TRUE(service.Load(Path()));
    std::vector<std::string> answers;
    std::thread::id answeredOn;
    service.Authenticate(
        [&](bool authenticated)
        {
            answeredOn = std::this_thread::get_id();
            answers.push_back(authenticated ? "signed in" : "refused");
        });
    // Authenticate must not call back from inside the request. The answer, even a refusal, waits
    // until RunCompletions.
    EXPECT_TRUE(answers.empty());
    // A request finished elsewhere still completes only in the pump.
    std::thread other([&] { EXPECT_TRUE(service.HasPendingCompletions()); });
    other.join();
    service.RunCompletions();
    EXPECT_EQ(answers, (std::vector<std::string>{"refused"}));
    // The callback runs on the thread that calls RunCompletions, here the test's own.
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(service.IsAuthenticated());
}

TEST_F(GameCenterEmulationTest, FailingRequestsAndReportsWrittenBackInPlace)
{
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    // Only reportScore is listed as failing, so the other requests still succeed. The board holds
    // two scores of the same player, 10 and 30, to show that they are reduced to one row.
    Write(Plist(
        "<key>failing</key><array><string>reportScore</string></array>"
        "<key>leaderboards</key><array><dict><key>category</key><string>b</string><key>scores</key><array>"
        "<dict><key>playerID</key><string>G:9</string><key>value</key><integer>10</integer></dict>"
        "<dict><key>playerID</key><string>G:9</string><key>value</key><integer>30</integer></dict>"
        "</array></dict></array>"));
    ASSERT_TRUE(service.Load(Path()));
    service.Authenticate([](bool) {});
    service.RunCompletions();
    ASSERT_TRUE(service.IsAuthenticated());

    std::vector<bool> errors;
    // The callback's argument is true on failure. This request is refused, so the 20 never reaches
    // the board and the local player has no score below.
    service.ReportScore("b", 20, [&](bool error) { errors.push_back(error); });
    service.ReportAchievement("a", 150.0, [&](bool error) { errors.push_back(error); });
    GameCenterScoreQuery query;
    query.category = "b";
    GameCenterScoreResult loaded;
    service.LoadScores(query,
                       [&](GameCenterScoreResult result, bool error)
                       {
                           loaded = result;
                           errors.push_back(error);
                       });
    service.RunCompletions();
    // One call to RunCompletions answers all three requests in the order they were made: the score
    // fails, the achievement and the load succeed.
    EXPECT_EQ(errors, (std::vector<bool>{true, false, false}));
    // Each player's best, ranked; the local player has no score.
    ASSERT_EQ(loaded.scores.size(), 1u);
    EXPECT_EQ(loaded.scores[0].value, 30);
    EXPECT_EQ(loaded.scores[0].rank, 1);
    EXPECT_FALSE(loaded.hasLocalPlayerScore);
    // Progress is kept at most at 100, in the file, with no temporary left beside it.
    ASSERT_EQ(service.Achievements().size(), 1u);
    // The reported 150 is cut to 100.
    EXPECT_EQ(service.Achievements()[0].percentComplete, 100.0);
    EXPECT_NE(Read().find("<string>a</string>"), std::string::npos);
    EXPECT_EQ(Files(), (std::vector<std::string>{"GameCenter.plist"}));
}

TEST(NotificationHostTest, TheClockFiresDueNotificationsAndRepeatsThem)
{
    NotificationServices& services = NotificationServices::Shared();
    services.Reset();
    LocalNotificationData once;
    once.hasFireDate = true;
    once.fireDate = 100.0;
    LocalNotificationData hourly = once;
    hourly.repeatInterval = 32;
    LocalNotificationData later = once;
    later.fireDate = 1000.0;
    services.Schedule(once);
    services.Schedule(hourly);
    services.Schedule(later);
    EXPECT_EQ(services.FireDueLocalNotifications(99.0), 0);
    // A notification is due when the time reaches its fire date: nothing fires at 99, and both
    // dated 100 fire at 100.
    EXPECT_EQ(services.FireDueLocalNotifications(100.0), 2);
    EXPECT_EQ(services.ReceivedLocal().size(), 2u);
    ASSERT_EQ(services.Scheduled().size(), 2u);
    // The single one is gone after firing, while the repeating one stays at the front with its
    // date moved from 100 to 3700, which is 3600 later. The one dated 1000 is untouched.
    EXPECT_EQ(services.Scheduled()[0].fireDate, 3700.0);
    // Cancel takes a notification's data, not an index, and removes just the matching entry; the
    // repeating one stays until CancelAll.
    services.Cancel(later);
    EXPECT_EQ(services.Scheduled().size(), 1u);
    services.CancelAll();
    EXPECT_TRUE(services.Scheduled().empty());
    services.Reset();
}

TEST(NotificationHostTest, RegistrationClearsTheTokenAndTheErrorBeforeTheAnswer)
{
    NotificationServices& services = NotificationServices::Shared();
    services.Reset();
    // A token and an error are stored first, so the checks after registering show that the call
    // itself cleared them.
    services.StoreDeviceToken({1, 2, 3});
    services.StoreRegistrationError("refused");
    services.RegisterForRemoteNotificationTypes(7);
    EXPECT_FALSE(services.HasDeviceToken());
    EXPECT_EQ(services.RegistrationError(), "");
    EXPECT_EQ(services.GetEnabledRemoteNotificationTypes(), 7);
    services.StoreRegistrationError("");
    EXPECT_EQ(services.RegistrationError(), "unknown error");
    services.UnregisterForRemoteNotifications();
    EXPECT_EQ(services.RegistrationError(), "");
    // Unregistering drops the enabled types from 7 to 0 as well as the stored error.
    EXPECT_EQ(services.GetEnabledRemoteNotificationTypes(), 0);
    services.Reset();
}
} // namespace
