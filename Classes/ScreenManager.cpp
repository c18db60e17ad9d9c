/*
 * Keeps the screen's size, orientation, rotation mask and pending resolution requests, and answers
 * the engine and the shell from them. The base class holds requests in its members, with -1 for
 * none, while the device subclass answers from one file-wide record that ReportDrawableSize and
 * ReportRenderingSize fill. A script's size request is stored in both: the base's copy waits for
 * ApplyRequestedResolution, and the record's copy is what the shell reads through
 * GetRequestedRenderingSize. Creating the manager zeroes the record, so sizes have to be reported
 * after InitScreenManager.
 */
#include "Classes/ScreenManager.h"

#include <cstring>

#include "Host/app/Views.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/player/PlayerSettings.h"

namespace
{
ScreenManager* gScreenManager = nullptr;
IPhoneScreenState gScreenState;
ScreenDPIQuery gDPIQuery = nullptr;
RenderingSizeObserver gRenderingSizeObserver = nullptr;

// Whether a width x height shape disagrees with the orientation: portrait-like but wider than
// high, or landscape-like but higher than wide.
bool ShapeDisagrees(int orientation, int width, int height)
{
    // 1920 x 1080 disagrees with Portrait and agrees with either landscape. A square agrees with
    // everything, and so does any size under orientation 0 or AutoRotation, which are neither
    // kind.
    return (IsPortraitLikeOrientation(orientation) && height < width) ||
           (IsLandscapeLikeOrientation(orientation) && width < height);
}

// Keeps the requested rendering size in the orientation's shape.
void FitRequestedSizeToOrientation(int orientation)
{
    IPhoneScreenState& state = gScreenState;
    // A side below 1 means no request, so there is nothing to turn. A stored 1280 x 720 becomes
    // 720 x 1280 under Portrait, and a repeated call leaves it so.
    if (state.requestedWidth >= 1 && state.requestedHeight >= 1 &&
        ShapeDisagrees(orientation, state.requestedWidth, state.requestedHeight))
    {
        const int32_t width = state.requestedWidth;
        state.requestedWidth = state.requestedHeight;
        state.requestedHeight = width;
    }
}
} // namespace

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager()
{
    // Still null if GetReducedBlitTexture was never called, which delete accepts.
    delete lowerResBlitTexture;
}

void ScreenManager::RequestResolution(int w, int h, bool fullscreen, int preferredRefreshRate)
{
    requestedWidth = w;
    requestedHeight = h;
    requestedFullscreen = fullscreen ? 1 : 0;
    requestedRefreshRate = preferredRefreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    bool hadRequest = false;
    // Both sides must be set for a size request. Clearing all four fields afterwards, fullscreen
    // included, keeps the next block from applying the same request twice.
    if (requestedWidth != -1 && requestedHeight != -1)
    {
        ApplyResolutionNow(requestedWidth, requestedHeight, requestedFullscreen == 1, requestedRefreshRate);
        requestedWidth = requestedHeight = requestedFullscreen = requestedRefreshRate = -1;
        hadRequest = true;
    }
    // Only a request made through RequestFullscreen alone gets this far. It keeps the current
    // size, and it counts as handled even when the mode already matches and nothing is applied.
    if (requestedFullscreen != -1)
    {
        const bool wanted = requestedFullscreen == 1;
        if (wanted != IsFullscreen())
            ApplyResolutionNow(GetWidth(), GetHeight(), wanted, 0);
        requestedFullscreen = -1;
        hadRequest = true;
    }
    return hadRequest;
}

bool ScreenManager::ApplyResolutionNow(int, int, bool, int)
{
    return false;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetMouseOnScreen(bool onScreen)
{
    mouseOnScreen = onScreen ? 1 : 0;
    // Applies the current visibility again so that a subclass overriding SetShowCursor can react
    // to the mouse entering or leaving; the base setter does nothing.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::StoreScreenSize(float w, float h)
{
    // The cast truncates, so adding a half first rounds to nearest: 749.6 gives 750 and 749.4
    // gives 749. Sizes must not be negative, because converting a negative float to unsigned is
    // undefined.
    width = static_cast<uint32_t>(w + 0.5f);
    height = static_cast<uint32_t>(h + 0.5f);
}

void ScreenManager::SetIsOrientationEnabled(int mask, bool enabled)
{
    if (enabled)
        enabledOrientations |= static_cast<uint32_t>(mask);
    else
        enabledOrientations &= ~static_cast<uint32_t>(mask);
    // Runs on every call, even if no bit changed, so ApplyAutorotationSettings triggers it four
    // times.
    AttemptRotationToDeviceOrientation();
}

void ScreenManager::SetCursorLockAllowed(bool allowed)
{
    cursorLockAllowed = allowed ? 1 : 0;
    // Allowing the lock again does not restore it; the cursor stays unlocked until someone asks.
    if (!allowed)
        SetLockCursor(false);
}

LowerResBlitTexture* ScreenManager::GetReducedBlitTexture()
{
    if (!lowerResBlitTexture)
    {
        LowerResBlitTexture* texture = new LowerResBlitTexture();
        // Valid because the struct holds plain numbers only; a virtual function or a member with a
        // constructor would rule out memset.
        std::memset(texture, 0, sizeof(*texture));
        GfxDevice* device = GetGfxDeviceUnchecked();
        texture->textureID = device ? device->AllocateTextureId() : 0;
        texture->hideFlags = 13;
        lowerResBlitTexture = texture;
    }
    return lowerResBlitTexture;
}

void ScreenManager::ApplyAutorotationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    // Without settings the mask keeps whatever it had.
    if (!settings)
        return;
    SetIsOrientationEnabled(kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
    SetIsOrientationEnabled(kAutorotateToPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    SetIsOrientationEnabled(kAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    SetIsOrientationEnabled(kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int setting)
{
    // A table, because the settings put landscape right before landscape left while the enum does
    // the reverse; setting + 1 would swap the two.
    static const int kOrientations[] = {Portrait, PortraitUpsideDown, LandscapeRight, LandscapeLeft};
    if (setting >= 0 && setting <= 3)
        RequestOrientation(kOrientations[setting]);
}

// The device's manager.

IPhoneScreenState& GetIPhoneScreenState()
{
    return gScreenState;
}

void ScreenManagerIPhone::RequestResolution(int w, int h, bool fullscreen, int preferredRefreshRate)
{
    ScreenManager::RequestResolution(w, h, fullscreen, preferredRefreshRate);
    // Under AutoRotation no orientation is fixed, so the current one decides the shape. Asking for
    // 1920 x 1080 while in Portrait stores 1080 x 1920 in the record, while the base's copy keeps
    // the caller's order.
    const int orientation = gScreenState.requestedOrientation == AutoRotation
                                ? gScreenState.screenOrientation
                                : gScreenState.requestedOrientation;
    if (w >= 1 && h >= 1 && ShapeDisagrees(orientation, w, h))
    {
        gScreenState.requestedWidth = h;
        gScreenState.requestedHeight = w;
    }
    else
    {
        // Sizes with a side below 1 also land here unchanged, and readers take such a side as no
        // request.
        gScreenState.requestedWidth = w;
        gScreenState.requestedHeight = h;
    }
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = gScreenState.screenWidth;
    resolution.height = gScreenState.screenHeight;
    resolution.refreshRate = 60;
    return resolution;
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    // The idle timer is just on or off, so 15 is a fixed answer: a timeout set to 30 reads back as
    // 15.
    return GetViewSystemState().idleTimerDisabled ? -1 : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(int seconds)
{
    GetViewSystemState().idleTimerDisabled = seconds == -1;
}

int ScreenManagerIPhone::GetWidth() const
{
    return gScreenState.screenWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return gScreenState.screenHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return gDPIQuery ? gDPIQuery() : 0.0f;
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    // Both copies matter: the base member serves the class's own GetRequestedOrientation, the
    // record serves the extern "C" query.
    ScreenManager::RequestOrientation(orientation);
    gScreenState.requestedOrientation = orientation;
    FitRequestedSizeToOrientation(orientation);
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return gScreenState.screenOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

ScreenManager& GetScreenManager()
{
    if (!gScreenManager)
        InitScreenManager();
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return gScreenManager;
}

void InitScreenManager()
{
    if (gScreenManager)
        return;
    // Done only when a manager is created; without the early return above, a repeated call would
    // wipe the live sizes.
    std::memset(&gScreenState, 0, sizeof(gScreenState));
    gScreenManager = new ScreenManagerIPhone();
}

void ReleaseScreenManager()
{
    delete gScreenManager;
    // Lets GetScreenManagerPtr report the absence and a later InitScreenManager start afresh.
    gScreenManager = nullptr;
}

void SetScreenDPIQuery(ScreenDPIQuery query)
{
    gDPIQuery = query;
}

void SetRenderingSizeObserver(RenderingSizeObserver observer)
{
    gRenderingSizeObserver = observer;
}

void ReportDrawableSize(int w, int h, int orientation)
{
    IPhoneScreenState& state = gScreenState;
    state.systemWidth = w;
    state.systemHeight = h;
    // The drawable's shape wins over the reported orientation: a quarter turn where they disagree.
    int corrected = orientation;
    // Portrait reported with a 1334 x 750 drawable becomes LandscapeLeft, and PortraitUpsideDown
    // becomes LandscapeRight. A square drawable keeps the reported value.
    if (IsPortraitLikeOrientation(orientation) && h < w)
        corrected = orientation == Portrait ? LandscapeLeft : LandscapeRight;
    else if (IsLandscapeLikeOrientation(orientation) && w < h)
        corrected = orientation == LandscapeLeft ? PortraitUpsideDown : Portrait;
    state.screenOrientation = corrected;
    // Must come before the screen size is chosen below: a 1280 x 720 request on a portrait
    // drawable then yields 720 x 1280.
    FitRequestedSizeToOrientation(corrected);
    state.screenWidth = state.requestedWidth > 0 ? state.requestedWidth : w;
    state.screenHeight = state.requestedHeight > 0 ? state.requestedHeight : h;
}

void ReportRenderingSize(int w, int h)
{
    // Replaces the size ReportDrawableSize worked out. It is stored before the observer runs, so
    // an observer that queries the manager sees the new size.
    gScreenState.screenWidth = w;
    gScreenState.screenHeight = h;
    if (gRenderingSizeObserver)
        gRenderingSizeObserver(w, h);
}

extern "C"
{

    void GetRequestedRenderingSize(int* w, int* h)
    {
        // Either pointer may be null when the caller wants one side only. Each side falls back on
        // its own.
        if (w)
            *w = gScreenState.requestedWidth > 0 ? gScreenState.requestedWidth : gScreenState.screenWidth;
        if (h)
            *h = gScreenState.requestedHeight > 0 ? gScreenState.requestedHeight : gScreenState.screenHeight;
    }

    void GetSystemRenderingSize(int* w, int* h)
    {
        if (w)
            *w = gScreenState.systemWidth;
        if (h)
            *h = gScreenState.systemHeight;
    }

    int GetRequestedOrientation()
    {
        return gScreenState.requestedOrientation;
    }

    bool IsOrientationEnabled(int mask)
    {
        // Creates the manager if there is none yet; a new one has an empty mask, so the answer is
        // then false.
        return GetScreenManager().IsOrientationEnabled(mask);
    }

} // extern "C"
