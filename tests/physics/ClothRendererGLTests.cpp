// The cloth renderer on the real OpenGL ES devices of both levels, with the recording GL table:
// a draw with nothing new touches no buffer, and new simulation data refills it.
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/ClothRenderer.h"
#include "Runtime/physics/InteractiveCloth.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace
{
// Draws one quad cloth three times and counts the GL calls that fill or map a buffer: on the first
// draw, with nothing changed, and after a fixed update. The fixture brings up the draw device
// before the physics engine, and the test runs at API levels 2 and 3. Every recorder lives in its
// own block, so a count covers a single draw.
class ClothRendererGLTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        physics_test::EnsurePhysicsEngine();
        if (GetPhysicsSDK() == nullptr)
            GTEST_SKIP() << "no kit";
    }
};

// Sums full uploads, partial uploads and both map entry points, so a refill is seen whichever of
// these paths the device takes.
int BufferTouches(const GLCallRecorder& recorder)
{
    return recorder.Count("glBufferData") + recorder.Count("glBufferSubData") +
           recorder.Count("glMapBufferRange") + recorder.Count("glMapBufferOES");
}

TEST_P(ClothRendererGLTest, ADrawWithNothingNewTouchesNoBufferAndNewDataRefillsIt)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const std::vector<Vector3f> points = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0),
                                          Vector3f(0.5F, 0.5F, 0), Vector3f(-0.5F, 0.5F, 0)};
    const std::vector<Vector3f> normals(4, Vector3f(0, 0, 1));
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(points.data(), 4);
    mesh->SetNormals(normals.data(), 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0);
    Velto::GameObject* gameObject = CreateGameObjectWithComponents("cloth", "Transform", nullptr);
    InteractiveCloth* cloth =
        static_cast<InteractiveCloth*>(AddComponent(*gameObject, kClassIDInteractiveCloth, nullptr, nullptr));
    cloth->SetEnabled(true);
    cloth->SetSharedMesh(mesh);
    ClothRenderer* renderer =
        static_cast<ClothRenderer*>(AddComponent(*gameObject, kClassIDClothRenderer, nullptr, nullptr));
    ASSERT_NE(nullptr, renderer->GetVertexBuffer());
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    // The mesh carries no texture coordinates, yet they are bound here, so the draw has to cope
    // with a channel it cannot fill.
    channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    {
        GLCallRecorder recorder;
        renderer->Render(0, channels);
        // The ES 2 device draws small dynamic data from its own copy, without GL buffers.
        if (IsES3())
        {
            EXPECT_GT(BufferTouches(recorder), 0);
        }
        EXPECT_EQ(recorder.Count("glDrawElements"), 1);
    }
    // Drawn without texture coordinates, recorded as missing.
    EXPECT_EQ(renderer->GetChannelsMissing(), uint32_t(ClothRenderer::kChannelUV0));
    {
        GLCallRecorder recorder;
        renderer->Render(0, channels);
        EXPECT_EQ(BufferTouches(recorder), 0) << recorder.Total();
        EXPECT_EQ(recorder.Count("glDrawElements"), 1);
    }
    // This gives the cloth new data; without it the third draw would be like the second and touch
    // nothing.
    cloth->FixedUpdate();
    if (IsES3())
    {
        GLCallRecorder recorder;
        renderer->Render(0, channels);
        EXPECT_GT(BufferTouches(recorder), 0);
    }
    // The mesh was created separately from the game object, so it is deleted by itself, after the
    // cloth that uses it is gone.
    DestroyGameObjectHierarchy(*gameObject);
    DeleteObject(mesh);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClothRendererGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
