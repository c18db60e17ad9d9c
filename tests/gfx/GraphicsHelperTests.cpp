/*
 * Checks the GraphicsHelper functions by making a recording test device current and comparing what
 * arrives at it. A state argument pairs a literal with a property id: -1 keeps the literal, while
 * a real id is looked up in the sheet passed in, then in the global sheet, then among the device's
 * built-in values. The fixture tests share the plain test device, and the fog variant test brings
 * its own device because it needs programs with parameter blocks. Tests that use property sheets
 * work between InitializePropertySheets and CleanupPropertySheets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/GpuProgram.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/shaders/shaderlab/ShaderProgram.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
// The second member is the property id, and -1 stands for no property, so the lookup is skipped
// and the number itself arrives at the device.
ShaderStateValue Literal(float value)
{
    return {value, -1};
}

// There are five ids here, one per component and one for the whole colour, and all start at -1. A
// test can then overwrite a single id to switch on just the lookup it is about.
ShaderStateColor LiteralColor(float r, float g, float b, float a)
{
    return {{Literal(r), Literal(g), Literal(b), Literal(a)}, -1};
}

// A built-in id is the tag or-ed with the vector's index, so the same int field can name either a
// sheet property or a device value.
const int kFogColorId = int(ShaderLab::kFastPropertyBuiltinVectorTag | ShaderLab::kShaderVecFogColor);
const int kFogStartId = int(ShaderLab::kFastPropertyBuiltinVectorTag | ShaderLab::kShaderVecFogStart);

class GraphicsHelperTest : public ::testing::Test
{
protected:
    GraphicsHelperTest() : scope(device) {}
    // Must stay declared before scope: members are destroyed in reverse order, so the scope puts
    // the previous device back while this one still exists.
    TestGfxDevice device;
    ScopedGfxDevice scope;
};

TEST_F(GraphicsHelperTest, LiteralsAreUsedAsTheyStand)
{
    // An invented address will do, because the test device just stores the pointer and the test
    // just compares it.
    const DeviceBlendState* state = reinterpret_cast<const DeviceBlendState*>(uintptr_t(0x40));
    GraphicsHelper::SetBlendState(state, Literal(0.25f), nullptr);
    EXPECT_EQ(state, device.lastBlendState);
    EXPECT_EQ(0.25f, device.lastAlphaRef);

    GraphicsHelper::SetColor(LiteralColor(0.1f, 0.2f, 0.3f, 0.4f), nullptr);
    EXPECT_EQ(0.1f, device.lastColor[0]);
    EXPECT_EQ(0.4f, device.lastColor[3]);

    // Each colour has its telling value in a different component (red, green, blue, alpha), so two
    // swapped arguments would show up as a wrong row in materialValues.
    GraphicsHelper::SetMaterial(LiteralColor(1, 0, 0, 1), LiteralColor(0, 1, 0, 1), LiteralColor(0, 0, 1, 1),
                                LiteralColor(0, 0, 0, 0.5f), Literal(8.0f), nullptr);
    EXPECT_EQ(1.0f, device.materialValues[0][0]);
    EXPECT_EQ(1.0f, device.materialValues[1][1]);
    EXPECT_EQ(1.0f, device.materialValues[2][2]);
    EXPECT_EQ(0.5f, device.materialValues[3][3]);
    EXPECT_EQ(8.0f, device.lastShininess);

    float clearColor[4] = {0, 0, 0, 1};
    // Drops the entries of the setters above, so that the size check below counts the clear alone.
    device.calls.clear();
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth, clearColor, 1.0f, 0);
    ASSERT_EQ(1u, device.calls.size());
    // The device writes the flags as a decimal number, and colour and depth together give 3.
    EXPECT_EQ("Clear 3", device.calls[0]);
}

TEST_F(GraphicsHelperTest, BuiltinPropertiesReadTheDeviceValues)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVectorParam(ShaderLab::kShaderVecFogColor, Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    // The 9s are decoys: reading any component other than x would not give 3.
    values.SetVectorParam(ShaderLab::kShaderVecFogStart, Vector4f(3.0f, 9.0f, 9.0f, 9.0f));

    // The whole-colour id wins over the four components.
    ShaderStateColor fogColor = LiteralColor(9, 9, 9, 9);
    fogColor.colorPropertyID = kFogColorId;
    // The 0.0f next to kFogStartId has to lose to the looked-up value, so the start arrives as 3
    // and not as 0.
    GraphicsHelper::SetFog(kFogExp2, {0.0f, kFogStartId}, Literal(50.0f), Literal(0.01f), fogColor, nullptr);
    EXPECT_EQ(kFogExp2, device.lastFog.mode);
    EXPECT_EQ(0.5f, device.lastFog.color[0]);
    EXPECT_EQ(0.8f, device.lastFog.color[3]);
    EXPECT_EQ(3.0f, device.lastFog.start); // x of the built-in vector
    EXPECT_EQ(50.0f, device.lastFog.end);
    EXPECT_EQ(0.01f, device.lastFog.density);

    // Components can name properties one by one.
    ShaderStateColor mixed = LiteralColor(1, 1, 1, 1);
    // A single component takes the x of a vector property, whatever its own position is. Blue
    // therefore becomes 0.5, the x of the fog colour, and not 0.7, its z.
    mixed.components[2] = {0.0f, kFogColorId};
    GraphicsHelper::SetColor(mixed, nullptr);
    EXPECT_EQ(1.0f, device.lastColor[0]);
    EXPECT_EQ(0.5f, device.lastColor[2]);
}

TEST_F(GraphicsHelperTest, RecordingDeviceGetsTheUnresolvedArguments)
{
    // With recording on, the helper calls end in the base class's refusal message instead of in
    // the plain setters, which is why the call list stays empty.
    device.SetRecording(true);
    LogRecorder log;
    GraphicsHelper::SetBlendState(nullptr, Literal(1.0f), nullptr);
    GraphicsHelper::SetMaterial(LiteralColor(1, 1, 1, 1), LiteralColor(1, 1, 1, 1), LiteralColor(1, 1, 1, 1),
                                LiteralColor(1, 1, 1, 1), Literal(1.0f), nullptr);
    GraphicsHelper::SetColor(LiteralColor(1, 1, 1, 1), nullptr);
    GraphicsHelper::SetFog(kFogLinear, Literal(0), Literal(1), Literal(1), LiteralColor(0, 0, 0, 0), nullptr);
    EXPECT_TRUE(device.calls.empty());
    // Each of the four helper calls logs one message, so entry 3 is the one from SetFog. The
    // assert also guards the index below.
    ASSERT_EQ(4u, log.entries.size());
    EXPECT_EQ("GfxDevice does not support recording", log.entries[3].message);
}

TEST_F(GraphicsHelperTest, PropertiesComeFromTheSheetThenTheGlobalSheetThenTheDevice)
{
    ShaderLab::InitializePropertySheets();
    ShaderLab::PropertySheet* material = new ShaderLab::PropertySheet();
    const ShaderLab::FastPropertyName gloss("_Gloss"), shared("_SharedGloss"), missing("_NoSuchGloss");
    const ShaderLab::FastPropertyName tint("_Tint");
    material->SetFloat(gloss, 0.5f);
    material->SetVector(tint, Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    ShaderLab::PropertySheet& global = *ShaderLab::GetGlobalProperties();
    // _Gloss is in both sheets with different values, so the result tells which sheet was read:
    // 0.5 with the material, 0.9 when no sheet is passed.
    global.SetFloat(gloss, 0.9f);
    global.SetFloat(shared, 0.25f);
    device.GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecFogColor, Vector4f(3, 4, 5, 6));

    // The rows walk down the lookup chain. _SharedGloss is missing from the material and comes
    // from the global sheet; the fog colour is in neither and gives the device's x, 3;
    // _NoSuchGloss is found nowhere and gives 0.
    const struct
    {
        int id;
        const ShaderLab::PropertySheet* sheet;
        float expected;
    } cases[] = {
        {gloss.index, material, 0.5f}, {gloss.index, nullptr, 0.9f},    {shared.index, material, 0.25f},
        {kFogColorId, material, 3.0f}, {missing.index, material, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The literal 7 is not expected in any row, so falling back on it for a missing property
        // would fail the test.
        GraphicsHelper::SetBlendState(nullptr, {7.0f, c.id}, c.sheet);
        EXPECT_EQ(c.expected, device.lastAlphaRef) << c.id;
    }

    ShaderStateColor color = LiteralColor(0, 0, 0, 0);
    // One id fetches all four components from _Tint, so blue turns from the literal 0 into 0.25.
    color.colorPropertyID = tint.index;
    GraphicsHelper::SetColor(color, material);
    EXPECT_EQ(0.25f, device.lastColor[2]);
    ShaderStateColor mixed = LiteralColor(1, 1, 1, 1);
    // Green alone is looked up. The material has no _SharedGloss, so the component search has to
    // go on to the global sheet as well.
    mixed.components[1] = {0.0f, shared.index};
    GraphicsHelper::SetFog(kFogLinear, {0.0f, gloss.index}, {0.0f, missing.index}, Literal(0.1f), mixed,
                           material);
    EXPECT_EQ(0.5f, device.lastFog.start);
    EXPECT_EQ(0.0f, device.lastFog.end);
    EXPECT_EQ(0.25f, device.lastFog.color[1]);

    material->Release();
    ShaderLab::CleanupPropertySheets();
}

// Programs whose parameters hold "_Tint" (and "_Gloss" in fog variants), one block per fog mode;
// the device makes a fog variant's parameters when asked to prepare them, unless told that the
// variant cannot be made. What reaches SetShadersThreadable is kept, the values copied.
class FogVariantDevice : public TestGfxDevice
{
public:
    // Adds nothing to the base, since the tests need a program only for its address.
    class Program : public GpuProgram
    {
    };

    GpuProgram* CreateGpuProgram(const core::string&, CreateGpuProgramOutput& output) override
    {
        // Asks for a separate parameter block per fog mode. The block filled here is the one for
        // mode 0; those of the fog modes are filled later, in PrepareProgramParameters.
        output.perFogModeParams = true;
        output.CreateParams().AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_Tint", -1, nullptr);
        return new Program();
    }
    void PrepareProgramParameters(ShaderLab::SubProgram* variants, int fogMode) override
    {
        // Noted before the early return, so requests that come to nothing are counted too.
        prepared.push_back(fogMode);
        // Mode 0 already has its _Tint from CreateGpuProgram. A fog block left without MakeReady
        // tells the caller to fall back on variant 0.
        if (fogMode == 0 || failFogVariants)
            return;
        GpuProgramParameters* params = variants->GetParams(fogMode);
        params->AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_Tint", -1, nullptr);
        // Declared with one component, yet it takes up a full slot of four floats in the packed
        // values, so this block packs to 8 floats.
        params->AddVectorParam(1, GpuProgramParameters::kValueFloat, 1, "_Gloss", -1, nullptr);
        params->MakeReady();
    }
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                              const GpuProgramParameters* params[kShaderTypeCount],
                              const uint8_t* buffers[kShaderTypeCount]) override
    {
        for (int i = 0; i < kShaderTypeCount; ++i)
        {
            lastPrograms[i] = programs[i];
            lastParams[i] = params[i];
            // A stage without parameters or without a buffer counts as size 0. The assign below
            // then has an empty range and clears what an earlier call left there.
            const int size = params[i] != nullptr && buffers[i] != nullptr ? params[i]->GetValuesSize() : 0;
            lastValues[i].assign(buffers[i], buffers[i] + size);
        }
    }
    // Overwrites the base's renderer field, so one device can pose as several renderers in turn
    // and keep its prepared blocks.
    void SetRenderer(int renderer) { m_Renderer = renderer; }

    bool failFogVariants = false;
    std::vector<int> prepared;
    GpuProgram* lastPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* lastParams[kShaderTypeCount] = {};
    std::vector<uint8_t> lastValues[kShaderTypeCount];
};

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// Bytes that do not fill a whole float are dropped; 16 bytes give 4 floats.
std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

TEST(GraphicsHelperShaders, ThreadableDeviceGetsTheFogVariantWithItsValues)
{
    FogVariantDevice device;
    ScopedGfxDevice scope(device);
    ShaderLab::InitializePropertySheets();
    ShaderLab::PropertySheet* material = new ShaderLab::PropertySheet();
    material->SetVector(ShaderLab::FastPropertyName("_Tint"), Vector4f(1, 2, 3, 4));
    // _Gloss goes into the global sheet and _Tint into the material, so the packed block has to
    // draw on both.
    ShaderLab::GetGlobalProperties()->SetFloat(ShaderLab::FastPropertyName("_Gloss"), 0.5f);
    ShaderLab::SubProgram* subProgram = new ShaderLab::SubProgram("any", nullptr);
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    // The other stages stay null and must arrive at the device as null programs with null
    // parameters.
    programs[kShaderVertex] = subProgram;

    // Exponential fog: variant 2, prepared once, its values packed from the sheets.
    device.SetFogMode(kFogExp);
    GraphicsHelper::SetShaders(programs, material);
    // The second call must find the block ready. Preparing it again would put a second entry in
    // the list compared below, and its parameters would be added twice.
    GraphicsHelper::SetShaders(programs, material);
    EXPECT_EQ(std::vector<int>{kFogExp}, device.prepared);
    EXPECT_EQ(subProgram->GetGpuProgram(), device.lastPrograms[kShaderVertex]);
    EXPECT_EQ(subProgram->GetParams(kFogExp), device.lastParams[kShaderVertex]);
    EXPECT_EQ(nullptr, device.lastPrograms[kShaderFragment]);
    EXPECT_EQ(nullptr, device.lastParams[kShaderFragment]);
    std::vector<float> expected;
    // Walks the block's own parameter list, so the test does not depend on the order in which the
    // parameters are stored. _Tint adds 1, 2, 3, 4 and _Gloss adds 0.5, 0, 0, 0.
    for (const GpuProgramParameters::ValueParameter& param : subProgram->GetParams(kFogExp)->GetValueParams())
    {
        const bool isTint = param.nameID == ShaderLab::FastPropertyName("_Tint").index;
        const float values[4] = {isTint ? 1.0f : 0.5f, isTint ? 2.0f : 0.0f, isTint ? 3.0f : 0.0f,
                                 isTint ? 4.0f : 0.0f};
        expected.insert(expected.end(), values, values + 4);
    }
    EXPECT_EQ(8u, expected.size());
    EXPECT_EQ(expected, Floats(device.lastValues[kShaderVertex]));

    // No fog set (-1) counts as none; renderers without fog variants always take variant 0.
    const struct
    {
        int renderer;
        int fogMode;
        int variant;
    } cases[] = {{kGfxRendererOpenGLES30, -1, 0},
                 {kGfxRendererOpenGLES20, kFogExp, kFogExp},
                 {0, kFogExp, kFogExp},
                 {4, kFogExp, 0}};
    for (const auto& c : cases)
    {
        device.SetRenderer(c.renderer);
        device.SetFogMode(c.fogMode);
        GraphicsHelper::SetShaders(programs, material);
        EXPECT_EQ(subProgram->GetParams(c.variant), device.lastParams[kShaderVertex]) << c.renderer;
    }
    // The first and last rows both use variant 0, so the second use has to reuse the prepared
    // block.
    EXPECT_EQ(1, int(std::count(device.prepared.begin(), device.prepared.end(), 0))) << "variant 0 once";

    // A fog variant that cannot be made draws with variant 0, and so takes variant 0's values.
    device.SetRenderer(kGfxRendererOpenGLES30);
    // Has an effect because kFogExp2 has not been asked for yet; the kFogExp block is already
    // ready and would not be prepared again.
    device.failFogVariants = true;
    device.SetFogMode(kFogExp2);
    GraphicsHelper::SetShaders(programs, material);
    EXPECT_EQ(subProgram->GetParams(0), device.lastParams[kShaderVertex]);
    // Four floats and not eight, because variant 0 has no _Gloss.
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Floats(device.lastValues[kShaderVertex]));

    delete subProgram;
    material->Release();
    ShaderLab::CleanupPropertySheets();
}

TEST(GraphicsHelperMainThread, DeviceThatIsNotThreadableSetsItsOwnShaders)
{
    // This device switches the threadable flag off, so the helper hands it the subprograms instead
    // of packing values for it.
    TestMainThreadGfxDevice device;
    ScopedGfxDevice scope(device);
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    GraphicsHelper::SetShaders(programs, nullptr);
    // One call is expected even though every stage is null: the helper leaves empty stages to the
    // device.
    ASSERT_EQ(1u, device.calls.size());
    EXPECT_EQ("SetShadersMainThread", device.calls[0]);
}

TEST(GraphicsHelperWithoutDevice, CallsReachNoDevice)
{
    // A device that was current once must not be reached after it is gone.
    TestGfxDevice formerDevice;
    {
        ScopedGfxDevice scope(formerDevice);
        // Replaces the device that the scope has just made current. When the block ends, the scope
        // still restores whatever was current before the test.
        SetGfxDevice(nullptr);
        ASSERT_FALSE(GfxDeviceExists());
        float color[4] = {};
        GraphicsHelper::Clear(kGfxClearAll, color, 1.0f, 0);
        GraphicsHelper::SetColor(LiteralColor(1, 1, 1, 1), nullptr);
        GraphicsHelper::SetBlendState(nullptr, Literal(0.5f), nullptr);
        GraphicsHelper::SetFog(1, Literal(0), Literal(1), Literal(0), LiteralColor(0, 0, 0, 1), nullptr);
        ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
        GraphicsHelper::SetShaders(programs, nullptr);
    }
    // Possible because formerDevice is declared outside the block and so outlives the scope that
    // used it.
    EXPECT_TRUE(formerDevice.calls.empty());
}
} // namespace
