#pragma once
// The project's player options: screen and orientation defaults, display-buffer formats,
// rendering path and colour space, the loading indicator, the accelerometer rate, the default
// cursor, the bundle identifier and a number of switches. Loaded once from "mainData"; only
// runInBackground, use32BitDisplayBuffer and iosShowActivityIndicatorOnLoading change later
// (script setters). The record also carries options of other target platforms, kept so that
// the stored data keeps its layout; nothing here acts on them.
#include <cstdint>

#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/CursorSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"

struct AspectRatios
{
    bool others = true;
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    PlayerSettings(int memLabel, int creationMode);
    ~PlayerSettings() override;

    // The two former names of the web sizes; the colour-space answer of the active settings.
    static void InitializeClass();
    // The default cursor, once the graphics part of start-up has run.
    static void PostInitializeClass();
    static void CleanupClass();

    // Applies the default cursor when loaded from a file (load mode bits 1 or 2).
    void OnLoaded(int loadMode) override;
    // Rendering path into 0..2, colour space into 0..1.
    void CheckConsistency() override;

    // Orientations 0..3: portrait, portrait upside down, landscape right, landscape left. Other
    // values report "orientation out of range" and answer false.
    bool GetAutorotationAllowed(int orientation) const;
    // The desired colour space when the graphics device samples sRGB, else gamma (0).
    int GetColorSpaceForDevice() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    // Makes the default cursor texture, when it resolves to one, the default cursor.
    void ApplyDefaultCursor() const;

    // The hosting page of other platforms; never serialized, always empty here.
    const core::string& GetAbsoluteURL() const { return absoluteURL; }
    const core::string& GetSrcValue() const { return srcValue; }

    // Fields in memory order; the record's order is the transfer's.
    core::string companyName;
    core::string productName;
    PPtr<Object> defaultCursor; // a Texture2D
    Vector2f cursorHotspot;
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    int32_t targetGlesGraphics;
    // Stored 1 and 2 become 6 and 0 in memory.
    int32_t targetResolution;
    int32_t accelerometerFrequency;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t displayResolutionDialog;
    AspectRatios m_SupportedAspectRatios;
    int32_t m_RenderingPath;
    int32_t m_MobileRenderingPath;
    // The desired colour space; the script's desiredColorSpace reads it as it is.
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool m_UseDX11;
    bool m_Stereoscopic3D;
    int32_t androidShowActivityIndicatorOnLoading;
    // -1: no indicator.
    int32_t iosShowActivityIndicatorOnLoading;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;
    bool prepareIOSForRecording;
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool useMacAppStoreValidation;
    bool visibleInBackground;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    bool d3d11ForceExclusiveMode;
    bool forceSingleInstance;
    bool resizableWindow;
    bool gpuSkinning;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    uint32_t xboxSpeechDB;
    bool xboxEnableFitness;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    int32_t videoMemoryForVertexBuffers;
    core::string absoluteURL;
    core::string srcValue;
    core::string iPhoneBundleIdentifier;
    bool metroEnableIndependentInputSource;
    bool metroEnableLowLatencyPresentationAPI;
};

// The manager of slot 0; callers assume it is present.
PlayerSettings& GetPlayerSettings();
// The same, or null when the slot is empty.
PlayerSettings* GetPlayerSettingsOrNull();

// Turns a texture reference into what the cursor record needs; false when the id names no
// texture. The texture library installs one that knows the device handle; null restores the
// built-in one, which finds the texture by class and leaves the handle 0.
typedef bool (*CursorTextureResolver)(int instanceID, CursorTexture& texture);
void SetCursorTextureResolver(CursorTextureResolver resolver);
