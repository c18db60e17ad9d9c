/*
 * Turns application lifecycle calls into engine start-up, pause, focus and frame calls, and hands
 * the graphics device its main display. Start-up has two phases: launch starts the engine without
 * graphics and builds the view hierarchy, then the first activation queues StartVelto, which
 * starts graphics, loads the application, shows the game view and creates the display link. From
 * then on a tick goes through RepaintDisplayLink and Repaint into the player loop, and the engine
 * calls back through the ShellNotify functions, which look the delegate up again. Global flags tie
 * these paths together and decide when frames run, surfaces are rebuilt and presents are dropped.
 */
#include "Classes/VeltoAppController.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "Classes/ActivityIndicator.h"
#include "Classes/AppEvents.h"
#include "Classes/DisplayManager.h"
#include "Classes/GLESHelper.h"
#include "Classes/RenderPlugin.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/SplashScreen.h"
#include "Classes/TouchInput.h"
#include "Classes/VeltoView.h"
#include "Host/app/Bundle.h"
#include "Host/app/DisplayLink.h"
#include "Host/app/HostOptions.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/PngWriter.h"
#include "Host/app/RunLoop.h"
#include "Host/app/Views.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/GfxDeviceGLESPlatform.h"
#include "Runtime/player/PlayerStartupServices.h"

// The engine view shares these flags: RecreateGLESSurface tests gfxInited and veltoAppReady, and
// raises and lowers skipPresent itself.
bool veltoAppReady = false;
bool didResignActive = false;
bool gfxInited = false;
bool skipPresent = false;

// Clears the globals only. An existing controller keeps its m_StartScheduled and m_Started, so a
// second start-up needs a new controller.
void ResetShellFlagsForTests()
{
    veltoAppReady = false;
    didResignActive = false;
    gfxInited = false;
    skipPresent = false;
}

namespace
{
// Interface-orientation mask of portrait, upside down, landscape left and right.
const int kAllInterfaceOrientations = 30;
// 18 is 2 + 16, the UIKit autoresizing bits for flexible width and flexible height.
const int kFlexibleWidthAndHeight = 18;

// Control comes back to the caller, so a caller that cannot go on has to return by itself
// afterwards.
void ReportAssertion(const char* text)
{
    LogMessage(text, 0, __FILE__, __LINE__, 1);
}

// Flushed line by line, because stdout is fully buffered when it goes to a pipe or file, and the
// lines would otherwise come late or be lost if the process is killed.
void LifecycleLine(const char* line)
{
    puts(line);
    fflush(stdout);
}

// The payload travels as an untyped pointer in userObject and userInfo stays empty. OpenURL fills
// its own notification because it sends named strings instead.
void PostWithObject(const char* name, const void* sender, const void* userObject)
{
    Notification notification;
    notification.name = name;
    notification.object = sender;
    notification.userObject = userObject;
    NotificationCenter::Default().Post(notification);
}

// A parent timing the start (the start-up benchmark) passes the write end of a pipe in
// VELTO_FIRST_PRESENT_FD: one byte goes to it at the first present. Not passed on to children.
void SignalFirstPresent()
{
    const char* fd = getenv("VELTO_FIRST_PRESENT_FD");
    if (fd == nullptr)
        return;
    // The result is dropped on purpose: if the write fails, the application runs on as usual and
    // only the waiting parent misses its byte.
    const char done = 1;
    (void)!write(atoi(fd), &done, 1);
    unsetenv("VELTO_FIRST_PRESENT_FD");
}
} // namespace

VeltoAppController::VeltoAppController() = default;

VeltoAppController::~VeltoAppController()
{
    // The sensors have no host layer in this build.
    ReleaseViewHierarchy();
    // Unhooks only itself: if another delegate has been set in the meantime, that one stays in
    // place.
    if (Application::Shared().GetDelegate() == this)
        Application::Shared().SetDelegate(nullptr);
}

// First start-up phase. The order matters: the display manager is initialised before its main
// display is asked for, and the window is stored before CreateViewHierarchy, which gives up
// without one.
bool VeltoAppController::DidFinishLaunching(const LaunchOptions&)
{
    LifecycleLine("-> applicationDidFinishLaunching()");
    // Launch notifications reach the engine through the notification store, which this build has
    // not got.
    ViewSystemState& system = GetViewSystemState();
    if (!system.generatesDeviceOrientationNotifications)
        system.generatesDeviceOrientationNotifications = true;

    ShellInitNoGraphics(Bundle::Main().GetPath().c_str());
    // A failed start-up has ended the process (or, under a test's exit hook, stopped the loop).
    if (RunLoop::Main().IsStopped())
        return true;

    DisplayManager::Initialize();
    // When no main display or no view comes back, _mainDisplay stays null, and Repaint then runs
    // its frames without touching a surface.
    if (DisplayConnection* main = DisplayManager::Instance()->mainDisplay())
    {
        _mainDisplay = main->CreateView(true, false);
        if (_mainDisplay != nullptr)
            m_Views.window = _mainDisplay->window();
    }

    CreateViewHierarchy();
    PreStartVelto();
    return true;
}

// A running engine is resumed, while one that is not ready yet gets its start queued once.
// didResignActive is cleared at the end because the resume branch needs its old value.
void VeltoAppController::DidBecomeActive()
{
    LifecycleLine("-> applicationDidBecomeActive()");
    if (veltoAppReady)
    {
        // An activation with no resign before it leaves the pause state alone and only gives
        // focus.
        if (didResignActive)
            ShellPause(false);
        ShellSetFocus(true);
    }
    else if (!m_StartScheduled)
    {
        m_StartScheduled = true;
        // Queued on the main run loop rather than called directly. The callback captures this, so
        // the controller must still exist when it runs.
        RunLoop::Main().PerformAfterDelay(0.0, [this] { StartVelto(); });
    }
    didResignActive = false;
}

// The order is fixed: graphics start before ShowGameUI, since RecreateGLESSurface builds nothing
// until gfxInited is set, and the application is loaded before ShowGameUI runs its first frames.
// The display link comes after both, so no tick can run a frame too early. Focus is given here
// because DidBecomeActive gives it only to an engine that is already ready.
void VeltoAppController::StartVelto()
{
    if (m_Started)
        return;
    m_Started = true;
    ShellInitGraphics();
    if (RunLoop::Main().IsStopped())
        return;
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->updateDisplayListInVelto();
    // Turns the views to the splash's orientation for the time of the load. veltoAppReady is still
    // false, so DidRotate spends no player frame on it; ShowGameUI repeats the step with the root
    // controller.
    if (SplashScreenController* splash = SplashScreenController::Instance())
        UpdateOrientationFromController(m_Views, splash);
    ShellLoadApplication();
    ShowGameUI();
    ShellFirstFramePresented();
    CreateDisplayLink();
    ShellSetFocus(true);
}

void VeltoAppController::WillResignActive()
{
    LifecycleLine("-> applicationWillResignActive()");
    if (veltoAppReady)
    {
        ShellSetFocus(false);
        ShellPause(true);
        // The last frame takes no new input: it shows the touches as they stand after the frame before
        // (held, or ended where the end came with the begin), none of that frame's events again.
        UpdateTouchesPerFrame();
        // No full-screen movie plays on this host.
        ShellPlayerLoopUnchecked();
        // didResignActive is not set yet, so this takes the normal path through Repaint and not
        // the away frame.
        RepaintDisplayLink();
    }
    // Set after the frames above: once it is true, CallbackPresent drops every present and
    // RepaintDisplayLink no longer calls Repaint. It is also set when the engine is not ready.
    didResignActive = true;
}

void VeltoAppController::DidEnterBackground()
{
    LifecycleLine("-> applicationDidEnterBackground()");
}

void VeltoAppController::WillEnterForeground()
{
    LifecycleLine("-> applicationWillEnterForeground()");
    // Rebuilds only if the surface is marked or has stopped matching the engine's settings while
    // the application was away.
    if (m_Views.veltoView != nullptr)
        m_Views.veltoView->RecreateGLESSurfaceIfNeeded();
}

void VeltoAppController::DidReceiveMemoryWarning()
{
    LifecycleLine("WARNING -> applicationDidReceiveMemoryWarning()");
}

void VeltoAppController::WillTerminate()
{
    LifecycleLine("-> applicationWillTerminate()");
    // Comes before the clean-up, because reading the presented frame back needs graphics state
    // that the clean-up may take down.
    WriteExitScreenshot();
    ShellCleanup();
}

int VeltoAppController::SupportedInterfaceOrientationsForWindow(const Window*) const
{
    return kAllInterfaceOrientations;
}

void VeltoAppController::DidReceiveLocalNotification(const void* notification)
{
    PostWithObject(kVeltoDidReceiveLocalNotification, this, notification);
}

void VeltoAppController::DidReceiveRemoteNotification(const void* payload)
{
    PostWithObject(kVeltoDidReceiveRemoteNotification, this, payload);
}

void VeltoAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const void* token)
{
    PostWithObject(kVeltoDidRegisterForRemoteNotificationsWithDeviceToken, this, token);
}

void VeltoAppController::DidFailToRegisterForRemoteNotificationsWithError(const void* error)
{
    PostWithObject(kVeltoDidFailToRegisterForRemoteNotificationsWithError, this, error);
}

bool VeltoAppController::OpenURL(const std::string& url, const std::string* sourceApplication,
                                 const std::string* annotation)
{
    Notification notification;
    notification.name = kVeltoOnOpenURL;
    notification.object = this;
    notification.userInfo["url"] = url;
    // A null pointer leaves its key out, while an empty string is still sent, so observers can
    // tell a missing value from an empty one.
    if (sourceApplication != nullptr)
        notification.userInfo["sourceApplication"] = *sourceApplication;
    if (annotation != nullptr)
        notification.userInfo["annotation"] = *annotation;
    NotificationCenter::Default().Post(notification);
    return true;
}

void VeltoAppController::CreateDisplayLink()
{
    const int interval = FrameIntervalForTargetRate(GetTargetFrameRateClamped());
    if (interval < 1)
        ReportAssertion("animationFrameInterval >= 1");
    // Assigning a new link destroys an earlier one, so a second call replaces the tick source and
    // does not add another. The callback uses this, which holds because the controller owns the
    // link.
    _displayLink.reset(new DisplayLink([this] { RepaintDisplayLink(); }));
    _displayLink->SetFrameInterval(interval);
    _displayLink->AddToRunLoop(RunLoop::Main(), kRunLoopCommonModes);
}

// One tick. The main display is presented by the engine's call to CallbackPresent, so only the
// other displays are presented here. The main surfaces are bound again at the end, since
// presenting another display can leave that one's surfaces bound.
void VeltoAppController::RepaintDisplayLink()
{
    if (didResignActive)
    {
        ShellAwayFrame();
        return;
    }
    Repaint();
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->presentAllButMain();
    if (_mainDisplay != nullptr)
        BindEngineSurfaces(&_mainDisplay->surface());
}

void VeltoAppController::Repaint()
{
    // Without a main display there is no context to switch to and no surface to check, but input
    // and the player loop still run.
    if (_mainDisplay == nullptr)
    {
        ShellProcessInput();
        ShellPlayerLoop();
        return;
    }
    VeltoRenderingSurface& surface = _mainDisplay->surface();
    ContextSwitchScope scope(surface.context);
    BindEngineSurfaces(&surface);
    // Turning comes before the surface check, so the surface is compared in its new shape and is
    // ready before the player loop renders into it.
    CheckOrientationRequest();
    // While a request still waits for its turn the surface keeps the view's shape, which the screen
    // reports: it is rebuilt with the turn.
    if (m_Views.veltoView != nullptr && !OrientationRequestPending(m_Views))
        m_Views.veltoView->RecreateGLESSurfaceIfNeeded();
    // Input goes first so that the frame run next sees this tick's touches.
    ShellProcessInput();
    ShellPlayerLoop();
}

// Finishes the main display once the graphics device exists. gfxInited must be true before
// RecreateGLESSurface is called, which otherwise clears its mark and builds nothing.
void VeltoAppController::CallbackGfxInited()
{
    // The flag is set even without a context, so the rest of start-up does not wait for it; what
    // follows is skipped because it reads the context or the surface.
    if (_mainDisplay == nullptr || _mainDisplay->surface().context == nullptr)
    {
        gfxInited = true;
        return;
    }
    VeltoRenderingSurface& surface = _mainDisplay->surface();
    DetectGLCapabilities(surface.context->GetAPILevel());
    gfxInited = true;

    // The hook runs before the first plugin message, so a subclass can call setRenderDelegate in
    // it and its delegate still receives that message.
    ShouldAttachRenderDelegate();
    SendPluginMessage(_renderDelegate, kPluginMainDisplayInited, &surface);

    if (m_Views.veltoView != nullptr)
        m_Views.veltoView->RecreateGLESSurface();
    surface.allowScreenshot = true;
    // surface is a reference, not a copy, so the binding and the viewport take the target size
    // left by the rebuild above.
    BindEngineSurfaces(&surface);
    GLESCHK(GetGLDispatch().Viewport(0, 0, GLsizei(surface.targetW), GLsizei(surface.targetH)));
}

void VeltoAppController::CallbackPresent(const GfxDeviceStats*)
{
    // The last frame of a "--frames" run and each captured frame are shown even when they would not
    // be, so that they are the ones the screenshots keep.
    const HostOptions& options = GetHostOptions();
    const int frame = ShellFramesRun();
    // With frames at 100, frame 100 is kept and frame 99 is not, unless it is listed for capture.
    // With frames at 0 only the capture list counts.
    const bool kept = (options.frames > 0 && frame >= options.frames) || options.IsCaptureFrame(frame);
    // Being kept overrides skipPresent alone; a resigned application or a missing display still
    // drops the frame.
    if ((skipPresent && !kept) || didResignActive || _mainDisplay == nullptr)
        return;
    _mainDisplay->Present();
    // Counts only frames handed to the display, so dropped ones do not matter, and the signal goes
    // out once, when the count reaches 1.
    if (++m_PresentedFrames == 1)
        SignalFirstPresent();
}

void VeltoAppController::CallbackFramerateChange(int targetFrameRate)
{
    // A change that comes before the link exists needs no storing, because CreateDisplayLink asks
    // for the target rate itself.
    if (_displayLink)
        _displayLink->SetFrameInterval(FrameIntervalForTargetRate(targetFrameRate));
}

// Has to run before CreateViewHierarchy, which reports an assertion and stops while
// m_Views.veltoView is null.
VeltoView* VeltoAppController::InitVeltoView()
{
    VeltoView* view = VeltoView::InitFromMainScreen();
    if (Screen* screen = Screen::Main())
        view->SetContentScaleFactor(screen->GetEffectiveScale());
    view->SetAutoresizingMask(kFlexibleWidthAndHeight);
    m_Views.veltoView = view;
    return view;
}

void VeltoAppController::CreateViewHierarchy()
{
    // The class methods go in before the controller is created, so they are in place when its
    // orientation and status bar are first asked for.
    AddDefaultControllerMethods("VeltoDefaultViewController");
    if (m_Views.veltoView == nullptr)
    {
        ReportAssertion("_veltoView should be inited at this point");
        return;
    }
    if (m_Views.window == nullptr)
    {
        ReportAssertion("_window should be inited at this point");
        return;
    }

    // The engine view is itself the root view, so the scale and mask set below go to the same
    // object.
    m_Views.rootView = m_Views.veltoView;
    m_Views.rootController = CreateRootViewController(m_Views.veltoView);
    if (m_Views.rootView == nullptr)
        ReportAssertion("createViewHierarchyImpl must assign _rootView");
    // This happens when ios80OrNewer is set and the requested orientation is neither auto-rotation
    // nor one of the four fixed ones.
    if (m_Views.rootController == nullptr)
    {
        ReportAssertion("createViewHierarchyImpl must assign _rootController");
        return;
    }

    const float scale = Screen::Main() != nullptr ? Screen::Main()->GetEffectiveScale() : 1.0f;
    m_Views.rootView->SetContentScaleFactor(scale);
    m_Views.rootView->SetAutoresizingMask(kFlexibleWidthAndHeight);
    m_Views.rootController->SetWantsFullScreenLayout(true);
    m_Views.rootController->SetView(m_Views.rootView);

    m_Views.window->MakeKeyAndVisible();
    // ShowGameUI turns animations on again after its first frames.
    SetAnimationsEnabled(false);
    PresentSplash(m_Views.window);

    const std::optional<int64_t> style = Bundle::Main().GetInteger("Velto_LoadingActivityIndicatorStyle");
    View* parent =
        SplashScreen::Instance() != nullptr ? static_cast<View*>(SplashScreen::Instance()) : m_Views.window;
    // A missing bundle key is passed as -1, which keeps it apart from a style of 0 set in the
    // bundle.
    PresentActivityIndicator(parent, style ? int(*style) : -1);
}

// Takes down the start-up overlays only. The indicator goes first because it may be a child of the
// splash view.
void VeltoAppController::ReleaseViewHierarchy()
{
    DismissActivityIndicator();
    DismissSplash();
}

// Swaps the splash for the game view. Turning the views and rebuilding the surface happen while
// veltoAppReady is still false, so neither runs a player frame of its own; the flag goes up once
// the root view is in the window.
void VeltoAppController::ShowGameUI()
{
    DismissActivityIndicator();
    DismissSplash();
    if (m_Views.rootController != nullptr)
        UpdateOrientationFromController(m_Views, m_Views.rootController);
    if (m_Views.veltoView != nullptr)
        m_Views.veltoView->RecreateGLESSurface();
    if (m_Views.window != nullptr && m_Views.rootView != nullptr)
    {
        m_Views.window->AddSubview(m_Views.rootView);
        m_Views.window->SetRootViewController(m_Views.rootController);
        m_Views.window->BringSubviewToFront(m_Views.rootView);
    }

    veltoAppReady = true;
    // The first frame runs with presents held back, except for a frame CallbackPresent must keep.
    // Repaint then runs the next one with presents allowed.
    skipPresent = true;
    if (_mainDisplay != nullptr)
        BindEngineSurfaces(&_mainDisplay->surface());
    ShellPlayerLoop();
    skipPresent = false;

    Repaint();
    SetAnimationsEnabled(true);
}

void VeltoAppController::CheckOrientationRequest()
{
    // The leading :: selects the free function; without it the name would find this member, which
    // takes no argument.
    if (m_Views.veltoView != nullptr)
        ::CheckOrientationRequest(m_Views);
}

VeltoAppController* GetAppController()
{
    // The cast gives null for a missing delegate and for one of another class alike, so the
    // accessors below need a single test.
    return dynamic_cast<VeltoAppController*>(Application::Shared().GetDelegate());
}

ViewController* GetAppRootViewController()
{
    VeltoAppController* controller = GetAppController();
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

VeltoView* GetAppVeltoView()
{
    VeltoAppController* controller = GetAppController();
    return controller != nullptr ? controller->veltoView() : nullptr;
}

int GetAppVeltoViewOrientation()
{
    VeltoView* view = GetAppVeltoView();
    // Without a view the answer is 1, the orientation a new VeltoView starts with.
    return view != nullptr ? view->ContentOrientation() : 1;
}

Window* GetMainDisplayWindow()
{
    VeltoAppController* controller = GetAppController();
    DisplayConnection* display = controller != nullptr ? controller->mainDisplay() : nullptr;
    return display != nullptr ? display->window() : nullptr;
}

bool InitMainDisplayForGraphics(Window** window, int* width, int* height, int* apiLevel)
{
    VeltoAppController* controller = GetAppController();
    DisplayConnection* display = controller != nullptr ? controller->mainDisplay() : nullptr;
    if (display == nullptr)
        return false;

    // The target-resolution table of the device facts is not in this build: the screen's own size.
    const DisplaySize size = display->screenSize();
    ShellRequestResolution(unsigned(size.width), unsigned(size.height));
    display->CreateContext(nullptr);
    // Success is judged by the surface's context and by whether it can be made current, not by the
    // CreateContext call.
    GLESContext* context = display->surface().context;
    if (context == nullptr || !GLESContext::SetCurrent(context))
        return false;

    // The outputs are written only on success, and a null pointer skips its output.
    if (window != nullptr)
        *window = display->window();
    if (width != nullptr)
        *width = int(size.width);
    if (height != nullptr)
        *height = int(size.height);
    if (apiLevel != nullptr)
        *apiLevel = context->GetAPILevel();
    return true;
}

bool GetMainDisplayInfo(GfxMainDisplayInfo& info)
{
    VeltoAppController* controller = GetAppController();
    DisplayConnection* display = controller != nullptr ? controller->mainDisplay() : nullptr;
    if (display == nullptr || display->surface().context == nullptr)
        return false;
    const VeltoRenderingSurface& surface = display->surface();
    info.apiLevel = surface.context->GetAPILevel();
    info.width = int(surface.targetW);
    info.height = int(surface.targetH);
    // The separate target framebuffer wins when there is one: targetFB 3 with systemFB 1 gives 3,
    // while targetFB 0 gives 1.
    info.framebuffer = surface.targetFB != 0 ? surface.targetFB : surface.systemFB;
    info.colorRenderbuffer = surface.systemColorRB;
    info.depthRenderbuffer = surface.depthRB;
    return true;
}

namespace
{
bool WritePresentedFrame(const std::string& path)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!GLESContext::ReadLastPresentedFrame(pixels, width, height))
    {
        ConsolePrintf("No frame was presented; no screenshot written to %s\n", path.c_str());
        return false;
    }
    // A frame can count as presented without having been drawn, so this is tested apart from the
    // read above.
    if (!GLESContext::LastPresentedFrameDrawn())
    {
        ConsolePrintf(
            "The last presented frame was not drawn (--no-screen-pixels); no screenshot written to %s\n",
            path.c_str());
        return false;
    }
    std::string error;
    if (!WritePngFile(path, pixels.data(), width, height, true, &error))
    {
        ConsolePrintf("The screenshot could not be written: %s\n", error.c_str());
        return false;
    }
    return true;
}
} // namespace

bool WriteExitScreenshot()
{
    static bool s_Written = false;
    static bool s_Succeeded = true;
    const std::string& path = GetHostOptions().screenshot;
    // s_Succeeded starts as true, so a run that asked for no screenshot reports success.
    if (path.empty() || s_Written)
        return s_Succeeded;
    // Set before the attempt, so a failed write is not tried again.
    s_Written = true;
    s_Succeeded = WritePresentedFrame(path);
    return s_Succeeded;
}

bool WriteCaptureScreenshot(int frame)
{
    const HostOptions& options = GetHostOptions();
    if (options.screenshot.empty() || !options.IsCaptureFrame(frame))
        return true;
    std::string path = options.screenshot;
    // The frame number goes before the extension: shot.png at frame 12 becomes shot-12.png. In
    // out.d/shot the last dot belongs to the directory, as it stands before the last slash, so the
    // number goes to the end: out.d/shot-12.
    const size_t dot = path.rfind('.'), slash = path.rfind('/');
    const std::string suffix = "-" + std::to_string(frame);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += suffix;
    else
        path.insert(dot, suffix);
    return WritePresentedFrame(path);
}

// C linkage comes from the declarations.
void ShellNotifyGfxInited()
{
    // An engine call that finds no VeltoAppController as delegate is dropped; the two functions
    // below do the same.
    if (VeltoAppController* controller = GetAppController())
        controller->CallbackGfxInited();
}

void ShellNotifyPresent(const GfxDeviceStats* stats)
{
    if (VeltoAppController* controller = GetAppController())
        controller->CallbackPresent(stats);
}

void ShellNotifyFramerateChange(int targetFrameRate)
{
    if (VeltoAppController* controller = GetAppController())
        controller->CallbackFramerateChange(targetFrameRate);
}
