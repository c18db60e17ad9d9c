// Global shader values as a drawn material sees them, on both API levels: a value that the
// material's shader does not declare comes from the global sheet and follows every change of it,
// for vectors, matrices and textures; a value the shader declares is the material's own and stays so,
// and a renderer's block texture is drawn for that renderer only.
#include <functional>
#include <string>

#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// The fragment colour is uniform expression; properties are the shader's declared ones.
std::string UniformColorText(const std::string& uniforms, const std::string& expression,
                             const std::string& properties = "")
{
    return ShaderText(
        "Test/GlobalValue", properties, "",
        {{"", kPositionVertex, uniforms + "void main() { gl_FragColor = " + expression + "; }\n"}});
}

Matrix4x4f TranslationColor(float r, float g, float b)
{
    Matrix4x4f m;
    m.SetIdentity();
    m[12] = r;
    m[13] = g;
    m[14] = b;
    return m;
}

class GlobalShaderValueGLTest : public RenderPathGLTest
{
protected:
    std::vector<int> DrawCenter(Velto::Material* material)
    {
        if (m_Camera == nullptr)
        {
            m_Camera = NewCamera(Vector3f(0, 0, -5));
            m_Renderer = NewQuad(material, Vector3f(0, 0, 0), 8.0F);
        }
        m_Renderer->SetMaterialSlot(material, 0);
        CullAndRender(*m_Camera);
        return PixelAt(32, 32);
    }
    Texture2D* SolidTexture(float r, float g, float b)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
        m_Objects.push_back(texture);
        texture->Reset();
        texture->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0);
        const ColorRGBAByte pixel(uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255), 255);
        texture->SetPixels32(0, &pixel, 1);
        texture->Apply(false, false);
        return texture;
    }
    Camera* m_Camera = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};

TEST_P(GlobalShaderValueGLTest, AnUndeclaredValueFollowsEveryGlobalChange)
{
    struct Case
    {
        const char* what;
        const char* uniforms;
        const char* expression;
        std::function<void(float r, float g, float b)> set;
    };
    const Case cases[] = {
        {"vector", "uniform lowp vec4 _GlobalTint;\n", "_GlobalTint",
         [](float r, float g, float b)
         {
             ShaderLab::GetGlobalProperties()->SetVectorValues(ShaderLab::FastPropertyName("_GlobalTint"), r,
                                                               g, b, 1);
         }},
        {"matrix", "uniform highp mat4 _GlobalMatrix;\n", "_GlobalMatrix * vec4(0.0, 0.0, 0.0, 1.0)",
         [](float r, float g, float b)
         {
             const Matrix4x4f m = TranslationColor(r, g, b);
             ShaderLab::GetGlobalProperties()->SetArray(ShaderLab::FastPropertyName("_GlobalMatrix"), 16,
                                                        m.GetPtr());
         }},
        {"texture", "uniform sampler2D _GlobalTex;\n", "texture2D(_GlobalTex, vec2(0.5))",
         [this](float r, float g, float b)
         {
             ShaderLab::GetGlobalProperties()->SetTexture(ShaderLab::FastPropertyName("_GlobalTex"),
                                                          SolidTexture(r, g, b));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Velto::Material* material = NewMaterial(NewShader(UniformColorText(c.uniforms, c.expression)));
        c.set(1, 0, 0);
        EXPECT_TRUE(Near(DrawCenter(material), 255, 0, 0));
        c.set(0, 1, 0);
        EXPECT_TRUE(Near(DrawCenter(material), 0, 255, 0)) << "the second value is drawn, not the first";
    }
}

TEST_P(GlobalShaderValueGLTest, AMaterialsOwnMatrixIsDrawn)
{
    Velto::Material* material = NewMaterial(NewShader(
        UniformColorText("uniform highp mat4 _OwnMatrix;\n", "_OwnMatrix * vec4(0.0, 0.0, 0.0, 1.0)")));
    material->SetMatrix(ShaderLab::FastPropertyName("_OwnMatrix"), TranslationColor(0, 0, 1));
    EXPECT_TRUE(Near(DrawCenter(material), 0, 0, 255));
    // The material's own value stands before the global one of the same name.
    const Matrix4x4f red = TranslationColor(1, 0, 0);
    ShaderLab::GetGlobalProperties()->SetArray(ShaderLab::FastPropertyName("_OwnMatrix"), 16, red.GetPtr());
    EXPECT_TRUE(Near(DrawCenter(material), 0, 0, 255));
}

// A declared property lives in the material's sheet from the shader's defaults on, so a global
// value of the same name stands behind it; a declared texture without one draws its default.
TEST_P(GlobalShaderValueGLTest, ADeclaredValueIsTheMaterialsOwn)
{
    Velto::Material* vector = NewMaterial(NewShader(UniformColorText(
        "uniform lowp vec4 _Tint;\n", "_Tint", "    _Tint (\"Tint\", Color) = (0,0,1,1)\n")));
    ShaderLab::GetGlobalProperties()->SetVectorValues(ShaderLab::FastPropertyName("_Tint"), 1, 0, 0, 1);
    EXPECT_TRUE(Near(DrawCenter(vector), 0, 0, 255));

    Velto::Material* texture = NewMaterial(
        NewShader(UniformColorText("uniform sampler2D _DeclaredTex;\n", "texture2D(_DeclaredTex, vec2(0.5))",
                                   "    _DeclaredTex (\"Texture\", 2D) = \"white\" {}\n")));
    ShaderLab::GetGlobalProperties()->SetTexture(ShaderLab::FastPropertyName("_DeclaredTex"),
                                                 SolidTexture(1, 0, 0));
    CreateBuiltinTextures(); // "white", as the graphics start-up makes it
    EXPECT_TRUE(Near(DrawCenter(texture), 255, 255, 255));
    DestroyBuiltinTextures();
}

// Two renderers share a material whose texture is left to its "white" default: the nearer one draws
// a red texture from its property block first, the farther one, without a block, still draws white.
TEST_P(GlobalShaderValueGLTest, ABlocksTextureStaysWithItsRenderer)
{
    Velto::Material* material = NewMaterial(
        NewShader(UniformColorText("uniform sampler2D _MainTex;\n", "texture2D(_MainTex, vec2(0.5))",
                                   "    _MainTex (\"Texture\", 2D) = \"white\" {}\n")));
    CreateBuiltinTextures();
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    MeshRenderer* blocked = NewQuad(material, Vector3f(-1.2F, 0, 0), 2.0F);
    NewQuad(material, Vector3f(1.2F, 0, 0.5F), 2.0F);
    blocked->GetOrCreatePropertyBlock().AddTexture(ShaderLab::FastPropertyName("_MainTex"), 2,
                                                   int(SolidTexture(1, 0, 0)->GetTextureID()));
    blocked->UpdatePropertyBlockHash();
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        CullAndRender(*camera);
        EXPECT_TRUE(Near(PixelAt(19, 32), 255, 0, 0)) << "the block's texture";
        EXPECT_TRUE(Near(PixelAt(44, 32), 255, 255, 255)) << "the material's default, not the block's";
    }
    DestroyBuiltinTextures();
}
} // namespace

INSTANTIATE_TEST_SUITE_P(GLES, GlobalShaderValueGLTest, ::testing::Values(2, 3));
