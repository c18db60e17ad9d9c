// The hidden shaders of the blits, depth textures and pre-pass in the built-in resources content
// parse and run on both API levels, and the light pass's DIRECTIONAL variant is its own program.
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/shaders/shaderlab/ShaderKeywords.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// The ShaderLab text of the record of that shader file: its quoted lines joined, escapes undone.
std::string ShaderScriptOf(const std::string& records, const std::string& fileName)
{
    const size_t name = records.find("m_Name = \"" + fileName + "\"");
    if (name == std::string::npos)
        return std::string();
    const size_t begin = records.find("m_Script =", name);
    const size_t end = records.find("m_PathName", begin);
    std::string text;
    bool inside = false;
    for (size_t i = begin; i < end; ++i)
    {
        const char c = records[i];
        if (!inside)
        {
            inside = c == '"';
            continue;
        }
        if (c == '"')
            inside = false;
        else if (c == '\\' && i + 1 < end)
        {
            const char e = records[++i];
            text += e == 'n' ? '\n' : e;
        }
        else
            text += c;
    }
    return text;
}

class HiddenShaderGLTest : public RenderPathGLTest
{
};

TEST_P(HiddenShaderGLTest, TheBuiltInHiddenShadersParseAndAreSupported)
{
    std::ifstream file(VELTO_CAMERA_DEFAULT_RESOURCES);
    std::stringstream content;
    content << file.rdbuf();
    const std::string records = content.str();
    for (const char* name :
         {"Internal-BlitCopy.shader", "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader",
          "Internal-PrePassLighting.shader", "Internal-CombineDepthNormals.shader"})
    {
        const std::string text = ShaderScriptOf(records, name);
        ASSERT_FALSE(text.empty()) << name;
        LogCapture log;
        Shader* shader = NewShader(text);
        shader->ParseIfNeeded();
        EXPECT_TRUE(shader->IsSupported()) << name << "\n" << log.Text();
        Velto::Material* material = NewMaterial(shader);
        // Each light kind's variant too.
        const int directional = GetShaderKeywordIndex("DIRECTIONAL");
        for (bool keyword : {false, true})
        {
            if (keyword)
                GlobalShaderKeywords.Enable(directional);
            for (int pass = 0; pass < material->GetPassCount(); ++pass)
                EXPECT_NE(nullptr, material->SetPass(pass, 0)) << name << " pass " << pass << "\n"
                                                               << log.Text();
            GlobalShaderKeywords.Disable(directional);
        }
        EXPECT_EQ(std::string::npos, log.Text().find("rror")) << name << "\n" << log.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, HiddenShaderGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
