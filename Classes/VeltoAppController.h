#pragma once
// The application delegate. The application object drives the engine's whole life through it: the
// engine starts without graphics at launch and with graphics at the first activation; activation
// changes become the engine's pause and focus; the display link drives one engine frame per tick;
// termination runs the player's clean-up. It owns the main display's connection, the engine view,
// the root view and its controller and the display link. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "Classes/VeltoViewController.h"
#include "Host/app/Application.h"

class DisplayConnection;
class DisplayLink;
class RenderPluginDelegate;
class VeltoView;
class View;
class ViewController;
class Window;
class GfxDeviceStats;
struct GfxMainDisplayInfo;

class VeltoAppController : public ApplicationDelegate
{
public:
    VeltoAppController();
    ~VeltoAppController() override;
    VeltoAppController(const VeltoAppController&) = delete;
    VeltoAppController& operator=(const VeltoAppController&) = delete;

    // Lifecycle.
    bool DidFinishLaunching(const LaunchOptions& options) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void WillTerminate() override;
    void DidReceiveMemoryWarning() override;
    // The second start-up phase, scheduled by the first activation.
    void StartVelto();

    // All four interface orientations (mask 30).
    int SupportedInterfaceOrientationsForWindow(const Window* window) const;
    // Each posts its notification with this delegate as object, then hands the object to the engine.
    void DidReceiveLocalNotification(const void* notification);
    void DidReceiveRemoteNotification(const void* payload);
    void DidRegisterForRemoteNotificationsWithDeviceToken(const void* token);
    void DidFailToRegisterForRemoteNotificationsWithError(const void* error);
    // Posts "kVeltoOnOpenURL" with the values that are present; always true.
    bool OpenURL(const std::string& url, const std::string* sourceApplication, const std::string* annotation);

    // Rendering.
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent(const GfxDeviceStats* stats);
    void CallbackFramerateChange(int targetFrameRate);

    // View handling.
    VeltoView* InitVeltoView();
    void CreateViewHierarchy();
    void ReleaseViewHierarchy();
    void ShowGameUI();
    void CheckOrientationRequest();

    // Hooks for subclasses.
    virtual void ShouldAttachRenderDelegate() {}
    virtual void PreStartVelto() {}

    VeltoView* veltoView() const { return m_Views.veltoView; }
    View* rootView() const { return m_Views.rootView; }
    ViewController* rootViewController() const { return m_Views.rootController; }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    Window* window() const { return m_Views.window; }
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate) { _renderDelegate = delegate; }
    DisplayLink* displayLink() const { return _displayLink.get(); }

    // Presented frames so far.
    int GetPresentedFrameCount() const { return m_PresentedFrames; }

private:
    VeltoViewHierarchy m_Views;
    std::unique_ptr<DisplayLink> _displayLink;
    DisplayConnection* _mainDisplay = nullptr;
    RenderPluginDelegate* _renderDelegate = nullptr;
    int m_PresentedFrames = 0;
    // StartVelto runs once even when activations come twice before it ran.
    bool m_StartScheduled = false;
    bool m_Started = false;
};

// Shell flags, all false at start.
extern bool veltoAppReady;   // set by ShowGameUI, never cleared
extern bool didResignActive; // set by WillResignActive, cleared by DidBecomeActive
extern bool gfxInited;       // set by CallbackGfxInited, never cleared
extern bool skipPresent;     // set around frames rendered without presenting
void ResetShellFlagsForTests();

// The shared application's delegate, or null when it is not a VeltoAppController.
VeltoAppController* GetAppController();
ViewController* GetAppRootViewController();
VeltoView* GetAppVeltoView();
int GetAppVeltoViewOrientation();
Window* GetMainDisplayWindow();

// Prepares the main display while the graphics device is made: the rendering size from the target
// resolution, the main display's context (made current). Gives its window, rendering size and API
// level; false when the display could not give a context.
bool InitMainDisplayForGraphics(Window** window, int* width, int* height, int* apiLevel);
// The main display's context level, rendering size and framebuffer, for the graphics device.
bool GetMainDisplayInfo(GfxMainDisplayInfo& info);
// Writes the last presented frame to the host's "--screenshot" file, once, at exit. False when a
// screenshot was asked for and could not be written (every later call gives the same answer).
bool WriteExitScreenshot();
// With --capture-frames and --screenshot FILE.png, frame `frame` as FILE-frame.png when listed;
// false when it could not be written.
bool WriteCaptureScreenshot(int frame);

extern "C"
{
    void ShellNotifyGfxInited();
    void ShellNotifyPresent(const GfxDeviceStats* stats);
    void ShellNotifyFramerateChange(int targetFrameRate);
}
