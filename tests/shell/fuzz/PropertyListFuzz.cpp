// Any bytes as each property list the host reads from outside: the preferences domain (read, every
// value taken, a change synced), the Game Center state (loaded, every request answered, a report
// saved) and the bundle's Info.plist (every key kind, the URL schemes, the string arrays). What the
// preferences store and the Game Center emulation write in place of the input must read back
// without a fault; anything else that does not hold aborts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Host/app/Bundle.h"
#include "Host/app/UserDefaults.h"
#include "Host/app/Views.h"
#include "Host/services/GameCenterEmulation.h"

namespace
{
std::string s_Folder;

std::string PreferencesPath()
{
    return s_Folder + "/prefs.plist";
}

std::string StatePath()
{
    return s_Folder + "/GameCenter.plist";
}

// Replaces the whole file. The unnamed stream closes at the end of the statement, so a reader
// called next sees all the bytes.
void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

// Does not return, so callers may use a value right after the check that would have failed, as
// ReadPreferences does with its optionals.
void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Works in two passes over one file: the first store takes the arbitrary bytes, adds a value and
// saves; a second store then has to load that result without an error. The inner block destroys
// the first store before the second opens the file.
void ReadPreferences()
{
    // Clears a leftover from an earlier input so that runs do not affect one another. The result
    // is ignored because the file is often absent.
    std::remove((PreferencesPath() + ".unreadable").c_str());
    {
        UserDefaults store(PreferencesPath());
        // An error is a legitimate answer to arbitrary bytes here, so it is taken and dropped. The
        // same call on the reread store must give an empty string.
        store.TakeLoadError();
        for (const std::string& key : store.DictionaryRepresentationKeys())
        {
            const std::optional<UserDefaultsValue> value = store.ValueForKey(key);
            // A key that is listed must also resolve. The number conversions below run on whatever
            // the value holds, and only have to return.
            if (!value)
                Fail("a listed preference has no value", key);
            (void)value->IntValue();
            (void)value->FloatValue();
        }
        // A known change gives the save something to write and the second store something to look
        // for, even if the input held no usable preferences.
        store.SetString("fuzz", "written");
        std::string error;
        if (!store.Synchronize(&error))
            Fail("the preferences could not be saved", error);
    }
    UserDefaults reread(PreferencesPath());
    const std::string error = reread.TakeLoadError();
    if (!error.empty())
        Fail("the saved preferences did not read back", error);
    const std::optional<UserDefaultsValue> written = reread.ValueForKey("fuzz");
    if (!written || written->text != "written")
        Fail("the saved preferences lost a value", "fuzz");
}

// The service is a shared object that outlives the run, so it is reset at both ends. Requests are
// made first and their callbacks run later from RunCompletions; authentication is completed before
// the other requests are made.
void ReadGameCenterState()
{
    std::remove((StatePath() + ".unreadable").c_str());
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    service.Reset();
    // The result is ignored: refusing the fuzz bytes is allowed, and the requests below must cope
    // with the state that is left either way.
    service.Load(StatePath());
    service.Authenticate([](bool) {});
    service.RunCompletions();
    service.LoadFriendIDs(
        [&service](std::vector<std::string> ids, bool)
        {
            service.LoadPlayers(ids, [](std::vector<GameCenterPlayer>, bool) {});
            for (const std::string& id : ids)
                service.LoadPhoto(id, [](int, bool) {});
        });
    service.LoadAchievements([](std::vector<GameCenterAchievement>, bool) {});
    service.LoadAchievementDescriptions(
        [&service](std::vector<GameCenterAchievementDescription> descriptions, bool)
        {
            for (const GameCenterAchievementDescription& description : descriptions)
                service.LoadAchievementImage(description.identifier, [](int, bool) {});
        });
    service.LoadLeaderboardTitles([](std::vector<std::pair<std::string, std::string>>, bool) {});
    GameCenterScoreQuery query;
    query.category = service.DefaultLeaderboard();
    service.LoadScores(query, [](GameCenterScoreResult, bool) {});
    query.playerScope = 1;
    service.LoadScores(query, [](GameCenterScoreResult, bool) {});
    service.ReportScore(query.category, 7, [](bool) {});
    service.ReportAchievement("fuzz", 50.0, [](bool) {});
    // Callbacks can make further requests, as the friend list does with players and photos, so one
    // round may leave new completions pending. Three rounds bound the work, and the loop ends
    // early once nothing is pending.
    for (int i = 0; i < 3 && service.HasPendingCompletions(); ++i)
        service.RunCompletions();
    std::string error;
    // Unlike the first load, this one has to succeed, since the file should now hold what the
    // service saved after the two reports.
    if (!service.Load(StatePath(), &error))
        Fail("the saved Game Center state did not read back", error);
    service.Reset();
}

void ReadInfoPlist()
{
    Bundle& bundle = Bundle::Main();
    bundle.Load(s_Folder);
    // Each key is read as a string, a bool and an integer whatever type the input gave it, so
    // mismatched types go through the conversions too. The results are dropped; only a crash would
    // show.
    for (const char* key :
         {"CFBundleIdentifier", "UIStatusBarStyle", "UIInterfaceOrientation", "UIStatusBarHidden"})
    {
        (void)bundle.GetString(key);
        (void)bundle.GetBool(key);
        (void)bundle.GetInteger(key);
        (void)bundle.HasKey(key);
    }
    (void)bundle.GetURLSchemes();
    (void)GetBundleStringArray("UISupportedInterfaceOrientations");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    struct stat info;
    std::string pattern = (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp");
    pattern += "/velto-plist-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        Fail("no folder for the fuzz files", pattern);
    // Set only after mkdtemp has succeeded, and before the exit handler that deletes the folder is
    // registered.
    s_Folder = pattern;
    std::atexit([] { std::system(("rm -rf '" + s_Folder + "'").c_str()); });
    return 0;
}

// The same bytes go to all three readers. Each file is written just before its reader runs,
// because the first two readers save over their own file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Write(PreferencesPath(), data, size);
    ReadPreferences();
    Write(StatePath(), data, size);
    ReadGameCenterState();
    Write(s_Folder + "/Info.plist", data, size);
    ReadInfoPlist();
    return 0;
}
