// Canvas renderers: their elements in the canvas, the derived stencil materials of masks, and
// their vertex buffers, which the elements only refer to.
#include <string>

#include "Runtime/gfx/FastPropertyName.h"
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
// Exercises canvas renderers by building small hierarchies with the CanvasTest fixture and reading
// back what the canvas holds for them. The usual path is NewCanvas, NewRenderer, then
// UpdateBatches, which has to run before elements, depths and batch counts can be checked. After
// that a test changes or destroys something and compares either the state at once or the result of
// the next UpdateBatches. Material ids such as 7 or 12 are bare numbers that serve only for
// comparison; this shader is for the one test that reads real material properties.
const char* const kStencilShader =
    "Shader \"Test/Stencil\" {\nProperties {\n _MainTex (\"Texture\", 2D) = \"white\" {}\n"
    " _Stencil (\"Stencil ID\", Float) = 0\n _StencilOp (\"Stencil Operation\", Float) = 0\n"
    " _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n"
    " _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n _ColorMask (\"Color Mask\", Float) = 15\n}\n"
    "SubShader { Pass { Color (1,1,1,1) } }\n}\n";

// Resolves the id again on each call, so a destroyed material shows up as a null pointer. It then
// returns -1, which no case in this file expects, so the caller's comparison fails as well.
float FloatOf(int materialID, const char* name)
{
    Velto::Material* material = DynamicObjectCast<Velto::Material>(Object::IDToPointer(materialID));
    // A fatal ASSERT needs a function returning void, hence EXPECT followed by the null check.
    EXPECT_NE(nullptr, material);
    return material != nullptr ? material->GetFloat(ShaderLab::FastPropertyName(name)) : -1.0F;
}

class CanvasRendererTest : public CanvasTest
{
protected:
    Transform* CanvasTransform(Canvas* canvas) { return canvas->GetGameObject()->GetTransform(); }
};

TEST_F(CanvasRendererTest, MasksGetMaterialsThatWriteAndClearTheirStencilBit)
{
    // NewMaterial puts its ids at the front of m_Roots and TearDown walks from the back, so the
    // canvas objects go before the shader and material they use.
    const int material = NewMaterial(kStencilShader);
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    CanvasRenderer* renderer = NewRenderer("Mask", CanvasTransform(canvas), material, 0, 0, 10, 10);
    // Both ids exist although SetIsMask was never called: the derived materials do not depend on
    // the renderer acting as a mask.
    ASSERT_NE(0, renderer->GetMaskMaterialID());
    ASSERT_NE(0, renderer->GetUnmaskMaterialID());
    struct Case
    {
        int material;
        const char* name;
        float expected;
    };
    // Both derived materials use reference 1 and differ in their operation, 2 for the mask and 1
    // for the unmask. The unmask also has colour mask 0, so it draws no colour. The last row reads
    // the source material, whose _Stencil must still be the shader's default 0: deriving makes
    // copies and leaves the source alone.
    const Case cases[] = {
        {renderer->GetMaskMaterialID(), "_Stencil", 1},
        {renderer->GetMaskMaterialID(), "_StencilWriteMask", 1},
        {renderer->GetMaskMaterialID(), "_StencilReadMask", 0},
        {renderer->GetMaskMaterialID(), "_StencilOp", 2},
        {renderer->GetUnmaskMaterialID(), "_StencilOp", 1},
        {renderer->GetUnmaskMaterialID(), "_ColorMask", 0},
        {renderer->GetUnmaskMaterialID(), "_Stencil", 1},
        {renderer->GetUnmaskMaterialID(), "_StencilReadMask", 1},
        {material, "_Stencil", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FloatOf(c.material, c.name)) << c.name;

    // A new material replaces both derived ones.
    const int oldMask = renderer->GetMaskMaterialID();
    renderer->SetMaterial(NewMaterial(kStencilShader), 0);
    // The id was saved before SetMaterial, as the getter answers for the new material afterwards.
    // A null lookup shows that the old derived material was destroyed, not merely dropped.
    EXPECT_EQ(nullptr, Object::IDToPointer(oldMask));
}

TEST_F(CanvasRendererTest, AMaskOpensBeforeItsChildrenAndClosesAfterTheLastDescendant)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    CanvasRenderer* mask = NewRenderer("Mask", CanvasTransform(canvas), 11, 0, 0, 50, 50);
    // Being a mask gives this renderer a second element, the unmask, so four renderers make five
    // elements.
    mask->SetIsMask(true);
    Transform* maskTransform = mask->GetGameObject()->GetTransform();
    CanvasRenderer* child = NewRenderer("Child", maskTransform, 12, 0, 0, 60, 60);
    CanvasRenderer* grandchild =
        NewRenderer("Grandchild", child->GetGameObject()->GetTransform(), 13, 0, 0, 5, 5);
    CanvasRenderer* after = NewRenderer("After", CanvasTransform(canvas), 14, 100, 100, 110, 110);
    canvas->UpdateBatches();

    const DynamicArray<CanvasElement>& elements = canvas->GetRenderData().elements;
    // Fatal, because the loop below indexes five elements.
    ASSERT_EQ(5u, elements.Size());
    struct Expected
    {
        int kind, material, order;
    };
    // The unmask sits at index 3, after the grandchild, but carries order 0, the order of its
    // mask. It still uses up a position, which is why the last renderer has order 4 and not 3.
    const Expected expected[] = {
        {kCanvasElementMask, mask->GetMaskMaterialID(), 0},
        {kCanvasElementOrdinary, 12, 1},
        {kCanvasElementOrdinary, 13, 2},
        {kCanvasElementUnmask, mask->GetUnmaskMaterialID(), 0},
        {kCanvasElementOrdinary, 14, 4},
    };
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(expected[i].kind, elements[i].kind) << i;
        EXPECT_EQ(expected[i].order, elements[i].order) << i;
        EXPECT_EQ(expected[i].material, elements[i].material) << i;
    }
    EXPECT_EQ(0, mask->GetRelativeDepth());
    EXPECT_EQ(2, grandchild->GetRelativeDepth());
    EXPECT_EQ(4, after->GetRelativeDepth());
    // Relative and absolute depth agree here, where the canvas has no parent canvas.
    EXPECT_EQ(4, after->GetAbsoluteDepth());
    EXPECT_EQ(3, mask->GetUnmaskSlot().elementIndex);
}

TEST_F(CanvasRendererTest, ARendererUnderNoCanvasHasNoDepth)
{
    CanvasRenderer* renderer = NewRenderer("Loose", nullptr, 7, 0, 0, 10, 10);
    EXPECT_EQ(-1, renderer->GetRelativeDepth());
    EXPECT_EQ(-1, renderer->GetAbsoluteDepth());
    EXPECT_EQ(nullptr, renderer->GetCanvas());
    // The marks left by setting vertices and material are still there, since no canvas has run
    // UpdateBatches over this renderer.
    EXPECT_NE(0, renderer->GetDirtyFlags());
}

TEST_F(CanvasRendererTest, AnUnchangedColourMarksNothing)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    CanvasRenderer* renderer = NewRenderer("Image", CanvasTransform(canvas), 7, 0, 0, 10, 10);
    // Flushes the marks left by NewRenderer; without this the zero checks below would see them.
    canvas->UpdateBatches();
    renderer->SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(0, renderer->GetDirtyFlags());
    EXPECT_EQ(0u, GetCanvasManager().GetDirtyCount(canvas));
    renderer->SetAlpha(0.5F);
    // An exact comparison: a change of alpha marks the colour and nothing else.
    EXPECT_EQ(kCanvasDirtyColor, renderer->GetDirtyFlags());
    EXPECT_EQ(1u, GetCanvasManager().GetDirtyCount(canvas));
}

// An inactive renderer is not flushed, but its elements follow a new or freed buffer at once:
// the next batch build never reads the old one.
TEST_F(CanvasRendererTest, ElementsNeverKeepAFreedVertexBuffer)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    CanvasRenderer* renderer = NewRenderer("Image", CanvasTransform(canvas), 7, 0, 0, 10, 10);
    canvas->UpdateBatches();
    // Elements are kept in a DynamicArray, whose storage can move, so the pointer is fetched anew
    // after each change instead of being kept.
    CanvasElement* element = renderer->GetMainSlot().GetElement();
    ASSERT_NE(nullptr, element);
    EXPECT_EQ(renderer->GetVertices(), element->vertices);

    renderer->GetGameObject()->Deactivate();
    std::vector<UIVertex> twoQuads = Quad(0, 0, 20, 20, ColorRGBAByte(255, 0, 0, 255));
    const std::vector<UIVertex> second = Quad(30, 0, 40, 10, ColorRGBAByte(255, 0, 0, 255));
    twoQuads.insert(twoQuads.end(), second.begin(), second.end());
    renderer->SetVertices(twoQuads.data(), int(twoQuads.size()));
    element = renderer->GetMainSlot().GetElement();
    EXPECT_EQ(renderer->GetVertices(), element->vertices);
    // Two quads of four vertices each, seen by the element before any UpdateBatches.
    EXPECT_EQ(8, element->vertexCount);
    canvas->UpdateBatches();
    EXPECT_EQ(8u, canvas->GetBatchMeshes()[0].mesh->GetVertexCount());

    renderer->Clear();
    element = renderer->GetMainSlot().GetElement();
    EXPECT_EQ(nullptr, element->vertices);
    EXPECT_EQ(0, element->vertexCount);
    canvas->UpdateBatches();
    // The cleared element is still registered, but with no vertices it yields no batch.
    EXPECT_EQ(0, canvas->GetBatchCount());
}

TEST_F(CanvasRendererTest, ArrayVertexCountsAreClampedToTheArray)
{
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10, ColorRGBAByte(255, 255, 255, 255));
    CanvasRenderer* renderer = NewRenderer("Image", nullptr, 7, 0, 0, 10, 10);
    struct Case
    {
        int size, expected;
    };
    // Sizes are clamped to 0 to 4, the length of the array: -3 gives 0 and 10 gives 4. The last
    // entry is the smallest int, written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {{-3, 0}, {2, 2}, {4, 4}, {10, 4}, {-2147483647 - 1, 0}};
    for (const Case& c : cases)
    {
        renderer->SetVerticesFromArray(quad.data(), int(quad.size()), c.size);
        EXPECT_EQ(c.expected, renderer->GetVertexCount()) << c.size;
    }
}

TEST_F(CanvasRendererTest, DestroyingARendererLeavesNoElementBehind)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    CanvasRenderer* renderer = NewRenderer("Image", CanvasTransform(canvas), 7, 0, 0, 10, 10);
    // Another material and a place apart keep this quad in a batch of its own, so the count can
    // drop from 2 to 1.
    NewRenderer("Other", CanvasTransform(canvas), 8, 20, 0, 30, 10);
    canvas->UpdateBatches();
    EXPECT_EQ(2, canvas->GetBatchCount());
    DestroyObjectChecked(renderer->GetGameObject());
    canvas->UpdateBatches();
    EXPECT_EQ(1, canvas->GetBatchCount());
    // The element itself must go, unlike after Clear, which leaves an empty one in place.
    EXPECT_EQ(1u, canvas->GetRenderData().elements.Size());
}
TEST_F(CanvasRendererTest, ARendererOutlivesItsCanvasComponent)
{
    Canvas* canvas = NewCanvas("Canvas", nullptr, kCanvasScreenSpaceOverlay);
    canvas->SetPixelPerfect(true);
    CanvasRenderer* renderer = NewRenderer("Image", CanvasTransform(canvas), 7, 0, 0, 10, 10);
    canvas->UpdateBatches();
    ASSERT_EQ(canvas, renderer->GetCanvas());
    // Destroys only the component. The game object and its children live on, and TearDown still
    // finds the object by its id.
    DestroyObjectChecked(canvas);
    EXPECT_EQ(nullptr, renderer->GetCanvas());
    EXPECT_FALSE(renderer->GetMainSlot().IsRegistered());
    // Moving and recolouring it reaches no freed canvas.
    renderer->GetGameObject()->GetTransform()->SetLocalPosition(Vector3f(3.0F, 4.0F, 0.0F));
    renderer->SetColor(ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
    EXPECT_EQ(-1, renderer->GetRelativeDepth());
}
TEST_F(CanvasRendererTest, MovingUnderAPixelPerfectScreenCanvasAsksForASnap)
{
    struct Case
    {
        int mode;
        bool pixelPerfect, told;
    };
    // Only a canvas that is both in screen space and pixel perfect tells the element about a move.
    const Case cases[] = {{kCanvasScreenSpaceOverlay, true, true},
                          {kCanvasScreenSpaceOverlay, false, false},
                          {kCanvasWorldSpace, true, false}};
    for (const Case& c : cases)
    {
        Canvas* canvas = NewCanvas("Canvas", nullptr, c.mode);
        canvas->SetPixelPerfect(c.pixelPerfect);
        Velto::GameObject* element =
            NewObject("Element", CanvasTransform(canvas), "CanvasRenderer", "CanvasGroup");
        canvas->UpdateBatches();
        // Must come after UpdateBatches and before the move, so that only the move can put a name
        // in the log. Every pass uses the same name, and entries of an earlier pass would count
        // too.
        DimensionsChangeLog().clear();
        element->GetTransform()->SetLocalPosition(Vector3f(1.0F, 2.0F, 0.0F));
        const std::vector<std::string>& log = DimensionsChangeLog();
        EXPECT_EQ(c.told, std::find(log.begin(), log.end(), "Element") != log.end())
            << c.mode << c.pixelPerfect;
    }
}
} // namespace
