// Texture, render-texture, font and text-generator bindings from script code on both API levels:
// the readable rule and its messages, mip-level and block checks before arrays are made, the
// encoders, creation refusals, the render texture's setting rules and reading pixels back.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>

#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/objects/CursorSettings.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/TempBufferPool.h"

#include "Runtime/Mono/CommonScriptingHandles.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/text/Font.h"
#include "tests/gfx/host_gl/GLCallHook.h"
#include "bindings/ComputeBindings.h"
#include "bindings/FontBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
using bindings_test::RenderingBindingGLTest;

// Adds the texture probes' call helper and the pool clean-up to the rendering fixture. Each test
// runs once for each API level listed at the end of the file, so native objects a test leaves
// alive can be met by a later run.
class TextureBindingGLTest : public RenderingBindingGLTest
{
protected:
    void TearDown() override
    {
        // The pooled buffers go first, before the base fixture takes down what it set up.
        GetTempBufferPool().ReleaseAll();
        RenderingBindingGLTest::TearDown();
    }

    // Calls a method of the managed TextureProbes class with no instance, passing either one
    // string or nothing. A null text means a call with zero arguments, not a call with a null
    // string, so it fits only script methods that take no parameters.
    static std::string CallTexture(const char* method, const char* text = nullptr)
    {
        MonoString* argument = text != nullptr ? mono_string_new(mono_domain_get(), text) : nullptr;
        // Mono takes a reference argument as the object pointer itself, so the string goes into
        // the array without a further address.
        void* arguments[] = {argument};
        return bindings_test::Invoke(bindings_test::ProbeClass("TextureProbes"), nullptr, method,
                                     text != nullptr ? arguments : nullptr, text != nullptr ? 1 : 0);
    }
};

TEST_P(TextureBindingGLTest, NewTexturesTakeTheirDefaultsAndMipLevelsAreChecked)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("Texture2DDefaults"), "5|True|Exception:not implemented|5|True|2|True|4x4")
        << log.console();
    // The message names the mip count itself.
    EXPECT_EQ(log.CountLog(kLogTypeError, "GetPixels32 failed: invalid miplevel, must be between 0 and 5"),
              1);
    // The upper bound in the text is exclusive: a texture with one level has only level 0.
    EXPECT_EQ(log.CountLog(kLogTypeError, "GetPixels32 failed: invalid miplevel, must be between 0 and 1"),
              1);
    DynamicArray<int> textures;
    // The search returns every texture alive, so ids already in m_Before are skipped and only
    // textures new since then are counted.
    Object::FindAllDerivedObjects(kClassIDTexture2D, &textures, false);
    int srgb = 0;
    for (size_t i = 0; i < textures.Size(); ++i)
        if (m_Before.count(textures[i]) == 0)
            srgb +=
                static_cast<Texture2D*>(Object::IDToPointer(textures[i]))->GetStoredColorSpace() == 1 ? 1 : 0;
    EXPECT_EQ(srgb, 3); // not linear
}

TEST_P(TextureBindingGLTest, RawDataPngAndJpgRoundTrips)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("RawDataAndEncoders"), "VeltoException:LoadRawTextureData: not enough data "
                                                 "provided (will result in overread).|none|True|True|"
                                                 "16x4|True|True|True|True|True|True|8x8")
        << log.console();
}

TEST_P(TextureBindingGLTest, WholeLevelOverloadsSizeTheBlockFromTheLevel)
{
    mono_test::MonoLogCapture log;
    // Colours print as four floats, so the last field, 1,0,0,1,1,0,0,1, is two opaque red pixels
    // in a row.
    EXPECT_EQ(CallTexture("MipLevelBlocks"), "9|2|1,0,0,1|1024|1,0,0,1|1,0,0,1,1,0,0,1") << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, ""), 0);
}

TEST_P(TextureBindingGLTest, UnreadableTexturesRaiseForPixelsAndLogForResize)
{
    mono_test::MonoLogCapture log;
    const std::string message =
        "VeltoException:Texture 'T' is not readable, the texture memory can not be accessed "
        "from scripts. You can make the texture readable in the Texture Import Settings.";
    // Four calls raise the same message, which carries the texture's name. The False between them
    // is the resize, which reports through its result and one logged error.
    EXPECT_EQ(CallTexture("UnreadableTexture"), message + "|False|" + message + "|" + message + "|" + message)
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Texture is not readable."), 1);
}

TEST_P(TextureBindingGLTest, BlocksOutsideTheLevelAreRefusedBeforeAnArrayIsMade)
{
    mono_test::MonoLogCapture log;
    // A refused block counts as 0 elements and leaves its reason in the log; the last field, 64,
    // is a block that was returned.
    EXPECT_EQ(CallTexture("PixelBlockRefusals"), "0|0|0|0|0|64") << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Width and height must be positive"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Texture rectangle is out of bounds"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid mip level"), 3);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Array size must be at least width*height"), 1);
}

TEST_P(TextureBindingGLTest, VolumeAndSparseTexturesRefuseWhatTheDeviceCannotMake)
{
    mono_test::MonoLogCapture log;
    // The exceptions say only that creation failed; the actual reason, a size that is no power of
    // two or missing device support, is found in the log.
    EXPECT_EQ(CallTexture("VolumeAndSparse"),
              "VeltoException:Failed to create texture because of invalid parameters.|"
              "VeltoException:Failed to create sparse texture because of invalid parameters.|4|64|5")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Texture3D has non-power of two size"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Sparse textures are not supported"), 1);
}

TEST_P(TextureBindingGLTest, RenderTextureSettingsFollowTheirRules)
{
    mono_test::MonoLogCapture log;
    // The list at the front holds only 0, 16 and 24. A bad antiAliasing value and a resize of a
    // loaded texture are logged, so no exception name appears in the result.
    EXPECT_EQ(CallTexture("RenderTextureChecks"),
              "24,0,16,24,0,16,16,24,|True|True|True|False|1|True|64|False|True|True|True")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Resizing of render texture that is loaded not supported!"), 1);
}

// Colour space provider that always answers linear. It is a plain function because its address is
// handed to the device, which lets the test switch rendering without touching the project's
// setting.
int LinearSpace()
{
    return kLinearColorSpace;
}

// The device keeps sRGB render textures only while rendering is linear: in gamma every mode
// reads back false.
TEST_P(TextureBindingGLTest, TheReadWriteModeDecidesSRGBWhileRenderingIsLinear)
{
    EXPECT_EQ(CallTexture("SRGBModes"), "False,False,False,False,False");
    // Mode 2 asks for sRGB whatever the project's colour space, mode 1 never; the default mode
    // follows QualitySettings.activeColorSpace, which stays gamma here.
    SetColorSpaceForDeviceProvider(&LinearSpace);
    EXPECT_EQ(CallTexture("SRGBModes"), "True,False,False,False,False");
    // The provider outlives the test, so it is taken back here. The check above is an EXPECT for
    // that reason too: an ASSERT that failed would return early and leave later tests rendering as
    // linear.
    SetColorSpaceForDeviceProvider(nullptr);
}

TEST_P(TextureBindingGLTest, ReadPixelsTruncatesTheSourceRectangle)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("ReadPixelsRect", bindings_test::kProbeShader),
              "0,255,0,255|255,0,0,255|0,0,0,0|0,0,0,0")
        << log.console();
}

TEST_P(TextureBindingGLTest, FontQueriesOverridesAndRebuildHandlers)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("FontChecks"), "4|44|False|True|True|98,10|False|77|3|0") << log.console();
    // Only the presence of this error is fixed, not how often the queries repeat it.
    EXPECT_GE(
        log.CountLog(kLogTypeError, "Font size and style overrides are only supported for dynamic fonts."),
        1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Font.names can only be set for dynamic fonts."), 1);
    DynamicArray<int> fonts;
    Object::FindAllDerivedObjects(kClassIDFont, &fonts, false);
    Font* font = nullptr;
    // The script's font is known only by its name. Should several fonts carry it, the last one
    // found is used, which is why this test destroys its own at the end.
    for (size_t i = 0; i < fonts.Size(); ++i)
        if (std::string(Object::IDToPointer(fonts[i])->GetName()) == "Glyphs")
            font = static_cast<Font*>(Object::IDToPointer(fonts[i]));
    ASSERT_NE(font, nullptr);
    // The hook the registration installs calls the wrapper's handlers in the order they were added.
    font->InvokeTextureRebuildCallback();
    // This call both reports what the rebuild above wrote and removes the handlers, so it has to
    // stand between the two rebuilds.
    EXPECT_EQ(CallTexture("ClearRebuildHandlers"), "second,first,");
    font->InvokeTextureRebuildCallback();
    EXPECT_EQ(CallTexture("ReadRebuildLog"), "");
    DestroyObjectByInstanceID(font->GetInstanceID());
}

TEST_P(TextureBindingGLTest, TextGeneratorCachesItsLastLayout)
{
    mono_test::MonoLogCapture log;
    // The counter keeps running across tests, so only the difference is meaningful. The requests
    // described below add up as 1 + 2 + 1 = 4 layouts.
    const int before = GetTextGeneratorLayoutCount();
    EXPECT_EQ(
        CallTexture("TextGeneratorChecks"),
        "0,0,0|True,True,True|16|3|True|0|True|ArgumentException:The results list cannot be null|False|0,0,0|"
        "NullReferenceException:GetRef")
        << log.console();
    // Equal requests and a change of generateOutOfBounds alone lay out once; the sized request
    // twice (once after Invalidate); the request without a font once.
    EXPECT_EQ(GetTextGeneratorLayoutCount() - before, 4);
    // The same text arrives here as a warning but as an error in the font queries, so the log type
    // is part of what is checked.
    EXPECT_EQ(
        log.CountLog(kLogTypeWarning, "Font size and style overrides are only supported for dynamic fonts."),
        2);
    DynamicArray<int> fonts;
    Object::FindAllDerivedObjects(kClassIDFont, &fonts, false);
    // Destroys every font found, not one picked by name. The ids were collected beforehand, so
    // destroying objects does not disturb the loop.
    for (size_t i = 0; i < fonts.Size(); ++i)
        DestroyObjectByInstanceID(fonts[i]);
}

TEST_P(TextureBindingGLTest, GLClearTakesColourOrDepthWithStencilAndDepthOne)
{
    // Target changes still waiting are carried out before the hooks go in, so that their GL calls
    // are not recorded with the script's.
    CommitPendingTargets();
    GLCallRecorder recorder;
    // Both vectors are declared before the hooks that write to them by reference; locals are
    // destroyed in reverse order, so the hooks are gone before the vectors.
    std::vector<GLbitfield> masks;
    std::vector<float> depths;
    GLCallHook<&GLDispatch::Clear> clears(recorder, [&](GLbitfield mask) { masks.push_back(mask); });
    GLCallHook<&GLDispatch::ClearDepthf> depthValues(recorder,
                                                     [&](GLfloat depth) { depths.push_back(depth); });
    EXPECT_EQ(CallTexture("GLClears"), "VeltoException:Invalid mode for GL.Begin");
    // Three clears are expected, and the count must hold before the elements are indexed.
    ASSERT_EQ(masks.size(), 3U);
    EXPECT_EQ(masks[0], GLbitfield(GL_COLOR_BUFFER_BIT));
    // Depth is cleared together with stencil, while a colour clear touches neither.
    EXPECT_EQ(masks[1], GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    EXPECT_EQ(masks[2], GLbitfield(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    // Calling back() on an empty vector is undefined, so this check has to stop the test.
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.back(), 1.0F);
}

TEST_P(TextureBindingGLTest, RenderTargetBuffersMustStillBeTheirTexturesSurfaces)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("RenderTargetBuffers"), "True|True|True") << log.console();
    // Both refused targets are only logged, and the script's three results are True all the same.
    EXPECT_EQ(log.CountLog(kLogTypeError,
                           "SetRenderTarget: the color buffer does not belong to a created RenderTexture"),
              2);
}

TEST_P(TextureBindingGLTest, SpritePivotOffsetAndSlicedMinimumSize)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    ASSERT_NE(texture, nullptr);
    // A texture made from native code goes through Reset, InitTexture and OnLoaded in this order
    // before its wrapper is handed to the script.
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(64, 32, 5, 0, 1, 0));
    texture->OnLoaded(kLoadModeCreatedFromCode);
    void* arguments[] = {GetOrCreateScriptingWrapper(texture)};
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("TextureProbes"), nullptr, "SpriteValues",
                                    arguments, 1),
              "|10,10");
    DynamicArray<int> sprites;
    Object::FindAllDerivedObjects(kClassIDSprite, &sprites, false);
    // Exactly one sprite may be alive: this guards the index below, and it fails if another test
    // left a sprite behind. The sprite is destroyed at the end for the same reason.
    ASSERT_EQ(sprites.Size(), 1U);
    // The pivot in 0..1 units of the rectangle, as pixels from its centre.
    const Sprite* sprite = static_cast<Sprite*>(Object::IDToPointer(sprites[0]));
    // A pivot of 0,0 on a rectangle the size of the 64x32 texture gives (0 - 0.5) * 64 = -32
    // across and (0 - 0.5) * 32 = -16 up.
    EXPECT_EQ(sprite->GetOffset().x, -32.0F);
    EXPECT_EQ(sprite->GetOffset().y, -16.0F);
    DestroyObjectByInstanceID(sprites[0]);
}

TEST_P(TextureBindingGLTest, ComputeDispatchReportsTheMissingSupport)
{
    mono_test::MonoLogCapture log;
    // The shader is created natively by class id and never given a program, which is enough to
    // reach the support check.
    Object* shader = Object::CreateByClassID(kClassIDComputeShader);
    ASSERT_NE(shader, nullptr);
    shader->Reset();
    shader->OnLoaded(kLoadModeCreatedFromCode);
    void* arguments[] = {GetOrCreateScriptingWrapper(shader)};
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("TextureProbes"), nullptr, "ComputeChecks",
                                    arguments, 1),
              "-1|NullReferenceException:GetRef")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Platform does not support compute shaders"), 1);
    DestroyObjectByInstanceID(shader->GetInstanceID());
}

// Bytes come from the array's own element size, clamped to the array and the buffer; the
// script's element size cannot make a transfer run past the array.
TEST_P(TextureBindingGLTest, ComputeTransfersCountTheArraysRealBytes)
{
    MonoClass* vector4 = GetCommonScriptingHandles().vector4;
    // Eight vectors of four floats are 8 * 16 = 128 bytes, the most any transfer with this array
    // may count.
    MonoArray* vectors = NewScriptingArray(vector4, 8);
    // The buffer side is 16 * 4 = 64 bytes, less than the array's 128, so the buffer sets the
    // limit.
    EXPECT_EQ(ComputeTransferByteCount(vectors, 16, 4, 16), 64);
    // Now 16 * 16 = 256 bytes exceed the array, so the array's 128 set the limit.
    EXPECT_EQ(ComputeTransferByteCount(vectors, 16, 16, 16), 128);
    MonoArray* floats = NewScriptingArray(mono_get_single_class(), 2);
    // Two floats are 8 bytes, far below 64 * 4 = 256; the script's element size of 16 does not
    // raise the count.
    EXPECT_EQ(ComputeTransferByteCount(floats, 64, 4, 16), 8);
    // A null array or a size of zero yields 0 bytes, so nothing is transferred.
    EXPECT_EQ(ComputeTransferByteCount(nullptr, 16, 4, 16), 0);
    EXPECT_EQ(ComputeTransferByteCount(floats, 4, 0, 16), 0);
}

TEST_P(TextureBindingGLTest, ScreenSpaceGUIElementValues)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallTexture("GUIElementChecks"),
              "1,128,0,1|1|hi|3,4|2,-1|0,7|True|30x40|NullReferenceException:GetRef")
        << log.console();
}

// Downloaded bytes are untrusted: a picture larger than the device takes is refused (false, with
// the failure picture), while bytes of no known format keep the stored-file contract (true).
TEST_P(TextureBindingGLTest, LoadImageRefusesPicturesLargerThanTheDevice)
{
    mono_test::MonoLogCapture log;
    // False and the 8x8 failure picture belong to the oversized PNG, the final True to the bytes
    // of no known format.
    EXPECT_EQ(CallTexture("OversizedImage"), "False|8x8|True") << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Cannot load PNG image of 20000 x 20000 into a texture"), 1);
}

TEST_P(TextureBindingGLTest, AbandonedTextGeneratorsAreFreedOnTheMainThread)
{
    // Empties the queue first, so that generators abandoned by earlier tests are not taken for
    // this test's own.
    ReleaseQueuedTextGenerators();
    EXPECT_EQ(CallTexture("AbandonTextGenerators"), "done");
    // How many generators have been queued by now depends on the garbage collector, so only "at
    // least one" can be required.
    EXPECT_GT(GetQueuedTextGeneratorCount(), 0);
    ReleaseQueuedTextGenerators();
    EXPECT_EQ(GetQueuedTextGeneratorCount(), 0);
}

TEST_P(TextureBindingGLTest, GenerationSettingsCompareColoursAsBytesAndFloatsApproximately)
{
    EXPECT_EQ(CallTexture("SettingsEquality"), "True|False|True");
}

TEST_P(TextureBindingGLTest, ScriptTexturesBecomeTheCursorAndNullRestoresTheDefault)
{
    // The script returns the instance id of its texture as text, which is matched with the native
    // cursor record to show that this very texture became the cursor.
    const std::string id = CallTexture("ScriptCursor");
    const CursorRecord current = CursorManager::GetCurrentCursor();
    EXPECT_EQ(id, std::to_string(current.textureInstanceID));
    // The hotspot's two parts differ, so swapped coordinates would be noticed.
    EXPECT_EQ(2.0F, current.hotspotX);
    EXPECT_EQ(3.0F, current.hotspotY);
    EXPECT_EQ(CallTexture("DefaultCursor"), "default");
    // The default is compared by id with whatever is current, so the test does not depend on which
    // texture the default uses.
    EXPECT_EQ(CursorManager::GetDefaultCursor().textureInstanceID,
              CursorManager::GetCurrentCursor().textureInstanceID);
}

INSTANTIATE_TEST_SUITE_P(GLES, TextureBindingGLTest, ::testing::Values(2, 3));
} // namespace
