/*
 * Brings the process from entry to a running engine and takes it down again. ShellEarlyInit
 * installs the crash reporter, derives the version flags that other shell code reads, and decides
 * from the kind of standard output whether console text is copied to the system log.
 * ShellParseCommandLine then starts the engine through EngineStaticInitialize, whose one flag,
 * s_EngineStarted, pairs it with EngineStaticDestroy at exit. RegisterAotModules is a separate
 * step that resolves the table of script natives. An uncaught exception travels from OnTerminate
 * through UncaughtExceptionHandler to the log, then to the handler that was installed before, if
 * one was kept.
 */
#include "Classes/ShellStartup.h"

#include "Classes/PassTrace.h"
#include "Classes/Sensors.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/HostOptions.h"
#include "Host/app/Sandbox.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/registries/StartupCleanup.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/CommandLine.h"
#include "Runtime/text/OSFont.h"

// These start false, so code that reads one before SetSystemVersionFlags has run behaves as on a
// system older than 4.2.
bool ios42OrNewer = false;
bool ios43OrNewer = false;
bool ios50OrNewer = false;
bool ios60OrNewer = false;
bool ios70OrNewer = false;
bool ios80OrNewer = false;
bool ios81OrNewer = false;
bool ios82OrNewer = false;
bool gyroscopeEnabled = false;

namespace
{
// True from the middle of EngineStaticInitialize until the start of EngineStaticDestroy; both test
// it to ignore repeated calls.
bool s_EngineStarted = false;
// Null when the process had no handler beyond the runtime's own; OnTerminate then ends the process
// with its abort.
std::terminate_handler s_PreviousTerminateHandler = nullptr;
// The C++ runtime's own handler counts as none: it would only print the exception a second time.
const std::terminate_handler s_RuntimeTerminateHandler = std::get_terminate();

// The natives scripts reach by platform invoke; the table records which of them this build exports
// (the Game Center bridge's come from Classes/GameCenterBridge.cpp), so a missing body reads null.
PlatformInvokeNative s_PlatformInvokeNatives[kPlatformInvokeNativeCount] = {
    // Game Center bridge.
    {"_gameCenterAuthenticateLocalPlayer", nullptr},
    {"_gameCenterIsPlayerAuthenticated", nullptr},
    {"_gameCenterPlayerAlias", nullptr},
    {"_gameCenterPlayerIdentifier", nullptr},
    {"_gameCenterIsUnderage", nullptr},
    {"_gameCenterRetrieveFriends", nullptr},
    {"_gameCenterLoadPlayerData", nullptr},
    {"_gameCenterLoadProfilePhotoForLocalPlayer", nullptr},
    {"_gameCenterShowGameCenterViewController", nullptr},
    {"_gameCenterLoadLeaderboardLeaderboardTitles", nullptr},
    {"_gameCenterReportScore", nullptr},
    {"_gameCenterShowLeaderboardWithTimeScope", nullptr},
    {"_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId", nullptr},
    {"_gameCenterRetrieveScores", nullptr},
    {"_gameCenterRetrieveScoresForLeaderboard", nullptr},
    {"_gameCenterRetrieveScoresForPlayerId", nullptr},
    {"_gameCenterRetrieveScoresForPlayerIdAndLeaderboard", nullptr},
    {"_gameCenterRetrieveScoresForPlayerIds", nullptr},
    {"_gameCenterReportAchievement", nullptr},
    {"_gameCenterGetAchievements", nullptr},
    {"_gameCenterResetAchievements", nullptr},
    {"_gameCenterShowAchievements", nullptr},
    {"_gameCenterRetrieveAchievementMetadata", nullptr},
    {"_gameCenterShowCompletionBannerForAchievements", nullptr},
    {"_gameCenterConfigureChallengeBanners", nullptr},
    {"_gameCenterLoadReceivedChallenges", nullptr},
    {"_gameCenterIssueScoreChallenge", nullptr},
    {"_gameCenterSelectChallengeablePlayerIDsForAchievement", nullptr},
    {"_gameCenterIssueAchievementChallenge", nullptr},
    // Facebook bridge.
    {"_facebookInit", nullptr},
    {"_facebookGetAppLaunchUrl", nullptr},
    {"_facebookSetSessionLoginBehavior", nullptr},
    {"_facebookEnableFrictionlessRequests", nullptr},
    {"_facebookRenewCredentialsForAllFacebookAccounts", nullptr},
    {"_facebookIsLoggedIn", nullptr},
    {"_facebookGetFacebookAccessToken", nullptr},
    {"_facebookGetSessionPermissions", nullptr},
    {"_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions", nullptr},
    {"_facebookLoginWithRequestedPermissions", nullptr},
    {"_facebookReauthorizeWithReadPermissions", nullptr},
    {"_facebookReauthorizeWithPublishPermissions", nullptr},
    {"_facebookLogout", nullptr},
    {"_facebookShowDialog", nullptr},
    {"_facebookGraphRequest", nullptr},
    {"_facebookCanUserUseFacebookComposer", nullptr},
    {"_facebookShowFacebookComposer", nullptr},
    {"_facebookShowFacebookShareDialog", nullptr},
    {"_facebookSetAppVersion", nullptr},
    {"_facebookLogEvent", nullptr},
    {"_facebookLogEventWithParameters", nullptr},
    {"_facebookLogEventAndValueToSum", nullptr},
    {"_facebookLogEventAndValueToSumWithParameters", nullptr},
    // Share sheet.
    {"_sharingShareItems", nullptr},
    {"_sharingSetPopoverPosition", nullptr},
    // Twitter bridge.
    {"_twitterInit", nullptr},
    {"_twitterIsLoggedIn", nullptr},
    {"_twitterLoggedInUsername", nullptr},
    {"_twitterShowOauthLoginDialog", nullptr},
    {"_twitterLogout", nullptr},
    {"_twitterPostStatusUpdateWithImage", nullptr},
    {"_twitterPostStatusUpdateWithRawImage", nullptr},
    {"_twitterPerformRequest", nullptr},
    {"_twitterIsTweetSheetSupported", nullptr},
    {"_twitterCanUserTweet", nullptr},
    {"_twitterShowTweetComposer", nullptr},
    // iCloud bridge.
    {"_iCloudSynchronize", nullptr},
    {"_iCloudUbiquityIdentityToken", nullptr},
    {"_iCloudRemoveObjectForKey", nullptr},
    {"_iCloudHasKey", nullptr},
    {"_iCloudStringForKey", nullptr},
    {"_iCloudAllKeys", nullptr},
    {"_iCloudRemoveAll", nullptr},
    {"_iCloudSetString", nullptr},
    {"_iCloudDictionaryForKey", nullptr},
    {"_iCloudSetDictionary", nullptr},
    {"_iCloudDoubleForKey", nullptr},
    {"_iCloudSetDouble", nullptr},
    {"_iCloudIntForKey", nullptr},
    {"_iCloudSetInt", nullptr},
    {"_iCloudBoolForKey", nullptr},
    {"_iCloudSetBool", nullptr},
    {"_iCloudDocumentStoreAvailable", nullptr},
    {"_iCloudDocumentsDirectory", nullptr},
    {"_iCloudIsFileInCloud", nullptr},
    {"_iCloudIsFileDownloaded", nullptr},
    {"_iCloudAddFile", nullptr},
    {"_iCloudEvictFile", nullptr},
    // The shell's small natives.
    {"VeltoNSObject_RetainObject", nullptr},
    {"VeltoNSObject_ReleaseObject", nullptr},
    {"VeltoNSError_Code", nullptr},
    {"VeltoNSError_Description", nullptr},
    {"VeltoNSError_Reason", nullptr},
    {"VeltoNSNotification_Name", nullptr},
};

void OnTerminate()
{
    // current_exception is null when terminate was called with no exception in flight, for example
    // by destroying a joinable std::thread; the report then carries the name "unknown".
    UncaughtExceptionHandler(std::current_exception());
    // The previous handler normally ends the process; a terminate handler must not return.
    abort();
}

// Standard output and standard error are the same file (one terminal, one pipe): the system log
// would then repeat every console line in the same place.
bool StandardOutputIsStandardError()
{
    struct stat output, error;
    // Device and inode together identify a file, so both streams sent into one pipe compare equal
    // although their descriptors differ. If either fstat fails, as on a closed descriptor, the
    // answer is false.
    return fstat(fileno(stdout), &output) == 0 && fstat(fileno(stderr), &error) == 0 &&
           output.st_dev == error.st_dev && output.st_ino == error.st_ino;
}

// Turns the ABI's mangled type name into source form, for example "St13runtime_error" into
// "std::runtime_error". When demangling fails the mangled name is returned, so the report still
// identifies the type.
std::string DemangledName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released here after being copied
    // into the string; free accepts the null of a failed call.
    free(name);
    return result;
}
} // namespace

void SetSystemVersionFlags(const std::string& systemVersion)
{
    struct Flag
    {
        bool* flag;
        const char* threshold;
    };
    // Each flag means "this version or later", so they switch on cumulatively: "8.1.3" sets the
    // ones up to 8.1 and leaves 8.2 false. The comparison has to be numeric, since as plain text
    // "10.0" would sort before "4.2". False is written too, so a second call with a lower version
    // clears flags.
    const Flag flags[] = {{&ios42OrNewer, "4.2"}, {&ios43OrNewer, "4.3"}, {&ios50OrNewer, "5.0"},
                          {&ios60OrNewer, "6.0"}, {&ios70OrNewer, "7.0"}, {&ios80OrNewer, "8.0"},
                          {&ios81OrNewer, "8.1"}, {&ios82OrNewer, "8.2"}};
    for (const Flag& entry : flags)
        *entry.flag = CompareVersionStrings(systemVersion, entry.threshold) >= 0;
}

void ShellEarlyInit()
{
    LoadGameControllerSupport();
    InstallUncaughtExceptionHandler();
    SetSystemVersionFlags(GetDeviceSettings().systemVersion);
    SetOSVersionFlags(OSVersionFlagsForVersion(GetDeviceSettings().systemVersion.c_str()));
    // The system fonts live under the bundle unless the host names another root.
    const std::string& fontRoot = GetHostOptions().fontRoot;
    // Both c_str pointers last at least until the end of this statement, so they are valid for the
    // duration of the call.
    SetSystemFontRoot(fontRoot.empty() ? Bundle::Main().GetPath().c_str() : fontRoot.c_str());

    // A pipe or a launch without a terminal cannot tell its position: the console then goes to the
    // system log as well, unless that is where standard output goes already.
    fputc('\n', stdout);
    fflush(stdout);
    // ftell fails with -1 on a stream that cannot seek. With output piped to one program and
    // errors going to a file, the hook is installed; with both on the same terminal it is not,
    // because each line would show twice.
    if (ftell(stdout) < 0 && !StandardOutputIsStandardError())
        SetConsolePrintCallback(&ShellSystemLogPrinter);
    // Keeps a second call from adding the listener again; if AddLogListener returns false, the
    // next call tries once more.
    static bool levelMarkerAdded = false;
    if (!levelMarkerAdded)
        levelMarkerAdded = AddLogListener(&ShellLogLevelMarker);

    const std::string documents = GetSandboxHome() + "/Documents";
    setenv("XDG_CONFIG_HOME", documents.c_str(), 1);
    InstallPassTraceFromHostOptions();
}

int ShellParseCommandLine(int argc, const char* const* argv)
{
    // Comes first so that the main thread, its allocators and the start-up callbacks are in place
    // before the arguments are processed. It returns at once if the engine is already running.
    EngineStaticInitialize();
    SetupCommandLine(argc, argv);
    return 1;
}

void EngineStaticInitialize()
{
    if (s_EngineStarted)
        return;
    RecordMainThreadID();
    // Set before the callbacks run, so a callback that calls back into this function returns
    // instead of starting everything twice.
    s_EngineStarted = true;
    GetMemoryManager().ThreadInitialize(0);
    RunStartupCallbacks();
    atexit(&EngineStaticDestroy);
}

void EngineStaticDestroy()
{
    // The atexit registration may fire after an explicit call has already done the work; the
    // cleared flag turns that later run into a no-op.
    if (!s_EngineStarted)
        return;
    s_EngineStarted = false;
    // The callbacks go first, while the memory manager is still in working order. Its maintenance
    // pass follows, and the thread's own clean-up is last because nothing after it here needs the
    // allocators.
    RunCleanupCallbacks();
    ClearBaseFolder();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}

bool IsEngineStaticInitialized()
{
    return s_EngineStarted;
}

void RegisterAotModules()
{
    gyroscopeEnabled = false;
    // The runtime finds platform-invoke natives among the executable's exported symbols; the table
    // records which of them this build has.
    for (PlatformInvokeNative& native : s_PlatformInvokeNatives)
        native.function = dlsym(RTLD_DEFAULT, native.name);
}

// The array has kPlatformInvokeNativeCount entries and no terminating one, so callers must loop by
// that count. Its storage is static and the pointer stays valid, but until RegisterAotModules has
// run each function reads null.
const PlatformInvokeNative* GetPlatformInvokeNatives()
{
    return s_PlatformInvokeNatives;
}

void ShellSystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}

// vfprintf uses up args, so a caller that formats the same arguments again needs its own va_copy
// made beforehand.
int ShellSystemLogPrinter(int, const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    fflush(stderr);
    return 1;
}

void ShellLogLevelMarker(int logType, const char*, va_list)
{
    // Indexed by log type, so the order must follow the log type values. Type 2 prints
    // "[warning]"; type 3 has a null entry and prints nothing. The range test has to stand before
    // the lookup in the condition below.
    static const char* const kMarks[] = {"[error]", "[assert]", "[warning]", nullptr, "[exception]"};
    if (logType < 0 || logType > kLogTypeException || kMarks[logType] == nullptr)
        return;
    // What the script side wrote to standard output goes first, so the mark sits next to its entry.
    fflush(stdout);
    fprintf(stderr, "%s\n", kMarks[logType]);
    fflush(stderr);
}

void InstallUncaughtExceptionHandler()
{
    std::terminate_handler previous = std::set_terminate(&OnTerminate);
    // On a repeated install the previous handler is OnTerminate itself. Storing it would make
    // UncaughtExceptionHandler call back into OnTerminate without end, so the handler kept from
    // the first install is left alone.
    if (previous != &OnTerminate)
        s_PreviousTerminateHandler = previous != s_RuntimeTerminateHandler ? previous : nullptr;
}

void UncaughtExceptionHandler(std::exception_ptr exception)
{
    std::string name = "unknown";
    std::string reason;
    if (exception)
    {
        try
        {
            // An exception_ptr gives no direct access to its object, so it is thrown again and
            // sorted by the catch clauses.
            std::rethrow_exception(exception);
        }
        catch (const std::exception& caught)
        {
            // typeid on a reference to a polymorphic class gives the dynamic type, so a
            // std::runtime_error is reported under its own name and not as std::exception.
            name = DemangledName(typeid(caught));
            reason = caught.what();
        }
        catch (...)
        {
            // Reached by types outside std::exception: after "throw 42" the name is "int" and the
            // reason stays empty.
            const std::type_info* type = abi::__cxa_current_exception_type();
            if (type != nullptr)
                name = DemangledName(*type);
        }
    }
    // Deeper stacks are cut to the innermost 64 frames.
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    std::string stack;
    // backtrace_symbols returns null when it cannot allocate; the log line is then written without
    // a stack.
    for (int i = 0; symbols != nullptr && i < count; ++i)
    {
        stack += symbols[i];
        stack += '\n';
    }
    // The array and its strings are one malloc block, so a single free releases them and the
    // strings must not be freed one by one.
    free(symbols);
    ShellSystemLog("Uncaught exception: %s: %s\n%s", name.c_str(), reason.c_str(), stack.c_str());

    if (s_PreviousTerminateHandler != nullptr)
        s_PreviousTerminateHandler();
}

void ForceCrash()
{
    // abort bypasses both the terminate handler and the atexit list, so neither
    // UncaughtExceptionHandler nor EngineStaticDestroy runs.
    abort();
}
