// The clip-texture matrix as the GUI's shaders read it, on both OpenGL ES levels: a built-in
// matrix, so it must land in the device's built-in values that the program lookups take it from.
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/gfx/GfxDeviceTypes.h"
#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gui/GUITestSupport.h"

namespace
{
class GUIClipMatrixGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        GLESDeviceTest::SetUp();
        ShaderLab::InitializePropertySheets();
    }
    void TearDown() override
    {
        ForgetGUIClipTextureForTests();
        ShaderLab::CleanupPropertySheets();
        GLESDeviceTest::TearDown();
    }
};
} // namespace

TEST_P(GUIClipMatrixGLTest, AProgramReadsTheMatrixOfTheLastVisibleRect)
{
    const ShaderLab::FastPropertyName name("_GUIClipTextureMatrix");
    ShaderLab::PropertySheet* material = new ShaderLab::PropertySheet();
    for (const Rectf& visible : {Rectf(10.0F, 20.0F, 100.0F, 50.0F), Rectf(0.0F, 0.0F, 64.0F, 32.0F)})
    {
        SetGUIClipTextureMatrix(visible);
        const Matrix4x4f expected = MakeGUIClipTextureMatrix(visible);
        float values[16] = {};
        int count = 0;
        const void* location = nullptr;
        const int source =
            GetGpuProgramValueLookups().getArray(material, name.index, 16, values, 16, count, location);
        EXPECT_EQ(kPropertySourceBuiltin, source);
        ASSERT_EQ(16, count);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(expected[i], values[i]) << i;
    }
    material->Release();
}

// What a shader binding the clip texture gets: the global texture with the clip matrix of the
// last visible rect, not its own identity matrix.
TEST_P(GUIClipMatrixGLTest, TheGlobalClipTextureBindsWithTheBuiltinClipMatrix)
{
    EnsureGUIClassesInitialized();
    Texture2D* texture = InitializeGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    const ShaderLab::TexEnv* environment =
        ShaderLab::GetGlobalProperties()->FindTexEnv(ShaderLab::FastPropertyName("_GUIClipTexture"));
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(ShaderLab::FastPropertyName("_GUIClipTextureMatrix").index, environment->matrixProperty);
    EXPECT_EQ(0, environment->identityMatrix);

    ShaderLab::PropertySheet* material = new ShaderLab::PropertySheet();
    const Rectf visible(10.0F, 20.0F, 100.0F, 50.0F);
    SetGUIClipTextureMatrix(visible);
    const Matrix4x4f expected = MakeGUIClipTextureMatrix(visible);
    TextureBinding binding = {};
    ShaderLab::TexEnv(*environment).PrepareBinding(0, -1, material, binding);
    EXPECT_EQ(texture->GetTextureID(), binding.textureID);
    EXPECT_EQ(0, binding.flags & TextureBinding::kIdentityMatrixBit);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], binding.matrix[i]) << i;
    material->Release();
}

INSTANTIATE_TEST_SUITE_P(GLES, GUIClipMatrixGLTest, ::testing::Values(2, 3));
