// The navigation API seen from script code: agents out of the crowd and their "not placed" errors,
// the clamped settings and the path property, the static queries with and without a scene mesh,
// a placed agent's stop, resume and path copy, and off-mesh link settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/navigation/NavMeshAsset.h"
#include "Runtime/navigation/NavMeshLayers.h"
#include "Runtime/navigation/NavMeshManager.h"
#include "Runtime/navigation/NavMeshSettings.h"
#include "Runtime/objects/GameManager.h"
#include "Tools/navmesh/NavMeshWriter.h"
#include "tests/bindings/BindingTestSupport.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::Invoke;
using bindings_test::ProbeClass;

// Runs a probe method without an object or arguments and returns its answer as one text. The tests
// compare that text whole, so a change to one field or separator in the probe changes the expected
// string too.
std::string CallNavigationProbe(const char* method)
{
    return Invoke(ProbeClass("NavigationProbes"), nullptr, method, nullptr, 0);
}

// Starts with the closing quote of the operation name: the tests put an opening quote and the name
// in front of it.
const char* const kNotPlaced = "\" can only be called on an active agent that has been placed on a NavMesh.";

// Gives each test new navigation settings without a mesh. Tests that need a surface call LoadPlane
// themselves; the others run against an empty scene.
class NavigationBindingTest : public BindingSceneTest
{
protected:
    void SetUp() override
    {
        BindingSceneTest::SetUp();
        // The layer table and the manager are created only when absent, and TearDown leaves them
        // in place for later tests.
        if (GetNavMeshLayers() == nullptr)
            SetGameManagerByIndex(kNavMeshLayersSlot, CreateGameManagerFromCode(kClassIDNavMeshLayers));
        if (GetNavMeshManager() == nullptr)
            CreateNavMeshManager();
        m_Settings = static_cast<NavMeshSettings*>(Object::CreateByClassID(kClassIDNavMeshSettings));
        SetGameManagerByIndex(kNavMeshSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The manager lets go of the mesh first and the settings slot is emptied next, so neither
        // still refers to an object when it is deleted below.
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnloadNavMesh();
        SetGameManagerByIndex(kNavMeshSettingsSlot, nullptr);
        DeleteObject(m_Settings);
        // Stays null in tests that never called LoadPlane.
        if (m_NavMesh != nullptr)
            DeleteObject(m_NavMesh);
        BindingSceneTest::TearDown();
    }

    // A 20 x 20 plane of 4 x 4 squares from (0, 0, 0) to (20, 0, 20).
    void LoadPlane()
    {
        // The origin is zero and the tile measures 20 by 20, so the whole plane fits into one
        // tile.
        const dtMeshParams params = {{0.0F, 0.0F, 0.0F}, 20.0F, 20.0F, 4, 64};
        NavTileSource tile;
        // Writes 25 vertices with x running fastest, so the vertex in column i of row j has index
        // j * 5 + i. Index 7 is row 1, column 2, at (10, 0, 5).
        for (int j = 0; j <= 4; ++j)
            for (int i = 0; i <= 4; ++i)
                tile.verts.insert(tile.verts.end(), {5.0F * float(i), 0.0F, 5.0F * float(j)});
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
            {
                const uint16_t at = uint16_t(j * 5 + i);
                NavTileSource::Polygon poly;
                // Goes round the square from its lowest corner, first along z and then along x:
                // row 1, column 2 gives 7, 12, 13, 8. Adjacent squares reuse the same vertex
                // indices along their common edge. The casts are needed because the sums are ints,
                // which braces do not narrow.
                poly.verts = {at, uint16_t(at + 5), uint16_t(at + 6), uint16_t(at + 1)};
                tile.polys.push_back(poly);
            }
        NavTileBounds(params, tile);
        const std::vector<unsigned char> set =
            WriteNavTileSet(params, {{NavTileSetRef(params, 0), WriteNavTile(tile)}});
        m_NavMesh = static_cast<NavMesh*>(Object::CreateByClassID(kClassIDNavMesh));
        m_NavMesh->SetMeshData(set.data(), set.size());
        m_Settings->SetNavMesh(m_NavMesh);
        // Called by hand once the mesh is set, in place of a scene load; the crowd check after it
        // confirms that the manager took the mesh.
        m_Settings->OnLoaded(0);
        // A failed ASSERT leaves only this function, so callers wrap LoadPlane in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(nullptr, GetNavMeshManager()->GetCrowd());
    }

    NavMeshSettings* m_Settings = nullptr;
    // Created by LoadPlane and deleted in TearDown.
    NavMesh* m_NavMesh = nullptr;
};

TEST_F(NavigationBindingTest, AnAgentOutOfTheCrowdAnswersNeutralValuesAndNamesTheOperation)
{
    LogListenerCapture log;
    EXPECT_EQ(CallNavigationProbe("UnplacedAgent"),
              "Infinity|2|False,False,0,0,0,0,0,0,0,True|1,2,3|0,0,0|2,0|False");
    // The failures are logged, not raised: the probe still returns its complete text while these
    // errors are written.
    EXPECT_TRUE(log.Contains("Failed to create agent because there is no valid NavMesh"));
    EXPECT_TRUE(log.Contains(std::string("\"GetRemainingDistance") + kNotPlaced));
    EXPECT_TRUE(log.Contains(std::string("\"SetDestination") + kNotPlaced));
}

TEST_F(NavigationBindingTest, SettingsAreClampedAndThePathPropertyChecksForNull)
{
    // The first and last null messages differ only by a final full stop, and the comparison is
    // exact, so both spellings matter.
    EXPECT_EQ(
        CallNavigationProbe("AgentSettings"),
        "0,1E-05,1E-05,42|True|NullReferenceException:Object reference not set to an instance of an object."
        "|NullReferenceException:(null)|NullReferenceException:(null)"
        "|NullReferenceException:Object reference not set to an instance of an object");
}

TEST_F(NavigationBindingTest, StaticQueriesWithoutAMeshAnswerTheEmptyHitAndEmptyArrays)
{
    EXPECT_EQ(CallNavigationProbe("QueriesWithoutMesh"),
              "False;Infinity,Infinity,Infinity;0,0,0;Infinity;False|False;False|0,0,0|1,2|False,2,0,True");
}

TEST_F(NavigationBindingTest, LayerCostsAndNamesGoThroughTheLayerTable)
{
    LogListenerCapture log;
    EXPECT_EQ(CallNavigationProbe("Layers"), "1,2.5|0|0|-1,2,-1");
    // Counts only messages equal to the whole text; one with anything added would not be included.
    EXPECT_EQ(2,
              std::count(log.messages().begin(), log.messages().end(), std::string("Index out of bounds")));
}

TEST_F(NavigationBindingTest, QueriesOnAPlaneSampleWithinTheDistanceAndShareTheCornerArray)
{
    ASSERT_NO_FATAL_FAILURE(LoadPlane());
    // The opening hit is the same text as in the test without a mesh, so a sample that finds no
    // surface looks the same in both cases.
    EXPECT_EQ(CallNavigationProbe("QueriesOnPlane"),
              "False;Infinity,Infinity,Infinity;0,0,0;Infinity;False|True;3;0,0,0;True"
              "|True,0,2,1,0,1,19,0,19,True|False,0,0|False,2|64,96,32");
}

TEST_F(NavigationBindingTest, APlacedAgentStopsResumesAndCopiesItsPathOverReadCorners)
{
    ASSERT_NO_FATAL_FAILURE(LoadPlane());
    // Starts after LoadPlane, so messages logged while the mesh loads are not captured.
    LogListenerCapture log;
    EXPECT_EQ(CallNavigationProbe("PlacedAgent"), "True|0,0,0,False|True|True,True|1,0,0|2,1,0,False");
    EXPECT_EQ(2,
              std::count(log.messages().begin(), log.messages().end(), std::string("Index out of bounds")));
}

TEST_F(NavigationBindingTest, LinkSettingsStoreAndAnEmptyRecordNamesNoLink)
{
    // No plane is loaded here, so the link settings must be stored and read back without a mesh.
    EXPECT_EQ(CallNavigationProbe("Links"), "True,True,False|False,True,3,0|True,True,True|False,False,True");
}
TEST_F(NavigationBindingTest, ObstacleSizesAreClampedAndItsSettingsReadBack)
{
    // Two sizes are raised to 1E-05 while the third stays at 3; the later -0.5 comes back
    // negative, so that setting has no such lower limit.
    EXPECT_EQ(CallNavigationProbe("Obstacles"), "1E-05,1E-05,3|1,2,3|True,-0.5,True");
}
} // namespace
