// The hinge scene run by the player's real start-up in a child process of this binary: a box body
// on a hinge joint to the world swings for 100 frames of the player loop, one fixed step each.
// The fixed-step hook that the start-up installed is wrapped to print the body's position and
// the hinge angle every 10 steps, so the test sees the loaded joint constrain the real step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/physics/HingeJoint.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/TimeManager.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "tests/physics/PlayerSceneSupport.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TempRoot.h"

namespace
{
using physics_player_test::FindByName;

const char kBundleVariable[] = "VELTO_PHYSICS_HINGE_BUNDLE";
const int kFrames = 100;

PlayerLoopCallback s_InstalledFixedStep = nullptr;
int s_Step = 0;
double s_Clock = 100.0;

double ReadClock(void*)
{
    return s_Clock;
}

void PrintingFixedStep()
{
    ++s_Step;
    s_InstalledFixedStep();
    if (s_Step % 10 != 0)
        return;
    Velto::GameObject* door = FindByName("Door");
    HingeJoint* hinge =
        door != nullptr ? static_cast<HingeJoint*>(door->FindComponentOfClass(kClassIDHingeJoint)) : nullptr;
    if (hinge == nullptr)
    {
        std::printf("step %d missing\n", s_Step);
        return;
    }
    const Vector3f p = door->GetTransform()->GetPosition();
    std::printf("step %d position %.4f %.4f %.4f angle %.2f joint %d\n", s_Step, p.x, p.y, p.z,
                hinge->GetAngle(), hinge->GetKitJoint() != nullptr ? 1 : 0);
}

void RunPlayer(const core::string& bundle)
{
    physics_player_test::StartPlayerOnScene(bundle, "HingeScene");
    if (::testing::Test::HasFatalFailure())
        return;
    s_InstalledFixedStep = GetPlayerLoopCallbacks().physicsFixedSimulate;
    ASSERT_NE(nullptr, s_InstalledFixedStep);
    GetPlayerLoopCallbacks().physicsFixedSimulate = &PrintingFixedStep;
    GetTimeManager().SetClock(&ReadClock, nullptr);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        s_Clock += 0.0201;
        PlayerLoop();
    }
    std::fflush(stdout);
    EXPECT_TRUE(PlayerCleanup(true, true));
}
} // namespace

TEST(PhysicsPlayerHingeScene, TheLoadedHingeKeepsTheBodyOnItsCircle)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }
    test_support::TempName folder("velto-physics-hinge-XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv(kBundleVariable, folder, 1);
    const test_support::ChildRun run = test_support::RunChild(
        {"/proc/self/exe", "--gtest_filter=PhysicsPlayerHingeScene.TheLoadedHingeKeepsTheBodyOnItsCircle"});
    unsetenv(kBundleVariable);
    const std::string removal = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(std::system(removal.c_str()), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    int lines = 0;
    float lowest = 0.0F, largestAngle = 0.0F;
    for (size_t at = out.find("step "); at != std::string::npos; at = out.find("step ", at + 1))
    {
        int step = 0, joint = 0;
        float x = 0, y = 0, z = 0, angle = 0;
        if (std::sscanf(out.c_str() + at, "step %d position %f %f %f angle %f joint %d", &step, &x, &y, &z,
                        &angle, &joint) != 6)
            continue;
        ++lines;
        // Free fall would be metres below by now; the hinge keeps it one metre from the pivot.
        EXPECT_NEAR(std::sqrt(x * x + y * y), 1.0F, 0.05F) << out;
        EXPECT_NEAR(z, 0.0F, 0.01F);
        EXPECT_EQ(joint, 1);
        lowest = std::min(lowest, y);
        largestAngle = std::max(largestAngle, std::fabs(angle));
    }
    EXPECT_EQ(lines, kFrames / 10) << out;
    EXPECT_LT(lowest, -0.9F) << out;
    EXPECT_GT(largestAngle, 60.0F) << out;
}
