// An overlay canvas drawn on the real OpenGL ES devices into the 64 x 64 back buffer: two images of
// one material with a quad of another between them, a mask whose child only shows inside it, and
// a nested canvas that sorts by itself. Six draw calls: one for both images, one for the quad,
// the mask, its child, the mask's closing element and the nested canvas.
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/FastPropertyName.h"
#include "Runtime/gfx/GfxDevice.h"
#include "tests/gfx/gles/GLESDeviceFixture.h"
#include "tests/gui/canvas/CanvasShaderText.h"
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
// Builds a small canvas hierarchy and checks both its pixels and its draw calls. Objects are
// remembered by instance ID rather than by pointer, so TearDown can skip those that are already
// gone.
class CanvasGLTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        EnsureGUIClassesInitialized();
        GLESDeviceTest::SetUp();
        // The window takes the size of the back buffer, so canvas units and the pixels read back
        // agree.
        GetRenderManager()->SetWindowRect(
            Rectf(0.0F, 0.0F, float(kTestBackBufferSize), float(kTestBackBufferSize)));
    }
    void TearDown() override
    {
        // Walked backwards: materials and shaders are inserted at the front of the list and
        // canvases appended at the back, so the canvases go before the materials they draw with.
        for (auto it = m_Owned.rbegin(); it != m_Owned.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectChecked(object);
        GLESDeviceTest::TearDown();
    }
    Velto::GameObject* NewObject(const char* name, Transform* parent, const char* component)
    {
        Velto::GameObject* gameObject =
            CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
        // Only an object without a parent is listed, since its children are destroyed along with
        // it. Keeping the local values leaves a child at its parent's centre.
        if (parent != nullptr)
            gameObject->GetTransform()->SetParent(parent, kSetParentKeepLocalValues);
        else
            m_Owned.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    // A quad given in screen pixels; the element sits at the canvas centre.
    CanvasRenderer* NewQuad(const char* name, Transform* parent, int material, float x0, float y0, float x1,
                            float y1, ColorRGBAByte color)
    {
        Velto::GameObject* gameObject = NewObject(name, parent, "CanvasRenderer");
        CanvasRenderer* renderer =
            static_cast<CanvasRenderer*>(gameObject->FindComponentOfExactClass(kClassIDCanvasRenderer));
        const float c = float(kTestBackBufferSize) / 2.0F;
        // Vertices are relative to the element, which sits at 32, 32, so a screen x of 2 becomes
        // -30. This holds for nested elements too, as their parents sit at the same point.
        const std::vector<UIVertex> quad = MakeQuad(x0 - c, y0 - c, x1 - c, y1 - c, color);
        renderer->SetVertices(quad.data(), int(quad.size()));
        renderer->SetMaterial(material, 0);
        return renderer;
    }
    Velto::Material* NewMaterial()
    {
        Velto::Material* material =
            Velto::Material::CreateMaterialWithShaderText(core::string(CanvasShaderText().c_str()), 0);
        // The shader made from the text goes with it.
        if (material != nullptr)
            m_Owned.insert(m_Owned.begin(),
                           {material->GetInstanceID(), material->GetShader()->GetInstanceID()});
        // May be null; the test checks all its materials before using the first.
        return material;
    }
    static std::vector<int> PixelAt(int x, int y)
    {
        uint8_t pixel[4] = {};
        GetGLDispatch().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    std::vector<int> m_Owned;
};

TEST_P(CanvasGLTest, AnOverlayCanvasDrawsItsBatchesMaskAndNestedCanvas)
{
    Velto::Material* plain = NewMaterial();
    Velto::Material* other = NewMaterial();
    Velto::Material* masked = NewMaterial();
    ASSERT_TRUE(plain != nullptr && other != nullptr && masked != nullptr);
    // What a masked child's material compares against: the mask's bit.
    masked->SetFloat(ShaderLab::FastPropertyName("_Stencil"), 1.0F);
    masked->SetFloat(ShaderLab::FastPropertyName("_StencilComp"), 3.0F);
    masked->SetFloat(ShaderLab::FastPropertyName("_StencilReadMask"), 1.0F);

    Velto::GameObject* rootObject = NewObject("Canvas", nullptr, "Canvas");
    Canvas* root = static_cast<Canvas*>(rootObject->FindComponentOfExactClass(kClassIDCanvas));
    root->SetRenderMode(kCanvasScreenSpaceOverlay);
    Transform* rootTransform = rootObject->GetTransform();
    const ColorRGBAByte red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255),
        white(255, 255, 255, 255), yellow(255, 255, 0, 255);
    // Children draw in the order they are created here. The two red images share a material and
    // touch nothing between them, so the green quad does not keep them apart and they take one
    // draw call.
    NewQuad("ImageA", rootTransform, plain->GetInstanceID(), 2, 2, 14, 14, red);
    NewQuad("Quad", rootTransform, other->GetInstanceID(), 20, 2, 30, 14, green);
    NewQuad("ImageC", rootTransform, plain->GetInstanceID(), 40, 2, 52, 14, red);
    CanvasRenderer* mask = NewQuad("Mask", rootTransform, plain->GetInstanceID(), 2, 30, 30, 50, white);
    // The mask is still drawn, in white, and costs a second draw call for the element that closes
    // it after its child.
    mask->SetIsMask(true);
    // The child reaches past the mask to the right, above and below. Only the part they share, x
    // 10 to 29 and y 30 to 49, may turn blue.
    NewQuad("Masked", mask->GetGameObject()->GetTransform(), masked->GetInstanceID(), 10, 26, 40, 60, blue);
    Velto::GameObject* nestedObject = NewObject("Nested", rootTransform, "Canvas");
    Canvas* nested = static_cast<Canvas*>(nestedObject->FindComponentOfExactClass(kClassIDCanvas));
    // With its own sorting the nested canvas is ordered by its sorting order, 1, which places it
    // after the root canvas.
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(1);
    NewQuad("Inner", nestedObject->GetTransform(), plain->GetInstanceID(), 44, 30, 60, 50, yellow);

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, kTestBackBufferSize, kTestBackBufferSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F).GetPtr(), 1.0F, 0);
    CommitPendingTargets();
    // Declared outside the block because the recorder lives only as long as the overlay rendering;
    // the clear before it and the second frame later are not counted.
    int draws = 0;
    {
        GLCallRecorder recorder;
        GetCanvasManager().RenderOverlayCanvases();
        draws = recorder.Count("glDrawElements");
    }
    device.FinishRendering();
    EXPECT_EQ(6, draws);
    // The manager's own count must agree with the number of GL calls recorded.
    EXPECT_EQ(6, GetCanvasManager().GetLastOverlayDrawCount());
    EXPECT_LT(root->GetRenderOrder(), nested->GetRenderOrder());

    const std::vector<int> r = {255, 0, 0, 255}, g = {0, 255, 0, 255}, b = {0, 0, 255, 255},
                           w = {255, 255, 255, 255}, y = {255, 255, 0, 255}, k = {0, 0, 0, 255};
    struct Case
    {
        int x, y;
        std::vector<int> expected;
    };
    // (17, 8) is the gap between the first image and the quad. (5, 40) is mask without child and
    // (20, 40) is both. (35, 40) and (20, 55) lie in the child but beyond the mask's edges at 30
    // and 50, so they stay black. (2, 2) and (13, 13) are the first and last pixels of an image
    // spanning 2 to 14.
    const Case cases[] = {
        {8, 8, r},   {25, 8, g},  {46, 8, r},  {17, 8, k},  {5, 40, w}, {20, 40, b},
        {35, 40, k}, {20, 55, k}, {50, 40, y}, {62, 62, k}, {2, 2, r},  {13, 13, r},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(PixelAt(c.x, c.y), c.expected);
    }

    // Nothing changed: the next frame draws the same batches without a rebuild.
    Mesh* before = root->GetBatchMeshes()[0].mesh;
    GetCanvasManager().RenderOverlayCanvases();
    // The same mesh pointer shows that the batches were kept, and the unchanged draw count shows
    // that the kept batches were really drawn again.
    EXPECT_EQ(before, root->GetBatchMeshes()[0].mesh);
    EXPECT_EQ(6, GetCanvasManager().GetLastOverlayDrawCount());
}

// Runs the test once on each API level, 2 and 3, with APILevelName naming the instances.
INSTANTIATE_TEST_SUITE_P(Levels, CanvasGLTest, ::testing::Values(2, 3), APILevelName());
} // namespace
