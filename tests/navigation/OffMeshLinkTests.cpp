// Runtime off-mesh links beside their tiles, stored-link accessors and the change stamp.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

#include "tests/navigation/NavTestSupport.h"

using namespace navtest;

namespace
{
// These are the centres of the first and last squares of the 10 x 10 tile at (0, 0). With squares
// numbered as z * 10 + x, they stand over polygons 0 and 99.
const float kStart[3] = {0.5F, 0.0F, 0.5F};
const float kEnd[3] = {9.5F, 0.0F, 9.5F};

// One 10 x 10 grid tile of 100 polygons at (0, 0), optionally its +x neighbour.
struct LinkMesh
{
    // params must be declared before mesh, which is initialised from it. The checks are EXPECT
    // ones because the fatal ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit LinkMesh(bool withRight = false, int maxPolys = 256) : params(Params(4, maxPolys)), mesh(params)
    {
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 10, 10), &left));
        if (withRight)
        {
            EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 1, 0, 10, 10), &right));
        }
    }
    const dtMeshTile* Tile(dtPolygonRef ref) const { return mesh->getTileByRef(ref); }
    dtMeshParams params;
    Mesh mesh;
    dtPolygonRef left = 0, right = 0;
};

TEST(RuntimeLinks, TakePolygonIndexesAfterTheTilesOwnAndReuseThem)
{
    LinkMesh m;
    const dtPolygonRef first = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 42, 1, 3);
    ASSERT_NE(0u, first);
    // The stored polygons take the indexes 0 to 99, so the first runtime link becomes 100. The
    // mesh's limit of 256 polygons per tile is what leaves room for it.
    EXPECT_EQ(m.left | 100, first);
    EXPECT_FALSE(m.mesh->isValidPolyRef(first)); // not a stored polygon
    const dtDynamicOffMeshLink* record = getDynamicOffMeshLink(m.mesh.mesh, first);
    ASSERT_NE(nullptr, record);
    // Both ends lie in the same tile, so no side is recorded. The last argument of the call, 3,
    // comes back as the flag bit 1 << 3 = 8, and a cost override of -1 means that none is set.
    EXPECT_EQ(0xff, record->side);
    EXPECT_EQ(42u, record->userId);
    EXPECT_EQ(8u, record->flags);
    EXPECT_EQ(-1.0F, record->costOverride);

    // Own list: end link, then start link; extra links on both landing polygons (both ways).
    const std::vector<dtPolyLink> own = ExtraLinks(m.mesh.mesh, m.Tile(first), first);
    ASSERT_EQ(2u, own.size());
    EXPECT_EQ(m.left | 99, own[0].ref);
    EXPECT_EQ(1, own[0].edge);
    EXPECT_EQ(m.left | 0, own[1].ref);
    EXPECT_EQ(0, own[1].edge);
    // On a ground polygon the edge of an extra link tells which end of the runtime link it enters,
    // 0 for the start and 1 for the far end. Stored links have 0xff there, so the two kinds must
    // be read differently.
    const std::vector<dtPolyLink> atStart = ExtraLinks(m.mesh.mesh, m.Tile(first), m.left | 0);
    ASSERT_EQ(1u, atStart.size());
    EXPECT_EQ(first, atStart[0].ref);
    EXPECT_EQ(0, atStart[0].edge);
    const std::vector<dtPolyLink> atEnd = ExtraLinks(m.mesh.mesh, m.Tile(first), m.left | 99);
    ASSERT_EQ(1u, atEnd.size());
    EXPECT_EQ(1, atEnd[0].edge);
    EXPECT_EQ(0xff, atEnd[0].side);

    // This link runs between the same points but one way, so it puts no entry on polygon 99. Once
    // the first link is removed, the extra list there must be empty.
    const dtPolygonRef second = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 43, 0, 0);
    EXPECT_EQ(m.left | 101, second);
    removeDynamicOffMeshLink(m.mesh.mesh, first);
    EXPECT_EQ(nullptr, getDynamicOffMeshLink(m.mesh.mesh, first));
    EXPECT_EQ(0u, ExtraLinks(m.mesh.mesh, m.Tile(first), m.left | 99).size()); // the second is one way
    // The freed index 100 is handed out again before a new index 102 is opened.
    EXPECT_EQ(m.left | 100, addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 44, 1, 0));
}

TEST(RuntimeLinks, AnEndInTheNextTileLinksBackAcrossTheBorder)
{
    LinkMesh m(true);
    const float start[3] = {8.5F, 0.0F, 5.5F}, end[3] = {12.5F, 0.0F, 5.5F};
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, start, end, 1, 1, 0);
    ASSERT_NE(0u, ref);
    EXPECT_EQ(0, getDynamicOffMeshLink(m.mesh.mesh, ref)->side);
    // The end at x = 12.5 is 2.5 into the right tile, which is square 5 * 10 + 2 = 52. The start
    // at x = 8.5 is on square 58 of the left tile.
    const std::vector<dtPolyLink> back = ExtraLinks(m.mesh.mesh, m.Tile(m.right), m.right | 52);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(ref, back[0].ref);
    EXPECT_EQ(4, back[0].side);
    EXPECT_TRUE(isConnectedToDynamicLink(m.mesh.mesh, m.right | 52, ref));
    EXPECT_TRUE(isConnectedToDynamicLink(m.mesh.mesh, m.left | 58, ref));
    // Square 57 touches the start square, but the link does not land on it, so being next to a
    // landing is not enough.
    EXPECT_FALSE(isConnectedToDynamicLink(m.mesh.mesh, m.left | 57, ref));
    EXPECT_TRUE(isConnectedToDynamicLink(m.mesh.mesh, m.left | 57, m.left | 3)); // not a runtime link

    // The +x tile leaving takes its back link along; the record stays with its start tile.
    ASSERT_EQ(StatusSuccess, m.mesh->removeTile(m.right, nullptr, nullptr));
    EXPECT_NE(nullptr, getDynamicOffMeshLink(m.mesh.mesh, ref));
    dtPolygonRef again = 0;
    ASSERT_EQ(StatusSuccess, AddTile(m.mesh.mesh, GridTile(m.params, 1, 0, 10, 10), &again));
    // A stored link is joined again when its landing tile arrives; a runtime link gets no new back
    // link from the returning tile.
    EXPECT_EQ(0u, ExtraLinks(m.mesh.mesh, m.Tile(again), again | 52).size());
}

TEST(RuntimeLinks, StartTileLeavingDropsTheBackLinkInTheNeighbour)
{
    LinkMesh m(true);
    const float start[3] = {8.5F, 0.0F, 5.5F}, end[3] = {12.5F, 0.0F, 5.5F};
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, start, end, 1, 1, 0);
    ASSERT_NE(0u, ref);
    // The record belongs to the start tile, but the back link sits on a polygon of the neighbour.
    // Removing the start tile has to clear both, or the neighbour would keep a link into a tile
    // that is gone.
    ASSERT_EQ(StatusSuccess, m.mesh->removeTile(m.left, nullptr, nullptr));
    EXPECT_EQ(0u, ExtraLinks(m.mesh.mesh, m.Tile(m.right), m.right | 52).size());
    EXPECT_EQ(nullptr, getDynamicOffMeshLink(m.mesh.mesh, ref));
}

TEST(RuntimeLinks, UnreachableEndsAddNothing)
{
    // One polygon over the left half of the tile: the right half is inside the tile but off the mesh.
    const dtMeshParams params = Params(4, 64);
    NavTileSource source = GridTile(params, 0, 0, 1, 1);
    // The vertices at x = 10 are pulled back to 5 after GridTile has already called NavTileBounds,
    // so only the polygon shrinks.
    for (size_t i = 0; i < source.verts.size(); i += 3)
        source.verts[i] = source.verts[i] > 5.0F ? 5.0F : source.verts[i];
    Mesh mesh(params);
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, source));
    struct Case
    {
        const char* name;
        float start[3];
        float end[3];
    };
    // The polygon ends at x = 5, so 5.6 is 0.6 away from it, and 0.45 is the height above the
    // floor. In the last three cases there is no tile to search: z = 15 falls in the absent tile
    // (0, 1), x = 25 in the absent tile (2, 0), and a NaN has no position.
    const Case cases[] = {
        {"start beyond the radius", {5.6F, 0.0F, 5.0F}, {2.0F, 0.0F, 5.0F}},
        {"start above the climb", {2.0F, 0.45F, 5.0F}, {2.0F, 0.0F, 5.0F}},
        {"end beyond the radius", {2.0F, 0.0F, 5.0F}, {5.6F, 0.0F, 5.0F}},
        {"end in a missing tile", {2.0F, 0.0F, 5.0F}, {2.0F, 0.0F, 15.0F}},
        {"start outside every tile", {25.0F, 0.0F, 5.0F}, {2.0F, 0.0F, 5.0F}},
        {"start is not a number", {std::nanf(""), 0.0F, 5.0F}, {2.0F, 0.0F, 5.0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stamp is read anew for each case, since a refused link must not announce a change.
        const uint32_t stamp = mesh->m_ChangeStamp;
        EXPECT_EQ(0u, addDynamicOffMeshLink(mesh.mesh, c.start, c.end, 0, 1, 0));
        EXPECT_EQ(stamp, mesh->m_ChangeStamp);
    }
    // Inside the radius and the climb the start snaps onto the polygon.
    const float near[3] = {5.4F, 0.3F, 5.0F}, end[3] = {2.0F, 0.0F, 5.0F};
    EXPECT_NE(0u, addDynamicOffMeshLink(mesh.mesh, near, end, 0, 1, 0));
    Mesh empty(Params(4, 64));
    EXPECT_EQ(0u, addDynamicOffMeshLink(empty.mesh, kStart, kEnd, 0, 1, 0));
}

TEST(RuntimeLinks, IndexesPastThePolygonBitsAreRefused)
{
    // 4 polygons per tile: a 2-polygon tile has room for runtime links 2 and 3 only; link 4 would
    // spill into the slot field.
    const dtMeshParams params = Params(4, 4);
    Mesh mesh(params);
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(mesh.mesh, GridTile(params, 0, 0, 2, 1), &base));
    const float start[3] = {1.0F, 0.0F, 5.0F}, end[3] = {9.0F, 0.0F, 5.0F};
    const dtPolygonRef a = addDynamicOffMeshLink(mesh.mesh, start, end, 0, 1, 0);
    const dtPolygonRef b = addDynamicOffMeshLink(mesh.mesh, start, end, 0, 1, 0);
    EXPECT_EQ(base | 2, a);
    EXPECT_EQ(base | 3, b);
    const uint32_t stamp = mesh->m_ChangeStamp;
    EXPECT_EQ(0u, addDynamicOffMeshLink(mesh.mesh, start, end, 0, 1, 0));
    EXPECT_EQ(stamp, mesh->m_ChangeStamp);
    // Removing the link frees index 2 but leaves the tile's salt as it was, so the next link gets
    // exactly the same reference. A copy of it kept from before the removal then names the new
    // link.
    removeDynamicOffMeshLink(mesh.mesh, a);
    EXPECT_EQ(a, addDynamicOffMeshLink(mesh.mesh, start, end, 0, 1, 0));
}

TEST(RuntimeLinks, ReferencesFromATileThatLeftDoNotReachItsSuccessor)
{
    LinkMesh m;
    const dtPolygonRef old = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 7, 1, 0);
    ASSERT_NE(0u, old);
    ASSERT_EQ(StatusSuccess, m.mesh->removeTile(m.left, nullptr, nullptr));
    dtPolygonRef base = 0;
    ASSERT_EQ(StatusSuccess, AddTile(m.mesh.mesh, GridTile(m.params, 0, 0, 10, 10), &base));
    const dtPolygonRef current = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 8, 1, 0);
    // The new tile has the old slot with a higher salt, and both links have index 100. The two
    // references differ in the salt alone, so the calls below can tell them apart only by
    // comparing it.
    ASSERT_EQ(base | 100, current);
    EXPECT_EQ(m.mesh->decodePolyIdPoly(old), m.mesh->decodePolyIdPoly(current));

    EXPECT_EQ(nullptr, getDynamicOffMeshLink(m.mesh.mesh, old));
    uint32_t user = 0;
    EXPECT_EQ(StatusFailure, getOffMeshLinkUserId(m.mesh.mesh, old, &user));
    float a[3], b[3];
    EXPECT_EQ(StatusFailure, m.mesh->getOffMeshLinkEndPoints(base | 0, old, a, b));
    const uint32_t stamp = m.mesh->m_ChangeStamp;
    // Removing by the stale reference must do nothing: the stamp stays, and the current link keeps
    // its record and its entry on polygon 0.
    removeDynamicOffMeshLink(m.mesh.mesh, old);
    EXPECT_EQ(stamp, m.mesh->m_ChangeStamp);
    ASSERT_NE(nullptr, getDynamicOffMeshLink(m.mesh.mesh, current));
    EXPECT_EQ(8u, getDynamicOffMeshLink(m.mesh.mesh, current)->userId);
    EXPECT_EQ(1u, ExtraLinks(m.mesh.mesh, m.Tile(base), base | 0).size());
}

TEST(RuntimeLinks, RemovingTwiceDoesNotHandTheRecordOutTwice)
{
    LinkMesh m;
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 0, 1, 0);
    removeDynamicOffMeshLink(m.mesh.mesh, ref);
    const uint32_t stamp = m.mesh->m_ChangeStamp;
    // The second removal has to be ignored. If it freed the record again, the next two links could
    // both be given it, and the user id of the second would overwrite that of the first.
    removeDynamicOffMeshLink(m.mesh.mesh, ref);
    EXPECT_EQ(stamp, m.mesh->m_ChangeStamp);
    const dtPolygonRef a = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 1, 1, 0);
    const dtPolygonRef b = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 2, 1, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(1u, getDynamicOffMeshLink(m.mesh.mesh, a)->userId);
    EXPECT_EQ(2u, getDynamicOffMeshLink(m.mesh.mesh, b)->userId);
}

TEST(RuntimeLinks, RemovingALinkWhoseLandingTileWasReplacedLeavesTheNewTileAlone)
{
    LinkMesh m(true);
    // The start is on square 98 of the left tile, and the end at x = 14.5 is on square 94 of the
    // right one. The tile that replaces the right one has only polygon 0, so removing the link
    // must not use 94 as an index into it.
    const float start[3] = {8.5F, 0.0F, 9.5F}, end[3] = {14.5F, 0.0F, 9.5F};
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, start, end, 0, 1, 0);
    ASSERT_NE(0u, ref);
    ASSERT_EQ(StatusSuccess, m.mesh->removeTile(m.right, nullptr, nullptr));
    // The new tile has one polygon where the old one had a hundred.
    dtPolygonRef small = 0;
    ASSERT_EQ(StatusSuccess, AddTile(m.mesh.mesh, GridTile(m.params, 1, 0, 1, 1), &small));
    const float inside[3] = {12.0F, 0.0F, 2.0F}, across[3] = {18.0F, 0.0F, 8.0F};
    // Both ends of this link lie on the new tile's only polygon, which therefore has two extra
    // entries, one for each end. Both must still be there after the older link is removed.
    const dtPolygonRef own = addDynamicOffMeshLink(m.mesh.mesh, inside, across, 0, 1, 0);
    ASSERT_NE(0u, own);
    removeDynamicOffMeshLink(m.mesh.mesh, ref);
    EXPECT_EQ(2u, ExtraLinks(m.mesh.mesh, m.Tile(small), small | 0).size());
    EXPECT_NE(nullptr, getDynamicOffMeshLink(m.mesh.mesh, own));
}

TEST(RuntimeLinks, EndPointsFollowTheDirectionOfTravel)
{
    LinkMesh m;
    const float start[3] = {0.5F, 0.2F, 0.5F}, end[3] = {9.5F, -0.2F, 9.5F};
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, start, end, 0, 1, 0);
    ASSERT_NE(0u, ref);
    float a[3], b[3];
    // The first argument is the polygon the traveller comes from. a receives the end where the
    // link is entered and b the end where it is left, so coming from square 99 swaps them.
    ASSERT_EQ(StatusSuccess, m.mesh->getOffMeshLinkEndPoints(m.left | 0, ref, a, b));
    EXPECT_FLOAT_EQ(0.0F, a[1]); // snapped onto the surface
    EXPECT_FLOAT_EQ(0.5F, a[0]);
    EXPECT_FLOAT_EQ(9.5F, b[0]);
    ASSERT_EQ(StatusSuccess, m.mesh->getOffMeshLinkEndPoints(m.left | 99, ref, a, b));
    EXPECT_FLOAT_EQ(9.5F, a[0]);
    EXPECT_FLOAT_EQ(0.5F, b[0]);
    // Square 50 is neither landing of the link, so there is no direction to choose and the call
    // fails.
    EXPECT_EQ(StatusFailure, m.mesh->getOffMeshLinkEndPoints(m.left | 50, ref, a, b));
}

TEST(RuntimeLinks, ChangeStampSkipsZero)
{
    LinkMesh m;
    EXPECT_EQ(1u, m.mesh->m_ChangeStamp);
    // From the largest value the next change would wrap to 0, which is skipped, so adding the link
    // gives 1. The two overrides and the removal then lead to 2, 3 and 4.
    m.mesh->m_ChangeStamp = 0xFFFFFFFFu;
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 0, 1, 0);
    EXPECT_EQ(1u, m.mesh->m_ChangeStamp);
    EXPECT_EQ(StatusSuccess, setOffMeshLinkCostOverride(m.mesh.mesh, ref, 2.5F));
    EXPECT_EQ(2.5F, getDynamicOffMeshLink(m.mesh.mesh, ref)->costOverride);
    // A negative cost is not kept as given: -3 is stored as -1, the value a new link starts with.
    EXPECT_EQ(StatusSuccess, setOffMeshLinkCostOverride(m.mesh.mesh, ref, -3.0F));
    EXPECT_EQ(-1.0F, getDynamicOffMeshLink(m.mesh.mesh, ref)->costOverride);
    removeDynamicOffMeshLink(m.mesh.mesh, ref);
    EXPECT_EQ(4u, m.mesh->m_ChangeStamp);
}

TEST(RuntimeLinks, ResetForgetsEveryRuntimeLink)
{
    LinkMesh m;
    const dtPolygonRef ref = addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 0, 1, 0);
    // The tile itself stays, and its salt with it. The indexes start again at 100, so the next
    // link gets the same reference as the forgotten one.
    resetDynamicData(m.mesh.mesh);
    EXPECT_EQ(nullptr, getDynamicOffMeshLink(m.mesh.mesh, ref));
    EXPECT_EQ(0u, ExtraLinks(m.mesh.mesh, m.Tile(m.left), m.left | 0).size());
    EXPECT_EQ(ref, addDynamicOffMeshLink(m.mesh.mesh, kStart, kEnd, 0, 1, 0));
}

// A tile with two squares and a stored link between them, of the given area.
struct StoredLinkMesh
{
    explicit StoredLinkMesh(uint8_t area) : params(Params(1, 64)), mesh(params)
    {
        NavTileSource source = GridTile(params, 0, 0, 2, 1);
        NavTileSource::OffMeshLink link;
        link.start[0] = 2.0F, link.start[2] = 5.0F;
        link.end[0] = 8.0F, link.end[2] = 5.0F;
        link.area = area;
        link.linkType = 9;
        link.userId = 77;
        source.offMeshLinks.push_back(link);
        EXPECT_EQ(StatusSuccess, AddTile(mesh.mesh, source, &base));
        // The two squares are polygons 0 and 1, so the stored link is polygon 2. This must follow
        // AddTile, which fills in base.
        ref = base | 2;
    }
    dtMeshParams params;
    Mesh mesh;
    dtPolygonRef base = 0, ref = 0;
};

TEST(StoredLinks, AccessorsReadAndChangeTheStoredRecord)
{
    StoredLinkMesh m(3);
    EXPECT_EQ(0, getStoredOffMeshLinkIndex(m.mesh.mesh, m.ref));
    // An ordinary polygon gives -1, while 0 is the index of a real link, so callers must not test
    // the result for zero.
    EXPECT_EQ(-1, getStoredOffMeshLinkIndex(m.mesh.mesh, m.base | 1));
    EXPECT_EQ(m.ref, storedOffMeshLinkRef(m.mesh.mesh, 0, 0));
    // The first number is the tile slot and the second the link within it. Slot 5 does not exist
    // in this one-tile mesh, and the answer is the null reference.
    EXPECT_EQ(0u, storedOffMeshLinkRef(m.mesh.mesh, 5, 0));

    uint32_t user = 0;
    uint16_t type = 0;
    int active = -1;
    // This call returns 1 for a link and 0 otherwise, unlike the setters below, which return a
    // dtResult. The status helpers do not fit it.
    ASSERT_EQ(1, getOffMeshLinkInfo(m.mesh.mesh, m.ref, &user, &type, &active));
    EXPECT_EQ(77u, user);
    EXPECT_EQ(9, type);
    EXPECT_EQ(1, active);
    EXPECT_EQ(StatusSuccess, setOffMeshLinkUserId(m.mesh.mesh, m.ref, 5));
    EXPECT_EQ(StatusSuccess, getOffMeshLinkUserId(m.mesh.mesh, m.ref, &user));
    EXPECT_EQ(5u, user);
    EXPECT_EQ(StatusFailure, setOffMeshLinkUserId(m.mesh.mesh, m.base | 0, 5));
    EXPECT_EQ(0, getOffMeshLinkInfo(m.mesh.mesh, m.base | 0, &user, &type, &active));

    const dtTileOffMeshLink* link = nullptr;
    const dtPolygon* poly = nullptr;
    // The pointer leads into the tile's own record, not to a copy, so the cost set through the
    // reference on the next line can be read through it.
    ASSERT_EQ(1, getStoredOffMeshLink(m.mesh.mesh, m.ref, &link, &poly));
    EXPECT_EQ(StatusSuccess, setOffMeshLinkCostOverride(m.mesh.mesh, m.ref, 4.0F));
    EXPECT_EQ(4.0F, link->costOverride);
    EXPECT_EQ(StatusFailure, setOffMeshLinkCostOverride(m.mesh.mesh, m.base | 1, 4.0F));

    // Stored links cross from whichever end the traveller comes from.
    float a[3], b[3];
    ASSERT_EQ(StatusSuccess, m.mesh->getOffMeshLinkEndPoints(m.base | 0, m.ref, a, b));
    EXPECT_FLOAT_EQ(2.0F, a[0]);
    EXPECT_FLOAT_EQ(8.0F, b[0]);
    ASSERT_EQ(StatusSuccess, m.mesh->getOffMeshLinkEndPoints(m.base | 1, m.ref, a, b));
    EXPECT_FLOAT_EQ(8.0F, a[0]);
    EXPECT_FLOAT_EQ(2.0F, b[0]);
    // The second polygon is an ordinary square, so it has no end points to give although it
    // borders the first.
    EXPECT_EQ(StatusFailure, m.mesh->getOffMeshLinkEndPoints(m.base | 0, m.base | 1, a, b));
}

TEST(StoredLinks, ActivationSetsTheAreaBitOnlyBelow32)
{
    struct Case
    {
        uint8_t area;
        uint32_t onFlags;
    };
    // An active link has the flag 1 << area: area 3 gives 8 and area 31 the top bit. Area 40 has
    // no bit in a 32-bit word, so such a link has flags of 0 even when it is active.
    const Case cases[] = {{3, 8u}, {31, 0x80000000u}, {40, 0u}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.area));
        StoredLinkMesh m(c.area);
        const dtPolygon* poly = nullptr;
        ASSERT_EQ(1, getStoredOffMeshLink(m.mesh.mesh, m.ref, nullptr, &poly));
        const uint32_t stamp = m.mesh->m_ChangeStamp;
        EXPECT_EQ(StatusSuccess, setOffMeshLinkActive(m.mesh.mesh, m.ref, 0));
        EXPECT_EQ(0u, poly->flags);
        EXPECT_EQ(StatusSuccess, setOffMeshLinkActive(m.mesh.mesh, m.ref, 1));
        EXPECT_EQ(c.onFlags, poly->flags);
        // Both calls count as changes, even for area 40, where the flags are 0 before and after.
        EXPECT_EQ(stamp + 2, m.mesh->m_ChangeStamp);
        EXPECT_EQ(StatusFailure, setOffMeshLinkActive(m.mesh.mesh, m.base | 0, 1));
    }
}
} // namespace

namespace
{
TEST(NavMeshMemory, EverythingTheMeshTakesIsAlignedAndGivenBack)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNavigation);
    ASSERT_NE(nullptr, allocator);
    const dtMeshParams params = Params(4, 256);
    std::vector<NavTileSetEntry> entries(2);
    entries[0].ref = NavTileSetRef(params, 0);
    entries[0].data = WriteNavTile(GridTile(params, 0, 0, 10, 10));
    entries[1].ref = NavTileSetRef(params, 1);
    entries[1].data = WriteNavTile(GridTile(params, 1, 0, 10, 10));
    const std::vector<unsigned char> set = WriteNavTileSet(params, entries);

    // The count is taken once the tile set is built, so that only what happens between here and
    // the destruction of the mesh can alter it.
    const int before = allocator->GetNumberOfAllocations();
    bool aligned = true;
    // A raw pointer is used instead of the Mesh holder because the mesh must be destroyed before
    // the second count. Results are stored and checked afterwards; an ASSERT in between could
    // return early and leave the mesh behind.
    dtNavMesh* mesh = createNavMesh();
    aligned &= (reinterpret_cast<uintptr_t>(mesh) & 15) == 0;
    const dtResult status = initFromTileSet(mesh, set.data(), set.size());
    for (int i = 0; i < mesh->m_MaxTiles; ++i)
        aligned &= (reinterpret_cast<uintptr_t>(mesh->getTileByIndex(i)->data) & 15) == 0;
    // Enough runtime links to grow both pools of the left tile, some across the border.
    const float start[3] = {8.5F, 0.0F, 5.5F}, across[3] = {12.5F, 0.0F, 5.5F};
    int added = 0;
    for (int i = 0; i < 9; ++i)
        added += addDynamicOffMeshLink(mesh, kStart, i % 2 ? across : kEnd, 0, 1, 0) != 0;
    added += addDynamicOffMeshLink(mesh, start, across, 0, 1, 0) != 0;
    // Entry 1 is the right tile, which is replaced here while runtime links still land in it. What
    // the old tile held must be given back as well for the counts to match.
    const dtResult reloaded = reloadTileFromSet(mesh, set.data(), set.size(), 1);
    destroyNavMesh(mesh);
    EXPECT_EQ(before, allocator->GetNumberOfAllocations());
    EXPECT_TRUE(aligned);
    EXPECT_EQ(StatusSuccess, status);
    EXPECT_EQ(StatusSuccess, reloaded);
    EXPECT_EQ(10, added);
}
} // namespace
