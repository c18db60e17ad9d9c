// Tile slots, references and the links made when tiles come and go.
#include <gtest/gtest.h>

#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// One row of the width table: the two limits given to initTiles, the status it must return and the
// three field widths it must set. The widths are compared only after a success, so refused rows
// carry zeros there.
struct BitsCase
{
    int maxTiles;
    int maxPolys;
    dtResult status;
    uint32_t tileBits, polyBits, saltBits;
};

TEST(NavMeshInit, ReferenceWidthsFollowTheParameters)
{
    // A limit of n needs enough bits for the indexes 0 to n - 1, and the salt takes what is left
    // of 32. So 3 tiles need 2 bits and 100 polygons need 7, which leaves 23. At 2048 x 2048 the
    // salt gets 10 bits; doubling either limit would leave 9, and that is refused. A 1 x 1 mesh
    // needs no index bits, yet its salt stops at 31.
    const BitsCase cases[] = {
        {2048, 2048, StatusSuccess, 11, 11, 10},
        {4096, 2048, StatusFailure | StatusInvalidParam, 0, 0, 0},
        {2048, 4096, StatusFailure | StatusInvalidParam, 0, 0, 0},
        {1, 1, StatusSuccess, 0, 0, 31},
        {3, 100, StatusSuccess, 2, 7, 23},
        {0, 16, StatusFailure | StatusInvalidParam, 0, 0, 0},
    };
    for (const BitsCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.maxTiles << " x " << c.maxPolys);
        Mesh mesh;
        const dtResult status = mesh->initTiles(Params(c.maxTiles, c.maxPolys), 1);
        EXPECT_EQ(c.status, status);
        if (dtStatusSucceed(status))
        {
            EXPECT_EQ(c.tileBits, mesh->m_TileBits);
            EXPECT_EQ(c.polyBits, mesh->m_PolyBits);
            EXPECT_EQ(c.saltBits, mesh->m_SaltBits);
        }
    }
}

TEST(NavMeshInit, SlotsBeyondTheTileFieldAreRefused)
{
    // Slot 4 of a mesh with 2 tile bits would hand out references whose slot spills into the salt.
    Mesh mesh;
    // The refused call must leave the mesh fit for another initTiles, because the next line
    // retries on the same object with slots 0 to 3 only.
    EXPECT_EQ(StatusFailure | StatusInvalidParam, mesh->initTiles(Params(4, 16), 5));
    EXPECT_EQ(StatusSuccess, mesh->initTiles(Params(4, 16), 4));
    EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 0));
}

TEST(NavMeshTiles, RemovedTileReferencesGoStaleAndTheSaltAdvances)
{
    const dtMeshParams params = Params(4, 64);
    Mesh mesh(params);
    const NavTileSource source = GridTile(params, 0, 0, 2, 2);
    dtPolygonRef first = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &first));
    // The reference handed out for a tile has polygon index 0, so or-ing an index into it names
    // one of its polygons. The 2 x 2 grid has polygons 0 to 3, which makes 3 the last one.
    const dtPolygonRef poly = first | 3;
    EXPECT_TRUE(mesh->isValidPolyRef(poly));
    EXPECT_EQ(1, mesh->m_TileCount);

    ASSERT_EQ(StatusSuccess, mesh->removeTile(first, nullptr, nullptr));
    EXPECT_EQ(0, mesh->m_TileCount);
    EXPECT_FALSE(mesh->isValidPolyRef(poly));

    dtPolygonRef second = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &second));
    // The tile returns to the same slot, so the slot index cannot tell old from new. The salt, now
    // one higher, is what makes the old reference fail below.
    EXPECT_EQ(mesh->decodePolyIdTile(first), mesh->decodePolyIdTile(second));
    EXPECT_EQ(mesh->decodePolyIdSalt(first) + 1, mesh->decodePolyIdSalt(second));
    EXPECT_FALSE(mesh->isValidPolyRef(poly));
    const dtMeshTile* tile;
    const dtPolygon* found;
    // A stale salt and an index one past the last polygon (4) are reported as invalid parameters,
    // while the null reference 0 gives a plain failure without that bit.
    EXPECT_EQ(StatusFailure | StatusInvalidParam, mesh->getTileAndPolyByRef(poly, &tile, &found));
    EXPECT_EQ(StatusSuccess, mesh->getTileAndPolyByRef(second | 3, &tile, &found));
    EXPECT_EQ(StatusFailure | StatusInvalidParam, mesh->getTileAndPolyByRef(second | 4, &tile, &found));
    EXPECT_EQ(StatusFailure, mesh->getTileAndPolyByRef(0, &tile, &found));
}

TEST(NavMeshTiles, SaltWrapsToOneAndWantedReferencesComeBack)
{
    const dtMeshParams params = Params(4, 64);
    // Three slots under a limit of four: index 3 still fits the 2 tile bits, but no slot stands
    // behind it. The out-of-range request below relies on this.
    Mesh mesh(params, 3);
    // 2 tile bits and 6 polygon bits leave 24 for the salt, so the largest one is 16777215.
    const uint32_t maxSalt = (1u << mesh->m_SaltBits) - 1;
    const dtPolygonRef wanted = mesh->encodePolyId(maxSalt, 2, 0);
    const std::vector<unsigned char> data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    dtPolygonRef ref = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data, wanted, &ref));
    EXPECT_EQ(wanted, ref);
    ASSERT_EQ(StatusSuccess, mesh->removeTile(ref, nullptr, nullptr));
    // One more than the largest salt would overflow its field to 0. The count restarts at 1, since
    // a salt of 0 in slot 0 would make the reference of polygon 0 equal to the null reference.
    EXPECT_EQ(1u, mesh->getTileByIndex(2)->salt);

    // The freed slot is asked for again under its new reference.
    const dtPolygonRef again = mesh->encodePolyId(1, 2, 0);
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data, again, &ref));
    EXPECT_EQ(again, ref);
    // A slot in use or out of range cannot be asked for.
    const std::vector<unsigned char> other = WriteNavTile(GridTile(params, 1, 0, 1, 1));
    // Slot 2 is occupied again, and slot 3 lies beyond the three slots of this mesh. Both requests
    // are reported as out of memory, not as invalid parameters.
    EXPECT_EQ(StatusFailure | StatusOutOfMemory, AddTile(mesh.mesh, other, again));
    EXPECT_EQ(StatusFailure | StatusOutOfMemory, AddTile(mesh.mesh, other, mesh->encodePolyId(1, 3, 0)));
    // Slot 1 is free and has not reached salt 7 by itself. The salt is taken over from the wanted
    // reference, so a tile can come back under a reference that was stored earlier.
    EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, other, mesh->encodePolyId(7, 1, 0), &ref));
    EXPECT_EQ(7u, mesh->decodePolyIdSalt(ref));
}

TEST(NavMeshTiles, AddingRefusesDuplicatesBadMagicAndFullTables)
{
    const dtMeshParams params = Params(2, 64);
    Mesh mesh(params);
    std::vector<unsigned char> data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, data));
    // The same bytes mean the same x, y and layer. That place is taken, so the tile is refused
    // although a slot is still free.
    EXPECT_EQ(StatusFailure, AddTile(mesh.mesh, data));

    std::vector<unsigned char> layer = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    // Layer 1 sets this tile apart from the one already at (0, 0). The copies made from it below
    // therefore differ from an acceptable tile in just the one header field they change.
    Header(layer)->layer = 1;
    std::vector<unsigned char> magic = layer;
    Header(magic)->magic = 0x41564e44;
    EXPECT_EQ(StatusFailure | StatusWrongMagic, AddTile(mesh.mesh, magic));
    std::vector<unsigned char> version = layer;
    Header(version)->version = 12;
    EXPECT_EQ(StatusFailure | StatusWrongVersion, AddTile(mesh.mesh, version));
    // This also shows that the refused tiles used up nothing: the second and last slot must still
    // be free here.
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, layer));
    // The position (1, 0) is new, so the full table is the reason for this refusal.
    EXPECT_EQ(StatusFailure | StatusOutOfMemory,
              AddTile(mesh.mesh, WriteNavTile(GridTile(params, 1, 0, 1, 1))));
    EXPECT_EQ(2, mesh->m_TileCount);
}

TEST(NavMeshTiles, RemovingHandsBackDataTheMeshDoesNotOwn)
{
    const dtMeshParams params = Params(2, 64);
    Mesh mesh(params);
    std::vector<unsigned char> data = WriteNavTile(GridTile(params, 0, 0, 1, 1));
    dtPolygonRef ref = 0;
    // With flags 0 the mesh works on the vector's own memory instead of a copy, so the vector must
    // neither be destroyed nor reallocate while the tile is in the mesh. The AddTile helper cannot
    // be used here because it passes an owned copy.
    ASSERT_EQ(StatusSuccess, mesh->addTile(data.data(), int(data.size()), 0, 0, &ref));
    unsigned char* back = nullptr;
    int size = 0;
    ASSERT_EQ(StatusSuccess, mesh->removeTile(ref, &back, &size));
    // Equal pointers show that the buffer was used in place. The removal has made the reference
    // stale, so using it again below is an invalid parameter.
    EXPECT_EQ(data.data(), back);
    EXPECT_EQ(int(data.size()), size);
    EXPECT_EQ(StatusFailure | StatusInvalidParam, mesh->removeTile(ref, &back, &size));
}

// Two tiles along x: the left one a single square, the right one split in two along z, so each
// right polygon shares half of the left border edge.
struct BorderPair
{
    // The initialisers of both tiles read params, so it has to be declared first. Tiles are 10
    // wide: the left one spans x 0 to 10, the right one x 10 to 20, and they meet at x = 10.
    dtMeshParams params = Params(4, 64);
    NavTileSource left = GridTile(params, 0, 0, 1, 1);
    NavTileSource right = GridTile(params, 1, 0, 1, 2);
};

TEST(NavMeshLinks, BorderLinksCarryTheSharedPartOfTheEdge)
{
    BorderPair pair;
    Mesh mesh(pair.params);
    dtPolygonRef left = 0, right = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, pair.left, &left));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, pair.right, &right));

    // The left square's edge 2 runs from z = 10 down to z = 0 at x = 10.
    const std::vector<dtPolyLink> leftLinks = Links(mesh->getTileByRef(left), 0);
    ASSERT_EQ(2u, leftLinks.size());
    struct Expected
    {
        dtPolygonRef target;
        uint8_t bmin, bmax;
    };
    // The range counts in 255ths along the edge from its first vertex. This edge starts at z = 10,
    // so polygon 1 (z 5 to 10) covers 0 to 127 and polygon 0 covers 127 to 255, the middle 127.5
    // being cut to 127. Polygon 1 is listed first because the link made last goes to the head of
    // the list.
    const Expected expected[] = {{right | 1, 0, 127}, {right | 0, 127, 255}};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expected[i].target, leftLinks[size_t(i)].ref);
        // Edge 2 is the +x edge of a GridTile square. Side 0 is the direction of the tile at x +
        // 1, and the way back from there is side 4.
        EXPECT_EQ(2, leftLinks[size_t(i)].edge);
        EXPECT_EQ(0, leftLinks[size_t(i)].side);
        EXPECT_EQ(expected[i].bmin, leftLinks[size_t(i)].bmin);
        EXPECT_EQ(expected[i].bmax, leftLinks[size_t(i)].bmax);
    }
    // Each right half covers its whole edge (z 0..5 and 5..10 run upwards).
    for (int poly = 0; poly < 2; ++poly)
    {
        const std::vector<dtPolyLink> links = Links(mesh->getTileByRef(right), poly);
        const dtPolyLink* border = nullptr;
        // The two right polygons are also linked to each other inside their tile, so the border
        // link is picked by its side and not by its place in the list.
        for (const dtPolyLink& link : links)
            border = link.side == 4 ? &link : border;
        ASSERT_NE(nullptr, border);
        EXPECT_EQ(left, border->ref);
        EXPECT_EQ(0, border->edge);
        EXPECT_EQ(0, border->bmin);
        EXPECT_EQ(255, border->bmax);
    }
}

TEST(NavMeshLinks, BorderEdgesApartInTheSlabAreNotLinked)
{
    struct Case
    {
        float shift;
        bool linked;
    };
    // Edges 0.005 apart in x still count as one border and edges 0.02 apart do not, so the
    // tolerance lies between the two.
    const Case cases[] = {{0.005F, true}, {0.02F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        BorderPair pair;
        // The vertices are moved in the written bytes, so everything else in the tile stays as the
        // writer produced it for the unshifted grid.
        std::vector<unsigned char> right = WriteNavTile(pair.right);
        float* verts = Verts(right);
        for (int i = 0; i < Header(right)->vertCount; ++i)
        {
            // An exact comparison works because GridTile computes this x as 10 + 10 * 0 / 1, with
            // no rounding. Three of the six vertices lie on that line.
            if (verts[i * 3] == 10.0F)
                verts[i * 3] += c.shift;
        }
        Mesh mesh(pair.params);
        dtPolygonRef left = 0;
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, pair.left, &left));
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, right));
        EXPECT_EQ(c.linked ? 2u : 0u, Links(mesh->getTileByRef(left), 0).size());
    }
}

TEST(NavMeshLinks, BorderEdgesTooFarApartInHeightAreNotLinked)
{
    BorderPair pair;
    Mesh mesh(pair.params);
    dtPolygonRef left = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, pair.left, &left));
    // Twice the climb is the most two border edges may differ in height.
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(pair.params, 1, 0, 1, 2, 0.79F)));
    // With the centre tile at height 0, the neighbours at 0.79 and 0.81 sit just below and just
    // above that limit.
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(pair.params, -1, 0, 1, 1, 0.81F)));
    int toRight = 0, toLeft = 0;
    for (const dtPolyLink& link : Links(mesh->getTileByRef(left), 0))
    {
        // Each comparison adds 0 or 1. Two links are expected to the right because that neighbour
        // is split in two along the shared edge.
        toRight += link.side == 0;
        toLeft += link.side == 4;
    }
    EXPECT_EQ(2, toRight);
    EXPECT_EQ(0, toLeft);
}

TEST(NavMeshLinks, InternalLinksAreInEdgeOrder)
{
    const dtMeshParams params = Params(1, 64);
    Mesh mesh(params);
    dtPolygonRef ref = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 3, 3), &ref));
    // The centre square of a 3 x 3 grid has a neighbour on every edge.
    const std::vector<dtPolyLink> links = Links(mesh->getTileByRef(ref), 4);
    ASSERT_EQ(4u, links.size());
    // Squares are numbered row by row along x, so the centre is 1 * 3 + 1 = 4. In GridTile's
    // winding its edges 0 to 3 face -x, +z, +x and -z, which gives the neighbours 4 - 1, 4 + 3, 4
    // + 1 and 4 - 3.
    const dtPolygonRef targets[] = {ref | 3, ref | 7, ref | 5, ref | 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i, links[size_t(i)].edge);
        EXPECT_EQ(targets[i], links[size_t(i)].ref);
        // Side 0xff marks a link that crosses no tile border.
        EXPECT_EQ(0xff, links[size_t(i)].side);
    }
}

TEST(NavMeshLinks, RemovingATileDropsOnlyTheLinksIntoIt)
{
    // The centre and its three neighbours fill all four slots, so the tile added at the end can
    // only go into the slot that the removal frees.
    const dtMeshParams params = Params(4, 64);
    Mesh mesh(params);
    dtPolygonRef centre = 0, right = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1), &centre));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 1, 1), &right));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, -1, 0, 1, 1)));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 1, 1, 1)));
    std::vector<dtPolyLink> before = Links(mesh->getTileByRef(centre), 0);
    ASSERT_EQ(3u, before.size());

    ASSERT_EQ(StatusSuccess, mesh->removeTile(right, nullptr, nullptr));
    std::vector<dtPolyLink> after = Links(mesh->getTileByRef(centre), 0);
    std::vector<dtPolyLink> kept;
    for (const dtPolyLink& link : before)
    {
        // The reference is stale by now, but decoding merely takes its bits apart, so the slot can
        // still be compared. The filter keeps the list order, which lets the loop below check that
        // the remaining links were not reordered.
        if (mesh->decodePolyIdTile(link.ref) != mesh->decodePolyIdTile(right))
            kept.push_back(link);
    }
    ASSERT_EQ(2u, after.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(kept[i].ref, after[i].ref);
    // The freed links are used again when the tile returns.
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 1, 1), &right));
    EXPECT_EQ(3u, Links(mesh->getTileByRef(centre), 0).size());
}

TEST(NavMeshLinks, StoredOffMeshLinksConnectBothEndsAndBackLinksByDirection)
{
    for (bool bidirectional : {true, false})
    {
        SCOPED_TRACE(bidirectional);
        const dtMeshParams params = Params(1, 64);
        // The two squares are polygons 0 and 1, and the stored link becomes polygon 2 after them.
        // Its start at x = 2 lies over square 0, its end at x = 8 over square 1.
        NavTileSource source = GridTile(params, 0, 0, 2, 1);
        NavTileSource::OffMeshLink link;
        const float start[3] = {2.0F, 0.0F, 5.0F}, end[3] = {8.0F, 0.3F, 5.3F};
        std::memcpy(link.start, start, sizeof(start));
        std::memcpy(link.end, end, sizeof(end));
        link.bidirectional = bidirectional;
        source.offMeshLinks.push_back(link);
        Mesh mesh(params);
        dtPolygonRef base = 0;
        ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
        const dtMeshTile* tile = mesh->getTileByRef(base);

        const std::vector<dtPolyLink> off = Links(tile, 2);
        ASSERT_EQ(2u, off.size());
        EXPECT_EQ(1, off[0].edge); // far end pushed last, so first
        EXPECT_EQ(base | 1, off[0].ref);
        EXPECT_EQ(0, off[1].edge);
        EXPECT_EQ(base | 0, off[1].ref);

        auto backLinks = [&](int poly)
        {
            int count = 0;
            // Edge 0xff marks a link from a ground polygon into a stored off-mesh link. The links
            // between the two squares carry real edge numbers and are not counted.
            for (const dtPolyLink& l : Links(tile, poly))
                count += l.ref == (base | 2) && l.edge == 0xff;
            return count;
        };
        EXPECT_EQ(1, backLinks(0));
        // The start polygon has its link in both cases, or the connection could not be entered at
        // all. The landing polygon gets one only when the link may be travelled backwards.
        EXPECT_EQ(bidirectional ? 1 : 0, backLinks(1));
        // The far end was snapped onto the landing polygon's surface.
        const float* far = &tile->verts[tile->polys[2].verts[1] * 3];
        EXPECT_FLOAT_EQ(5.3F, far[2]);
        EXPECT_FLOAT_EQ(0.0F, far[1]);
    }
}

TEST(NavMeshLinks, StoredOffMeshLinkIntoTheNextTileLinksWhenItArrives)
{
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 1, 1);
    NavTileSource::OffMeshLink link;
    const float start[3] = {9.0F, 0.0F, 5.0F}, end[3] = {12.0F, 0.0F, 5.0F};
    std::memcpy(link.start, start, sizeof(start));
    std::memcpy(link.end, end, sizeof(end));
    source.offMeshLinks.push_back(link);
    Mesh mesh(params);
    dtPolygonRef base = 0, right = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    // Polygon 1 is the off-mesh link, after the single square. Only its start is linked so far,
    // since the end at x = 12 lies over tile (1, 0), which is not loaded yet.
    EXPECT_EQ(1u, Links(mesh->getTileByRef(base), 1).size());
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 1, 1), &right));

    const std::vector<dtPolyLink> off = Links(mesh->getTileByRef(base), 1);
    ASSERT_EQ(2u, off.size());
    EXPECT_EQ(right, off[0].ref);
    EXPECT_EQ(1, off[0].edge);
    EXPECT_EQ(0, off[0].side);
    int back = 0;
    // Side 4 leads back to x - 1. The ordinary border link to the left square has a different
    // target and a real edge number, so it does not match.
    for (const dtPolyLink& l : Links(mesh->getTileByRef(right), 0))
        back += l.ref == (base | 1) && l.edge == 0xff && l.side == 4;
    EXPECT_EQ(1, back);

    ASSERT_EQ(StatusSuccess, mesh->removeTile(right, nullptr, nullptr));
    // Only the half that came with the right tile goes; the link to the start square stays.
    EXPECT_EQ(1u, Links(mesh->getTileByRef(base), 1).size());
}

TEST(NavMeshLinks, StoredOffMeshLinkLandsOnAStackedLayer)
{
    // A drop from the upper layer whose end lies inside the shared tile bounds, on the lower layer.
    for (bool upperFirst : {false, true})
    {
        SCOPED_TRACE(upperFirst);
        const dtMeshParams params = Params(4, 64);
        NavTileSource lower = GridTile(params, 0, 0, 1, 1, 0.0F);
        NavTileSource upper = GridTile(params, 0, 0, 1, 1, 3.0F);
        upper.layer = 1;
        NavTileSource::OffMeshLink link;
        const float start[3] = {2.0F, 3.0F, 2.0F}, end[3] = {8.0F, 0.0F, 8.0F};
        std::memcpy(link.start, start, sizeof(start));
        std::memcpy(link.end, end, sizeof(end));
        upper.offMeshLinks.push_back(link);
        Mesh mesh(params);
        dtPolygonRef lowerRef = 0, upperRef = 0;
        // Both orders matter because the connection can be made at two moments: when the tile
        // holding the link arrives and finds the landing layer, or when the landing layer arrives
        // and finds the link waiting.
        if (upperFirst)
        {
            ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, upper, &upperRef));
            ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, lower, &lowerRef));
        }
        else
        {
            ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, lower, &lowerRef));
            ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, upper, &upperRef));
        }
        const std::vector<dtPolyLink> off = Links(mesh->getTileByRef(upperRef), 1);
        ASSERT_EQ(2u, off.size());
        EXPECT_EQ(lowerRef, off[0].ref);
        EXPECT_EQ(1, off[0].edge);
        // Both layers share one tile position, so the side is 0xff although the link leads into
        // another tile. Whether the tile changes must be read from the reference, not from the
        // side.
        EXPECT_EQ(0xff, off[0].side);
        const std::vector<dtPolyLink> back = Links(mesh->getTileByRef(lowerRef), 0);
        ASSERT_EQ(1u, back.size());
        EXPECT_EQ(upperRef | 1, back[0].ref);
        EXPECT_EQ(0xff, back[0].edge);
    }
}

TEST(NavMeshLinks, StoredOffMeshLinkClimbingToAnUpperFloorLandsOnlyThere)
{
    // A climb from the ground to a floor 4 above: its end lies over the ground polygon too, but
    // that is far more than the climb height away.
    for (bool upperFirst : {false, true})
    {
        SCOPED_TRACE(upperFirst);
        const dtMeshParams params = Params(4, 64);
        NavTileSource lower = GridTile(params, 0, 0, 1, 1, 0.0F);
        NavTileSource upper = GridTile(params, 0, 0, 1, 1, 4.0F);
        upper.layer = 1;
        NavTileSource::OffMeshLink link;
        const float start[3] = {2.0F, 0.0F, 2.0F}, end[3] = {8.0F, 4.0F, 8.0F};
        std::memcpy(link.start, start, sizeof(start));
        std::memcpy(link.end, end, sizeof(end));
        lower.offMeshLinks.push_back(link);
        Mesh mesh(params);
        dtPolygonRef lowerRef = 0, upperRef = 0;
        for (int k = 0; k < 2; ++k)
        {
            // The first pass takes the upper tile exactly when upperFirst is set, and the second
            // pass takes the other one. With false, k = 0 adds the lower tile and k = 1 the upper.
            const bool addUpper = (k == 0) == upperFirst;
            ASSERT_EQ(StatusSuccess,
                      AddTile(mesh.mesh, addUpper ? upper : lower, addUpper ? &upperRef : &lowerRef));
        }
        std::vector<dtPolygonRef> landings[2];
        // The landings are sorted by the end they belong to, 0 for the start and 1 for the far
        // end. Comparing whole lists below catches an extra landing as well as a missing one.
        for (const dtPolyLink& l : Links(mesh->getTileByRef(lowerRef), 1))
            if (l.edge < 2)
                landings[l.edge].push_back(l.ref);
        EXPECT_EQ(std::vector<dtPolygonRef>{lowerRef}, landings[0]);
        EXPECT_EQ(std::vector<dtPolygonRef>{upperRef}, landings[1]);
        // When the lower tile is loaded first, the end must not be pulled down to the ground below
        // it. Its height would then be 0 and the floor at 4 would be out of reach.
        const float* landing =
            &mesh->getTileByRef(lowerRef)->verts[mesh->getTileByRef(lowerRef)->polys[1].verts[1] * 3];
        EXPECT_FLOAT_EQ(4.0F, landing[1]);
    }
}

TEST(NavMeshLinks, ExhaustedLinkStorageLeavesEdgesUnconnected)
{
    const dtMeshParams params = Params(1, 64);
    NavTileSource source = GridTile(params, 0, 0, 3, 1);
    // Three squares in a row need four links, two for each shared edge, but there is room for one.
    // Adding the tile must succeed all the same, and the sum below leaves open which edge got the
    // link.
    source.linkCapacity = 1;
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
    const dtMeshTile* tile = mesh->getTileByRef(base);
    EXPECT_EQ(1u, Links(tile, 0).size() + Links(tile, 1).size() + Links(tile, 2).size());
}

TEST(NavMeshLookups, TilesAreFoundByPositionLayerAndSide)
{
    const dtMeshParams params = Params(8, 64);
    Mesh mesh(params);
    std::vector<unsigned char> upper = WriteNavTile(GridTile(params, 0, 0, 1, 1, 3.0F));
    Header(upper)->layer = 1;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 1, 1)));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, upper));
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, -1, -1, 1, 1)));
    dtMeshTile* tiles[4];
    EXPECT_EQ(2, mesh->getTilesAt(0, 0, tiles, 4));
    // Two layers share this position, but the array has room for one. The result is the number
    // written, not the number that exist.
    EXPECT_EQ(1, mesh->getTilesAt(0, 0, tiles, 1));
    EXPECT_EQ(1, mesh->getTileAt(0, 0, 1)->header->layer);
    EXPECT_EQ(nullptr, mesh->getTileAt(0, 0, 2));
    // Side 5 is the diagonal towards (-1, -1) and side 1 the opposite one, so the lookup from (-1,
    // -1) below finds both layers at (0, 0). Nothing was added at (1, 0), where side 0 leads.
    EXPECT_EQ(1, mesh->getNeighbourTilesAt(0, 0, 5, tiles, 4));
    EXPECT_EQ(-1, tiles[0]->header->x);
    EXPECT_EQ(2, mesh->getNeighbourTilesAt(-1, -1, 1, tiles, 4));
    EXPECT_EQ(0, mesh->getNeighbourTilesAt(0, 0, 0, tiles, 4));
    EXPECT_EQ(nullptr, mesh->getTileByRef(0));
    EXPECT_EQ(0u, mesh->getPolyRefBase(nullptr));
}
} // namespace
