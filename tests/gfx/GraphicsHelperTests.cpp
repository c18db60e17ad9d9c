#include <gtest/gtest.h>

#include "Runtime/gfx/GfxDevice.h"
#include "tests/gfx/TestGfxDevice.h"

namespace
{
ShaderStateValue Literal(float value)
{
    return {value, -1};
}

ShaderStateColor LiteralColor(float r, float g, float b, float a)
{
    return {{Literal(r), Literal(g), Literal(b), Literal(a)}, -1};
}

const int kFogColorId = int(ShaderLab::kFastPropertyBuiltinVectorTag | ShaderLab::kShaderVecFogColor);
const int kFogStartId = int(ShaderLab::kFastPropertyBuiltinVectorTag | ShaderLab::kShaderVecFogStart);

class GraphicsHelperTest : public ::testing::Test
{
protected:
    GraphicsHelperTest() : scope(device) {}
    TestGfxDevice device;
    ScopedGfxDevice scope;
};

TEST_F(GraphicsHelperTest, LiteralsAreUsedAsTheyStand)
{
    const DeviceBlendState* state = reinterpret_cast<const DeviceBlendState*>(uintptr_t(0x40));
    GraphicsHelper::SetBlendState(state, Literal(0.25f), nullptr);
    EXPECT_EQ(state, device.lastBlendState);
    EXPECT_EQ(0.25f, device.lastAlphaRef);

    GraphicsHelper::SetColor(LiteralColor(0.1f, 0.2f, 0.3f, 0.4f), nullptr);
    EXPECT_EQ(0.1f, device.lastColor[0]);
    EXPECT_EQ(0.4f, device.lastColor[3]);

    GraphicsHelper::SetMaterial(LiteralColor(1, 0, 0, 1), LiteralColor(0, 1, 0, 1), LiteralColor(0, 0, 1, 1),
                                LiteralColor(0, 0, 0, 0.5f), Literal(8.0f), nullptr);
    EXPECT_EQ(1.0f, device.materialValues[0][0]);
    EXPECT_EQ(1.0f, device.materialValues[1][1]);
    EXPECT_EQ(1.0f, device.materialValues[2][2]);
    EXPECT_EQ(0.5f, device.materialValues[3][3]);
    EXPECT_EQ(8.0f, device.lastShininess);

    float clearColor[4] = {0, 0, 0, 1};
    device.calls.clear();
    GraphicsHelper::Clear(kGfxClearColor | kGfxClearDepth, clearColor, 1.0f, 0);
    ASSERT_EQ(1u, device.calls.size());
    EXPECT_EQ("Clear 3", device.calls[0]);
}

TEST_F(GraphicsHelperTest, BuiltinPropertiesReadTheDeviceValues)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVectorParam(ShaderLab::kShaderVecFogColor, Vector4f(0.5f, 0.6f, 0.7f, 0.8f));
    values.SetVectorParam(ShaderLab::kShaderVecFogStart, Vector4f(3.0f, 9.0f, 9.0f, 9.0f));

    // The whole-colour id wins over the four components.
    ShaderStateColor fogColor = LiteralColor(9, 9, 9, 9);
    fogColor.colorPropertyID = kFogColorId;
    GraphicsHelper::SetFog(kFogExp2, {0.0f, kFogStartId}, Literal(50.0f), Literal(0.01f), fogColor, nullptr);
    EXPECT_EQ(kFogExp2, device.lastFog.mode);
    EXPECT_EQ(0.5f, device.lastFog.color[0]);
    EXPECT_EQ(0.8f, device.lastFog.color[3]);
    EXPECT_EQ(3.0f, device.lastFog.start); // x of the built-in vector
    EXPECT_EQ(50.0f, device.lastFog.end);
    EXPECT_EQ(0.01f, device.lastFog.density);

    // Components can name properties one by one.
    ShaderStateColor mixed = LiteralColor(1, 1, 1, 1);
    mixed.components[2] = {0.0f, kFogColorId};
    GraphicsHelper::SetColor(mixed, nullptr);
    EXPECT_EQ(1.0f, device.lastColor[0]);
    EXPECT_EQ(0.5f, device.lastColor[2]);
}

TEST_F(GraphicsHelperTest, RecordingDeviceGetsTheUnresolvedArguments)
{
    device.SetRecording(true);
    LogRecorder log;
    GraphicsHelper::SetBlendState(nullptr, Literal(1.0f), nullptr);
    GraphicsHelper::SetMaterial(LiteralColor(1, 1, 1, 1), LiteralColor(1, 1, 1, 1), LiteralColor(1, 1, 1, 1),
                                LiteralColor(1, 1, 1, 1), Literal(1.0f), nullptr);
    GraphicsHelper::SetColor(LiteralColor(1, 1, 1, 1), nullptr);
    GraphicsHelper::SetFog(kFogLinear, Literal(0), Literal(1), Literal(1), LiteralColor(0, 0, 0, 0), nullptr);
    EXPECT_TRUE(device.calls.empty());
    ASSERT_EQ(4u, log.entries.size());
    EXPECT_EQ("GfxDevice does not support recording", log.entries[3].message);
}

TEST_F(GraphicsHelperTest, ThreadableDeviceGetsResolvedPrograms)
{
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    GraphicsHelper::SetShaders(programs, nullptr);
    ASSERT_EQ(1u, device.calls.size());
    EXPECT_EQ("SetShadersThreadable 0", device.calls[0]);
}

TEST(GraphicsHelperMainThread, DeviceThatIsNotThreadableSetsItsOwnShaders)
{
    TestMainThreadGfxDevice device;
    ScopedGfxDevice scope(device);
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    GraphicsHelper::SetShaders(programs, nullptr);
    ASSERT_EQ(1u, device.calls.size());
    EXPECT_EQ("SetShadersMainThread", device.calls[0]);
}

TEST(GraphicsHelperWithoutDevice, CallsAreIgnored)
{
    SetGfxDevice(nullptr);
    float color[4] = {};
    GraphicsHelper::Clear(kGfxClearAll, color, 1.0f, 0);
    GraphicsHelper::SetColor(LiteralColor(1, 1, 1, 1), nullptr);
    ShaderLab::SubProgram* programs[kShaderTypeCount] = {};
    GraphicsHelper::SetShaders(programs, nullptr);
    SUCCEED();
}
} // namespace
