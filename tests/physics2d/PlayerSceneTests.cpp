// The game's own content run by the player's real start-up: the application bundle's Data folder,
// which the content builder made from content/, the engine started on it and 100 frames of the player loop,
// each advancing one fixed step. The 2D module's fixed-step hook, as the start-up installed it, logs per step
// the falling box's y and angle and the shape count and error state of the three colliders. The player runs
// in a child process of this binary, because its start-up and clean-up own the whole object model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/physics2d/Collider2D.h"
#include "Runtime/physics2d/Rigidbody2D.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerStartup.h"
#include "Runtime/player/TimeManager.h"

namespace
{
const char kBundleVariable[] = "VELTO_PHYSICS2D_SCENE_BUNDLE";
const int kFrames = 100;

PlayerLoopCallback s_InstalledFixedStep = nullptr;
int s_Step = 0;

double& ScriptedClock()
{
    static double s_Seconds = 100.0;
    return s_Seconds;
}

double ReadScriptedClock(void*)
{
    return ScriptedClock();
}

Velto::GameObject* FindByName(const char* name)
{
    DynamicArray<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(kClassIDGameObject, objects, false);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return static_cast<Velto::GameObject*>(object);
    return nullptr;
}

Collider2D* ColliderOf(const char* name)
{
    Velto::GameObject* gameObject = FindByName(name);
    return gameObject != nullptr
               ? static_cast<Collider2D*>(gameObject->FindComponentOfClass(kClassIDCollider2D))
               : nullptr;
}

// The start-up's hook, then the log line of this step.
void LoggingFixedStep()
{
    s_InstalledFixedStep();
    Velto::GameObject* box = FindByName("Falling Box");
    Rigidbody2D* body = box != nullptr
                            ? static_cast<Rigidbody2D*>(box->FindComponentOfExactClass(kClassIDRigidbody2D))
                            : nullptr;
    Collider2D* colliders[] = {ColliderOf("Falling Box"), ColliderOf("Ground"), ColliderOf("L Block")};
    if (body == nullptr || colliders[0] == nullptr || colliders[1] == nullptr || colliders[2] == nullptr)
    {
        std::printf("step %d: scene incomplete\n", ++s_Step);
        return;
    }
    std::printf("step %d y=%.4f angle=%.3f shapes=%d,%d,%d errors=%d,%d,%d\n", ++s_Step,
                body->GetPosition().y, body->GetRotation(), colliders[0]->GetShapeCount(),
                colliders[1]->GetShapeCount(), colliders[2]->GetShapeCount(), colliders[0]->GetErrorState(),
                colliders[1]->GetErrorState(), colliders[2]->GetErrorState());
}

void RunPlayer(const core::string& bundle)
{
    ASSERT_TRUE(PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    PlayerLoadFirstScene();
    s_InstalledFixedStep = GetPlayerLoopCallbacks().physics2DFixedStep;
    ASSERT_NE(nullptr, s_InstalledFixedStep);
    ASSERT_NE(nullptr, GetPlayerLoopCallbacks().physics2DInterpolate);
    GetPlayerLoopCallbacks().physics2DFixedStep = &LoggingFixedStep;
    GetTimeManager().SetClock(&ReadScriptedClock, nullptr);
    for (int frame = 0; frame < kFrames; ++frame)
    {
        ScriptedClock() += 0.0201;
        PlayerLoop();
    }
    std::fflush(stdout);
    EXPECT_TRUE(PlayerCleanup(true, true));
}

struct ChildRun
{
    std::string output;
    int status = -1;
};

ChildRun RunInChild(const char* testName)
{
    ChildRun run;
    char executable[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return run;
    const std::string command = std::string(kBundleVariable) + "='" VELTO_APP_BUNDLE "' '" + executable +
                                "' --gtest_filter=" + testName + " 2>&1";
    if (FILE* child = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), child)) > 0)
            run.output.append(buffer, read);
        run.status = pclose(child);
    }
    return run;
}

struct StepLine
{
    float y = 0.0F;
    float angle = 0.0F;
    std::string shapes;
    std::string errors;
};

std::vector<StepLine> ParseSteps(const std::string& output)
{
    std::vector<StepLine> steps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int step = 0;
        StepLine parsed;
        char shapes[32] = {};
        char errors[32] = {};
        if (std::sscanf(line.c_str(), "step %d y=%f angle=%f shapes=%31s errors=%31s", &step, &parsed.y,
                        &parsed.angle, shapes, errors) == 5)
        {
            parsed.shapes = shapes;
            parsed.errors = errors;
            steps.push_back(parsed);
        }
    }
    return steps;
}
} // namespace

TEST(Physics2DPlayerScene, TheBuiltSceneFallsAndSettlesOnTheGround)
{
    if (const char* bundle = std::getenv(kBundleVariable))
    {
        RunPlayer(bundle);
        return;
    }
    const ChildRun run = RunInChild("Physics2DPlayerScene.TheBuiltSceneFallsAndSettlesOnTheGround");
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    const std::vector<StepLine> steps = ParseSteps(run.output);
    // One fixed step per frame, every one through the module's hook.
    ASSERT_EQ(size_t(kFrames), steps.size()) << run.output;
    EXPECT_LT(steps[0].y, 4.0F);
    EXPECT_NEAR(10.0F, steps[0].angle, 0.5F);
    for (size_t i = 1; i < 20; ++i)
        EXPECT_LT(steps[i].y, steps[i - 1].y) << i;
    // At rest on the ground: half its size above the edge, flat on a side.
    EXPECT_NEAR(0.5F, steps.back().y, 0.05F) << run.output;
    const float side = steps.back().angle - 90.0F * std::round(steps.back().angle / 90.0F);
    EXPECT_NEAR(0.0F, side, 1.0F) << run.output;
    // The box is one shape, the edge reports its line as one, the L is at least two pieces.
    int box = 0, ground = 0, block = 0;
    ASSERT_EQ(3, std::sscanf(steps.back().shapes.c_str(), "%d,%d,%d", &box, &ground, &block));
    EXPECT_EQ(1, box);
    EXPECT_EQ(1, ground);
    EXPECT_GE(block, 2);
    EXPECT_EQ("0,0,0", steps.back().errors);
}
