// What the GLES device draws for two callers that used to get nothing, on both API levels: a
// procedural draw (vertices made by the program, ES 3 only; ES 2 says it cannot) and a renderer's
// property block with vector, matrix and texture entries over its material.
#include <functional>
#include <string>

#include "Runtime/camera/renderloops/BatchRenderer.h"
#include "Runtime/gfx/GfxDeviceStats.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/images/TextureFormat.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// A triangle over the whole target from gl_VertexID alone, in _Color; only an ES 3 program.
const char kProceduralShader[] =
    "Shader \"Test/Procedural\" {\n"
    "Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
    "SubShader { Pass { ZTest Always Cull Off\n"
    "    Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\n"
    "void main() { gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), "
    "0.0, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out lowp vec4 _glesFragColor;\nuniform lowp vec4 _Color;\n"
    "void main() { _glesFragColor = _Color; }\n"
    "#endif\n\" } }\n"
    "    Program \"fp\" { SubProgram \"gles3 \" { \"!!GLES3\" } }\n"
    "} }\n"
    "Fallback Off\n}\n";

// Fixture for draws issued straight to the device, outside any camera's render, which need a known
// target first.
class ProceduralAndBlockGLTest : public RenderPathGLTest
{
protected:
    void ClearTarget()
    {
        // The back buffer and the full viewport are set before the clear and stay in place for the
        // draw that follows, so the procedural triangle is scaled to the whole target.
        RenderTexture::SetActive(nullptr);
        GetGfxDevice().SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
        const float black[4] = {0, 0, 0, 1};
        GetGfxDevice().Clear(kGfxClearAll, black, 1.0F, 0);
    }
};

TEST_P(ProceduralAndBlockGLTest, DrawProceduralDrawsOnES3AndSaysItCannotOnES2)
{
    ClearTarget();
    GfxDevice& device = GetGfxDevice();
    // Comes after the clear and directly before the work under test, so the counters below belong
    // to the one procedural draw.
    device.ResetFrameStats();
    LogCapture log;
    if (IsES3())
    {
        // The shader has a gles3 program alone, so it is used just on that level. The other branch
        // sets an ordinary shader, so that a black target there comes from the refused draw and
        // not from a missing pass.
        Shader* shader = NewShader(kProceduralShader);
        ASSERT_TRUE(shader->IsSupported());
        NewMaterial(shader, ColorRGBAf(0, 1, 0, 1))->SetPass(0);
    }
    else
        NewMaterial(NewShader(ColorText("Test/Green", "")), ColorRGBAf(0, 1, 0, 1))->SetPass(0);
    // DrawProcedural takes no material and uses the pass set above. The vertex ids 0, 1 and 2
    // become (-1, -1), (3, -1) and (-1, 3), a triangle that contains the whole -1 to 1 square.
    DrawProcedural(kPrimitiveTriangles, 3, 1);
    // Checked on both levels: the draw and its three vertices are counted even on ES 2, where no
    // pixel changes.
    EXPECT_EQ(1, device.GetFrameStats().counters.drawCalls);
    EXPECT_EQ(3, device.GetFrameStats().counters.vertices);
    if (IsES3())
    {
        // Two points near opposite corners show that the triangle covers the target and not just
        // its middle.
        EXPECT_TRUE(Near(PixelAt(5, 5), 0, 255, 0));
        EXPECT_TRUE(Near(PixelAt(60, 60), 0, 255, 0));
        EXPECT_FALSE(log.Contains("Graphics.DrawProcedural is not available on OpenGL ES 2.0"));
    }
    else
    {
        // Still the black from ClearTarget, since ES 2 logs the message instead of drawing.
        EXPECT_TRUE(Near(PixelAt(32, 32), 0, 0, 0));
        EXPECT_TRUE(log.Contains("Graphics.DrawProcedural is not available on OpenGL ES 2.0"));
    }
    // Nothing is left bound that the next ordinary draw would read.
    EXPECT_EQ(GL_NO_ERROR, GetGLDispatch().GetError());
}

TEST_P(ProceduralAndBlockGLTest, ARenderersBlockSetsItsVectorsMatricesAndTexturesForItsDraw)
{
    Texture2D* green = static_cast<Texture2D*>(Object::CreateByClassID(kClassIDTexture2D));
    m_Objects.push_back(green);
    green->Reset();
    green->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0);
    const ColorRGBAByte pixel(0, 255, 0, 255);
    green->SetPixels32(0, &pixel, 1);
    // SetPixels32 fills the pixel on the CPU side and Apply uploads it; the block later refers to
    // the texture by its id.
    green->Apply(false, false);
    Matrix4x4f blueTranslation;
    blueTranslation.SetIdentity();
    // Row 2, column 3 is the z translation, so the matrix times (0, 0, 0, 1) gives (0, 0, 1, 1),
    // blue. A transposed upload would give (0, 0, 0, 1), black, and fail the check.
    blueTranslation.Get(2, 3) = 1.0F;

    // One kind of block entry: the uniform declaration and colour expression pasted into a
    // fragment shader, the function that fills the block, and the colour expected in the middle of
    // the target.
    struct Case
    {
        const char* what;
        const char* uniforms;
        const char* expression;
        std::function<void(MaterialPropertyBlock&)> fill;
        int r, g, b;
    };
    const Case cases[] = {
        {"vector", "uniform lowp vec4 _BlockTint;\n", "_BlockTint",
         [](MaterialPropertyBlock& block)
         { block.AddVector(ShaderLab::FastPropertyName("_BlockTint"), Vector4f(1, 0, 0, 1)); },
         255, 0, 0},
        {"float", "uniform lowp float _BlockLevel;\n", "vec4(_BlockLevel, _BlockLevel, 0.0, 1.0)",
         [](MaterialPropertyBlock& block)
         { block.AddFloat(ShaderLab::FastPropertyName("_BlockLevel"), 1.0F); },
         255, 255, 0},
        {"matrix", "uniform highp mat4 _BlockMatrix;\n", "_BlockMatrix * vec4(0.0, 0.0, 0.0, 1.0)",
         [&](MaterialPropertyBlock& block)
         { block.AddMatrix(ShaderLab::FastPropertyName("_BlockMatrix"), blueTranslation); },
         0, 0, 255},
        {"texture", "uniform sampler2D _BlockTex;\n", "texture2D(_BlockTex, vec2(0.5))",
         [&](MaterialPropertyBlock& block)
         { block.AddTexture(ShaderLab::FastPropertyName("_BlockTex"), 2, int(green->GetTextureID())); },
         0, 255, 0},
    };
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The shader declares no properties, so the material has no value of its own for the
        // uniform and the expected colour has to come from the block.
        Velto::Material* material = NewMaterial(NewShader(ShaderText(
            "Test/Block", "", "",
            {{"", kPositionVertex,
              std::string(c.uniforms) + "void main() { gl_FragColor = " + c.expression + "; }\n"}})));
        MeshRenderer* renderer = NewQuad(material, Vector3f(0, 0, 0), 8.0F);
        // The test holds its own reference from new and gives it up with Release at the end of the
        // case.
        MaterialPropertyBlock* block = new MaterialPropertyBlock();
        c.fill(*block);
        renderer->SetCustomProperties(block);
        CullAndRender(*camera);
        const std::vector<int> drawn = PixelAt(32, 32);
        EXPECT_TRUE(Near(drawn, c.r, c.g, c.b)) << drawn[0] << "," << drawn[1] << "," << drawn[2];
        // The block belongs to that draw: the device keeps none of it afterwards.
        EXPECT_TRUE(GetGfxDevice().GetMaterialPropertyNames().Empty());
        // The renderer lets go of the block before the test releases it, so it is never left
        // pointing at a freed one.
        renderer->SetCustomProperties(nullptr);
        block->Release();
        DestroyObjectChecked(renderer->GetGameObject());
        // The quad was the last object added to the list, so pop_back removes exactly the entry
        // just destroyed. Creating another object after the quad would break that pairing.
        m_GameObjects.pop_back();
    }
}

// Renderers of one material in a row: each block reaches the material's sheet, whether its hash
// was taken (the second of two equal blocks is the one left out) or never was (reads 0).
TEST_P(ProceduralAndBlockGLTest, EveryBlockOfARowOfRenderersReachesTheMaterialsSheet)
{
    // Unlike in the test above, both names are declared as shader properties, so the material has
    // its own values, black and 0, which the blocks must overwrite.
    const ShaderLab::FastPropertyName tint("_BlockTint"), level("_BlockLevel");
    Velto::Material* material = NewMaterial(NewShader(ShaderText(
        "Test/BlockSheet",
        "    _BlockTint (\"Tint\", Color) = (0,0,0,1)\n    _BlockLevel (\"Level\", Float) = 0\n", "",
        {{"", kPositionVertex,
          "uniform lowp vec4 _BlockTint;\nuniform lowp float _BlockLevel;\n"
          "void main() { gl_FragColor = _BlockTint * _BlockLevel; }\n"}})));
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    struct Case
    {
        const char* what;
        bool hashed;
    };
    for (const Case& c : {Case{"hashed", true}, Case{"never hashed", false}})
    {
        SCOPED_TRACE(c.what);
        // The blocks' values stay in the material after a render, as the checks below rely on.
        // Without this reset the second case would pass on the values of the first.
        material->SetColor(tint, ColorRGBAf(0, 0, 0, 1));
        material->SetFloat(level, 0.0F);
        // Two blocks of equal contents, then one that sets the other property only.
        MaterialPropertyBlock* blocks[3] = {new MaterialPropertyBlock(), new MaterialPropertyBlock(),
                                            new MaterialPropertyBlock()};
        blocks[0]->AddVector(tint, Vector4f(1, 0, 0, 1));
        blocks[1]->AddVector(tint, Vector4f(1, 0, 0, 1));
        // This block leaves the tint alone, so the red must survive from the earlier blocks. If it
        // were dropped as another equal one, the level would stay 0.
        blocks[2]->AddFloat(level, 1.0F);
        std::vector<MeshRenderer*> renderers;
        for (int i = 0; i < 3; ++i)
        {
            // The quads stand side by side at x = -1.5, 0 and 1.5 and at distances 5, 6 and 7, so
            // none hides another and they differ in depth.
            MeshRenderer* renderer = NewQuad(material, Vector3f(-1.5F + 1.5F * float(i), 0, float(i)), 1.0F);
            // The two ways of attaching a block make the two cases: SetPropertyBlock for the
            // hashed one, SetCustomProperties for the one whose hash was never taken.
            if (c.hashed)
                renderer->SetPropertyBlock(*blocks[i]);
            else
                renderer->SetCustomProperties(blocks[i]);
            renderers.push_back(renderer);
        }
        CullAndRender(*camera);
        EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), material->GetColor(tint));
        EXPECT_EQ(1.0F, material->GetFloat(level));
        for (MeshRenderer* renderer : renderers)
        {
            // All three renderers drop their blocks before the loop below releases them. Objects
            // are destroyed first to last while the list is popped from its end; after three
            // rounds the same three entries are gone.
            renderer->ClearPropertyBlock();
            DestroyObjectChecked(renderer->GetGameObject());
            m_GameObjects.pop_back();
        }
        for (MaterialPropertyBlock* block : blocks)
            block->Release();
    }
}

// Runs the suite on both API levels; IsES3 picks the branch inside a test.
INSTANTIATE_TEST_SUITE_P(Levels, ProceduralAndBlockGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
