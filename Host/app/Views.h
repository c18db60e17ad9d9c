#pragma once
// Screens, views, windows and view controllers as plain records: geometry (frame, bounds, content
// scale, transform), the subview tree, and the answers the shell asks of them (orientations,
// status bar, appearance callbacks). Nothing is drawn here; the GL drawable of a view's layer is
// Host/gl's. Main thread only.
//
// Points, not pixels: a view's size in pixels is its bounds' size times its content scale.
// Orientations are the interface orientations 1 portrait, 2 portrait upside down, 3 landscape
// left, 4 landscape right (as the system numbers them for the engine); a mask has bit 1 << n set
// for orientation n.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Size
{
    float width = 0.0f;
    float height = 0.0f;
};

struct Rect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Size GetSize() const { return Size{width, height}; }
};

inline Rect MakeRect(float x, float y, float width, float height)
{
    Rect rect;
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

// A 2D affine transform [a b 0; c d 0; tx ty 1], applied to row vectors: (x, y) maps to
// (a x + c y + tx, b x + d y + ty).
struct AffineTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static AffineTransform Identity() { return AffineTransform(); }
    static AffineTransform Rotation(float radians);
    // This transform followed by other.
    AffineTransform Concat(const AffineTransform& other) const;
    // The identity when the transform cannot be inverted.
    AffineTransform Invert() const;
    bool IsIdentity() const;
};

enum InterfaceOrientation
{
    kInterfaceOrientationUnknown = 0,
    kInterfaceOrientationPortrait = 1,
    kInterfaceOrientationPortraitUpsideDown = 2,
    kInterfaceOrientationLandscapeLeft = 3,
    kInterfaceOrientationLandscapeRight = 4,
};

enum InterfaceOrientationMask
{
    kInterfaceOrientationMaskPortrait = 1 << 1,
    kInterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    kInterfaceOrientationMaskLandscapeLeft = 1 << 3,
    kInterfaceOrientationMaskLandscapeRight = 1 << 4,
    kInterfaceOrientationMaskAll = 30,
};

inline bool IsLandscapeInterfaceOrientation(int orientation)
{
    return orientation == kInterfaceOrientationLandscapeLeft ||
           orientation == kInterfaceOrientationLandscapeRight;
}

// Autoresizing: flexible width (2) and height (16).
enum ViewAutoresizing
{
    kViewAutoresizingNone = 0,
    kViewAutoresizingFlexibleWidth = 1 << 1,
    kViewAutoresizingFlexibleHeight = 1 << 4,
};

// A screen and its display mode. The main screen is the device's (its size and scale come from
// the device settings); tests add external screens with ConnectScreen.
struct ScreenMode
{
    // In pixels.
    Size size;
};

class Screen
{
public:
    // Pixels and scale; bounds are pixels over scale, in points.
    Screen(int pixelWidth, int pixelHeight, float scale);

    Rect GetBounds() const { return m_Bounds; }
    float GetScale() const { return m_Scale; }
    // The scale of the panel itself; 0 where the screen does not report one.
    void SetNativeScale(float scale) { m_NativeScale = scale; }
    // The native scale where there is one, else the scale.
    float GetEffectiveScale() const { return m_NativeScale > 0.0f ? m_NativeScale : m_Scale; }

    // No current mode gives a zero size.
    bool HasCurrentMode() const { return m_HasCurrentMode; }
    ScreenMode GetCurrentMode() const { return m_CurrentMode; }
    void SetCurrentMode(const ScreenMode& mode);
    bool HasPreferredMode() const { return m_HasPreferredMode; }
    ScreenMode GetPreferredMode() const { return m_PreferredMode; }

    // Overscan compensation (mode 2 insets the framebuffer): only external screens support it.
    bool SupportsOverscanCompensation() const { return m_SupportsOverscan; }
    void SetSupportsOverscanCompensation(bool supports) { m_SupportsOverscan = supports; }
    int GetOverscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(int mode) { m_OverscanCompensation = mode; }

    // The main screen, made from the device settings on first use; null after
    // ResetScreensForTests until used again.
    static Screen* Main();
    // The system's screen list: the main screen first, then the connected ones.
    static std::vector<Screen*> GetScreens();

private:
    Rect m_Bounds;
    float m_Scale;
    float m_NativeScale = 0.0f;
    ScreenMode m_CurrentMode;
    ScreenMode m_PreferredMode;
    bool m_HasCurrentMode = true;
    bool m_HasPreferredMode = false;
    bool m_SupportsOverscan = false;
    int m_OverscanCompensation = 0;
};

// The screen notifications; their object is the screen.
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;
// Adds an external screen to the list and posts the connect notification (the list keeps it).
Screen* ConnectScreen(int pixelWidth, int pixelHeight, float scale);
// Posts the disconnect notification, then removes the screen from the list and frees it. The main
// screen cannot be disconnected.
void DisconnectScreen(Screen* screen);
// Drops every screen, the main one included, so that the next Main() reads the device settings
// again (tests).
void ResetScreensForTests();

class ViewController;

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class's name, for the checks that ask what kind of view they hold.
    virtual const char* GetClassName() const { return "View"; }

    Rect GetFrame() const;
    void SetFrame(const Rect& frame);
    // Origin and size in the view's own coordinates; a new size lays the view out at the next
    // LayoutIfNeeded.
    Rect GetBounds() const { return m_Bounds; }
    void SetBounds(const Rect& bounds);
    float GetCenterX() const { return m_CenterX; }
    float GetCenterY() const { return m_CenterY; }
    AffineTransform GetTransform() const { return m_Transform; }
    void SetTransform(const AffineTransform& transform) { m_Transform = transform; }

    float GetContentScaleFactor() const { return m_ContentScale; }
    virtual void SetContentScaleFactor(float scale);
    int GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(int mask) { m_AutoresizingMask = mask; }
    void SetAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }

    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    bool IsAccessibilityElement() const { return m_AccessibilityElement; }
    void SetIsAccessibilityElement(bool element) { m_AccessibilityElement = element; }
    // Accessibility traits; kAccessibilityTraitAllowsDirectInteraction lets touches through.
    void SetAccessibilityTraits(uint64_t traits) { m_AccessibilityTraits = traits; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // The subview tree. A view is in at most one superview; AddSubview moves it there (to the
    // front). Superviews do not own their subviews.
    View* GetSuperview() const { return m_Superview; }
    const std::vector<View*>& GetSubviews() const { return m_Subviews; }
    void AddSubview(View* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(View* view);
    // The window the view is in, or null.
    class Window* GetWindow() const;

    // Layout: a changed bounds size marks the view; LayoutIfNeeded then calls LayoutSubviews once.
    // Subviews with flexible width or height follow their superview's size change first when the
    // superview autoresizes its subviews.
    void SetNeedsLayout() { m_NeedsLayout = true; }
    void LayoutIfNeeded();
    virtual void LayoutSubviews() {}

    // The view controller whose view this is, or null.
    ViewController* GetViewController() const { return m_Controller; }

private:
    friend class ViewController;
    void ResizeSubviews(const Size& oldSize);

    Rect m_Bounds;
    float m_CenterX = 0.0f;
    float m_CenterY = 0.0f;
    AffineTransform m_Transform;
    float m_ContentScale = 1.0f;
    int m_AutoresizingMask = kViewAutoresizingNone;
    bool m_AutoresizesSubviews = true;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    bool m_AccessibilityElement = false;
    uint64_t m_AccessibilityTraits = 0;
    bool m_Hidden = false;
    bool m_NeedsLayout = true;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
    ViewController* m_Controller = nullptr;
};

enum : uint64_t
{
    kAccessibilityTraitAllowsDirectInteraction = 1ull << 13,
};

// An image view: the image is the file it was loaded from (empty: no image).
class ImageView : public View
{
public:
    explicit ImageView(const Rect& frame) : View(frame) {}
    const char* GetClassName() const override { return "ImageView"; }

    bool HasImage() const { return !m_ImagePath.empty(); }
    // False (and no image) when the file does not exist.
    bool LoadImage(const std::string& path);
    void ClearImage() { m_ImagePath.clear(); }

private:
    std::string m_ImagePath;
};

// What installers add to a controller class at run time: answers found by class name before the
// class's own. Every entry is optional.
struct ControllerClassMethods
{
    std::function<bool(const ViewController&, int orientation)> shouldAutorotateToInterfaceOrientation;
    std::function<unsigned(const ViewController&)> supportedInterfaceOrientations;
    std::function<bool(const ViewController&)> shouldAutorotate;
    std::function<bool(const ViewController&)> prefersStatusBarHidden;
    std::function<int(const ViewController&)> preferredStatusBarStyle;
};
// The methods installed for a class name (created empty on first use).
ControllerClassMethods& GetControllerClassMethods(const std::string& className);
void ResetControllerClassMethodsForTests();

class ViewController
{
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual const char* GetClassName() const { return "ViewController"; }

    // The controller's view; not owned. Setting one takes it from its earlier controller.
    View* GetView() const { return m_View; }
    void SetView(View* view);
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    // The orientation the interface is shown in.
    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    // Answers, from the methods installed for the class name first, else the class's own.
    bool ShouldAutorotateToInterfaceOrientation(int orientation) const;
    unsigned SupportedInterfaceOrientations() const;
    bool ShouldAutorotate() const;
    bool PrefersStatusBarHidden() const;
    int PreferredStatusBarStyle() const;

    // Rotation: the window calls these around a change of interface orientation.
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration);
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation);
    // Appearance: the window calls these when the controller becomes or stops being its root.
    virtual void ViewWillAppear(bool animated);
    virtual void ViewDidAppear(bool animated);
    virtual void ViewWillDisappear(bool animated);
    virtual void ViewDidDisappear(bool animated);

    // Turns the interface to an orientation: the rotation callbacks run, and a root controller's
    // view is resized to the window's bounds in that orientation. Does nothing when the interface
    // already has it.
    void RotateInterfaceTo(int orientation);

protected:
    // The class's own answers.
    virtual bool OwnShouldAutorotateToInterfaceOrientation(int orientation) const;
    virtual unsigned OwnSupportedInterfaceOrientations() const { return kInterfaceOrientationMaskAll; }
    virtual bool OwnShouldAutorotate() const { return true; }
    virtual bool OwnPrefersStatusBarHidden() const { return false; }
    virtual int OwnPreferredStatusBarStyle() const { return 0; }

private:
    friend class View;
    friend class Window;
    const ControllerClassMethods* FindInstalledMethods() const;

    View* m_View = nullptr;
    bool m_WantsFullScreenLayout = false;
    int m_InterfaceOrientation = kInterfaceOrientationPortrait;
};

class Window : public View
{
public:
    explicit Window(const Rect& frame);
    ~Window() override;
    const char* GetClassName() const override { return "Window"; }

    // Null detaches the window from every screen.
    void SetScreen(Screen* screen) { m_Screen = screen; }

    // The new root controller's view fills the window in the controller's orientation; the old
    // one's view disappears and the new one's appears. The controller is not owned.
    ViewController* GetRootViewController() const { return m_RootController; }
    void SetRootViewController(ViewController* controller);

    void MakeKeyAndVisible();
    bool IsVisible() const { return m_Visible; }
    // Hides the window; the key window stops being key.
    void Hide();

    // The key window, or null.
    static Window* GetKeyWindow();

    // Asks the root controller whether the device orientation is one it supports and may rotate
    // to now, and turns the interface to it when so; otherwise, when the current interface
    // orientation is no longer supported, to the first supported one.
    void AttemptRotationToDeviceOrientation();

private:
    Screen* m_Screen = nullptr;
    ViewController* m_RootController = nullptr;
    bool m_Visible = false;
};

// The system state the shell reads and sets beside its views.
struct ViewSystemState
{
    bool animationsEnabled = true;
    int statusBarOrientation = kInterfaceOrientationPortrait;
    // The system idle timer; disabled keeps the screen awake.
    bool idleTimerDisabled = false;
    bool generatesDeviceOrientationNotifications = false;
    // The way the device is held (an interface orientation; a test turns it).
    int deviceOrientation = kInterfaceOrientationPortrait;
    // AttemptRotationToDeviceOrientation calls so far.
    int rotationAttempts = 0;
    // Open animation transactions (BeginAnimations without CommitAnimations).
    int openAnimationTransactions = 0;
};
ViewSystemState& GetViewSystemState();
void ResetViewSystemStateForTests();

// A string array of the running bundle's Info.plist ("UISupportedInterfaceOrientations"); empty
// when the key is missing or holds something else. Non-string elements are skipped.
std::vector<std::string> GetBundleStringArray(const std::string& key);

void SetAnimationsEnabled(bool enabled);
void BeginAnimations();
void CommitAnimations();
// Asks the key window's root controller to turn to the device orientation (see Window).
void AttemptRotationToDeviceOrientation();
