#include "Runtime/gui/FrameInput.h"

namespace
{
IFrameInput s_NoInput;
IFrameInput* s_Input = &s_NoInput;
} // namespace

IFrameInput::~IFrameInput() {}

IFrameInput& GetFrameInput()
{
    return *s_Input;
}

void SetFrameInput(IFrameInput* input)
{
    s_Input = input != nullptr ? input : &s_NoInput;
}
