// The loop's conditions and failure paths: re-entry, lost devices, the present rules, playing
// and time-scale conditions, the frame gate, the cursor and input-reset rules, and a loop with
// nothing installed.
#include <algorithm>
#include <limits>

#include "tests/core/log/LogCapture.h"
#include "tests/player/loop/PlayerLoopTestSupport.h"

namespace loop_test
{
namespace
{
TEST_F(PlayerLoopTest, NestedLoopIsRefusedOnceAndTheOuterFrameCompletes)
{
    LogCapture log;
    bool nestedResult = false;
    std::vector<std::string> nestedTrace;
    SlotHook(11) = [&]
    {
        const size_t before = Trace().size();
        nestedResult = PlayerLoop();
        nestedTrace.assign(Trace().begin() + before, Trace().end());
    };
    const std::vector<std::string> trace = RunFrame();

    EXPECT_TRUE(nestedResult);
    EXPECT_TRUE(nestedTrace.empty());
    const std::string text = log.Text();
    const std::string message = "PlayerLoop called recursively!";
    ASSERT_NE(text.find(message), std::string::npos);
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos);
    // The outer frame ran to its end and the next frame is not refused.
    EXPECT_EQ(trace.back(), "device.ResetFrameStats");
    EXPECT_EQ(Count(trace, "TimeManager.Update"), 1);
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
    EXPECT_EQ(Count(RunFrame(), "TimeManager.Update"), 1);
}

TEST_F(PlayerLoopTest, LostDeviceSkipsTheWholeFrame)
{
    LogCapture log;
    GetPlayerLoopState().framePendingPresent = true;
    device.valid = false;
    device.restores = false;
    Trace().clear();
    EXPECT_FALSE(PlayerLoop());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"device.IsValidState", "device.HandleInvalidState"}));
    EXPECT_TRUE(log.Contains("Skipped frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_FALSE(GetPlayerLoopState().framePendingPresent);
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
}

TEST_F(PlayerLoopTest, DeviceThatRestoresGoesOnWithTheFrame)
{
    GetPlayerLoopState().framePendingPresent = true;
    device.valid = false;
    device.restores = true;
    LogCapture log;
    const std::vector<std::string> trace = RunFrame();
    EXPECT_EQ(trace[1], "device.HandleInvalidState");
    EXPECT_TRUE(Contains(trace, "TimeManager.Update"));
    EXPECT_FALSE(log.Contains("Skipped frame"));
}

TEST_F(PlayerLoopTest, DeviceLostBeforeRenderingSkipsOnlyTheRendering)
{
    LogCapture log;
    // Valid for the frame's early checks, lost at the render step.
    SlotHook(15) = [&]
    {
        device.valid = false;
        device.restores = false;
    };
    const std::vector<std::string> trace = RunFrame();
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_FALSE(Contains(trace, "rendering.RenderCameras"));
    EXPECT_FALSE(Contains(trace, "gui.Repaint"));
    // The end-of-frame delayed calls, the frame's end and the present still run.
    EXPECT_TRUE(Contains(trace, "DelayedCalls 32"));
    EXPECT_TRUE(Contains(trace, "device.EndFrame"));
    EXPECT_TRUE(Contains(trace, "device.PresentFrame"));
    EXPECT_FALSE(GetPlayerLoopState().framePendingPresent);
}

TEST_F(PlayerLoopTest, RenderStepRetriesARestoredDeviceButNotForEver)
{
    LogCapture log;
    SlotHook(15) = [&]
    {
        device.valid = false;
        device.restores = true;
    };
    const std::vector<std::string> trace = RunFrame();
    // A device that claims to restore but stays invalid gets a few attempts, then the rendering
    // is skipped instead of spinning in the frame.
    EXPECT_GT(Count(trace, "device.HandleInvalidState"), 1);
    EXPECT_LT(Count(trace, "device.HandleInvalidState"), 10);
    EXPECT_EQ(Count(trace, "device.BeginFrame"), 1);
    EXPECT_TRUE(log.Contains("Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_TRUE(Contains(trace, "device.PresentFrame"));
}

TEST_F(PlayerLoopTest, DeviceThatPresentsLaterPresentsAtTheNextFrameStart)
{
    device.presentsAtFrameEnd = false;
    std::vector<std::string> trace = RunFrame();
    // First frame: nothing pending at the start; the end presents once since nothing was presented.
    EXPECT_EQ(Count(trace, "device.PresentFrame"), 1);
    EXPECT_EQ(Count(trace, "device.ResetFrameStats"), 1);
    EXPECT_TRUE(GetPlayerLoopState().framePendingPresent == false);

    trace = RunFrame();
    // From now on the frame rendered at the end is presented at the start of the next one.
    EXPECT_EQ(Count(trace, "device.PresentFrame"), 0);
    EXPECT_TRUE(GetPlayerLoopState().framePendingPresent);
    trace = RunFrame();
    ASSERT_EQ(Count(trace, "device.PresentFrame"), 1);
    EXPECT_LT(std::find(trace.begin(), trace.end(), "device.PresentFrame") - trace.begin(),
              std::find(trace.begin(), trace.end(), "TimeManager.Update") - trace.begin());
    // The stats are reset at the start, not at the end.
    EXPECT_EQ(trace.back(), "services.FlushGameCenterCallbacks");

    // An applied resolution change makes the next frame's end present again.
    services.applyResolution = true;
    RunFrame();
    EXPECT_FALSE(GetPlayerLoopState().framePresented);
    EXPECT_FALSE(GetPlayerLoopState().framePendingPresent);
    trace = RunFrame();
    EXPECT_EQ(Count(trace, "device.PresentFrame"), 1);
    EXPECT_TRUE(GetPlayerLoopState().framePresented);
}

TEST_F(PlayerLoopTest, PresentIfNeededFollowsTheFrameEndRule)
{
    struct Case
    {
        bool presentsAtFrameEnd;
        bool framePresented;
        int presents;
    };
    const Case cases[] = {{true, false, 1}, {true, true, 1}, {false, false, 1}, {false, true, 0}};
    for (const Case& c : cases)
    {
        Trace().clear();
        GetPlayerLoopState().framePresented = c.framePresented;
        GetPlayerLoopState().framePendingPresent = true;
        GetPlayerFrameTimings().updateTicks = 5;
        PlayerPresentIfNeeded(c.presentsAtFrameEnd);
        EXPECT_EQ(Count(Trace(), "device.PresentFrame"), c.presents)
            << c.presentsAtFrameEnd << c.framePresented;
        EXPECT_TRUE(GetPlayerLoopState().framePresented);
        EXPECT_EQ(GetPlayerLoopState().framePendingPresent, c.presents == 0);
        EXPECT_EQ(GetPlayerFrameTimings().updateTicks, c.presents == 0 ? 5u : 0u);
    }
}

TEST_F(PlayerLoopTest, NotPlayingCatchesUpTheFixedClockWithoutSteps)
{
    services.playing = false;
    RunFrame();
    RunFrame();
    timeManager->now += 0.07;
    const std::vector<std::string> trace = RunFrame();

    // The fixed clock caught up with the frame clock although no step ran.
    EXPECT_GE(timeManager->GetFixedTime() + timeManager->GetFixedDeltaTime(),
              timeManager->GetFrameTrack().time);
    EXPECT_GT(timeManager->GetFixedTime(), 0.05);
    EXPECT_FALSE(Contains(trace, "script.FixedUpdate"));
    EXPECT_FALSE(Contains(trace, "DelayedCalls 1"));
    EXPECT_FALSE(Contains(trace, "audio.FixedUpdate"));
    for (int slot : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13})
        EXPECT_FALSE(Contains(trace, "slot " + std::to_string(slot))) << slot;
    EXPECT_FALSE(Contains(trace, "services.SendMouseEvents 0 1"));
    EXPECT_FALSE(Contains(trace, "input.GatherJoystickAxes"));
    EXPECT_FALSE(Contains(trace, "network.FrameUpdateHook"));
    // Update, LateUpdate and rendering still run.
    EXPECT_TRUE(Contains(trace, "script.Update"));
    EXPECT_TRUE(Contains(trace, "script.LateUpdate"));
    EXPECT_TRUE(Contains(trace, "rendering.RenderCameras"));
    EXPECT_EQ(device.presentedStepCounts, (std::vector<int>{1, 1, 3}));
}

TEST_F(PlayerLoopTest, StoppedTimeCallsTheStoppedStepEveryFrame)
{
    struct Case
    {
        float timeScale;
        bool stoppedStep;
    };
    const Case cases[] = {{0.0F, true}, {0.0000005F, true}, {0.000002F, false}, {1.0F, false}};
    for (const Case& c : cases)
    {
        timeManager->SetTimeScale(c.timeScale);
        for (int frame = 0; frame < 2; ++frame)
        {
            const std::vector<std::string> trace = RunFrame();
            EXPECT_EQ(Contains(trace, "slot 6"), c.stoppedStep) << c.timeScale;
            if (c.stoppedStep)
            {
                // Before the fixed steps, after the start-of-frame delayed calls.
                const auto stopped = std::find(trace.begin(), trace.end(), "slot 6");
                EXPECT_EQ(*(stopped - 1), "DelayedCalls 4");
            }
        }
    }
}

TEST_F(PlayerLoopTest, FrameWithoutFixedStepCallsNoFixedCallbacks)
{
    RunFrame(); // the first, non-advancing step
    timeManager->SetTimeScale(0.0F);
    const std::vector<std::string> trace = RunFrame();
    EXPECT_EQ(device.presentedStepCounts.back(), 0);
    for (const char* entry : {"slot 8", "slot 3", "slot 4", "slot 10", "slot 0", "script.FixedUpdate",
                              "audio.FixedUpdate", "DelayedCalls 1"})
        EXPECT_FALSE(Contains(trace, entry)) << entry;
    // The interpolation after the loop still runs.
    EXPECT_TRUE(Contains(trace, "slot 5"));
}

TEST_F(PlayerLoopTest, MouseEventsFollowTheBuildSettingAndTheEventUsedFlag)
{
    services.usesOnMouseEvents = false;
    EXPECT_FALSE(Contains(RunFrame(), "services.SendMouseEvents 0 1"));
    services.usesOnMouseEvents = true;
    gui.eventUsed = true;
    EXPECT_TRUE(Contains(RunFrame(), "services.SendMouseEvents 1 1"));
}

TEST_F(PlayerLoopTest, FrameGateDecidesTheTimeUpdate)
{
    gate.answer = 0;
    EXPECT_FALSE(Contains(RunFrame(), "TimeManager.Update"));
    gate.answer = 2;
    EXPECT_FALSE(Contains(RunFrame(), "TimeManager.Update"));
    gate.answer = 1;
    EXPECT_TRUE(Contains(RunFrame(), "TimeManager.Update"));
    SetFrameGate(nullptr);
    const std::vector<std::string> trace = RunFrame();
    EXPECT_TRUE(Contains(trace, "TimeManager.Update"));
    EXPECT_FALSE(Contains(trace, "gate.ShouldUpdateTime"));
    EXPECT_EQ(timeManager->GetFrameCount(), 2);
}

TEST_F(PlayerLoopTest, CursorCountsAsOnScreenUpToTheScreenEdgesInclusive)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0F, 0.0F, true},    {750.0F, 1334.0F, true}, {375.5F, 10.0F, true},   {-1.0F, 10.0F, false},
        {10.0F, -1.0F, false}, {750.5F, 10.0F, false},  {10.0F, 1335.0F, false}, {nan, 10.0F, false},
    };
    for (const Case& c : cases)
    {
        input.mouseX = c.x;
        input.mouseY = c.y;
        services.mouseOnScreen.clear();
        PlayerUpdateCursorInside();
        ASSERT_EQ(services.mouseOnScreen.size(), 1u);
        EXPECT_EQ(services.mouseOnScreen[0], c.inside) << c.x << ", " << c.y;
    }
}

TEST_F(PlayerLoopTest, InputResetRunsOnlyWhenRequestedDuringTheFrame)
{
    // Requested during the frame (after the frame-start read): everything is reset at its end.
    gui.onProcessInputEvents = [&] { input.resetRequested = true; };
    std::vector<std::string> trace = RunFrame();
    EXPECT_EQ(Count(trace, "input.ResetAllInput"), 1);
    // Already set at the start of the next frame: no reset at its end.
    gui.onProcessInputEvents = nullptr;
    trace = RunFrame();
    EXPECT_EQ(Count(trace, "input.ResetAllInput"), 0);
}

TEST_F(PlayerLoopTest, GlobalFrameCounterAdvancesOncePerFrame)
{
    const uint32_t before = globalFrameCounter;
    RunFrame();
    RunFrame();
    EXPECT_EQ(globalFrameCounter, before + 2);
}

TEST_F(PlayerLoopTest, ModulesMissingLeaveTheFrameRunning)
{
    // No physics, animation or navigation module and no audio: the fixed clock still advances and
    // the script fixed updates still run.
    GetPlayerLoopCallbacks() = PlayerLoopCallbacks();
    SetIAudio(nullptr);
    RunFrame();
    const std::vector<std::string> trace = RunFrame();
    EXPECT_EQ(Count(trace, "script.FixedUpdate"), 1);
    EXPECT_FALSE(Contains(trace, "audio.Update"));
    EXPECT_EQ(device.presentedStepCounts, (std::vector<int>{1, 1}));
}

class BarePlayerLoopTest : public ::testing::Test
{
};

TEST_F(BarePlayerLoopTest, LoopWithNothingInstalledRunsAndReturnsTrue)
{
    // No device, no managers, no module and only the built-in services.
    ASSERT_EQ(GetGfxDeviceUnchecked(), nullptr);
    ASSERT_EQ(GetGameManagerIfExists(kTimeManagerSlot), nullptr);
    LogCapture log;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_TRUE(PlayerLoop());
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
    EXPECT_EQ(log.Text(), "");
    GetPlayerLoopState() = PlayerLoopState();
}
} // namespace
} // namespace loop_test
