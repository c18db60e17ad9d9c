/*
 * Models a small view system: transforms, screens, a tree of views, their controllers, windows,
 * and one shared record of device and status-bar state. A size change runs from SetBounds through
 * ResizeSubviews down the tree at once, while layout is only flagged and waits for LayoutIfNeeded.
 * Controller queries ask a table of functions installed per class name before the controller's own
 * answer. A rotation attempt goes from the key window to its root controller, which refits its
 * view and records the new status-bar orientation. Screens are owned here; views, controllers and
 * windows are joined by raw pointers that own nothing, so their destructors and setters have to
 * cut the links.
 */
#include "Host/app/Views.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <sys/stat.h>

#include <plist/plist.h>

#include "Host/app/AtomicFile.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"
#include "Host/app/NotificationCenter.h"
#include "Host/app/PropertyListText.h"

// Transforms.

AffineTransform AffineTransform::Rotation(float radians)
{
    AffineTransform t;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    // Quarter turns come out exact, so that swapped bounds stay whole.
    t.a = std::fabs(c) < 1e-6f ? 0.0f : c;
    t.b = std::fabs(s) < 1e-6f ? 0.0f : s;
    // With b at zero this is -0.0f, which still compares equal to 0.0f in IsIdentity. A quarter
    // turn gives a=0, b=1, c=-1, d=0.
    t.c = -t.b;
    t.d = t.a;
    return t;
}

// Applies this transform first and o second: points are row vectors, so x' = x*a + y*c + tx.
// Swapping the operands changes the result as soon as a turn or scale meets a translation.
AffineTransform AffineTransform::Concat(const AffineTransform& o) const
{
    AffineTransform r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = tx * o.a + ty * o.c + o.tx;
    r.ty = tx * o.b + ty * o.d + o.ty;
    return r;
}

AffineTransform AffineTransform::Invert() const
{
    const float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; identity is returned instead of dividing
    // by zero.
    if (det == 0.0f)
        return Identity();
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation is undone in the inverted axes. For a scale of 2 with tx=10, det is 4, a
    // becomes 0.5 and tx becomes -20/4 = -5, so x=3 maps to 16 and back to 3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

bool AffineTransform::IsIdentity() const
{
    // Exact comparison without a tolerance: a product of transforms that is off by rounding does
    // not count as identity.
    return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && tx == 0.0f && ty == 0.0f;
}

// Screens.

const char* const kScreenDidConnectNotification = "ScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "ScreenDidDisconnectNotification";

namespace
{
std::unique_ptr<Screen> gMainScreen;
// Held through unique_ptr so that a Screen keeps its address when the vector grows; callers hold
// plain pointers that last until the screen is disconnected or the screens are reset.
std::vector<std::unique_ptr<Screen>> gExternalScreens;
} // namespace

// Bounds are in points and the mode's size in pixels: 640x960 at scale 2 gives bounds of 320x480
// and a mode of 640x960. A zero, negative or NaN scale becomes 1, which keeps the division below
// valid.
Screen::Screen(int pixelWidth, int pixelHeight, float scale) : m_Scale(scale > 0.0f ? scale : 1.0f)
{
    m_Bounds = MakeRect(0.0f, 0.0f, pixelWidth / m_Scale, pixelHeight / m_Scale);
    m_CurrentMode.size = Size{static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
}

void Screen::SetCurrentMode(const ScreenMode& mode)
{
    // Bounds and scale stay as they were; the flag tells a mode that was set from the one the
    // constructor filled in.
    m_CurrentMode = mode;
    m_HasCurrentMode = true;
}

Screen* Screen::Main()
{
    // Created on first use from the device settings of that moment; later changes to them are not
    // picked up until ResetScreensForTests drops the screen.
    if (!gMainScreen)
    {
        const DeviceSettings& device = GetDeviceSettings();
        gMainScreen.reset(new Screen(device.screenWidth, device.screenHeight, device.screenScale));
        // The device's panel has the same scale as its points.
        gMainScreen->SetNativeScale(device.screenScale);
    }
    return gMainScreen.get();
}

std::vector<Screen*> Screen::GetScreens()
{
    std::vector<Screen*> screens;
    // The main screen is at index 0, so the list is not empty even with nothing connected.
    screens.push_back(Main());
    for (const std::unique_ptr<Screen>& screen : gExternalScreens)
        screens.push_back(screen.get());
    return screens;
}

Screen* ConnectScreen(int pixelWidth, int pixelHeight, float scale)
{
    gExternalScreens.emplace_back(new Screen(pixelWidth, pixelHeight, scale));
    // Taken before the post, because an observer may change the vector. The screen is listed and
    // set up by then, so observers can find it through GetScreens.
    Screen* screen = gExternalScreens.back().get();
    screen->SetSupportsOverscanCompensation(true);
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

void DisconnectScreen(Screen* screen)
{
    // Compared by address only, so a null or already disconnected pointer is not dereferenced and
    // simply finds nothing.
    auto found = std::find_if(gExternalScreens.begin(), gExternalScreens.end(),
                              [screen](const std::unique_ptr<Screen>& s) { return s.get() == screen; });
    if (found == gExternalScreens.end())
        return;
    // Posted before the erase, while the screen is still alive and listed, so observers can read
    // it.
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    // Looked up again: an observer may have changed the list.
    found = std::find_if(gExternalScreens.begin(), gExternalScreens.end(),
                         [screen](const std::unique_ptr<Screen>& s) { return s.get() == screen; });
    if (found != gExternalScreens.end())
        gExternalScreens.erase(found);
}

void ResetScreensForTests()
{
    gExternalScreens.clear();
    gMainScreen.reset();
}

// Views.

View::View(const Rect& frame)
{
    // Position lives in the centre, not in the bounds: a frame at (10, 20) of size 100x50 gives
    // bounds at the origin and a centre of (60, 45).
    m_Bounds = MakeRect(0.0f, 0.0f, frame.width, frame.height);
    m_CenterX = frame.x + frame.width * 0.5f;
    m_CenterY = frame.y + frame.height * 0.5f;
}

View::~View()
{
    // Subviews are not deleted, only detached, because the tree does not own them. The superview,
    // the children and the controller must all forget this view here, or they would keep a
    // dangling pointer.
    RemoveFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
    m_Subviews.clear();
    if (m_Controller && m_Controller->m_View == this)
        m_Controller->m_View = nullptr;
}

// Computed on each call from centre, bounds size and transform; the transform's translation and
// the bounds' origin take no part. Bounds of 320x480 under a quarter turn give a frame of 480x320
// around the same centre.
Rect View::GetFrame() const
{
    // The frame holds the transformed bounds.
    const float w = std::fabs(m_Bounds.width * m_Transform.a + m_Bounds.height * m_Transform.c);
    const float h = std::fabs(m_Bounds.width * m_Transform.b + m_Bounds.height * m_Transform.d);
    return MakeRect(m_CenterX - w * 0.5f, m_CenterY - h * 0.5f, w, h);
}

void View::SetFrame(const Rect& frame)
{
    m_CenterX = frame.x + frame.width * 0.5f;
    m_CenterY = frame.y + frame.height * 0.5f;
    Rect bounds = m_Bounds;
    bounds.width = frame.width;
    bounds.height = frame.height;
    // Goes through SetBounds, keeping the bounds' origin, so that a new size also reaches the
    // subviews and flags layout; a pure move does neither.
    SetBounds(bounds);
}

void View::SetBounds(const Rect& bounds)
{
    // Copied before the overwrite, since ResizeSubviews needs the difference between old and new
    // size. A change of origin alone triggers nothing.
    const Size oldSize = m_Bounds.GetSize();
    m_Bounds = bounds;
    if (oldSize.width != bounds.width || oldSize.height != bounds.height)
    {
        m_NeedsLayout = true;
        ResizeSubviews(oldSize);
    }
}

void View::ResizeSubviews(const Size& oldSize)
{
    if (!m_AutoresizesSubviews)
        return;
    // Each flexible dimension takes the whole change and the frame's origin stays put: when the
    // parent widens from 320 to 480, a flexible child 300 wide at x=10 becomes 460 wide, still at
    // x=10.
    const float dw = m_Bounds.width - oldSize.width;
    const float dh = m_Bounds.height - oldSize.height;
    for (View* child : m_Subviews)
    {
        const int mask = child->m_AutoresizingMask;
        if (!(mask & (kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight)))
            continue;
        Rect frame = child->GetFrame();
        if (mask & kViewAutoresizingFlexibleWidth)
            frame.width += dw;
        if (mask & kViewAutoresizingFlexibleHeight)
            frame.height += dh;
        // A turned subview keeps its turn; only its size follows.
        Rect bounds = child->GetBounds();
        // A quarter turn has a at 0 and an upright view has it at 1 or -1. A turned child whose
        // frame becomes 480x320 needs bounds of 320x480. Centre and bounds are set directly
        // because SetFrame would copy the frame's size unswapped.
        const bool quarterTurn = std::fabs(child->m_Transform.a) < 0.5f;
        bounds.width = quarterTurn ? frame.height : frame.width;
        bounds.height = quarterTurn ? frame.width : frame.height;
        child->m_CenterX = frame.x + frame.width * 0.5f;
        child->m_CenterY = frame.y + frame.height * 0.5f;
        // Recurses: a changed size resizes the child's own subviews in turn.
        child->SetBounds(bounds);
    }
}

void View::SetContentScaleFactor(float scale)
{
    m_ContentScale = scale;
}

void View::AddSubview(View* view)
{
    if (!view || view == this)
        return;
    // Adding a view twice only moves it to the front, so a view appears once among its siblings.
    if (view->m_Superview == this)
    {
        BringSubviewToFront(view);
        return;
    }
    // A view has one superview at a time, so it leaves the former one before the new link is set.
    // The last entry of m_Subviews is the frontmost.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::RemoveFromSuperview()
{
    if (!m_Superview)
        return;
    std::vector<View*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::BringSubviewToFront(View* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

Window* View::GetWindow() const
{
    // The search starts at the view itself, so a Window returns itself; a view in no window gives
    // null.
    const View* view = this;
    while (view)
    {
        if (Window* window = dynamic_cast<Window*>(const_cast<View*>(view)))
            return window;
        view = view->m_Superview;
    }
    return nullptr;
}

void View::LayoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Cleared before the layout runs, so that a size change made by LayoutSubviews flags the
        // view again for the next call instead of being lost. Children are visited even when this
        // view needed no layout.
        m_NeedsLayout = false;
        LayoutSubviews();
    }
    // Copied: a layout may change the tree.
    const std::vector<View*> children = m_Subviews;
    for (View* child : children)
        child->LayoutIfNeeded();
}

bool ImageView::LoadImage(const std::string& path)
{
    struct stat info;
    // Only checks that a regular file is there; nothing is decoded. A failed load also forgets the
    // earlier image. stat follows symbolic links, so a link to a regular file passes.
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        m_ImagePath.clear();
        return false;
    }
    m_ImagePath = path;
    return true;
}

// View controllers.

namespace
{
std::map<std::string, ControllerClassMethods>& ControllerMethodTable()
{
    // A function-local static exists from the first call on, so even code running during static
    // initialisation can install methods.
    static std::map<std::string, ControllerClassMethods> table;
    return table;
}
} // namespace

ControllerClassMethods& GetControllerClassMethods(const std::string& className)
{
    // Adds an empty entry for a new name, which behaves like no entry because each query checks
    // its function before calling it. The reference stays valid while other classes are added,
    // until the table is cleared.
    return ControllerMethodTable()[className];
}

void ResetControllerClassMethodsForTests()
{
    ControllerMethodTable().clear();
}

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Counterpart of the view's destructor: whichever goes first clears the other's pointer, and
    // neither deletes the other.
    if (m_View && m_View->m_Controller == this)
        m_View->m_Controller = nullptr;
}

void ViewController::SetView(View* view)
{
    if (m_View == view)
        return;
    // View and controller point at each other, so both old links are cut before the new pair is
    // made: this controller's former view, then the new view's former controller. The view is not
    // put into a window here.
    if (m_View && m_View->m_Controller == this)
        m_View->m_Controller = nullptr;
    m_View = view;
    if (view)
    {
        if (view->m_Controller && view->m_Controller != this)
            view->m_Controller->m_View = nullptr;
        view->m_Controller = this;
    }
}

const ControllerClassMethods* ViewController::FindInstalledMethods() const
{
    const std::map<std::string, ControllerClassMethods>& table = ControllerMethodTable();
    // Uses find rather than GetControllerClassMethods so that a query adds no entries. Only the
    // exact class name is looked up, not that of a base class.
    auto found = table.find(GetClassName());
    return found != table.end() ? &found->second : nullptr;
}

bool ViewController::OwnShouldAutorotateToInterfaceOrientation(int orientation) const
{
    // Orientation n is bit 1 << n, so a mask of 10 (2 + 8) allows orientations 1 and 3. The range
    // check comes first and keeps the shift valid. The mask may itself come from an installed
    // method.
    return orientation >= 1 && orientation <= 4 &&
           (SupportedInterfaceOrientations() & (1u << orientation)) != 0;
}

bool ViewController::ShouldAutorotateToInterfaceOrientation(int orientation) const
{
    // The installed function replaces the own answer. If it asked this same query of the same
    // controller it would be called again without end. The queries below follow the same pattern.
    const ControllerClassMethods* methods = FindInstalledMethods();
    if (methods && methods->shouldAutorotateToInterfaceOrientation)
        return methods->shouldAutorotateToInterfaceOrientation(*this, orientation);
    return OwnShouldAutorotateToInterfaceOrientation(orientation);
}

unsigned ViewController::SupportedInterfaceOrientations() const
{
    const ControllerClassMethods* methods = FindInstalledMethods();
    if (methods && methods->supportedInterfaceOrientations)
        return methods->supportedInterfaceOrientations(*this);
    return OwnSupportedInterfaceOrientations();
}

bool ViewController::ShouldAutorotate() const
{
    const ControllerClassMethods* methods = FindInstalledMethods();
    if (methods && methods->shouldAutorotate)
        return methods->shouldAutorotate(*this);
    return OwnShouldAutorotate();
}

bool ViewController::PrefersStatusBarHidden() const
{
    const ControllerClassMethods* methods = FindInstalledMethods();
    if (methods && methods->prefersStatusBarHidden)
        return methods->prefersStatusBarHidden(*this);
    return OwnPrefersStatusBarHidden();
}

int ViewController::PreferredStatusBarStyle() const
{
    const ControllerClassMethods* methods = FindInstalledMethods();
    if (methods && methods->preferredStatusBarStyle)
        return methods->preferredStatusBarStyle(*this);
    return OwnPreferredStatusBarStyle();
}

void ViewController::WillRotateToInterfaceOrientation(int, double) {}
void ViewController::DidRotateFromInterfaceOrientation(int) {}
void ViewController::ViewWillAppear(bool) {}
void ViewController::ViewDidAppear(bool) {}
void ViewController::ViewWillDisappear(bool) {}
void ViewController::ViewDidDisappear(bool) {}

namespace
{
// The window's bounds as a root view of that orientation sees them.
void FitRootView(Window* window, View* view, int orientation)
{
    if (!window || !view)
        return;
    // The sides are swapped when the window's shape disagrees with the orientation: a 320x480
    // window with a landscape orientation gives the view 480x320, while a window already 480x320
    // is used as it is. Only the view's size changes, not its centre.
    const Rect windowBounds = window->GetBounds();
    const bool swap =
        IsLandscapeInterfaceOrientation(orientation) != (windowBounds.width > windowBounds.height);
    Rect bounds = view->GetBounds();
    bounds.width = swap ? windowBounds.height : windowBounds.width;
    bounds.height = swap ? windowBounds.width : windowBounds.height;
    view->SetBounds(bounds);
}
} // namespace

void ViewController::RotateInterfaceTo(int orientation)
{
    // An unknown or unchanged orientation returns before any callback runs.
    if (orientation < 1 || orientation > 4 || orientation == m_InterfaceOrientation)
        return;
    const int from = m_InterfaceOrientation;
    // Runs while the controller still reports the old orientation;
    // DidRotateFromInterfaceOrientation runs after the refit and gets the old value as its
    // argument.
    WillRotateToInterfaceOrientation(orientation, 0.0);
    m_InterfaceOrientation = orientation;
    Window* window = m_View ? m_View->GetWindow() : nullptr;
    // Only a window's root controller resizes its view and moves the status bar; another
    // controller just records its own orientation.
    if (window && window->GetRootViewController() == this)
    {
        FitRootView(window, m_View, orientation);
        GetViewSystemState().statusBarOrientation = orientation;
    }
    DidRotateFromInterfaceOrientation(from);
}

// Windows.

namespace
{
// Not owned; cleared when that window is hidden or destroyed.
Window* gKeyWindow = nullptr;
} // namespace

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window()
{
    if (gKeyWindow == this)
        gKeyWindow = nullptr;
}

void Window::SetRootViewController(ViewController* controller)
{
    if (controller == m_RootController)
        return;
    // Callbacks keep a fixed order: the old root will disappear, the new one will appear, then the
    // switch and refit, then the old did disappear and the new did appear.
    ViewController* old = m_RootController;
    if (old)
        old->ViewWillDisappear(false);
    if (controller)
        controller->ViewWillAppear(false);
    // The window does not own the controller, so it must stay alive for as long as it is the root.
    m_RootController = controller;
    if (controller)
    {
        // The new root takes over the interface orientation, as far as it supports it.
        const int current = old ? old->GetInterfaceOrientation() : GetViewSystemState().statusBarOrientation;
        const unsigned supported = controller->SupportedInterfaceOrientations();
        int orientation = current;
        if (!(supported & (1u << current)))
        {
            // Takes the lowest supported orientation: with current 1 and a mask of 24
            // (orientations 3 and 4) the result is 3. A mask with none of the four keeps the
            // current one.
            for (int o = 1; o <= 4; ++o)
                if (supported & (1u << o))
                {
                    orientation = o;
                    break;
                }
        }
        // Written directly rather than through RotateInterfaceTo, so a change of root runs no
        // rotation callbacks and leaves statusBarOrientation alone.
        controller->m_InterfaceOrientation = orientation;
        if (View* view = controller->GetView())
        {
            // Moves the view here from another superview, or to the front if it is already in this
            // window; its size is fitted afterwards.
            AddSubview(view);
            FitRootView(this, view, orientation);
        }
    }
    if (old)
        old->ViewDidDisappear(false);
    if (controller)
        controller->ViewDidAppear(false);
}

void Window::MakeKeyAndVisible()
{
    // The former key window loses only that role and keeps its visible flag.
    gKeyWindow = this;
    m_Visible = true;
}

void Window::Hide()
{
    m_Visible = false;
    // No other window is promoted, so there may be no key window afterwards.
    if (gKeyWindow == this)
        gKeyWindow = nullptr;
}

Window* Window::GetKeyWindow()
{
    return gKeyWindow;
}

void Window::AttemptRotationToDeviceOrientation()
{
    ViewController* controller = m_RootController;
    if (!controller)
        return;
    const unsigned supported = controller->SupportedInterfaceOrientations();
    const int device = GetViewSystemState().deviceOrientation;
    // The device's orientation wins only if the controller autorotates and supports it.
    // RotateInterfaceTo does nothing when it is already current.
    if (controller->ShouldAutorotate() && (supported & (1u << device)))
    {
        controller->RotateInterfaceTo(device);
        return;
    }
    // Reached when the device's orientation was not taken. An interface in an unsupported
    // orientation is moved to the lowest supported one, even if the controller does not
    // autorotate; a supported one stays.
    if (!(supported & (1u << controller->GetInterfaceOrientation())))
    {
        for (int o = 1; o <= 4; ++o)
            if (supported & (1u << o))
            {
                controller->RotateInterfaceTo(o);
                return;
            }
    }
}

// System state.

namespace
{
ViewSystemState gViewSystemState;
} // namespace

ViewSystemState& GetViewSystemState()
{
    return gViewSystemState;
}

void ResetViewSystemStateForTests()
{
    // Assigned in place, so references from GetViewSystemState stay valid and see the defaults.
    // The key window is forgotten, not destroyed.
    gViewSystemState = ViewSystemState();
    gKeyWindow = nullptr;
}

void SetAnimationsEnabled(bool enabled)
{
    gViewSystemState.animationsEnabled = enabled;
}

void BeginAnimations()
{
    ++gViewSystemState.openAnimationTransactions;
}

void CommitAnimations()
{
    // A commit without a matching begin is ignored, so the count of open transactions does not go
    // below zero through it.
    if (gViewSystemState.openAnimationTransactions > 0)
        --gViewSystemState.openAnimationTransactions;
}

void AttemptRotationToDeviceOrientation()
{
    // Counted even when there is no key window to rotate.
    ++gViewSystemState.rotationAttempts;
    if (Window* window = Window::GetKeyWindow())
        window->AttemptRotationToDeviceOrientation();
}

std::vector<std::string> GetBundleStringArray(const std::string& key)
{
    // The file is read again on each call. An unreadable file, a missing key and a value that is
    // not an array all give the same empty list.
    std::vector<std::string> values;
    const std::string path = Bundle::Main().GetPath() + "/Info.plist";
    std::string bytes;
    std::string reason;
    const SavedFileRead read = ReadSavedFile(path, &bytes, size_t(16) << 20, &reason);
    if (read != kSavedFileRead)
    {
        // Read whole at the start; a disk failing since then gives no list.
        if (read != kSavedFileMissing)
            fprintf(stderr, "%s\n", reason.c_str());
        return values;
    }
    plist_t root = nullptr;
    if (ReadPropertyListDictionary(bytes, &root) != kPropertyListRead)
        return values;
    // Belongs to root and must not be freed on its own; null when the key is absent.
    plist_t array = plist_dict_get_item(root, key.c_str());
    if (array && plist_get_node_type(array) == PLIST_ARRAY)
    {
        const uint32_t count = plist_array_get_size(array);
        for (uint32_t i = 0; i < count; ++i)
        {
            std::string text;
            // Elements that cannot be read as strings are skipped, so positions in the result may
            // differ from those in the array.
            if (ReadPropertyListString(plist_array_get_item(array, i), &text))
                values.push_back(text);
        }
    }
    // Frees the array and its elements too, so it has to come after the last use of them; the
    // strings were copied into values.
    plist_free(root);
    return values;
}
