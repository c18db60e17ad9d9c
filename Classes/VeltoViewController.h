#pragma once
// The view controllers that host the engine view: one that rotates freely and four locked to one
// orientation; the installers that add autorotation and status-bar answers to a controller class;
// and the orientation steps of the view hierarchy (root controller, forced orientation,
// transitions) that the application delegate runs. Orientations are the engine's 1 to 4 (and 5 for
// auto-rotation). Main thread only.
#include "Host/app/Views.h"

class VeltoView;

class VeltoViewControllerBase : public ViewController
{
public:
    // Installs the status-bar answers (the Info.plist's cached settings) for the class.
    VeltoViewControllerBase();
    const char* GetClassName() const override { return "VeltoViewControllerBase"; }

    void AssignVeltoView(VeltoView* view) { _veltoView = view; }
    VeltoView* GetVeltoView() const { return _veltoView; }

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;

protected:
    bool OwnPrefersStatusBarHidden() const override;
    int OwnPreferredStatusBarStyle() const override;

private:
    VeltoView* _veltoView = nullptr; // not owned
};

// Free rotation; its answers come from the installed default methods.
class VeltoDefaultViewController : public VeltoViewControllerBase
{
public:
    const char* GetClassName() const override { return "VeltoDefaultViewController"; }
};

class VeltoPortraitOnlyViewController : public VeltoViewControllerBase
{
public:
    const char* GetClassName() const override { return "VeltoPortraitOnlyViewController"; }

protected:
    unsigned OwnSupportedInterfaceOrientations() const override { return 2; }
};

class VeltoPortraitUpsideDownOnlyViewController : public VeltoViewControllerBase
{
public:
    const char* GetClassName() const override { return "VeltoPortraitUpsideDownOnlyViewController"; }

protected:
    unsigned OwnSupportedInterfaceOrientations() const override { return 4; }
};

class VeltoLandscapeLeftOnlyViewController : public VeltoViewControllerBase
{
public:
    const char* GetClassName() const override { return "VeltoLandscapeLeftOnlyViewController"; }

protected:
    unsigned OwnSupportedInterfaceOrientations() const override { return 8; }
};

class VeltoLandscapeRightOnlyViewController : public VeltoViewControllerBase
{
public:
    const char* GetClassName() const override { return "VeltoLandscapeRightOnlyViewController"; }

protected:
    unsigned OwnSupportedInterfaceOrientations() const override { return 16; }
};

// Status-bar settings from the Info.plist, read once: hidden ("UIStatusBarHidden", true when
// absent) and the light style ("UIStatusBarStyle" "UIStatusBarStyleBlackOpaque" or
// "UIStatusBarStyleBlackTranslucent").
bool StatusBarHiddenSetting();
bool StatusBarLightStyleSetting();

// The run-time installers of the answers, by class name.
typedef bool (*ShouldAutorotateToFunction)(int orientation);
typedef unsigned (*SupportedOrientationsFunction)();
typedef bool (*ShouldAutorotateFunction)();
// Before iOS 6.0 only: shouldAutorotateToInterfaceOrientation.
void AddLegacyAutorotateMethod(const char* className, ShouldAutorotateToFunction function);
void AddAutorotationMethods(const char* className, SupportedOrientationsFunction supported,
                            ShouldAutorotateFunction should, ShouldAutorotateToFunction shouldTo);
void AddDefaultAutorotationMethods(const char* className);
void AddStatusBarMethods(const char* className);
void AddDefaultControllerMethods(const char* className);

// The default answers, driven by the engine's requested orientation.
bool DefaultShouldAutorotateToInterfaceOrientation(int orientation);
unsigned DefaultSupportedInterfaceOrientations();
bool DefaultShouldAutorotate();

// AttemptRotationToDeviceOrientation is the view system's (Host/app/Views.h).

// Root controllers, given the engine view. Before iOS 8.0 or with auto-rotation requested, the free
// controller; else the one locked to the requested orientation; any other request fails the
// assertion "bad ScreenOrientation provided" and gives null. The caller owns the controller.
ViewController* CreateRootViewController(VeltoView* view);
ViewController* CreateAutorotatingVeltoViewController(VeltoView* view);
ViewController* CreateVeltoViewControllerForOrientation(int orientation, VeltoView* view);

// The view hierarchy the orientation steps act on: the application delegate's fields. The root
// controller is owned by the hierarchy: a transition frees the one it replaces.
struct VeltoViewHierarchy
{
    VeltoView* veltoView = nullptr;
    Window* window = nullptr;
    View* rootView = nullptr;
    ViewController* rootController = nullptr;
};

// The old root controller loses its view (and is freed), the new one gets the root view, becomes
// the window's root controller, and the root view lays out its subviews.
void TransitionToViewController(VeltoViewHierarchy& hierarchy, ViewController* controller);
// The engine view's WillRotateTo, a transition to a new root controller, then its DidRotate.
void OnForcedOrientation(VeltoViewHierarchy& hierarchy, int orientation);
// FinishRendering first when the game is shown; then, in an animation transaction, the forced
// orientation and the status bar's orientation.
void OrientVelto(VeltoViewHierarchy& hierarchy, int orientation);
// The controller's interface orientation as the engine's: the render delegate hears it, then
// OrientVelto with it.
void UpdateOrientationFromController(VeltoViewHierarchy& hierarchy, const ViewController* controller);
// Once per frame: a fixed request the view does not show yet orients it, and so does a newer one
// made while it turns; an auto-rotation request rebuilds the root controller once and asks the
// system to rotate.
void CheckOrientationRequest(VeltoViewHierarchy& hierarchy);
// Whether a fixed orientation request waits for the view to turn.
bool OrientationRequestPending(const VeltoViewHierarchy& hierarchy);
// Whether the last auto-rotation request has been applied.
bool IsAutorotationApplied();
void ResetAutorotationAppliedForTests();
