// Patch meshes of the detail layers: cell seeds, dithered counts, the vertex budget, billboard
// bounds, repeatable placement and prototypes that do not fit their render mode.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/terrain/DetailDatabase.h"
#include "Runtime/terrain/Heightmap.h"
#include "Runtime/terrain/TreeDatabase.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace
{
// The tree, detail and height data each want a listener to notify. These tests look only at the
// meshes, so the flags are dropped.
class QuietOwner : public TerrainChangeListener
{
public:
    void NotifyUsers(int) override {}
};

// A 4 x 4 grid of 8 x 8-sample patches over a flat 64 x 64 terrain, one prototype.
struct DetailScene
{
    // The default of 4 vertices makes a plain textured quad, and any other count makes a prototype
    // flagged as having its own mesh. The initializers rely on the declaration order of the
    // members below: the owner comes first, then the trees the database takes.
    explicit DetailScene(int mode = kDetailBillboard, int vertexCount = 4)
        : trees(&owner, nullptr), database(&owner, trees), heightmap(&owner)
    {
        terrain_test::EnsureTerrainClasses();
        heightmap.SetResolution(33);
        heightmap.SetSize(size);
        // Gives 32 / 8 = 4 patches a side. Both this and the prototype must be in place before
        // Fill, since SetLayer refuses a write at zero resolution or to a layer past the
        // prototypes.
        database.SetDetailResolution(32, 8);
        database.prototypes.resize(1);
        DetailPrototype& p = database.prototypes[0];
        p.renderMode = mode;
        p.usePrototypeMesh = vertexCount == 4 ? 0 : 1;
        for (int j = 0; j < vertexCount; ++j)
        {
            // Two vertices a row: j = 0 to 3 gives (0,0), (1,0), (0,1), (1,1).
            p.vertices.push_back(Vector3f(float(j % 2), float(j / 2), 0.0F));
            p.uvs.push_back(Vector2f(float(j % 2), float(j / 2)));
            p.colors.push_back(ColorRGBAByte(255, 255, 255, 255));
        }
        // Each step joins one row to the next with two triangles. 4 vertices give one quad, 0 1 2
        // and 1 3 2; 8 vertices give three quads, 18 indices. With an odd count the last row has
        // one vertex, and the missing index falls back to j to stay in range.
        for (int j = 0; j + 2 < vertexCount; j += 2)
        {
            const uint16_t quad[6] = {uint16_t(j),
                                      uint16_t(j + 1),
                                      uint16_t(j + 2),
                                      uint16_t(j + 1),
                                      uint16_t(j + 3 < vertexCount ? j + 3 : j),
                                      uint16_t(j + 2)};
            p.triangles.insert(p.triangles.end(), quad, quad + 6);
        }
    }
    // Sets all 64 cells of one patch; the patch coordinates times 8 give its first cell.
    void Fill(int px, int py, int count)
    {
        std::vector<int> counts(64, count);
        database.SetLayer(px * 8, py * 8, 8, 8, 0, counts.data(), counts.size());
    }
    // The scene keeps each mesh it built and destroys it at its end, so a test must not destroy
    // the result itself. Null is a valid answer, meaning nothing to draw.
    Mesh* Build(int px, int py, int mode, float density)
    {
        Mesh* mesh = database.BuildMesh(heightmap, px, py, size, mode, density);
        if (mesh != nullptr)
            built.push_back(mesh);
        return mesh;
    }
    ~DetailScene()
    {
        for (Mesh* mesh : built)
            DestroyObjectChecked(mesh);
    }
    // Keep this order: members are built from the top down, and those below are handed the owner,
    // the database also the trees.
    QuietOwner owner;
    TreeDatabase trees;
    DetailDatabase database;
    Heightmap heightmap;
    // 64 units over 32 cells makes a cell 2 units wide and a patch 16.
    Vector3f size = Vector3f(64.0F, 10.0F, 64.0F);
    std::vector<Mesh*> built;
};

// The second UV set says where in the whole detail grid an instance stands, as a fraction from 0
// to 1.
std::vector<Vector2f> CellCoordinates(const Mesh& mesh)
{
    std::vector<Vector2f> uv(mesh.GetVertexCount());
    mesh.GetUV(1, uv.data());
    return uv;
}
} // namespace

TEST(DetailMeshTest, CellSeedsFollowPatchAndCell)
{
    struct Case
    {
        int n, p, px, py, slot, lx, ly;
        uint32_t seed;
    };
    // The expected seeds fit (px * 4 + py) * 1013 + (ly + slot * 8) * 8 + lx. A step in px so
    // weighs four times a step in py, 4052 against 1013, and the last row gives 83.
    const Case cases[] = {
        {4, 8, 0, 0, 0, 0, 0, 0},
        {4, 8, 1, 0, 0, 0, 0, 4052},
        {4, 8, 0, 1, 0, 0, 0, 1013},
        {4, 8, 0, 0, 1, 3, 2, (2 + 8) * 8 + 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seed, DetailDatabase::GetCellSeed(c.n, c.p, c.px, c.py, c.slot, c.lx, c.ly))
            << c.px << "," << c.py << " slot " << c.slot;
    EXPECT_EQ(1, DetailDatabase::GetDitherEntry(0, 0));
    EXPECT_EQ(33, DetailDatabase::GetDitherEntry(1, 0));
    EXPECT_EQ(49, DetailDatabase::GetDitherEntry(8, 9)); // local cells wrap every 8
}

TEST(DetailMeshTest, DensityThinsCellsByTheDitherTable)
{
    DetailScene scene;
    // A patch off the origin with px and py unequal, so that swapped or forgotten patch offsets
    // show up below.
    scene.Fill(1, 2, 1);
    Mesh* full = scene.Build(1, 2, kDetailBillboard, 1.0F);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(64U * 4U, full->GetVertexCount());

    Mesh* half = scene.Build(1, 2, kDetailBillboard, 0.5F);
    ASSERT_NE(nullptr, half);
    EXPECT_EQ(32U * 4U, half->GetVertexCount());
    // Exactly the cells whose dither entry is 33 or more hold an instance.
    std::vector<bool> filled(64, false);
    for (const Vector2f& uv : CellCoordinates(*half))
    {
        // Back from the fraction to a cell of the patch: 32 cells span the terrain, and patch (1,
        // 2) starts at cell (8, 16). A uv.x of 11/32 gives 11 - 8 = 3.
        const int lx = int(uv.x * 32.0F) - 8;
        const int ly = int(uv.y * 32.0F) - 16;
        // Must end the test on failure, because the index below would otherwise fall outside the
        // 64 flags.
        ASSERT_TRUE(lx >= 0 && lx < 8 && ly >= 0 && ly < 8) << uv.x << "," << uv.y;
        filled[size_t(ly * 8 + lx)] = true;
    }
    // Every cell is compared, so a missing instance fails as well as one too many.
    for (int ly = 0; ly < 8; ++ly)
        for (int lx = 0; lx < 8; ++lx)
            EXPECT_EQ(DetailDatabase::GetDitherEntry(lx, ly) >= 33, bool(filled[size_t(ly * 8 + lx)]))
                << lx << "," << ly;
}

TEST(DetailMeshTest, CountsAndTheVertexBudget)
{
    struct Case
    {
        int count;
        float density;
        int vertices; // 0: no mesh
    };
    // A quad takes 4 vertices and the budget is 50000. 64 cells of 255 would need 65280 and are
    // cut; 64 cells of 195 need 12480 quads, 49920 vertices, and just fit.
    const Case cases[] = {
        {255, 1.0F, 50000},                             // 16320 quads asked, 12500 fit
        {195, 1.0F, 49920}, {0, 1.0F, 0}, {3, 0.0F, 0}, // no instance anywhere
        {3, -1.0F, 0},
    };
    for (const Case& c : cases)
    {
        DetailScene scene;
        scene.Fill(0, 0, c.count);
        // Starting from -1 shows that a 0 was really written by the call.
        int vertices = -1;
        int indices = -1;
        scene.database.ComputeDetailCounts(0, 0, kDetailBillboard, c.density, vertices, indices);
        EXPECT_EQ(c.vertices, vertices) << c.count << " at " << c.density;
        // Six indices to a quad of four vertices: 50000 / 4 * 6 = 75000.
        EXPECT_EQ(c.vertices / 4 * 6, indices) << c.count << " at " << c.density;
        Mesh* mesh = scene.Build(0, 0, kDetailBillboard, c.density);
        if (c.vertices == 0)
        {
            EXPECT_EQ(nullptr, mesh) << c.count << " at " << c.density;
            continue;
        }
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(uint32_t(c.vertices), mesh->GetVertexCount()) << c.count;
        EXPECT_EQ(uint32_t(c.vertices / 4 * 6), mesh->GetIndexCount()) << c.count;
        EXPECT_EQ(13, mesh->GetHideFlags());
        EXPECT_NE(0, mesh->GetInstanceID());
    }
    // One cell of 255 at full density gives 255 instances.
    DetailScene single;
    std::vector<int> one = {255};
    single.database.SetLayer(0, 0, 1, 1, 0, one.data(), one.size());
    Mesh* mesh = single.Build(0, 0, kDetailBillboard, 1.0F);
    ASSERT_NE(nullptr, mesh);
    // 1020 vertices, far below the budget, so nothing is cut here.
    EXPECT_EQ(255U * 4U, mesh->GetVertexCount());
}

TEST(DetailMeshTest, APatchWithoutTheModeHasNoMesh)
{
    DetailScene scene;
    scene.Fill(0, 0, 2);
    // The patch has counts, but its one prototype is a billboard. The last check builds the same
    // patch in that mode, which shows that the mode alone made these null.
    EXPECT_EQ(nullptr, scene.Build(0, 0, kDetailMeshGrass, 1.0F));
    EXPECT_EQ(nullptr, scene.Build(0, 0, kDetailMeshLit, 1.0F));
    EXPECT_EQ(nullptr, scene.Build(3, 3, kDetailBillboard, 1.0F)); // empty patch
    EXPECT_EQ(nullptr, scene.Build(9, 0, kDetailBillboard, 1.0F)); // outside the grid
    EXPECT_NE(nullptr, scene.Build(0, 0, kDetailBillboard, 1.0F));
}

TEST(DetailMeshTest, PlacementRepeatsWhateverRanInBetween)
{
    DetailScene scene(kDetailMeshGrass, 8);
    scene.Fill(2, 1, 3);
    scene.Fill(0, 0, 5);
    Mesh* first = scene.Build(2, 1, kDetailMeshGrass, 0.7F);
    ASSERT_NE(nullptr, first);
    // Moves the shared generator on, as does the build of another patch. Placement that carried on
    // from the state left behind would differ in the second mesh.
    scene.database.GetRandom().Get();
    ASSERT_NE(nullptr, scene.Build(0, 0, kDetailMeshGrass, 1.0F));
    Mesh* second = scene.Build(2, 1, kDetailMeshGrass, 0.7F);
    ASSERT_NE(nullptr, second);
    // The loop below indexes both arrays by the size of the first.
    ASSERT_EQ(first->GetVertexCount(), second->GetVertexCount());
    std::vector<Vector3f> a(first->GetVertexCount());
    std::vector<Vector3f> b(second->GetVertexCount());
    first->GetVertices(a.data());
    second->GetVertices(b.data());
    for (size_t j = 0; j < a.size(); ++j)
        ASSERT_EQ(a[j], b[j]) << j;
    // Instances stand on their patch (x 32..48, z 16..32), give or take their size.
    for (const Vector3f& v : a)
    {
        // Patch (2, 1) of 16 units a side starts at x = 32 and z = 16.
        EXPECT_TRUE(v.x > 32.0F - 2.1F && v.x < 48.0F + 2.1F) << v.x;
        EXPECT_TRUE(v.z > 16.0F - 2.1F && v.z < 32.0F + 2.1F) << v.z;
    }
}

TEST(DetailMeshTest, BillboardBoundsGrowForTheirCorners)
{
    DetailScene scene;
    DetailPrototype& p = scene.database.prototypes[0];
    // Equal limits leave no random size, so the bounds and corners can be checked exactly.
    p.minHeight = p.maxHeight = 3.0F;
    p.minWidth = p.maxWidth = 1.0F; // half width 0.5
    scene.Fill(0, 0, 1);
    Mesh* mesh = scene.Build(0, 0, kDetailBillboard, 1.0F);
    ASSERT_NE(nullptr, mesh);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    float minX = 1e9F;
    float maxX = -1e9F;
    for (const Vector3f& v : positions)
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    const AABB& bounds = mesh->GetLocalAABB();
    EXPECT_FLOAT_EQ(0.0F, bounds.GetMin().y); // the bottom stays on the flat ground
    EXPECT_FLOAT_EQ(3.0F, bounds.GetMax().y);
    // The extent is half the box: half the spread of the positions, plus 3 for the corners. That
    // margin equals the height, not the half width of 0.5.
    EXPECT_FLOAT_EQ((maxX - minX) / 2.0F + 3.0F, bounds.m_Extent.x);

    std::vector<Vector4f> tangents(mesh->GetVertexCount());
    mesh->GetTangents(tangents.data());
    // The tangents carry each corner's offset from its position, in the order bottom left, top
    // left, top right, bottom right. Only the first quad is looked at.
    const float corners[4][2] = {{-0.5F, 0.0F}, {-0.5F, 3.0F}, {0.5F, 3.0F}, {0.5F, 0.0F}};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_FLOAT_EQ(corners[j][0], tangents[size_t(j)].x) << j;
        EXPECT_FLOAT_EQ(corners[j][1], tangents[size_t(j)].y) << j;
    }
}

TEST(DetailMeshTest, PrototypesThatDoNotFitTheirModeAreSafe)
{
    // A mesh prototype cannot be a billboard: nothing is drawn, and the error is given once.
    DetailScene meshBillboard(kDetailBillboard, 8);
    meshBillboard.Fill(0, 0, 1);
    LogListenerCapture log;
    EXPECT_EQ(nullptr, meshBillboard.Build(0, 0, kDetailBillboard, 1.0F));
    // A second patch with the same prototype: an error given per patch would be counted twice
    // below.
    meshBillboard.Fill(1, 0, 1);
    EXPECT_EQ(nullptr, meshBillboard.Build(1, 0, kDetailBillboard, 1.0F));
    int vertices = -1;
    int indices = -1;
    meshBillboard.database.ComputeDetailCounts(0, 0, kDetailBillboard, 1.0F, vertices, indices);
    EXPECT_EQ(0, vertices);
    EXPECT_EQ(1U, log.Count());
    // The message is printed only if there is one, as an empty log has no first element.
    EXPECT_TRUE(log.Contains("Detail prototype 0 has a mesh")) << (log.Count() ? log.messages()[0] : "");

    // A lit texture prototype has no normals of its own: they point up.
    DetailScene lit(kDetailMeshLit, 4);
    // The scene fills in no normals for its prototype, so the build has to supply them.
    lit.Fill(0, 0, 1);
    Mesh* mesh = lit.Build(0, 0, kDetailMeshLit, 1.0F);
    ASSERT_NE(nullptr, mesh);
    std::vector<Vector3f> normals(mesh->GetVertexCount());
    mesh->GetNormals(normals.data());
    for (const Vector3f& n : normals)
        ASSERT_EQ(Vector3f(0.0F, 1.0F, 0.0F), n);
}

TEST(DetailMeshTest, ModulatedColoursScaleEachChannel)
{
    const ColorRGBAByte source[2] = {ColorRGBAByte(255, 128, 0, 255), ColorRGBAByte(10, 20, 30, 40)};
    ColorRGBAByte out[3];
    // The last two arguments are the first slot of out to write and the number of colours:
    // source[0] lands in out[1], source[1] in out[2].
    ModulateColors(source, out, ColorRGBAByte(255, 255, 255, 127), 1, 2);
    EXPECT_EQ(ColorRGBAByte(255, 128, 0, 127), out[1]);
    // 40 * 127 / 255 is about 19.9 and must come out as 20, while a factor of 255 leaves the other
    // channels unchanged.
    EXPECT_EQ(ColorRGBAByte(10, 20, 30, 20), out[2]);
}
