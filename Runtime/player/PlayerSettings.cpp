/*
 * Fills the player options from their serialized record, keeps two of them in range, and feeds two
 * consumers: the colour-space query and the cursor manager. Class initialization registers a
 * callback that looks the settings up on each call, so it may be registered before any settings
 * exist. The default cursor needs both loaded settings and a graphics device, so loading and
 * post-initialization each try to apply it. Its texture reference goes through a replaceable
 * resolver, held in a file-wide pointer that is never null.
 */
#include "Runtime/player/PlayerSettings.h"

#include "Runtime/core/log/Log.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// On failure the caller's texture is left untouched. On success the id comes from the object
// found, and the handle stays 0 because this built-in resolver knows nothing of device textures.
bool ResolveCursorTextureByClass(int instanceID, CursorTexture& texture)
{
    Object* object = ResolveInstanceIDOfClass(instanceID, kClassIDTexture2D);
    if (object == nullptr)
        return false;
    texture.instanceID = object->GetInstanceID();
    texture.deviceTextureHandle = 0;
    return true;
}

// Never null: it starts at the built-in resolver and the setter swaps null for that one, so
// ApplyDefaultCursor calls it without a check.
CursorTextureResolver s_CursorTextureResolver = &ResolveCursorTextureByClass;

// The active colour space: -1 until player settings are in their slot.
int ColorSpaceOfActiveSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    // The uninitialized value keeps "no settings yet" apart from gamma, which is a real answer
    // with the value 0.
    return settings != nullptr ? settings->GetColorSpaceForDevice() : int(kUninitializedColorSpace);
}

// Expects low <= high. All three arguments must have the same type for T to be deduced, hence the
// int32_t casts on the colour-space limits in CheckConsistency.
template <class T> T Clamped(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

// These values hold until a record is read. Members missing from the list start from their own
// defaults: the strings are empty and all aspect ratios are enabled.
PlayerSettings::PlayerSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), cursorHotspot(0.0f, 0.0f), AndroidProfiler(false),
      defaultScreenOrientation(4), targetDevice(2), targetGlesGraphics(1), targetResolution(0),
      accelerometerFrequency(60), defaultScreenWidth(1024), defaultScreenHeight(768),
      defaultScreenWidthWeb(960), defaultScreenHeightWeb(600), displayResolutionDialog(1), m_RenderingPath(1),
      m_MobileRenderingPath(1), m_ActiveColorSpace(kGammaColorSpace), m_MTRendering(true),
      m_MobileMTRendering(false), m_UseDX11(true), m_Stereoscopic3D(false),
      androidShowActivityIndicatorOnLoading(-1), iosShowActivityIndicatorOnLoading(-1),
      allowedAutorotateToPortrait(true), allowedAutorotateToPortraitUpsideDown(true),
      allowedAutorotateToLandscapeRight(true), allowedAutorotateToLandscapeLeft(true),
      useOSAutorotation(true), use32BitDisplayBuffer(true), use24BitDepthBuffer(true),
      defaultIsFullScreen(true), defaultIsNativeResolution(true), runInBackground(false),
      captureSingleScreen(false), overrideIPodMusic(false), prepareIOSForRecording(false),
      enableHWStatistics(true), usePlayerLog(true), stripPhysics(false), useMacAppStoreValidation(false),
      visibleInBackground(false), macFullscreenMode(2), d3d9FullscreenMode(1), d3d11ForceExclusiveMode(false),
      forceSingleInstance(false), resizableWindow(false), gpuSkinning(false), xboxPIXTextureCapture(false),
      xboxEnableAvatar(false), xboxEnableKinect(false), xboxEnableKinectAutoTracking(false), xboxSpeechDB(0),
      xboxEnableFitness(false), xboxEnableHeadOrientation(false), xboxEnableGuest(false),
      videoMemoryForVertexBuffers(0), iPhoneBundleIdentifier("com.Company.ProductName"),
      metroEnableIndependentInputSource(false), metroEnableLowLatencyPresentationAPI(false)
{
}

PlayerSettings::~PlayerSettings() {}

// One body serves every kind of transfer, so the order of the calls is the layout of the record
// and the quoted names identify its fields. Reordering, renaming or dropping a line changes the
// stored format, even for options that nothing here uses. The member order in the class is
// independent of it, and absoluteURL and srcValue are not transferred.
template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // Pads after the single flag so that the integers that follow start on an aligned position.
    // The later Align calls close other runs of flags in the same way.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    transfer.Transfer(targetResolution, "targetResolution");
    // Older records number the resolutions differently. Writes convert too, after the value has
    // gone out unconverted; converted values are never converted again.
    if (!transfer.IsTypeTreeTransfer())
    {
        // The test goes by value, not by record version: 1 becomes 6, 2 becomes 0, and anything
        // else passes unchanged. Since neither 0 nor 6 matches a test, running another transfer on
        // the same object leaves the result alone.
        if (targetResolution == 2)
            targetResolution = 0;
        else if (targetResolution == 1)
            targetResolution = 6;
    }
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    // The member is a PPtr<Object>, so the type name is given explicitly to have the record
    // describe it as a texture reference.
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", "PPtr<Texture2D>");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(use24BitDepthBuffer, "use24BitDepthBuffer");
    // More flags follow, yet this padding is part of the record too: seven flags precede it since
    // the last integer, and merging the two runs would move what comes after.
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This name and the next contain spaces and differ from their members; they must stay as they
    // are to match stored records.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(enableHWStatistics, "enableHWStatistics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(stripPhysics, "stripPhysics");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11ForceExclusiveMode, "d3d11ForceExclusiveMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    // A nested record of five flags that ends with its own Align, so none is needed before the
    // string that follows.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

void PlayerSettings::InitializeClass()
{
    // Maps the former field name to the one used in Transfer, so that records written with the old
    // name still fill the member.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    SetColorSpaceForDeviceProvider(&ColorSpaceOfActiveSettings);
}

// Covers settings that were loaded before the graphics device existed, for which OnLoaded skipped
// the cursor. Without settings or a device it does nothing.
void PlayerSettings::PostInitializeClass()
{
    const PlayerSettings* settings = GetPlayerSettingsOrNull();
    if (settings != nullptr && GfxDeviceExists())
        settings->ApplyDefaultCursor();
}

// Takes back the callback set in InitializeClass, so that colour-space queries no longer reach
// into this class after cleanup. The field renames are not undone here.
void PlayerSettings::CleanupClass()
{
    SetColorSpaceForDeviceProvider(nullptr);
}

void PlayerSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Either load-mode bit is enough. Without a device the cursor is left to PostInitializeClass.
    if ((loadMode & (kLoadModeFromFile | 2)) != 0 && GfxDeviceExists())
        ApplyDefaultCursor();
}

// Pulls out-of-range values to the nearest limit instead of resetting them: a rendering path of 5
// becomes 2 and one of -1 becomes 0.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = Clamped(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = Clamped(m_ActiveColorSpace, int32_t(kGammaColorSpace), int32_t(kLinearColorSpace));
}

// Takes only the four concrete orientations. The constructor's defaultScreenOrientation of 4 is
// not one of them and would end in the error branch, so callers must not pass that setting through
// unchecked.
bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        VELTO_LOG_ERROR("orientation out of range");
        return false;
    }
}

// Limits only the answer; m_ActiveColorSpace keeps the wish. With linear stored and no sRGB
// support this returns gamma, while the field still reads linear.
int PlayerSettings::GetColorSpaceForDevice() const
{
    return gGraphicsCaps.hasSRGBReadWrite ? m_ActiveColorSpace : int(kGammaColorSpace);
}

void PlayerSettings::ApplyDefaultCursor() const
{
    CursorTexture texture = {0, 0};
    // The null test comes first, so the resolver only sees references that are set. An unset or
    // unresolvable cursor returns early and leaves the current default cursor in place.
    if (defaultCursor.IsNull() || !s_CursorTextureResolver(defaultCursor.GetInstanceID(), texture))
        return;
    CursorManager::SetDefaultCursor(&texture, cursorHotspot.x, cursorHotspot.y);
}

PlayerSettings& GetPlayerSettings()
{
    // The cast is unchecked, so the slot must already hold a PlayerSettings. Code that can run
    // before loading should use GetPlayerSettingsOrNull.
    return static_cast<PlayerSettings&>(GetGameManagerByIndex(kPlayerSettingsSlot));
}

PlayerSettings* GetPlayerSettingsOrNull()
{
    // The checked cast also gives null when the slot holds an object of another class.
    return DynamicObjectCast<PlayerSettings>(GetGameManagerIfExists(kPlayerSettingsSlot));
}

// Affects only later lookups; a cursor that was already applied is not resolved again. The
// function must stay callable for as long as it is installed.
void SetCursorTextureResolver(CursorTextureResolver resolver)
{
    s_CursorTextureResolver = resolver != nullptr ? resolver : &ResolveCursorTextureByClass;
}
