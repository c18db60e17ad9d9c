#include "Runtime/player/PlayerLoop.h"

#include <cmath>
#include <initializer_list>

#include "Runtime/audio/IAudio.h"
#include "Runtime/camera/FrameRendering.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/utility/Clock.h"
#include "Runtime/core/utility/FrameCode.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gui/FrameGUI.h"
#include "Runtime/gui/FrameInput.h"
#include "Runtime/network/FrameNetwork.h"
#include "Runtime/objects/BehaviourManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/platform/NativeEvents.h"
#include "Runtime/platform/NativeMessageQueue.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/player/PlayerLoopServices.h"
#include "Runtime/player/TimeManager.h"

namespace
{
PlayerLoopState s_State = {};
PlayerLoopTimings s_Timings = {};

// Temporary render textures unused for longer than this many frames are destroyed.
const int kTempBufferMaxAge = 15;
// A device that keeps answering "restored" but never becomes valid must not hang the frame.
const int kMaxRenderStateRestores = 4;

inline void Call(PlayerLoopCallback callback)
{
    if (callback != nullptr)
        callback();
}

// A timed group of slots with none installed reads no clock.
inline bool AnyInstalled(std::initializer_list<PlayerLoopCallback> callbacks)
{
    for (PlayerLoopCallback callback : callbacks)
    {
        if (callback != nullptr)
            return true;
    }
    return false;
}

// Adds the ticks since construction to one timing field.
class TimedScope
{
public:
    explicit TimedScope(uint64_t& field) : m_Field(field), m_Start(GetAbsoluteTime()) {}
    ~TimedScope() { m_Field += GetAbsoluteTime() - m_Start; }
    TimedScope(const TimedScope&) = delete;
    TimedScope& operator=(const TimedScope&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// For steps timed back to back: one clock read ends a step and starts the next (a clock read is a
// large share of an otherwise empty frame).
VELTO_FRAME_CODE uint64_t AddTicksSince(uint64_t& field, uint64_t start)
{
    const uint64_t now = GetAbsoluteTime();
    field += now - start;
    return now;
}

VELTO_FRAME_CODE DelayedCallManager* GetDelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetGameManagerIfExists(kDelayedCallManagerSlot));
}

VELTO_FRAME_CODE void UpdateDelayedCalls(int mask)
{
    if (DelayedCallManager* calls = GetDelayedCalls())
        calls->Update(mask);
}

// Runs the delayed-call pass, timed only when something is queued: a pass over an empty queue
// runs nothing, and two clock reads would be most of an empty frame. With `start`, the pass's time
// starts at that reading, taken as the step before it ended.
VELTO_FRAME_CODE void TimedDelayedCalls(int mask, const uint64_t* start = nullptr)
{
    DelayedCallManager* calls = GetDelayedCalls();
    if (calls == nullptr)
        return;
    if (!calls->HasQueuedCalls())
    {
        calls->Update(mask);
        return;
    }
    const uint64_t mark = start != nullptr ? *start : GetAbsoluteTime();
    calls->Update(mask);
    AddTicksSince(s_Timings.delayedCallTicks, mark);
}

// One behaviour phase (skipped when the manager has no behaviour) and the delayed-call pass after
// it, timed back to back: one clock read ends the phase and starts the pass. A part with nothing
// to do reads no clock.
VELTO_FRAME_CODE void BehaviourPhaseAndDelayedCalls(BaseBehaviourManager* manager)
{
    if (manager == nullptr || manager->IsEmpty())
    {
        TimedDelayedCalls(kRunDynamicFrameRate);
        return;
    }
    uint64_t mark = GetAbsoluteTime();
    manager->Update();
    mark = AddTicksSince(s_Timings.updateTicks, mark);
    // The manager is looked up after the phase: its scripts may have changed the managers.
    TimedDelayedCalls(kRunDynamicFrameRate, &mark);
}

VELTO_FRAME_CODE void RunFrameUpdateHook(int slot)
{
    if (Object* manager = GetGameManagerIfExists(slot))
        static_cast<GameManager*>(manager)->FrameUpdateHook();
}

// No device (before graphics start-up) counts as a valid one that presents at frame end; the
// device's own calls are then left out.
VELTO_FRAME_CODE bool IsDeviceValid(GfxDevice* device)
{
    return device == nullptr || device->IsValidState();
}

// One fixed step, when playing.
void RunFixedStep(const PlayerLoopCallbacks& callbacks, bool firstStep)
{
    if (firstStep)
        Call(callbacks.physicsSyncTransforms);
    if (IAudio* audio = GetIAudio())
        audio->FixedUpdate();
    if (BehaviourManagersExist() && !GetFixedBehaviourManager().IsEmpty())
    {
        TimedScope timed(s_Timings.fixedUpdateTicks);
        GetFixedBehaviourManager().Update();
    }
    if (AnyInstalled({callbacks.animatorFixedFirstPass, callbacks.animationUpdate}))
    {
        TimedScope timed(s_Timings.animationTicks);
        Call(callbacks.animatorFixedFirstPass);
        Call(callbacks.animationUpdate);
    }
    if (AnyInstalled({callbacks.physicsFixedSimulate, callbacks.physics2DFixedStep}))
    {
        TimedScope timed(s_Timings.physicsTicks);
        Call(callbacks.physicsFixedSimulate);
        Call(callbacks.physics2DFixedStep);
    }
    Call(callbacks.animatorFixedSecondPass);
    TimedDelayedCalls(kRunFixedFrameRate);
}
} // namespace

PlayerLoopTimings& GetPlayerFrameTimings()
{
    return s_Timings;
}

PlayerLoopState& GetPlayerLoopState()
{
    return s_State;
}

namespace
{
// The frame's steps with the device and interfaces it has already fetched.
VELTO_FRAME_CODE void PresentFrame(GfxDevice* device)
{
    if (device != nullptr)
        device->PresentFrame();
    s_State.framePendingPresent = false;
    s_Timings = PlayerLoopTimings();
}

VELTO_FRAME_CODE void PresentIfNeeded(GfxDevice* device, bool presentsAtFrameEnd)
{
    if (presentsAtFrameEnd || !s_State.framePresented)
        PresentFrame(device);
    s_State.framePresented = true;
}

VELTO_FRAME_CODE void UpdateCursorInside(IFrameInput& input, IPlayerLoopServices& services)
{
    float x = 0.0F;
    float y = 0.0F;
    input.GetMousePosition(x, y);
    int width = 0;
    int height = 0;
    services.GetScreenSize(width, height);
    // Both limits inclusive; a NaN coordinate counts as off the screen.
    const bool inside = x >= 0.0F && x <= float(width) && y >= 0.0F && y <= float(height);
    services.SetMouseOnScreen(inside);
}

VELTO_FRAME_CODE void Render(GfxDevice* device, IFrameRendering& rendering, IFrameGUI& gui,
                             const PlayerLoopCallbacks& callbacks)
{
    if (device != nullptr)
    {
        for (int restores = 0;; ++restores)
        {
            if (!device->IsInsideFrame())
                device->BeginFrame();
            if (device->IsValidState())
                break;
            if (restores == kMaxRenderStateRestores || !device->HandleInvalidState())
            {
                LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                           __FILE__, __LINE__, 4);
                return;
            }
        }
    }
    rendering.RenderOffscreenCameras();
    rendering.RenderCameras();
    Call(callbacks.spare16);
    gui.Repaint();
    s_State.framePendingPresent = true;
}
} // namespace

void PlayerPresentFrame()
{
    PresentFrame(GetGfxDeviceUnchecked());
}

void PlayerPresentIfNeeded(bool presentsAtFrameEnd)
{
    PresentIfNeeded(GetGfxDeviceUnchecked(), presentsAtFrameEnd);
}

void PlayerUpdateCursorInside()
{
    UpdateCursorInside(GetFrameInput(), GetPlayerLoopServices());
}

void PlayerRender()
{
    Render(GetGfxDeviceUnchecked(), GetFrameRendering(), GetFrameGUI(), GetPlayerLoopCallbacks());
}

VELTO_FRAME_CODE bool PlayerLoop()
{
    if (s_State.inPlayerLoop)
    {
        LogMessage("PlayerLoop called recursively!", 0, __FILE__, __LINE__, 1);
        return true;
    }
    s_State.inPlayerLoop = true;

    GfxDevice* device = GetGfxDeviceUnchecked();
    if (!IsDeviceValid(device))
    {
        s_State.framePendingPresent = false;
        if (!device->HandleInvalidState())
        {
            LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, __FILE__,
                       __LINE__, 4);
            s_State.inPlayerLoop = false;
            return false;
        }
    }

    const PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    IPlayerLoopServices& services = GetPlayerLoopServices();
    IFrameRendering& rendering = GetFrameRendering();
    IFrameInput& input = GetFrameInput();
    IFrameGUI& gui = GetFrameGUI();

    rendering.SubstanceUpdateMainThread();
    UpdateCursorInside(input, services);

    // Both hold for the whole frame.
    const bool presentsAtFrameEnd = device == nullptr || device->UsesEndOfFramePresent();
    const bool playing = services.IsApplicationPlaying();
    if (!presentsAtFrameEnd)
    {
        if (s_State.framePendingPresent)
            PresentFrame(device);
        device->ResetFrameStats();
    }

    TimeManager* timeManager = GetTimeManagerOrNull();
    if (timeManager != nullptr)
    {
        IFrameGate* gate = GetFrameGate();
        if (gate == nullptr || gate->ShouldUpdateTime() == 1)
            timeManager->Update();
    }
    Call(callbacks.spare20);

    GetFrameNetwork().PumpWebStreams();
    services.PreloadManagerStepFromMainThread();
    rendering.RendererSceneBeginFrame();
    rendering.TempBufferPoolFrameTick(kTempBufferMaxAge);
    gui.TrimTextCache();
    Call(callbacks.spare17);
    if (playing)
        input.GatherJoystickAxes();
    TimedDelayedCalls(kRunStartupFrame);
    if (timeManager != nullptr && std::fabs(timeManager->GetTimeScale()) < 0.000001F)
        Call(callbacks.physicsStoppedStep);
    ProcessNativeEvents();

    // Not playing, the fixed clock still catches up, but no step runs.
    int fixedSteps = 0;
    while (timeManager != nullptr && timeManager->NextFixedStep())
    {
        ++fixedSteps;
        if (playing)
            RunFixedStep(callbacks, fixedSteps == 1);
    }
    s_Timings.fixedStepCount = fixedSteps;

    if (playing)
    {
        Call(callbacks.physicsInterpolate);
        Call(callbacks.physics2DInterpolate);
    }

    const bool resetRequestedAtStart = input.IsResetRequested();
    gui.ProcessInputEvents();
    if (playing && services.UsesOnMouseEvents())
        services.SendMouseEvents(gui.IsEventUsed() ? 1 : 0, 1);
    Call(callbacks.navMeshUpdate);

    const bool behaviourManagers = BehaviourManagersExist();
    BehaviourPhaseAndDelayedCalls(behaviourManagers ? &GetBehaviourManager() : nullptr);
    if (playing)
    {
        if (AnyInstalled({callbacks.animatorFrameFirstPass, callbacks.animationUpdate,
                          callbacks.animatorFrameSecondPass}))
        {
            TimedScope timed(s_Timings.animationTicks);
            Call(callbacks.animatorFrameFirstPass);
            Call(callbacks.animationUpdate);
            Call(callbacks.animatorFrameSecondPass);
        }
        RunFrameUpdateHook(kNetworkManagerSlot);
        RunFrameUpdateHook(kMasterServerInterfaceSlot);
    }
    rendering.ParticleSystemUpdateAll();
    BehaviourPhaseAndDelayedCalls(behaviourManagers ? &GetLateBehaviourManager() : nullptr);

    IAudio* audio = GetIAudio();
    if (audio != nullptr)
        audio->Update();
    rendering.LegacyParticlesUpdateAll();
    if (playing && IsDeviceValid(device))
        Call(callbacks.physicsClothUpdate);
    rendering.ParticleSystemEndUpdateAll();
    rendering.RenderManagerPreRender();
    if (rendering.HasSkinnedMeshes())
    {
        // Timed even when the device check fails.
        TimedScope timed(s_Timings.skinningTicks);
        if (IsDeviceValid(device))
            rendering.SkinnedMeshSkinAll(1);
    }
    else if (IsDeviceValid(device))
        rendering.SkinnedMeshSkinAll(1);
    DispatchQueuedMessages();
    if (behaviourManagers && !GetUpdateManager().IsEmpty())
        GetUpdateManager().Update();
    if (IsDeviceValid(device) && audio != nullptr)
        audio->UpdateVideoTextures();
    Call(callbacks.spare18);
    Call(callbacks.spare19);
    Call(callbacks.spare14);
    Call(callbacks.spare15);

    {
        TimedScope timed(s_Timings.renderTicks);
        Render(device, rendering, gui, callbacks);
        UpdateDelayedCalls(kEndOfFrame);
        if (device != nullptr)
            device->EndFrame();
        PresentIfNeeded(device, presentsAtFrameEnd);
    }

    rendering.RendererSceneEndFrame();
    if (services.ApplyRequestedResolution())
    {
        s_State.framePendingPresent = false;
        s_State.framePresented = false;
    }
    input.NextFrame();
    input.DropProcessedEvents();
    ++globalFrameCounter;
    rendering.ShaderProcessPendingResets();
    if (!resetRequestedAtStart && input.IsResetRequested())
        input.ResetAllInput();
    GetMemoryManager().FrameMaintenance(false);
    services.FlushGameCenterCallbacks();
    if (presentsAtFrameEnd && device != nullptr)
        device->ResetFrameStats();

    s_State.inPlayerLoop = false;
    return true;
}
