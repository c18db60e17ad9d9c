#pragma once
// Where the application shell and the engine meet: plain functions with C linkage and C-compatible
// arguments. The lifecycle entry points start the engine, run a frame, pause, change focus and
// quit; the queries read the engine's settings for the shell's display code; the render-surface
// operations pick the OpenGL ES 2 or 3 back end by API level; and the shell gives the engine's
// graphics device its creation and its present. Main thread only.
#include <cstdint>

struct RenderSurfaceBase;

extern "C"
{

    // Lifecycle.
    // The engine without graphics from "<bundle>/Data"; a failure prints its console line and ends the
    // process with status 1.
    void ShellInitNoGraphics(const char* bundlePath);
    // The graphics device and the engine's graphics half; failures end the process with status 1.
    void ShellInitGraphics();
    void ShellLoadApplication();
    // After the start-up's first presented frame.
    void ShellFirstFramePresented();
    // Sensors and touches of this tick; nothing while paused.
    void ShellProcessInput();
    // A display frame while the application is away: the input script may bring it back.
    void ShellAwayFrame();
    // One player loop unless paused (the pause state is returned at once). A quit request seen after
    // it runs the player clean-up and ends the process with status 0.
    int ShellPlayerLoop();
    void ShellPlayerLoopUnchecked();
    // Player-loop frames run so far, counting the one running; with the host's "--frames N" the
    // N-th asks the engine to quit.
    int ShellFramesRun();
    void ShellPause(bool paused);
    void ShellSetFocus(bool focused);
    void ShellCleanup();

    // Settings queries.
    bool IsGLESAPIWanted(int apiLevel);
    bool HasGLExtension(const char* name);
    bool UseColor32Bit();
    bool UseDepth24Bit();
    bool UseOSAutorotation();
    int GetTargetResolutionSetting();
    int GetActivityIndicatorStyleSetting();
    int GetAccelerometerFrequencySetting();
    // The current quality level's anti-aliasing value, or defaultSamples without quality settings;
    // clamped to 0..4.
    int GetAntiAliasingSamples(int defaultSamples);
    // The target frame rate within 1..60; 30 when none is set (0 or less).
    int GetTargetFrameRateClamped();

    void FinishRendering();

    // Screen forwards.
    void ShellReportDrawableSize(int width, int height, int orientation);
    void ShellReportRenderingSize(int width, int height);
    // Prints "Requesting Resolution: WxH" and asks the screen manager for it, full screen, any rate.
    void ShellRequestResolution(unsigned width, unsigned height);

    // Render surfaces of the shell's GLES helpers: API levels 1 and 2 go to the ES 2 back end, every
    // other level to the ES 3 back end.
    RenderSurfaceBase* CreateColorRenderSurface(int apiLevel, RenderSurfaceBase* existing, unsigned texture,
                                                unsigned renderbuffer, int width, int height, bool is32Bit,
                                                int samples, bool isBackBuffer);
    RenderSurfaceBase* CreateDepthRenderSurface(int apiLevel, RenderSurfaceBase* existing, unsigned texture,
                                                unsigned renderbuffer, int width, int height, bool is24Bit,
                                                int samples, bool isBackBuffer);
    void DestroyColorRenderSurface(int apiLevel, RenderSurfaceBase* surface);
    void DestroyDepthRenderSurface(int apiLevel, RenderSurfaceBase* surface);
    void RegisterRenderSurfacesWithFramebuffer(int apiLevel, RenderSurfaceBase* color,
                                               RenderSurfaceBase* depth, unsigned framebuffer);
    bool SetRenderTargetForAPI(int apiLevel, RenderSurfaceBase* color, RenderSurfaceBase* depth);

    // The graphics device's services.
    // Called back while the device is made: prepares the main display and builds the device for its
    // context's API level (3: the ES 3 device, 2: the ES 2 device, else none).
    void* CreateGfxDeviceForMainDisplay();
    // The devices' present: the frame's statistics to the application delegate's present.
    void ShellPresentFrame();
    void* ShellRenderSurfaceFromDevice(void* surface);
    void* ShellRenderSurfaceToDevice(void* surface);
    int ShellActivateDisplay(int display);
    void* ShellGetDisplaySurface(int display);

    // Forwards.
    void ShellStartActivityIndicator();
    void ShellStopActivityIndicator();
    void ShellOnBannerClicked();
    void ShellOnBannerLoaded();
    void ShellOnInterstitialLoaded();
    int ShellGetMainGyroIndex();

} // extern "C"

// What the shell gives the engine before it starts: the player's start-up services (screen manager,
// scripting runtime shut-down, frame-rate changes), the graphics-device factory and the device's
// present. ShellInitNoGraphics installs them; tests that drive the controller without it call this.
void InstallShellEngineServices();

// The display link's frame interval for a target rate, both for a new link and after a script
// changes the rate: the whole part of 60 / rate raised to 1 (60 gives 1, 45 gives 1, 25 gives 2,
// 7 gives 8, above 60 gives 1), and 1 for a rate below 1.
int FrameIntervalForTargetRate(int rate);
