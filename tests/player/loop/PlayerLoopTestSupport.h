/*
 * Turns a frame of the player loop into an ordered list of strings that a test can compare or
 * search. The fakes answer the loop from public fields, which a test sets before a frame or
 * changes in the middle of one through a hook, and the time manager and delayed-call manager also
 * run their real base code. The fixture hands the fakes to the loop through process-wide setters,
 * so its set-up and tear-down must stay matched: whatever is installed in one has to be taken out
 * in the other. Within a test, RunFrame clears the trace, calls the loop once and returns a copy
 * of what was recorded.
 */
#pragma once
// Player loop tests: recording fakes for every slot, interface and service the loop reaches, a
// time manager on a scripted clock, and a fixture that installs them and puts everything back.
// Every fake appends one short text per call to a shared trace.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/audio/IAudio.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/gui/FrameGUI.h"
#include "Runtime/gui/FrameInput.h"
#include "Runtime/network/FrameNetwork.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/NativeEvents.h"
#include "Runtime/platform/NativeMessageQueue.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/TimeManager.h"
#include "tests/gfx/TestGfxDevice.h"

namespace loop_test
{
// The static sits inside an inline function, so every source file that includes this header
// appends to the same vector, and it exists from the first call on.
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

inline void Record(const std::string& text)
{
    Trace().push_back(text);
}

// Runs once at the next call of the slot, then clears itself.
inline std::function<void()>& SlotHook(int slot)
{
    // The slot number indexes the array directly, so it must lie between 0 and kSlotCount - 1.
    static std::function<void()> s_Hooks[PlayerLoopCallbacks::kSlotCount];
    return s_Hooks[slot];
}

// The slot number is a template argument because the callback takes no parameters: each slot needs
// its own function to know which number to record.
template <int Slot> void RecordSlot()
{
    Record("slot " + std::to_string(Slot));
    std::function<void()>& hook = SlotHook(Slot);
    if (hook)
    {
        // The hook is moved out and its slot emptied before the call, so a hook that runs the loop
        // again is not entered twice, and one that installs a successor for the same slot does not
        // have it wiped afterwards. The explicit null is needed because a moved-from std::function
        // has no specified content.
        std::function<void()> once = std::move(hook);
        hook = nullptr;
        once();
    }
}

// The fold expression expands to one assignment per index. With the sequence 0 to kSlotCount - 1
// that SetUp passes, each slot gets its own RecordSlot instance.
template <int... Slots> void FillAllSlots(std::integer_sequence<int, Slots...>)
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    ((*callbacks.Slot(Slots) = &RecordSlot<Slots>), ...);
}

class RecordingDevice : public TestGfxDevice
{
public:
    // The two flags are independent: HandleInvalidState returns restores but leaves valid alone.
    // With valid false and restores true the device claims success and still reports itself
    // invalid, which is how the retry limit of the render step is tested.
    bool valid = true;
    bool restores = true;
    bool presentsAtFrameEnd = true;
    // fixedStepCount of the timings as the present saw them, one entry per present.
    std::vector<int> presentedStepCounts;

    bool UsesEndOfFramePresent() const override
    {
        Record("device.UsesEndOfFramePresent");
        return presentsAtFrameEnd;
    }
    bool IsValidState() override
    {
        Record("device.IsValidState");
        return valid;
    }
    bool HandleInvalidState() override
    {
        Record("device.HandleInvalidState");
        return restores;
    }
    void BeginFrame() override
    {
        Record("device.BeginFrame");
        TestGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        Record("device.EndFrame");
        TestGfxDevice::EndFrame();
    }
    void PresentFrame() override
    {
        Record("device.PresentFrame");
        // The count has to be taken here because a present that goes through clears the timings.
        // Three frames with 1, 1 and 3 fixed steps leave {1, 1, 3}.
        presentedStepCounts.push_back(GetPlayerFrameTimings().fixedStepCount);
    }
    void ResetFrameStats() override
    {
        Record("device.ResetFrameStats");
        TestGfxDevice::ResetFrameStats();
    }
};

class RecordingAudio : public IAudio
{
public:
    // The argument is not part of the text, so pausing and resuming leave the same entry.
    void SetPause(bool) override { Record("audio.SetPause"); }
    void FixedUpdate() override { Record("audio.FixedUpdate"); }
    void Update() override { Record("audio.Update"); }
    void StopVideoTextures() override { Record("audio.StopVideoTextures"); }
    void UpdateVideoTextures() override { Record("audio.UpdateVideoTextures"); }
    void LevelLoadVideoTextures() override { Record("audio.LevelLoadVideoTextures"); }
};

class RecordingRendering : public IFrameRendering
{
public:
    void SubstanceUpdateMainThread() override { Record("rendering.SubstanceUpdateMainThread"); }
    void RendererSceneBeginFrame() override { Record("rendering.RendererSceneBeginFrame"); }
    void TempBufferPoolFrameTick(int maxAge) override
    {
        // The argument goes into the text, so comparing entries also checks the value: a normal
        // frame must yield "rendering.TempBufferPoolFrameTick 15".
        Record("rendering.TempBufferPoolFrameTick " + std::to_string(maxAge));
    }
    void ParticleSystemUpdateAll() override { Record("rendering.ParticleSystemUpdateAll"); }
    void LegacyParticlesUpdateAll() override { Record("rendering.LegacyParticlesUpdateAll"); }
    void ParticleSystemEndUpdateAll() override { Record("rendering.ParticleSystemEndUpdateAll"); }
    void RenderManagerPreRender() override { Record("rendering.RenderManagerPreRender"); }
    void SkinnedMeshSkinAll(int pass) override
    {
        Record("rendering.SkinnedMeshSkinAll " + std::to_string(pass));
    }
    void RenderOffscreenCameras() override { Record("rendering.RenderOffscreenCameras"); }
    void RenderCameras() override { Record("rendering.RenderCameras"); }
    void RendererSceneEndFrame() override { Record("rendering.RendererSceneEndFrame"); }
    void ShaderProcessPendingResets() override { Record("rendering.ShaderProcessPendingResets"); }
};

class RecordingInput : public IFrameInput
{
public:
    float mouseX = 10.0F;
    float mouseY = 20.0F;
    // Stays set until the test clears it, since ResetAllInput below only records. A request raised
    // during one frame is therefore already present at the start of the next, where it must not
    // cause a second reset.
    bool resetRequested = false;
    // Runs inside the frame's GUI input step, so that a test can change the input state mid-frame.
    std::function<void()> duringFrame;

    void GatherJoystickAxes() override { Record("input.GatherJoystickAxes"); }
    void GetMousePosition(float& x, float& y) override
    {
        Record("input.GetMousePosition");
        x = mouseX;
        y = mouseY;
    }
    bool IsResetRequested() override
    {
        Record("input.IsResetRequested");
        return resetRequested;
    }
    void NextFrame() override { Record("input.NextFrame"); }
    void ResetAllInput() override { Record("input.ResetAllInput"); }
    void DropProcessedEvents() override { Record("input.DropProcessedEvents"); }
};

class RecordingGUI : public IFrameGUI
{
public:
    // Reaches the trace as the first number of SendMouseEvents: "0 1" when false, "1 1" when true.
    bool eventUsed = false;
    // Called on each GUI input step until set back to null, unlike a slot hook. The step lies
    // between the frame's two IsResetRequested reads, so a change made here is seen by the second
    // read only.
    std::function<void()> onProcessInputEvents;

    void ProcessInputEvents() override
    {
        Record("gui.ProcessInputEvents");
        if (onProcessInputEvents)
            onProcessInputEvents();
    }
    bool IsEventUsed() override
    {
        Record("gui.IsEventUsed");
        return eventUsed;
    }
    void Repaint() override { Record("gui.Repaint"); }
    void TrimTextCache() override { Record("gui.TrimTextCache"); }
};

class RecordingNetwork : public IFrameNetwork
{
public:
    void PumpWebStreams() override { Record("network.PumpWebStreams"); }
};

class RecordingServices : public IPlayerLoopServices
{
public:
    bool playing = true;
    bool usesOnMouseEvents = true;
    bool applyResolution = false;
    // The cursor test counts the edges as inside: x = 750 is on screen, x = 750.5 is not.
    int screenWidth = 750;
    int screenHeight = 1334;
    // One entry per SetMouseOnScreen call, kept apart because the trace text leaves the value out.
    std::vector<bool> mouseOnScreen;

    bool IsApplicationPlaying() override
    {
        Record("services.IsApplicationPlaying");
        return playing;
    }
    void PreloadManagerStepFromMainThread() override { Record("services.PreloadManagerStepFromMainThread"); }
    void GetScreenSize(int& width, int& height) override
    {
        Record("services.GetScreenSize");
        width = screenWidth;
        height = screenHeight;
    }
    void SetMouseOnScreen(bool onScreen) override
    {
        Record("services.SetMouseOnScreen");
        mouseOnScreen.push_back(onScreen);
    }
    bool ApplyRequestedResolution() override
    {
        Record("services.ApplyRequestedResolution");
        // Answers true once per request: the flag is cleared as it is read, so a test that sets it
        // affects a single frame and the following one runs without a resolution change.
        const bool applied = applyResolution;
        applyResolution = false;
        return applied;
    }
    bool UsesOnMouseEvents() override
    {
        Record("services.UsesOnMouseEvents");
        return usesOnMouseEvents;
    }
    void SendMouseEvents(int eventUsed, int second) override
    {
        Record("services.SendMouseEvents " + std::to_string(eventUsed) + " " + std::to_string(second));
    }
    void FlushGameCenterCallbacks() override { Record("services.FlushGameCenterCallbacks"); }
};

class RecordingGate : public IFrameGate
{
public:
    // An int rather than a bool because the tests tell 1 from other values: 0 and 2 both hold the
    // time update back.
    int answer = 1;
    int ShouldUpdateTime() override
    {
        Record("gate.ShouldUpdateTime");
        return answer;
    }
};

// A time manager on a clock that only moves when the test moves it.
class ScriptedTimeManager : public TimeManager
{
public:
    // In seconds. Adding 0.07 between frames gives the third frame of the trace test its three
    // fixed steps of 0.02.
    double now = 100.0;

    ScriptedTimeManager() : TimeManager(kMemDefault, kCreateObjectDefault)
    {
        // The clock is replaced before the restart so that the restart works from the scripted
        // time. By then the member initialiser has already set now to 100.
        SetClock(&ReadScriptedClock, this);
        RestartClocks();
    }
    void Update() override
    {
        Record("TimeManager.Update");
        TimeManager::Update();
    }

private:
    // Static so that it fits a plain function pointer; the object arrives through the pointer
    // given to SetClock.
    static double ReadScriptedClock(void* self) { return static_cast<ScriptedTimeManager*>(self)->now; }
};

class RecordingDelayedCallManager : public DelayedCallManager
{
public:
    RecordingDelayedCallManager() : DelayedCallManager(kMemDefault, kCreateObjectDefault) {}
    void Update(int mask) override
    {
        // The mask tells the calls of a frame apart: 4 near the start, 1 in each fixed step, 2
        // after Update and again after LateUpdate, 32 after rendering.
        Record("DelayedCalls " + std::to_string(mask));
        DelayedCallManager::Update(mask);
    }
};

// Stands in for the network manager and the master server interface (manager slots 13 and 14).
class RecordingFrameHookManager : public GlobalGameManager
{
public:
    explicit RecordingFrameHookManager(const char* label)
        : GlobalGameManager(kMemDefault, kCreateObjectDefault), m_Label(label)
    {
    }
    void FrameUpdateHook() override { Record(m_Label + ".FrameUpdateHook"); }

private:
    std::string m_Label;
};

// Joins the managers given to it directly, without a game object.
class RecordingBehaviour : public Behaviour
{
public:
    // Each manager gets a node of its own, all pointing back to this behaviour, so that it can be
    // queued in several managers at once.
    explicit RecordingBehaviour(const char* label)
        : Behaviour(kMemDefault, kCreateObjectDefault), m_Label(label), m_UpdateNode(this), m_FixedNode(this),
          m_LateNode(this), m_UpdateManagerNode(this)
    {
    }

    void JoinFrameManagers()
    {
        GetBehaviourManager().QueueBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager().QueueBehaviour(m_FixedNode, 0);
        GetLateBehaviourManager().QueueBehaviour(m_LateNode, 0);
    }
    // Kept separate from JoinFrameManagers because this manager also calls Update. The fixture
    // uses a second behaviour with another label, so "script.Update" and "updateManager.Update"
    // can be told apart.
    void JoinUpdateManager() { GetUpdateManager().QueueBehaviour(m_UpdateManagerNode, 0); }

    void Update() override { Record(m_Label + ".Update"); }
    void FixedUpdate() override { Record(m_Label + ".FixedUpdate"); }
    void LateUpdate() override { Record(m_Label + ".LateUpdate"); }
    // Left empty so that membership comes only from the two Join methods.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    std::string m_Label;
    BehaviourManagerNode m_UpdateNode;
    BehaviourManagerNode m_FixedNode;
    BehaviourManagerNode m_LateNode;
    BehaviourManagerNode m_UpdateManagerNode;
};

inline void RecordNativeEvent(const char* className, const char* methodName)
{
    Record(std::string("nativeEvent ") + className + "." + methodName);
}

// Records the delivery of each queued message by its target lookup; no target is ever found.
inline Transform* RecordMessageTarget(const char* nameOrPath)
{
    Record(std::string("message ") + nameOrPath);
    // Each message thus ends as undelivered, which writes console lines; the trace test holds a
    // LogCapture for them.
    return nullptr;
}

// Installs every fake; TearDown puts the process-wide state back as a fresh player has it.
class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Trace().clear();
        // Flags such as framePresented outlive a frame and change what the next one does, so every
        // test starts from the defaults.
        GetPlayerLoopState() = PlayerLoopState();
        GetPlayerFrameTimings() = PlayerLoopTimings();
        FillAllSlots(std::make_integer_sequence<int, PlayerLoopCallbacks::kSlotCount>());
        SetIAudio(&audio);
        SetFrameGate(&gate);
        SetFrameRendering(&rendering);
        SetFrameInput(&input);
        SetFrameGUI(&gui);
        SetFrameNetwork(&network);
        SetPlayerLoopServices(&services);
        SetGfxDevice(&device);
        SetNativeEventScriptInvoker(&RecordNativeEvent);
        SetNativeMessageTargetFinder(&RecordMessageTarget);

        timeManager.reset(new ScriptedTimeManager());
        delayedCalls.reset(new RecordingDelayedCallManager());
        networkManager.reset(new RecordingFrameHookManager("network"));
        masterServer.reset(new RecordingFrameHookManager("masterServer"));
        // The table receives a raw pointer while the fixture's unique_ptr remains the owner.
        SetGameManagerByIndex(kTimeManagerSlot, timeManager.get());
        SetGameManagerByIndex(kDelayedCallManagerSlot, delayedCalls.get());
        SetGameManagerByIndex(kNetworkManagerSlot, networkManager.get());
        SetGameManagerByIndex(kMasterServerInterfaceSlot, masterServer.get());

        // Must come before the Join calls, which fetch these managers and queue nodes in them.
        CreateBehaviourManagers();
        script.reset(new RecordingBehaviour("script"));
        updateManagerBehaviour.reset(new RecordingBehaviour("updateManager"));
        script->JoinFrameManagers();
        updateManagerBehaviour->JoinUpdateManager();
    }

    void TearDown() override
    {
        // Behaviours go first so that their nodes are destroyed while the managers they were
        // queued in still exist.
        script.reset();
        updateManagerBehaviour.reset();
        DestroyBehaviourManagers();
        // Each manager's destructor clears its table slot.
        timeManager.reset();
        delayedCalls.reset();
        networkManager.reset();
        masterServer.reset();

        GetPlayerLoopCallbacks() = PlayerLoopCallbacks();
        // A hook whose slot was not reached still holds references to the finished test's local
        // variables and would fire in a later test.
        for (int slot = 0; slot < PlayerLoopCallbacks::kSlotCount; ++slot)
            SlotHook(slot) = nullptr;
        SetIAudio(nullptr);
        SetFrameGate(nullptr);
        SetFrameRendering(nullptr);
        SetFrameInput(nullptr);
        SetFrameGUI(nullptr);
        SetFrameNetwork(nullptr);
        SetPlayerLoopServices(nullptr);
        // The device and the other fakes are fixture members that die right after this, so no
        // global may keep pointing at them. The test for a loop with nothing installed also
        // asserts that no device is left.
        SetGfxDevice(nullptr);
        SetNativeEventScriptInvoker(nullptr);
        SetNativeMessageTargetFinder(nullptr);
        GetPlayerLoopState() = PlayerLoopState();
        GetPlayerFrameTimings() = PlayerLoopTimings();
        Trace().clear();
    }

    // Runs one frame and hands back its trace.
    std::vector<std::string> RunFrame()
    {
        Trace().clear();
        // A frame skipped for a lost device returns false and fails here, so tests of that path
        // call PlayerLoop themselves.
        EXPECT_TRUE(PlayerLoop());
        std::vector<std::string> trace = Trace();
        Trace().clear();
        return trace;
    }

    // Compares whole entries, so "slot 1" does not match "slot 10".
    static bool Contains(const std::vector<std::string>& trace, const std::string& entry)
    {
        for (const std::string& text : trace)
        {
            if (text == entry)
                return true;
        }
        return false;
    }

    // For entries that may repeat within a frame: "DelayedCalls 2" counts 2 in a normal one.
    static int Count(const std::vector<std::string>& trace, const std::string& entry)
    {
        int count = 0;
        for (const std::string& text : trace)
            count += text == entry ? 1 : 0;
        return count;
    }

    RecordingDevice device;
    RecordingAudio audio;
    RecordingGate gate;
    RecordingRendering rendering;
    RecordingInput input;
    RecordingGUI gui;
    RecordingNetwork network;
    RecordingServices services;
    // Held by pointer, unlike the fakes above, so that SetUp can choose when they are built and
    // TearDown the order in which they go.
    std::unique_ptr<ScriptedTimeManager> timeManager;
    std::unique_ptr<RecordingDelayedCallManager> delayedCalls;
    std::unique_ptr<RecordingFrameHookManager> networkManager;
    std::unique_ptr<RecordingFrameHookManager> masterServer;
    std::unique_ptr<RecordingBehaviour> script;
    std::unique_ptr<RecordingBehaviour> updateManagerBehaviour;
};
} // namespace loop_test
