/*
 * Decides which orientations the root controller may take and turns the view hierarchy to the one
 * the engine requests. The application controller calls CheckOrientationRequest from its repaint:
 * a fixed orientation goes through OrientVelto, which swaps the root controller between the view's
 * WillRotateTo and DidRotate, while auto-rotation installs its controller once and leaves the
 * turning to the system. The installers fill tables of functions kept per controller class name,
 * and status bar answers come from the bundle.
 */
#include "Classes/VeltoViewController.h"

#include "Classes/AppEvents.h"
#include "Classes/OrientationSupport.h"
#include "Classes/RenderPlugin.h"
#include "Classes/ScreenManager.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoAppController.h"
#include "Classes/VeltoView.h"
#include "Host/app/Bundle.h"
#include "Runtime/core/log/Log.h"

namespace
{
// The defaults match what missing bundle keys give: a hidden bar in the default style.
struct StatusBarSettings
{
    bool read = false;
    bool hidden = true;
    bool light = false;
};
StatusBarSettings gStatusBar;
bool gAutorotationApplied = false;

const StatusBarSettings& ReadStatusBarSettings()
{
    // The bundle is read on first use and the result kept for the rest of the process.
    if (!gStatusBar.read)
    {
        const Bundle& bundle = Bundle::Main();
        gStatusBar.hidden = bundle.GetBool("UIStatusBarHidden").value_or(true);
        const std::string style = bundle.GetString("UIStatusBarStyle").value_or("");
        // Both black styles count as light, as their text is light on a dark bar. Any other value,
        // or none, gives the default style.
        gStatusBar.light =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent";
        gStatusBar.read = true;
    }
    return gStatusBar;
}
} // namespace

bool StatusBarHiddenSetting()
{
    return ReadStatusBarSettings().hidden;
}

bool StatusBarLightStyleSetting()
{
    return ReadStatusBarSettings().light;
}

// Controllers.

VeltoViewControllerBase::VeltoViewControllerBase() = default;

bool VeltoViewControllerBase::OwnPrefersStatusBarHidden() const
{
    return StatusBarHiddenSetting();
}

int VeltoViewControllerBase::OwnPreferredStatusBarStyle() const
{
    // 1 and 0 are UIKit's values for light content and the default style.
    return StatusBarLightStyleSetting() ? 1 : 0;
}

void VeltoViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // The turn is animated only when the system does the rotating;
    // DidRotateFromInterfaceOrientation turns animations on again.
    SetAnimationsEnabled(UseOSAutorotation());
    if (_veltoView)
        _veltoView->WillRotateTo(EngineOrientationOf(orientation));
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void VeltoViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    if (View* view = GetView())
    {
        // The layout is forced now, so that VeltoView sees its new bounds and marks the surface
        // before DidRotate looks at the mark.
        view->SetNeedsLayout();
        view->LayoutIfNeeded();
    }
    if (_veltoView)
        _veltoView->DidRotate();
    SetAnimationsEnabled(true);
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

void VeltoViewControllerBase::ViewWillAppear(bool animated)
{
    // The base class goes first, so observers of the notification find its part done; the three
    // methods below keep the same order.
    ViewController::ViewWillAppear(animated);
    PostViewControllerNotification(kVeltoMainViewWillAppear);
}

void VeltoViewControllerBase::ViewDidAppear(bool animated)
{
    ViewController::ViewDidAppear(animated);
    PostViewControllerNotification(kVeltoMainViewDidAppear);
}

void VeltoViewControllerBase::ViewWillDisappear(bool animated)
{
    ViewController::ViewWillDisappear(animated);
    PostViewControllerNotification(kVeltoMainViewWillDisappear);
}

void VeltoViewControllerBase::ViewDidDisappear(bool animated)
{
    ViewController::ViewDidDisappear(animated);
    PostViewControllerNotification(kVeltoMainViewDidDisappear);
}

// Installers.

void AddLegacyAutorotateMethod(const char* className, ShouldAutorotateToFunction function)
{
    // From iOS 6 on the system asks for the supported mask and shouldAutorotate instead, so this
    // method is not installed there.
    if (ios60OrNewer || !function)
        return;
    GetControllerClassMethods(className).shouldAutorotateToInterfaceOrientation =
        [function](const ViewController&, int orientation) { return function(orientation); };
}

void AddAutorotationMethods(const char* className, SupportedOrientationsFunction supported,
                            ShouldAutorotateFunction should, ShouldAutorotateToFunction shouldTo)
{
    AddLegacyAutorotateMethod(className, shouldTo);
    ControllerClassMethods& methods = GetControllerClassMethods(className);
    // A null function leaves the class's present method in place, so a caller can replace just one
    // of them.
    if (supported)
        methods.supportedInterfaceOrientations = [supported](const ViewController&) { return supported(); };
    if (should)
        methods.shouldAutorotate = [should](const ViewController&) { return should(); };
}

void AddDefaultAutorotationMethods(const char* className)
{
    AddAutorotationMethods(className, &DefaultSupportedInterfaceOrientations, &DefaultShouldAutorotate,
                           &DefaultShouldAutorotateToInterfaceOrientation);
}

void AddStatusBarMethods(const char* className)
{
    ControllerClassMethods& methods = GetControllerClassMethods(className);
    methods.prefersStatusBarHidden = [](const ViewController&) { return StatusBarHiddenSetting(); };
    methods.preferredStatusBarStyle = [](const ViewController&)
    { return StatusBarLightStyleSetting() ? 1 : 0; };
}

void AddDefaultControllerMethods(const char* className)
{
    AddDefaultAutorotationMethods(className);
    AddStatusBarMethods(className);
}

bool DefaultShouldAutorotateToInterfaceOrientation(int orientation)
{
    const int requested = GetRequestedOrientation();
    if (requested == AutoRotation)
    {
        int mask = 0;
        EngineOrientationAndMaskOf(orientation, &mask);
        return IsOrientationEnabled(mask);
    }
    return orientation == requested;
}

unsigned DefaultSupportedInterfaceOrientations()
{
    const int requested = GetRequestedOrientation();
    if (requested == AutoRotation)
    {
        unsigned supported = 0;
        // The engine holds orientation n at bit n - 1 and the interface mask holds it at bit n.
        // With 1 and 4 enabled, engine bits 1 and 8 give 2 + 16 = 18; with all four the result is
        // 30.
        for (int n = 1; n <= 4; ++n)
            if (IsOrientationEnabled(1 << (n - 1)))
                supported |= 1u << n;
        return supported;
    }
    // A fixed request allows only itself: 3 gives 8.
    if (requested >= 1 && requested <= 4)
        return 1u << requested;
    // Other values, such as 0 for no request yet, fall back to portrait's bit.
    return 2;
}

bool DefaultShouldAutorotate()
{
    // The limits come from the supported mask, not from here.
    return true;
}

// Root controllers.

ViewController* CreateAutorotatingVeltoViewController(VeltoView* view)
{
    VeltoDefaultViewController* controller = new VeltoDefaultViewController();
    controller->AssignVeltoView(view);
    return controller;
}

ViewController* CreateVeltoViewControllerForOrientation(int orientation, VeltoView* view)
{
    VeltoViewControllerBase* controller = nullptr;
    switch (orientation)
    {
    case Portrait:
        controller = new VeltoPortraitOnlyViewController();
        break;
    case PortraitUpsideDown:
        controller = new VeltoPortraitUpsideDownOnlyViewController();
        break;
    case LandscapeLeft:
        controller = new VeltoLandscapeLeftOnlyViewController();
        break;
    case LandscapeRight:
        controller = new VeltoLandscapeRightOnlyViewController();
        break;
    default:
        // The null returned here makes TransitionToViewController keep the present controller.
        LogMessage("bad ScreenOrientation provided", 0, __FILE__, __LINE__, 2);
        return nullptr;
    }
    controller->AssignVeltoView(view);
    return controller;
}

ViewController* CreateRootViewController(VeltoView* view)
{
    const int requested = GetRequestedOrientation();
    // Before iOS 8 the autorotating controller serves fixed requests too, held to them by the
    // default orientation methods. From iOS 8 on each fixed orientation has its own controller
    // class.
    if (!ios80OrNewer || requested == AutoRotation)
        return CreateAutorotatingVeltoViewController(view);
    return CreateVeltoViewControllerForOrientation(requested, view);
}

// Orientation steps.

void TransitionToViewController(VeltoViewHierarchy& hierarchy, ViewController* controller)
{
    if (!controller)
        return;
    ViewController* old = hierarchy.rootController;
    // The old controller lets go of the root view before the new one takes it, so the two never
    // hold it together.
    if (old)
        old->SetView(nullptr);
    controller->SetView(hierarchy.rootView);
    hierarchy.rootController = controller;
    if (hierarchy.window)
        hierarchy.window->SetRootViewController(controller);
    if (hierarchy.rootView)
    {
        // Laid out at once, so that a changed size is marked before OnForcedOrientation reaches
        // DidRotate.
        hierarchy.rootView->SetNeedsLayout();
        hierarchy.rootView->LayoutIfNeeded();
    }
    // Deleted only when the window and the hierarchy point to the new controller. The test keeps a
    // controller that is passed in again alive.
    if (old != controller)
        delete old;
}

void OnForcedOrientation(VeltoViewHierarchy& hierarchy, int orientation)
{
    if (hierarchy.veltoView)
        hierarchy.veltoView->WillRotateTo(orientation);
    TransitionToViewController(hierarchy, CreateRootViewController(hierarchy.veltoView));
    if (hierarchy.veltoView)
        hierarchy.veltoView->DidRotate();
}

void OrientVelto(VeltoViewHierarchy& hierarchy, int orientation)
{
    // Rendering under way is finished before the turn may rebuild the surface; before the engine
    // is ready no frame needs finishing.
    if (veltoAppReady)
        FinishRendering();
    BeginAnimations();
    OnForcedOrientation(hierarchy, orientation);
    GetViewSystemState().statusBarOrientation = orientation;
    CommitAnimations();
    BeginAnimations();
    CommitAnimations();
}

void UpdateOrientationFromController(VeltoViewHierarchy& hierarchy, const ViewController* controller)
{
    int orientation = EngineOrientationOf(controller ? controller->GetInterfaceOrientation() : 0);
    // Told here as well so that the delegate hears of it without an engine view; with one,
    // WillRotateTo sends the message again.
    NotifyAppRenderDelegate(kPluginOnOrientationChange, &orientation);
    OrientVelto(hierarchy, orientation);
}

bool OrientationRequestPending(const VeltoViewHierarchy& hierarchy)
{
    // No request yet (0) leaves the view as it is.
    const int requested = GetRequestedOrientation();
    // The view's orientation changes in WillRotateTo, so a turn ends the pending state unless a
    // newer request arrives meanwhile.
    return requested >= 1 && requested <= 4 && hierarchy.veltoView &&
           requested != hierarchy.veltoView->ContentOrientation();
}

void CheckOrientationRequest(VeltoViewHierarchy& hierarchy)
{
    const int requested = GetRequestedOrientation();
    if (requested != AutoRotation)
    {
        // A request made by the turn's own frames is taken in the same step, so the view, the surface
        // and the screen's size turn together to the newest one. A script that turns on every frame
        // is followed a few turns at a time.
        const int kTurnsPerStep = 3;
        // The request is read anew on each turn, because OrientVelto can run player frames that
        // change it. After three turns the rest waits for the next call, and Repaint leaves the
        // surface check out until then.
        for (int turn = 0; turn < kTurnsPerStep && OrientationRequestPending(hierarchy); ++turn)
            OrientVelto(hierarchy, GetRequestedOrientation());
        // Lets a later return to auto-rotation install its controller again.
        gAutorotationApplied = false;
        return;
    }
    // Without this test the root controller would be replaced on every frame.
    if (!gAutorotationApplied)
    {
        TransitionToViewController(hierarchy, CreateRootViewController(hierarchy.veltoView));
        AttemptRotationToDeviceOrientation();
        gAutorotationApplied = true;
    }
}

bool IsAutorotationApplied()
{
    return gAutorotationApplied;
}

void ResetAutorotationAppliedForTests()
{
    gAutorotationApplied = false;
}
