#pragma once
// Banner and full-screen ads. This host has no ad network: banners are real views laid out in the
// engine view but never receive an ad unless a test delivers one (DeliverAd / FailToReceiveAd),
// and interstitials exist only on a tablet idiom from system 4.3 on, as on the device. The shell
// installs the pause entry and the engine view; the bindings install the native-event raiser.
// Main thread only.
#include <string>

class View;

// Ad events for the engine's native event flags (banner clicked 1, banner loaded 2, interstitial
// loaded 3).
typedef void (*AdEventRaiser)(int kind);
typedef void (*AdPauseEntry)(bool paused);
typedef View* (*AdParentViewProvider)();
typedef void (*AdOrientationUpdate)();
struct AdHostHooks
{
    AdEventRaiser raiseEvent = nullptr;
    AdPauseEntry pause = nullptr;
    AdParentViewProvider parentView = nullptr;
    AdOrientationUpdate updateOrientation = nullptr;
};
// The installed hooks; every entry may be null (nothing happens, no parent view).
AdHostHooks& GetAdHostHooks();

// The banner types: 0 standard banner, 1 medium rectangle.
bool AdBannerTypeAvailable(int type);

class AdBanner
{
public:
    // layout: -1 script-set position, else bits 0-1 vertical (0 top, 1 bottom, 2 centre), bits
    // 2-3 horizontal (0 left, 1 right, 2 centre). A null parent is allowed: sizes then measure 0.
    AdBanner(View* parent, int layout, int type);
    ~AdBanner();
    AdBanner(const AdBanner&) = delete;
    AdBanner& operator=(const AdBanner&) = delete;

    void LayoutBanner(int layout);
    void PositionForUserLayout(float centerX, float centerY);
    void ShowBanner(bool show);
    // The script-set position: top edge at y × parent height, centred horizontally.
    void MoveBanner(float y);
    // Top-left corner and size as fractions of the parent's size; 0 where the parent measures 0.
    void GetPosition(float& x, float& y) const;
    void GetSize(float& width, float& height) const;

    bool IsBannerLoaded() const { return m_Loaded; }
    bool AdVisible() const { return m_ShowingBanner; }
    bool IsMediumRectangle() const { return m_Type == 1; }
    View& GetView() { return *m_View; }
    const View& GetView() const { return *m_View; }
    int GetLayout() const { return m_Layout; }

    // Delegate answers of the ad service.
    bool ActionShouldBegin(bool willLeaveApplication);
    void ActionDidFinish();
    void DidLoadAd();
    void DidFailToReceiveAd(const std::string& description);
    void OrientationWillChange();
    void OrientationDidChange();

    // Tests: the network's answers.
    void DeliverAd() { DidLoadAd(); }
    void FailToReceiveAd(const std::string& description) { DidFailToReceiveAd(description); }

private:
    float LayoutX(const View& parent) const;
    float LayoutY(const View& parent) const;
    void LayoutBannerImpl();

    View* m_View;
    float m_UserCenterX = 0.0f;
    float m_UserCenterY = 0.0f;
    int m_Layout;
    int m_Type;
    bool m_ShowingBanner = false;
    bool m_Loaded = false;
};

// 0 idle, 1 presenting, 2 ad on screen (engine paused).
int GetInterstitialPresentationState();
bool AdInterstitialAvailable();

class AdInterstitial
{
public:
    AdInterstitial(bool autoReload);
    ~AdInterstitial();
    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

    void Show();
    void Unload();
    void Reload();
    bool IsLoaded() const { return m_HasAd && m_Loaded; }
    bool HasAd() const { return m_HasAd; }

    void DidFail(const std::string& description);
    void DidUnload();
    void ActionDidFinish();
    void DidLoad();
    // The main view's appearance notifications.
    void MainViewDidDisappear();
    void MainViewWillAppear();

    // Tests: how many ads were requested.
    int GetRequestCount() const { return m_Requests; }

private:
    void AfterAd();
    bool m_AutoReload;
    bool m_HasAd = false;
    bool m_Loaded = false;
    int m_Requests = 0;
};

// Creates an interstitial, or prints "ADInterstitialAd is not available." and gives null.
AdInterstitial* CreateAdInterstitial(bool autoReload);
// Tests.
void ResetInterstitialPresentationState();
