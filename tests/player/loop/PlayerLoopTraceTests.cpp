// The order of one frame, step for step, with a recording fake in every callback slot, interface
// and service. This trace guards the order that scripts, physics and rendering rely on: a change
// to it must be a deliberate change of this list.
#include <algorithm>

#include "tests/core/log/LogCapture.h"
#include "tests/player/loop/PlayerLoopTestSupport.h"

namespace loop_test
{
namespace
{
// One frame on a valid device that presents at frame end, playing, with the script mouse events
// switched on and no time-scale stop.
std::vector<std::string> ExpectedFrame(int fixedSteps)
{
    std::vector<std::string> frame = {
        "device.IsValidState",
        "rendering.SubstanceUpdateMainThread",
        "input.GetMousePosition",
        "services.GetScreenSize",
        "services.SetMouseOnScreen",
        "device.UsesEndOfFramePresent",
        "services.IsApplicationPlaying",
        "gate.ShouldUpdateTime",
        "TimeManager.Update",
        "slot 20",
        "network.PumpWebStreams",
        "services.PreloadManagerStepFromMainThread",
        "rendering.RendererSceneBeginFrame",
        "rendering.TempBufferPoolFrameTick 15",
        "gui.TrimTextCache",
        "slot 17",
        "input.GatherJoystickAxes",
        "DelayedCalls 4",
        "nativeEvent ADBannerView.FireBannerWasLoaded",
    };
    for (int step = 0; step < fixedSteps; ++step)
    {
        if (step == 0)
            frame.push_back("slot 8");
        for (const char* entry : {"audio.FixedUpdate", "script.FixedUpdate", "slot 3", "slot 13", "slot 4",
                                  "slot 10", "slot 0", "DelayedCalls 1"})
            frame.push_back(entry);
    }
    for (const char* entry : {
             "slot 5",
             "slot 9",
             "input.IsResetRequested",
             "gui.ProcessInputEvents",
             "services.UsesOnMouseEvents",
             "gui.IsEventUsed",
             "services.SendMouseEvents 0 1",
             "slot 11",
             "script.Update",
             "DelayedCalls 2",
             "slot 2",
             "slot 13",
             "slot 1",
             "network.FrameUpdateHook",
             "masterServer.FrameUpdateHook",
             "rendering.ParticleSystemUpdateAll",
             "script.LateUpdate",
             "DelayedCalls 2",
             "audio.Update",
             "rendering.LegacyParticlesUpdateAll",
             "device.IsValidState",
             "slot 7",
             "rendering.ParticleSystemEndUpdateAll",
             "rendering.RenderManagerPreRender",
             "device.IsValidState",
             "rendering.SkinnedMeshSkinAll 1",
             "message Target",
             "updateManager.Update",
             "device.IsValidState",
             "audio.UpdateVideoTextures",
             "slot 18",
             "slot 19",
             "slot 14",
             "slot 15",
             "device.BeginFrame",
             "device.IsValidState",
             "rendering.RenderOffscreenCameras",
             "rendering.RenderCameras",
             "slot 16",
             "gui.Repaint",
             "DelayedCalls 32",
             "device.EndFrame",
             "device.PresentFrame",
             "rendering.RendererSceneEndFrame",
             "services.ApplyRequestedResolution",
             "input.NextFrame",
             "input.DropProcessedEvents",
             "rendering.ShaderProcessPendingResets",
             "input.IsResetRequested",
             "services.FlushGameCenterCallbacks",
             "device.ResetFrameStats",
         })
        frame.push_back(entry);
    return frame;
}

// A native event and a native message for the next frame to deliver.
void QueueNativeWork()
{
    RaiseNativeEvent(kNativeEventBannerLoaded);
    ShellSendMessage("Target", "OnResult", "ok");
}

// Names the first step where the frame left the expected order; gtest cuts long lists short.
void ExpectSameOrder(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                     int frame)
{
    const size_t common = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < common; ++i)
    {
        if (actual[i] != expected[i])
        {
            ADD_FAILURE() << "frame " << frame << ", entry " << i << ": \"" << actual[i] << "\" where \""
                          << expected[i] << "\" was expected (after \"" << (i > 0 ? expected[i - 1] : "")
                          << "\")";
            return;
        }
    }
    if (actual.size() != expected.size())
        ADD_FAILURE() << "frame " << frame << ": " << actual.size() << " entries, " << expected.size()
                      << " expected; the first extra or missing one is \""
                      << (actual.size() > common ? actual[common] : expected[common]) << "\"";
}

TEST_F(PlayerLoopTest, ThreeFramesRunEveryStepInOrder)
{
    // Right after a restart the first frame keeps the time and runs the one non-advancing fixed
    // step; the second advances by the nominal 0.02 s (one step); the third measures 0.07 s of
    // real time, which holds three fixed steps of 0.02 s.
    LogCapture log; // the undelivered messages' console lines
    QueueNativeWork();
    ExpectSameOrder(RunFrame(), ExpectedFrame(1), 1);
    QueueNativeWork();
    ExpectSameOrder(RunFrame(), ExpectedFrame(1), 2);
    timeManager->now += 0.07;
    QueueNativeWork();
    ExpectSameOrder(RunFrame(), ExpectedFrame(3), 3);

    // Each present saw the fixed-step count of its own frame only.
    EXPECT_EQ(device.presentedStepCounts, (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(timeManager->GetFrameCount(), 3);
    EXPECT_FALSE(GetPlayerLoopState().inPlayerLoop);
    EXPECT_FALSE(GetPlayerLoopState().framePendingPresent);
    EXPECT_TRUE(GetPlayerLoopState().framePresented);
}
} // namespace
} // namespace loop_test
