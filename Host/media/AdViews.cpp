/*
 * Keeps an ad banner placed inside a parent view and tracks an interstitial ad from request to
 * presentation, reporting to the engine through replaceable hooks. Banner calls that change the
 * layout, the user centre or visibility store their state and then run one shared layout pass,
 * which sizes the view before it computes the centre. Interstitials share a single file-wide
 * presentation state, which Show and the main view's disappear and appear callbacks must move
 * through in that order for the engine to pause and resume.
 */
#include "Host/media/AdViews.h"

#include <stdio.h>

#include "Host/app/Device.h"
#include "Host/app/Views.h"

namespace
{
// The banner sizes the ad service answers in points: a standard banner spans its parent's width.
const float kStandardBannerHeight = 50.0f;
const float kMediumRectangleWidth = 300.0f;
const float kMediumRectangleHeight = 250.0f;

// 0 is idle, 1 means Show was called, 2 means the main view is gone and the engine is paused. All
// interstitials share it, so it outlives any one of them.
int s_PresentationState = 0;

// Kinds sent here: 1 when a banner action finishes, 2 when a banner ad loads, 3 when an
// interstitial loads. The hook is looked up at each call, so it may be installed or cleared at any
// time.
void RaiseAdEvent(int kind)
{
    if (AdEventRaiser raise = GetAdHostHooks().raiseEvent)
        raise(kind);
}

void PauseEngine(bool paused)
{
    if (AdPauseEntry pause = GetAdHostHooks().pause)
        pause(paused);
}

void UpdateOrientation()
{
    if (AdOrientationUpdate update = GetAdHostHooks().updateOrientation)
        update();
}

// A fraction of a parent measure; a parent without size gives 0, not a ratio that is not finite.
float Fraction(float value, float parent)
{
    return parent > 0.0f ? value / parent : 0.0f;
}
} // namespace

AdHostHooks& GetAdHostHooks()
{
    static AdHostHooks s_Hooks;
    return s_Hooks;
}

bool AdBannerTypeAvailable(int type)
{
    if (type == 0)
        return true;
    if (type == 1)
        return CompareVersionStrings(GetDeviceSettings().systemVersion, "6.0") >= 0;
    return false;
}

// Without a parent the view stays detached, and each layout pass returns early.
AdBanner::AdBanner(View* parent, int layout, int type)
    : m_View(new View(Rect())), m_Layout(layout), m_Type(type)
{
    if (parent != nullptr)
    {
        m_View->SetContentScaleFactor(GetDeviceSettings().screenScale);
        m_View->SetBounds(parent->GetBounds());
        m_View->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
        parent->AddSubview(m_View);
    }
    LayoutBannerImpl();
}

AdBanner::~AdBanner()
{
    m_View->RemoveFromSuperview();
    delete m_View;
}

void AdBanner::LayoutBanner(int layout)
{
    m_Layout = layout;
    LayoutBannerImpl();
}

// Changes nothing visible unless the layout is -1 or, for a medium rectangle, one of its two-bit
// fields is 3; the centre is stored either way.
void AdBanner::PositionForUserLayout(float centerX, float centerY)
{
    m_UserCenterX = centerX;
    m_UserCenterY = centerY;
    LayoutBannerImpl();
}

void AdBanner::ShowBanner(bool show)
{
    // Hiding is done by position, not by this flag: with show false the layout moves the banner
    // below the parent. Clearing the flag also undoes what OrientationWillChange set.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    LayoutBannerImpl();
}

// Takes the top edge as a fraction of the parent's height. With y 0.5, a parent 480 high and a
// banner 50 high, the centre is 25 + 240 = 265, so the top edge lies at 240 and GetPosition gives
// 0.5 again while the banner is showing.
void AdBanner::MoveBanner(float y)
{
    const View* parent = m_View->GetSuperview();
    const float parentWidth = parent != nullptr ? parent->GetBounds().width : 0.0f;
    const float parentHeight = parent != nullptr ? parent->GetBounds().height : 0.0f;
    m_UserCenterX = parentWidth / 2.0f;
    m_UserCenterY = m_View->GetBounds().height / 2.0f + y * parentHeight;
    m_Layout = -1;
    LayoutBannerImpl();
}

float AdBanner::LayoutX(const View& parent) const
{
    const float parentWidth = parent.GetBounds().width;
    const float width = m_View->GetBounds().width;
    if (!IsMediumRectangle())
        return parentWidth / 2.0f;
    if (m_Layout == -1)
        return m_UserCenterX;
    // Bits 2 and 3 choose the horizontal place, the low bits the vertical one. Layout 9 (binary
    // 1001) gives 2 here, centred, and 1 in LayoutY, the bottom edge.
    switch ((m_Layout >> 2) & 3)
    {
    case 0:
        return width / 2.0f;
    case 1:
        return parentWidth - width / 2.0f;
    case 2:
        return parentWidth / 2.0f;
    default:
        return m_UserCenterX;
    }
}

float AdBanner::LayoutY(const View& parent) const
{
    const float parentHeight = parent.GetBounds().height;
    const float height = m_View->GetBounds().height;
    // Puts the whole banner below the parent: with heights 480 and 50 the centre is 530 and the
    // top edge 505. This comes before the layout checks, so a user position cannot bring back a
    // banner that is not showing.
    if (!m_ShowingBanner)
        return parentHeight + height;
    if (m_Layout == -1)
        return m_UserCenterY;
    // A standard banner knows only top and bottom, so layout 2 puts it at the top where a medium
    // rectangle would be centred.
    const int vertical = IsMediumRectangle() ? (m_Layout & 3) : (m_Layout & 1);
    switch (vertical)
    {
    case 0:
        return height / 2.0f;
    case 1:
        return parentHeight - height / 2.0f;
    case 2:
        return parentHeight / 2.0f;
    default:
        return m_UserCenterY;
    }
}

void AdBanner::LayoutBannerImpl()
{
    View* parent = m_View->GetSuperview();
    if (parent == nullptr)
        return;
    // The size that fits the parent first: the centre rules use the banner's size.
    const Rect parentBounds = parent->GetBounds();
    Rect bounds = m_View->GetBounds();
    bounds.width = IsMediumRectangle() ? kMediumRectangleWidth : parentBounds.width;
    bounds.height = IsMediumRectangle() ? kMediumRectangleHeight : kStandardBannerHeight;
    m_View->SetBounds(bounds);
    const float centerX = LayoutX(*parent);
    const float centerY = LayoutY(*parent);
    m_View->SetFrame(
        MakeRect(centerX - bounds.width / 2.0f, centerY - bounds.height / 2.0f, bounds.width, bounds.height));
    parent->SetNeedsLayout();
    parent->LayoutIfNeeded();
}

void AdBanner::GetPosition(float& x, float& y) const
{
    const View* parent = m_View->GetSuperview();
    const Rect frame = m_View->GetFrame();
    x = Fraction(frame.x, parent != nullptr ? parent->GetBounds().width : 0.0f);
    y = Fraction(frame.y, parent != nullptr ? parent->GetBounds().height : 0.0f);
}

void AdBanner::GetSize(float& width, float& height) const
{
    const View* parent = m_View->GetSuperview();
    const Rect bounds = m_View->GetBounds();
    width = Fraction(bounds.width, parent != nullptr ? parent->GetBounds().width : 0.0f);
    height = Fraction(bounds.height, parent != nullptr ? parent->GetBounds().height : 0.0f);
}

bool AdBanner::ActionShouldBegin(bool willLeaveApplication)
{
    // An action that stays inside the application covers the engine, so it pauses until
    // ActionDidFinish resumes it.
    if (!willLeaveApplication)
        PauseEngine(true);
    return true;
}

void AdBanner::ActionDidFinish()
{
    UpdateOrientation();
    PauseEngine(false);
    RaiseAdEvent(1);
}

void AdBanner::DidLoadAd()
{
    m_Loaded = true;
    RaiseAdEvent(2);
}

void AdBanner::DidFailToReceiveAd(const std::string& description)
{
    printf("ADBannerView error: %s\n", description.c_str());
    fflush(stdout);
    m_Loaded = false;
    // Moves the banner out of view in the layout below. A later DidLoadAd does not bring it back;
    // that takes ShowBanner(true).
    m_ShowingBanner = false;
    LayoutBannerImpl();
}

void AdBanner::OrientationWillChange()
{
    m_View->SetHidden(true);
}

void AdBanner::OrientationDidChange()
{
    // A banner that was not showing stays hidden after the rotation, but is still laid out against
    // the parent's current bounds.
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    LayoutBannerImpl();
}

int GetInterstitialPresentationState()
{
    return s_PresentationState;
}

void ResetInterstitialPresentationState()
{
    s_PresentationState = 0;
}

bool AdInterstitialAvailable()
{
    const DeviceSettings& device = GetDeviceSettings();
    return CompareVersionStrings(device.systemVersion, "4.3") >= 0 && device.idiom == kDeviceIdiomPad;
}

AdInterstitial* CreateAdInterstitial(bool autoReload)
{
    if (!AdInterstitialAvailable())
    {
        printf("ADInterstitialAd is not available.\n");
        fflush(stdout);
        return nullptr;
    }
    return new AdInterstitial(autoReload);
}

// Creating the object already starts the first request, which m_Requests counts.
AdInterstitial::AdInterstitial(bool autoReload) : m_AutoReload(autoReload)
{
    Reload();
}

AdInterstitial::~AdInterstitial()
{
    Unload();
}

void AdInterstitial::Show()
{
    s_PresentationState = 1;
}

void AdInterstitial::Unload()
{
    m_HasAd = false;
    m_Loaded = false;
}

void AdInterstitial::Reload()
{
    Unload();
    m_HasAd = true;
    ++m_Requests;
}

void AdInterstitial::DidFail(const std::string& description)
{
    printf("ADInterstitialAd error: %s\n", description.c_str());
    fflush(stdout);
    // Requests again at once, whatever m_AutoReload says; that flag only matters in AfterAd.
    Reload();
}

void AdInterstitial::AfterAd()
{
    UpdateOrientation();
    if (m_AutoReload)
        Reload();
    else
        Unload();
}

void AdInterstitial::DidUnload()
{
    AfterAd();
}

void AdInterstitial::ActionDidFinish()
{
    AfterAd();
}

void AdInterstitial::DidLoad()
{
    m_Loaded = true;
    RaiseAdEvent(3);
}

void AdInterstitial::MainViewDidDisappear()
{
    // Pauses only for a disappearance that follows Show; when the main view goes away for other
    // reasons, the state is not 1 and the engine runs on.
    if (s_PresentationState != 1)
        return;
    PauseEngine(true);
    s_PresentationState = 2;
}

void AdInterstitial::MainViewWillAppear()
{
    // Resumes only what MainViewDidDisappear paused, and returns to 0 so that the next Show starts
    // a new cycle.
    if (s_PresentationState != 2)
        return;
    PauseEngine(false);
    s_PresentationState = 0;
}
