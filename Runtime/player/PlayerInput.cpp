/*
 * Carries out the player loop's input steps by passing them to the input manager and the event
 * queue. One object without state serves the whole process; it looks both up on each call, so it
 * can be installed before they exist.
 */
#include "Runtime/player/PlayerInput.h"

#include "Runtime/gui/FrameInput.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/player/TimeManager.h"

namespace
{
// Every step does nothing while slot 1 is empty.
class PlayerFrameInput : public IFrameInput
{
public:
    void GatherJoystickAxes() override
    {
        if (InputManager* input = GetInputManagerPtr())
        {
            const TimeManager* time = GetTimeManagerOrNull();
            input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
        }
    }
    void GetMousePosition(float& x, float& y) override
    {
        const InputManager* input = GetInputManagerPtr();
        x = input != nullptr ? input->GetMousePositionX() : 0.0f;
        y = input != nullptr ? input->GetMousePositionY() : 0.0f;
    }
    bool IsResetRequested() override
    {
        // The loop asks at the start of input handling and again at the frame's end; a change from
        // false to true in between makes it call ResetAllInput.
        const InputManager* input = GetInputManagerPtr();
        return input != nullptr && input->GetTextFieldInput();
    }
    void NextFrame() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->InputEndFrame();
    }
    void ResetAllInput() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInput();
    }
    void DropProcessedEvents() override
    {
        // Depends on the queue alone, so events are dropped even without an input manager.
        if (InputEventQueue* queue = GetInputEventQueuePtr())
            queue->Clear();
    }
};

PlayerFrameInput s_FrameInput;
} // namespace

IFrameInput& GetPlayerFrameInput()
{
    return s_FrameInput;
}
