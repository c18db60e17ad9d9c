// The drop scene run by the player's real start-up in a child process of this binary: a sphere
// body falls through a trigger box onto a mesh-collider floor for 200 frames of the player loop,
// one fixed step each. The fixed-step hook that the start-up installed is wrapped to print the
// sphere's height every 20 steps, and the report objects it put on the main scene are wrapped to
// print every report, then pass it on, so the test sees the real step, reports and delivery.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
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

const char kBundleVariable[] = "VELTO_PHYSICS_DROP_BUNDLE";
const int kFrames = 200;

PlayerLoopCallback s_InstalledFixedStep = nullptr;
int s_Step = 0;
double s_Clock = 100.0;

double ReadClock(void*)
{
    return s_Clock;
}

const char* NameOf(NxShape& shape)
{
    Collider* collider = static_cast<Collider*>(shape.userData);
    return collider != nullptr && collider->GetGameObject() != nullptr ? collider->GetGameObject()->GetName()
                                                                       : "?";
}

const char* NameOf(NxActor* actor)
{
    return actor != nullptr && actor->getNbShapes() > 0 ? NameOf(*actor->getShapes()[0]) : "?";
}

class PrintingTriggerReport : public NxUserTriggerReport
{
public:
    NxUserTriggerReport* next = nullptr;
    void onTrigger(NxShape& trigger, NxShape& other, uint32_t status) override
    {
        const char* message = status == NX_TRIGGER_ON_ENTER   ? "OnTriggerEnter"
                              : status == NX_TRIGGER_ON_LEAVE ? "OnTriggerExit"
                                                              : "OnTriggerStay";
        std::printf("report step %d %s %s %s\n", s_Step, message, NameOf(trigger), NameOf(other));
        next->onTrigger(trigger, other, status);
    }
};

class PrintingContactReport : public NxUserContactReport
{
public:
    NxUserContactReport* next = nullptr;
    void onContactNotify(NxContactPair& pair, uint32_t events) override
    {
        const char* names[3] = {"OnCollisionEnter", "OnCollisionExit", "OnCollisionStay"};
        const uint32_t bits[3] = {NX_NOTIFY_ON_START_TOUCH, NX_NOTIFY_ON_END_TOUCH, NX_NOTIFY_ON_TOUCH};
        for (int i = 0; i < 3; ++i)
            if (events & bits[i])
                std::printf("report step %d %s %s %s\n", s_Step, names[i], NameOf(pair.actors[0]),
                            NameOf(pair.actors[1]));
        next->onContactNotify(pair, events);
    }
};
PrintingTriggerReport s_Triggers;
PrintingContactReport s_Contacts;

void PrintingFixedStep()
{
    ++s_Step;
    s_InstalledFixedStep();
    if (s_Step % 20 != 0)
        return;
    Velto::GameObject* ball = FindByName("Ball");
    if (ball == nullptr)
        std::printf("height step %d missing\n", s_Step);
    else
        std::printf("height step %d %.3f\n", s_Step, ball->GetTransform()->GetPosition().y);
}

void RunPlayer(const core::string& bundle)
{
    physics_player_test::StartPlayerOnScene(bundle, "DropScene");
    if (::testing::Test::HasFatalFailure())
        return;
    s_InstalledFixedStep = GetPlayerLoopCallbacks().physicsFixedSimulate;
    ASSERT_NE(nullptr, s_InstalledFixedStep);
    ASSERT_NE(nullptr, GetPlayerLoopCallbacks().physicsInterpolate);
    ASSERT_NE(nullptr, GetPhysicsScene());
    GetPlayerLoopCallbacks().physicsFixedSimulate = &PrintingFixedStep;
    s_Triggers.next = GetPhysicsScene()->getUserTriggerReport();
    s_Contacts.next = GetPhysicsScene()->getUserContactReport();
    ASSERT_NE(nullptr, s_Triggers.next);
    ASSERT_NE(nullptr, s_Contacts.next);
    GetPhysicsScene()->setUserTriggerReport(&s_Triggers);
    GetPhysicsScene()->setUserContactReport(&s_Contacts);
    // Without a script asking for collision messages the pair reports nothing: ask as one would.
    Velto::GameObject* ball = FindByName("Ball");
    ASSERT_NE(nullptr, ball);
    Rigidbody* body = static_cast<Rigidbody*>(ball->FindComponentOfClass(kClassIDRigidbody));
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->GetKitActor());
    body->GetKitActor()->setGroup(2);
    GetTimeManager().SetClock(&ReadClock, nullptr);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        s_Clock += 0.0201;
        PlayerLoop();
    }
    GetPhysicsScene()->setUserTriggerReport(s_Triggers.next);
    GetPhysicsScene()->setUserContactReport(s_Contacts.next);
    std::fflush(stdout);
    EXPECT_TRUE(PlayerCleanup(true, true));
}

size_t Find(const std::string& text, const std::string& needle, size_t from = 0)
{
    return text.find(needle, from);
}
} // namespace

TEST(PhysicsPlayerDropScene, TheSphereFallsThroughTheGateAndRestsOnTheMeshFloor)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }
    test_support::TempName folder("velto-physics-drop-XXXXXX");
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv(kBundleVariable, folder, 1);
    const test_support::ChildRun run = test_support::RunChild(
        {"/proc/self/exe",
         "--gtest_filter=PhysicsPlayerDropScene.TheSphereFallsThroughTheGateAndRestsOnTheMeshFloor"});
    unsetenv(kBundleVariable);
    const std::string removal = std::string("rm -rf '") + folder + "'";
    EXPECT_EQ(std::system(removal.c_str()), 0);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string& out = run.output;
    // Heights every 20 steps: falling at first, at rest on the floor (radius 0.5 above y = 0).
    float first = 0.0F, last = 0.0F;
    ASSERT_EQ(std::sscanf(out.c_str() + Find(out, "height step 20 "), "height step 20 %f", &first), 1) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + Find(out, "height step 200 "), "height step 200 %f", &last), 1)
        << out;
    EXPECT_LT(first, 4.0F);
    EXPECT_NEAR(last, 0.5F, 0.05F) << out;
    // The gate is entered and left before the ball lands, and the landing goes on touching.
    const size_t enter = Find(out, "OnTriggerEnter Gate Ball");
    const size_t exit = Find(out, "OnTriggerExit Gate Ball");
    const size_t land = Find(out, "OnCollisionEnter");
    const size_t stay = Find(out, "OnCollisionStay", land);
    ASSERT_NE(enter, std::string::npos) << out;
    ASSERT_NE(exit, std::string::npos) << out;
    ASSERT_NE(land, std::string::npos) << out;
    ASSERT_NE(stay, std::string::npos) << out;
    EXPECT_LT(enter, exit);
    EXPECT_LT(exit, land);
    EXPECT_EQ(out.find("OnCollisionExit"), std::string::npos) << out;
}
