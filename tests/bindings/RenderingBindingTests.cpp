// Shader, material, mesh and compute-buffer bindings from script code on both API levels: the
// material's colour and integer rules, the pass checks and their messages, the mesh's readable
// rule and index checks, and the compute buffer's release on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/camera/RenderingHost.h"
#include "Runtime/sprites/Sprite.h"
#include "Runtime/textures/LightmapSettings.h"
#include "Runtime/textures/Texture2D.h"

#include "bindings/ComputeBindings.h"
#include "bindings/RendererBindings.h"
#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/RenderingBindingSupport.h"

namespace
{
using bindings_test::RenderingBindingGLTest;

// Invokes probe methods written in script code and compares the one string they return, its fields
// joined by '|', with the expected text, while a MonoLogCapture counts the errors logged on the
// way. Tests on the GL fixture run once per API level; those on BindingSceneTest run a single
// time. The set-pass state, the rendering host and the release queues outlive a single call, so
// tests that depend on them reset, drain or restore them. The half-screen test goes further and
// reads drawn pixels back through GL.
TEST_P(RenderingBindingGLTest, MaterialValuesPassesAndRefusals)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallRendering("MaterialChecks", bindings_test::kProbeShader),
              "1,2,3,4|2|-2|7|False|False|1,1|0,0|2500|2000|A_ON,B_ON|0|3|1|1.5|[]|M|True|False|"
              "NullReferenceException:Object reference not set to an instance of an object|Test/Probe|True")
        << log.console();
    // With one valid pass only index 0 is in range, so 1 is the first index past the end and -1
    // the first below it. Both sides must be refused, with the index named in the message.
    EXPECT_EQ(
        log.CountLog(kLogTypeError,
                     "Trying to access pass 1, but material 'M' subshader (0) has only 1 valid passes."),
        1);
    EXPECT_EQ(
        log.CountLog(kLogTypeError,
                     "Trying to access pass -1, but material 'M' subshader (0) has only 1 valid passes."),
        1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Trying to copy properties from null material."), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "SetGlobalTextureMatrixName: Invalid empty propertyName"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "SetGlobalTextureMatrixName: Invalid empty matrixName"), 1);
    // A refused pass leaves the set-pass state as it was.
    EXPECT_EQ(GetScriptSetPassState().shaderInstanceID, 0);
}

TEST_P(RenderingBindingGLTest, ASetPassKeepsTheShaderOfThePass)
{
    // Counterpart of the refused pass above: an accepted one records a non-zero shader ID and its
    // channels.
    EXPECT_EQ(CallRendering("SetFirstPass", bindings_test::kProbeShader), "True");
    EXPECT_NE(GetScriptSetPassState().shaderInstanceID, 0);
    EXPECT_NE(GetScriptSetPassState().channels, nullptr);
}

// Kept at namespace scope because the host table holds plain function pointers, which cannot
// capture a local of the test.
uint8_t s_SoftVegetation = 0;
double NoTime()
{
    return 0.0;
}
float Step()
{
    return 1.0F / 30.0F;
}
// Resets the whole struct first, so that softVegetation is the one value that can differ from the
// defaults, whatever the caller passed in.
void QualityWithSoftVegetation(RenderQualityValues& out)
{
    out = RenderQualityValues();
    out.softVegetation = s_SoftVegetation;
}
// Handed over by address, so it has static storage and stays valid for as long as it is installed.
// Step fills two of the slots.
const RenderingHost kSoftVegetationHost = {&NoTime, &Step, &Step, &QualityWithSoftVegetation};

TEST_P(RenderingBindingGLTest, SetPassRefusesAPassThatTheQualityLevelLeavesOut)
{
    // The RequireOptions tag ties this pass to the softVegetation quality value that the loop
    // below switches.
    const char soft[] = "Shader \"Test/Soft\" { SubShader { Pass {\n"
                        "    Tags { \"RequireOptions\"=\"SoftVegetation\" }\n"
                        "    Color (1,1,1,1)\n} } }";
    SetRenderingHost(&kSoftVegetationHost);
    for (uint8_t on : {uint8_t(0), uint8_t(1)})
    {
        s_SoftVegetation = on;
        // A refused pass leaves the state untouched, so an ID left from an earlier pass would look
        // like an acceptance in the round with the option off.
        ResetScriptSetPassState();
        EXPECT_EQ(CallRendering("SetFirstPass", soft), on ? "True" : "False");
        EXPECT_EQ(GetScriptSetPassState().shaderInstanceID != 0, on == 1);
    }
    // A pass that requires nothing is always taken.
    s_SoftVegetation = 0;
    EXPECT_EQ(CallRendering("SetFirstPass", bindings_test::kProbeShader), "True");
    // Takes the table out again, so that later tests do not read their quality through
    // s_SoftVegetation. The checks above are EXPECTs, which do not return, so this line is reached
    // even when one of them fails.
    SetRenderingHost(nullptr);
}

TEST_P(RenderingBindingGLTest, MeshDataFollowsTheReadableRule)
{
    mono_test::MonoLogCapture log;
    // The third and fourth fields are one colour as floats and as bytes: 128 / 255 = 0.5019608, so
    // the float answer carries no more than byte precision. Blend shape indices out of range come
    // back as exceptions in this string, whereas the submesh and readable refusals are logged and
    // have to be counted below.
    EXPECT_EQ(CallRendering("MeshChecks"),
              "3|0|1,0,0.5019608,1|255,0,128,255|0|0|0|1|ArgumentException:Blend shape data index out of "
              "range.|ArgumentException:Blend shape data index out of range.|-1|False|0|0|3|2|True")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Failed getting topology. Submesh index is out of bounds."), 2);
    EXPECT_EQ(log.CountLog(kLogTypeError, "subMeshCount can't be set to negative value"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Not allowed to access vertices on mesh 'Foo'"), 1);
    // The refused set and the refused get of the triangles.
    EXPECT_EQ(log.CountLog(kLogTypeError, "Not allowed to access triangles on mesh 'Foo'"), 2);
}

TEST_P(RenderingBindingGLTest, AReleasedComputeBufferRefusesItsCallsAndReleasesOnce)
{
    // After the release a call raises NullReferenceException with the text GetRef, while releasing
    // again raises nothing.
    EXPECT_EQ(CallRendering("ComputeBufferChecks"), "10|4|NullReferenceException:GetRef|none");
}

TEST_P(RenderingBindingGLTest, AbandonedPropertyBlocksAreReleasedOnTheMainThread)
{
    // Empties the queue first, so that the count below comes from the blocks abandoned here and
    // not from earlier tests.
    ReleaseQueuedPropertyBlocks();
    EXPECT_EQ(CallRendering("AbandonPropertyBlocks"), "done");
    // No exact number is asked for: a collection need not find all abandoned objects at once.
    EXPECT_GT(GetQueuedPropertyBlockCount(), 0);
    ReleaseQueuedPropertyBlocks();
    EXPECT_EQ(GetQueuedPropertyBlockCount(), 0);
}

TEST_P(RenderingBindingGLTest, AnAbandonedComputeBufferIsReleasedOnTheMainThread)
{
    ReleaseQueuedComputeBuffers();
    EXPECT_EQ(CallRendering("AbandonComputeBuffer"), "done");
    // The finalizers ran on the runtime's thread: the buffers wait for the main thread.
    EXPECT_GT(GetQueuedComputeBufferCount(), 0);
    ReleaseQueuedComputeBuffers();
    EXPECT_EQ(GetQueuedComputeBufferCount(), 0);
}

// One instantiation covers the whole suite, including the TEST_P cases further down, since they
// use the same fixture in the same unnamed namespace.
INSTANTIATE_TEST_SUITE_P(GLES, RenderingBindingGLTest, ::testing::Values(2, 3));
} // namespace

namespace
{
using bindings_test::RenderingBindingGLTest;

// Reads one pixel as RGBA bytes and widens them to int, so that a failed comparison prints numbers
// and not characters. It calls GL directly, past the graphics device, so the device must have
// finished its rendering first.
std::vector<int> PixelAt(int x, int y)
{
    // Zeroed so that a read that writes nothing gives alpha 0, which matches neither expected
    // colour.
    uint8_t pixel[4] = {};
    GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

TEST_P(RenderingBindingGLTest, RendererMaterialsSortingAndPropertyBlocks)
{
    mono_test::MonoLogCapture log;
    // A null material array and a null destination block raise, but rendering without a pass
    // merely logs, which is why that case is counted separately.
    EXPECT_EQ(CallRendering("RendererChecks", bindings_test::kProbeShader),
              "True|1|True|M (Instance)|True|4464|-3|NullReferenceException:material array is null|2|True|"
              "NullReferenceException:dest property block is null|5|False")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Render requires material.SetPass before!"), 1);
}

TEST_P(RenderingBindingGLTest, TextMeshColourIsStoredAsClampedBytes)
{
    // A component of 0.5 gives 0.5 * 255 = 127.5 and is stored rounded, as 128.
    EXPECT_EQ(CallRendering("TextMeshColor"), "255,0,128,255");
}

TEST_P(RenderingBindingGLTest, PropertyBlocksAnswerTheFirstValueAndRefuseOnceDestroyed)
{
    mono_test::MonoLogCapture log;
    EXPECT_EQ(CallRendering("PropertyBlockChecks"), "1|True|0,0|True|0|NullReferenceException:GetRef|none")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid argument for AddTexture()"), 1);
}

TEST_P(RenderingBindingGLTest, ImmediateDrawsAndGLRefusals)
{
    mono_test::MonoLogCapture log;
    // Only the invalid mode raises. The missing pass, the buffer count and the empty matrix stack
    // are logged, and the script still goes on to its last two answers.
    EXPECT_EQ(CallRendering("GraphicsChecks"), "VeltoException:Invalid mode for GL.Begin|True|True")
        << log.console();
    EXPECT_EQ(log.CountLog(kLogTypeError, "DrawMesh requires material.SetPass before!"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Invalid color buffer count for SetRenderTarget"), 1);
    EXPECT_EQ(log.CountLog(kLogTypeError, "Matrix stack empty"), 3);
}

TEST_P(RenderingBindingGLTest, AMeshDrawnNowAndAGLQuadFillTheirHalves)
{
    // Must come before the clear, so that the clear and the draws reach the same target.
    CommitPendingTargets();
    const float black[4] = {0.0F, 0.0F, 0.0F, 1.0F};
    // An undrawn pixel stays 0,0,0,255, which can be taken for neither the red nor the blue half.
    GetGfxDevice().Clear(kGfxClearAll, black, 1.0F, 0);
    EXPECT_EQ(CallRendering("DrawHalves", bindings_test::kProbeShader), "True|True");
    // PixelAt bypasses the device, so the draws must be finished before it reads.
    GetGfxDevice().FinishRendering();
    // x = 10 and x = 54 lie equally far from x = 32, one in each half and well away from the seam.
    EXPECT_EQ(PixelAt(10, 32), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(54, 32), (std::vector<int>{0, 0, 255, 255}));
}
} // namespace

namespace
{
using bindings_test::RenderingBindingGLTest;

TEST_P(RenderingBindingGLTest, SpritesTakeTheDefaultsAndRefuseWhatTheirPackingDoesNotHave)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    ASSERT_NE(texture, nullptr);
    // Reset and OnLoaded complete the bare object that CreateByClassID returns; both run before
    // script code gets the wrapper.
    texture->Reset();
    texture->OnLoaded(kLoadModeCreatedFromCode);
    MonoObject* wrapper = GetOrCreateScriptingWrapper(texture);
    ASSERT_NE(wrapper, nullptr);
    // For a reference type the argument slot holds the object pointer itself, not the address of a
    // variable.
    void* arguments[] = {wrapper};
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("RenderingProbes"), nullptr, "SpriteChecks",
                                    arguments, 1),
              "100|0,0,0,0|False|VeltoException:Sprite is not packed.|VeltoException:Sprite is not "
              "packed.|8x8|True|"
              "True|0.25,0.5,0.75,1|0,0");
    DynamicArray<int> sprites;
    Object::FindAllDerivedObjects(kClassIDSprite, &sprites, false);
    // Index 0 is used below both to change the packing and to destroy the sprite, so exactly one
    // sprite may be alive.
    ASSERT_EQ(sprites.Size(), 1U);
    // Packed tightly into an atlas: the texture rectangle no longer describes the pixels.
    static_cast<Sprite*>(Object::IDToPointer(sprites[0]))->GetRenderData().settingsRaw = kSpritePacked;
    // The probe is given no sprite and has to find the one changed above. With only kSpritePacked
    // set, the refusal is no longer "not packed" but "not rectangle-packed".
    EXPECT_EQ(CallRendering("PackedSpriteChecks"),
              "True|0|VeltoException:Sprite is not rectangle-packed. TextureRect is invalid.|"
              "VeltoException:Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    // The test runs for both API levels, and a leftover sprite could break the exactly-one check
    // in the second run.
    DestroyObjectByInstanceID(sprites[0]);
}
} // namespace

namespace
{
using bindings_test::BindingSceneTest;

TEST_F(BindingSceneTest, FrustumPlanesProbeCoefficientsAndWindValues)
{
    // Arrays that are too short raise: fewer than 6 planes, or a coefficient count other than 9 *
    // 3 = 27.
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("RenderingProbes"), nullptr, "GeometryChecks",
                                    nullptr, 0),
              "True|False|True|ArgumentException:The planes array must hold at least 6 planes|"
              "ArgumentException:Coefficients array must have 9*3 elements|-5|2.5|Spherical|0");
}

TEST_F(BindingSceneTest, ALightProbeGroupIsABehaviourForScripts)
{
    const std::string answer = bindings_test::Invoke(bindings_test::ProbeClass("RenderingProbes"), nullptr,
                                                     "LightProbeGroupAsBehaviour", nullptr, 0);
    // rfind with position 0 tests for a prefix. It has to hold before the parse below, because
    // stoi throws on text that is not a number.
    ASSERT_EQ(answer.rfind("True|False|", 0), 0u) << answer;
    // "True|False|" has 4 + 1 + 5 + 1 = 11 characters, so the instance ID starts at index 11.
    // Assigning the result to a Behaviour pointer compiles only while LightProbeGroup derives from
    // Behaviour.
    const Behaviour* group =
        dynamic_cast<const LightProbeGroup*>(Object::IDToPointer(std::stoi(answer.substr(11))));
    ASSERT_NE(group, nullptr);
    // Asks the native object itself, not the script's view of it.
    EXPECT_FALSE(group->GetEnabled());
}

TEST_F(BindingSceneTest, StaticBatchingRefusesAMissingCombinedMesh)
{
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("RenderingProbes"), nullptr,
                                    "StaticBatchingChecks", nullptr, 0),
              "NullReferenceException:|Combined");
}

TEST_F(BindingSceneTest, LightValuesAreClampedToTheirRanges)
{
    EXPECT_EQ(bindings_test::Invoke(bindings_test::ProbeClass("RenderingProbes"), nullptr, "LightClamps",
                                    nullptr, 0),
              "8|179|10");
}
} // namespace
