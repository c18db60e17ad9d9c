#pragma once
// The screen manager: the engine's one answer to how big the screen is, which way it is turned,
// whether it may rotate or sleep, and what resolution was asked for. The base class holds the
// platform-independent requests and defaults; ScreenManagerIPhone, the one instance this build
// makes, keeps the device's state in one process-wide record that the shell feeds (the drawable
// size and interface orientation) and reads back (the requested rendering size). Main thread only.
#include <cstdint>
#include <vector>

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

inline bool IsPortraitLikeOrientation(int orientation)
{
    return orientation == Portrait || orientation == PortraitUpsideDown;
}
inline bool IsLandscapeLikeOrientation(int orientation)
{
    return orientation == LandscapeLeft || orientation == LandscapeRight;
}

// Autorotation mask bits.
enum
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

struct Resolution
{
    int32_t width;
    int32_t height;
    int32_t refreshRate;
};

// The texture through which a reduced-resolution target is drawn onto the screen: no pixels of
// its own; at blit time its texture id is bound to the target's GL texture.
struct LowerResBlitTexture
{
    int32_t textureID; // the engine texture id, made with the object
    uint32_t dataWidth;
    uint32_t dataHeight;
    float texelSizeX;
    float texelSizeY;
    uint32_t hideFlags; // 13: hidden, never saved

    // The answers of the texture operations: a 2D texture of the data size without mip maps.
    int GetDimension() const { return 2; }
    uint32_t GetDataWidth() const { return dataWidth; }
    uint32_t GetDataHeight() const { return dataHeight; }
    bool HasMipMap() const { return false; }
    int CountMipmaps() const { return 1; }
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // In slot order.
    virtual void RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate);
    virtual bool ApplyRequestedResolution();
    virtual bool ApplyResolutionNow(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const { return std::vector<Resolution>(); }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    // Slots 11, 12, 15, 16 and 24 have no caller; they keep their place and fixed answers.
    virtual bool GetUnusedSwitchA() const { return true; }
    virtual void SetUnusedSwitchA(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetUnusedSwitchB() const { return true; }
    virtual void SetUnusedSwitchB(bool) {}
    virtual bool GetMouseOnScreen() const { return mouseOnScreen != 0; }
    virtual void SetMouseOnScreen(bool onScreen);
    virtual int GetWidth() const { return static_cast<int>(width); }
    virtual int GetHeight() const { return static_cast<int>(height); }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return isFullscreen != 0; }
    virtual bool RendersTwoEyes() const { return false; }
    virtual bool GetUnusedQuery() const { return false; }
    virtual void RequestOrientation(int orientation) { requestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return screenOrientation; }
    virtual void SetScreenOrientation(int orientation) { screenOrientation = orientation; }
    virtual void StoreScreenSize(float width, float height);
    // Sets or clears the bits, then asks the system to re-evaluate the interface orientation.
    virtual void SetIsOrientationEnabled(int mask, bool enabled);

    // The script setter calls it only when the value differs from IsFullscreen.
    void RequestFullscreen(bool fullscreen) { requestedFullscreen = fullscreen ? 1 : 0; }
    // False also unlocks the cursor.
    void SetCursorLockAllowed(bool allowed);
    bool GetCursorLockAllowed() const { return cursorLockAllowed != 0; }
    // Made on first use.
    LowerResBlitTexture* GetReducedBlitTexture();
    bool IsOrientationEnabled(int mask) const
    {
        return (enabledOrientations & static_cast<uint32_t>(mask)) != 0;
    }
    int GetRequestedOrientation() const { return requestedOrientation; }

    // The player settings' four autorotation switches, in the order portrait, upside down,
    // landscape right, landscape left.
    void ApplyAutorotationSettings();
    // Settings 0 to 3 (portrait, upside down, landscape right, landscape left) request 1, 2, 4, 3;
    // other values are ignored.
    void RequestDefaultOrientation(int setting);

    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    int32_t requestedFullscreen = -1;
    int32_t requestedRefreshRate = -1;
    uint8_t cursorLockAllowed = 1;
    uint8_t mouseOnScreen = 0;
    uint8_t isFullscreen = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t enabledOrientations = 0;
    int32_t screenOrientation = Portrait;
    int32_t requestedOrientation = 0;
    LowerResBlitTexture* lowerResBlitTexture = nullptr;
};

// The device's state, all 32-bit.
struct IPhoneScreenState
{
    int32_t systemWidth, systemHeight;
    int32_t screenWidth, screenHeight;
    int32_t requestedWidth, requestedHeight; // 0 or less: none
    int32_t screenOrientation;               // 1 to 4
    int32_t requestedOrientation;            // 1 to 5; 0 before any
};
IPhoneScreenState& GetIPhoneScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullscreen, int preferredRefreshRate) override;
    bool ApplyResolutionNow(int, int, bool, int) override { return true; }
    std::vector<Resolution> GetResolutions() const override { return std::vector<Resolution>(); }
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    // Reports "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n" and changes nothing.
    void SetScreenOrientation(int orientation) override;
};

// The process-wide manager, or null before it is made.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// Start-up makes it with a zeroed device state; shut-down frees it (and its blit texture).
void InitScreenManager();
void ReleaseScreenManager();

// The device's DPI, for GetDPI (the device identification's answer where it is built).
typedef float (*ScreenDPIQuery)();
void SetScreenDPIQuery(ScreenDPIQuery query);

// What the shell feeds and reads.
// From the engine view's layout: the drawable's size and the interface orientation.
void ReportDrawableSize(int width, int height, int orientation);
// After the main surface was rebuilt at that size.
void ReportRenderingSize(int width, int height);
// The settings queries of the entry points that answer from the screen manager (defined in
// ScreenManager.cpp): the requested size where above 0, else the screen size; the system size;
// the requested orientation; whether the enabled-orientation mask shares a bit with mask.
extern "C"
{
    void GetRequestedRenderingSize(int* width, int* height);
    void GetSystemRenderingSize(int* width, int* height);
    int GetRequestedOrientation();
    bool IsOrientationEnabled(int mask);
}
// Called by ReportRenderingSize when set: the render manager's window rectangle and its cameras'
// automatic aspect ratios follow the new size.
typedef void (*RenderingSizeObserver)(int width, int height);
void SetRenderingSizeObserver(RenderingSizeObserver observer);
