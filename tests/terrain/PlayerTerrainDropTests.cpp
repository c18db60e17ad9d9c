// The terrain drop scene run by the player's real start-up in a child process of this binary: the
// stored terrain data loads, makes its physics height field through the physics module, and the
// terrain collider's shape carries a falling sphere body, which comes to rest on the ground.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Runtime/objects/Transform.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/terrain/TerrainCollider.h"
#include "Runtime/terrain/TerrainData.h"
#include "tests/physics/PlayerSceneSupport.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempRoot.h"

namespace
{
using physics_player_test::FindByName;

const char kBundleVariable[] = "VELTO_TERRAIN_DROP_BUNDLE";
double s_Clock = 100.0;

double ReadClock(void*)
{
    return s_Clock;
}

void RunPlayer(const core::string& bundle)
{
    physics_player_test::StartPlayerOnScene(bundle, "TerrainDrop");
    if (::testing::Test::HasFatalFailure())
        return;
    Velto::GameObject* ground = FindByName("Ground");
    ASSERT_NE(nullptr, ground);
    TerrainCollider* collider =
        static_cast<TerrainCollider*>(ground->FindComponentOfClass(kClassIDTerrainCollider));
    ASSERT_NE(nullptr, collider);
    ASSERT_NE(nullptr, collider->GetKitShape());
    std::printf("shape type %d\n", collider->GetKitShape()->getType());
    GetTimeManager().SetClock(&ReadClock, nullptr);
    for (int frame = 0; frame < 150; ++frame)
    {
        s_Clock += 0.0201;
        PlayerLoop();
        if (frame % 30 == 29)
            std::printf("height frame %d %.3f\n", frame + 1,
                        FindByName("Ball")->GetTransform()->GetPosition().y);
    }
    std::fflush(stdout);
    EXPECT_TRUE(PlayerCleanup(true, true));
}
} // namespace

TEST(TerrainPlayerDropScene, TheSphereRestsOnTheTerrain)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }
    test_support::TempName folder("velto-terrain-drop-XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv(kBundleVariable, folder, 1);
    const test_support::ChildRun run = test_support::RunChild(
        {"/proc/self/exe", "--gtest_filter=TerrainPlayerDropScene.TheSphereRestsOnTheTerrain"});
    unsetenv(kBundleVariable);
    const std::string removal = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(std::system(removal.c_str()), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_NE(out.find("shape type 7"), std::string::npos) << out;
    float first = 0.0F, last = 0.0F;
    const size_t early = out.find("height frame 30 ");
    const size_t late = out.find("height frame 150 ");
    ASSERT_NE(early, std::string::npos) << out;
    ASSERT_NE(late, std::string::npos) << out;
    ASSERT_EQ(1, std::sscanf(out.c_str() + early, "height frame 30 %f", &first)) << out;
    ASSERT_EQ(1, std::sscanf(out.c_str() + late, "height frame 150 %f", &last)) << out;
    EXPECT_LT(first, 20.0F);
    // At rest on the ground at y = 10, one radius above it.
    EXPECT_NEAR(10.5F, last, 0.05F) << out;
}
