// Grab passes in a camera's render, on both API levels: a grab pass copies what the camera drew so
// far into "_GrabTexture" (or its own name) for the passes after it, a named grab is taken once per
// frame however many objects use it, and every grab texture goes back to the pool when the camera
// is done.
#include <string>

#include "Runtime/shaders/shaderlab/PropertySheet.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// A transparent shader whose grab (named when grabName is not empty) is read back inverted at the
// fragment's own screen position.
std::string InvertGrabText(const std::string& grabName)
{
    const std::string sampler = grabName.empty() ? "_GrabTexture" : grabName;
    PassText pass = {"        ZTest Always\n        ZWrite Off\n", kPositionVertex,
                     "uniform sampler2D " + sampler + ";\nvoid main() { lowp vec4 c = texture2D(" + sampler +
                         ", gl_FragCoord.xy / 64.0);\n    gl_FragColor = vec4(1.0 - c.rgb, 1.0); }\n"};
    std::string text = ShaderText("Test/InvertGrab", "", "\"Queue\"=\"Transparent\"", {pass});
    const std::string grab =
        grabName.empty() ? "    GrabPass { }\n" : "    GrabPass { \"" + grabName + "\" }\n";
    text.insert(text.find("    Pass {"), grab);
    return text;
}

class GrabPassGLTest : public RenderPathGLTest
{
};

TEST_P(GrabPassGLTest, APassAfterTheGrabReadsWhatTheCameraDrewBeforeIt)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5), ColorRGBAf(1, 0, 0, 1));
    // Green on the left half, red background on the right; the inverting quad covers everything.
    NewQuad(NewMaterial(NewShader(ColorText("Test/Green", "")), ColorRGBAf(0, 1, 0, 1)),
            Vector3f(-2.5F, 0, 0), 5.0F);
    Shader* invert = NewShader(InvertGrabText(""));
    ASSERT_TRUE(invert->IsSupported());
    NewQuad(NewMaterial(invert), Vector3f(0, 0, -1), 8.0F);
    const int grabsBefore = RenderTexture::GetGrabCount();
    CullAndRender(*camera);
    EXPECT_EQ(grabsBefore + 1, RenderTexture::GetGrabCount());
    EXPECT_TRUE(Near(PixelAt(16, 32), 255, 0, 255)) << PixelAt(16, 32)[0] << "," << PixelAt(16, 32)[1];
    EXPECT_TRUE(Near(PixelAt(48, 32), 0, 255, 255)) << PixelAt(48, 32)[0] << "," << PixelAt(48, 32)[1];
    // The texture went back to the pool with the camera's render: the next request gets it again.
    const int created = GetTempBufferPool().GetCreatedCount();
    RenderTexture* again = GetTempBufferPool().GetTempBuffer(64, 64, 2, 7, 0, 1, 1);
    EXPECT_EQ(created, GetTempBufferPool().GetCreatedCount());
    GetTempBufferPool().ReleaseTempBuffer(again);
}

TEST_P(GrabPassGLTest, ANamedGrabIsTakenOncePerFrameAndTheUnnamedOneForEachObject)
{
    struct Case
    {
        const char* grabName;
        int grabs;
    };
    const Case cases[] = {{"", 2}, {"_SharedGrab", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.grabName);
        Camera* camera = NewCamera(Vector3f(0, 0, -5), ColorRGBAf(0, 0, 1, 1));
        // Two materials, so that no batching joins the two draws.
        Shader* shader = NewShader(InvertGrabText(c.grabName));
        NewQuad(NewMaterial(shader), Vector3f(-2.5F, 0, -1), 5.0F);
        NewQuad(NewMaterial(shader), Vector3f(2.5F, 0, -2), 5.0F);
        const int grabsBefore = RenderTexture::GetGrabCount();
        CullAndRender(*camera);
        EXPECT_EQ(grabsBefore + c.grabs, RenderTexture::GetGrabCount());
        // Both halves read the blue background.
        EXPECT_TRUE(Near(PixelAt(16, 32), 255, 255, 0));
        EXPECT_TRUE(Near(PixelAt(48, 32), 255, 255, 0));
        for (Velto::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        m_GameObjects.clear();
    }
}

TEST_P(GrabPassGLTest, WithoutACameraAGrabPassAppliesNothing)
{
    Velto::Material* material = NewMaterial(NewShader(InvertGrabText("")));
    const int grabsBefore = RenderTexture::GetGrabCount();
    material->SetPass(0);
    EXPECT_EQ(grabsBefore, RenderTexture::GetGrabCount());
}

TEST_P(GrabPassGLTest, AGrabTextureThePoolDestroyedMeanwhileIsForgottenNotReleased)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    Velto::Material* material = NewMaterial(NewShader(InvertGrabText("")));
    // A grab while the camera is current but outside its render loop stays until the next clean-up.
    GetRenderManager()->SetCurrentCamera(camera);
    const int grabsBefore = RenderTexture::GetGrabCount();
    material->SetPass(0);
    GetRenderManager()->SetCurrentCamera(nullptr);
    EXPECT_EQ(grabsBefore + 1, RenderTexture::GetGrabCount());
    GetTempBufferPool().ReleaseAll();
    CullAndRender(*camera);
    EXPECT_EQ(grabsBefore + 1, RenderTexture::GetGrabCount());
}

INSTANTIATE_TEST_SUITE_P(Levels, GrabPassGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
