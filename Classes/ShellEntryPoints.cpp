#include "Classes/ShellEntryPoints.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Classes/ActivityIndicator.h"
#include "Classes/DeviceIdentification.h"
#include "Classes/DeviceServices.h"
#include "Classes/DisplayBindingServices.h"
#include "Classes/ScreenBindingServices.h"
#include "Classes/DisplayManager.h"
#include "Classes/Keyboard.h"
#include "Classes/PassTrace.h"
#include "Classes/ScreenManager.h"
#include "Classes/Sensors.h"
#include "Classes/TouchInput.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Host/app/Application.h"
#include "Host/app/CrashReporter.h"
#include "Host/app/HostOptions.h"
#include "Runtime/core/files/ApplicationFolders.h"
#include "Host/gl/FrameWatch.h"
#include "Host/gl/GLESContext.h"
#include "Host/input/HostInput.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/camera/LODGroupManager.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/input/PlatformInput.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/FramebufferGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/gfx/gles/GraphicsCapsGLES.h"
#include "Runtime/gfx/gles/RenderSurfaceGLES.h"
#include "Runtime/meshes/renderers/Renderer.h"
#include "Runtime/IMGUI/GUIBuiltins.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/ObjectAwakeQueue.h"
#include "Runtime/platform/NativeEvents.h"
#include "Runtime/player/EngineStartup.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerPrefs.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/PlayerStartupServices.h"
#include "Runtime/player/PlayerState.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/PreloadManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/text/Font.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/TempBufferPool.h"
#include "Runtime/textures/Texture.h"
#include "Classes/HardwareSurvey.h"
#include "Host/app/HostOptions.h"
#include "Classes/Screenshot.h"
#include "bindings/RandomBindings.h"
#include "Classes/ShellStartup.h"
#include "Classes/UrlOpener.h"
#include "Classes/WWWConnection.h"
#if VELTO_HAVE_SCRIPTING_RUNTIME
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingCompileList.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/ScriptingWarmUp.h"
#endif

namespace
{
int s_FramesRun = 0;

// The class libraries of the installed runtime (mono/4.5/mscorlib.dll below it) and its
// configuration; the game's own modules load from Data/Managed.
const char kRuntimeLibraryFolder[] = "/usr/lib";
const char kRuntimeConfigFolder[] = "/etc";

void FailStartup(const char* message)
{
    ConsolePrintf("   %s\n", message);
    // Ended at once: a start that failed (short of memory, most often) may have left a thread that
    // never ends (the script warm-up waiting in the allocator), and the engine's clean-up would wait
    // for it or need the memory that was missing. Nothing was saved yet; the system takes the rest.
    fflush(nullptr);
    _exit(1);
}

#if VELTO_HAVE_SCRIPTING_RUNTIME
// Code the JIT made (for the crash reporter's signal handler: the runtime's own look-up, which its
// handlers use too).
bool IsScriptCodeAddress(void* address)
{
    MonoDomain* domain = mono_domain_get();
    return domain != nullptr && mono_jit_info_table_find(domain, address) != nullptr;
}

// A full collection through the managed GC.Collect(): the runtime's own collect entry expects the
// caller in the runtime's managed-code state, which the invoke sets up.
void CollectScriptingGarbage()
{
    if (!IsScriptingRuntimeInitialized())
        return;
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    MonoMethod* collect = gc != nullptr ? mono_class_get_method_from_name(gc, "Collect", 0) : nullptr;
    if (collect == nullptr)
    {
        VELTO_LOG_ERROR(
            "System.GC.Collect was not found; the script garbage stays until the next collection");
        return;
    }
    MonoException* exception = nullptr;
    InvokeStaticRuntimeMethod(collect, nullptr, &exception);
}
#endif

// An additive level's lightmaps go after the scene's: every lightmapped renderer of the level moves
// its index past the scene's count, a terrain script hears the count, and the scene keeps its mode.
// A scene without lightmap settings takes the level's as its own (true: keep them).
bool MergeAdditiveLightmaps(LightmapSettings& loaded, const ObjectAwakeQueue& objects)
{
    LightmapSettings* current = GetLightmapSettings();
    if (current == nullptr)
    {
        SetGameManagerByIndex(kLightmapSettingsSlot, &loaded);
        return true;
    }
    if (current == &loaded || loaded.GetLightmaps().empty())
        return false;

    auto modeName = [](int mode)
    { return mode >= 0 && mode < kLightmapsModeCount ? kLightmapsModeNames[mode] : "Unknown"; };
    if (loaded.GetLightmapsMode() != current->GetLightmapsMode())
    {
        const char* currentName = modeName(current->GetLightmapsMode());
        const std::string message = FormatString(
            "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. "
            "Will use: %s.",
            currentName, modeName(loaded.GetLightmapsMode()), currentName);
        LogMessage(message.c_str(), 0, "", __LINE__, 2, loaded.GetInstanceID());
    }

    const int offset = int(current->GetLightmaps().size());
    for (int bucket = 0; bucket < ObjectAwakeQueue::kBucketCount; ++bucket)
    {
        for (const ObjectAwakeQueue::Record& record : objects.GetBucket(bucket))
        {
            Object* object = Object::IDToPointer(record.instanceID);
            if (object == nullptr)
                continue;
            if (Object::IsDerivedFromClassID(record.classID, kClassIDRenderer))
            {
                Renderer& renderer = *static_cast<Renderer*>(object);
                if (renderer.IsLightmapped())
                    renderer.SetLightmapIndex(renderer.GetLightmapIndex() + offset);
            }
            else if (Object::IsDerivedFromClassID(record.classID, kClassIDMonoBehaviour))
            {
                MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
                const MonoScript* script = behaviour.GetScript();
                if (script == nullptr || std::strcmp(script->GetName(), "Terrain") != 0)
                    continue;
                MessageData data = MessageData::FromInt(offset);
                DispatchMessageToComponent(&behaviour, kShiftLightmapIndex, data);
            }
        }
    }
    current->AppendLightmaps(loaded.GetLightmaps().data(), int(loaded.GetLightmaps().size()));
    return false;
}

// The player's start-up services as the shell provides them.
class ShellPlayerStartupServices : public IPlayerStartupServices
{
public:
    // The device is made by ShellInitGraphics before the engine's graphics half.
    bool InitializeGfxDevice() override { return GfxDeviceExists(); }
    void ResetTouches() override { ::ResetTouches(); }
    void HideKeyboardIfShown() override { ::HideKeyboardIfShown(); }
    void CreateEngineServices() override
    {
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
    }
    void DestroyEngineServices() override
    {
        WaitForScreenshotWriter();
        ReleaseScreenManager();
    }
    // The Player's clean-up ends its process (or, in a test, its engine): the GL work still queued
    // is never waited for.
    bool FinishRenderingAtCleanup() override { return false; }
    void GetScreenSize(int& width, int& height) override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        width = screen != nullptr ? screen->GetWidth() : 0;
        height = screen != nullptr ? screen->GetHeight() : 0;
    }
    bool ApplyRequestedResolution() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr && screen->ApplyRequestedResolution();
    }
    // The shader runtime's defaults and the error shader from the built-in resources; a rebuilt
    // graphics context parses every shader again.
    void InitializeGraphicsServices() override
    {
        InitializeShaderRuntime();
        if (Shader::GetErrorShader() == nullptr)
            ConsolePrintf("WARNING: the error shader could not be loaded from the built-in resources\n");
        SetGfxResourceReloader(kReloadShaders, &Shader::ReloadAllShaders);
    }
    void SetMouseOnScreen(bool onScreen) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetMouseOnScreen(onScreen);
    }
    void SetCursorLockAllowed(bool allowed) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetCursorLockAllowed(allowed);
    }
    void SetShowCursor(bool show) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetShowCursor(show);
    }
    void SetLockCursor(bool lock) override
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetLockCursor(lock);
    }
    void OnTargetFrameRateChanged(int rate) override { ShellNotifyFramerateChange(rate); }
    void StartHardwareSurvey() override
    {
        if (!GetHostOptions().surveyUrl.empty())
            GetHardwareSurveySettings().endpoint = GetHostOptions().surveyUrl;
        SendHardwareSurveyOnce(m_SurveyRequest);
    }
    void ReleaseHardwareSurvey() override { ReleaseHardwareSurveyRequest(m_SurveyRequest); }
    int GetSystemLanguage() override { return ::GetSystemLanguage(); }
    int GetInternetReachability() override { return ::GetInternetReachability(); }
    void OpenURL(const char* url) override { GetShellUrlOpener().Open(url != nullptr ? url : ""); }
    // The built-in "Arial.ttf" as the immediate-mode GUI's font.
    void SetDefaultGUIFont() override { SetDefaultFont(nullptr); }
    // The GUI's cached text meshes.
    void FlushTextMeshes() override { FlushTextMeshCache(); }
    // The pool's free temporaries; those in use stay with their users.
    void ReleaseUnusedRenderTextures() override { ReleaseUnusedTempBuffers(); }
    // The loaded level's particles and renderers are brought up to date before its first frame.
    void UpdateRenderersAfterLoad() override
    {
        IFrameRendering& rendering = GetFrameRendering();
        rendering.ParticleSystemUpdateAll();
        rendering.LegacyParticlesUpdateAll();
        rendering.ParticleSystemEndUpdateAll();
        Renderer::UpdateQueuedRenderers();
    }
    // At shut-down, after the objects went: the default materials are made again by the next start.
    void ReleaseMaterialState() override { ForgetDefaultMaterials(); }
    bool MergeLightmapSettings(Object& loadedSettings, const ObjectAwakeQueue& loadedObjects) override
    {
        LightmapSettings* loaded = DynamicObjectCast<LightmapSettings>(&loadedSettings);
        return loaded != nullptr && MergeAdditiveLightmaps(*loaded, loadedObjects);
    }
    void CollectScriptGarbage() override
    {
#if VELTO_HAVE_SCRIPTING_RUNTIME
        CollectScriptingGarbage();
#endif
    }
    // The quit path only, before the engine is destroyed.
    void RunPendingScriptFinalizers() override
    {
#if VELTO_HAVE_SCRIPTING_RUNTIME
        RunPendingFinalizersBeforeQuit();
#endif
    }
    // Only the quit path gets here, and the process ends right after it.
    void ShutdownScriptingRuntime() override
    {
#if VELTO_HAVE_SCRIPTING_RUNTIME
        CleanupScriptingRuntimeAtProcessExit();
#endif
    }

private:
    WWW* m_SurveyRequest = nullptr;
};

ShellPlayerStartupServices s_StartupServices;

// The quality levels into the texture system, the level-of-detail manager and the screen.
class ShellQualitySettingsServices : public IQualitySettingsServices
{
public:
    void SetAnisotropicFiltering(int mode) override { Texture::SetAnisotropicFiltering(mode); }
    void SetMasterTextureLimit(int limit, bool reload) override
    {
        Texture::SetMasterTextureLimit(limit, reload);
    }
    void SetLODBias(float bias) override
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->SetLODBias(bias);
    }
    void SetMaximumLODLevel(int level) override
    {
        if (LODGroupManager* manager = GetLODGroupManager())
            manager->SetMaximumLODLevel(level);
    }
    // The pending request where there is one, else the screen's current state.
    void RequestCurrentResolution() override
    {
        ScreenManager* screen = GetScreenManagerPtr();
        if (screen == nullptr)
            return;
        const int width = screen->requestedWidth != -1 ? screen->requestedWidth : screen->GetWidth();
        const int height = screen->requestedHeight != -1 ? screen->requestedHeight : screen->GetHeight();
        const bool fullscreen =
            screen->requestedFullscreen != -1 ? screen->requestedFullscreen == 1 : screen->IsFullscreen();
        const int rate = screen->requestedRefreshRate != -1 ? screen->requestedRefreshRate
                                                            : screen->GetCurrentResolution().refreshRate;
        screen->RequestResolution(width, height, fullscreen, rate);
    }
};

ShellQualitySettingsServices s_QualitySettingsServices;

// The character a key types: a one-character name types itself, a letter in upper case with shift.
uint16_t CharacterOfKey(const std::string& name, bool shift)
{
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
    {
        const char c = name[0];
        return uint16_t(shift && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    if (name == "space")
        return ' ';
    if (name == "return" || name == "enter")
        return '\r';
    if (name == "tab")
        return '\t';
    if (name == "backspace")
        return '\b';
    return 0;
}

// The host's keys by name into the input manager's key state; a key going down is also a GUI key
// event and its character goes into the frame's input string and into the on-screen keyboard when
// one is taking input, so every text entry sees what is typed. Shift and control held at the time
// are its modifiers. A key whose character comes separately as text types nothing itself.
void OnHostKey(const std::string& name, bool down, bool typesText)
{
    InputManager* input = GetInputManagerPtr();
    const int code = KeyCodeFromName(name.c_str());
    if (input == nullptr || code == 0)
        return;
    input->SetKeyState(code, down ? 1 : 0);
    if (!down)
        return;
    InputEvent event;
    event.type = kInputEventKeyDown;
    event.keyCode = uint16_t(code);
    const bool shift =
        input->GetKey(KeyCodeFromName("left shift")) || input->GetKey(KeyCodeFromName("right shift"));
    const bool control =
        input->GetKey(KeyCodeFromName("left ctrl")) || input->GetKey(KeyCodeFromName("right ctrl"));
    const uint16_t typed = typesText ? CharacterOfKey(name, shift) : 0;
    // The GUI event's backspace is its key code alone.
    event.character = typed == '\b' ? 0 : typed;
    event.modifiers = (shift ? 1 : 0) | (control ? 2 : 0);
    GetInputEventQueue().Push(event);
    if (typed == 0 || control)
        return;
    const char text[2] = {char(typed == '\r' ? '\n' : typed), 0};
    input->AppendInputString(text);
    KeyboardBackendTypeCharacter(text[0]);
}

// Typed text takes the path of a typed key's character: the frame's input string, the on-screen
// keyboard when one is taking input, and a GUI key event without a key code per UTF-16 unit.
void OnHostText(const std::string& utf8)
{
    InputManager* input = GetInputManagerPtr();
    std::vector<uint16_t> units;
    if (input == nullptr || !HostInput::TextUnits(utf8, units))
        return;
    input->AppendInputString(utf8.c_str());
    KeyboardBackendTypeText(utf8);
    for (uint16_t unit : units)
    {
        InputEvent event;
        event.type = kInputEventKeyDown;
        event.keyCode = 0;
        event.character = unit;
        event.modifiers = 0;
        GetInputEventQueue().Push(event);
    }
}

// The graphics device's view of the main display: its context, size and framebuffer, and the
// present that goes through the application delegate.
class ShellDisplayShell : public GfxDisplayShell
{
public:
    bool GetMainDisplay(GfxMainDisplayInfo& info) override { return GetMainDisplayInfo(info); }
    void Present(const GfxDeviceStats&) override { ShellPresentFrame(); }
};

ShellDisplayShell s_DisplayShell;

GfxDevice* CreateShellGfxDevice()
{
    return static_cast<GfxDevice*>(CreateGfxDeviceForMainDisplay());
}

// The player loop's shell events into the engine module's static methods; a class the module
// does not have takes no events.
void InvokeNativeEventMethod(const char* className, const char* methodName)
{
#if VELTO_HAVE_SCRIPTING_RUNTIME
    MonoManager* manager = GetMonoManagerIfExists();
    MonoClass* klass = manager != nullptr ? manager->GetEngineClass(className, true) : nullptr;
    if (klass != nullptr)
        CallStaticMethod(klass, methodName, nullptr);
#else
    (void)className;
    (void)methodName;
#endif
}
} // namespace

// The main surface's size is the screen: the render manager's window and its cameras' automatic
// aspects follow each rebuild.
void OnRenderingSize(int width, int height)
{
    if (RenderManager* manager = GetRenderManager())
        manager->SetWindowRect(Rectf(0.0F, 0.0F, float(width), float(height)));
}

void InstallShellEngineServices()
{
    SetRenderingSizeObserver(&OnRenderingSize);
    SetPlayerStartupServices(&s_StartupServices);
    InstallShellWebRequests();
    SetQualitySettingsServices(&s_QualitySettingsServices);

    SetScreenDPIQuery(&DeviceDPI);
    SetPlatformInput(&GetShellPlatformInput());
    HostInput& host = HostInput::Shared();
    host.SetTouchReceiver(&DeliverHostTouchEvent);
    host.SetKeyReceiver(&OnHostKey);
    host.SetTextReceiver(&OnHostText);
    // The script's focus and memory warnings go the window's and the system's way: through the
    // application, between frames.
    host.SetAppEventReceiver(
        [](HostInput::AppEvent event)
        {
            switch (event)
            {
            case HostInput::kAppFocusLost:
                PostHostEvent(kHostEventResignActive);
                break;
            case HostInput::kAppFocusGained:
                PostHostEvent(kHostEventBecomeActive);
                break;
            case HostInput::kAppEnterBackground:
                PostHostEvent(kHostEventEnterBackground);
                break;
            case HostInput::kAppMemoryWarning:
                PostHostEvent(kHostEventMemoryWarning);
                break;
            }
        });
    SetGfxDisplayShell(&s_DisplayShell);
    SetPlatformGfxDeviceFactory(&CreateShellGfxDevice);
    InstallDisplayBindingServices();
    InstallScreenBindingServices();
    SetNativeEventScriptInvoker(&InvokeNativeEventMethod);
    InstallDeviceBindingServices();
}

// C linkage comes from the declarations.
void ShellInitNoGraphics(const char* bundlePath)
{
    InstallShellEngineServices();
    const core::string bundle = bundlePath != nullptr ? bundlePath : "";
    const core::string dataFolder = JoinPath(bundle, "Data");
    const core::string managedFolder = JoinPath(dataFolder, "Managed");

#if VELTO_HAVE_SCRIPTING_RUNTIME
    const std::vector<core::string> assemblyFolders = {kRuntimeLibraryFolder, managedFolder};
    if (!InitializeScriptingRuntime(assemblyFolders, kRuntimeConfigFolder))
        return FailStartup("mono intialization failed");
    ReclaimCrashSignalsFromRuntime(&IsScriptCodeAddress);
    // Alongside the graphics context's creation, which needs no scripting.
    StartScriptingWarmUp();
    // The methods the last start compiled before its first frame, compiled aside from now on.
    StartScriptingCompileList((GetTemporaryCacheFolder() + "/VeltoCompileList").c_str());
#else
    (void)kRuntimeLibraryFolder;
    (void)kRuntimeConfigFolder;
    (void)managedFolder;
#endif

    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        return FailStartup("engine intialization failed");
    // The download cache reads its folders (and removes what killed writers left there) now, not
    // at a script's first download.
    GetDownloadCacheManager();

    ScreenManager& screen = GetScreenManager();
    screen.ApplyAutorotationSettings();
    const int orientation = GetPlayerSettings().defaultScreenOrientation;
    // Setting 4 is auto-rotation.
    if (orientation == 4)
        screen.RequestOrientation(AutoRotation);
    else
        screen.RequestDefaultOrientation(orientation);
}

void ShellInitGraphics()
{
    if (!InitializeGfxDevice())
        return FailStartup("gfx device intialization failed");
    ShellNotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        return FailStartup("gfx intialization failed");
    StartSensors();
    InitTouches();
    HostInput::Shared().SetDefaultTouchView(GetAppVeltoView());
}

void ShellFirstFramePresented()
{
#if VELTO_HAVE_SCRIPTING_RUNTIME
    EndScriptingCompileList();
#endif
}

void ShellLoadApplication()
{
    // Before the first scene's restart, so that the clocks start from the stepped clock.
    if (TimeManager* time = GetTimeManagerOrNull())
        time->SetFrameStep(GetHostOptions().fixedDt);
    // A run at a fixed frame time replays exactly: the scripts draw the same random numbers,
    // and every load completes at the first frame after it was asked for.
    if (GetHostOptions().fixedDt > 0.0)
    {
        SeedScriptRandom(1);
        GetPreloadManager().SetCompleteEachStep(true);
    }
    if (!PlayerLoadFirstScene())
        return FailStartup("first scene load failed");
    if (GfxDeviceExists())
        GetGfxDevice().BeginFrameStats();
}

// A number from 0 to 2^32 - 1 drawn from a frame's number: two runs draw the same sequence.
static uint32_t FrameDraw(int frame)
{
    uint32_t x = uint32_t(frame) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x;
}

// The step of frame `frame` for a --fixed-dt range, drawn from it by the frame's number.
static double FixedDtOf(int frame)
{
    const HostOptions& options = GetHostOptions();
    return options.fixedDt +
           (options.fixedDtMax - options.fixedDt) * (double(FrameDraw(frame)) / 4294967295.0);
}

void ShellProcessInput()
{
    if (PlayerGetPauseState() != kPlayerRunning)
        return;
    // The host's touches and keys of this tick arrive first, as the system delivers them between ticks,
    // stamped on the frame clock before its scale (the script's clock, `Time.unscaledTime`'s), so a
    // script reads how long ago a touch happened against its own frame's time.
    if (TimeManager* time = GetTimeManagerOrNull())
    {
        const HostOptions& options = GetHostOptions();
        if (options.fixedDt > 0.0 && options.fixedDtMax > options.fixedDt)
            time->SetFrameStep(FixedDtOf(s_FramesRun + 1));
        // The script's timed lines and the touches' stamps follow the frame clock before its scale at
        // the end of the frame about to run (the start-up's first update included, so frame F of a
        // 1/60 s run reads (F + 1) / 60): what happens in a frame's span is seen by that frame, as a
        // device delivers at a frame's start the touches up to that moment, and a line written for a moment
        // of a 1/60 s run lands at that moment of the game however long the frames are. Real time would run
        // ahead of the game over loads and frames past the maximum step; game time stops and slows
        // with the time scale where the recorded frames went on.
        const double pending = time->GetPendingUnscaledAdvance();
        const double frameEnd = time->GetUnscaledFrameTime() + pending;
        // A fixed step past the longest frame takes the longest frame's game time, while the clock of
        // `Time.unscaledTime` goes on by the whole step: the touches are stamped on that clock, a line's
        // age in the frame taken at that clock's rate, so a script reads their ages against its own
        // clock (they ran ahead by the difference, a sixth of a second a frame at 0.5 s).
        double touchEnd = frameEnd;
        double rate = 1.0;
        const double step = time->GetFrameStep();
        if (step > 0.0 && time->GetCaptureFramerate() < 1 && pending > 0.0)
        {
            const double unscaledEnd = time->GetUnscaledTime() + step;
            if (std::fabs(unscaledEnd - frameEnd) > 1e-6)
                touchEnd = unscaledEnd;
            if (step > pending * (1.0 + 1e-4))
                rate = step / pending;
        }
        HostInput::Shared().SetClock(touchEnd);
        HostInput::Shared().SetClockRate(rate);
        HostInput::Shared().SetScriptClock(frameEnd);
    }
    HostInput::Shared().BeginFrame();
    KeyboardDelegate::RunDeferred();
    UpdateGyroSamples();
    UpdateTouchesPerFrame();
}

void ShellAwayFrame()
{
    HostInput::Shared().AwayFrame();
}

int ShellFramesRun()
{
    return s_FramesRun;
}

namespace
{
// Starts frame number `frame`: its traces and, under "--no-screen-pixels", whether its screen is
// drawn (only the frames a screenshot keeps are).
void BeginShellFrame(int frame)
{
    BeginPassTraceFrame(frame);
    const HostOptions& options = GetHostOptions();
    if (options.noScreenPixels)
        SetGLESScreenDrawn(!options.screenshot.empty() && ((options.frames > 0 && frame >= options.frames) ||
                                                           options.IsCaptureFrame(frame)));
}
// A frame is where the driver flushes: one whose rasteriser thread never started waits there for
// ever, so frames run under a watch that ends such a process with a message.
void WatchedPlayerLoop()
{
    static bool s_WatchStarted = false;
    if (!s_WatchStarted)
    {
        s_WatchStarted = true;
        std::string error;
        if (!StartFrameWatch(GetHostOptions().frameWatchSeconds, &error))
            ConsolePrintfWarning("Player: %s\n", error.c_str());
    }
    BeginWatchedFrame();
    PlayerLoop();
    EndWatchedFrame();
}
} // namespace

namespace
{
// The run ends, by a quit of its own or from outside (SIGTERM, the window closed): the frames'
// watch stops, and tells its counts when traced.
void StopFrameWatchAtTheEnd()
{
    StopFrameWatch();
    static bool told = false;
    if (told || !GetHostOptions().IsTracing("watch"))
        return;
    told = true;
    const FrameWatchCounts counts = GetFrameWatchCounts();
    ConsolePrintf(
        "Player: the frames' watch read the threads on %llu of its %llu ticks, and the frames lasted %llu "
        "ticks' time\n",
        (unsigned long long)counts.threadReads, (unsigned long long)counts.ticks,
        (unsigned long long)counts.frameLooks);
}
} // namespace

// The sleep of frame `frame`: --frame-sleep's milliseconds, or for a range one drawn from it by the
// frame's number, so two runs sleep the same sequence.
static int FrameSleepMs(int frame)
{
    const HostOptions& options = GetHostOptions();
    const int low = options.frameSleepMs;
    const int high = std::max(low, options.frameSleepMaxMs);
    if (high == low)
        return low;
    return low + int(FrameDraw(frame) % uint32_t(high - low + 1));
}

int ShellPlayerLoop()
{
    const int pauseState = PlayerGetPauseState();
    if (pauseState != kPlayerRunning)
        return pauseState;
    ++s_FramesRun;
    BeginShellFrame(s_FramesRun);
    WatchedPlayerLoop();
    WriteCaptureScreenshot(s_FramesRun);
    if (GetHostOptions().frameSleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(FrameSleepMs(s_FramesRun)));
    const int frames = GetHostOptions().frames;
    if (frames > 0 && s_FramesRun >= frames)
        GetPlayerStartupServices().SetQuitRequested(true);
    if (GetPlayerStartupServices().GetQuitRequested())
    {
        StopFrameWatchAtTheEnd();
        SetHostQuitting();
        PlayerCleanup(true, true);
        EngineStaticDestroy();
        HostExit(PlayerGetExitStatus());
    }
    return 0;
}

void ShellPlayerLoopUnchecked()
{
    ++s_FramesRun;
    BeginShellFrame(s_FramesRun);
    WatchedPlayerLoop();
    WriteCaptureScreenshot(s_FramesRun);
}

void ShellPause(bool paused)
{
    PlayerSetPaused(paused ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Sync();
}

void ShellSetFocus(bool focused)
{
    PlayerSetFocus(focused);
}

void ShellCleanup()
{
    StopFrameWatchAtTheEnd();
    PlayerCleanup(true, true);
    EngineStaticDestroy();
}

bool IsGLESAPIWanted(int apiLevel)
{
    if (apiLevel == 2)
        return true;
    if (apiLevel != 3)
        return false;
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    const int wanted = settings != nullptr ? settings->targetGlesGraphics : -1;
    return wanted > 1 || wanted == -1;
}

bool HasGLExtension(const char* name)
{
    return name != nullptr && QueryGLExtension(name);
}

bool UseColor32Bit()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr && settings->use32BitDisplayBuffer;
}

bool UseDepth24Bit()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr && settings->use24BitDepthBuffer;
}

bool UseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr && settings->useOSAutorotation;
}

int GetTargetResolutionSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr ? settings->targetResolution : 0;
}

int GetActivityIndicatorStyleSetting()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr ? settings->iosShowActivityIndicatorOnLoading : -1;
}

int GetAccelerometerFrequencySetting()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

int GetAntiAliasingSamples(int defaultSamples)
{
    int samples = defaultSamples;
    if (const QualitySettings* quality = GetQualitySettingsOrNull())
        samples = quality->GetCurrent().antiAliasing;
    return samples < 0 ? 0 : (samples > 4 ? 4 : samples);
}

int GetTargetFrameRateClamped()
{
    const int rate = PlayerGetTargetFrameRate();
    if (rate <= 0)
        return 30;
    return rate > 60 ? 60 : rate;
}

void FinishRendering()
{
    if (GfxDeviceExists())
        GetGfxDevice().FinishRendering();
}

void ShellReportDrawableSize(int width, int height, int orientation)
{
    ReportDrawableSize(width, height, orientation);
}

void ShellReportRenderingSize(int width, int height)
{
    ReportRenderingSize(width, height);
}

void ShellRequestResolution(unsigned width, unsigned height)
{
    ConsolePrintf("Requesting Resolution: %ux%u\n", width, height);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(int(width), int(height), true, -1);
}

RenderSurfaceBase* CreateColorRenderSurface(int apiLevel, RenderSurfaceBase* existing, unsigned texture,
                                            unsigned renderbuffer, int width, int height, bool is32Bit,
                                            int samples, bool isBackBuffer)
{
    return CreateBackBufferColorSurface(apiLevel, existing, texture, renderbuffer, width, height, is32Bit,
                                        samples, isBackBuffer);
}

RenderSurfaceBase* CreateDepthRenderSurface(int apiLevel, RenderSurfaceBase* existing, unsigned texture,
                                            unsigned renderbuffer, int width, int height, bool is24Bit,
                                            int samples, bool isBackBuffer)
{
    return CreateBackBufferDepthSurface(apiLevel, existing, texture, renderbuffer, width, height, is24Bit,
                                        samples, isBackBuffer);
}

void DestroyColorRenderSurface(int apiLevel, RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        DeleteBackBufferSurface(apiLevel, surface);
}

void DestroyDepthRenderSurface(int apiLevel, RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        DeleteBackBufferSurface(apiLevel, surface);
}

void RegisterRenderSurfacesWithFramebuffer(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                           unsigned framebuffer)
{
    RegisterFramebuffer(apiLevel, color, depth, framebuffer);
}

bool SetRenderTargetForAPI(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    (void)apiLevel; // both back ends take render targets through the current device
    if (!GfxDeviceExists() || color == nullptr)
        return false;
    RenderSurfaceHandle colorHandle(color);
    GetGfxDevice().SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(depth), 0, 0);
    return true;
}

void* CreateGfxDeviceForMainDisplay()
{
    Window* window = nullptr;
    int width = 0, height = 0, apiLevel = 0;
    if (!InitMainDisplayForGraphics(&window, &width, &height, &apiLevel))
        return nullptr;
    GfxMainDisplayInfo info = {};
    if (GetMainDisplayInfo(info))
        GetGLDispatch().BindFramebuffer(GL_FRAMEBUFFER, info.framebuffer);
    if (apiLevel == 3)
        return CreateGfxDeviceGLES30();
    if (apiLevel == 2)
        return CreateGfxDeviceGLES20();
    return nullptr;
}

void ShellPresentFrame()
{
    // The shell does not read the record; the device's counters stand for it.
    const GfxDeviceStats* stats = GfxDeviceExists() ? &GetGfxDevice().GetFrameStats() : nullptr;
    ShellNotifyPresent(stats);
}

void* ShellRenderSurfaceFromDevice(void* surface)
{
    return surface;
}

void* ShellRenderSurfaceToDevice(void* surface)
{
    return surface;
}

int ShellActivateDisplay(int)
{
    return 0;
}

void* ShellGetDisplaySurface(int)
{
    return nullptr;
}

void UpdateDisplayListInVelto()
{
    RaiseNativeEvent(kNativeEventDisplayListChanged);
    std::vector<Screen*> connected;
    for (Screen* screen : Screen::GetScreens())
    {
        if (DisplayAvailable(screen))
            connected.push_back(screen);
    }
#if VELTO_HAVE_SCRIPTING_RUNTIME
    MonoManager* manager = GetMonoManagerIfExists();
    // The script side of the display list is optional in the engine module.
    MonoClass* display = manager != nullptr ? manager->GetEngineClass("Display", true) : nullptr;
    if (display == nullptr)
        return;
    MonoArray* handles = NewScriptingArray(mono_get_intptr_class(), int(connected.size()));
    if (handles == nullptr)
        return;
    for (size_t i = 0; i < connected.size(); ++i)
        GetScriptingArrayElement<void*>(handles, int(i)) = connected[i];
    void* arguments[] = {handles};
    CallStaticMethod(display, "RecreateDisplayList", arguments);
#endif
}

void ShellStartActivityIndicator()
{
    StartLoadingIndicator();
}

void ShellStopActivityIndicator()
{
    StopLoadingIndicator();
}

void ShellOnBannerClicked()
{
    RaiseNativeEvent(kNativeEventBannerClicked);
}

void ShellOnBannerLoaded()
{
    RaiseNativeEvent(kNativeEventBannerLoaded);
}

void ShellOnInterstitialLoaded()
{
    RaiseNativeEvent(kNativeEventInterstitialLoaded);
}

int ShellGetMainGyroIndex()
{
    return 0;
}

int FrameIntervalForTargetRate(int rate)
{
    const int interval = rate > 0 ? int(std::floor(60.0 / double(rate))) : 1;
    return interval < 1 ? 1 : interval;
}
