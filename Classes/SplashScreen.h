#pragma once
// The splash shown between launch and the first rendered frame: the launch image picked by OS
// generation, screen height, orientation, scale and idiom, following rotations while it is up.
// Main thread only.
#include <string>

#include "Host/app/Views.h"

class SplashScreen : public ImageView
{
public:
    explicit SplashScreen(const Rect& frame);
    ~SplashScreen() override;
    const char* GetClassName() const override { return "SplashScreen"; }

    // Loads the launch image for the engine orientation (no image when the file is missing).
    void UpdateOrientation(int orientation);
    void UnloadImage() { ClearImage(); }
    // The name last looked up, without the ".png" type.
    const std::string& GetLaunchImageName() const { return m_LaunchImageName; }

    // The one splash while it is up, else null.
    static SplashScreen* Instance();

private:
    std::string m_LaunchImageName;
};

class SplashScreenController : public ViewController
{
public:
    SplashScreenController();
    ~SplashScreenController() override;
    const char* GetClassName() const override { return "SplashScreenController"; }

    // Creates the splash in the window and makes this the window's root controller.
    void Create(Window* window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;

    // Only rotating splashes (iPad, 736-point screens) turn the launch image.
    bool IsRotatingSplash() const { return m_Rotating; }

    static SplashScreenController* Instance();

protected:
    bool OwnShouldAutorotate() const override { return true; }
    unsigned OwnSupportedInterfaceOrientations() const override;
    bool OwnShouldAutorotateToInterfaceOrientation(int orientation) const override;

private:
    bool m_Portrait = false;
    bool m_PortraitUpsideDown = false;
    bool m_LandscapeRight = false;
    bool m_LandscapeLeft = false;
    bool m_Rotating = false;
    friend class SplashScreen;
};

// The launch image's name for an engine orientation on this device, without the type ("png"):
// "LaunchImage" + OS part + orientation part + height part + scale part + idiom part.
std::string LaunchImageName(int orientation, bool rotatingSplash, bool portraitOk, bool landscapeOk);

void PresentSplash(Window* window);
// Safe when nothing is shown.
void DismissSplash();
