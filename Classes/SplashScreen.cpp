/*
 * Shows a launch image in a window until DismissSplash removes it. PresentSplash makes a
 * controller, whose Create reads the bundle's supported orientations, builds the image view and
 * has it load the file named by LaunchImageName. View and controller find each other through two
 * globals that their constructors set and their destructors clear. On rotation the controller
 * either reloads the image for the new orientation or turns the view back upright. The name
 * depends on ios70OrNewer, so the version flags must be set before the splash is presented.
 */
#include "Classes/SplashScreen.h"

#include "Classes/OrientationSupport.h"
#include "Classes/ShellStartup.h"
#include "Classes/VeltoViewController.h"
#include "Host/app/Bundle.h"
#include "Host/app/Device.h"

namespace
{
SplashScreen* gSplash = nullptr;
SplashScreenController* gSplashController = nullptr;
bool gSplashMethodsAdded = false;

bool IsPad()
{
    // Any idiom other than phone counts as a pad here.
    return GetDeviceSettings().idiom != kDeviceIdiomPhone;
}

bool ScreenHasSide(float points)
{
    const Rect bounds = Screen::Main()->GetBounds();
    // Either side may match, so the answer is the same whether or not the bounds have been swapped
    // for landscape. Exact float comparison works for whole point sizes.
    return bounds.width == points || bounds.height == points;
}

// A plain function that can be registered by class name. The registration outlives the splash,
// hence the null test, which answers false once the controller is gone.
bool SplashLegacyShouldAutorotate(int orientation)
{
    return gSplashController && gSplashController->ShouldAutorotateToInterfaceOrientation(orientation);
}
} // namespace

std::string LaunchImageName(int orientation, bool rotatingSplash, bool portraitOk, bool landscapeOk)
{
    const bool pad = IsPad();
    const std::string idiom = pad ? "~ipad" : "";

    std::string orientationPart;
    if (rotatingSplash)
    {
        // An orientation counts only if the app supports it. Orientation 3 in a portrait-only app
        // falls through to "-Portrait", and with neither kind supported the result is
        // "-Landscape".
        if ((orientation == 1 || orientation == 2) && portraitOk)
            orientationPart = "-Portrait";
        else if ((orientation == 3 || orientation == 4) && landscapeOk)
            orientationPart = "-Landscape";
        else
            orientationPart = portraitOk ? "-Portrait" : "-Landscape";
    }

    // A pad on system 7 or later at scale 2, rotating and in a supported landscape, gives
    // "LaunchImage-700-Landscape@2x~ipad". A 568-point phone at scale 2 that does not rotate gives
    // "LaunchImage-700-568h@2x".
    const float scale = Screen::Main()->GetScale();
    std::string scalePart = scale > 2.0f ? "@3x" : scale > 1.0f ? "@2x" : "";
    std::string os = ios70OrNewer ? "-700" : "";
    std::string height;
    if (!pad)
    {
        if (ScreenHasSide(667.0f))
        {
            // These screens use the "-800" names whatever ios70OrNewer says. Scale 3 is lowered to
            // "@2x", so the name is "LaunchImage-800-667h@2x" at scale 2 and 3 alike.
            os = "-800";
            height = "-667h";
            if (scale > 2.0f)
                scalePart = "@2x";
        }
        else if (ScreenHasSide(568.0f))
            height = "-568h";
        // Tested on its own, after the other heights, so it overrides them. At scale 3 in portrait
        // the name becomes "LaunchImage-800-Portrait-736h@3x".
        if (ScreenHasSide(736.0f))
        {
            height = "-736h";
            os = "-800";
        }
    }
    return "LaunchImage" + os + orientationPart + height + scalePart + idiom;
}

SplashScreen::SplashScreen(const Rect& frame) : ImageView(frame)
{
    gSplash = this;
}

SplashScreen::~SplashScreen()
{
    // Clears the global only if it still points here, so destroying an older splash does not hide
    // a newer one.
    if (gSplash == this)
        gSplash = nullptr;
}

SplashScreen* SplashScreen::Instance()
{
    return gSplash;
}

void SplashScreen::UpdateOrientation(int orientation)
{
    const SplashScreenController* controller = SplashScreenController::Instance();
    // Without a controller all three values are false and the name has no orientation part.
    const bool rotating = controller && controller->m_Rotating;
    const bool portraitOk = controller && (controller->m_Portrait || controller->m_PortraitUpsideDown);
    const bool landscapeOk = controller && (controller->m_LandscapeRight || controller->m_LandscapeLeft);
    m_LaunchImageName = LaunchImageName(orientation, rotating, portraitOk, landscapeOk);
    // Dropping the old image first keeps a failed load from leaving the picture of the previous
    // orientation on screen.
    UnloadImage();
    // A missing file leaves the splash without an image.
    LoadImage(Bundle::Main().GetPath() + "/" + m_LaunchImageName + ".png");
}

SplashScreenController::SplashScreenController()
{
    gSplashController = this;
}

SplashScreenController::~SplashScreenController()
{
    if (gSplashController == this)
        gSplashController = nullptr;
}

SplashScreenController* SplashScreenController::Instance()
{
    return gSplashController;
}

void SplashScreenController::Create(Window* window)
{
    for (const std::string& value : GetBundleStringArray("UISupportedInterfaceOrientations"))
    {
        // Values are gathered with "or", so their order in the bundle does not matter and unknown
        // strings are ignored.
        m_Portrait = m_Portrait || value == "UIInterfaceOrientationPortrait";
        m_PortraitUpsideDown = m_PortraitUpsideDown || value == "UIInterfaceOrientationPortraitUpsideDown";
        m_LandscapeRight = m_LandscapeRight || value == "UIInterfaceOrientationLandscapeRight";
        m_LandscapeLeft = m_LandscapeLeft || value == "UIInterfaceOrientationLandscapeLeft";
    }
    // This and the orientation flags must be settled before UpdateOrientation below, which reads
    // them through the controller's global.
    m_Rotating = IsPad() || ScreenHasSide(736.0f);

    Screen* screen = Screen::Main();
    SplashScreen* splash = new SplashScreen(screen->GetBounds());
    splash->SetContentScaleFactor(screen->GetScale());
    if (m_Rotating)
    {
        splash->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
        splash->SetAutoresizesSubviews(true);
    }
    SetView(splash);
    SetWantsFullScreenLayout(true);
    if (window)
    {
        window->AddSubview(splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(splash);
    }
    const int orientation = EngineOrientationOf(GetInterfaceOrientation());
    splash->UpdateOrientation(orientation);
    // A splash that does not rotate is turned to orientation 1, upright portrait, whatever way the
    // interface faces.
    RotateViewTo(this, splash, m_Rotating ? orientation : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    if (m_Rotating && gSplash)
        gSplash->UpdateOrientation(EngineOrientationOf(orientation));
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // A splash that does not rotate stays upright while the interface turns.
    if (!m_Rotating)
        RotateViewTo(this, GetView(), 1);
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

unsigned SplashScreenController::OwnSupportedInterfaceOrientations() const
{
    // Interface orientations 1 to 4 are portrait, upside down, landscape right, landscape left.
    return (m_Portrait ? 2u : 0u) | (m_PortraitUpsideDown ? 4u : 0u) | (m_LandscapeRight ? 8u : 0u) |
           (m_LandscapeLeft ? 16u : 0u);
}

bool SplashScreenController::OwnShouldAutorotateToInterfaceOrientation(int orientation) const
{
    switch (orientation)
    {
    case 1:
        return m_Portrait;
    case 2:
        return m_PortraitUpsideDown;
    case 3:
        return m_LandscapeRight;
    case 4:
        return m_LandscapeLeft;
    default:
        return false;
    }
}

void PresentSplash(Window* window)
{
    // The methods are added per class name, so once per process is enough, even if splashes come
    // and go.
    if (!gSplashMethodsAdded)
    {
        AddLegacyAutorotateMethod("SplashScreenController", &SplashLegacyShouldAutorotate);
        AddStatusBarMethods("SplashScreenController");
        gSplashMethodsAdded = true;
    }
    // A second call while a splash is up keeps the existing one and ignores the new window.
    if (gSplashController)
        return;
    SplashScreenController* controller = new SplashScreenController();
    controller->Create(window);
}

void DismissSplash()
{
    // Local copies are needed because the destructors below set the globals to null.
    SplashScreenController* controller = gSplashController;
    SplashScreen* splash = gSplash;
    // The window that shows the splash forgets its controller when it goes.
    Window* window = splash ? splash->GetWindow() : Window::GetKeyWindow();
    if (splash)
    {
        splash->RemoveFromSuperview();
        splash->UnloadImage();
        delete splash;
    }
    if (controller)
    {
        // Detached before the delete so the window keeps no pointer to a dead controller. A root
        // controller that has replaced the splash's in the meantime is left in place.
        if (window && window->GetRootViewController() == controller)
            window->SetRootViewController(nullptr);
        delete controller;
    }
}
