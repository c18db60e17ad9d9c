#pragma once
// One frame of the engine: time, the fixed-step loop, input, script updates, delayed calls,
// particles, audio, animation and skinning, rendering, present and the end-of-frame book-keeping,
// in a fixed order that scripts, physics and rendering rely on. Modules plug in through the
// callback slots and interfaces of ModuleInterfaces.h; the neighbouring subsystems through their
// frame interfaces (camera, gui, network) and IPlayerLoopServices. Main thread only.
#include <cstdint>

struct PlayerLoopState
{
    bool inPlayerLoop;        // set while PlayerLoop runs; refuses re-entry
    bool framePendingPresent; // a frame was rendered and not yet presented
    bool framePresented;      // a present ran since the last applied resolution change
};

// Frame timings in ticks of the monotonic tick clock (GetAbsoluteTime), summed over the frame and
// cleared by every present, so the present callback sees one frame's sums.
struct PlayerLoopTimings
{
    uint64_t fixedUpdateTicks; // script FixedUpdate of all fixed steps
    uint64_t physicsTicks;     // slots 4 and 10 of all fixed steps
    uint64_t updateTicks;      // script Update and LateUpdate
    uint64_t delayedCallTicks; // delayed-call passes with masks 4, 1 and 2
    uint64_t skinningTicks;    // the skinned-mesh pass
    uint64_t animationTicks;   // slots 3 and 13 in the fixed steps, 2, 13 and 1 after Update
    uint64_t renderTicks;      // rendering, the end-of-frame delayed calls and the present
    int32_t fixedStepCount;    // fixed steps of this frame
};

// One frame. True when it ran, also for a refused re-entry; false when it was skipped because the
// graphics device is lost. Callers ignore the result.
bool PlayerLoop();
// The render step: cameras, slot 16 and the GUI repaint inside an open device frame.
void PlayerRender();
// Presents the rendered frame, then clears framePendingPresent and all timings.
void PlayerPresentFrame();
// Presents when the device presents at frame end, otherwise only before the first present after
// a resolution change.
void PlayerPresentIfNeeded(bool presentsAtFrameEnd);
// Tells the screen manager whether the mouse is on the screen (both limits inclusive).
void PlayerUpdateCursorInside();

PlayerLoopTimings& GetPlayerFrameTimings();
PlayerLoopState& GetPlayerLoopState();
