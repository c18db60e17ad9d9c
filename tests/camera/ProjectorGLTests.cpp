// The projector on both API levels: its loaded-value repairs, the queue it is drawn at, which
// visible objects it draws over (ignored layers, shaders tagged to ignore projectors, replacement
// renders), and a blob drawn through a camera's real render.
#include <string>
#include <vector>

#include "Runtime/camera/Culling.h"
#include "Runtime/camera/lighting/Projector.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "tests/camera/RenderPathTestSupport.h"

using namespace rendertest;

namespace
{
// Additive _Color wherever the projector's texture coordinates fall inside [0, 1].
std::string BlobText()
{
    // The vertex shader carries the position through _Projector and the fragment shader divides by
    // w. At p = (0.5, 0.5) all four steps give 1; at p.x = 1.2 step(p.x, 1.0) gives 0, and adding
    // black leaves the surface as it was. The offset pulls the second drawing of a surface towards
    // the viewer so that it passes the depth test over the first.
    return ShaderText(
        "Test/Blob", "    _Color (\"Color\", Color) = (1,1,1,1)\n", "\"Queue\"=\"Transparent\"",
        {{"        ZWrite Off\n        Blend One One\n        Offset -1, -1\n",
          "attribute highp vec4 _glesVertex;\n"
          "uniform highp mat4 glstate_matrix_mvp;\n"
          "uniform highp mat4 _Projector;\n"
          "varying highp vec4 uv;\n"
          "void main() { uv = _Projector * _glesVertex;\n"
          "    gl_Position = glstate_matrix_mvp * _glesVertex; }\n",
          "uniform lowp vec4 _Color;\nvarying highp vec4 uv;\n"
          "void main() { highp vec2 p = uv.xy / uv.w;\n"
          "    lowp float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0);\n"
          "    gl_FragColor = _Color * inside; }\n"}});
}

// Fixture that builds projectors and looks up their entries in the render manager's list of custom
// renderables.
class ProjectorGLTest : public RenderPathGLTest
{
protected:
    Projector* NewProjector(const Vector3f& position, Velto::Material* material)
    {
        Velto::GameObject* gameObject = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
        m_GameObjects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        core::string error;
        Projector* projector =
            static_cast<Projector*>(AddComponent(*gameObject, kClassIDProjector, nullptr, &error));
        EXPECT_NE(nullptr, projector) << error.c_str();
        projector->SetMaterial(material);
        // Disabling takes the projector out of the render manager's list and enabling enters it
        // again, now with its material set, so the entry has that material's queue.
        projector->SetEnabled(false);
        projector->SetEnabled(true);
        return projector;
    }
    int QueueOf(Projector* projector)
    {
        // An entry pairs the queue with the renderable. -1 means the projector is not registered,
        // which is what a disabled one must report.
        for (const auto& entry : GetRenderManager()->GetCustomRenderables())
            if (entry.second == projector)
                return entry.first;
        return -1;
    }
};

TEST_P(ProjectorGLTest, LoadedPlanesAndSizesAreRepaired)
{
    Projector* projector = NewProjector(Vector3f(0, 0, 0), nullptr);
    struct
    {
        // The far plane must keep at least 0.01 from the near plane, on the side where it already
        // is: 5 and 5 give 5.01, while 5 and 4.995 give 4.99. In perspective a near plane of 0
        // first becomes 0.01, which moves the far plane to 0.02. Planes already far enough apart
        // stay as they are.
        bool orthographic;
        float nearPlane, farPlane;
        float expectedNear, expectedFar;
    } const cases[] = {
        {false, 0.0F, 0.0F, 0.01F, 0.02F},
        {true, 5.0F, 5.0F, 5.0F, 5.01F},
        {true, 5.0F, 4.995F, 5.0F, 4.99F},
        {false, 1.0F, 50.0F, 1.0F, 50.0F},
    };
    for (const auto& c : cases)
    {
        projector->SetOrthographic(c.orthographic);
        projector->SetNearClipPlane(c.nearPlane);
        projector->SetFarClipPlane(c.farPlane);
        // Values too close to zero are pushed out to a magnitude of 1e-8 and keep their sign: 0
        // becomes 1e-8 and -1e-9 becomes -1e-8.
        projector->SetFieldOfView(0.0F);
        projector->SetOrthographicSize(-1e-9F);
        projector->CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, projector->GetNearClipPlane()) << c.orthographic << " " << c.farPlane;
        EXPECT_FLOAT_EQ(c.expectedFar, projector->GetFarClipPlane()) << c.orthographic << " " << c.farPlane;
        EXPECT_FLOAT_EQ(1e-8F, projector->GetFieldOfView());
        EXPECT_FLOAT_EQ(-1e-8F, projector->GetOrthographicSize());
    }
}

TEST_P(ProjectorGLTest, TheQueueIsTheMaterialsExcept2000)
{
    Shader* blob = NewShader(BlobText());
    struct
    {
        // Both a missing material and queue 2000 give 2501. The 2450 case shows that the
        // replacement is for 2000 itself and not for everything below 2501.
        int customQueue; // -2: no material
        int queue;
    } const cases[] = {{-2, 2501}, {2000, 2501}, {3000, 3000}, {2450, 2450}};
    for (const auto& c : cases)
    {
        Velto::Material* material = nullptr;
        if (c.customQueue != -2)
        {
            material = NewMaterial(blob);
            material->SetCustomRenderQueue(c.customQueue);
        }
        Projector* projector = NewProjector(Vector3f(0, 0, 0), material);
        EXPECT_EQ(c.queue, QueueOf(projector)) << c.customQueue;
        projector->SetEnabled(false);
        EXPECT_EQ(-1, QueueOf(projector));
    }
}

TEST_P(ProjectorGLTest, IgnoredLayersTaggedShadersAndReplacementRendersAreNotDrawn)
{
    Shader* plain = NewShader(ColorText("Test/Plain", "\"Queue\"=\"Geometry\""));
    Shader* ignoring =
        NewShader(ColorText("Test/Ignoring", "\"Queue\"=\"Geometry\" \"IgnoreProjector\"=\"True\""));
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    NewQuad(NewMaterial(plain), Vector3f(0, 0, 5));
    NewQuad(NewMaterial(plain), Vector3f(0.2F, 0, 5), 1.0F, 3);
    NewQuad(NewMaterial(ignoring), Vector3f(-0.2F, 0, 5));
    Projector* projector = NewProjector(Vector3f(0, 0, 0), NewMaterial(NewShader(BlobText())));
    // 1u << 3 is the bit of layer 3, the layer of the second quad.
    projector->SetIgnoreLayers(1u << 3);
    UpdateAllRenderers();
    // Render is called directly here and not from the camera's own render, so the test sets the
    // current camera itself.
    GetRenderManager()->SetCurrentCamera(camera);
    CullResults results;
    camera->Cull(results);
    // All three quads must survive culling; otherwise the single draw below could come from a quad
    // that was not visible instead of from the projector's own choice.
    ASSERT_EQ(3u, results.visibleNodes.Size());
    GetGfxDevice().ResetFrameStats();
    projector->Render(results);
    EXPECT_EQ(1, GetGfxDevice().GetFrameStats().counters.drawCalls);

    // The same visible objects are used again with just the replacement shader set, so the drop
    // from one draw to none has that as its cause.
    results.replacementShader = plain->GetInstanceID();
    GetGfxDevice().ResetFrameStats();
    projector->Render(results);
    EXPECT_EQ(0, GetGfxDevice().GetFrameStats().counters.drawCalls);
}

TEST_P(ProjectorGLTest, ABlobLandsOnTheFloorThroughTheCamerasRender)
{
    Shader* plain = NewShader(ColorText("Test/Plain", "\"Queue\"=\"Geometry\""));
    Camera* camera = NewCamera(Vector3f(0, 0, -5));
    NewQuad(NewMaterial(plain, ColorRGBAf(0, 0, 0.5F, 1)), Vector3f(0, 0, 5), 8.0F);
    Velto::Material* blob = NewMaterial(NewShader(BlobText()), ColorRGBAf(1, 0, 0, 1));
    Projector* projector = NewProjector(Vector3f(0, 0, 0), blob);
    // An orthographic projection keeps the blob the same size at any distance, so its extent on
    // the floor does not depend on how far away the floor is.
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(1.0F);
    CullAndRender(*camera);
    // The blob adds to the floor: red 255 from the projector and the floor's own blue of 0.5,
    // about 128. The second point is 20 pixels left of the middle, past the blob but still on the
    // floor.
    EXPECT_TRUE(Near(PixelAt(32, 32), 255, 0, 128)) << "the blob in the middle";
    EXPECT_TRUE(Near(PixelAt(12, 32), 0, 0, 128)) << "the floor outside it";
}

INSTANTIATE_TEST_SUITE_P(Levels, ProjectorGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
