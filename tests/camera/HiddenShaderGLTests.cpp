// The hidden shaders of the blits, depth textures, pre-pass and soft-shadow blur in the built-in
// resources content parse and run on both API levels, with every light and shadow variant the
// render loops ask for.
#include <string>
#include <vector>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
class HiddenShaderGLTest : public RenderPathGLTest
{
};

TEST_P(HiddenShaderGLTest, TheBuiltInHiddenShadersParseAndAreSupported)
{
    // The keyword sets the light pass, the shadow collection and the blur are drawn with.
    std::vector<std::vector<const char*>> keywordSets = {
        {},
        {"DIRECTIONAL"},
        {"POINT", "SHADOWS_CUBE"},
        {"SPOT", "SHADOWS_DEPTH"},
        {"DIRECTIONAL", "SHADOWS_SCREEN"},
        {"DIRECTIONAL", "SHADOWS_SCREEN", "SHADOWS_SOFT"},
        {"DIRECTIONAL", "SHADOWS_DEPTH"},
    };
    if (gGraphicsCaps.hasNativeShadowMap)
    {
        keywordSets.push_back({"SPOT", "SHADOWS_DEPTH", "SHADOWS_NATIVE"});
        keywordSets.push_back({"DIRECTIONAL", "SHADOWS_DEPTH", "SHADOWS_NATIVE"});
    }
    for (const char* name : {"Internal-BlitCopy.shader", "Camera-DepthTexture.shader",
                             "Camera-DepthNormalTexture.shader", "Internal-PrePassLighting.shader",
                             "Internal-CombineDepthNormals.shader", "Internal-PrePassCollectShadows.shader",
                             "Shadow-ScreenBlur.shader", "Shadow-ScreenBlurRotated.shader"})
    {
        const std::string text = BuiltinShaderText(name);
        ASSERT_FALSE(text.empty()) << name;
        LogCapture log;
        Shader* shader = NewShader(text);
        shader->ParseIfNeeded();
        EXPECT_TRUE(shader->IsSupported()) << name << "\n" << log.Text();
        Velto::Material* material = NewMaterial(shader);
        for (const std::vector<const char*>& keywords : keywordSets)
        {
            for (const char* keyword : keywords)
                GlobalShaderKeywords.Enable(GetShaderKeywordIndex(keyword));
            for (int pass = 0; pass < material->GetPassCount(); ++pass)
                EXPECT_NE(nullptr, material->SetPass(pass, 0))
                    << name << " pass " << pass << " keywords " << keywords.size() << "\n"
                    << log.Text();
            for (const char* keyword : keywords)
                GlobalShaderKeywords.Disable(GetShaderKeywordIndex(keyword));
        }
        EXPECT_EQ(std::string::npos, log.Text().find("rror")) << name << "\n" << log.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HiddenShaderGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
