#pragma once
// The per-frame work that the player loop asks of the input manager and the input event queue.
// Every operation of the base class does nothing and reports no input, so the loop runs before
// the input manager exists; it installs an implementation with SetFrameInput. Main thread only.
class IFrameInput
{
public:
    virtual ~IFrameInput();

    // InputManager::GatherJoystickAxes: the joysticks' axis values into the global axes.
    virtual void GatherJoystickAxes() {}
    // The mouse position in screen pixels, origin bottom left.
    virtual void GetMousePosition(float& x, float& y)
    {
        x = 0.0F;
        y = 0.0F;
    }
    // The input manager's reset-request flag.
    virtual bool IsResetRequested() { return false; }
    // InputManager::NextFrame: clears the frame's key-down and key-up states and input string.
    virtual void NextFrame() {}
    // InputManager::ResetAllInput: clears every key, button and axis state.
    virtual void ResetAllInput() {}
    // InputEventQueue::DropProcessed: removes the frame's events.
    virtual void DropProcessedEvents() {}
};

// The installed implementation, or the built-in one that does nothing.
IFrameInput& GetFrameInput();
// Null restores the built-in one. The caller keeps ownership.
void SetFrameInput(IFrameInput* input);
