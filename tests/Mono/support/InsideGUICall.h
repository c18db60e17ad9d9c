#pragma once
// As inside an OnGUI call of one owner, while in scope: drawing asks for the skin, and presses need
// the clip stack started. Tests that need hooks of their own add them around it.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/input/InputEvent.h"

namespace mono_test
{
class InsideGUICall
{
public:
    InsideGUICall()
    {
        GUIState& state = GetGUIState();
        state.onGUIDepth++;
        state.GetEvent().type = kInputEventLayout;
        state.clipStack.Begin(state.GetEvent());
    }
    ~InsideGUICall()
    {
        GUIState& state = GetGUIState();
        state.clipStack.End(state.GetEvent());
        state.currentOwner = nullptr;
        state.onGUIDepth--;
    }
    InsideGUICall(const InsideGUICall&) = delete;
    InsideGUICall& operator=(const InsideGUICall&) = delete;
};
} // namespace mono_test
