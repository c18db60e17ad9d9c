// VeltoEngine.TerrainData seen from script code: the new asset's map, block bounds on the readers
// and both writers, stored height clamping, the change flags its users hear (a full write also
// re-places the trees), and the splat maps.
#include <gtest/gtest.h>

#include <string>

#include "tests/Mono/support/MonoLogCapture.h"
#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::Invoke;
using bindings_test::ProbeClass;

// Calls the named method of the managed TerrainProbes class with no instance and no arguments. The
// script joins what it saw into one string, and an exception appears in it by type name, so the
// expected text must change together with the order of the script's steps.
std::string CallTerrainProbe(const char* method)
{
    return Invoke(ProbeClass("TerrainProbes"), nullptr, method, nullptr, 0);
}

class TerrainBindingTest : public BindingSceneTest
{
};

TEST_F(TerrainBindingTest, ANewAssetHasTheSmallestMap)
{
    EXPECT_EQ(CallTerrainProbe("NewData"), "33,33,33");
}

// The empty blocks 0x0 and 33x0 come back as arrays and not as exceptions. Only the first refusal
// is compared with its full message; the later ones are held to the exception type alone.
TEST_F(TerrainBindingTest, BlocksOutsideTheMapRaiseOnReadersAndBothWriters)
{
    const std::string outside =
        "ArgumentException:Trying to access out-of-bounds terrain height information.";
    EXPECT_EQ(CallTerrainProbe("HeightBlocks"),
              "33x33|0x0|33x0|" + outside +
                  "|ArgumentException|ArgumentException"
                  "|none|ArgumentException|ArgumentException|NullReferenceException|ArgumentException"
                  "|ArgumentException|none");
}

TEST_F(TerrainBindingTest, HeightsAreClampedToTheRange)
{
    EXPECT_EQ(CallTerrainProbe("StoredHeights"), "1,0,1,True,0");
}

TEST_F(TerrainBindingTest, UsersHearEachWriterAndTheEndOfTheData)
{
    // The numbers are separate bits in the order heard: 1 and 2 for a full write and the trees it
    // re-places, 4 for a deferred write, and 256 when the data goes away.
    EXPECT_EQ(CallTerrainProbe("ChangeFlags"), "True|1,2,4,256|ArgumentException");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, AlphamapBlocksAreCheckedAgainstTheMapAndItsLayers)
{
    // The asset has five layers, so a read gives a 16x16x5 array, and a write whose last dimension
    // is not five is refused with a message naming the count it needs.
    EXPECT_EQ(CallTerrainProbe("Alphamaps"),
              "5,2,2|5:15,15:3,0|16x16x5:1|0,1"
              "|System.Exception:Float array size wrong (layers should be 5)|1"
              "|ArgumentException:Invalid argument for GetAlphaMaps|ArgumentException|ArgumentException"
              "|ArgumentException|True,True,True|NullReferenceException:(null)|5,0");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, NativeWritersRefuseArraysThatDoNotMatchTheirRectangle)
{
    // The single "none" is a call that is accepted, which shows that the check does not simply
    // refuse everything.
    EXPECT_EQ(CallTerrainProbe("NativeWriterChecks"),
              "ArgumentException|ArgumentException|none|ArgumentException");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, TheComponentMakesItsInstanceOnFirstUseAndKeepsItInStep)
{
    EXPECT_EQ(CallTerrainProbe("ComponentSettings"),
              "5000,-1,1024|True,True,True|5,7|200,200,False,2,All|1,0,1024"
              "|5000,5000|True");
}

TEST_F(TerrainBindingTest, InstanceCallsRefuseAddressesThatAreNoLiveTerrain)
{
    // A refused address reaches the script as a NullReferenceException it can catch; the "none"
    // entries are calls that raise nothing.
    EXPECT_EQ(CallTerrainProbe("ComponentHandles"),
              "NullReferenceException|NullReferenceException|none|none|none|True|NullReferenceException");
}

TEST_F(TerrainBindingTest, CreatedTerrainsRegisterWithTheirDataAndRelink)
{
    EXPECT_EQ(CallTerrainProbe("CreateAndRelink"), "True,True,True,2,Second,0.5|True,1,False|True,Terrain,0");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, DetailLayersArePlacedInTheMapAndPrototypesCrossBothWays)
{
    EXPECT_EQ(CallTerrainProbe("Details"),
              "64,8,64,64|64,8|0,1000|Grass,False,1|2:3,VertexLit,True,0.1|2x3:7,0:1"
              "|ArgumentException|ArgumentException|ArgumentException|ArgumentException|ArgumentException"
              "|NullReferenceException:(null)|0.25,0.3|8,16,256");
}

TEST_F(TerrainBindingTest, TreeInstancesCrossAsWholeRecords)
{
    // Several fields of one record are read back (0.75, 2, 3, 127, 0), so a managed layout that
    // drifts from the native one shows up as a wrong value.
    EXPECT_EQ(CallTerrainProbe("Trees"),
              "1:0.5,True|2:0.75,2,3,127,0|NullReferenceException:(null)|0|8,2,256");
}

TEST_F(TerrainBindingTest, PrototypeRemovalOnlyLogs)
{
    // The capture must exist before the script call, or the errors logged during it would not be
    // counted.
    mono_test::MonoLogCapture log;
    // Both counts stay at 1 and the log holds two errors: nothing is removed and nothing is
    // raised.
    EXPECT_EQ(CallTerrainProbe("RemovePrototypes"), "1,1");
    EXPECT_EQ(log.CountLog(kLogTypeError, "only implemented in editor"), 2) << log.console();
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, TreesCarryNoDataAndTerrainsAddTreesOfKnownPrototypes)
{
    mono_test::MonoLogCapture log;
    // The tree with prototype index 3 is refused through the log, not by an exception, so the
    // script runs on to its end.
    EXPECT_EQ(CallTerrainProbe("TreesFromComponents"), "True|1,0");
    EXPECT_EQ(log.CountLog(kLogTypeError, "Cannot add tree instance: invalid prototype index 3"), 1)
        << log.console();
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, TheDefaultPhysicMaterialIsKeptByReference)
{
    EXPECT_EQ(CallTerrainProbe("MaterialAndNormal"), "True,True,True|0,1,0");
}
} // namespace
