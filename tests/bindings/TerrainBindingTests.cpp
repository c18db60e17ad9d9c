// VeltoEngine.TerrainData seen from script code: the new asset's map, block bounds on the readers
// and both writers, stored height clamping, the change flags its users hear (a full write also
// re-places the trees), and the splat maps.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/BindingTestSupport.h"

namespace
{
using bindings_test::BindingSceneTest;
using bindings_test::Invoke;
using bindings_test::ProbeClass;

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

TEST_F(TerrainBindingTest, BlocksOutsideTheMapRaiseOnReadersAndBothWriters)
{
    const std::string outside = "ArgumentException:Trying to access out-of-bounds terrain height information.";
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
    EXPECT_EQ(CallTerrainProbe("ChangeFlags"), "True|1,2,4,256|ArgumentException");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, AlphamapBlocksAreCheckedAgainstTheMapAndItsLayers)
{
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
    EXPECT_EQ(CallTerrainProbe("NativeWriterChecks"), "ArgumentException|ArgumentException|none|ArgumentException");
}
} // namespace

namespace
{
TEST_F(TerrainBindingTest, TheComponentMakesItsInstanceOnFirstUseAndKeepsItInStep)
{
    EXPECT_EQ(CallTerrainProbe("ComponentSettings"), "5000,-1,1024|True,True,True|5,7|200,200,False,2,All|1,0,1024"
                                                     "|5000,5000|True");
}

TEST_F(TerrainBindingTest, InstanceCallsRefuseAddressesThatAreNoLiveTerrain)
{
    EXPECT_EQ(CallTerrainProbe("ComponentHandles"),
              "NullReferenceException|NullReferenceException|none|none|none|True|NullReferenceException");
}

TEST_F(TerrainBindingTest, CreatedTerrainsRegisterWithTheirDataAndRelink)
{
    EXPECT_EQ(CallTerrainProbe("CreateAndRelink"), "True,True,True,2,Second,0.5|True,1,False|True,Terrain,0");
}
} // namespace
