/*
 * Checks the player settings record byte by byte and then the behaviour that depends on it: value
 * conversion, clamping, colour space choice, autorotation answers and the default cursor. The
 * layout tests compare a serialized manager with hand-built bytes and with the field list below,
 * so a new or moved field must be changed in both places. Other tests patch a serialized record or
 * set fields directly before calling the manager. Several of them touch process-wide state, namely
 * the graphics device, the capabilities, the cursor and the manager slot, which the fixture puts
 * back around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/objects/CursorSettings.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/player/settings/SettingsTestSupport.h"

namespace
{
// The stored order of the record with the type of each field.
const char* const kRecordFields[] = {
    "AndroidProfiler:bool",
    "defaultScreenOrientation:int",
    "targetDevice:int",
    "targetGlesGraphics:int",
    "targetResolution:int",
    "accelerometerFrequency:int",
    "companyName:string",
    "productName:string",
    "defaultCursor:PPtr<Texture2D>",
    "cursorHotspot:Vector2f",
    "defaultScreenWidth:int",
    "defaultScreenHeight:int",
    "defaultScreenWidthWeb:int",
    "defaultScreenHeightWeb:int",
    "m_RenderingPath:int",
    "m_MobileRenderingPath:int",
    "m_ActiveColorSpace:int",
    "m_MTRendering:bool",
    "m_MobileMTRendering:bool",
    "m_UseDX11:bool",
    "m_Stereoscopic3D:bool",
    "iosShowActivityIndicatorOnLoading:int",
    "androidShowActivityIndicatorOnLoading:int",
    "displayResolutionDialog:int",
    "allowedAutorotateToPortrait:bool",
    "allowedAutorotateToPortraitUpsideDown:bool",
    "allowedAutorotateToLandscapeRight:bool",
    "allowedAutorotateToLandscapeLeft:bool",
    "useOSAutorotation:bool",
    "use32BitDisplayBuffer:bool",
    "use24BitDepthBuffer:bool",
    "defaultIsFullScreen:bool",
    "defaultIsNativeResolution:bool",
    "runInBackground:bool",
    "captureSingleScreen:bool",
    "Override IPod Music:bool",
    "Prepare IOS For Recording:bool",
    "enableHWStatistics:bool",
    "usePlayerLog:bool",
    "stripPhysics:bool",
    "forceSingleInstance:bool",
    "resizableWindow:bool",
    "useMacAppStoreValidation:bool",
    "gpuSkinning:bool",
    "xboxPIXTextureCapture:bool",
    "xboxEnableAvatar:bool",
    "xboxEnableKinect:bool",
    "xboxEnableKinectAutoTracking:bool",
    "xboxEnableFitness:bool",
    "visibleInBackground:bool",
    "macFullscreenMode:int",
    "d3d9FullscreenMode:int",
    "d3d11ForceExclusiveMode:bool",
    "xboxSpeechDB:unsigned int",
    "xboxEnableHeadOrientation:bool",
    "xboxEnableGuest:bool",
    "videoMemoryForVertexBuffers:int",
    "m_SupportedAspectRatios:AspectRatios",
    "iPhoneBundleIdentifier:string",
    "metroEnableIndependentInputSource:bool",
    "metroEnableLowLatencyPresentationAPI:bool",
};

// Offset of "targetResolution" in the record: one padded bool and three ints before it.
const size_t kTargetResolutionOffset = 16;

class PlayerSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the test as well as after it, so a default cursor left by earlier code
        // cannot make IsDefaultSet true here.
        CursorManager::Cleanup();
        m_SavedSRGB = gGraphicsCaps.hasSRGBReadWrite;
    }
    void TearDown() override
    {
        // The cursor test installs a device that is a local variable of the test body, already
        // destroyed when TearDown runs. The global pointer therefore has to be reset before
        // anything else uses it.
        SetGfxDevice(nullptr);
        SetCursorTextureResolver(nullptr);
        // Restores the value saved in SetUp, since the colour space test switches this capability
        // off and on.
        gGraphicsCaps.hasSRGBReadWrite = m_SavedSRGB;
        CursorManager::Cleanup();
    }

    PlayerSettings* NewSettings() { return m_Cleanup.Keep(ConstructManager<PlayerSettings>()); }

    // Any id is a texture with handle 77.
    static bool ResolveAnyTexture(int instanceID, CursorTexture& texture)
    {
        texture.instanceID = instanceID;
        texture.deviceTextureHandle = 77;
        return true;
    }

    bool m_SavedSRGB = false;
    ManagerCleanup m_Cleanup{kPlayerSettingsSlot};
};

TEST_F(PlayerSettingsTest, DefaultRecordHasTheStoredOrderWithItsPadding)
{
    PlayerSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    EXPECT_EQ(4, settings->defaultScreenOrientation);
    EXPECT_EQ(60, settings->accelerometerFrequency);
    EXPECT_EQ(-1, settings->iosShowActivityIndicatorOnLoading);
    EXPECT_EQ("com.Company.ProductName", settings->iPhoneBundleIdentifier);
    EXPECT_TRUE(settings->enableHWStatistics);
    EXPECT_TRUE(settings->GetAbsoluteURL().empty());

    RecordBytes expected;
    // The padded bool takes 4 bytes and the orientation, device and graphics values 12 more, so
    // the target resolution 0 lies at offset 16, where the conversion test patches it.
    expected.Bool(false).Pad().Int(4).Int(2).Int(1).Int(0).Int(60);
    // After the two empty names come the file and path ids of a null cursor reference, then the
    // two floats of the hot spot.
    expected.String("").String("").Int(0).Int(0).Float(0.0f).Float(0.0f);
    expected.Int(1024).Int(768).Int(960).Int(600).Int(1).Int(1).Int(0);
    // Four bools already fill four bytes, so this Pad adds nothing.
    expected.Bool(true).Bool(false).Bool(true).Bool(false).Pad();
    expected.Int(-1).Int(-1).Int(1);
    // Seven bools: the four autorotation switches, OS autorotation and the two buffer depths. Pad
    // adds one byte to reach 8.
    for (int i = 0; i < 7; ++i)
        expected.Bool(true);
    expected.Pad();
    // Rows 32 to 50: full screen, native resolution, then switches that are off except the
    // hardware statistics and the player log.
    expected.Bool(true).Bool(true).Bool(false).Bool(false).Bool(false).Bool(false).Bool(true).Bool(true);
    // These eleven run from stripPhysics to visibleInBackground. With the eight before them they
    // make 19 bytes, which Pad rounds up to 20.
    for (int i = 0; i < 11; ++i)
        expected.Bool(false);
    expected.Pad();
    expected.Int(2).Int(1).Bool(false).Pad();
    expected.UInt(0).Bool(false).Bool(false).Pad();
    expected.Int(0);
    // The five aspect ratio switches sit inside a nested structure but are written inline, and are
    // padded from 5 to 8 bytes.
    for (int i = 0; i < 5; ++i)
        expected.Bool(true);
    expected.Pad().String("com.Company.ProductName").Bool(false).Bool(false).Pad();
    EXPECT_EQ(expected.Bytes(), BytesOfObject(*settings));

    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ("PlayerSettings", tree.m_Type);
    EXPECT_EQ(3, tree.m_Version);
    EXPECT_EQ(std::vector<std::string>(std::begin(kRecordFields), std::end(kRecordFields)),
              ChildSummary(tree));
    for (const TypeTreeNode& child : tree.m_Children)
        EXPECT_EQ(0, DeclaredMetaFlags(child)) << child.m_Name;
    const TypeTreeNode* ratios = FindChild(tree, "m_SupportedAspectRatios");
    ASSERT_NE(nullptr, ratios);
    // The names themselves contain a colon, so "4:3:bool" is a field named "4:3" of type bool.
    EXPECT_EQ((std::vector<std::string>{"4:3:bool", "5:4:bool", "16:10:bool", "16:9:bool", "Others:bool"}),
              ChildSummary(*ratios));
    const TypeTreeNode* cursor = FindChild(tree, "defaultCursor");
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ((std::vector<std::string>{"m_FileID:int", "m_PathID:int"}), ChildSummary(*cursor));
}

TEST_F(PlayerSettingsTest, ChangedRecordRoundTripsAndTheCursorReferenceIsRemapped)
{
    PlayerSettings* written = NewSettings();
    ASSERT_NE(nullptr, written);
    // The values set here differ from the defaults, so a field lost on the way would come back
    // with its default and be noticed.
    written->companyName = "Studio";
    written->productName = "Game";
    written->defaultCursor = PPtr<Object>::FromInstanceID(4242);
    written->cursorHotspot = Vector2f(3.0f, 4.5f);
    written->targetGlesGraphics = 2;
    written->m_ActiveColorSpace = 1;
    written->allowedAutorotateToPortraitUpsideDown = false;
    written->overrideIPodMusic = true;
    written->xboxSpeechDB = 0xDEADBEEFu;
    written->m_SupportedAspectRatios.aspect5by4 = false;
    written->iPhoneBundleIdentifier = "com.example.game";
    written->metroEnableLowLatencyPresentationAPI = true;
    const std::vector<uint8_t> bytes = BytesOfObject(*written);

    PlayerSettings* read = NewSettings();
    ASSERT_NE(nullptr, read);
    DynamicArray<uint8_t> array;
    array.Assign(bytes.data(), bytes.data() + bytes.size());
    LoadRecord(*read, array);
    // Equal bytes cover every stored field; the checks after this one name a few so that a failure
    // is easier to place.
    EXPECT_EQ(bytes, BytesOfObject(*read));
    EXPECT_EQ("Studio", read->companyName);
    EXPECT_EQ(4242, read->defaultCursor.GetInstanceID());
    EXPECT_EQ(4.5f, read->cursorHotspot.y);
    EXPECT_FALSE(read->m_SupportedAspectRatios.aspect5by4);
    EXPECT_TRUE(read->m_SupportedAspectRatios.others);
    EXPECT_EQ(0xDEADBEEFu, read->xboxSpeechDB);
    EXPECT_EQ("com.example.game", read->iPhoneBundleIdentifier);

    // Records each id it is asked about and answers with the next one, which shows both which
    // references were visited and that the answer was stored.
    struct Remap : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        int32_t GenerateInstanceID(int32_t instanceID, int) override
        {
            seen.push_back(instanceID);
            return instanceID + 1;
        }
    } functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // The transfer works on the live object. The cursor is the only reference in the record, so
    // exactly one id is seen and 4242 becomes 4243 in place.
    read->TransferEntry(remap);
    EXPECT_EQ(std::vector<int32_t>{4242}, functor.seen);
    EXPECT_EQ(4243, read->defaultCursor.GetInstanceID());
}

TEST_F(PlayerSettingsTest, OlderTargetResolutionNumbersAreConvertedOnEveryTransfer)
{
    const struct
    {
        // Only 1 and 2 are converted, to 6 and 0. Neither result is converted again, so repeated
        // transfers settle after the first; other numbers pass through, even the negative one.
        int32_t stored;
        int32_t loaded;
    } cases[] = {{1, 6}, {2, 0}, {0, 0}, {3, 3}, {6, 6}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        PlayerSettings* settings = NewSettings();
        ASSERT_NE(nullptr, settings);
        std::vector<uint8_t> bytes = BytesOfObject(*settings);
        // Overwrites just the four bytes of the target resolution in an otherwise default record,
        // so the older number arrives through the normal loading path.
        std::memcpy(&bytes[kTargetResolutionOffset], &c.stored, 4);
        DynamicArray<uint8_t> array;
        array.Assign(bytes.data(), bytes.data() + bytes.size());
        LoadRecord(*settings, array);
        EXPECT_EQ(c.loaded, settings->targetResolution);
    }

    // A write sends the value out as it was and converts it in memory afterwards.
    PlayerSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    settings->targetResolution = 1;
    // The order shows here: the bytes still hold 1 while the field already holds 6, so a second
    // write of the same object would store 6.
    const std::vector<uint8_t> bytes = BytesOfObject(*settings);
    int32_t written = 0;
    std::memcpy(&written, &bytes[kTargetResolutionOffset], 4);
    EXPECT_EQ(1, written);
    EXPECT_EQ(6, settings->targetResolution);
    TypeTree tree;
    settings->targetResolution = 2;
    // Building the type tree is no real transfer of values, so the 2 must survive instead of
    // turning into 0.
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(2, settings->targetResolution);
}

TEST_F(PlayerSettingsTest, FormerWebSizeNamesAreAcceptedForTheNewOnes)
{
    // The lookups below need the renames registered first. They are keyed by class and current
    // field name, and each entry holds the older names accepted for it.
    PlayerSettings::InitializeClass();
    const FieldOldNames* width = FindFieldRenames("PlayerSettings", "defaultScreenWidthWeb");
    const FieldOldNames* height = FindFieldRenames("PlayerSettings", "defaultScreenHeightWeb");
    ASSERT_NE(nullptr, width);
    ASSERT_NE(nullptr, height);
    EXPECT_EQ(1u, width->count("defaultWebScreenWidth"));
    EXPECT_EQ(1u, height->count("defaultWebScreenHeight"));
}

TEST_F(PlayerSettingsTest, RenderingPathAndColorSpaceAreClampedSilently)
{
    const struct
    {
        // The rendering path is held to 0 to 2 and the colour space to 0 to 1: the first case
        // turns 5 and -1 into 2 and 0. The last two cases are already in range and must stay as
        // they are.
        int32_t path, colorSpace, expectedPath, expectedColorSpace;
    } cases[] = {{5, -1, 2, 0}, {-3, 7, 0, 1}, {1, 1, 1, 1}, {2, 0, 2, 0}};
    for (const auto& c : cases)
    {
        PlayerSettings* settings = NewSettings();
        ASSERT_NE(nullptr, settings);
        settings->m_RenderingPath = c.path;
        settings->m_ActiveColorSpace = c.colorSpace;
        // Starts after the manager is built, so only messages from CheckConsistency count.
        LogCapture log;
        settings->CheckConsistency();
        EXPECT_EQ(c.expectedPath, settings->m_RenderingPath);
        EXPECT_EQ(c.expectedColorSpace, settings->m_ActiveColorSpace);
        EXPECT_TRUE(log.Lines().empty()) << log.Text();
    }
}

TEST_F(PlayerSettingsTest, LinearColorSpaceNeedsSRGBSupportAndTheActiveOneFollowsTheSlot)
{
    PlayerSettings::InitializeClass();
    PlayerSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    settings->m_ActiveColorSpace = kLinearColorSpace;

    // Without sRGB support the manager reports gamma but keeps its linear setting, so the choice
    // is not lost when support is there.
    gGraphicsCaps.hasSRGBReadWrite = false;
    EXPECT_EQ(kGammaColorSpace, settings->GetColorSpaceForDevice());
    EXPECT_EQ(kLinearColorSpace, settings->m_ActiveColorSpace);
    // Must run while the slot is still empty; the manager exists by now, but the global query does
    // not know of it.
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());
    SetGameManagerByIndex(kPlayerSettingsSlot, settings);
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());

    // Nothing is reloaded or registered again here, so both answers have to follow the capability
    // at the time of the call.
    gGraphicsCaps.hasSRGBReadWrite = true;
    EXPECT_EQ(kLinearColorSpace, settings->GetColorSpaceForDevice());
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
}

TEST_F(PlayerSettingsTest, AutorotationAnswersEachOrientationAndRefusesOthers)
{
    PlayerSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    // On and off alternate, so an answer taken from a neighbouring orientation would be wrong.
    settings->allowedAutorotateToPortrait = true;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeRight = true;
    settings->allowedAutorotateToLandscapeLeft = false;
    LogCapture log;
    EXPECT_TRUE(settings->GetAutorotationAllowed(0));
    EXPECT_FALSE(settings->GetAutorotationAllowed(1));
    EXPECT_TRUE(settings->GetAutorotationAllowed(2));
    EXPECT_FALSE(settings->GetAutorotationAllowed(3));
    EXPECT_TRUE(log.Lines().empty());

    // With the last orientation switched on too, treating 4 or 5 as 3, or -1 as 0, would answer
    // true. Only a real refusal gives false.
    settings->allowedAutorotateToLandscapeLeft = true;
    for (int orientation : {4, -1, 5})
        EXPECT_FALSE(settings->GetAutorotationAllowed(orientation));
    const std::vector<ConsoleLine> lines = log.Lines();
    // One message for each refused value, and none from the valid calls before.
    ASSERT_EQ(3u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].text.find("orientation out of range"));
}

TEST_F(PlayerSettingsTest, DefaultCursorIsAppliedOnlyWithADeviceAndATexture)
{
    SetCursorTextureResolver(&ResolveAnyTexture);
    PlayerSettings* settings = NewSettings();
    ASSERT_NE(nullptr, settings);
    settings->cursorHotspot = Vector2f(2.0f, 3.0f);

    // A null reference leaves the cursor alone, hot spot included.
    TestGfxDevice device;
    SetGfxDevice(&device);
    // The device and the resolver are both ready, so the null reference is the only thing that can
    // hold the cursor back.
    settings->OnLoaded(kLoadModeFromFile);
    EXPECT_FALSE(CursorManager::IsDefaultSet());
    EXPECT_EQ(0.0f, CursorManager::GetCurrentCursor().hotspotX);

    // Not loaded from a file, or no device: nothing either.
    settings->defaultCursor = PPtr<Object>::FromInstanceID(31);
    // The device is still installed for these two calls, so the load mode alone decides. The
    // device is taken away only afterwards, to test that condition by itself.
    settings->OnLoaded(kLoadModeDefault);
    settings->OnLoaded(kLoadModeCreatedFromCode);
    EXPECT_FALSE(CursorManager::IsDefaultSet());
    SetGfxDevice(nullptr);
    settings->OnLoaded(kLoadModeFromFile);
    PlayerSettings::PostInitializeClass();
    EXPECT_FALSE(CursorManager::IsDefaultSet());

    SetGfxDevice(&device);
    settings->OnLoaded(kLoadModeFromFile);
    // File mode, a device and a resolvable texture have now come together, so the default is set.
    // The last check reads the current cursor, which shows that the default also became the active
    // one.
    ASSERT_TRUE(CursorManager::IsDefaultSet());
    EXPECT_EQ(31, CursorManager::GetDefaultCursor().textureInstanceID);
    EXPECT_EQ(2.0f, CursorManager::GetDefaultCursor().hotspotX);
    EXPECT_EQ(3.0f, CursorManager::GetCurrentCursor().hotspotY);

    // The post-initialisation needs the manager in its slot.
    CursorManager::Cleanup();
    // The device and texture are still available and the cursor was just cleared, so the empty
    // slot is what stops this call. The same call succeeds once the manager is registered.
    PlayerSettings::PostInitializeClass();
    EXPECT_FALSE(CursorManager::IsDefaultSet());
    SetGameManagerByIndex(kPlayerSettingsSlot, settings);
    PlayerSettings::PostInitializeClass();
    EXPECT_TRUE(CursorManager::IsDefaultSet());

    // The built-in resolver finds no texture behind an id that names nothing.
    SetCursorTextureResolver(nullptr);
    // Without this the default set just above would still be there, and the final check would say
    // nothing about the resolver.
    CursorManager::Cleanup();
    settings->OnLoaded(kLoadModeFromFile);
    EXPECT_FALSE(CursorManager::IsDefaultSet());
}
} // namespace
