// Bodies of VeltoEngine.Application: quitting, levels, paths, platform and version, frame rate,
// language and reachability, the script log handler's forwarder and permission requests. Each
// converts its arguments, calls one engine operation and converts the result. A body raises
// before it creates anything with a destructor, or as its last statement.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Host/app/Bundle.h"
#include "Host/app/CrashReporter.h"
#include "Host/app/Sandbox.h"
#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/ScreenshotRequest.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/serialize/PreloadOperations.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/ReportedPlatform.h"

namespace
{
// This player's platform code; the web players are 3 and 5.
const int kPlatformIPhonePlayer = 8;
// What get_platform reports; tests set another code so the scripts' other-platform paths run.
std::atomic<int> s_ReportedPlatform{kPlatformIPhonePlayer};
const char* const kEngineVersion = "4.6.1f1";
// Fatal error, reported through the log (CommitSuicide 1).
const int kLogModeFatalError = 0x8011;
const int kLogModeLogEntry = 4;

// The folder, made with its parents when missing; empty when it cannot be.
std::string ExistingFolderOrEmpty(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    return CreateDirectoryRecursive(folder.c_str()) ? folder : std::string();
}

void Application_Quit()
{
    GetPlayerStartupServices().SetQuitRequested(true);
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

void Application_CancelQuit()
{
    GetPlayerStartupServices().SetQuitRequested(false);
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(false);
}

int Application_get_loadedLevel()
{
    return PlayerGetLoadedLevel();
}

MonoString* Application_get_loadedLevelName()
{
    return ScriptingStringNewFromEngineString(PlayerGetLoadedLevelName());
}

MonoObject* Application_LoadLevelAsync(MonoString* levelName, int index, MonoBoolean additive,
                                       MonoBoolean mustCompleteNextFrame)
{
    AsyncOperation* operation = nullptr;
    {
        const core::string name =
            levelName != nullptr ? ScriptingStringToEngineString(levelName) : core::string();
        core::string levelPath;
        core::string assetPath;
        int levelIndex = -1;
        if (!PlayerGetLevelFiles(name, index, levelPath, assetPath, levelIndex))
            return nullptr;
        operation =
            LoadLevelAsync(levelPath, assetPath, levelIndex, additive != 0 ? kLoadLevelAdditive : kLoadLevel,
                           mustCompleteNextFrame != 0);
    }
    return WrapOperation(GetCommonScriptingHandles().asyncOperation, operation);
}

MonoBoolean Application_get_isLoadingLevel()
{
    return PlayerIsLoadingLevel() ? 1 : 0;
}

int Application_get_levelCount()
{
    return PlayerGetLevelCount();
}

// Every level of this player is on the device.
float Application_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

float Application_GetStreamProgressForLevel(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < PlayerGetLevelCount() ? 1.0f : 0.0f;
}

int Application_get_streamedBytes()
{
    return 0;
}

MonoBoolean Application_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const core::string name = ScriptingStringToEngineString(levelName);
    const BuildSettings* settings = GetBuildSettingsOrNull();
    if (settings != nullptr && settings->FindLevelIndexByName(name) >= 0)
        return 1;
    return PlayerHasStreamedLevel(name) ? 1 : 0;
}

MonoBoolean Application_CanStreamedLevelBeLoaded(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < PlayerGetLevelCount() ? 1 : 0;
}

MonoBoolean Application_get_isPlaying()
{
    return IsApplicationPlaying() ? 1 : 0;
}

MonoBoolean Application_get_isEditor()
{
    return 0;
}

MonoBoolean Application_get_isWebPlayer()
{
    return kPlatformIPhonePlayer == 3 || kPlatformIPhonePlayer == 5 ? 1 : 0;
}

int Application_get_platform()
{
    return s_ReportedPlatform.load();
}

void Application_CaptureScreenshot(MonoString* fileName, int superSize)
{
    QueueScreenshot(ScriptingStringToStdString(fileName), superSize);
}

MonoBoolean Application_get_runInBackground()
{
    return PlayerGetRunInBackground() ? 1 : 0;
}

void Application_set_runInBackground(MonoBoolean value)
{
    PlayerSetRunInBackground(value != 0);
}

void Application_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = ScriptingObjectToObject(target))
        PlayerDontDestroyOnLoad(object);
}

MonoString* Application_get_dataPath()
{
    return ScriptingStringNewFromEngineString(JoinPath(Bundle::Main().GetPath().c_str(), "Data"));
}

MonoString* Application_get_streamingAssetsPath()
{
    const core::string data = JoinPath(Bundle::Main().GetPath().c_str(), "Data");
    return ScriptingStringNewFromEngineString(JoinPath(data, "Raw"));
}

MonoString* Application_get_persistentDataPath()
{
    return ScriptingStringNewFromStdString(ExistingFolderOrEmpty(GetSandboxDocumentsFolder()));
}

MonoString* Application_get_temporaryCachePath()
{
    return ScriptingStringNewFromStdString(ExistingFolderOrEmpty(GetSandboxCachesFolder()));
}

MonoString* Application_get_srcValue()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return ScriptingStringNewFromEngineString(settings != nullptr ? settings->GetSrcValue() : core::string());
}

MonoString* Application_get_absoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return ScriptingStringNewFromEngineString(settings != nullptr ? settings->GetAbsoluteURL()
                                                                  : core::string());
}

// No hosting page here: the call is only logged.
void Application_Internal_ExternalCall(MonoString* script)
{
    const std::string text = "External Call: " + ScriptingStringToStdString(script);
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLogEntry);
}

MonoString* Application_get_veltoVersion()
{
    return ScriptingStringNew(kEngineVersion);
}

int Application_GetBuildVeltoVersion()
{
    const BuildSettings* settings = GetBuildSettingsOrNull();
    return settings != nullptr ? int(settings->numericVersion) : 0;
}

int Application_GetNumericVeltoVersion(MonoString* version)
{
    const std::string text = ScriptingStringToStdString(version);
    return int(PackVersionString(text.c_str()));
}

MonoBoolean Application_get_webSecurityEnabled()
{
    return 0;
}

MonoString* Application_get_webSecurityHostUrl()
{
    return ScriptingStringNew("");
}

void Application_OpenURL(MonoString* url)
{
    const std::string text = ScriptingStringToStdString(url);
    GetPlayerStartupServices().OpenURL(text.c_str());
}

void Application_CommitSuicide(int mode)
{
    if (mode == 0)
    {
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        std::fflush(stdout);
        // At once and abnormally, without clean-up; the crash reporter records it.
        ReportFatalFaultAndEnd(SIGSEGV);
    }
    else if (mode == 1)
    {
        LogMessage("Intentionally caused fatal error", 0, "", __LINE__, kLogModeFatalError);
    }
    else if (mode == 2)
    {
        ReportFatalFaultAndAbort();
    }
}

int Application_get_targetFrameRate()
{
    return PlayerGetTargetFrameRate();
}

void Application_set_targetFrameRate(int rate)
{
    PlayerSetTargetFrameRate(rate);
}

int Application_get_systemLanguage()
{
    return GetPlayerStartupServices().GetSystemLanguage();
}

// The domain of the scripts that registered the handler.
std::atomic<MonoDomain*> s_LogCallbackDomain{nullptr};

// The engine's log to the script handler: Application.CallLogCallback(message, stack, type).
void ForwardLogToScripts(const char* message, const char* stackText, int logType)
{
    if (GetScriptingManagerIfExists() == nullptr)
        return;
    ScriptingMethod* method = GetCommonScriptingHandles().callLogCallback;
    if (method == nullptr)
        return;
    // A threaded handler runs on the thread that logged; an engine thread the runtime does not
    // know is attached to the scripts' domain for the call only.
    const bool attach = mono_domain_get() == nullptr;
    if (attach && ScriptingThreadAttach(s_LogCallbackDomain.load()) == 0)
        return;
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddString(message != nullptr ? message : "");
        invocation.arguments.AddString(stackText != nullptr ? stackText : "");
        invocation.arguments.AddInt(logType);
        invocation.Invoke();
    }
    if (attach)
        ScriptingThreadDetach();
}

void Application_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    s_LogCallbackDomain.store(mono_domain_get());
    SetManagedLogCallback(defined != 0 ? &ForwardLogToScripts : nullptr, threaded != 0);
}

int Application_get_backgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}

void Application_set_backgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetThreadPriority(priority);
}

int Application_get_internetReachability()
{
    return GetPlayerStartupServices().GetInternetReachability();
}

} // namespace

void SetReportedPlatform(int platform)
{
    s_ReportedPlatform.store(platform);
}

VELTO_DEFINE_ICALL_GROUP(Application)
