// Batching of canvas elements: depths from overlaps, batches by material and texture, batch meshes
// of at most 65535 vertices, and the colours written into them.
#include <vector>

#include "Runtime/core/math/ColorSpace.h"
#include "Runtime/meshes/Mesh.h"
#include "tests/gui/canvas/CanvasTestSupport.h"

namespace
{
// Builds elements by hand and reads the batches back from m_Meshes, which one test may fill
// several times. Since each build reuses that list, rebuilding is exercised as well.
class CanvasBatchingTest : public CanvasTest
{
protected:
    void TearDown() override
    {
        // The entries hold plain mesh pointers, so the meshes are released before the list is
        // cleared. The colour space provider is global and is reset so that a later test does not
        // use this one's.
        ReleaseBatchMeshes(m_Meshes);
        m_Meshes.clear();
        SetColorSpaceForDeviceProvider(nullptr);
        CanvasTest::TearDown();
    }
    // An element of count vertices (quads over its rect) with a material and a texture.
    CanvasElement Element(int material, float x, float y, float w, float h, int count = 4, int texture = 0)
    {
        // The element only points at its vertices. Growing the outer list moves the inner vectors
        // without moving their buffers, so elements made earlier stay valid.
        m_Vertices.emplace_back();
        std::vector<UIVertex>& vertices = m_Vertices.back();
        for (int i = 0; i < count; i += 4)
        {
            const std::vector<UIVertex> quad = Quad(x, y, x + w, y + h, ColorRGBAByte(255, 255, 255, 255));
            vertices.insert(vertices.end(), quad.begin(), quad.end());
        }
        // Trims a count that is not a multiple of 4. A count of 0 adds no quad and leaves the
        // element without vertices.
        vertices.resize(size_t(count));
        CanvasElement e = CanvasElement::MakeReset();
        e.material = material;
        e.texture = texture;
        e.rect = Rectf(x, y, w, h);
        e.vertices = vertices.data();
        e.vertexCount = count;
        return e;
    }
    std::vector<int> Materials(int meshIndex)
    {
        const CanvasBatchMesh& entry = m_Meshes[meshIndex];
        return std::vector<int>(entry.materials.begin(), entry.materials.end());
    }
    // Needs a first mesh with at least one vertex, since it returns element 0 unchecked.
    ColorRGBAByte FirstColor()
    {
        Mesh* mesh = m_Meshes[0].mesh;
        std::vector<ColorRGBAByte> colors(mesh->GetVertexCount());
        mesh->GetColors32(colors.data());
        return colors[0];
    }

    std::vector<std::vector<UIVertex>> m_Vertices;
    CanvasBatchMeshes m_Meshes;
};

TEST_F(CanvasBatchingTest, SameMaterialsMeetUnlessAnOverlapKeepsThemApart)
{
    // Two images apart, a text of another material between them in the list that overlaps neither.
    {
        const CanvasElement elements[] = {Element(5, 0, 0, 10, 10), Element(9, 20, 0, 10, 10),
                                          Element(5, 40, 0, 10, 10)};
        BuildCanvasBatches(elements, 3, 1.0F, m_Meshes);
        // Nothing overlaps, so the third element joins the first one's batch although another
        // material stands between them in the list. That batch has two quads, hence 12 indices.
        EXPECT_EQ((std::vector<int>{5, 9}), Materials(0));
        EXPECT_EQ(12u, m_Meshes[0].mesh->GetVertexCount());
        EXPECT_EQ(2u, m_Meshes[0].mesh->GetSubMeshCount());
        EXPECT_EQ(12u, m_Meshes[0].mesh->GetSubMeshFast(0).indexCount);
    }
    // Now the text overlaps the second image (touching edges count): that image draws after it.
    {
        const CanvasElement elements[] = {Element(5, 0, 0, 10, 10), Element(9, 20, 0, 10, 10),
                                          Element(5, 30, 0, 10, 10)};
        BuildCanvasBatches(elements, 3, 1.0F, m_Meshes);
        // The third element starts at x = 30, exactly where the second ends. It must draw later,
        // gets depth 1 and can no longer share a batch with the first.
        EXPECT_EQ((std::vector<int>{5, 9, 5}), Materials(0));
        int depths[3];
        ComputeCanvasElementDepths(elements, 3, depths);
        EXPECT_EQ((std::vector<int>{0, 0, 1}), std::vector<int>(depths, depths + 3));
    }
    EXPECT_TRUE(CanvasRectsOverlap(Rectf(0, 0, 10, 10), Rectf(10, 10, 5, 5)));
    EXPECT_FALSE(CanvasRectsOverlap(Rectf(0, 0, 10, 10), Rectf(10.01F, 0, 5, 5)));
    // The second rectangle ends at -6 + 5.99 = -0.01, just short of the first.
    EXPECT_FALSE(CanvasRectsOverlap(Rectf(0, 0, 10, 10), Rectf(0, -6, 5, 5.99F)));
}

TEST_F(CanvasBatchingTest, ElementsThatDrawNothingRaiseNoDepth)
{
    const CanvasElement elements[] = {Element(0, 0, 0, 10, 10), Element(3, 0, 0, 10, 10, 0),
                                      Element(7, 0, 0, 10, 10)};
    int depths[3];
    ComputeCanvasElementDepths(elements, 3, depths);
    // The first element has no material and the second no vertices, so both get -1. The third
    // covers both and still starts at depth 0.
    EXPECT_EQ((std::vector<int>{-1, -1, 0}), std::vector<int>(depths, depths + 3));
    BuildCanvasBatches(elements, 3, 1.0F, m_Meshes);
    EXPECT_EQ((std::vector<int>{7}), Materials(0));
}

TEST_F(CanvasBatchingTest, BatchesSpillIntoANewMeshPast65535Vertices)
{
    std::vector<CanvasElement> elements;
    // The elements are 10 wide and 20 apart, so none overlap, and ten different materials give ten
    // batches of 8000 vertices.
    for (int i = 0; i < 10; ++i)
        elements.push_back(Element(100 + i, float(20 * i), 0, 10, 10, 8000));
    BuildCanvasBatches(elements.data(), int(elements.size()), 1.0F, m_Meshes);
    ASSERT_EQ(2u, m_Meshes.size());
    // Eight batches make 64000 vertices; a ninth would make 72000, so it opens the next mesh. A
    // batch is moved whole, not split.
    EXPECT_EQ(64000u, m_Meshes[0].mesh->GetVertexCount());
    EXPECT_EQ(8, m_Meshes[0].GetBatchCount());
    EXPECT_EQ(16000u, m_Meshes[1].mesh->GetVertexCount());
    EXPECT_EQ((std::vector<int>{108, 109}), Materials(1));
    EXPECT_EQ("BatchedMesh", std::string(m_Meshes[1].mesh->GetName()));

    // A rebuild with fewer batches leaves mesh 1 without batches.
    BuildCanvasBatches(elements.data(), 1, 1.0F, m_Meshes);
    // The entry for the second mesh stays in the list with a null mesh, so code walking the list
    // has to check the batch count or the pointer first.
    EXPECT_EQ(1, m_Meshes[0].GetBatchCount());
    EXPECT_EQ(0, m_Meshes[1].GetBatchCount());
    EXPECT_EQ(nullptr, m_Meshes[1].mesh);
}

TEST_F(CanvasBatchingTest, ABatchAboveTheLimitIsReportedAndStaysEmpty)
{
    // Each element is below the limit, but they share a material and merge into one batch of 80000
    // vertices. The batch keeps its place in the list while the mesh gets no vertices.
    const CanvasElement elements[] = {Element(5, 0, 0, 10, 10, 40000), Element(5, 20, 0, 10, 10, 40000)};
    LogCapture log;
    BuildCanvasBatches(elements, 2, 1.0F, m_Meshes);
    EXPECT_TRUE(log.Contains("Canvas element contains more than 65535 vertices. This is not supported"))
        << log.Text();
    EXPECT_EQ(1, m_Meshes[0].GetBatchCount());
    EXPECT_EQ(0u, m_Meshes[0].mesh->GetVertexCount());
}

TEST_F(CanvasBatchingTest, ColoursFollowTheColourSpaceAndTheQuantisedCanvasAlpha)
{
    struct Case
    {
        int colorSpace;
        float elementGrey, canvasAlpha;
        int expectedGrey, expectedAlpha;
    };
    // 0.5 in linear space is 0.214 (55 of 255); a canvas alpha of 0.5 is 128 of 255.
    const Case cases[] = {
        {kGammaColorSpace, 0.5F, 1.0F, 128, 255},
        {kLinearColorSpace, 0.5F, 1.0F, 55, 255},
        {kGammaColorSpace, 1.0F, 0.5F, 255, 128},
    };
    // Static, so the provider can read it without a capture.
    static int s_Space = 0;
    SetColorSpaceForDeviceProvider([]() { return s_Space; });
    for (const Case& c : cases)
    {
        // Set before the build, because the colours are converted when they are written into the
        // mesh.
        s_Space = c.colorSpace;
        CanvasElement element = Element(5, 0, 0, 10, 10);
        element.color = ColorRGBAf(c.elementGrey, c.elementGrey, c.elementGrey, 1.0F);
        BuildCanvasBatches(&element, 1, c.canvasAlpha, m_Meshes);
        const ColorRGBAByte color = FirstColor();
        // The grey may be one step off after conversion, but the alpha must be exact: 0.5 * 255 =
        // 127.5 becomes 128.
        EXPECT_NEAR(c.expectedGrey, int(color.r), 1) << c.colorSpace;
        EXPECT_EQ(c.expectedAlpha, int(color.a));
    }
}

TEST_F(CanvasBatchingTest, ChildCanvasPlaceholdersAreBatchesOfTheirOwn)
{
    CanvasElement placeholder = CanvasElement::MakeReset();
    placeholder.nestedCanvas = 1;
    placeholder.rect = Rectf(100, 100, 10, 10);
    const CanvasElement elements[] = {Element(5, 0, 0, 10, 10), placeholder, Element(5, 40, 0, 10, 10)};
    BuildCanvasBatches(elements, 3, 1.0F, m_Meshes);
    // The placeholder has neither material nor vertices, yet it is not dropped like other elements
    // that draw nothing: it holds a batch with material 0 and passes on its nested canvas number.
    // It overlaps no image, so both images still merge, giving 8 vertices.
    EXPECT_EQ((std::vector<int>{0, 5}), Materials(0));
    EXPECT_EQ(1, m_Meshes[0].nested[0]);
    EXPECT_EQ(0, m_Meshes[0].nested[1]);
    EXPECT_EQ(8u, m_Meshes[0].mesh->GetVertexCount());
}
} // namespace
