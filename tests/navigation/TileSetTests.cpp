// The stored tile set and tile blocks: loading, reloading and the checks on outside bytes.
#include <climits>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// Builds tile sets and single tile blocks in memory, damages them in small ways, and checks which
// status comes back and which tiles the mesh holds afterwards. Sets go through initFromTileSet and
// reloadTileFromSet, which take the whole byte buffer, while single blocks go through AddTile or
// dtValidateTileData. The table-driven tests rebuild their bytes and their mesh for each case, so
// one change cannot reach the next. Offsets into a set rest on its layout: a 40-byte header, then
// entries made of an 8-byte head and a tile block.
std::vector<unsigned char> TwoTileSet(const dtMeshParams& params)
{
    std::vector<NavTileSetEntry> entries(2);
    entries[0].ref = NavTileSetRef(params, 0);
    entries[0].data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    entries[1].ref = NavTileSetRef(params, 1);
    entries[1].data = WriteNavTile(GridTile(params, 1, 0, 1, 1));
    return WriteNavTileSet(params, entries);
}

TEST(TileSet, HeaderChecksComeBeforeAnyTile)
{
    const dtMeshParams params = Params(4, 64);
    // The first block starts at 48, after the set header and one entry head, so the second entry's
    // head starts at 48 + firstTile. Cutting 4 bytes after that leaves half a head.
    const size_t firstTile = WriteNavTile(GridTile(params, 0, 0, 1, 1)).size();
    struct Case
    {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> change;
        dtResult status;
    };
    // The tile count is a little-endian int in bytes 8 to 11. Writing 0x80 to byte 11 sets its
    // sign bit, while writing 1 to byte 10 turns a count of 2 into 2 + 65536 = 65538, more than
    // the data could hold even if each entry were only its 8-byte head.
    const Case cases[] = {
        {"version 2", [](std::vector<unsigned char>& set) { set[4] = 2; },
         StatusFailure | StatusWrongVersion},
        {"set magic", [](std::vector<unsigned char>& set) { set[0] = 'X'; },
         StatusFailure | StatusWrongMagic},
        {"tile magic", [](std::vector<unsigned char>& set) { set[48] = 'X'; },
         StatusFailure | StatusWrongMagic},
        {"tile version", [](std::vector<unsigned char>& set) { set[52] = 12; },
         StatusFailure | StatusWrongVersion},
        {"shorter than the header", [](std::vector<unsigned char>& set) { set.resize(39); },
         StatusFailure | StatusInvalidParam},
        {"negative tile count", [](std::vector<unsigned char>& set) { set[11] = 0x80; },
         StatusFailure | StatusInvalidParam},
        {"more tiles than entries could fit", [](std::vector<unsigned char>& set) { set[10] = 1; },
         StatusFailure | StatusInvalidParam},
        {"entry cut short", [](std::vector<unsigned char>& set) { set.resize(set.size() - 1); },
         StatusFailure | StatusInvalidParam},
        {"entry head cut short",
         [firstTile](std::vector<unsigned char>& set) { set.resize(48 + firstTile + 4); },
         StatusFailure | StatusInvalidParam},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> set = TwoTileSet(params);
        c.change(set);
        Mesh mesh;
        EXPECT_EQ(c.status, initFromTileSet(mesh.mesh, set.data(), set.size()));
        // In the two excluded cases the damage lies in the second entry, which is reached after
        // the first tile is already in the mesh. In the others the header or the first tile is at
        // fault, so no tile may be present.
        if (std::string(c.name) != "entry cut short" && std::string(c.name) != "entry head cut short")
        {
            EXPECT_EQ(0, mesh->m_TileCount);
        }
    }
}

// Loading adds tiles as it reads the entries and does not take them out again on failure. The
// missing last byte breaks only the second entry, so tile (0, 0) stays, and a caller must not take
// a failed load to mean an empty mesh.
TEST(TileSet, AFailedLoadKeepsTheTilesAddedSoFar)
{
    const dtMeshParams params = Params(4, 64);
    std::vector<unsigned char> set = TwoTileSet(params);
    set.resize(set.size() - 1);
    Mesh mesh;
    EXPECT_EQ(StatusFailure | StatusInvalidParam, initFromTileSet(mesh.mesh, set.data(), set.size()));
    EXPECT_EQ(1, mesh->m_TileCount);
    EXPECT_NE(nullptr, mesh->getTileAt(0, 0, 0));
}

TEST(TileSet, EmptySetLoadsWithNoTiles)
{
    const std::vector<unsigned char> set = WriteNavTileSet(Params(4, 64), {});
    Mesh mesh;
    EXPECT_EQ(StatusSuccess, initFromTileSet(mesh.mesh, set.data(), set.size()));
    EXPECT_EQ(0, mesh->m_TileCount);
    EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 0));
}

TEST(TileSet, EntriesFollowEachOtherAndKeepTheirSlotsAndSalts)
{
    const dtMeshParams params = Params(4, 64);
    std::vector<NavTileSetEntry> entries(4);
    // With 64 polygons and 4 tiles a reference uses 6 polygon bits and 2 slot bits, so the salt
    // begins at bit 8 and this stores a salt that a fresh mesh would not hand out by itself.
    entries[0].ref = NavTileSetRef(params, 0) | (5u << 8);
    entries[0].data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    ASSERT_LT(entries[0].data.size(), 1000u);
    entries[0].data.resize(1000); // a block may be longer than its sections
    entries[1].ref = 0;           // empty entries are skipped
    entries[2].ref = NavTileSetRef(params, 3);
    entries[2].data = WriteNavTile(GridTile(params, 1, 0, 1, 1));
    // A reference without data counts as empty too, so four entries give two tiles.
    entries[3].ref = NavTileSetRef(params, 1);
    const std::vector<unsigned char> set = WriteNavTileSet(params, entries);

    dtTileSetEntry first, third;
    ASSERT_TRUE(dtReadTileSetEntry(set.data(), set.size(), 0, first));
    ASSERT_TRUE(dtReadTileSetEntry(set.data(), set.size(), 2, third));
    // An entry's data pointer lies just past its 8-byte head, so taking off 8 gives the entry's
    // start. Entry 0 fills 8 + 1000 = 1008 bytes and the empty entry 1 only its head, which puts
    // entry 2 at 40 + 1008 + 8 = 1056.
    EXPECT_EQ(40, first.data - 8 - set.data());
    EXPECT_EQ(40 + 1008 + 8, third.data - 8 - set.data());

    Mesh mesh;
    ASSERT_EQ(StatusSuccess, initFromTileSet(mesh.mesh, set.data(), set.size()));
    EXPECT_EQ(2, mesh->m_TileCount);
    EXPECT_EQ(entries[0].ref, mesh->getTileRef(mesh->getTileAt(0, 0, 0)));
    // Entry 2 was stored for slot 3, so matching the whole reference shows that the slot comes
    // from the reference and not from the entry's position.
    EXPECT_EQ(entries[2].ref, mesh->getTileRef(mesh->getTileAt(1, 0, 0)));
    EXPECT_EQ(1000, mesh->getTileAt(0, 0, 0)->dataSize);
    // The two tiles are linked across their border.
    EXPECT_EQ(1u, Links(mesh->getTileAt(0, 0, 0), 0).size());
}

TEST(TileSet, MoreTilesThanTheReferenceCanAddressAreRefused)
{
    dtMeshParams params = Params(2, 64);
    std::vector<NavTileSetEntry> entries(3);
    for (int i = 0; i < 3; ++i)
    {
        // These references are built for four slots, so the third names slot 2, while the set's
        // own parameters allow only slots 0 and 1.
        entries[size_t(i)].ref = NavTileSetRef(Params(4, 64), i);
        entries[size_t(i)].data = WriteNavTile(GridTile(params, i, 0, 1, 1));
    }
    const std::vector<unsigned char> set = WriteNavTileSet(params, entries);
    Mesh mesh;
    EXPECT_EQ(StatusFailure | StatusInvalidParam, initFromTileSet(mesh.mesh, set.data(), set.size()));
    EXPECT_EQ(0, mesh->m_TileCount);
}

TEST(TileSet, ReloadingATileBringsItBackInItsSlotWithANewSalt)
{
    const dtMeshParams params = Params(4, 64);
    const std::vector<unsigned char> set = TwoTileSet(params);
    Mesh mesh;
    ASSERT_EQ(StatusSuccess, initFromTileSet(mesh.mesh, set.data(), set.size()));
    const uint32_t salt = mesh->getTileByIndex(1)->salt;
    const dtPolygonRef before = mesh->getTileRef(mesh->getTileByIndex(1));
    ASSERT_EQ(StatusSuccess, reloadTileFromSet(mesh.mesh, set.data(), set.size(), 1));
    ASSERT_EQ(StatusSuccess, reloadTileFromSet(mesh.mesh, set.data(), set.size(), 1));
    // Each reload removes the tile and adds it again, raising the salt by one. Two reloads give
    // salt + 2, which is why the reference taken earlier no longer resolves.
    EXPECT_EQ(salt + 2, mesh->getTileByIndex(1)->salt);
    EXPECT_EQ(1, mesh->getTileByIndex(1)->header->x);
    EXPECT_FALSE(mesh->isValidPolyRef(before));
    EXPECT_EQ(2, mesh->m_TileCount);
    // The neighbour must end with exactly one link: none would mean the border was not joined
    // again, and more would mean that links to the removed tile were left behind.
    EXPECT_EQ(1u, Links(mesh->getTileAt(0, 0, 0), 0).size());

    // The set has entries 0 and 1, so 2 is the first index past its end, although the mesh itself
    // has four slots.
    EXPECT_EQ(StatusFailure, reloadTileFromSet(mesh.mesh, set.data(), set.size(), 2));
    EXPECT_EQ(StatusFailure, reloadTileFromSet(mesh.mesh, set.data(), set.size(), -1));
    std::vector<unsigned char> cut = set;
    cut.resize(cut.size() - 1);
    EXPECT_EQ(StatusFailure | StatusInvalidParam, reloadTileFromSet(mesh.mesh, cut.data(), cut.size(), 1));
    // The cut block is refused while the old tile is still in place, so a failed reload costs the
    // mesh nothing.
    EXPECT_EQ(2, mesh->m_TileCount);
}

TEST(TileSet, ReloadingAnEmptyEntryFails)
{
    const dtMeshParams params = Params(4, 64);
    // Entry 1 gets neither a reference nor data. Loading skips it without an error, but asking for
    // it by index is a failure because there is no tile to bring back.
    std::vector<NavTileSetEntry> entries(2);
    entries[0].ref = NavTileSetRef(params, 0);
    entries[0].data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    const std::vector<unsigned char> set = WriteNavTileSet(params, entries);
    Mesh mesh;
    ASSERT_EQ(StatusSuccess, initFromTileSet(mesh.mesh, set.data(), set.size()));
    EXPECT_EQ(StatusFailure, reloadTileFromSet(mesh.mesh, set.data(), set.size(), 1));
    EXPECT_EQ(1, mesh->m_TileCount);
}

// A tile with two ground squares, a bounds tree and one off-mesh link between them.
std::vector<unsigned char> CheckedTile(const dtMeshParams& params)
{
    // The squares become polygons 0 and 1 and the link becomes polygon 2, which has two vertices.
    // The squares share an edge and so use 6 vertices; the link's ends make 8. The cases below
    // depend on these counts.
    NavTileSource source = GridTile(params, 0, 0, 2, 1);
    NavTileSource::OffMeshLink link;
    link.start[0] = 2.0F, link.start[2] = 5.0F;
    link.end[0] = 8.0F, link.end[2] = 5.0F;
    source.offMeshLinks.push_back(link);
    return WriteNavTile(source);
}

// The pointer reaches into the vector's own buffer, so it must not be used after the vector is
// resized.
dtBoundsNode* Nodes(std::vector<unsigned char>& data)
{
    return reinterpret_cast<dtBoundsNode*>(Section(data, 6));
}

TEST(TileData, EverySizeAndIndexIsCheckedBeforeTheTileIsUsed)
{
    const dtMeshParams params = Params(4, 64);
    typedef std::vector<unsigned char> Bytes;
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> change;
    };
    // Where a count is used as an index, the case picks the first bad value: vertex 8 of 8, or
    // polygon 3 of 3. Neighbours are stored plus one, with 0 for none, so 3 is still valid there
    // and 4 is the first bad value. The polygon type sits in the top two bits of areaAndType, so
    // 0x80 gives type 2, past ground (0) and off-mesh (1). A detail triangle numbers the polygon's
    // own corners first, 0 to 3 for a square, so 4 would need an extra detail vertex.
    const Case cases[] = {
        {"one byte short of its sections", [](Bytes& d) { d.resize(d.size() - 1); }},
        {"shorter than the header", [](Bytes& d) { d.resize(100); }},
        {"negative count", [](Bytes& d) { Header(d)->detailTriCount = -1; }},
        {"count past the data", [](Bytes& d) { Header(d)->maxLinkCount = INT_MAX / 12; }},
        {"seven vertices", [](Bytes& d) { Polys(d)[0].vertCount = 7; }},
        {"two-vertex ground polygon", [](Bytes& d) { Polys(d)[0].vertCount = 2; }},
        {"vertex past the vertices", [](Bytes& d) { Polys(d)[1].verts[2] = uint16_t(Header(d)->vertCount); }},
        {"neighbour past the polygons",
         [](Bytes& d) { Polys(d)[0].neis[1] = uint16_t(Header(d)->polyCount + 1); }},
        {"unknown polygon type", [](Bytes& d) { Polys(d)[0].areaAndType |= 0x80; }},
        {"three-vertex off-mesh polygon", [](Bytes& d) { Polys(d)[2].vertCount = 3; }},
        {"detail sub-mesh past the triangles",
         [](Bytes& d) { reinterpret_cast<dtDetailSubMesh*>(Section(d, 3))[1].triBase = 3; }},
        {"detail sub-mesh past the detail vertices",
         [](Bytes& d) { reinterpret_cast<dtDetailSubMesh*>(Section(d, 3))[0].vertCount = 1; }},
        {"detail triangle vertex outside",
         [](Bytes& d) { reinterpret_cast<dtDetailTriangle*>(Section(d, 5))[0].verts[2] = 4; }},
        {"bounds leaf past the polygons", [](Bytes& d) { Nodes(d)[1].index = Header(d)->polyCount; }},
        {"bounds escape past the end", [](Bytes& d) { Nodes(d)[0].index = -(Header(d)->bvNodeCount + 1); }},
        {"bounds escape of the smallest int", [](Bytes& d) { Nodes(d)[0].index = INT_MIN; }},
        {"off-mesh link on a ground polygon",
         [](Bytes& d) { reinterpret_cast<dtTileOffMeshLink*>(Section(d, 7))[0].poly = 0; }},
        {"off-mesh link past the polygons",
         [](Bytes& d) { reinterpret_cast<dtTileOffMeshLink*>(Section(d, 7))[0].poly = 9; }},
        {"off-mesh base past the polygons", [](Bytes& d) { Header(d)->offMeshBase = Header(d)->polyCount; }},
        {"border direction above 7",
         [](Bytes& d)
         {
             // Only border edges keep a direction in their low bits. Inner edges hold a neighbour
             // number there, so they are left alone.
             for (uint16_t& nei : Polys(d)[0].neis)
                 if ((nei & ExternalEdge) != 0)
                     nei = uint16_t(ExternalEdge | 9);
         }},
        {"vertex not finite", [](Bytes& d) { Verts(d)[4] = std::numeric_limits<float>::quiet_NaN(); }},
        {"bounds not finite", [](Bytes& d) { Header(d)->bmax[0] = std::numeric_limits<float>::infinity(); }},
        {"quantisation factor not finite",
         [](Bytes& d) { Header(d)->bvQuantFactor = std::numeric_limits<float>::quiet_NaN(); }},
    };
    // The unchanged tile is accepted, so each case fails on its one change.
    {
        Mesh mesh(params);
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, CheckedTile(params)));
        Bytes data = CheckedTile(params);
        // A negative index in the bounds tree is the number of nodes to skip when a box is missed,
        // here the root and its two leaves. The INT_MIN case matters because negating that value
        // overflows an int.
        ASSERT_EQ(-3, Nodes(data)[0].index);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes data = CheckedTile(params);
        c.change(data);
        Mesh mesh(params);
        EXPECT_EQ(StatusFailure | StatusInvalidParam, AddTile(mesh.mesh, data));
        // A refusal must leave no trace: no tile counted, none found at the grid position and no
        // slot used up.
        EXPECT_EQ(0, mesh->m_TileCount);
        EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 0));
        // The slot is still free for a sound tile.
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, CheckedTile(params)));
    }
}

TEST(TileData, RejectionNamesTheTileAndTheFault)
{
    const dtMeshParams params = Params(4, 64);
    std::vector<unsigned char> data = CheckedTile(params);
    // The message takes the tile's position from the block's own header, so no mesh is needed to
    // name it.
    Header(data)->x = 3;
    Polys(data)[1].verts[2] = 40;
    char reason[160];
    EXPECT_EQ(StatusFailure | StatusInvalidParam,
              dtValidateTileData(data.data(), int(data.size()), 6, reason, sizeof(reason)));
    EXPECT_STREQ("tile (3, 0) layer 0 polygon 1 names vertex 40 of 8", reason);
}

TEST(TileData, PolygonCountMustFitThePolygonBits)
{
    // Two polygon bits address four polygons; a fifth would alias the slot field.
    const dtMeshParams params = Params(4, 4);
    Mesh mesh(params);
    // A 2 by 2 grid is exactly at the limit, with indices 0 to 3. The 5 by 1 grid would need index
    // 4, binary 100, whose top bit belongs to the slot.
    EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 2, 2)));
    EXPECT_EQ(StatusFailure | StatusInvalidParam, AddTile(mesh.mesh, GridTile(params, 1, 0, 5, 1)));
    EXPECT_EQ(1, mesh->m_TileCount);
}
} // namespace
